/*
 * Drives a ceqn_editor from a text script of named steps and records its state after each one.
 * steps() builds a static table from step names to key_script_step on first use. The table holds
 * movement keys in four modifier forms, mouse steps, editing commands and the attribute steps from
 * add_attribute_key_steps; add_key_script_step can add entries or replace them. run_key_script
 * skips blank and '#' lines, runs the rest through run_key_step, which turns exceptions into error
 * text, and writes the result, caret, selection, anchor and content text. Positions are written
 * PATH:N and points X,Y or PATH@FX,FY, both resolved through node_at_path.
 */
#include "support/key_script.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/paint/equation_render.h"
#include "support/key_script_attributes.h"

namespace qv::test {

namespace {

std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    // A line of only blanks, tabs or carriage returns trims to empty.
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

int parse_int(const std::string& text) {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    // The whole text must be a number, so "12x" throws; stoi itself throws on text with no number
    // or out of range.
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    return value;
}

int index_in_parent(const ceq* node) { return ceq_sibling_index(node); }

std::string path_of(const ceq* node) {
    std::vector<int> indexes;
    for (const ceq* n = node; n != nullptr && n->parent != nullptr; n = n->parent)
        indexes.push_back(index_in_parent(n));
    // The root, having no parent, contributes no index, and its path is "/".
    if (indexes.empty()) return "/";
    std::string out;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) out += "/" + std::to_string(*it);
    return out;
}

// The view's handling of a movement key: Shift extends from an anchor, and after the command the
// selection follows the caret, the caret is stored and the view scrolls to it.
bool press(ceqn_editor& e, bool (ceqn_editor::*command)(), bool shift, bool vertical) {
    if (shift) {
        e.extending = true;
        // The anchor is set only when no selection is active, so a run of Shift moves keeps the
        // first anchor.
        if (e.selection_active == 0) {
            e.anchor_box = e.caret_box;
            e.anchor_node = e.caret_after;
        }
    }
    const bool result = (e.*command)();
    if (e.extending) e.extend_selection_to_cursor();
    e.update_typing_attributes();
    e.save_cursor_rects();
    // Vertical moves keep the stored goal column, so a series of up or down keys stays in the
    // starting column.
    if (!vertical) e.save_goal_column();
    e.extending = false;
    e.scroll_to_cursor();
    return result;
}

// Every point of a step's argument, separated by blanks.
std::vector<mypoint> points_of(ceqn_editor& e, const std::string& arg, std::size_t at_least) {
    std::istringstream in(arg);
    std::vector<mypoint> points;
    std::string word;
    while (in >> word) points.push_back(point_at(e, word));
    // Fewer points than at_least throw; extra points are kept for the caller.
    if (points.size() < at_least) throw std::invalid_argument("too few points: " + arg);
    return points;
}

mypoint one_point(ceqn_editor& e, const std::string& arg) {
    const std::vector<mypoint> points = points_of(e, arg, 1);
    if (points.size() != 1) throw std::invalid_argument("one point, not " + arg);
    return points.front();
}

// The view's handling of the mouse, after which it scrolls to the caret.
bool mouse_click(ceqn_editor& e, const std::string& arg, bool alt) {
    const bool hit = e.click_at(one_point(e, arg), alt);
    e.scroll_to_cursor();
    return hit;
}

bool mouse_shift_click(ceqn_editor& e, const std::string& arg) {
    e.shift_click_at(one_point(e, arg));
    e.scroll_to_cursor();
    // Reports whether a selection exists afterwards, not whether the click hit anything.
    return e.selection_active != 0;
}

// A double click selects the run at the point; one in a row after it, the whole box.
bool mouse_double_click(ceqn_editor& e, const std::string& arg) {
    const bool done = e.double_click_at(one_point(e, arg));
    e.scroll_to_cursor();
    return done;
}

bool mouse_drag(ceqn_editor& e, const std::string& arg, bool press) {
    // With press set, the first point is the click and the rest are drag targets, so at least two
    // are needed. drag-on continues from the current state with one point or more.
    const std::vector<mypoint> points = points_of(e, arg, press ? 2 : 1);
    std::size_t i = 0;
    if (press) e.click_at(points[i++]);
    for (; i < points.size(); ++i) e.drag_select_to(points[i]);
    e.scroll_to_cursor();
    return e.selection_active != 0;
}

// Pairs a key's plain command with its Ctrl command. vertical decides whether press leaves the
// goal column alone.
struct movement_key {
    bool (ceqn_editor::*plain)();
    bool (ceqn_editor::*with_ctrl)();
    bool vertical;
};

const std::map<std::string, movement_key>& movement_keys() {
    static const std::map<std::string, movement_key> keys = {
        {"left", {&ceqn_editor::cmd_left, &ceqn_editor::cmd_home, false}},
        {"right", {&ceqn_editor::cmd_right, &ceqn_editor::cmd_end, false}},
        {"up", {&ceqn_editor::cmd_up, &ceqn_editor::cmd_top, true}},
        {"down", {&ceqn_editor::cmd_down, &ceqn_editor::cmd_bottom, true}},
        {"home", {&ceqn_editor::cmd_home, &ceqn_editor::cmd_top, false}},
        {"end", {&ceqn_editor::cmd_end, &ceqn_editor::cmd_bottom, false}},
        {"pageup", {&ceqn_editor::cmd_top, &ceqn_editor::cmd_top, false}},
        {"pagedown", {&ceqn_editor::cmd_bottom, &ceqn_editor::cmd_bottom, false}},
        {"top", {&ceqn_editor::cmd_top, &ceqn_editor::cmd_top, false}},
        {"bottom", {&ceqn_editor::cmd_bottom, &ceqn_editor::cmd_bottom, false}},
    };
    return keys;
}

std::map<std::string, key_script_step>& steps() {
    // Built once, on the first call. The table stays mutable so add_key_script_step can extend it
    // later.
    static std::map<std::string, key_script_step> table = [] {
        std::map<std::string, key_script_step> t;
        for (const auto& [name, key] : movement_keys()) {
            // Copied so each lambda captures its own entry by value.
            const movement_key k = key;
            t[name] = [k](ceqn_editor& e, const std::string&) { return press(e, k.plain, false, k.vertical); };
            t["shift+" + name] = [k](ceqn_editor& e, const std::string&) {
                return press(e, k.plain, true, k.vertical);
            };
            t["ctrl+" + name] = [k](ceqn_editor& e, const std::string&) {
                return press(e, k.with_ctrl, false, k.vertical);
            };
            t["ctrl+shift+" + name] = [k](ceqn_editor& e, const std::string&) {
                return press(e, k.with_ctrl, true, k.vertical);
            };
        }
        t["tab"] = [](ceqn_editor& e, const std::string&) { return press(e, &ceqn_editor::cmd_tab, false, false); };
        // shift+tab runs cmd_backtab without the Shift extension that movement keys get.
        t["shift+tab"] = [](ceqn_editor& e, const std::string&) {
            return press(e, &ceqn_editor::cmd_backtab, false, false);
        };
        const key_script_step select_all = [](ceqn_editor& e, const std::string&) { return e.cmd_selectall(); };
        t["ctrl+a"] = select_all;
        t["selectall"] = select_all;
        t["undo"] = [](ceqn_editor& e, const std::string&) {
            const bool done = e.action_mgr.undo();
            e.scroll_to_cursor();
            return done;
        };
        t["redo"] = [](ceqn_editor& e, const std::string&) {
            const bool done = e.action_mgr.redo();
            e.scroll_to_cursor();
            return done;
        };
        t["zoom"] = [](ceqn_editor& e, const std::string& arg) { return e.cmd_viewrate(parse_int(arg)); };
        t["goto"] = [](ceqn_editor& e, const std::string& arg) {
            ceq* box = nullptr;
            ceq* after = nullptr;
            position_at(e, arg, box, after);
            // position_at also accepts a multibox, but the caret needs a plain box, so a multibox
            // is rejected here.
            if (box->kind != ceq_kind_box) throw std::invalid_argument("the caret goes into a box: " + arg);
            e.end_selection();
            e.set_caret(box, after);
            // A placed caret ends a run of typing, as a click does.
            e.action_mgr.merging = false;
            e.update_typing_attributes();
            e.save_cursor_rects();
            e.save_goal_column();
            return true;
        };
        t["select"] = [](ceqn_editor& e, const std::string& arg) {
            // The two positions are split at the first space; the second is trimmed.
            const auto space = arg.find(' ');
            if (space == std::string::npos) throw std::invalid_argument("select needs two positions");
            ceq* start_box = nullptr;
            ceq* start_node = nullptr;
            ceq* end_box = nullptr;
            ceq* end_node = nullptr;
            position_at(e, arg.substr(0, space), start_box, start_node);
            position_at(e, trim(arg.substr(space + 1)), end_box, end_node);
            e.selection_start_box = start_box;
            e.selection_start_node = start_node;
            e.selection_end_box = end_box;
            e.selection_end_node = end_node;
            e.selection_active = 1;
            e.selection_kind = 1;
            e.anchor_box = start_box;
            e.anchor_node = start_node;
            // When the end position is a multibox, the caret goes into its first child with no
            // node before it.
            e.caret_box = end_box->kind == ceq_kind_box ? end_box : end_box->first_child;
            e.caret_after = end_box->kind == ceq_kind_box ? end_node : nullptr;
            e.typing_attributes_stale = 1;
            e.update_typing_attributes();
            e.action_mgr.merging = false;
            return true;
        };
        t["change-frame-type"] = [](ceqn_editor& e, const std::string& arg) {
            return e.cmd_change_frame_type(parse_int(arg));
        };
        t["change-limit-position"] = [](ceqn_editor& e, const std::string&) { return e.cmd_change_limit_position(); };
        t["change-integral-height"] = [](ceqn_editor& e, const std::string&) {
            return e.cmd_change_variable_integral();
        };
        t["box-underline"] = [](ceqn_editor& e, const std::string& arg) {
            std::istringstream in(arg);
            std::string path;
            std::string type;
            if (!(in >> path >> type)) throw std::invalid_argument("box-underline needs PATH TYPE");
            return e.cmd_boxunderline(node_at_path(e, path), parse_int(type));
        };
        t["line-spacing"] = [](ceqn_editor& e, const std::string& arg) {
            std::istringstream in(arg);
            int leading_unit = 0;
            float leading = 0;
            int trailing_unit = 0;
            float trailing = 0;
            if (!(in >> leading_unit >> leading >> trailing_unit >> trailing))
                throw std::invalid_argument("line-spacing needs UNIT VALUE UNIT VALUE");
            return e.cmd_line_spacing(leading_unit, leading, trailing_unit, trailing);
        };
        // Typing: each character of the argument is one key ("\\s" stands for the space bar, whose
        // blank the script's line would lose).
        t["type"] = [](ceqn_editor& e, const std::string& arg) {
            if (arg.empty()) throw std::invalid_argument("type needs the text to type");
            bool all = true;
            for (std::size_t i = 0; i < arg.size(); ++i) {
                // Each byte is one key, so a multi-byte UTF-8 character becomes several cmd_char
                // calls.
                std::uint16_t ch = static_cast<unsigned char>(arg[i]);
                if (arg[i] == '\\' && i + 1 < arg.size() && arg[i + 1] == 's') {
                    ch = ' ';
                    ++i;
                }
                // cmd_char is called before the &&, so every key is typed even after one fails.
                all = e.cmd_char(ch) && all;
            }
            e.scroll_to_cursor();
            return all;
        };
        t["click"] = [](ceqn_editor& e, const std::string& arg) { return mouse_click(e, arg, false); };
        t["alt+click"] = [](ceqn_editor& e, const std::string& arg) { return mouse_click(e, arg, true); };
        t["shift+click"] = mouse_shift_click;
        t["double-click"] = mouse_double_click;
        t["drag"] = [](ceqn_editor& e, const std::string& arg) { return mouse_drag(e, arg, true); };
        t["drag-on"] = [](ceqn_editor& e, const std::string& arg) { return mouse_drag(e, arg, false); };
        t["return"] = [](ceqn_editor& e, const std::string&) {
            const bool done = e.cmd_return();
            e.scroll_to_cursor();
            return done;
        };
        t["delete"] = [](ceqn_editor& e, const std::string&) {
            const bool done = e.cmd_delete();
            e.scroll_to_cursor();
            return done;
        };
        t["backspace"] = [](ceqn_editor& e, const std::string&) {
            const bool done = e.cmd_backdelete();
            e.scroll_to_cursor();
            return done;
        };
        add_attribute_key_steps(t);
        return t;
    }();
    return table;
}

}  // namespace

