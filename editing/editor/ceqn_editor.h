#pragma once
// The editor: an equation with its editing state. The caret sits in a box after a node (or at the
// start of the box); a selection runs between two ends in boxes; the typing attributes say what a
// typed character takes. Every command reaches the editor through one cmd_ method, which makes the
// command object, runs it and keeps it for undo (editing/actions).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/myarray.h"
#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/base/mystring.h"
#include "core/model/ceqn.h"
#include "editing/editor/ceqn_action_mgr.h"
#include "layout/glyphs/ceqn_paint_state.h"

class ceqn_do;
struct ceqn_paste_inputs;

// Typing attribute bits (typing_flags), the explicit-attribute bits of a node.
inline constexpr std::uint32_t ceqn_typing_size = CEQ_HAS_SIZE;
inline constexpr std::uint32_t ceqn_typing_style = CEQ_HAS_STYLE;
inline constexpr std::uint32_t ceqn_typing_font = CEQ_HAS_FONT;
inline constexpr std::uint32_t ceqn_typing_point_size = CEQ_HAS_POINTSIZE;
inline constexpr std::uint32_t ceqn_typing_face = CEQ_HAS_FACE;
// The node flag bits the typing attributes carry.
inline constexpr std::uint32_t ceqn_typing_flag_mask = 0x1087e;

// typing_mask: which typing attributes are uniform over the selection (all of them at the caret).
inline constexpr int typing_mask_size_index = 1;
inline constexpr int typing_mask_style = 2;
inline constexpr int typing_mask_font = 8;
inline constexpr int typing_mask_point_size = 16;
inline constexpr int typing_mask_face = 32;
inline constexpr int typing_mask_color = 64;
inline constexpr int typing_mask_alignments = 128;

// Undo steps the editor keeps.
inline constexpr unsigned ceqn_editor_undo_depth = 20;
// The view scale of a new editor (percent).
inline constexpr std::uint32_t ceqn_editor_initial_scale = 400;
// Room kept between the caret and the edge of the visible area when scrolling (layout units).
inline constexpr int ceqn_scroll_margin = 12;

// A selected or inserted range in document order: the nodes after start_node (from the first child
// when null) up to and including end_node; across lines from the start line to the end line.
struct ceqn_selection_range {
    ceq* start_box = nullptr;
    ceq* end_box = nullptr;
    ceq* start_node = nullptr;
    ceq* end_node = nullptr;
};

// Calls fn for every top-level node of a range, in document order (a range across lines gives each
// line's nodes).
template <class Fn>
void ceqn_for_each_in_range(const ceqn_selection_range& r, Fn fn) {
    if (r.start_box == nullptr || r.end_box == nullptr) return;
    const auto run = [&](ceq* from, const ceq* to) {
        for (ceq* n = from; n != nullptr; n = n->next) {
            fn(n);
            if (n == to) break;
        }
    };
    ceq* first = r.start_node != nullptr ? r.start_node->next : r.start_box->first_child;
    if (r.start_box == r.end_box) {
        if (r.end_node != nullptr) run(first, r.end_node);
        return;
    }
    run(first, nullptr);
    for (ceq* line = r.start_box->next; line != nullptr && line != r.end_box; line = line->next) {
        run(line->first_child, nullptr);
    }
    if (r.end_node != nullptr) run(r.end_box->first_child, r.end_node);
}

// How many siblings come before a node (0 for the first and for null).
int ceq_sibling_index(const ceq* node);

// A deep copy of the selected part of the equation with the range it was taken from. The record
// owns the copies (copy_box with its content, or in kind 5 first_copy) until they go into a box;
// whatever it still holds when it goes is freed. It never owns the selected nodes.
struct ceqn_selection_copy {
    enum : int {
        kind_multibox = 1,  // the whole multi-line box
        kind_box = 2,       // a whole box (both selection nodes null)
        kind_lines = 3,     // parts of two lines of a multi-line box and the lines between
        kind_range = 4,     // a range inside one box
        kind_node = 5,      // the caret node, which lies directly in a template or character
    };

