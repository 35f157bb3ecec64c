// The command methods of the attribute, nudge, alignment, matrix and style-sheet commands: each
// checks its arguments, makes its command object, runs it, and keeps it for undo or deletes it.
#include <new>

#include "editing/actions/caction_align.h"
#include "editing/actions/caction_attribute.h"
#include "editing/actions/caction_matrix.h"
#include "editing/actions/caction_nudge.h"
#include "editing/actions/caction_stylesheet.h"
#include "editing/editor/ceqn_editor.h"

namespace {

// Styles: the equation's 33, then blackboard bold, calligraphic, Fraktur, sans serif, monospace.
constexpr int k_last_style = 37;
// Size levels run from 0 to ceqn_size_count - 1, so this is the highest level cmd_eqsize accepts.
constexpr int k_last_size_level = ceqn_size_count - 1;
// The only face bits cmd_face and cmd_fontdlg accept; any other bit makes the command refuse
// before an action is made.
constexpr int k_face_bits = ceqn_face_bold | ceqn_face_italic;
// Explicit point sizes the font dialog and the style bar may set.
constexpr float k_point_size_limit = 128.0f;
// The alignment values the menus offer: lines 0-6 (left to at the comma), 0-2 (base, top,
// bottom); fence modes 0-5; template alignment 0-2; script modes 0-5 with a shift of -100..100;
// limits 0-1.
constexpr int k_last_line_align = 6;
constexpr int k_last_vertical_align = 2;
constexpr int k_last_fence_mode = 5;
constexpr int k_last_template_align = 2;
constexpr int k_last_script_mode = 5;
constexpr int k_script_shift_limit = 100;
constexpr int k_last_largeop_align = 1;

// Inclusive at both ends: within(6, 0, 6) is true, within(7, 0, 6) is false.
bool within(int v, int low, int high) { return v >= low && v <= high; }

// Makes the command object without throwing, runs it through the caller's lambda and hands it to
// keep_action, which deletes it if it did nothing and otherwise pushes it onto the undo stack.
template <class Action, class Run>
bool run_kept(ceqn_editor& e, Run run) {
    auto* action = new (std::nothrow) Action(&e);
    if (action == nullptr) {
        // When the object cannot even be allocated, the whole undo and redo history is dropped and
        // the command reports failure.
        e.action_mgr.reset();
        return false;
    }
    // The action's own result decides whether it is kept; the argument checks in the callers have
    // already passed by now.
    const bool ran = run(*action);
    return e.keep_action(action, ran);
}

}  // namespace

// Bits must be non-zero and hold nothing but bold and italic: bold|italic passes, while 0 or any
// other bit is refused.
bool ceqn_editor::cmd_face(int bits, bool on) {
    if (bits <= 0 || (bits & ~k_face_bits) != 0) return false;
    return run_kept<caction_face>(*this, [&](auto& a) { return a.execute(bits, on); });
}

bool ceqn_editor::cmd_eqsize(int level) {
    if (!within(level, 0, k_last_size_level)) return false;
    return run_kept<caction_eqsize>(*this, [&](auto& a) { return a.execute(level); });
}

bool ceqn_editor::cmd_eqstyle(int style) {
    if (!within(style, 0, k_last_style)) return false;
    return run_kept<caction_eqstyle>(*this, [&](auto& a) { return a.execute(style); });
}

// The null output asks find_color only whether the id exists.
bool ceqn_editor::cmd_color(int color_id) {
    if (!find_color(color_id, nullptr)) return false;
    return run_kept<caction_color>(*this, [&](auto& a) { return a.execute(color_id); });
}

bool ceqn_editor::cmd_backcolor(int color_id, ceq* target) {
    // 0 removes a background; any other id must name a colour of the equation.
    if (color_id != 0 && !find_color(color_id, nullptr)) return false;
    // The target node is passed on as given, null included; the action decides what it means.
    return run_kept<caction_backcolor>(*this, [&](auto& a) { return a.execute(color_id, target); });
}

// Face bits are checked only when the face is applied. An absolute size must lie strictly between
// 0 and 128 (127.5 passes, 128 fails); a relative size must lie strictly between -128 and 128 (-4
// passes, -200 fails).
bool ceqn_editor::cmd_fontdlg(const mystring& name, bool apply_name, int face, bool apply_face, float size,
                              bool apply_size, bool face_on, bool size_relative) {
    if (apply_face && (face & ~k_face_bits) != 0) return false;
    if (apply_size && !size_relative && !(size > 0.0f && size < k_point_size_limit)) return false;
    if (apply_size && size_relative && !(size > -k_point_size_limit && size < k_point_size_limit)) return false;
    return run_kept<caction_fontdlg>(*this, [&](auto& a) {
        return a.execute(name, apply_name, face, apply_face, size, apply_size, face_on, size_relative);
    });
}