// Indexes are zero-based children. Empty parts are skipped, so "", "/" and "//" all give the root.
// An index past the last child, or a step below a null node, gives null. Example: "/1/0" is the
// first child of the root's second child.
ceq* node_at_path(ceqn_editor& editor, const std::string& path) {
    ceq* n = editor.root;
    std::stringstream in(path);
    std::string part;
    while (n != nullptr && std::getline(in, part, '/')) {
        if (part.empty()) continue;
        const int index = std::stoi(part);
        ceq* c = n->first_child;
        for (int i = 0; c != nullptr && i < index; ++i) c = c->next;
        n = c;
    }
    return n;
}

// N counts the nodes before the position: 0 leaves node null (start of the box), and 2 gives the
// box's second child. An N past the last child throws.
void position_at(ceqn_editor& editor, const std::string& text, ceq*& box, ceq*& node) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("a position is PATH:N, not " + text);
    box = node_at_path(editor, text.substr(0, colon));
    if (box == nullptr || (box->kind != ceq_kind_box && box->kind != ceq_kind_multibox))
        throw std::invalid_argument("no box at " + text);
    const int count = parse_int(text.substr(colon + 1));
    node = nullptr;
    for (int i = 0; i < count; ++i) {
        node = node != nullptr ? node->next : box->first_child;
        if (node == nullptr) throw std::invalid_argument("the box has fewer nodes: " + text);
    }
}

