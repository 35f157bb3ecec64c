// The style, size and font commands: styles and faces of the selection, size levels, point sizes
// in the user's size unit with their steps, and the Auto Apply Style switches. Each runs the
// editor's undoable command and re-displays.
#include "app/commands/style_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include "app/commands/command_ids.h"
#include "app/commands/document_dialogs.h"
#include "app/commands/keymap.h"
#include "app/commands/style_bar.h"
#include "app/program_settings.h"
#include "app/values/value_helpers.h"
#include "core/base/cunit.h"
#include "core/tables/ceqn_tables.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// Bit values of the editor's typing_face: bold is bit 0 and italic bit 1, so 3 means bold italic
// and the plain check masks the face with 3.
constexpr int k_face_bold = 1;
constexpr int k_face_italic = 2;
// Point sizes the size steps keep within.
constexpr float k_largest_size = 128.0f;
constexpr float k_smallest_size = 3.0f;

// --- Styles ---

struct style_item {
    int id;
    int index;
};
// Maps each style command to the style index that cmd_eqstyle takes. Indexes 3 and 4 have no
// command here, and the alphabet styles take 33 to 37.
constexpr style_item k_style_items[] = {
    {cmd::style_math_default, 0}, {cmd::style_function, 1},      {cmd::style_variable, 2}, {cmd::style_vector, 5},
    {cmd::style_number, 6},       {cmd::style_text, 7},          {cmd::style_user1, 8},    {cmd::style_user2, 9},
    {cmd::style_blackboard, 33},  {cmd::style_calligraphic, 34}, {cmd::style_fraktur, 35}, {cmd::style_sans_serif, 36},
    {cmd::style_monospace, 37},
};
// The found entry is dereferenced without an end check, so only ids listed in k_style_items may be
// passed. Each QV_STYLE entry uses one of them.
int style_index(int id) {
    return std::find_if(std::begin(k_style_items), std::end(k_style_items),
                        [id](const style_item& s) { return s.id == id; })
        ->index;
}
// The equation holds ceqn_style_count styles: an index beyond them names no style of the model.
bool style_exists(int index) { return index >= 0 && index < ceqn_style_count; }

// The common tail of the style and face commands. It brings the cursor into view, redraws the view
// and reports the change.
void finish(CQuorvelixDoc& doc) {
    doc.scroll_to_cursor();
    view_refresh(doc);
    report_change(doc);
}

// Style index 0 goes through cmd_defaultstyle, not cmd_eqstyle(0). An index the model does not
// hold makes the command do nothing, and update_style also greys out its item.
template <int Id>
void on_style(command_context& c) {
    const int index = style_index(Id);
    if (!style_exists(index)) return;
    if (index == 0) {
        c.doc.cmd_defaultstyle();
    } else {
        c.doc.cmd_eqstyle(index);
    }
    finish(c.doc);
}
template <int Id>
void update_style(command_context& c, command_ui& ui) {
    const int index = style_index(Id);
    ui.checkable = true;
    ui.enabled = style_exists(index);
    // Reads the attributes afresh so that the check follows the current selection. The item is
    // checked only when the style is uniform (its mask bit set) and equal to this command's index.
    c.doc.update_typing_attributes();
    ui.checked = (c.doc.typing_mask & typing_mask_style) != 0 && c.doc.typing_style == index;
}
// Only beeps with the error icon and redraws. update_disabled keeps the menu item greyed out.
void on_define_more_styles(command_context& c) {
    qv::platform::ui().beep(qv::platform::message_icon::error);
    view_refresh(c.doc);
}
void update_disabled(command_context&, command_ui& ui) { ui.enabled = false; }

// --- Faces ---