    ceqn_selection_copy() = default;
    ceqn_selection_copy(const ceqn_selection_copy&) = delete;
    ceqn_selection_copy& operator=(const ceqn_selection_copy&) = delete;
    ~ceqn_selection_copy();

    int kind = 0;
    ceq* start_box = nullptr;
    ceq* end_box = nullptr;
    ceq* first_node = nullptr;
    ceq* last_node = nullptr;
    // Kinds 1 and 2: the copy of the box; 4: a new box holding the copied range; 3: the first of
    // the chain of copied lines, which runs to copy_end_box.
    ceq* copy_box = nullptr;
    ceq* copy_end_box = nullptr;
    ceq* first_copy = nullptr;
    ceq* last_copy = nullptr;
};

// The caret, selection and display state that the screen painter reads come from ceqn_paint_state:
// the caret is (caret_box, caret_after), the selection's anchor side (selection_start_box,
// selection_start_node) and its moving side (selection_end_box, selection_end_node), active while
// selection_active is set.
class ceqn_editor : public ceqn, public ceqn_paint_state {
public:
    // Builds the equation with an empty root box holding the caret, and one handler per palette
    // group (made in editing/commands, above the palette that defines them).
    ceqn_editor();
    ceqn_editor(const ceqn_editor&) = delete;
    ceqn_editor& operator=(const ceqn_editor&) = delete;
    ~ceqn_editor() override;

    // Puts the caret after `after` in `box` (null: at the start of the box).
    void set_caret(ceq* box, ceq* after);
    // Selects the nodes of one box after `start` (null: from the box's start) up to `end`.
    void select_range(ceq* box, ceq* start, ceq* end);
    // Ends the selection without changing the tree.
    void end_selection();
    // A selection inside one box whose two ends differ (what a copy of a run takes).
    bool has_selected_nodes() const;
    // The emptiness test of the commands that replace a selection: one box (not a multi-line box),
    // not the root holding content, with both selection nodes null, or both ends at one node of the
    // box. Such a selection is only ended, with the caret at the start of its box or at that node
    // (end_empty_selection).
    bool selection_is_empty() const;
    void end_empty_selection();

    // --- State (editor_state) ---
    void init_state();
    // Reads the typing attributes again from the selection or the caret, when they are stale.
    void update_typing_attributes();
    // A result not above 0 keeps the old size.
    void set_typing_point_size(float value, bool relative);
    // The caret's box rectangles and column, from which the painter draws the caret.
    void save_cursor_rects();
    void save_goal_column();
    // The selection in document order; false without a range or a selection box.
    bool get_selection_range(ceqn_selection_range* range) const;
    // Reports the product fonts that are missing, through two message boxes.
    void check_required_fonts();
    // Adds the faces of font slots 3-47 that are not installed to `list` (", " between names, each
    // once, ", ..." once it passes 120 characters); a slot whose face is missing while its pair's
    // other name is installed takes that name instead. True when some slot's face is missing.
    bool collect_missing_fonts(std::string& list);
    // The refresh that ends every change of the tree: marks from `changed_node` upwards, sets the
    // change flags, lays out from the root, reads the typing attributes and stores the caret.
    void refresh_after_edit(ceq* changed_node);
    // The node the refresh marks from after the caret moved: the caret node, else the caret box's
    // first child, else the caret box.
    ceq* caret_reference_node() const;
    // Puts the caret at the moving end of the selection, where a selection made with Shift has it
    // (a whole multi-line box: the start of its first line); content shown selected after an undo
    // keeps a caret this way.
    void caret_to_selection_end();
    // Once a selected sub-object (a rule, an accent) is no longer selected, the caret that stood on
    // it goes after its owner, in the box the owner stands in.
    void caret_off_sub_object();
    // The anchor as an edit, an undo or a redo leaves it: the anchor side of the selection while
    // one lasts (none for a selected sub-object), else the caret. It never names a node the edit
    // took out of the tree.
    void reset_anchor();