mypoint point_at(ceqn_editor& editor, const std::string& text) {
    const auto at = text.find('@');
    const auto comma = text.find(',', at == std::string::npos ? 0 : at);
    // Without '@', the text is taken as absolute X,Y, both integers.
    if (at == std::string::npos) {
        if (comma == std::string::npos) throw std::invalid_argument("a point is X,Y or PATH@FX,FY, not " + text);
        return {parse_int(text.substr(0, comma)), parse_int(text.substr(comma + 1))};
    }
    const ceq* node = node_at_path(editor, text.substr(0, at));
    // node_at_path returns the root for "" or "//" as well, so the root is accepted only when the
    // path is literally "/".
    if (node == nullptr || (node == editor.root && text.substr(0, at) != "/"))
        throw std::invalid_argument("no node at " + text);
    const auto fraction = [&](const std::string& f) {
        std::size_t used = 0;
        const double value = std::stod(f, &used);
        if (used != f.size()) throw std::invalid_argument("not a fraction: " + f);
        return value;
    };
    const double fx = fraction(text.substr(at + 1, comma == std::string::npos ? std::string::npos : comma - at - 1));
    // FY defaults to 0.5, the vertical middle of the node's box.
    const double fy = comma == std::string::npos ? 0.5 : fraction(text.substr(comma + 1));
    myrect pos;
    myrect ext;
    editor.absolute_boxes(node, pos, ext);
    // Example: pos left 10, top 20, width 40, height 10, with "…@0.25" gives (10+10, 20+5) = (20,
    // 25). The products are truncated toward zero.
    return {pos.left + static_cast<int>(pos.width() * fx), pos.top + static_cast<int>(pos.height() * fy)};
}

