// What every operation of the plug-in works with: the host, the data folder, the two preference
// records, and the equation files each document had written by the plug-in in this host session
// (folder upkeep deletes only those).
#pragma once

#include <filesystem>
#include <map>
#include <set>

#include "plugin/host/layout_host.h"
#include "plugin/prefs/plugin_prefs.h"

namespace qv::plugin {

struct plugin_context {
    explicit plugin_context(host::layout_host& layout_host) : host(layout_host) {}

    host::layout_host& host;
    // Empty when neither the documents folder nor the host's folder gave one.
    std::filesystem::path data_folder;
    plugin_prefs prefs;
    conversion_prefs conversion;
    std::map<host::document_id, std::set<std::filesystem::path>> created_files;

    // Finds the data folder and reads both preference files (the defaults without a folder).
    void start();
    // Writes the plug-in preferences (the counter moves as files are named); false when they could
    // not be written.
    bool save_prefs();
};

}  // namespace qv::plugin
