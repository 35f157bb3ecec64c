/*
 * Chooses styles for the characters in a box's row of children from their typed codes, symbol
 * indices and the program's auto-style settings, and finds built-in function names in runs of
 * typed letters so that those letters take the function style and the function's table entry.
 * Every change goes through restyle, set_style or the arrow-capital case, which mark a node for
 * layout only when something changed and tell a listening journal its earlier state; a held
 * journal stops all of it. ceqn_auto_style_run styles a whole row, and the restyle functions find
 * and redo only the letter run an edit touched.
 */
#include "core/services/ceqn_auto_style.h"

#include <algorithm>
#include <limits>

#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_style_journal.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

// The symbols of the Greek styles.
constexpr int upper_greek[] = {
    ceqn_symbol_Alpha, ceqn_symbol_Beta,    ceqn_symbol_Chi,   ceqn_symbol_Delta,   ceqn_symbol_Epsilon,
    ceqn_symbol_Eta,   ceqn_symbol_Gamma,   ceqn_symbol_Iota,  ceqn_symbol_Kappa,   ceqn_symbol_Lambda,
    ceqn_symbol_Mu,    ceqn_symbol_Nu,      ceqn_symbol_Omega, ceqn_symbol_Omicron, ceqn_symbol_Phi,
    ceqn_symbol_Pi,    ceqn_symbol_Psi,     ceqn_symbol_Rho,   ceqn_symbol_Sigma,   ceqn_symbol_Tau,
    ceqn_symbol_Theta, ceqn_symbol_Upsilon, ceqn_symbol_Xi,    ceqn_symbol_Zeta,    ceqn_symbol_varUpsilon,
};
constexpr int lower_greek[] = {
    ceqn_symbol_alpha,    ceqn_symbol_beta,     ceqn_symbol_chi,        ceqn_symbol_delta,   ceqn_symbol_epsilon,
    ceqn_symbol_eta,      ceqn_symbol_gamma,    ceqn_symbol_iota,       ceqn_symbol_kappa,   ceqn_symbol_lambda,
    ceqn_symbol_mu,       ceqn_symbol_nu,       ceqn_symbol_omega,      ceqn_symbol_omicron, ceqn_symbol_phi,
    ceqn_symbol_pi,       ceqn_symbol_psi,      ceqn_symbol_rho,        ceqn_symbol_sigma,   ceqn_symbol_tau,
    ceqn_symbol_theta,    ceqn_symbol_upsilon,  ceqn_symbol_varepsilon, ceqn_symbol_varphi,  ceqn_symbol_varpi,
    ceqn_symbol_varsigma, ceqn_symbol_vartheta, ceqn_symbol_xi,         ceqn_symbol_zeta,    ceqn_symbol_varkappa,
    ceqn_symbol_varpsi,
};

// Typed codes styled as signs: the hyphen and the dash codes.
constexpr std::int32_t sign_codes[] = {45, 208, 209, 301, 464, 465};