void add_key_script_step(const std::string& name, key_script_step step) { steps()[name] = std::move(step); }

bool load_editor_text(ceqn_editor& editor, const std::string& qvf, std::string& error) {
    std::uint32_t failure = 0;
    // On a read failure, the editor's state is not reset and the error carries the reader's
    // failure code.
    if (!read_equation_text(qvf.data(), qvf.size(), editor, failure)) {
        error = "the QVF text does not read (failure " + std::to_string(failure) + ")";
        return false;
    }
    editor.action_mgr.reset();
    editor.end_selection();
    editor.anchor_box = nullptr;
    editor.anchor_node = nullptr;
    editor.invalidate_node_forced(editor.root);
    // After loading, the caret sits at the start of the first box, with no undo history and no
    // modification.
    editor.caret_box = ceq_first_box(editor.root);
    editor.caret_after = nullptr;
    editor.typing_attributes_stale = 1;
    editor.update_typing_attributes();
    editor.save_cursor_rects();
    editor.save_goal_column();
    editor.modified = 0;
    return true;
}

std::string content_text(ceqn_editor& editor) {
    mystring out;
    ceqn_export_mgr::write_equation(&editor, &out);
    std::string text(out.data() == nullptr ? "" : out.data(), out.length());
    // Only what follows the "\CONTENT" marker is kept (the whole export if it is absent). Line
    // breaks are then removed so the text fits one output line.
    const auto at = text.find("\\CONTENT");
    std::string content = at == std::string::npos ? text : text.substr(at + std::string("\\CONTENT").size());
    std::string flat;
    for (char c : content) {
        if (c != '\r' && c != '\n') flat += c;
    }
    return flat;
}

