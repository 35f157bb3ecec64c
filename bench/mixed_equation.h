#pragma once
// The 200-node equation of the layout, paint and key-latency benchmarks: four terms that mix scripts,
// fractions, roots, limits and large operators, a 2 x 2 matrix, and letters after them up to 200 nodes.
#include <string>
#include <vector>

#include "core/model/ceq.h"
#include "core/tables/ceqn_vocabulary.h"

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

// The equation's QVF text: four terms of about 40 nodes (x squared, a fraction with scripts in it, a root
// with an exponent inside, "lim" with a limit under it and "max" with an under script) and a 2 x 2 matrix
// whose cells carry superscripts. Letters appended after reading make up the 200 nodes.
inline std::string mixed_equation_text() {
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
    return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

}  // namespace qv::bench