bool face_has(CQuorvelixDoc& doc, int bits) {
    // Reads the attributes afresh. Returns true only when the face is uniform over the selection
    // and every bit of `bits` is set, so bits 3 on a bold-only selection gives false.
    doc.update_typing_attributes();
    return (doc.typing_mask & typing_mask_face) != 0 && (doc.typing_face & bits) == bits;
}
// Toggles bold: it is taken off only when the whole selection is bold, and put on otherwise, mixed
// faces included. on_italic does the same for italic.
void on_bold(command_context& c) {
    c.doc.cmd_face(k_face_bold, !face_has(c.doc, k_face_bold));
    finish(c.doc);
}
void on_italic(command_context& c) {
    c.doc.cmd_face(k_face_italic, !face_has(c.doc, k_face_italic));
    finish(c.doc);
}
// Switches both bits together: off only when both are uniformly on, otherwise on. When the bold
// call returns false, the italic call is skipped.
void on_bold_italic(command_context& c) {
    if (face_has(c.doc, k_face_bold | k_face_italic)) {
        if (c.doc.cmd_face(k_face_bold, false)) c.doc.cmd_face(k_face_italic, false);
    } else if (c.doc.cmd_face(k_face_bold, true)) {
        c.doc.cmd_face(k_face_italic, true);
    }
    finish(c.doc);
}
// Clears the bits in two separate cmd_face calls. Unlike bold italic, the italic call depends only
// on there being a selection, not on what the first call returned.
void on_plain(command_context& c) {
    c.doc.cmd_face(k_face_bold, false);
    // Without a selection the first call has already said what is missing.
    if (c.doc.selection_active != 0) c.doc.cmd_face(k_face_italic, false);
    finish(c.doc);
}
// Bits is a face mask. The item is enabled only with a selection and checked when all of those
// bits are uniformly set.
template <int Bits>
void update_face(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.enabled = c.doc.selection_active != 0;
    ui.checked = face_has(c.doc, Bits);
}
void update_plain(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.enabled = c.doc.selection_active != 0;
    c.doc.update_typing_attributes();
    // Checked when the face is uniform and has neither bold nor italic. Any face bits above these
    // two are ignored.
    ui.checked = (c.doc.typing_mask & typing_mask_face) != 0 && (c.doc.typing_face & 3) == 0;
}

// --- Size levels ---

struct size_item {
    int id;
    int level;
};
// Maps each size-level command to the level passed to cmd_eqsize: 0 to 4 for the built-in levels,
// then the user levels 5 to 7.
constexpr size_item k_size_items[] = {
    {cmd::size_full, 0},       {cmd::size_subscript, 1}, {cmd::size_sub_subscript, 2}, {cmd::size_symbol, 3},
    {cmd::size_sub_symbol, 4}, {cmd::size_user1, 5},     {cmd::size_user2, 6},         {cmd::size_user3, 7},
};
// Like style_index, it is only to be called with an id the table lists. Each QV_LEVEL entry uses
// one.
int size_level(int id) {
    return std::find_if(std::begin(k_size_items), std::end(k_size_items),
                        [id](const size_item& s) { return s.id == id; })
        ->level;
}
template <int Id>
void on_size_level(command_context& c) {
    c.doc.cmd_eqsize(size_level(Id));
    finish(c.doc);
}
// Leaves ui.enabled untouched. The item is checked only when the typing size level is uniform and
// equals this command's level.
template <int Id>
void update_size_level(command_context& c, command_ui& ui) {
    ui.checkable = true;
    c.doc.update_typing_attributes();
    ui.checked = (c.doc.typing_mask & typing_mask_size_index) != 0 && c.doc.typing_size_level == size_level(Id);
}

// --- Point sizes ---

// Per unit: pt, Q, mm, in, pc.
constexpr float k_point_items[10][5] = {
    {6, 7, 2, 0.075f, 0.5f},     {7, 9, 2.5f, 0.1f, 7.0f / 12},   {8, 10, 3, 0.125f, 8.0f / 12},
    {9, 11, 3.5f, 0.15f, 0.75f}, {10, 12, 4, 0.175f, 10.0f / 12}, {11, 13, 4.5f, 0.2f, 11.0f / 12},
    {12, 14, 5, 0.225f, 1},      {14, 15, 6, 0.25f, 14.0f / 12},  {18, 16, 7, 0.3f, 1.5f},
    {24, 24, 8, 0.35f, 2},
};
// Relies on the cunit constants from points to picas being consecutive, matching the five table
// columns. Any value outside them counts as unknown.
bool known_unit(int unit) { return unit >= cunit::unit_point && unit <= cunit::unit_pica; }