std::string describe_position(const ceqn_editor&, const ceq* box, const ceq* node) {
    if (box == nullptr) return "none";
    // A selected sub-object (a template's rule, an accent) stands in its template or character.
    if (node != nullptr && node->parent != box) return path_of(box) + ":sub-object " + path_of(node);
    int count = 0;
    // Counts nodes from node back to the box's start: a null node gives 0. The result matches the
    // N that position_at reads, so a printed position can be passed to goto.
    for (const ceq* n = node; n != nullptr; n = n->previous) ++count;
    return path_of(box) + ":" + std::to_string(count);
}

bool run_key_step(ceqn_editor& editor, const std::string& line, std::string& error) {
    // Cleared first, so a non-empty error afterwards always comes from this step.
    error.clear();
    const auto space = line.find(' ');
    // The step name is the text up to the first space; the rest, trimmed, is the argument.
    const std::string name = line.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
    auto it = steps().find(name);
    if (it == steps().end()) {
        error = "no step \"" + name + "\"";
        return false;
    }
    try {
        return it->second(editor, argument);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::string run_key_script(ceqn_editor& editor, const std::string& script) {
    std::ostringstream out;
    std::istringstream in(script);
    std::string line;
    std::string error;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        out << "> " << line << "\n";
        const bool result = run_key_step(editor, line, error);
        // A failed step prints only its error, not the editor state.
        if (!error.empty()) {
            out << "  error: " << error << "\n";
            continue;
        }
        out << "  result " << (result ? "true" : "false") << "\n";
        out << "  caret " << describe_position(editor, editor.caret_box, editor.caret_after) << "\n";
        if (editor.selection_active != 0) {
            out << "  selection " << describe_position(editor, editor.selection_start_box, editor.selection_start_node)
                << " to " << describe_position(editor, editor.selection_end_box, editor.selection_end_node) << "\n";
        } else {
            out << "  selection none\n";
        }
        out << "  anchor " << describe_position(editor, editor.anchor_box, editor.anchor_node) << "\n";
        out << "  text " << content_text(editor) << "\n";
    }
    return out.str();
}

}  // namespace qv::test
