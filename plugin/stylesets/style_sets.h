// Restyling placed equations with one of the editor's style sets: the catalogue (the user's
// default, the factory setting, then the ".qvs" files of the editor's style-set folder), the
// submenu built from it, the Apply Style Set dialog (as a model: its drop-down, scope and force
// check box) and the request record the sessions read. Each equation is restyled by a session of
// its own; at most 200 at once.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/placing/session_starter.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_default_style_set_entry = "Default Setting";
inline constexpr std::string_view k_factory_style_set_entry = "Factory Setting";
inline constexpr std::string_view k_style_set_separator = "-";
inline constexpr std::string_view k_style_set_not_found_entry = "No Style Set found";
inline constexpr std::string_view k_default_style_set_name = "..sSet_Default..";
inline constexpr std::string_view k_factory_style_set_name = "..sSet_Factory..";
inline constexpr std::string_view k_style_set_extension = ".qvs";
// Beside the editor program, a text file whose last non-empty line names the style-set folder.
inline constexpr std::string_view k_style_set_path_file_name = "StyleSetPath.txt";
// The folder listing looks at this many entries at most.
inline constexpr std::size_t k_style_set_folder_entries = 257;
inline constexpr std::size_t k_style_set_batch_max = 200;
inline constexpr std::string_view k_style_set_count_alert = "Equations to restyle:";
inline constexpr std::string_view k_style_set_max_alert = "At most 200 equations can be restyled at once.";
inline constexpr std::string_view k_style_set_none_alert = "No equation was found.";
// The lines of a batch's summary, each followed by its count: the equations of the batch, the
// sessions started, the requests sent and the sessions the user closed without a result.
inline constexpr std::array<std::string_view, 4> k_style_set_summary_lines = {
    k_style_set_count_alert, "Sessions started:", "Requests sent:", "Closed without a result:"};
// The submenu's actions.
inline constexpr unsigned k_style_set_first_action = 0x7D232;
inline constexpr unsigned k_style_set_separator_action = 0x7D212;

// What the style-set sessions read: the style set chosen, whether it is forced, and the batch.
struct style_set_request {
    std::string name;
    bool force = false;
    std::size_t batch_size = 0;  // 0 for one equation from the submenu
    std::size_t started = 0, sent = 0, closed = 0;
    host::item_ref last_target;
};

// A session's request went out for `target`: counted. When `target` is the last equation of a batch
// of more than one, the batch is over and the answer is its summary, for the information alert.
std::optional<std::string> count_style_set_request(style_set_request& request, host::item_ref target);
// The user closed a session's editor window without a result: counted.
void count_session_closed(style_set_request& request);

// The folder of the editor's style sets: named by the path file beside the editor program, else
// the editor's own style-set folder; empty when no editor program is set.
std::filesystem::path style_set_folder(const plugin_context& context);

// The catalogue: the two fixed entries and the separator, then the base names of the folder's
// ".qvs" files (any case) in name order, or the not-found entry when there is none.
std::vector<std::string> list_style_sets(const std::filesystem::path& folder);

// The name a session sends for a catalogue entry.
std::string style_set_name_of(std::string_view entry);

struct style_set_menu_item {
    unsigned action = 0;
    std::string name;
    bool separator = false;
    bool enabled = true;
    double position = 0;
};

// The submenu, rebuilt from the catalogue each time the host asks; it remembers how many items it
// added, which the next rebuild removes first.
class style_set_menu {
public:
    std::vector<style_set_menu_item> rebuild(const std::vector<std::string>& catalogue);
    std::size_t added() const { return added_; }

private:
    std::size_t added_ = 0;
};

// A submenu item chosen: the selected equation restyled alone.
bool apply_style_set_to_selection(plugin_context& context, session_starter& sessions, style_set_request& request,
                                  std::string_view entry);

enum class style_set_scope { selection, story, page, document };

// The Apply Style Set dialog.
struct apply_style_set_dialog {
    std::vector<std::string> catalogue;
    std::size_t chosen = 0;
    style_set_scope scope = style_set_scope::selection;
    bool selection_enabled = true, story_enabled = true;
    bool force = false;

    void initialize(plugin_context& context);
    // The equations the scope takes.
    std::vector<host::item_ref> targets(plugin_context& context) const;
    // OK: starts a session per target (none for more than 200, or none found: an alert); the
    // number of sessions started.
    std::size_t apply(plugin_context& context, session_starter& sessions, style_set_request& request) const;
};

}  // namespace qv::plugin
