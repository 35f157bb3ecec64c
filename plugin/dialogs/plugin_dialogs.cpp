/*
 * Models the About and Preferences dialogs. initialize copies the preferences into the dialog's
 * fields, and the button handlers change only those fields. apply alone writes the fields back,
 * turns on the folder and time-name flags when their text is empty, and saves the preferences
 * file.
 */
#include "plugin/dialogs/plugin_dialogs.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace qv::plugin {

void about_button_pressed(host::layout_host& host) { host.alert(host::alert_kind::information, k_about_title); }

void preferences_dialog::initialize(const plugin_prefs& prefs) {
    application_path = prefs.application_path;
    embed = prefs.embed;
    // Goes through the setter so the caption line's enabled state starts in step with the check
    // box.
    set_delete_unused(prefs.delete_unused);
    own_folder = prefs.folder;
    eps_folder = prefs.eps_folder;
    time_names = prefs.time_names;
    name_template = prefs.name_template;
    counter = std::to_string(prefs.counter);
}

void preferences_dialog::set_delete_unused(bool on) {
    delete_unused = on;
    delete_caption_enabled = on;
}

void preferences_dialog::find_program(const path_chooser& choose) {
    // A cancelled chooser leaves the shown path as it was.
    if (const auto chosen = choose(k_program_chooser_title)) application_path = *chosen;
}

void preferences_dialog::choose_eps_folder(const path_chooser& choose) {
    if (const auto chosen = choose({})) eps_folder = *chosen;
}

bool preferences_dialog::apply(plugin_context& context) const {
    plugin_prefs& prefs = context.prefs;
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // and a folder is not a regular file either.
    if (std::filesystem::is_regular_file(application_path, ec)) {
        prefs.application_path = application_path;
    } else {
        // The alert says the path is not saved: the one the sessions start now stays.
        context.host.alert(host::alert_kind::warning, k_program_missing_alert);
    }
    prefs.embed = embed;
    prefs.delete_unused = delete_unused;
    prefs.folder = own_folder;
    prefs.eps_folder = eps_folder;
    prefs.time_names = time_names;
    prefs.name_template = name_template;
    unsigned value = 0;
    // from_chars into an unsigned takes no sign or leading space, and the end check refuses
    // trailing text: "42" sets 42, while "12a" or "70000" leave the counter unchanged.
    const auto [end, error] = std::from_chars(counter.data(), counter.data() + counter.size(), value);
    // A count that is no number, or past the record's 16 bits, leaves the counter as it was.
    if (error == std::errc() && end == counter.data() + counter.size() &&
        value <= std::numeric_limits<std::uint16_t>::max())
        prefs.counter = static_cast<std::uint16_t>(value);
    // These corrections run after the fields are copied, so they test the values just chosen.
    if (!prefs.folder && prefs.eps_folder.empty()) {
        context.host.alert(host::alert_kind::information, k_eps_folder_missing_alert);
        prefs.folder = true;
    }
    if (!prefs.time_names && prefs.name_template.empty()) {
        context.host.alert(host::alert_kind::information, k_name_template_missing_alert);
        prefs.time_names = true;
    }
    // The result is only whether the file was written; the alerts above do not affect it.
    return context.save_prefs();
}

}  // namespace qv::plugin
