// The steps the Plain TeX grammar's actions take: each makes or rearranges equation nodes with the
// element constructors. A value is one node of a sibling chain (first or last); a step that needs
// the chain walks to its first node.

#include <algorithm>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/elements/spaces/elem_alignmark.h"
#include "layout/elements/spaces/elem_hfill.h"
#include "layout/elements/spaces/elem_mathstrut.h"
#include "layout/elements/spaces/elem_space.h"
#include "layout/plaintex/plain_tex_grammar.h"
#include "layout/plaintex/plain_tex_nodes.h"
#include "layout/plaintex/plain_tex_reader.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/ctempl_frame.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "layout/templates/matrix/ctempl_matrix.h"

using namespace plain_tex_nodes;

namespace {

constexpr std::int32_t k_style_function = 1;
constexpr std::int32_t k_style_variable = 2;
constexpr std::int32_t k_style_number = 6;
constexpr std::int32_t k_style_text = 7;
// The styles of the other alphabets' letters.
constexpr std::int32_t k_style_double_struck = 33;
constexpr std::int32_t k_style_script = 34;
constexpr std::int32_t k_style_fraktur = 35;
// The space "\\ " makes.
constexpr std::int32_t k_space_between_words = 5;

void set_children(ceq* parent, ceq* chain) {
    if (chain == nullptr) {
        parent->first_child = nullptr;
        return;
    }
    ceq_set_children(parent, ceq_first_sibling(chain));
}

void append_chain(ceq*& first, ceq* chain) {
    if (chain == nullptr) return;
    chain = ceq_first_sibling(chain);
    if (first == nullptr) {
        first = chain;
    } else {
        ceq* last = ceq_last_sibling(first);
        last->next = chain;
        chain->previous = last;
        for (ceq* n = chain; n != nullptr; n = n->next) n->parent = first->parent;
    }
}

void set_style(ceq* node, std::int32_t s) {
    if (node == nullptr || node->has_flag(CEQ_TEX_SUBTREE | CEQ_HAS_STYLE)) return;
    node->style = s;
    node->cell.face = 0;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) set_style(c, s);
    node->set_flag(CEQ_HAS_STYLE, true);
}

void set_class(ceq* node, std::int32_t c) {
    if (node == nullptr || node->has_flag(CEQ_TEX_SUBTREE | CEQ_HAS_CLASS)) return;
    node->spacing_class = c;
    for (ceq* k = node->first_child; k != nullptr; k = k->next) set_class(k, c);
    node->set_flag(CEQ_HAS_CLASS, true);
}

void set_size(ceq* node, std::int32_t level) {
    if (node == nullptr || node->has_flag(CEQ_HAS_SIZE)) return;
    if (node->has_flag(CEQ_TEX_SUBTREE)) {
        plain_tex_fix_node(level, node);
    } else {
        node->size_level = level;
        for (ceq* c = node->first_child; c != nullptr; c = c->next) set_size(c, level);
    }
    node->set_flag(CEQ_HAS_SIZE, true);
}

std::int32_t typed_style(int byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return k_style_variable;
    if (byte >= '0' && byte <= '9') return k_style_number;
    return 0;
}

// The letters a group of text holds were read as math, where letters that spell a function's name keep their style
// ("int" in "internal"): in text they are letters like the others.
void unmark_function_runs(ceq* node) {
    if (node == nullptr || node->has_flag(CEQ_TEX_SUBTREE)) return;
    if (node->kind == ceq_kind_char && node->subkind == 0 && node->style == k_style_variable)
        node->set_flag(CEQ_HAS_STYLE, false);
    for (ceq* c = node->first_child; c != nullptr; c = c->next) unmark_function_runs(c);
}