std::string point_item_label(float value, int unit) {
    char text[64];
    switch (unit) {
        case cunit::unit_point:
            std::snprintf(text, sizeof text, "%d pt", static_cast<int>(value));
            break;
        case cunit::unit_q:
            std::snprintf(text, sizeof text, "%d %s", static_cast<int>(value), "q");
            break;
        case cunit::unit_mm:
            std::snprintf(text, sizeof text, "%g mm", static_cast<double>(value));
            break;
        case cunit::unit_inch:
            std::snprintf(text, sizeof text, "%g in", static_cast<double>(value));
            break;
        case cunit::unit_pica:
            return format_unit_number(value, 4, cunit::unit_pica);
        default:
            return "??";
    }
    return text;
}

// When nothing is selected, it shows the select-first message and returns false. The point-size
// and other-size commands therefore act only on a selection.
bool selection_or_tell(const CQuorvelixDoc& doc) {
    if (doc.selection_active != 0) return true;
    qv::platform::message_box(k_select_first_message, "Quorvelix");
    return false;
}

template <int Id>
void on_point_size(command_context& c) {
    if (!selection_or_tell(c.doc)) return;
    // Id minus point_size_first is the row 0-9 of k_point_items. For example, row 6 is 12 pt, 14
    // Q, 5 mm, 0.225 in or 1 pc, depending on the document's unit. That value is converted to
    // points and applied absolutely.
    const float value = point_size_item_value(Id - cmd::point_size_first, c.doc.size_unit);
    ApplyPointSize(c.doc, size_unit_to_points(value, c.doc.size_unit), false);
}
template <int Id>
void update_point_size(command_context& c, command_ui& ui) {
    const int unit = c.doc.size_unit;
    const float value = point_size_item_value(Id - cmd::point_size_first, unit);
    ui.text = point_item_label(value, unit);
    ui.checkable = true;
    float size = 0;
    // Checked when the selection has one common point size within 0.001 pt of the item's size in
    // points. The tolerance absorbs the float rounding of unit conversions.
    ui.checked = c.doc.selection_active != 0 && c.doc.selection_point_size(size) &&
                 std::fabs(size - size_unit_to_points(value, unit)) < 0.001f;
}

// Size steps: per unit pt, Q, mm, in, pc.
struct size_step {
    int id;
    float by_unit[5];
};
// The step sizes follow the columns of size_unit_column. The pica column is a twelfth and a
// hundred-twentieth of a pica, that is 1 pt and 0.1 pt, which is why the pica labels read in
// points.
constexpr size_step k_size_steps[] = {
    {cmd::size_plus_1, {1, 1, 0.5f, 0.01f, 1.0f / 12}},
    {cmd::size_plus_tenth, {0.1f, 0.1f, 0.05f, 0.001f, 1.0f / 120}},
    {cmd::size_minus_1, {-1, -1, -0.5f, -0.01f, -1.0f / 12}},
    {cmd::size_minus_tenth, {-0.1f, -0.1f, -0.05f, -0.001f, -1.0f / 120}},
};
// Dereferences the found entry without an end check, so the id must be one of the four step
// commands.
const size_step& step_of(int id) {
    return *std::find_if(std::begin(k_size_steps), std::end(k_size_steps),
                         [id](const size_step& s) { return s.id == id; });
}
// Whether the step keeps the selection's common size within the sizes allowed (mixed sizes: yes).
bool step_allowed(CQuorvelixDoc& doc, float step_points) {
    float common = 0;
    // With mixed sizes there is no common size and common is 0. The next line then allows any
    // step.
    if (!doc.selection_point_size(common)) common = 0;
    if (common == 0) return true;
    // For example, a common 10 pt with step -1 gives 9 >= 3, which is allowed; a common 127.5 pt
    // with step +1 gives 128.5, which is refused.
    return step_points > 0 ? common + step_points < k_largest_size : common + step_points >= k_smallest_size;
}
template <int Id>
void on_size_step(command_context& c) {
    // The step is converted from the document's unit to points and applied relatively. With no
    // selection, or a step beyond the limits, the command does nothing and shows no message.
    const float step = size_unit_to_points(size_step_value(Id, c.doc.size_unit), c.doc.size_unit);
    if (c.doc.selection_active == 0 || !step_allowed(c.doc, step)) return;
    ApplyPointSize(c.doc, step, true);
}
template <int Id>
void update_size_step(command_context& c, command_ui& ui) {
    const int unit = c.doc.size_unit;
    const float value = size_step_value(Id, unit);
    // For picas the fixed point labels are set directly, without menu_text. Other known units
    // print the signed value with %+g, such as "+0.5 mm" or "-0.001 in", and pass it through
    // menu_text.
    if (unit == cunit::unit_pica) {
        ui.text = Id == cmd::size_plus_1       ? "+1 pt"
                  : Id == cmd::size_plus_tenth ? "+0.1 pt"
                  : Id == cmd::size_minus_1    ? "-1 pt"
                                               : "-0.1 pt";
    } else if (!known_unit(unit)) {
        ui.text = "??";
    } else {
        const char* suffix = unit == cunit::unit_point ? "pt"
                             : unit == cunit::unit_q   ? "q"
                             : unit == cunit::unit_mm  ? "mm"
                                                       : "in";
        char text[64];
        std::snprintf(text, sizeof text, "%+g %s", static_cast<double>(value), suffix);
        ui.text = menu_text(Id, text);
    }
    // Enabled only when the step would apply, which is the same test that on_size_step makes.
    ui.enabled = c.doc.selection_active != 0 && step_allowed(c.doc, size_unit_to_points(value, unit));
}

