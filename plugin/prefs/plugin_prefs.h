// The plug-in's two preference files in its data folder: the plug-in preferences (where the editor
// program is, how equation files are named and kept, whether they are embedded) and the conversion
// preferences (formula delimiters and the target of equation-to-text conversions).
//
// Each file is the record's fields in order with no header or padding: integers and flags little
// endian of their width (a flag is a 16-bit 0 or 1, any other value reads as set), strings as a
// 32-bit byte count and that many UTF-8 bytes (at most k_pref_string_max_bytes). Reading starts
// from the defaults; a field replaces its default only when it was read whole, and the first field
// that cannot be read ends the reading (a file cut short keeps the fields before the cut). A
// plug-in preference file whose version is not 2 gives the defaults. Files are written to a
// temporary file first and renamed, so a failed write leaves the old file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/host/layout_host.h"

namespace qv::plugin {

inline constexpr std::string_view k_plugin_data_folder_names[2] = {"Quorvelix Equation Editor", "Quorvelix Plug-ins"};
inline constexpr std::string_view k_fallback_data_folder_name = "Quorvelix Data";
inline constexpr std::string_view k_plugin_pref_file_name = "Quorvelix CC14 Plug-in.pref";
inline constexpr std::string_view k_conversion_pref_file_name = "Quorvelix CC14 Conversion.pref";
inline constexpr std::int32_t k_plugin_pref_version = 2;
inline constexpr std::uint32_t k_pref_string_max_bytes = 32768;
inline constexpr std::string_view k_default_name_template = "{DOCNAME}-{M2}{D2}-{#4}";

struct plugin_prefs {
    std::int32_t version = k_plugin_pref_version;
    bool embed = true;          // embed equation EPS files in the document
    bool delete_unused = true;  // delete equation files no equation uses
    bool stored_folder = false;
    bool folder = true;         // equation files beside the document (set) or in the EPS folder
    bool time_names = true;     // time-based file names (set) or the name template
    std::uint16_t counter = 1;  // the next running number of {#n}
    std::string application_path;
    std::string eps_folder;
    std::string name_template{k_default_name_template};
    bool reserved = false;
    friend bool operator==(const plugin_prefs&, const plugin_prefs&) = default;
};

struct delimiter_pair {
    std::string begin, end;
    bool enabled = false;
    friend bool operator==(const delimiter_pair&, const delimiter_pair&) = default;
};

// The targets of equation-to-text conversion.
enum class conversion_target : std::uint16_t { plain_tex, latex, mathml, speech, wolfram_query, web };
inline constexpr std::uint16_t k_conversion_target_count = 6;

struct conversion_prefs {
    bool caret = true;
    delimiter_pair plain_tex, latex, mathml, native_text, custom;
    std::uint16_t target = 0;
    bool target_choice = false;
    // The values a first start has, and the dialog's button restores.
    static conversion_prefs initial();
    friend bool operator==(const conversion_prefs&, const conversion_prefs&) = default;
};

// The file forms of the records, and the records a file gives (from the defaults, as above).
std::string plugin_prefs_bytes(const plugin_prefs& prefs);
plugin_prefs plugin_prefs_from(std::string_view bytes);
std::string conversion_prefs_bytes(const conversion_prefs& prefs);
conversion_prefs conversion_prefs_from(std::string_view bytes);

// The plug-in's data folder, made when missing: the user's documents folder, then
// "Quorvelix Equation Editor" and "Quorvelix Plug-ins"; when that cannot be had or made, the host's
// application folder, then "Quorvelix Data". nullopt when neither can be made.
std::optional<std::filesystem::path> plugin_data_folder(const host::layout_host& host);

// The records of the files in the data folder: the defaults (the initial values) when a file is
// missing or unreadable.
plugin_prefs read_plugin_prefs(const std::filesystem::path& folder);
conversion_prefs read_conversion_prefs(const std::filesystem::path& folder);
// False when the file could not be written (the old one is then kept).
bool write_plugin_prefs(const std::filesystem::path& folder, const plugin_prefs& prefs);
bool write_conversion_prefs(const std::filesystem::path& folder, const conversion_prefs& prefs);

}  // namespace qv::plugin