// A typed letter or digit in another alphabet's style: upright, as those alphabets are, unless a face was given.
void set_alphabet(ceq* node, std::int32_t alphabet) {
    if (node == nullptr || node->has_flag(CEQ_TEX_SUBTREE)) return;
    if (node->kind == ceq_kind_char && node->subkind == 0 && typed_style(node->code) != 0) {
        node->style = alphabet;
        node->set_flag(CEQ_HAS_STYLE, true);
        if (!node->has_flag(CEQ_HAS_FACE)) {
            node->cell.face = 0;
            node->set_flag(CEQ_HAS_FACE, true);
        }
    }
    for (ceq* c = node->first_child; c != nullptr; c = c->next) set_alphabet(c, alphabet);
}

// In text, "\\ " is the blank typed between its words, which the writer writes so: a character, where in math it
// is a space of its own.
void text_blanks(ceq* node) {
    if (node == nullptr || node->has_flag(CEQ_TEX_SUBTREE)) return;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) {
        if (c->kind == ceq_kind_space && c->subkind == k_space_between_words) {
            ceq* blank = celem_char::new_node(0, ' ');
            if (blank == nullptr) continue;
            blank->cell = c->cell;
            blank->flags = c->flags & (CEQ_HAS_FONT | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_SIZE | CEQ_HAS_CLASS);
            blank->size_level = c->size_level;
            ceq_insert_after(c, blank);
            // The box's first child is taken over here: a chain the builder linked may not name its parent.
            if (node->first_child == c) node->first_child = blank;
            ceq_delete(c);
            c = blank;
        } else {
            text_blanks(c);
        }
    }
}

void mark_mathstyle(ceq* node) {
    node->set_flag(CEQ_TEX_SUBTREE, true);
    for (ceq* c = node->first_child; c != nullptr; c = c->next) mark_mathstyle(c);
}

}  // namespace

void plain_tex_reader::free_chain(ceq* v) {
    for (ceq* n = first_of(v); n != nullptr;) {
        ceq* next = n->next;
        ceq_free_tree(n);
        n = next;
    }
}

ceq* plain_tex_reader::new_box() { return celem_box::new_node(0, 0); }

ceq* plain_tex_reader::boxed(ceq* v) {
    // Only a box or pile standing alone is its own box: one that ends a line ("x \eqright{a \cr b}")
    // has the line's other nodes before it, and they go into the box with it.
    if ((is_box(v) || is_pile(v)) && v->previous == nullptr && v->next == nullptr) return v;
    ceq* box = new_box();
    if (box != nullptr && v != nullptr) set_children(box, v);
    return box;
}

ceq* plain_tex_reader::stretchy(std::int32_t code, std::int32_t value) { return cvariable_new_node(code, value); }

ceq* plain_tex_reader::template_with(std::int32_t code, std::initializer_list<ceq*> children, bool record) {
    ceq* node = ctempl_new_node(code, record);
    if (node == nullptr) return nullptr;
    ceq* first = nullptr;
    for (ceq* c : children) {
        if (c == nullptr) continue;
        c->previous = c->next = nullptr;
        append_chain(first, c);
    }
    if (first != nullptr) ceq_set_children(node, first);
    return node;
}

void plain_tex_reader::apply_environment(ceq* v) {
    const plain_tex_environment& e = environment();
    for (ceq* n = first_of(v); n != nullptr; n = n->next) {
        n->cell.name.assign(e.face.c_str());
        if (e.size > 0) n->cell.size = e.size;
        n->cell.face = e.style_bits;
        if (!e.face.empty()) n->set_flag(CEQ_HAS_FONT, true);
        if (e.size > 0) n->set_flag(CEQ_HAS_POINTSIZE, true);
        if (e.style_bits != 0 || e.face_given) n->set_flag(CEQ_HAS_FACE, true);
        if (e.alphabet != 0) set_alphabet(n, e.alphabet);
    }
}