    // --- Caret movement (editor_caret) ---
    bool step_left();
    bool step_right();
    bool extend_step_left();
    bool extend_step_right();
    // Up and Down: one vertical move with a direction, aiming for the goal column.
    enum class vertical_move { up, down };
    bool move_up(int goal);
    bool move_down(int goal);
    bool move_vertically(vertical_move direction, int goal);
    bool caret_to_box_start();
    bool caret_to_box_end();
    bool caret_to_top();
    bool caret_to_bottom();
    bool tab();
    bool backtab();
    void collapse_to_selection_start();
    void collapse_to_selection_end();
    bool select_all_in_root();
    void extend_selection_to_cursor();
    void scroll_to_cursor();
    void scroll_by(int dx, int dy);
    // Tree searches of the movements.
    static ceq* template_at_or_before(ceq* node);
    static ceq* template_at_or_after(ceq* node);
    static ceq* box_at_or_before(ceq* node);
    static ceq* box_at_or_after(ceq* node);
    static ceq* slot_above(ceq* box);
    static ceq* slot_below(ceq* box);

    // --- Mouse selection (editor_mouse); points in layout units of the whole equation ---
    // Places the caret at the point; with `sub_object` (the left Alt key) selects the sub-object
    // under it (a template's stretchy symbol, a matrix rule, an accent) or else the whole box hit.
    // False when nothing was hit.
    bool click_at(const mypoint& point, bool sub_object = false);
    // The run of adjacent nodes of the caret node's kind; the whole content of the caret's box.
    bool select_word();
    bool select_box();
    // Extends the selection from the anchor to the point.
    void drag_select_to(const mypoint& point);
    // Shift with a movement key or a click starts extending: the anchor is the caret when no
    // selection is active. A movement or drag_select_to then moves the selection's free end, and
    // end_extending stops.
    void begin_extending();
    void end_extending() { extending = false; }
    // A click with Shift: the selection grows from its anchor to the point.
    void shift_click_at(const mypoint& point);
    // A double click selects the run at the point; the next one in a row, the whole box. True when
    // something was selected.
    bool double_click_at(const mypoint& point);
    // The window lost the caret and selection marks the painter drew (a fresh copy of the picture,
    // new buffers): the next show draws them in full.
    void forget_drawn_marks();
    // Set when a double click selected a run: the next double click in a row selects the whole box
    // instead. A click clears it.
    bool double_click_toggle = false;
    // Hit tests: mode 0 finds caret positions, mode 1 sub-objects. False when nothing was hit.
    bool hit_test_tree(ceq* node, const mypoint& point, int mode, ceq*& box_out, ceq*& node_out);
    bool hit_test_box(ceq* box, const mypoint& point, int mode, ceq*& node_out);
    bool hit_test_upward(ceq* box, const mypoint& point, ceq*& box_out, ceq*& node_out);

