// The ids of the document's commands (and of the window commands the menus share with them).
#pragma once

namespace qv::app::cmd {

// Edit and window commands.
inline constexpr int undo = 57643, redo = 57644, cut = 57635, copy = 57634, paste = 57637, paste_as_text = 32927,
                     delete_selection = 32825, select_all = 57642;
// Plain integer ids. `find_command` looks them up in a map sorted by id, so each id must appear in
// only one entry; of equal ids, only the first found after sorting is reachable.
inline constexpr int copy_as_png = 33112, copy_as_mathml = 32923, copy_as_ams_latex = 32924, copy_as_latex = 32925,
                     copy_as_plain_tex = 32921, copy_as_mediawiki = 32926, copy_as_asciimath = 32998,
                     copy_as_speech_text = 32999, copy_as_google_docs = 32979, copy_as_zoho = 32980,
                     copy_as_wolfram = 32300;
// The ids have no ordering meaning; `command_map` sorts them itself.
inline constexpr int convert_tex = 32922, make_clip = 32819, preferences = 32875, style_set = 32900, close = 32901,
                     save_copy_as = 32881, print = 57607, print_setup = 57606, save = 57603, save_as = 57604;

// View and display.
inline constexpr int refresh = 32775;
// The fixed zoom levels, one id each.
inline constexpr int zoom_100 = 32847, zoom_150 = 32848, zoom_200 = 32849, zoom_300 = 32850, zoom_400 = 32851,
                     zoom_600 = 32852, zoom_800 = 32853, zoom_1600 = 32854, zoom_3200 = 32855;
// Relative zoom steps, as distinct from the fixed levels above.
inline constexpr int zoom_minus_100 = 32946, zoom_plus_100 = 32947, zoom_plus_10 = 32948, zoom_plus_1 = 32949;
// The step commands for zooming in and out.
inline constexpr int zoom_step_in = 59401, zoom_step_out = 59402;
// Display toggles. Each id names one view option.
inline constexpr int show_controls = 32824, show_empty_slots = 32911, show_nesting_level = 32965,
                     show_master_baseline = 32966, show_baselines = 32917, show_bounds = 32916,
                     show_master_center_line = 32967, show_center_lines = 32945, show_nudged_parts = 32958,
                     show_max_width_margin = 32959, show_cursor = 32877, insert_baseline = 32951, color_in_gray = 32952,
                     magic_apps_key = 32876;

// Style, size and font.
inline constexpr int font_dialog = 32777, style_math_default = 32778, style_function = 32779, style_variable = 32780,
                     style_vector = 32781, style_number = 32782, style_text = 32783, style_user1 = 32960,
                     style_user2 = 32961, style_blackboard = 32985, style_calligraphic = 32986, style_fraktur = 32987,
                     style_sans_serif = 32988, style_monospace = 32989, style_define_more = 32990;
// Face commands, separate from the style commands above.
inline constexpr int face_plain = 32872, face_bold = 32799, face_italic = 32798, face_bold_italic = 32943;
inline constexpr int define_style = 32811, define_size = 32874, define_spacing = 32938;
// The three automatic-style ids follow one another.
inline constexpr int auto_style_function = 32812, auto_style_variable = 32813, auto_style_number = 32814;
inline constexpr int size_full = 32784, size_subscript = 32785, size_sub_subscript = 32786, size_symbol = 32787,
                     size_sub_symbol = 32788, size_user1 = 32962, size_user2 = 32963, size_user3 = 32964;
// The bounds of a run of point-size ids: 32862 to 32871 inclusive, ten ids.
inline constexpr int point_size_first = 32862, point_size_last = 32871;
// Relative size changes in whole and tenth steps.
inline constexpr int other_size = 32873, size_plus_1 = 32912, size_plus_tenth = 32913, size_minus_1 = 32914,
                     size_minus_tenth = 32915, size_unit = 32970;

// Structure and layout.
inline constexpr int align_left = 32789, align_center = 32790, align_right = 32791, align_at_relation = 32940,
                     align_all_at_relation = 32941, align_at_period = 32942, align_at_comma = 32950;
// Row alignment, separate from the horizontal alignment ids.
inline constexpr int row_align_top = 32792, row_align_base = 32793, row_align_bottom = 32794;
inline constexpr int line_spacing = 32937;
// The nudges and the reset that undoes them.
inline constexpr int nudge_left = 32953, nudge_right = 32954, nudge_up = 32955, nudge_down = 32956, nudge_reset = 32957;
inline constexpr int line_above = 33101, line_above_box = 33102, line_above_max = 33103, line_below = 33104,
                     line_below_box = 33105, line_below_max = 33106;
// Matrix editing: adding or changing a matrix and inserting or deleting rows and columns.
inline constexpr int matrix_add = 32932, matrix_change = 32933, row_above = 32982, row_below = 32983,
                     column_left = 32934, column_right = 32929, row_delete = 32930, column_delete = 32931;
// Fence sizing and alignment.
inline constexpr int fence_align = 32795, fence_align_rotate = 32918, fence_higher = 32971, fence_lower = 32972,
                     fence_reset = 32973, fence_adjust = 32974;
// Each alignment has a "rotate" variant with its own id.
inline constexpr int script_align = 32975, script_align_rotate = 32976, template_align = 32796,
                     template_align_rotate = 32919, largeop_align = 32977, largeop_align_rotate = 32978;
// Integral height and limit position.
inline constexpr int integral_height = 33120, limit_position = 33121;

// The keys' own commands (no menu names them): caret movement, where Shift extends the selection,
// and Tab, Return and Backspace. The vertical moves to the top and bottom keep the goal column.
inline constexpr int caret_left = 34001, caret_right = 34002, caret_up = 34003, caret_down = 34004, caret_home = 34005,
                     caret_end = 34006, caret_top = 34007, caret_bottom = 34008, caret_up_to_top = 34009,
                     caret_down_to_bottom = 34010;
// Key-only commands, together with the caret ids above.
inline constexpr int next_slot = 34011, previous_slot = 34012, new_line = 34013, back_delete = 34014;

// Speech and web query.
inline constexpr int speak = 33000, wolfram_query = 33001;

}  // namespace qv::app::cmd