void plain_tex_reader::mark_function_runs(ceq* box) {
    if (!is_box(box)) return;
    for (ceq* c = box->first_child; c != nullptr; c = c->next) {
        int index = 0;
        int length = 0;
        if (c->kind == ceq_kind_char && c->subkind == 0 && c->style == k_style_variable &&
            ceqn_match_function_at(c, index, length) && length > 0) {
            ceq* n = c;
            for (int i = 0; i < length && n != nullptr; ++i, n = n->next) n->set_flag(CEQ_HAS_STYLE, true);
        }
    }
}

bool plain_tex_reader::count_characters(std::size_t count) {
    characters_ += count;
    if (characters_ <= k_max_characters) return true;
    too_large_ = true;
    return false;
}

ceq* plain_tex_reader::character_from_byte(int byte) {
    if (!count_characters(1)) return nullptr;
    ceq* n = nullptr;
    if (byte == '+') {
        return symbol(ceqn_symbol_plus);
    } else if (byte == '-') {
        return symbol(ceqn_symbol_minus);
    } else if (byte == '=') {
        return symbol(ceqn_symbol_equal);
    } else {
        n = celem_char::new_node(0, byte);
        if (n != nullptr) n->style = typed_style(byte);
    }
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::wide_character(std::int32_t code) {
    if (!count_characters(1)) return nullptr;
    ceq* n = celem_char::new_node(3, code);
    if (n == nullptr) return nullptr;
    n->style = k_style_text;
    apply_environment(n);
    return n;
}

ceq* plain_tex_reader::characters_from_text(std::int32_t text, bool wide) {
    const std::string& bytes = text_at(text);
    ceq* first = nullptr;
    ceq* last = nullptr;
    for (std::size_t i = 0; i < bytes.size(); i += wide ? 2 : 1) {
        ceq* n =
            wide ? wide_character(static_cast<unsigned char>(bytes[i]) * 256 + static_cast<unsigned char>(bytes[i + 1]))
                 : character_from_byte(static_cast<unsigned char>(bytes[i]));
        if (n == nullptr) {
            free_chain(first);
            return nullptr;
        }
        append_chain(first, n);
        last = n;
    }
    return last;
}

namespace {
ceq* letters(const char* name, std::size_t length, int function, bool fixed) {
    ceq* first = nullptr;
    ceq* last = nullptr;
    for (std::size_t i = 0; i < length; ++i) {
        ceq* n = celem_char::new_node(0, static_cast<unsigned char>(name[i]));
        if (n == nullptr) {
            plain_tex_reader::free_chain(first);
            return nullptr;
        }
        n->style = k_style_function;
        if (auto* info = ceq_char_info(n)) info->function = function;
        if (fixed) n->set_flag(CEQ_HAS_STYLE, true);
        append_chain(first, n);
        last = n;
    }
    return last;
}
}  // namespace

ceq* plain_tex_reader::function_name(std::int32_t index) {
    const ceqn_function* f = ceqn_function_at(index);
    if (!count_characters(f->name.length())) return nullptr;
    ceq* last = letters(f->name.data(), f->name.length(), index, false);
    apply_environment(last);
    return last;
}

ceq* plain_tex_reader::plain_word(std::int32_t text) {
    const std::string& name = text_at(text);
    if (!count_characters(name.size())) return nullptr;
    ceq* last = letters(name.data(), name.size(), -1, true);
    apply_environment(last);
    return last;
}

ceq* plain_tex_reader::operator_word(ceq* group) {
    // "\operatorname{bye}": a group of letters alone reads as the control word of those letters would, the way the
    // writer writes the words plain TeX keeps for itself ("\bye", "\if"); anything else in the group is an
    // operator, as TeX sets it.
    std::string name;
    for (ceq* c = is_box(group) ? group->first_child : nullptr; c != nullptr; c = c->next) {
        if (c->kind != ceq_kind_char || c->subkind != 0 || typed_style(c->code) != k_style_variable ||
            ceq_has_accents(c)) {
            name.clear();
            break;
        }
        name.push_back(static_cast<char>(c->code));
    }
    if (name.empty()) return atom(1, group);
    // The group's letters were counted as they were read; the word's stand in their place.
    ceq_free_tree(group);
    ceq* last = letters(name.data(), name.size(), -1, true);
    if (last != nullptr) apply_environment(last);
    return last;
}

ceq* plain_tex_reader::symbol(std::int32_t index) {
    if (!count_characters(1)) return nullptr;
    ceq* n = celem_char::new_node(2, index);
    if (n == nullptr) return nullptr;
    // The style every symbol character of an equation has (the Greek letters', the relations').
    n->style = ceqn_symbol_style(index);
    apply_environment(n);
    return n;
}

ceq* plain_tex_reader::strut() {
    ceq* n = celem_mathstrut::new_node();
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::space(std::int32_t code, int count) {
    if (!count_characters(static_cast<std::size_t>(count))) return nullptr;
    ceq* first = nullptr;
    ceq* last = nullptr;
    for (int i = 0; i < count; ++i) {
        ceq* n = celem_space::new_node(code);
        if (n == nullptr) {
            free_chain(first);
            return nullptr;
        }
        append_chain(first, n);
        last = n;
    }
    apply_environment(last);
    return last;
}

ceq* plain_tex_reader::align_mark() {
    ceq* n = celem_align::new_node();
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::fill() {
    ceq* n = celem_hfill::new_node();
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::long_arrow(std::int32_t token) {
    const std::int32_t code = token == TK_LONGLEFTARROW    ? cvariable_code_leftarrow
                              : token == TK_LONGRIGHTARROW ? cvariable_code_rightarrow
                                                           : cvariable_code_leftrightarrow;
    ceq* n = stretchy(code);
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::long_arrow_alone(ceq* arrow) {
    const std::int32_t symbol = arrow->subkind == cvariable_code_leftarrow    ? ceqn_symbol_longleftarrow
                                : arrow->subkind == cvariable_code_rightarrow ? ceqn_symbol_longrightarrow
                                                                              : ceqn_symbol_longleftrightarrow;
    ceq_free_tree(arrow);
    return symbol_node_or_null(symbol);
}

ceq* plain_tex_reader::symbol_node_or_null(std::int32_t index) { return symbol(index); }

ceq* plain_tex_reader::large_op(std::int32_t token, std::int32_t count) {
    ceq* n = nullptr;
    switch (token) {
        case TK_SUM:
            n = celem_largeop::new_node(ceqn_symbol_sum, 1);
            break;
        case TK_PROD:
            n = celem_largeop::new_node(ceqn_symbol_prod, 1);
            break;
        case TK_COPROD:
            n = celem_largeop::new_node(ceqn_symbol_coprod, 1);
            break;
        case TK_BIGCAP:
            n = celem_largeop::new_node(ceqn_symbol_bigcap, 1);
            break;
        case TK_BIGCUP:
            n = celem_largeop::new_node(ceqn_symbol_bigcup, 1);
            break;
        case TK_BIGSQCUP:
            n = celem_largeop::new_node(ceqn_symbol_bigsqcup, 1);
            break;
        case TK_BIGVEE:
            n = celem_largeop::new_node(ceqn_symbol_bigvee, 1);
            break;
        case TK_BIGWEDGE:
            n = celem_largeop::new_node(ceqn_symbol_bigwedge, 1);
            break;
        case TK_BIGODOT:
            n = celem_largeop::new_node(ceqn_symbol_bigodot, 1);
            break;
        case TK_BIGOTIMES:
            n = celem_largeop::new_node(ceqn_symbol_bigotimes, 1);
            break;
        case TK_BIGOPLUS:
            n = celem_largeop::new_node(ceqn_symbol_bigoplus, 1);
            break;
        case TK_BIGUPLUS:
            n = celem_largeop::new_node(ceqn_symbol_biguplus, 1);
            break;
        // "\int\!\!\!\int" counts its signs: the written double integral reads back as one.
        case TK_INT:
            n = celem_integral::new_node(0, std::clamp(count, 1, 3));
            break;
        case TK_IINT:
            n = celem_integral::new_node(0, 2);
            break;
        case TK_IIINT:
            n = celem_integral::new_node(0, 3);
            break;
        case TK_OINT:
            n = celem_integral::new_node(1, 1);
            break;
        case TK_OIINT:
            n = celem_integral::new_node(1, 2);
            break;
        case TK_OIIINT:
            n = celem_integral::new_node(1, 3);
            break;
        case TK_XINT:
            n = stretchy(cvariable_code_integral, 1);
            break;
        case TK_XIINT:
            n = stretchy(cvariable_code_integral, 2);
            break;
        case TK_XIIINT:
            n = stretchy(cvariable_code_integral, 3);
            break;
        case TK_XOINT:
            n = stretchy(cvariable_code_ointegral, 1);
            break;
        case TK_XOIINT:
            n = stretchy(cvariable_code_ointegral, 2);
            break;
        case TK_XOIIINT:
            n = stretchy(cvariable_code_ointegral, 3);
            break;
        default:
            break;
    }
    if (n != nullptr) {
        if (n->kind == ceq_kind_integral)
            n->code = static_cast<std::uint16_t>(static_cast<cinfo_largeop*>(n->info)->value);
        apply_environment(n);
    }
    return n;
}

ceq* plain_tex_reader::delimiter(std::int32_t token) {
    std::int32_t code = cvariable_code_lparen;
    switch (token) {
        case TK_LPAREN:
            code = cvariable_code_lparen;
            break;
        case TK_RPAREN:
            code = cvariable_code_rparen;
            break;
        case TK_LBRACKET:
            code = cvariable_code_lbracket;
            break;
        case TK_RBRACKET:
            code = cvariable_code_rbracket;
            break;
        case TK_LBBRACKET:
            code = cvariable_code_lbbracket;
            break;
        case TK_RBBRACKET:
            code = cvariable_code_rbbracket;
            break;
        case TK_LBRACE:
            code = cvariable_code_lbrace;
            break;
        case TK_RBRACE:
            code = cvariable_code_rbrace;
            break;
        case TK_LANGLE:
            code = cvariable_code_langle;
            break;
        case TK_RANGLE:
            code = cvariable_code_rangle;
            break;
        case TK_VERT:
            code = cvariable_code_vertical_line;
            break;
        case TK_DVERT:
            code = cvariable_code_vertical_double_line;
            break;
        case TK_LFLOOR:
            code = cvariable_code_lfloor;
            break;
        case TK_RFLOOR:
            code = cvariable_code_rfloor;
            break;
        case TK_LCEIL:
        case TK_LOPENBRACKET:
            code = cvariable_code_lceil;
            break;
        case TK_RCEIL:
        case TK_ROPENBRACKET:
            code = cvariable_code_rceil;
            break;
        default:
            break;
    }
    ceq* n = stretchy(code);
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::sized(ceq* character, std::int32_t spacing_class) {
    set_class(character, spacing_class);
    return character;
}

ceq* plain_tex_reader::atom(std::int32_t spacing_class, ceq* argument) {
    ceq* box = boxed(argument);
    if (box != nullptr) set_class(box, spacing_class);
    return box;
}

// --- Lines -------------------------------------------------------------------------------------------

ceq* plain_tex_reader::first_line(ceq* line) { return restructure_line(line); }

ceq* plain_tex_reader::line_item(ceq* line, ceq* item) {
    // A pile standing in a line is wrapped, so that its rows stay its own.
    if (is_pile(line) && line->previous == nullptr && line->next == nullptr)
        line = ceq_wrap_in_multibox(boxed_pile(line));
    if (is_pile(item) && item->previous == nullptr && item->next == nullptr)
        item = ceq_wrap_in_multibox(boxed_pile(item));
    if (line == nullptr && item == nullptr) return new_box();
    if (line == nullptr) return item;
    if (item == nullptr) return line;
    // A line grows item by item: linking from its last node and the item's first keeps that linear.
    ceq* last = line;
    while (last->next != nullptr) last = last->next;
    ceq* head = item;
    while (head->previous != nullptr) head = head->previous;
    last->next = head;
    head->previous = last;
    for (ceq* n = head; n != nullptr; n = n->next) n->parent = last->parent;
    ceq* tail = item;
    while (tail->next != nullptr) tail = tail->next;
    return tail;
}

ceq* plain_tex_reader::boxed_pile(ceq* pile) {
    ceq* box = new_box();
    if (box == nullptr) return nullptr;
    ceq_set_children(box, pile);
    return box;
}

ceq* plain_tex_reader::line_breaks(ceq* breaks) {
    if (breaks == nullptr) {
        ceq* pile = ceq_new_multibox(0, 0);
        if (pile == nullptr) return nullptr;
        ceq* a = new_box();
        ceq* b = new_box();
        if (a == nullptr || b == nullptr) {
            ceq_free_tree(a);
            ceq_free_tree(b);
            ceq_free_tree(pile);
            return nullptr;
        }
        ceq_set_children(pile, a);
        ceq_append_siblings(a, b);
        return pile;
    }
    ceq* row = new_box();
    if (row == nullptr) return nullptr;
    ceq_append_siblings(breaks->first_child, row);
    return breaks;
}

ceq* plain_tex_reader::breaks_then_line(ceq* breaks, ceq* line) {
    ceq* row = boxed(restructure_line(line));
    if (row == nullptr) return nullptr;
    ceq_delete(breaks->first_child);
    if (breaks->first_child == nullptr) {
        ceq_set_children(breaks, row);
    } else {
        ceq_append_siblings(breaks->first_child, row);
    }
    return breaks;
}

ceq* plain_tex_reader::lines_breaks_line(ceq* lines, ceq* breaks, ceq* line) {
    ceq* pile = lines;
    if (!is_pile(pile)) {
        pile = ceq_new_multibox(0, 0);
        if (pile == nullptr) return nullptr;
        ceq* row = boxed(lines);
        if (row == nullptr) {
            ceq_free_tree(pile);
            return nullptr;
        }
        ceq_set_children(pile, row);
    }
    ceq* row = boxed(restructure_line(line));
    if (row == nullptr) {
        ceq_free_tree(pile);
        return nullptr;
    }
    // The break pile's first two rows are the break itself; the rest are the empty rows of the
    // further breaks.
    ceq_delete(breaks->first_child);
    ceq_delete(breaks->first_child);
    ceq* empty = take_box_children(breaks);
    ceq_free_tree(breaks);
    ceq* rows = take_box_children(pile);
    append_chain(rows, empty);
    append_chain(rows, row);
    set_children(pile, rows);
    return pile;
}

// --- Groups and fonts ----------------------------------------------------------------------------------

ceq* plain_tex_reader::group_prefix(std::int32_t token, ceq* group) {
    ceq* g = group;
    switch (token) {
        case TK_MATHSTYLE:
            g = boxed(group);
            if (g != nullptr) mark_mathstyle(g);
            return g;
        case TK_TEXT_KW:
            g = boxed(group);
            if (g != nullptr) {
                unmark_function_runs(g);
                text_blanks(g);
                set_style(g, k_style_text);
            }
            return g;
        case TK_FULLSTYLE:
        case TK_SCRIPTSTYLE:
        case TK_SCRIPTSCRIPTSTYLE:
        case TK_SYMBOLSTYLE:
        case TK_SCRIPTSYMBOLSTYLE: {
            const std::int32_t level = token == TK_FULLSTYLE           ? 0
                                       : token == TK_SCRIPTSTYLE       ? 1
                                       : token == TK_SCRIPTSCRIPTSTYLE ? 3
                                       : token == TK_SYMBOLSTYLE       ? 4
                                                                       : 5;
            g = boxed(group);
            if (g != nullptr) set_size(g, level);
            return g;
        }
        default:
            break;
    }
    if (!is_pile(group)) return group;
    auto* record = static_cast<cinfo_multibox*>(group->info);
    switch (token) {
        case TK_NOALIGN:
            record->alignment = 0;
            record->value = 0;
            for (ceq* row = group->first_child; row != nullptr; row = row->next) {
                for (ceq* c = row->first_child; c != nullptr;) {
                    ceq* next = c->next;
                    if (is_mark(c)) ceq_delete(c);
                    c = next;
                }
            }
            return group;
        case TK_EQALIGN:
            record->alignment = 0;
            record->value = 0;
            return group;
        case TK_EQLEFT:
            record->alignment = 0;
            break;
        case TK_EQRIGHT:
            record->alignment = 2;
            break;
        case TK_EQCENTER:
        case TK_GATHER:
            record->alignment = 1;
            break;
        case TK_EQTOP:
            record->value = 1;
            break;
        case TK_EQBASE:
            record->value = 0;
            break;
        case TK_EQBOTTOM:
            record->value = 2;
            break;
        default:
            return group;
    }
    group->set_flag(CEQ_TEX_MULTILINE, true);
    return group;
}

void plain_tex_reader::font_switch(std::int32_t text) { environment().face = text_at(text); }

void plain_tex_reader::font_size(std::int32_t size) { environment().size = static_cast<float>(size >= 2 ? size : 12); }

void plain_tex_reader::font_style(std::int32_t token) {
    plain_tex_environment& e = environment();
    // As in TeX, each word chooses the letters' font: the script letters of "\cal" give way to "\rm", "\bf" and
    // "\it", and the other way round.
    if (token == TK_CAL) {
        e.alphabet = k_style_script;
        return;
    }
    e.alphabet = 0;
    e.face_given = true;
    if (token == TK_RM) e.style_bits = 0;
    if (token == TK_BF) e.style_bits |= 1;
    if (token == TK_IT) e.style_bits |= 2;
}

ceq* plain_tex_reader::alphabet(std::int32_t token, ceq* argument) {
    ceq* box = boxed(argument);
    if (box != nullptr) set_alphabet(box, token == TK_BBB ? k_style_double_struck : k_style_fraktur);
    return box;
}

// --- Accents and infix operators -------------------------------------------------------------------------

ceq* plain_tex_reader::prefix_accent(std::int32_t token) {
    int position = 2;
    int code = 0;
    switch (token) {
        case TK_BPRIME:
            position = 0;
            code = 16;
            break;
        case TK_HAT:
            code = 12;
            break;
        case TK_CHECK:
            code = 11;
            break;
        case TK_TILDE:
            code = 4;
            break;
        case TK_ACUTE:
            code = 14;
            break;
        case TK_GRAVE:
            code = 15;
            break;
        case TK_DOT:
            code = 8;
            break;
        case TK_DDOT:
            code = 9;
            break;
        case TK_DDDOT:
            code = 10;
            break;
        case TK_BAR:
            code = 2;
            break;
        case TK_VEC:
            code = 3;
            break;
        case TK_BREVE:
            code = 13;
            break;
        case TK_NOT:
            position = 4;
            code = 0;
            break;
        case TK_MIDBAR:
            position = 4;
            code = 1;
            break;
        default:
            break;
    }
    ceq* n = celem_accent::new_node(position, code);
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::postfix_accent(std::int32_t primes) {
    ceq* n = celem_accent::new_node(1, primes);
    if (n != nullptr) apply_environment(n);
    return n;
}

ceq* plain_tex_reader::attach_accent(ceq* character, ceq* accent, bool) {
    ceq_attach_accent(character, accent->subkind, accent);
    return character;
}

ceq* plain_tex_reader::accent_after(ceq* base, ceq* accent) {
    if (is_box(base) && base->first_child != nullptr && base->first_child->next == nullptr &&
        base->first_child->kind == ceq_kind_char) {
        ceq* c = ceq_free_node_keep_children(base);
        return attach_accent(c, accent, false);
    }
    if (is_box(base) || is_pile(base)) return template_with(ctempl_code_right_accent, {boxed(base), accent});
    ceq* last = ceq_last_sibling(base);
    if (last->kind != ceq_kind_char) {
        ceq_free_tree(accent);
        return base;
    }
    attach_accent(last, accent, false);
    return last;
}

ceq* plain_tex_reader::accent_before(ceq* accent, ceq* base) {
    if (is_box(base) && base->first_child != nullptr && base->first_child->next == nullptr &&
        base->first_child->kind == ceq_kind_char) {
        ceq* c = ceq_free_node_keep_children(base);
        return attach_accent(c, accent, true);
    }
    if (is_box(base) || is_pile(base)) {
        if (accent->subkind == 0) return template_with(ctempl_code_left_accent, {boxed(base), accent});
        if (accent->subkind == 2) return template_with(ctempl_code_upper_accent, {boxed(base), accent});
        ceq_free_tree(accent);
        return base;
    }
    ceq* first = first_of(base);
    if (first->kind != ceq_kind_char) {
        ceq_free_tree(accent);
        return base;
    }
    attach_accent(first, accent, true);
    return base;
}

ceq* plain_tex_reader::infix(std::int32_t token) {
    ceq* n = nullptr;
    switch (token) {
        case TK_MID:
        case TK_BMID:
        case TK_CMID:
        case TK_PARALLEL:
        case TK_BPARALLEL:
        case TK_CPARALLEL: {
            const bool twice = token == TK_PARALLEL || token == TK_BPARALLEL || token == TK_CPARALLEL;
            n = ctempl_mid::new_node(twice ? cvariable_code_vertical_double_line : cvariable_code_vertical_line);
            if (n != nullptr && n->info != nullptr) {
                // A fresh record: the program's default fence alignment is no part of the text.
                static_cast<cinfo_align*>(n->info)->mode = 0;
                static_cast<cinfo_align*>(n->info)->position = token == TK_BMID || token == TK_BPARALLEL   ? 1
                                                               : token == TK_CMID || token == TK_CPARALLEL ? 2
                                                                                                           : 0;
            }
            break;
        }
        case TK_SLASH:
            n = ctempl_slash_fraction::new_node();
            break;
        case TK_DIAG:
            n = ctempl_diagonal_fraction::new_node();
            break;
        case TK_TDIAG:
            n = ctempl_script_diagonal_fraction::new_node();
            break;
        case TK_OVER:
        case TK_DOVER:
        case TK_ABOVE:
            n = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
            break;
        case TK_TOVER:
            n = ctempl_script_vertical_fraction::new_node();
            break;
        case TK_ATOP: {
            ceq* pile = ceq_new_multibox(1, 0);
            if (pile == nullptr) return nullptr;
            ceq* a = new_box();
            ceq_set_children(pile, a);
            ceq_append_siblings(a, new_box());
            n = ctempl_equation::new_node(pile);
            break;
        }
        case TK_BRACE:
        case TK_CHOOSE:
        case TK_BRACK: {
            const std::int32_t l = token == TK_BRACE    ? cvariable_code_lbrace
                                   : token == TK_CHOOSE ? cvariable_code_lparen
                                                        : cvariable_code_lbracket;
            n = ctempl_left_right::new_node(l, l + 1);
            if (n == nullptr) return nullptr;
            ceq* pile = ceq_wrap_in_multibox(n->first_child, 1, 0);
            if (pile != nullptr) ceq_append_siblings(pile->first_child, new_box());
            break;
        }
        default:
            break;
    }
    if (n == nullptr) return nullptr;
    n->set_flag(CEQ_TEX_TEMPLATE_A | CEQ_TEX_TEMPLATE_B, true);
    apply_environment(n);
    return n;
}