    // --- Commands (editor_commands): what the view, the document and the menus call ---
    bool cmd_left();
    bool cmd_right();
    bool cmd_up();
    bool cmd_down();
    bool cmd_home();
    bool cmd_end();
    bool cmd_top();
    bool cmd_bottom();
    bool cmd_tab();
    bool cmd_backtab();
    bool cmd_selectall();
    bool cmd_viewrate(int percent);
    bool cmd_change_frame_type(int frame_type);
    bool cmd_change_limit_position();
    bool cmd_change_variable_integral();
    // Refused without an action for a null node.
    bool cmd_boxunderline(ceq* box, int type);
    bool cmd_line_spacing(int leading_unit, float leading, int trailing_unit, float trailing);
    // Typing, Return, Delete and Backspace: a run of each (without caret movement, clicks or other
    // commands between) merges into the action on top of the undo stack. `flags` are the
    // ceqn_key_flags of the key that typed the character (Shift chooses the space bar's space).
    bool cmd_char(std::uint16_t ch, unsigned flags = 0);
    bool cmd_return();
    bool cmd_delete();
    bool cmd_backdelete();
    // Palette cells (group 0-17, item), clips (QVF text) and the keyboard's shortcuts to the cells
    // (editing/palette): each insertion is one undo step. The key handlers take a virtual-key code
    // and the ceqn_key_flags of the press; true when the key was consumed. A cell takes the
    // ceqn_key_flags it was chosen with (Shift asks the integrals for a stretchy sign).
    bool cmd_template(int group, int item, unsigned flags = 0);
    bool cmd_symbol(int group, int item, unsigned flags = 0);
    bool cmd_macro(std::string_view qvf);
    bool handle_shortcut_key(int key, unsigned flags);
    // Copy, Cut, Copy As and Paste (editing/actions/caction_clipboard): they need the clipboard
    // service the document installs. Copy As takes the action kind (kind_copyAsMathML,
    // kind_copyAsLaTeX with the LaTeX variant, kind_copyAsTeX with the TeX variant,
    // kind_copyAsAsciiMath, kind_copyAsMathSpeech, kind_copyAsWolframAlpha); cmd_copy_bits copies
    // with a flag word of the caller's (Copy as PNG). Cut and an inserting Paste are one undo step.
    bool cmd_copy();
    bool cmd_cut();
    bool cmd_copy_as(std::int32_t kind, int variant = 0);
    bool cmd_copy_bits(std::uint32_t bits);
    bool cmd_paste(const ceqn_paste_inputs& inputs);
    // --- Typed TeX (ceqn_editor_typed_tex.cpp) ---
    // The run of characters and fixed spaces in the caret's box that ends at the caret node, from
    // its furthest "$", "\", "{", "^" or "_" (from the node before a "^" or "_"): the node that
    // run starts after goes to `after` (null: the box's start). False when the run has none.
    bool typed_tex_before_caret(ceq** after) const;
    // Whether the run of characters and spaces that starts the selection holds one of those marks.
    bool selection_starts_typed_tex() const;
    // The selected characters and spaces as TeX text between dollars (none added where the
    // selection starts or ends with one); empty when the selection holds no character.
    std::string selection_tex_text() const;
    // Convert TeX: the selection, or else the typed TeX before the caret, selected and pasted in
    // TeX mode. False, changing nothing, when there is no typed TeX.
    bool cmd_convert_tex();
    bool handle_palette_key(int key, unsigned flags);

    // The end of every undoable command: a run that did something clears the redo stack and goes
    // on the undo stack, the merge flag then taking merge_after; a failed run is deleted and leaves
    // no trace. Answers ran.
    bool keep_action(ceqn_action* action, bool ran, bool merge_after = false);
    // The action a merging command runs again instead of making one: the top of the undo stack
    // when the merge flag is set and that action is of the kind; null otherwise.
    ceqn_action* merge_target(std::int32_t kind) const;

    ceq* anchor_box = nullptr;
    ceq* anchor_node = nullptr;
    ceqn_action_mgr action_mgr{ceqn_editor_undo_depth};
    // The caret's box in absolute coordinates and its extent; the caret's x inside the box.
    myrect cursor_pos_rect;
    myrect cursor_extent_rect;
    int cursor_x = 0;
    // The absolute column that Up and Down aim for.
    int goal_x = 0;
    mypoint scroll_pos;
    // The view's visible area in layout units, kept by the view.
    int view_width = 0;
    int view_height = 0;
    // Set while Shift extends a selection with a movement key or a click.
    bool extending = false;
    // The equation changed since the last autosave.
    bool autosave_due = false;
    // The key just handled was a shortcut: drop the character that follows it.
    bool swallow_char = false;
    int shortcut_prefix = 0;
    int palette_key_state = 0;