// No arguments to check; whether the command is kept rests entirely on what execute reports.
bool ceqn_editor::cmd_defaultstyle() {
    return run_kept<caction_defaultstyle>(*this, [](auto& a) { return a.execute(); });
}

// The nudges take no arguments here; each is kept only when its execute reports that something
// moved.
bool ceqn_editor::cmd_nudgeleft() {
    return run_kept<caction_nudgeleft>(*this, [](auto& a) { return a.execute(); });
}
bool ceqn_editor::cmd_nudgeright() {
    return run_kept<caction_nudgeright>(*this, [](auto& a) { return a.execute(); });
}
bool ceqn_editor::cmd_nudgeup() {
    return run_kept<caction_nudgeup>(*this, [](auto& a) { return a.execute(); });
}
bool ceqn_editor::cmd_nudgedown() {
    return run_kept<caction_nudgedown>(*this, [](auto& a) { return a.execute(); });
}
// The offsets go to the action unchecked.
bool ceqn_editor::cmd_nudge_set(int x, int y) {
    return run_kept<caction_nudge_set>(*this, [&](auto& a) { return a.execute(x, y); });
}

// Bit 1 asks for the line alignment and bit 2 for the vertical one, so flags 1 to 3 name at least
// one of them. Only the requested part is range-checked: flags 2 with h 99 and v 1 passes, because
// h is ignored.
bool ceqn_editor::cmd_align(int flags, int h, int v) {
    if (!within(flags, 1, 3)) return false;
    if ((flags & 1) != 0 && !within(h, 0, k_last_line_align)) return false;
    if ((flags & 2) != 0 && !within(v, 0, k_last_vertical_align)) return false;
    return run_kept<caction_align>(*this, [&](auto& a) { return a.execute(flags, h, v); });
}

bool ceqn_editor::cmd_fence_align(int mode) {
    if (!within(mode, 0, k_last_fence_mode)) return false;
    return run_kept<caction_fence_align>(*this, [&](auto& a) { return a.execute(mode); });
}

bool ceqn_editor::cmd_root_align(int align) {
    if (!within(align, 0, k_last_template_align)) return false;
    return run_kept<caction_root_align>(*this, [&](auto& a) { return a.execute(align); });
}

// Both the mode and the shift must be in range: mode 3 with shift -100 passes, and shift 101 is
// refused.
bool ceqn_editor::cmd_scriptbox_align(int mode, int value) {
    if (!within(mode, 0, k_last_script_mode) || !within(value, -k_script_shift_limit, k_script_shift_limit))
        return false;
    return run_kept<caction_scriptbox_align>(*this, [&](auto& a) { return a.execute(mode, value); });
}

bool ceqn_editor::cmd_largeop_align(int align) {
    if (!within(align, 0, k_last_largeop_align)) return false;
    return run_kept<caction_largeop_align>(*this, [&](auto& a) { return a.execute(align); });
}

// Only the fence is checked for null; the height level is passed on unchecked.
bool ceqn_editor::cmd_fence_height(ceq* fence, int level) {
    if (fence == nullptr) return false;
    return run_kept<caction_fence_height>(*this, [&](auto& a) { return a.execute(fence, level); });
}

// The row or column selectors are not checked here; the action itself refuses what it cannot do.
bool ceqn_editor::cmd_matrix_add(int what, int where) {
    return run_kept<caction_matrix_add>(*this, [&](auto& a) { return a.execute(what, where); });
}

bool ceqn_editor::cmd_matrix_del(int what) {
    return run_kept<caction_matrix_del>(*this, [&](auto& a) { return a.execute(what); });
}

// Both the matrix and its replacement must be present before an action is made.
bool ceqn_editor::cmd_matrix_change(ceq* matrix, ceq* replacement) {
    if (matrix == nullptr || replacement == nullptr) return false;
    return run_kept<caction_matrix_change>(*this, [&](auto& a) { return a.execute(matrix, replacement); });
}

// The style-sheet tables go to the action as they are; no pointer is checked here.
bool ceqn_editor::cmd_definestylesheet(const cunit* sizes, const ceqn_style* styles, const cunit* spacings,
                                       const int (*gap)[ceqn_gap_columns]) {
    return run_kept<caction_definestylesheet>(*this, [&](auto& a) { return a.execute(sizes, styles, spacings, gap); });
}
