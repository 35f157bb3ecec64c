// The plug-in's About and Preferences dialogs as models: the fields the dialog shows, what its
// buttons and check boxes do, and what OK checks and keeps. The host draws the dialogs; cancelling
// is not calling apply.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_about_title = "About Quorvelix Pro Plug-in";
inline constexpr std::string_view k_program_missing_alert =
    "Specified file does not exist. Program's pathname is not saved.";
inline constexpr std::string_view k_eps_folder_missing_alert =
    "No folder for equation files is set: they are kept in the folder beside each document.";
inline constexpr std::string_view k_name_template_missing_alert =
    "No file name template is set: equation files are named by the time.";
inline constexpr std::string_view k_program_chooser_title = "Where is the Quorvelix Pro program?";

// The About dialog: its one button shows the About alert.
void about_button_pressed(host::layout_host& host);

// Asks the user for a file or folder; nullopt when the user cancels.
using path_chooser = std::function<std::optional<std::string>(std::string_view title)>;

struct preferences_dialog {
    std::string application_path;  // "Current Location:"
    bool embed = false;
    bool delete_unused = false;
    bool delete_caption_enabled = false;  // the check box's second caption line
    bool own_folder = false;              // the radio pair: beside the document, or the EPS folder
    std::string eps_folder;
    bool time_names = false;  // the radio pair: by the time, or by the template
    std::string name_template;
    std::string counter;  // the next running number, as text

    void initialize(const plugin_prefs& prefs);
    void set_delete_unused(bool on);
    void find_program(const path_chooser& choose);
    void choose_eps_folder(const path_chooser& choose);
    // OK: the fields go into the preferences, with the checks' alerts: a program that does not exist
    // is not kept (the path set before stays), a missing EPS folder keeps files beside the
    // document, a missing template names files by the time. The preferences are written; false when
    // the file could not be.
    bool apply(plugin_context& context) const;
};

}  // namespace qv::plugin