    // Copies of the tree (editing/editor/ceqn_editor_copy.cpp).
    // Fills `copy` with a deep copy of the active selection, the selection and the tree unchanged;
    // false when nothing usable was copied (copies made before a failure stay in the record).
    bool copy_selection(ceqn_selection_copy& copy);
    // Fills an empty box with what the copy holds (a whole multi-line box or several lines make
    // the box a multi-line box); afterwards the copy no longer owns those nodes.
    void paste_selection_copy(ceq* box, ceqn_selection_copy& copy);
    // Frees the copied nodes the record holds and clears its four copy fields; the kind and the
    // selection's ends stay.
    static void free_selection_copy_nodes(ceqn_selection_copy& copy);
    // Gives the selected nodes the size level of their box again and styles the box's typed text.
    void refresh_selection_sizes();
    // A deep copy of a node with its record, its attachments (accents, a phantom's content, a
    // matrix's rule lines) and its whole subtree, its own links unset; null on failure.
    static ceq* clone_subtree(const ceq* node);
    // Copies a node's fields into target and gives it a fresh copy of the source's record; false
    // when the record cannot be made.
    static bool copy_node(const ceq* source, ceq* target);
    // Inserts a tree at the caret: a box whose children are the nodes to insert, or a multi-line
    // box of lines (a single line counts as a box). The range receives what was inserted (cleared
    // first, also on failure) and the caret goes behind it. False, with nothing changed, while a
    // selection is active, without a caret or for an empty tree; on success the tree's nodes belong
    // to the equation and its holders are freed.
    bool insert_tree_at_caret(ceq* tree, ceqn_selection_range* range);

    // --- Attributes of the selection (editor_attributes, editor_nudge, editor_align) ---
    // The commands of the style bar, the format menu and the matrix dialog; each is one undo step.
    // Bad arguments (a size level, style, face or colour the equation does not have, a point size
    // not above 0) are refused without an action.
    bool cmd_face(int bits, bool on);
    bool cmd_eqsize(int level);
    bool cmd_eqstyle(int style);
    bool cmd_color(int color_id);
    // A null target gives the equation its background.
    bool cmd_backcolor(int color_id, ceq* target);
    bool cmd_fontdlg(const mystring& name, bool apply_name, int face, bool apply_face, float size, bool apply_size,
                     bool face_on, bool size_relative);
    bool cmd_defaultstyle();
    bool cmd_nudgeleft();
    bool cmd_nudgeright();
    bool cmd_nudgeup();
    bool cmd_nudgedown();
    bool cmd_nudge_set(int x, int y);
    // flags: bit 1 sets the horizontal value, bit 2 the vertical one.
    bool cmd_align(int flags, int h, int v);
    bool cmd_fence_align(int mode);
    bool cmd_root_align(int align);
    bool cmd_scriptbox_align(int mode, int value);
    bool cmd_largeop_align(int align);
    bool cmd_fence_height(ceq* fence, int level);
    // what: 2 a column, else a row; where: nonzero before the caret's cell, 0 after it.
    bool cmd_matrix_add(int what, int where);
    bool cmd_matrix_del(int what);
    // Puts `replacement` (a matrix that belongs to no tree) in place of `matrix`, keeping the
    // cells the two have in common; on success the editor owns it.
    bool cmd_matrix_change(ceq* matrix, ceq* replacement);
    bool cmd_definestylesheet(const cunit* sizes, const ceqn_style* styles, const cunit* spacings,
                              const int (*gap)[ceqn_gap_columns]);

