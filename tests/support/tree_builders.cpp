/*
 * Builds small equation trees for tests and benchmarks and prints their structure back as text.
 * Nodes come either from ceq_new with a character record and style (styled_char) or from the
 * element classes' new_node (typed, symbol, spaces, boxes). append_child hangs them under a box,
 * and nth_child and tree_dump walk the resulting first_child/next chain.
 */
#include "support/tree_builders.h"

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/elements/spaces/elem_space.h"

namespace qv::test {

ceq* styled_char(int char_class, int code) {
    ceq* n = ceq_new(ceq_kind_char, char_class, code);
    n->info = new cinfo_char;
    // Only the symbol class takes its style from the symbol index; every other class gets the
    // typed-character style of its code.
    n->style = char_class == ceq_char_symbol ? ceqn_symbol_style(code) : ceqn_typed_char_style(code);
    return n;
}

ceq* typed(int code) { return celem_char::new_node(celem_char_typed, code); }

ceq* symbol(int index) { return celem_char::new_node(celem_char_symbol, index); }

// With count 7 and index 4 the row is '0' 'b' '2' 'd' space 'f' '6': odd positions get letters,
// even ones digits, and each position where i % 5 == 4 gets a space. The space is returned. An
// index outside 0..count-1 returns null.
ceq* append_sample_row(ceq* box, int count, int index) {
    constexpr int k_space_every = 5;
    constexpr int k_space_code = 5;
    ceq* wanted = nullptr;
    for (int i = 0; i < count; ++i) {
        ceq* n = i % k_space_every == k_space_every - 1 ? celem_space::new_node(k_space_code)
                                                        : typed(i % 2 != 0 ? 'a' + i % 26 : '0' + i % 10);
        append_child(box, n);
        if (i == index) wanted = n;
    }
    return wanted;
}

void append_child(ceq* box, ceq* node) {
    // The first node becomes the box's children through ceq_set_children; later ones go through
    // ceq_append_siblings from the first child.
    if (box->first_child == nullptr) {
        ceq_set_children(box, node);
    } else {
        ceq_append_siblings(box->first_child, node);
    }
}

ceq* nth_child(const ceq* box, int i) {
    ceq* n = box->first_child;
    while (n != nullptr && i-- > 0) n = n->next;
    return n;
}

ceq* box_of(std::initializer_list<ceq*> children) {
    ceq* box = celem_box::new_node(0, 0);
    for (ceq* c : children) append_child(box, c);
    return box;
}

namespace {

void dump_into(std::string& out, const ceq* n, int depth) {
    static const char* const kinds[] = {"?",         "box",        "multibox", "rowbox",   "template", "char",
                                        "accent",    "stretchy",   "largeop",  "wide",     "integral", "mathstrut",
                                        "vphantom",  "hphantom",   "align",    "tab",      "space",    "hfill",
                                        "strut-asc", "strut-desc", "strut-h",  "linespace"};
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    // A kind outside ceq_kind_first..ceq_kind_last prints "?", so the table is never read out of
    // range.
    out += n->kind >= ceq_kind_first && n->kind <= ceq_kind_last ? kinds[n->kind] : kinds[0];
    const ctempl_traits* t = n->kind == ceq_kind_template ? ctempl_traits_of(n->subkind) : nullptr;
    if (t != nullptr) {
        out += std::string(" ") + t->name;
    } else if (n->kind == ceq_kind_char && n->code > ' ' && n->code < 127) {
        out += std::string(" '") + static_cast<char>(n->code) + "'";
    } else {
        out += " " + std::to_string(n->subkind) + "/" + std::to_string(n->code);
    }
    out += " L" + std::to_string(n->size_level);
    if (n->has_flag(CEQ_HAS_SIZE)) out += " explicit-size";
    if (n->color != 0) out += " colour " + std::to_string(n->color);
    out += '\n';
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) dump_into(out, c, depth + 1);
}

}  // namespace

std::string tree_dump(const ceq* node) {
    std::string out;
    // A null tree dumps as the empty string.
    if (node != nullptr) dump_into(out, node, 0);
    return out;
}

}  // namespace qv::test
