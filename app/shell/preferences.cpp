#include "app/shell/preferences.h"

#include <iterator>

#include "app/program_settings.h"
#include "core/base/myfont.h"

namespace qv::app {

namespace {

using qv::platform::k_section_settings;

constexpr int k_quality_nonantialiased = 3;
constexpr std::time_t k_seconds_per_day = 24 * 60 * 60;

void write_flag(qv::platform::profile_store& store, std::string_view key, bool on) {
    store.write_int(k_section_settings, key, on ? 1 : 0);
}

}  // namespace

application_preferences factory_preferences() {
    application_preferences p;
    p.zoom = k_preference_default_zoom;
    p.keep_selection = p.confirm_item_delete = p.check_missing_font = p.auto_check_update = p.western = true;
    p.auto_recover = p.alert_diff_format = p.antialiasing_off = p.auto_save_when_suspended = false;
    return p;
}

int preference_zoom_index(int zoom) {
    for (std::size_t i = 0; i < std::size(k_preference_zooms); ++i)
        if (k_preference_zooms[i] == zoom) return static_cast<int>(i);
    return preference_zoom_index(k_preference_default_zoom);
}

application_preferences read_preferences(qv::platform::profile_store& store, const ceqn_program_values& values,
                                         const application_settings& settings) {
    application_preferences p;
    p.zoom =
        k_preference_zooms[preference_zoom_index(store.get_int(k_section_settings, "Zoom", k_preference_default_zoom))];
    p.antialiasing_off = font_quality() == k_quality_nonantialiased;
    p.western = values.western != 0;
    p.keep_selection = values.keep_selection != 0;
    p.confirm_item_delete = store.get_int(k_section_settings, "Check", 1) != 0;
    p.alert_diff_format = values.alert_diff_format != 0;
    p.check_missing_font = values.check_missing_font != 0;
    p.auto_save_when_suspended = settings.auto_save_when_suspended != 0;
    p.auto_recover = settings.check_auto_recover != 0;
    p.auto_check_update = settings.auto_check_update != 0;
    return p;
}

void write_preferences(qv::platform::profile_store& store, ceqn_program_values& values, application_settings& settings,
                       const application_preferences& p, std::time_t now) {
    store.write_int(k_section_settings, "Zoom", k_preference_zooms[preference_zoom_index(p.zoom)]);
    write_flag(store, "Check", p.confirm_item_delete);
    set_antialiasing_off(store, p.antialiasing_off);
    set_program_flag(store, values, program_flag::western, p.western ? 1 : 0);
    settings.check_auto_recover = p.auto_recover ? 1 : 0;
    write_flag(store, "CheckAutoRecover2", p.auto_recover);
    set_program_flag(store, values, program_flag::alert_diff_format, p.alert_diff_format ? 1 : 0);
    set_program_flag(store, values, program_flag::keep_selection, p.keep_selection ? 1 : 0);
    settings.auto_save_when_suspended = p.auto_save_when_suspended ? 1 : 0;
    write_flag(store, "AutoSaveWhenSuspended", p.auto_save_when_suspended);
    set_program_flag(store, values, program_flag::check_missing_font, p.check_missing_font ? 1 : 0);
    if (p.auto_check_update && settings.auto_check_update == 0) {
        settings.last_check_update = now - k_update_interval_days * k_seconds_per_day;
        store.write_string(k_section_settings, k_last_check_update_key,
                           format_last_check_update(settings.last_check_update));
    }
    settings.auto_check_update = p.auto_check_update ? 1 : 0;
    write_flag(store, "AutoCheckUpdate2", p.auto_check_update);
}

bool notice_wanted(qv::platform::profile_store& store, const char* key) {
    return store.get_int(qv::platform::k_section_settings, key, 1) != 0;
}

void notice_answered(qv::platform::profile_store& store, const char* key, bool ok, bool do_not_show_again) {
    if (ok) store.write_int(qv::platform::k_section_settings, key, do_not_show_again ? 0 : 1);
}

}  // namespace qv::app