    // Node setters: each changes the node's whole subtree (its children first).
    void set_node_font(ceq* node, const mystring& name);
    void set_node_point_size(ceq* node, float size, bool relative);
    void set_node_face(ceq* node, int bits, bool on);
    void set_node_style(ceq* node, int style);
    void set_node_size_level(ceq* node, int level);
    void set_node_color(ceq* node, int color_id);
    // The setters over the selection; nothing without one.
    void apply_font_to_selection(const mystring& name);
    void apply_point_size_to_selection(float size, bool relative);
    void apply_face_to_selection(int bits, bool on);
    void apply_style_to_selection(int style);
    void apply_size_level_to_selection(int level);
    void apply_color_to_selection(int color_id);
    // The value the whole selection has in common (its top-level nodes); false when there is no
    // selection, no node, or two nodes differ.
    bool selection_font(mystring& name);
    bool selection_point_size(float& size);
    bool selection_face(int& bits);
    bool selection_style(int& style);
    bool selection_size_index(int& index);
    bool selection_color(int& color_id);
    // A node whose font, face and point size come from its cell: characters, accents, stretchy
    // symbols, large operators, wide symbols and integrals.
    static bool is_character_like(const ceq* node);
    // Swaps the attribute values of two nodes (not their links, id or subkind); false for a null.
    static bool exchange_node_attributes(ceq* a, ceq* b);
    // The same over two parallel subtrees; false when b's structure runs out before a's.
    static bool exchange_subtree_attributes(ceq* a, ceq* b);
    // Swaps the selected nodes' attributes with the copy's clones; false without a selection.
    bool exchange_with_selection_copy(ceqn_selection_copy& copy);
    // Nudges, in 1/32 pt within -960..960; a step beyond is refused per axis with a beep.
    void nudge_node_by(ceq* node, int dx, int dy);
    void set_node_nudge(ceq* node, int x, int y);
    bool node_nudge_is(const ceq* node, const mypoint& point) const;
    void nudge_selection_by(int dx, int dy);
    void set_selection_nudge(int x, int y);
    // One step: one layout unit at the current zoom (32 at 100 %).
    int nudge_step() const;
    bool selection_nudge(mypoint& point);
    // The nodes a nudge of the selection moves, in order.
    void nudge_targets(myarray<ceq*>& out);
    // Alignment values in a subtree, at the caret's multi-line box or matrix, over the selection.
    bool align_subtree(ceq* node, int flags, int h, int v);
    bool align_at_caret(int flags, int h, int v);
    bool align_selection(int flags, int h, int v);
    bool set_fence_mode_at_caret(int mode, int& old_mode);
    bool set_template_align_at_caret(int value, int& old_value);
    bool set_largeop_align_at_caret(int value, int& old_value);
    bool set_script_align_at_caret(int mode, int& old_mode, int value, int& old_value);
    // Puts `replacement` in `node`'s place (same kind only); node's links are cleared.
    bool replace_node(ceq* node, ceq* replacement);
    // The end of every attribute command, its undo and redo: the whole equation laid out again.
    void refresh_after_attributes();

    std::uint8_t selection_kind = 0;
    ceq* caret_node = nullptr;

    mystring typing_font_name;
    int typing_face = 0;
    float typing_point_size = 0.0f;
    int typing_size_level = 0;
    int typing_style = 0;
    // The node attribute that follows the style.
    int typing_style2 = 0;
    // The alignments of the enclosing multi-line box or matrix.
    int typing_line_align = 0;
    int typing_line_align2 = 0;
    int typing_color = 0;
    std::uint32_t typing_flags = 0;
    int typing_mask = 0;
    std::uint8_t typing_attributes_stale = 0;
    // The unit in which sizes are shown to the user.
    int size_unit = 2;

    // Change flags: the tree changed since it was loaded or saved, and it must be laid out again.
    std::uint8_t modified = 0;
    std::uint8_t needs_layout = 0;

    // The palette-group handlers (owned).
    myarray<ceqn_do*> template_groups;
    myarray<ceqn_do*> symbol_groups;

private:
    // The equation, its caret and its state, without the palette handlers.
    struct model_only {};
    explicit ceqn_editor(model_only);

    // The rectangle a box answers hit tests in: the root box, and the lines of a root multi-line
    // box, reach far right (the last line and the root box far down); a line reaches down to the
    // next line.
    myrect hit_rect(const ceq* box) const;
    bool hit_tree(ceq* node, const mypoint& point, int mode, ceq*& box_out, ceq*& node_out);
    bool hit_in_rect(ceq* box, const myrect& rect, const mypoint& point, int mode, ceq*& node_out);
    void finish_mouse_selection();
    void set_caret_and_clear_selection(ceq* box, ceq* after);
    bool place_at_goal(ceq* target, int goal);
    void read_typing_from_selection();
    void read_typing_from_caret();
};