// --- Dialogs of the preferences and fonts, and the Auto Apply Style switches ---

document_dialogs* dialogs_or_tell(const char* what) {
    // Returns the installed dialogs service, or nullptr after reporting `what` as not available.
    // Each caller stops on nullptr.
    document_dialogs* d = get_document_dialogs();
    if (d == nullptr) report_not_available(what);
    return d;
}

// The font dialog opens on what the selection (or the typing) has in common; only the parts the
// user changed are applied.
void on_font_dialog(command_context& c) {
    document_dialogs* d = dialogs_or_tell("The font dialog");
    if (d == nullptr) return;
    CQuorvelixDoc& doc = c.doc;
    doc.update_typing_attributes();
    font_choice choice;
    // Only the bold and italic bits are offered to the dialog. Fields whose attribute is mixed
    // over the selection keep their defaults.
    if (doc.typing_mask & typing_mask_face) choice.face = doc.typing_face & (k_face_bold | k_face_italic);
    if (doc.typing_mask & typing_mask_font) choice.name = doc.typing_font_name.c_str();
    // Uses font_box_text so that a program face appears under its style's name, just as in the
    // font box.
    choice.shown_name =
        font_box_text(choice.name, style_code_of(doc.typing_style, (doc.typing_mask & typing_mask_style) != 0));
    if (doc.typing_mask & typing_mask_point_size) choice.points = doc.typing_point_size;
    if (!d->choose_font(choice)) return;
    // When the dialog is cancelled or nothing was changed, no command runs and no undo step is
    // made.
    if (!choice.name_changed && !choice.face_changed && !choice.size_changed) return;
    // The face chosen is the face the text gets: its bits are put on, the others taken off.
    const int on = choice.face_changed ? choice.face & (k_face_bold | k_face_italic) : 0;
    // For example, choosing bold (face 1) gives on = 1 and off = 2, so italic is taken off.
    // Choosing face 0 gives on = 0 and off = 3.
    const int off = choice.face_changed ? (k_face_bold | k_face_italic) & ~on : 0;
    // Name, on-bits and size go into one cmd_fontdlg call, each with its own changed flag. The off
    // bits follow as a second command.
    doc.cmd_fontdlg(mystring(choice.name.c_str()), choice.name_changed, on, on != 0, choice.points, choice.size_changed,
                    true, false);
    if (off != 0) doc.cmd_face(off, false);
    view_refresh(doc);
    report_change(doc);
}
void on_other_size(command_context& c) {
    if (!selection_or_tell(c.doc)) return;
    document_dialogs* d = dialogs_or_tell("The size dialog");
    if (d == nullptr) return;
    // A cancelled dialog returns nullopt and nothing is applied. A chosen size is absolute and in
    // points.
    if (const std::optional<float> points = d->choose_other_size(c.doc)) ApplyPointSize(c.doc, *points, false);
}
void on_size_unit(command_context& c) {
    document_dialogs* d = dialogs_or_tell("The size unit dialog");
    // Redisplays and reports only when the dialog says the unit was changed.
    if (d != nullptr && d->choose_size_unit(c.doc)) {
        redisplay_after_edit(c.doc);
        report_change(c.doc);
    }
}
// StartPage chooses the page the style sheet opens on: the style, size or spacing page in the
// table below.
template <int StartPage>
void on_preferences_sheet(command_context& c) {
    if (document_dialogs* d = dialogs_or_tell("Equation Preferences")) d->edit_style_sheet(c.doc, StartPage);
}

