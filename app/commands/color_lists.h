// The colour lists behind the colour bar: the user's application-wide colours, kept in the file
// "UserDefaultColor" of the Color folder, and the active equation's colour table. The list model
// (tables, selection, scrolling, adding under a free name), the checks of a colour's name, which
// colour id a command applies, the file's reading and writing and the commands on the document
// live here without a window, so that they are tested as they stand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/model/ceqn_color.h"

class ceq;

namespace qv::app {

class CQuorvelixDoc;

// What a list reports with a selection: the kind of the table that holds the selected colour.
inline constexpr std::uint32_t k_color_kind_application = 0xF;
inline constexpr std::uint32_t k_color_kind_document = 0xF00;
inline constexpr std::uint32_t k_color_kind_host = 0xF000;
inline constexpr std::uint32_t k_color_kind_host_icon = 0xF0000;
// The colour of a table that stands for `colour`: the same name (letters compared without case),
// and the same values when both are RGB colours; nullopt without one.
std::optional<std::int32_t> find_same_color(const ceqn_color_table& table, const color_unit_t& colour);
// An id no colour has: the bar's current colour before the first refresh.
inline constexpr std::int32_t k_no_current_color = 0x1FFFFF;
// The selection's colour when it is not one colour.
inline constexpr std::int32_t k_mixed_color = -1;

inline constexpr const char* k_user_default_color_file = "UserDefaultColor";
// A colour file that could not be read whole is kept under this name beside it before the list
// is written again, so that the user's colours are not lost with it.
inline constexpr const char* k_damaged_color_file_suffix = ".damaged";

// The messages of the colour bar.
inline constexpr const char* k_color_name_too_long = "Name length is too long!";
inline constexpr const char* k_color_name_exists = "This color name already exists. Use other name.";
inline constexpr const char* k_color_name_bad_character =
    "Inserted color name has a wrong character.\n( '(', ')', ',' )";
inline constexpr const char* k_color_name_empty = "Insert color name please.";
inline constexpr const char* k_color_in_use =
    "Can not delete the color. The color is being \nused in this document. Please set to other \ncolor from the "
    "document and try again.";
inline constexpr const char* k_color_not_background =
    "The default Text color can not be used as a background color.\n\nPlease create a new black color with a "
    "different name if necessary.";
inline constexpr const char* k_no_color_selected = "No Color Selected.";

// The rows of one list over a primary table and an optional secondary one shown after it (the
// tables are not owned). Indexes run over the primary entries, then the secondary ones.
class color_list_model {
public:
    void set_primary(ceqn_color_table* table) { m_primary = table; }
    void set_secondary(const ceqn_color_table* table) { m_secondary = table; }
    void set_primary_mask(std::uint32_t mask) { m_primary_mask = mask; }
    void set_secondary_mask(std::uint32_t mask) { m_secondary_mask = mask; }
    ceqn_color_table* primary() const { return m_primary; }
    const ceqn_color_table* secondary() const { return m_secondary; }
    std::uint32_t secondary_mask() const { return m_secondary_mask; }

    int primary_count() const;
    int total() const;
    // Entry i of the rows (primary, then secondary); false out of range.
    bool entry(int i, color_unit_t& out) const;

    int selected() const { return m_selected; }
    // Copies the selection; false (out id -1) without a table or selection.
    bool get_selected(color_unit_t& out) const;
    std::uint32_t selected_mask() const;
    // Selects the primary entry of the id; the selection stays when none has it.
    void select_id(std::int32_t id);
    void clear_selection() { m_selected = -1; }
    bool find_id(std::int32_t id, color_unit_t& out) const;
    // find_same_color over the primary table.
    std::optional<std::int32_t> find_same(const color_unit_t& colour) const;
    // Adds under a name no primary colour has (letters compared without case): "Red", else
    // "Red - 2", "Red - 3" ...; the new id, nullopt without a table or when the table refuses it.
    std::optional<std::int32_t> add_entry(const color_unit_t& colour);
    void replace_entry(const color_unit_t& colour);
    void remove_id(std::int32_t id);

    // A click on row `row` of the visible rows (-1: no row): selects the entry there and answers
    // its kind mask, or clears the selection and answers 0 (no table, an empty row).
    std::uint32_t click_row(int row);

    // Scrolling: the rows that fit, the first one shown.
    void set_visible_rows(int rows);
    int visible_rows() const { return m_visible_rows; }
    int first_visible() const { return m_first_visible; }
    void scroll_to(int first);
    void scroll_rows(int notches) { scroll_to(m_first_visible - notches); }

private:
    void clamp();

    ceqn_color_table* m_primary = nullptr;
    const ceqn_color_table* m_secondary = nullptr;
    std::uint32_t m_primary_mask = 0;
    std::uint32_t m_secondary_mask = 0;
    int m_selected = -1;
    int m_first_visible = 0;
    int m_visible_rows = 0;
};

// Why a colour's name is refused (New: `own_id` nullopt, a clash is any colour of that name;
// ReAssign: another colour than `own_id` of that name), nullptr when it is fine.
const char* color_name_problem(const std::string& name, const ceqn_color_table& table,
                               std::optional<std::int32_t> own_id);

// The colour a command applies, from the document list's selection, else the application
// list's: a document colour's own id (not 0); for any other a document colour of the same name
// and value, else a copy added to the document's table. nullopt: nothing chosen.
std::optional<std::int32_t> choose_color_to_apply(color_list_model& document_list,
                                                  const color_list_model& application_list);

struct color_file_read {
    bool from_file = false;  // false: the file was missing, the nine built-in colours were taken
    std::string message;     // why the file was not read whole; empty when it was
};
// Reads the user's colours into the table (emptied first). A missing or unreadable file gives the
// nine built-in colours; a damaged one the colours before the damage, a copy of the file kept
// beside it, and a message.
color_file_read load_application_colors(const std::filesystem::path& file, ceqn_color_table& table);
// Writes the colours (none: the default colour) through a temporary file that then takes the
// file's name, so that a failed write leaves the old file whole; the message says why it failed.
bool save_application_colors(const std::filesystem::path& file, const ceqn_color_table& table, std::string& message);
// "UserDefaultColor" in the Color folder; nullopt when there is no such folder.
std::optional<std::filesystem::path> application_colors_file();
// The program's default colour (every new equation's colour 0) becomes the table's colour of id
// 0, or none.
void set_user_default_color(const ceqn_color_table& table);

// The value line of the colour bar's information area ("RGB :  255,  0,  0" ...).
std::string color_value_line(const color_unit_t& colour);

// The colour commands on the document; each is one undo step and redisplays the view. The box
// background goes to `node`, or to the caret's box when it is null.
bool ApplyColor(CQuorvelixDoc& doc, std::int32_t id);
bool ApplyBackColor(CQuorvelixDoc& doc, std::int32_t id, ceq* node);
bool ApplyFullBackColor(CQuorvelixDoc& doc, std::int32_t id);
// The frame of the framed-box template around the caret, whose background fills the frame; null
// outside one.
ceq* enclosing_frame_fill(const CQuorvelixDoc& doc);

}  // namespace qv::app