bool is_upper(std::int32_t c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(std::int32_t c) { return c >= 'a' && c <= 'z'; }
bool is_letter(std::int32_t c) { return is_upper(c) || is_lower(c); }
bool is_digit(std::int32_t c) { return c >= '0' && c <= '9'; }

// Nodes with any explicit flag keep the style and function they were given; the row walk and the
// letter runs pass over them.
bool is_explicit(const ceq* n) { return (n->flags & CEQ_EXPLICIT_MASK) != 0; }

// A node without character information counts as belonging to no function, and set_function leaves
// it alone.
int function_of(const ceq* n) {
    const cinfo_char* info = ceq_char_info(n);
    return info != nullptr ? info->function : ceqn_no_function;
}

void set_function(ceq* n, int f) {
    if (cinfo_char* info = ceq_char_info(n)) info->function = f;
}

// Both are needed: the change mark, and the flag that gets the node laid out again.
void mark(ceq* n) {
    n->mark_changed();
    n->set_flag(CEQ_NEEDS_LAYOUT, true);
}

// Tells the listening journal, if any, what became of a node styling may have changed.
void note(ceq* n, const ceqn_style_state& before) {
    if (ceqn_style_journal* journal = ceqn_style_journal::listening()) journal->note(n, before);
}

// Whether a held journal keeps styling from changing anything.
bool styling_held() {
    const ceqn_style_journal* journal = ceqn_style_journal::listening();
    return journal != nullptr && journal->held();
}

// The journal hears of every node passed here, whether or not its style changed.
void set_style(ceq* n, std::int32_t style) {
    const ceqn_style_state before = ceqn_style_of(n);
    if (n->style != style) mark(n);
    n->style = style;
    note(n, before);
}

// True for a character directly in a box that is itself a child of an overarrow template.
bool under_overarrow(const ceq* n) {
    const ceq* box = n->parent;
    const ceq* t = box != nullptr ? box->parent : nullptr;
    return box != nullptr && box->kind == ceq_kind_box && t != nullptr && t->kind == ceq_kind_template &&
           t->subkind == ctempl_code_overarrow;
}

// Gives a node a style and function entry; it is laid out again only when either changed (the
// layout of a letter depends on nothing else that styling touches).
void restyle(ceq* n, std::int32_t style, int function) {
    const ceqn_style_state before = ceqn_style_of(n);
    if (n->style != style || function_of(n) != function) mark(n);
    n->style = style;
    set_function(n, function);
    note(n, before);
}

// Rules 2b-2d on a typed letter or digit; answers the node after the ones styled.
ceq* style_typed(ceq* n) {
    // The order decides: a function name at n wins over the overarrow rule, which wins over the
    // letter and digit settings. A matched name styles its length letters, stopping early at the
    // end of the row, and answers the node after them.
    const ceqn_program_values& program = ceqn_program();
    int index = 0;
    int length = 0;
    if (program.auto_style_function != 0 && ceqn_match_function_at(n, index, length) && length > 0) {
        for (int i = 0; i < length && n != nullptr; ++i, n = n->next) restyle(n, ceqn_style_function, index);
        return n;
    }
    if (under_overarrow(n) && is_upper(n->code)) {
        const ceqn_style_state before = ceqn_style_of(n);
        // Unlike restyle, this case always marks the node and sets CEQ_HAS_STYLE, and leaves its
        // function entry as it was.
        n->style = ceqn_style_arrow_capital;
        n->set_flag(CEQ_HAS_STYLE, true);
        mark(n);
        note(n, before);
        return n->next;
    }
    // Default when the matching setting is off; the function entry is cleared so that a letter no
    // longer in a name loses it.
    std::int32_t style = ceqn_style_default;
    if (is_letter(n->code) && program.auto_style_variable != 0) {
        style = ceqn_style_variable;
    } else if (is_digit(n->code) && program.auto_style_number != 0) {
        style = ceqn_style_number;
    }
    restyle(n, style, ceqn_no_function);
    return n->next;
}

bool is_typed_alnum(const ceq* n) {
    return n != nullptr && n->kind == ceq_kind_char && n->subkind == ceq_char_typed &&
           (is_letter(n->code) || is_digit(n->code));
}

}  // namespace

bool ceqn_is_upper_greek_symbol(int index) {
    return std::find(std::begin(upper_greek), std::end(upper_greek), index) != std::end(upper_greek);
}

bool ceqn_is_lower_greek_symbol(int index) {
    return std::find(std::begin(lower_greek), std::end(lower_greek), index) != std::end(lower_greek);
}

bool ceqn_is_typed_letter(const ceq* node) {
    return node != nullptr && node->kind == ceq_kind_char && node->subkind == ceq_char_typed && !is_explicit(node) &&
           is_letter(node->code);
}

bool ceqn_is_sign_code(std::int32_t code) {
    return std::find(std::begin(sign_codes), std::end(sign_codes), code) != std::end(sign_codes);
}

// Styles a code by itself, without a node. Example: 'x' is variable when auto_style_variable is
// set, '<' is relation, '-' and any code from 128 up are signs, and other punctuation is default.
std::int32_t ceqn_typed_char_style(std::int32_t code) {
    const ceqn_program_values& program = ceqn_program();
    if (is_letter(code)) return program.auto_style_variable != 0 ? ceqn_style_variable : ceqn_style_default;
    if (is_digit(code)) return program.auto_style_number != 0 ? ceqn_style_number : ceqn_style_default;
    if (code == '<' || code == '>') return ceqn_style_relation;
    if (code == '-' || code >= 128) return ceqn_style_sign;
    return ceqn_style_default;
}

std::int32_t ceqn_symbol_style(std::int32_t index) {
    if (ceqn_is_upper_greek_symbol(index)) return ceqn_style_upper_greek;
    if (ceqn_is_lower_greek_symbol(index)) return ceqn_style_lower_greek;
    if (index == ceqn_symbol_minus || index == ceqn_symbol_plus || index == ceqn_symbol_equal)
        return ceqn_style_relation;
    return ceqn_style_default;
}