struct auto_style {
    int id;
    program_flag flag;
};
// Maps the Auto Apply Style commands to their program flags.
constexpr auto_style k_auto_styles[] = {
    {cmd::auto_style_function, program_flag::auto_style_function},
    {cmd::auto_style_variable, program_flag::auto_style_variable},
    {cmd::auto_style_number, program_flag::auto_style_number},
};
// Dereferences without an end check, so only the three auto-style ids may be passed.
program_flag auto_flag(int id) {
    return std::find_if(std::begin(k_auto_styles), std::end(k_auto_styles),
                        [id](const auto_style& a) { return a.id == id; })
        ->flag;
}
template <int Id>
void on_auto_style(command_context&) {
    // Toggles the flag in the program values and passes the platform profile to
    // toggle_program_flag along with them.
    toggle_program_flag(qv::platform::profile(), ceqn_program(), auto_flag(Id));
}
template <int Id>
void update_auto_style(command_context&, command_ui& ui) {
    const ceqn_program_values& v = ceqn_program();
    const program_flag f = auto_flag(Id);
    ui.checkable = true;
    // The last branch stands for auto_style_number, which is the only flag left in k_auto_styles.
    ui.checked = (f == program_flag::auto_style_function   ? v.auto_style_function
                  : f == program_flag::auto_style_variable ? v.auto_style_variable
                                                           : v.auto_style_number) != 0;
}

// Each macro builds a command_entry from a single id, so the handler and update templates are
// instantiated for that same id.
#define QV_STYLE(id, text) \
    { id, text, on_style<id>, update_style<id> }
#define QV_LEVEL(id, text) \
    { id, text, on_size_level<id>, update_size_level<id> }
// QV_POINTS(n) gives the entry for row n with an empty text. update_point_size supplies the label
// in the document's unit.
#define QV_POINTS(n)                                                                 \
    {                                                                                \
        cmd::point_size_first + (n), "", on_point_size<cmd::point_size_first + (n)>, \
            update_point_size<cmd::point_size_first + (n)>                           \
    }
#define QV_STEP(id, text) \
    { id, text, on_size_step<id>, update_size_step<id> }
#define QV_AUTO(id, text) \
    { id, text, on_auto_style<id>, update_auto_style<id> }

