#pragma once
// The 200-node equation of the key-latency benchmarks: four terms that mix scripts, fractions, roots,
// limits and large operators, a 2 x 2 matrix, and letters after them up to 200 nodes.
#include <string>
#include <vector>

#include "core/model/ceq.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/editor/ceqn_editor.h"
#include "support/key_script.h"
#include "support/tree_builders.h"

namespace qv::bench {

inline constexpr int k_mixed_nodes = 200;

inline int count_nodes(const ceq* n) {
    int c = 0;
    for (; n != nullptr; n = n->next) c += 1 + count_nodes(n->first_child);
    return c;
}

inline void collect_superscripts(ceq* n, std::vector<ceq*>& out) {
    for (; n != nullptr; n = n->next) {
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_superscript) out.push_back(n);
        collect_superscripts(n->first_child, out);
    }
}

// Loads the equation into `editor`; false with `error` when it does not read.
inline bool load_mixed_equation(ceqn_editor& editor, std::string& error) {
    constexpr int k_terms = 4;
    const char* const k_term =
        "\\C(x)\\T(17){\\B{\\C(2)}}\\C(+)"
        "\\T(6){\\B{\\C(b)\\T(16){\\B{\\C(i)}}}\\B{\\C(a)\\T(15){\\B{\\C(k)}\\B{\\C(2)}}}\\V(23)}\\C(-)"
        "\\T(11,0){\\B{\\C(y)\\T(17){\\B{\\C(n)}}}\\V(0)}\\C(=)"
        "\\T(28){\\B{\\C(lim)}\\B{\\C(n)}}\\T(22){\\B{\\C(max)}\\B{\\C(j)}}\\C(,)";
    const char* const k_matrix =
        "\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\\B{\\C(c)\\T(17){\\B{\\C(2)}}}}"
        "\\R(1,0){\\B{\\C(b)\\T(17){\\B{\\C(2)}}}\\B{\\C(d)\\T(17){\\B{\\C(2)}}}}}";
    std::string content;
    for (int i = 0; i < k_terms; ++i) content += k_term;
    content += k_matrix;
    if (!qv::test::load_editor_text(editor, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}", error))
        return false;
    while (count_nodes(editor.root) < k_mixed_nodes)
        qv::test::append_child(editor.root, qv::test::styled_char(ceq_char_typed, 'z'));
    return true;
}

}  // namespace qv::bench