namespace {

// The length of the shortest built-in function name. Fewer letters than that name no function: a
// letter typed alone, the most common run, then reads none of the names.
int shortest_function_name() {
    // Worked out once, on the first call. With no functions in the table nothing matches.
    static const int shortest = [] {
        int s = std::numeric_limits<int>::max();
        for (int i = 0; i < ceqn_function_count; ++i)
            s = std::min(s, static_cast<int>(ceqn_function_at(i)->name.length()));
        return s;
    }();
    return shortest;
}

// The longest built-in function name at the start of text[0..n).
bool match_function_name(const char* text, int n, int prefix, int& index, int& length) {
    if (n <= 0 || n < shortest_function_name()) return false;
    const char first = text[0];
    int cur = std::max(prefix, 0);
    bool taken = false;
    // The table is searched from the first entry for the text's first character, and the loop
    // stops at an entry with another first letter, so names sharing a first letter must lie
    // together. cur carries the characters matched against the previous entry. Example: "sinh"
    // against entries "sin" then "sinh" takes length 3, keeps the three matched characters and
    // extends them to 4 on the next entry.
    for (int i = ceqn_function_index_for_char(static_cast<unsigned char>(first)); i < ceqn_function_count && cur < n;
         ++i) {
        const mystring& entry = ceqn_function_at(i)->name;
        const char* name = entry.data();
        const int name_length = static_cast<int>(entry.length());
        // The walk also stops at an empty name or one no longer than the characters already
        // matched.
        if (name_length == 0 || name[0] != first || cur >= name_length) break;
        // The carried prefix belongs to the previous entry: it counts only when this name shares it.
        for (int k = 0; k < cur; ++k) {
            if (name[k] != text[k]) {
                cur = 0;
                break;
            }
        }
        while (cur < n && cur < name_length && text[cur] == name[cur]) ++cur;
        if (cur == name_length) {
            const bool continues_lower = cur < n && is_lower(static_cast<unsigned char>(text[cur]));
            // A name starting with a capital is refused when a lowercase letter follows it in the
            // text.
            const bool refused = is_upper(static_cast<unsigned char>(name[0])) && continues_lower;
            // The longest accepted name wins; of equal lengths the earlier entry stays.
            if (!refused && (!taken || name_length > length)) {
                index = i;
                length = name_length;
                taken = true;
            }
        } else {
            // A partial match carries nothing to the next entry.
            cur = 0;
        }
    }
    return taken;
}

}  // namespace

bool ceqn_match_function_name(const mystring& text, int prefix, int& index, int& length) {
    return match_function_name(text.data(), static_cast<int>(text.length()), prefix, index, length);
}

bool ceqn_match_function_name(std::string_view text, int& index, int& length) {
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
    return match_function_name(text.data(), n, 0, index, length);
}

bool ceqn_is_function_name(mystring text, int& index, int& length) {
    return ceqn_match_function_name(text, 0, index, length);
}

bool ceqn_match_function_at(const ceq* first, int& index, int& length) {
    // Names are short (the longest is kept with the tables); the letters are gathered on the stack.
    constexpr int buffer_size = 64;
    char text[buffer_size];
    const int limit = std::min(ceqn_function_max_length(), buffer_size);
    int n = 0;
    for (const ceq* c = first; c != nullptr && n < limit; c = c->next) {
        // Gathering stops at the first node that is not an unflagged typed letter, and after a
        // letter with accents, which may end a name but not lie inside one.
        if (!ceqn_is_typed_letter(c)) break;
        text[n++] = static_cast<char>(c->code);
        if (ceq_has_accents(c)) break;
    }
    return match_function_name(text, n, 0, index, length);
}

