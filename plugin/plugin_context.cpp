/*
 * Loads the shared state at start, with defaults when no data folder can be found. The plug-in
 * preferences are written back only when a folder was found; an empty data_folder makes save_prefs
 * return false without trying.
 */
#include "plugin/plugin_context.h"

namespace qv::plugin {

void plugin_context::start() {
    const auto folder = plugin_data_folder(host);
    data_folder = folder ? *folder : std::filesystem::path();
    prefs = folder ? read_plugin_prefs(*folder) : plugin_prefs{};
    conversion = folder ? read_conversion_prefs(*folder) : conversion_prefs::initial();
}

bool plugin_context::save_prefs() { return !data_folder.empty() && write_plugin_prefs(data_folder, prefs); }

}  // namespace qv::plugin
