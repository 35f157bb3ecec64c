#include "support/key_script_attributes.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/model/ceq_tree.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/templates/matrix/ctempl_matrix.h"

namespace qv::test {

namespace {

// The whole argument as numbers, exactly `count` of them.
template <class T>
std::vector<T> numbers(const std::string& arg, std::size_t count, const char* usage) {
    std::istringstream in(arg);
    std::vector<T> out;
    T v{};
    while (in >> v) out.push_back(v);
    if (out.size() != count || !in.eof()) throw std::invalid_argument(usage);
    return out;
}

int one_int(const std::string& arg, const char* usage) { return numbers<int>(arg, 1, usage)[0]; }

ceq* caret_matrix(ceqn_editor& e) {
    for (ceq* n = e.caret_box; n != nullptr; n = n->parent) {
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_matrix) return n;
    }
    return nullptr;
}

}  // namespace

void add_attribute_key_steps(std::map<std::string, key_script_step>& t) {
    t["face"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 2, "face needs BITS ON");
        return e.cmd_face(v[0], v[1] != 0);
    };
    t["typing-face"] = [](ceqn_editor& e, const std::string& arg) {
        // Read as the view reads them after a step: only attributes marked stale are read again.
        e.update_typing_attributes();
        const bool uniform = (e.typing_mask & typing_mask_face) != 0;
        if (arg == "mixed") return !uniform && e.typing_face == 0;
        return uniform && e.typing_face == one_int(arg, "typing-face needs BITS or mixed");
    };
    t["size"] = [](ceqn_editor& e, const std::string& arg) { return e.cmd_eqsize(one_int(arg, "size needs LEVEL")); };
    t["style"] = [](ceqn_editor& e, const std::string& arg) { return e.cmd_eqstyle(one_int(arg, "style needs N")); };
    t["color"] = [](ceqn_editor& e, const std::string& arg) { return e.cmd_color(one_int(arg, "color needs ID")); };
    t["math-default"] = [](ceqn_editor& e, const std::string&) { return e.cmd_defaultstyle(); };
    t["backcolor"] = [](ceqn_editor& e, const std::string& arg) {
        std::istringstream in(arg);
        int id = 0;
        std::string path;
        if (!(in >> id)) throw std::invalid_argument("backcolor needs ID [PATH]");
        ceq* target = nullptr;
        if (in >> path) {
            target = node_at_path(e, path);
            if (target == nullptr) throw std::invalid_argument("no node at " + path);
        }
        return e.cmd_backcolor(id, target);
    };
    t["font"] = [](ceqn_editor& e, const std::string& arg) {
        if (arg.empty()) throw std::invalid_argument("font needs NAME");
        return e.cmd_fontdlg(mystring(arg.c_str()), true, 0, false, 0.0f, false, true, false);
    };
    t["point-size"] = [](ceqn_editor& e, const std::string& arg) {
        const float size = numbers<float>(arg, 1, "point-size needs PT")[0];
        return e.cmd_fontdlg(mystring(), false, 0, false, size, true, true, false);
    };
    t["point-step"] = [](ceqn_editor& e, const std::string& arg) {
        const float step = numbers<float>(arg, 1, "point-step needs PT")[0];
        return e.cmd_fontdlg(mystring(), false, 0, false, step, true, true, true);
    };
    t["nudge-left"] = [](ceqn_editor& e, const std::string&) { return e.cmd_nudgeleft(); };
    t["nudge-right"] = [](ceqn_editor& e, const std::string&) { return e.cmd_nudgeright(); };
    t["nudge-up"] = [](ceqn_editor& e, const std::string&) { return e.cmd_nudgeup(); };
    t["nudge-down"] = [](ceqn_editor& e, const std::string&) { return e.cmd_nudgedown(); };
    t["nudge-set"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 2, "nudge-set needs X Y");
        return e.cmd_nudge_set(v[0], v[1]);
    };
    t["align"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 3, "align needs FLAGS H V");
        return e.cmd_align(v[0], v[1], v[2]);
    };
    t["fence-align"] = [](ceqn_editor& e, const std::string& arg) {
        return e.cmd_fence_align(one_int(arg, "fence-align needs MODE"));
    };
    t["root-align"] = [](ceqn_editor& e, const std::string& arg) {
        return e.cmd_root_align(one_int(arg, "root-align needs N"));
    };
    t["script-align"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 2, "script-align needs MODE VALUE");
        return e.cmd_scriptbox_align(v[0], v[1]);
    };
    t["largeop-align"] = [](ceqn_editor& e, const std::string& arg) {
        return e.cmd_largeop_align(one_int(arg, "largeop-align needs N"));
    };
    t["fence-height"] = [](ceqn_editor& e, const std::string& arg) {
        std::istringstream in(arg);
        std::string path;
        int level = 0;
        if (!(in >> path >> level)) throw std::invalid_argument("fence-height needs PATH LEVEL");
        ceq* fence = node_at_path(e, path);
        if (fence == nullptr) throw std::invalid_argument("no node at " + path);
        return e.cmd_fence_height(fence, level);
    };
    t["matrix-add"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 2, "matrix-add needs WHAT WHERE");
        return e.cmd_matrix_add(v[0], v[1]);
    };
    t["matrix-del"] = [](ceqn_editor& e, const std::string& arg) {
        return e.cmd_matrix_del(one_int(arg, "matrix-del needs WHAT"));
    };
    t["matrix-change"] = [](ceqn_editor& e, const std::string& arg) {
        const auto v = numbers<int>(arg, 2, "matrix-change needs ROWS COLUMNS");
        ceq* matrix = caret_matrix(e);
        const cinfo_matrix* m = ctempl_matrix::record_of(matrix);
        if (m == nullptr) return false;
        // The dialog builds a new matrix with the old one's alignments.
        ceq* replacement = ctempl_matrix::new_node(v[1], v[0], m->column_align, m->row_align);
        if (e.cmd_matrix_change(matrix, replacement)) return true;
        ceq_free_tree(replacement);
        return false;
    };
}

}  // namespace qv::test
