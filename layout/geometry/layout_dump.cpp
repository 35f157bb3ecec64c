#include "layout/geometry/layout_dump.h"

#include <cstdio>

#include "core/model/ceq.h"
#include "core/services/ceq_walk.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

const char* kind_name(int kind) {
    static const char* const names[] = {"?",         "box",        "multibox", "rowbox",   "template", "char",
                                        "accent",    "stretchy",   "largeop",  "wide",     "integral", "mathstrut",
                                        "vphantom",  "hphantom",   "align",    "tab",      "space",    "hfill",
                                        "strut-asc", "strut-desc", "strut-h",  "linespace"};
    return kind >= 1 && kind <= 21 ? names[kind] : names[0];
}

void dump_node(std::string& out, const ceq* n, int depth) {
    // A template goes by the name of its code, which says more than its number.
    char subkind[64];
    const ctempl_traits* t = n->kind == ceq_kind_template ? ctempl_traits_of(n->subkind) : nullptr;
    if (t != nullptr) {
        std::snprintf(subkind, sizeof subkind, "%s", t->name);
    } else {
        std::snprintf(subkind, sizeof subkind, "%d", n->subkind);
    }
    // Eleven numbers of at most 11 characters each, the longest kind name and the longest code name
    // fit with room to spare.
    char line[320];
    std::snprintf(line, sizeof line, "%s %s/%d box (%d, %d, %d, %d) extent (%d, %d, %d, %d) baseline %d\n",
                  kind_name(n->kind), subkind, n->code, n->box.left, n->box.top, n->box.right, n->box.bottom,
                  n->extent.left, n->extent.top, n->extent.right, n->extent.bottom, n->baseline);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += line;
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { dump_node(out, c, depth + 1); });
}

}  // namespace

std::string ceqn_layout_dump(const ceq* root) {
    std::string out;
    if (root != nullptr) dump_node(out, root, 0);
    return out;
}