// Styles each node of box's row in order and answers the first child, also when a held journal
// leaves the row as it was. Explicit nodes are passed over; typed letters and digits go through
// style_typed, which may take several at once; other characters are styled by code, symbol index
// or byte kind; nodes that are not characters fall back to the default style unless theirs is a
// kept one.
ceq* ceqn_auto_style_run(ceq* box) {
    if (box == nullptr) return nullptr;
    if (styling_held()) return box->first_child;
    ceq* n = box->first_child;
    while (n != nullptr) {
        if (is_explicit(n)) {
            n = n->next;
            continue;
        }
        if (n->kind == ceq_kind_char) {
            if (is_typed_alnum(n)) {
                // A style at or past ceqn_style_first_kept is kept: the node is only flagged as
                // styled, and its function entry is not touched.
                if (n->style >= ceqn_style_first_kept) {
                    const ceqn_style_state before = ceqn_style_of(n);
                    n->set_flag(CEQ_HAS_STYLE, true);
                    note(n, before);
                    n = n->next;
                } else {
                    n = style_typed(n);
                }
                continue;
            }
            switch (n->subkind) {
                case ceq_char_typed:
                    if (ceqn_is_sign_code(n->code))
                        set_style(n, ceqn_style_sign);
                    else if (n->code == '<' || n->code == '>')
                        set_style(n, ceqn_style_relation);
                    // Other typed characters keep the style they have.
                    break;
                case ceq_char_symbol:
                    set_style(n, ceqn_symbol_style(n->code));
                    break;
                case ceq_char_single_byte:
                case ceq_char_double_byte:
                    set_style(n, ceqn_style_sign);
                    break;
                default:
                    break;
            }
        } else if (n->style < ceqn_style_first_kept) {
            const ceqn_style_state before = ceqn_style_of(n);
            n->style = ceqn_style_default;
            note(n, before);
        }
        n = n->next;
    }
    return box->first_child;
}

// Finds and restyles the run of typed letters around node (or the row's first child) after an
// edit, answering where the run starts, or null when there is none. Fresh letters are first
// followed back to the first fresh one. The run then reaches back over letters not styled as a
// function, at most as many as the longest name, and over every letter that shares the function
// entry found before them, so that a name the edit split or joined is found again.
ceq* ceqn_restyle_letter_run(ceq* box, ceq* node) {
    if (box == nullptr || styling_held()) return nullptr;
    ceq* q = node != nullptr ? node : box->first_child;
    if (q == nullptr) return nullptr;
    if (q->has_flag(CEQ_FRESH)) {
        while (ceqn_is_typed_letter(q->previous) && q->previous->has_flag(CEQ_FRESH)) q = q->previous;
    } else {
        if (q->kind != ceq_kind_char) return nullptr;
        if (is_explicit(q) && function_of(q) != ceqn_no_function) {
            // It was part of a function name: the letters after it may form another one now.
            ceq* n = q->next;
            while (ceqn_is_typed_letter(n)) {
                int index = 0;
                int length = 0;
                const bool same = ceqn_match_function_at(n, index, length) && index == function_of(n);
                // The walk ends at the first letter that already starts the same name and needs no
                // layout.
                if (same && !n->has_flag(CEQ_NEEDS_LAYOUT)) break;
                n = style_typed(n);
            }
        }
    }
    if (q->kind != ceq_kind_char) return nullptr;
    const int limit = ceqn_function_max_length();
    int f;
    // When q is not a function letter, f becomes the function of the letter just before the
    // letters stepped back over, or none; when it is, f is its own function.
    if (is_explicit(q) || q->style != ceqn_style_function) {
        for (int i = 0; i < limit && ceqn_is_typed_letter(q->previous) && q->previous->style != ceqn_style_function;
             ++i)
            q = q->previous;
        f = ceqn_is_typed_letter(q->previous) ? function_of(q->previous) : ceqn_no_function;
    } else {
        f = function_of(q);
    }
    // The letters passed over are all styled again below; only those whose style changes are
    // laid out again.
    while (ceqn_is_typed_letter(q->previous) && function_of(q->previous) == f) q = q->previous;
    ceq* start = q;
    // Restyles forward until the typed letters end; style_typed answers the node after those it
    // styled, so a whole name is styled in one step.
    for (ceq* n = start; ceqn_is_typed_letter(n);) n = style_typed(n);
    return start;
}

// For a letter, its own run. For any other node, the runs just before and just after it; the start
// answered is that of the run before when there is one, else that of the run after.
ceq* ceqn_restyle_letters_around(ceq* box, ceq* node) {
    if (box == nullptr || styling_held()) return nullptr;
    ceq* n = node != nullptr ? node : box->first_child;
    if (n == nullptr) return nullptr;
    if (ceqn_is_typed_letter(n)) return ceqn_restyle_letter_run(box, n);
    ceq* start = nullptr;
    if (ceqn_is_typed_letter(n->previous)) start = ceqn_restyle_letter_run(box, n->previous);
    if (ceqn_is_typed_letter(n->next)) {
        ceq* after = ceqn_restyle_letter_run(box, n->next);
        if (start == nullptr) start = after;
    }
    return start;
}