// The table that style_commands() hands out. The step entries' texts are replaced by
// update_size_step, and the point-size texts by update_point_size.
constexpr command_entry k_style_commands[] = {
    {cmd::font_dialog, "&Font...", on_font_dialog, nullptr},
    QV_STYLE(cmd::style_math_default, "&Math Default"),
    QV_STYLE(cmd::style_function, "F&unction"),
    QV_STYLE(cmd::style_variable, "&Variable"),
    QV_STYLE(cmd::style_vector, "V&ector"),
    QV_STYLE(cmd::style_number, "&Number"),
    QV_STYLE(cmd::style_text, "&Text"),
    QV_STYLE(cmd::style_user1, "User &1"),
    QV_STYLE(cmd::style_user2, "User &2"),
    QV_STYLE(cmd::style_blackboard, "&Blackboard Bold"),
    QV_STYLE(cmd::style_calligraphic, "&Calligraphic"),
    QV_STYLE(cmd::style_fraktur, "&Fraktur"),
    QV_STYLE(cmd::style_sans_serif, "&Sans Serif"),
    QV_STYLE(cmd::style_monospace, "&Monospace"),
    {cmd::style_define_more, "&Define More Styles...", on_define_more_styles, update_disabled},
    {cmd::face_plain, "&Plain", on_plain, update_plain},
    {cmd::face_bold, "&Bold", on_bold, update_face<k_face_bold>},
    {cmd::face_italic, "&Italic", on_italic, update_face<k_face_italic>},
    {cmd::face_bold_italic, "B&old Italic", on_bold_italic, update_face<k_face_bold | k_face_italic>},
    {cmd::define_style, "&Define Style...", on_preferences_sheet<k_style_sheet_style_page>, nullptr},
    QV_AUTO(cmd::auto_style_function, "&Function"),
    QV_AUTO(cmd::auto_style_variable, "&Variable"),
    QV_AUTO(cmd::auto_style_number, "&Number"),
    QV_LEVEL(cmd::size_full, "&Full"),
    QV_LEVEL(cmd::size_subscript, "&Subscript"),
    QV_LEVEL(cmd::size_sub_subscript, "S&ub-subscript"),
    QV_LEVEL(cmd::size_symbol, "S&ymbol"),
    QV_LEVEL(cmd::size_sub_symbol, "Sub-sy&mbol"),
    QV_LEVEL(cmd::size_user1, "User 1"),
    QV_LEVEL(cmd::size_user2, "User 2"),
    QV_LEVEL(cmd::size_user3, "User 3"),
    QV_POINTS(0),
    QV_POINTS(1),
    QV_POINTS(2),
    QV_POINTS(3),
    QV_POINTS(4),
    QV_POINTS(5),
    QV_POINTS(6),
    QV_POINTS(7),
    QV_POINTS(8),
    QV_POINTS(9),
    {cmd::other_size, "&Other Size...", on_other_size, nullptr},
    QV_STEP(cmd::size_plus_1, "+ 1 pt"),
    QV_STEP(cmd::size_plus_tenth, "+ 0.1 pt"),
    QV_STEP(cmd::size_minus_1, "- 1 pt"),
    QV_STEP(cmd::size_minus_tenth, "- 0.1 pt"),
    {cmd::define_size, "&Define Size...", on_preferences_sheet<k_style_sheet_size_page>, nullptr},
    {cmd::size_unit, "Change Si&ze Unit...", on_size_unit, nullptr},
    {cmd::define_spacing, "Define &Spacing...", on_preferences_sheet<k_style_sheet_spacing_page>, nullptr},
};

#undef QV_STYLE
#undef QV_LEVEL
#undef QV_POINTS
#undef QV_STEP
#undef QV_AUTO

}  // namespace

// The columns match k_point_items and size_step::by_unit. Points and any unknown unit read column
// 0.
int size_unit_column(int unit) {
    switch (unit) {
        case cunit::unit_q:
            return 1;
        case cunit::unit_mm:
            return 2;
        case cunit::unit_inch:
            return 3;
        case cunit::unit_pica:
            return 4;
        default:
            return 0;
    }
}

float point_size_item_value(int index, int unit) {
    // The index is clamped: -1 reads row 0 (6 pt) and 12 reads row 9 (24 pt).
    return k_point_items[std::clamp(index, 0, 9)][size_unit_column(unit)];
}

std::string point_size_item_text(int index, int unit) {
    return point_item_label(point_size_item_value(index, unit), unit);
}

float size_unit_to_points(float value, int unit) {
    // Unknown units return the value unchanged, as though it were already in points.
    if (!known_unit(unit)) return value;
    return cunit(unit, value).to_points(0.0f);
}

// Indexes the step's table entry by the unit's column. The id must be a step command.
float size_step_value(int id, int unit) { return step_of(id).by_unit[size_unit_column(unit)]; }

bool ApplyPointSize(CQuorvelixDoc& doc, double points, bool relative) {
    // relative adds the points to each size instead of setting them. The empty name with its flag
    // false leaves the font alone. When cmd_fontdlg returns false, nothing is redisplayed or
    // reported.
    if (!doc.cmd_fontdlg(mystring(), false, 0, false, static_cast<float>(points), true, false, relative)) return false;
    redisplay_after_edit(doc);
    report_change(doc);
    return true;
}

bool ApplyFontName(CQuorvelixDoc& doc, const std::string& name) {
    // Names of two characters or fewer return false before any command runs. Only the name flag is
    // set, so face and size stay as they are.
    if (name.size() <= 2) return false;
    if (!doc.cmd_fontdlg(mystring(name.c_str()), true, 0, false, 0.0f, false, false, false)) return false;
    redisplay_after_edit(doc);
    report_change(doc);
    return true;
}

// A view of the static table, valid for as long as the program runs.
std::span<const command_entry> style_commands() { return k_style_commands; }

}  // namespace qv::app
