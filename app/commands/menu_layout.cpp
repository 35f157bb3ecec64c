/*
 * Static tables lay out the document menus, the view's context menu and the main tool bar as flat
 * arrays built with the small helpers below. A sub-menu is not a nested array: a submenu item
 * carrying the title opens it, and the next end_submenu item closes it, so whoever walks a list
 * has to track the nesting itself. Items name commands only by id, and only sub-menu openers carry
 * a title. The three accessors hand out spans over these arrays, which live for the whole program.
 */
#include "app/commands/menu_layout.h"

#include "app/commands/command_ids.h"

namespace qv::app {

namespace {

// A command entry: the id picks the command, and the title stays null because only sub-menu
// openers carry one.
constexpr menu_item c(int id) { return {menu_item::command, id, nullptr}; }
// A separator carries neither a command id nor a title.
constexpr menu_item sep{menu_item::separator, 0, nullptr};
// Each sub(...) in the tables below is closed later by end_sub. For example, the Zoom sub-menu of
// View holds nine fixed zooms, a separator and four step commands between its opener and its
// end_sub.
constexpr menu_item sub(const char* title) { return {menu_item::submenu, 0, title}; }
// Closes the innermost open sub-menu; no table here nests one sub-menu inside another.
constexpr menu_item end_sub{menu_item::end_submenu, 0, nullptr};

constexpr menu_item k_file[] = {c(cmd::save_copy_as), sep, c(cmd::print), sep, c(cmd::preferences),
                                c(cmd::style_set)};

// The eleven copy-as commands, spliced into both the Edit menu and the context menu so the two
// sub-menus list them in the same order; the macro is undefined after its last use.
#define QV_COPY_AS                                                                                              \
    c(cmd::copy_as_png), c(cmd::copy_as_mathml), c(cmd::copy_as_ams_latex), c(cmd::copy_as_latex),             \
        c(cmd::copy_as_plain_tex), c(cmd::copy_as_mediawiki), c(cmd::copy_as_asciimath),                        \
        c(cmd::copy_as_speech_text), c(cmd::copy_as_google_docs), c(cmd::copy_as_zoho), c(cmd::copy_as_wolfram)

constexpr menu_item k_edit[] = {
    c(cmd::undo), c(cmd::redo), sep, c(cmd::cut), c(cmd::copy), c(cmd::paste), c(cmd::paste_as_text),
    c(cmd::delete_selection), c(cmd::select_all), sep, sub("Copy &As"), QV_COPY_AS, end_sub, c(cmd::convert_tex),
    c(cmd::make_clip), sep, c(cmd::speak), c(cmd::wolfram_query)};

constexpr menu_item k_view[] = {
    c(cmd::refresh), sep, sub("&Zoom"), c(cmd::zoom_100), c(cmd::zoom_150), c(cmd::zoom_200), c(cmd::zoom_300),
    c(cmd::zoom_400), c(cmd::zoom_600), c(cmd::zoom_800), c(cmd::zoom_1600), c(cmd::zoom_3200), sep,
    c(cmd::zoom_minus_100), c(cmd::zoom_plus_100), c(cmd::zoom_plus_10), c(cmd::zoom_plus_1), end_sub, sep,
    c(cmd::show_controls), c(cmd::show_empty_slots), c(cmd::show_nesting_level), c(cmd::show_master_baseline),
    c(cmd::show_baselines), c(cmd::show_bounds), c(cmd::show_master_center_line), c(cmd::show_center_lines),
    c(cmd::show_nudged_parts), c(cmd::show_max_width_margin), c(cmd::show_cursor), sep, c(cmd::insert_baseline),
    c(cmd::color_in_gray), c(cmd::magic_apps_key)};

constexpr menu_item k_style[] = {
    c(cmd::style_math_default), c(cmd::style_function), c(cmd::style_variable), c(cmd::style_vector),
    c(cmd::style_number), c(cmd::style_text), c(cmd::style_user1), c(cmd::style_user2), sep,
    c(cmd::style_blackboard), c(cmd::style_calligraphic), c(cmd::style_fraktur), c(cmd::style_sans_serif),
    c(cmd::style_monospace), c(cmd::style_define_more), sep, c(cmd::face_plain), c(cmd::face_bold),
    c(cmd::face_italic), c(cmd::face_bold_italic), sep, c(cmd::font_dialog), c(cmd::define_style),
    sub("&Auto Apply Style"), c(cmd::auto_style_function), c(cmd::auto_style_variable), c(cmd::auto_style_number),
    end_sub};

// The point-size items are written as offsets from point_size_first, so those commands need
// consecutive ids: ten items run from point_size_first through point_size_first + 8 and then
// point_size_last.
constexpr menu_item k_size[] = {
    c(cmd::size_full), c(cmd::size_subscript), c(cmd::size_sub_subscript), c(cmd::size_symbol),
    c(cmd::size_sub_symbol), c(cmd::size_user1), c(cmd::size_user2), c(cmd::size_user3), sep,
    c(cmd::point_size_first), c(cmd::point_size_first + 1), c(cmd::point_size_first + 2),
    c(cmd::point_size_first + 3), c(cmd::point_size_first + 4), c(cmd::point_size_first + 5),
    c(cmd::point_size_first + 6), c(cmd::point_size_first + 7), c(cmd::point_size_first + 8),
    c(cmd::point_size_last), c(cmd::other_size), sep, c(cmd::size_plus_1), c(cmd::size_plus_tenth),
    c(cmd::size_minus_1), c(cmd::size_minus_tenth), sep, c(cmd::define_size), c(cmd::size_unit),
    c(cmd::define_spacing)};

constexpr menu_item k_format[] = {
    c(cmd::align_left), c(cmd::align_center), c(cmd::align_right), c(cmd::align_at_relation),
    c(cmd::align_all_at_relation), c(cmd::align_at_period), c(cmd::align_at_comma), sep, c(cmd::line_spacing),
    sub("&Lines"), c(cmd::line_above), c(cmd::line_above_box), c(cmd::line_above_max), sep, c(cmd::line_below),
    c(cmd::line_below_box), c(cmd::line_below_max), end_sub, sub("&Matrix"), c(cmd::matrix_add),
    c(cmd::matrix_change), sep, c(cmd::row_above), c(cmd::row_below), c(cmd::column_left), c(cmd::column_right),
    c(cmd::row_delete), c(cmd::column_delete), sep, c(cmd::row_align_top), c(cmd::row_align_base),
    c(cmd::row_align_bottom), end_sub, sub("&Fence"), c(cmd::fence_align), c(cmd::fence_align_rotate),
    c(cmd::fence_higher), c(cmd::fence_lower), c(cmd::fence_reset), c(cmd::fence_adjust), end_sub,
    sub("&Alignment Options"), c(cmd::script_align), c(cmd::script_align_rotate), c(cmd::template_align),
    c(cmd::template_align_rotate), c(cmd::largeop_align), c(cmd::largeop_align_rotate), end_sub,
    c(cmd::integral_height), c(cmd::limit_position), sep, sub("&Nudge"), c(cmd::nudge_left), c(cmd::nudge_right),
    c(cmd::nudge_up), c(cmd::nudge_down), sep, c(cmd::nudge_reset), end_sub};

// The menu bar's order. Each span takes its length from its array, so adding or removing an item
// needs no count anywhere.
constexpr menu_description k_menus[] = {
    {"&File", k_file}, {"&Edit", k_edit}, {"&View", k_view}, {"&Style", k_style}, {"Si&ze", k_size},
    {"F&ormat", k_format},
};

// Commands drawn from several menus above. Its Alignment Options sub-menu holds only the three
// non-rotating alignments, and its titles carry no '&'.
constexpr menu_item k_popup[] = {
    c(cmd::undo), c(cmd::redo), sep, c(cmd::cut), c(cmd::copy), c(cmd::paste), c(cmd::paste_as_text), sep,
    sub("Copy As"), QV_COPY_AS, end_sub, c(cmd::speak), c(cmd::wolfram_query), c(cmd::make_clip), sub("Nudge"),
    c(cmd::nudge_left), c(cmd::nudge_right), c(cmd::nudge_up), c(cmd::nudge_down), sep, c(cmd::nudge_reset),
    end_sub, sub("Alignment Options"), c(cmd::script_align), c(cmd::template_align), c(cmd::largeop_align),
    c(cmd::integral_height), c(cmd::limit_position), end_sub, sep, c(cmd::define_spacing), c(cmd::define_style),
    c(cmd::define_size), sep, c(cmd::style_set), c(cmd::preferences)};

#undef QV_COPY_AS

// Plain ids rather than menu items: 0 stands for a separator, so no tool bar command may use id 0.
constexpr int k_toolbar[] = {cmd::undo, cmd::redo, 0, cmd::cut, cmd::copy, cmd::paste, 0, cmd::zoom_100,
                             cmd::zoom_200, cmd::zoom_400, 0, cmd::speak};

}  // namespace

// Each array converts to a span of its full length; the spans stay valid for the program's life
// because the arrays are static.
std::span<const menu_description> document_menus() { return k_menus; }
std::span<const menu_item> view_popup_menu() { return k_popup; }
std::span<const int> main_toolbar_commands() { return k_toolbar; }

}  // namespace qv::app
