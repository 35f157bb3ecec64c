// The Plain TeX writer: an equation's nodes as the dialect the reader reads. Explicit sizes,
// classes and font styles become prefixes and brace groups; every template has its form.

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/myfont.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/elements/chars/elem_char.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/plaintex/plain_tex_nodes.h"
#include "layout/plaintex/plain_tex_reader.h"
#include "platform/system/system.h"

using namespace plain_tex_nodes;

// The data file of the words plain tex knows (resources/plaintex/tex_words.txt), compiled in.
std::string_view qv_plain_tex_tex_words_text();

namespace {

// Typed characters the dialect writes as themselves: printable ASCII but the blank, which the reader skips.
constexpr std::int32_t k_first_printable = 0x21;
constexpr std::int32_t k_space = 0x20;
constexpr std::int32_t k_last_printable = 0x7E;
constexpr std::int32_t k_no_break_space = 0xA0;

// The explicit attributes a prefix writes.
constexpr std::uint32_t k_attribute_bits = CEQ_HAS_SIZE | CEQ_HAS_CLASS | CEQ_HAS_FACE;

constexpr std::int32_t k_style_text = 7;

// The letters of the other alphabets: what plain TeX with the AMS fonts writes them with (the word before them and
// what closes it; none where it has no such letters), and whether the font has small letters and digits besides
// the capitals.
struct alphabet_form {
    std::int32_t style;
    const char* name;
    const char* open;
    const char* close;
    bool small_letters;
};
constexpr alphabet_form k_alphabets[] = {
    {33, "double-struck", "\\Bbb{", "}", false}, {34, "script", "{\\cal ", "}", false},
    {35, "fraktur", "\\frak{", "}", true},       {36, "sans-serif", nullptr, nullptr, false},
    {37, "monospace", nullptr, nullptr, false},
};

const char* size_keyword(int index) {
    switch (index) {
        case 0:
            return "\\fullstyle";
        case 1:
            return "\\scriptstyle";
        case 2:
            return "\\scriptscriptstyle";
        case 3:
            return "\\symbolstyle";
        case 4:
            return "\\scriptsymbolstyle";
        default:
            return "";
    }
}

const char* class_keyword(int c) {
    switch (c) {
        case 0:
            return "\\mathord";
        case 1:
            return "\\mathop";
        case 3:
            return "\\mathbin";
        case 4:
            return "\\mathrel";
        case 5:
            return "\\mathopen";
        case 6:
            return "\\mathclose";
        case 7:
            return "\\mathpunct";
        default:
            return "";
    }
}

const char* style_keyword(int bits) {
    if ((bits & 1) != 0) return "\\bf ";
    if ((bits & 2) != 0) return "\\it ";
    return "\\rm ";
}

// A template's or stretchy symbol's name as people read it: "under_over_script" -> "under over script".
std::string spoken(const char* name) {
    std::string text = name != nullptr ? name : "";
    for (char& c : text) {
        if (c == '_') c = ' ';
    }
    return text;
}

bool is_letter(std::int32_t code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

// A typed character in another alphabet's style: that alphabet.
const alphabet_form* alphabet_of(const ceq* n) {
    if (n == nullptr || n->kind != ceq_kind_char || n->subkind != 0) return nullptr;
    for (const alphabet_form& form : k_alphabets)
        if (form.style == n->style) return &form;
    return nullptr;
}

// Whether plain TeX draws the character in that alphabet: the capitals, and in a font that has them, the small
// letters and digits (the other fonts have other signs in their places).
bool drawn_in(const alphabet_form& form, std::int32_t code) {
    if (form.open == nullptr) return false;
    if (code >= 'A' && code <= 'Z') return true;
    return form.small_letters && (is_letter(code) || (code >= '0' && code <= '9'));
}

// Text: a typed or double-byte character in the style of text.
bool is_text(const ceq* n) {
    return n != nullptr && n->kind == ceq_kind_char && (n->subkind == 0 || n->subkind == 3) && n->style == k_style_text;
}

// Whether two nodes have the same explicit attributes, which a group writes.
bool same_attributes(const ceq* a, const ceq* b) {
    return (a->flags & k_attribute_bits) == (b->flags & k_attribute_bits) && a->size_index() == b->size_index() &&
           a->spacing_class == b->spacing_class && a->cell.face == b->cell.face;
}

// A character as a message names it.
std::string character_name(const ceq* n) {
    if (n->code > 0x20 && n->code < 0x7F) return std::string(1, static_cast<char>(n->code));
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(qv::platform::map_c1_char(n->code)));
    return code;
}

std::string template_name(int code) {
    const ctempl_traits* traits = ctempl_traits_of(code);
    return traits != nullptr ? spoken(traits->name) : "code " + std::to_string(code);
}

std::string stretchy_name(int code) {
    const cvariable_traits* traits = cvariable_traits_of(code);
    return traits != nullptr ? spoken(traits->name) : "code " + std::to_string(code);
}

// Whether letters in function style may stand as the control word they spell ("\foo"): the reader reads it back
// as those letters only when it names no keyword or symbol and its letters fit one token, and plain tex typesets it
// only when it knows no word of that name (the data file lists the words it knows once the macro file is read).
bool free_word(const std::string& letters) {
    static const std::set<std::string_view> tex_words = [] {
        std::set<std::string_view> words;
        const std::string_view text = qv_plain_tex_tex_words_text();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(at, end - at);
            if (!line.empty() && line.front() != '%') words.insert(line);
            at = end + 1;
        }
        return words;
    }();
    return letters.size() <= plain_tex_reader::k_max_token_bytes && !plain_tex_names_a_word("\\" + letters) &&
           tex_words.count(letters) == 0;
}

class writer {
public:
    writer(std::string& out, bool root_index, plain_tex_writing* notes)
        : out_(out), root_index_(root_index), notes_(notes) {}

    void equation(const ceq* root) {
        out_ += "$$";
        if (is_pile(root)) {
            pile(root, true, false);
        } else if (root != nullptr) {
            line(root, true, false);
        }
        out_ += "$$";
    }

private:
    void lost(std::string what) {
        if (notes_ != nullptr) notes_->lost.push_back(std::move(what));
    }

    bool ends_with_letter() const { return !out_.empty() && is_letter(out_.back()); }

    // The prefix of a container whose attributes differ from its parent's; answers whether it
    // opened a brace group.
    bool prefix(const ceq* n, bool top, bool brace) {
        const std::uint32_t bits = n->flags & k_attribute_bits;
        const ceq* p = top ? nullptr : n->parent;
        if (bits == 0) {
            if (brace) out_ += "{";
            return brace;
        }
        const auto differs = [&](std::uint32_t bit) {
            if ((bits & bit) == 0) return false;
            if (p == nullptr || !p->has_flag(bit)) return true;
            switch (bit) {
                case CEQ_HAS_SIZE:
                    return p->size_index() != n->size_index();
                case CEQ_HAS_CLASS:
                    return p->spacing_class != n->spacing_class;
                default:
                    return p->cell.face != n->cell.face;
            }
        };
        if (differs(CEQ_HAS_SIZE)) out_ += size_keyword(n->size_index());
        if (differs(CEQ_HAS_CLASS)) out_ += class_keyword(n->spacing_class);
        const bool open =
            brace || p == nullptr || differs(CEQ_HAS_SIZE) || differs(CEQ_HAS_CLASS) || differs(CEQ_HAS_FACE);
        if (open) out_ += "{";
        if (differs(CEQ_HAS_FACE)) out_ += style_keyword(n->cell.face);
        return open;
    }

    void line(const ceq* box, bool top, bool brace) {
        const bool open = prefix(box, top, brace);
        sequence(box->first_child, box);
        if (open) out_ += "}";
    }

    // A pile: its rows, each a group ended by "\cr", under the word of its alignment; a pile aligned at its marks
    // (or at a character, which the dialect has no word for) under "\eqalign", which the reader reads as the
    // group it holds. `group` puts the whole pile in one more group, as a template's slot: a macro or a script
    // takes that group as its one argument, where it would take the alignment word alone.
    void pile(const ceq* p, bool top, bool group) {
        out_ += "\r";
        if (group) out_ += "{";
        const auto* record = dynamic_cast<const cinfo_multibox*>(p->info);
        const int alignment = record != nullptr ? record->alignment : 0;
        const bool open = (p->flags & k_attribute_bits) != 0 && prefix(p, top, false);
        if (alignment == 1) {
            out_ += "\\eqcenter{";
        } else if (alignment == 2) {
            out_ += "\\eqright{";
        } else {
            out_ += "\\eqalign{\r";
        }
        for (const ceq* row = p->first_child; row != nullptr; row = row->next) {
            line(row, false, true);
            out_ += "\\cr\r";
        }
        out_ += "\r}";
        if (open) out_ += "\r}";
        if (group) out_ += "}";
    }

    void argument(const ceq* n) {
        if (is_box(n)) {
            line(n, false, true);
        } else if (is_pile(n)) {
            pile(n, false, true);
        }
    }

    // The nodes of a row; a node whose attributes differ from the row's goes in a group of its own.
    void sequence(const ceq* first, const ceq* parent) {
        for (const ceq* n = first; n != nullptr;) {
            const std::uint32_t extra = n->flags & k_attribute_bits & ~(parent->flags & k_attribute_bits);
            const bool differs =
                extra != 0 || ((n->flags & k_attribute_bits) != 0 &&
                               (n->size_index() != parent->size_index() || n->spacing_class != parent->spacing_class ||
                                n->cell.face != parent->cell.face));
            if (!differs || n->kind == ceq_kind_box || n->kind == ceq_kind_multibox) {
                n = node(n);
                continue;
            }
            // A run of nodes with the same attributes shares one group.
            const ceq* end = n;
            while (end->next != nullptr && (end->next->flags & k_attribute_bits) == (n->flags & k_attribute_bits) &&
                   end->next->size_index() == n->size_index() && end->next->spacing_class == n->spacing_class &&
                   end->next->cell.face == n->cell.face)
                end = end->next;
            const std::uint32_t bits = n->flags & k_attribute_bits;
            if ((bits & CEQ_HAS_SIZE) != 0) out_ += size_keyword(n->size_index());
            if ((bits & CEQ_HAS_CLASS) != 0) out_ += class_keyword(n->spacing_class);
            out_ += "{";
            if ((bits & CEQ_HAS_FACE) != 0) out_ += style_keyword(n->cell.face);
            for (const ceq* k = n; k != nullptr && k != end->next;) k = node(k);
            out_ += "}";
            n = end->next;
        }
    }

    // Writes one node (a function name: its whole run); answers the node after what was written.
    const ceq* node(const ceq* n) {
        // Only letters make a control word: "\:" or "\(" would be another word or none at all, so punctuation in
        // function style is written as the character it is.
        if (n->kind == ceq_kind_char && n->subkind == 0 && n->style == 1 && is_letter(n->code)) return function_run(n);
        if (is_text(n) && opens_text(n)) return text_run(n);
        if (const alphabet_form* form = alphabet_of(n)) return alphabet_run(n, *form);
        const bool before_script = n->kind == ceq_kind_template && is_script(n->next);
        if (before_script) out_ += "{";
        element(n);
        if (before_script) out_ += "}";
        return n->next;
    }

    static bool is_script(const ceq* n) {
        return n != nullptr && n->kind == ceq_kind_template &&
               (n->subkind == ctempl_code_subscript_superscript || n->subkind == ctempl_code_subscript ||
                n->subkind == ctempl_code_superscript);
    }

    // Characters in the style of text, as many as follow with the same attributes: upright letters that read back
    // as text, where bare letters would be set in italic and read back as variables; a blank in it reads back as the
    // blank it is. A run opens at a character that is written (one without a form writes nothing).
    static bool opens_text(const ceq* n) {
        return n->subkind == celem_char_double_byte || n->code == k_space || n->code == k_no_break_space ||
               (n->code >= k_first_printable && n->code <= k_last_printable);
    }

    const ceq* text_run(const ceq* first) {
        out_ += "\\text{";
        const ceq* n = first;
        for (; is_text(n) && same_attributes(n, first); n = n->next) character(n);
        out_ += "}";
        return n;
    }

    // Letters of another alphabet, as many as follow in it with the same attributes, under the word of its font. A
    // character the font does not draw, or an alphabet plain TeX lacks, is written as the character alone; a face
    // these fonts do not have is written with them but not drawn. Both are noted.
    const ceq* alphabet_run(const ceq* first, const alphabet_form& form) {
        if (!drawn_in(form, first->code)) {
            lost("the " + std::string(form.name) + " " + character_name(first) +
                 " not converted (written in the style of its place)");
            element(first);
            return first->next;
        }
        out_ += form.open;
        const ceq* n = first;
        for (; alphabet_of(n) == &form && drawn_in(form, n->code) && same_attributes(n, first); n = n->next) {
            if (n->has_flag(CEQ_HAS_FACE) && (n->cell.face & (myfont_bold | myfont_italic)) != 0)
                lost(std::string("the ") + ((n->cell.face & myfont_bold) != 0 ? "bold" : "italic") + " face of the " +
                     form.name + " " + character_name(n) + " not converted");
            character(n);
        }
        out_ += form.close;
        return n;
    }

    const ceq* function_run(const ceq* first) {
        std::string letters;
        const ceq* n = first;
        const bool fixed = first->has_flag(CEQ_HAS_STYLE);
        for (; n != nullptr && n->kind == ceq_kind_char && n->subkind == 0 && n->style == 1 && is_letter(n->code) &&
               n->has_flag(CEQ_HAS_STYLE) == fixed && !ceq_has_accents(n);
             n = n->next)
            letters.push_back(static_cast<char>(n->code));
        if (letters.empty()) {
            element(first);
            return first->next;
        }
        std::size_t at = 0;
        while (at < letters.size()) {
            int index = 0;
            int length = 0;
            mystring rest(letters.substr(at).c_str());
            // A function's name is its own word whatever style the letters were given: "sincos" is \sin\cos.
            if (ceqn_match_function_name(rest, 0, index, length) && length > 0) {
                out_ += "\\";
                out_ += letters.substr(at, static_cast<std::size_t>(length));
                at += static_cast<std::size_t>(length);
            } else if (!free_word(letters.substr(at))) {
                // Letters that spell a word the dialect reads as something else ("in" is a symbol, "over" a
                // fraction) or plain TeX keeps for itself ("bye" ends the document, "if" begins a conditional)
                // name an operator, which reads back as the same letters. A script after the operator would be
                // its own, so the operator is a group there.
                const bool before_script = is_script(n);
                if (before_script) out_ += "{";
                out_ += "\\operatorname{";
                out_ += letters.substr(at);
                out_ += "}";
                if (before_script) out_ += "}";
                at = letters.size();
            } else {
                // Letters no name spells: an undefined control word reads back as these letters. Plain TeX
                // knows no such word either; a document written for it defines each one.
                out_ += "\\";
                out_ += letters.substr(at);
                if (notes_ != nullptr) notes_->letter_words.push_back(letters.substr(at));
                at = letters.size();
            }
        }
        if (n != nullptr && n->kind == ceq_kind_char && n->subkind == 0) {
            out_ += " ";
        } else if (n == nullptr) {
            out_ += " ";
        }
        return n;
    }

    void element(const ceq* n) {
        switch (n->kind) {
            case ceq_kind_template:
                template_form(n);
                break;
            case ceq_kind_char:
                character(n);
                break;
            case ceq_kind_integral:
                integral(n);
                break;
            case ceq_kind_mathstrut:
            case ceq_kind_mathstrut_ascent:
            case ceq_kind_mathstrut_descent:
                out_ += "\\mathstrut ";
                break;
            case ceq_kind_vphantom: {
                const auto* record = dynamic_cast<const cinfo_phantom*>(n->info);
                out_ += "\\vphantom";
                if (record != nullptr && is_box(record->content)) {
                    line(record->content, true, true);
                } else {
                    out_ += "{}";
                }
                break;
            }
            // A mark lines up the rows of a pile; anywhere else it aligns nothing, and plain TeX refuses an "&"
            // outside an alignment's row.
            case ceq_kind_align:
                if (n->parent != nullptr && is_box(n->parent) && is_pile(n->parent->parent)) {
                    out_ += "&";
                } else {
                    lost("an alignment mark outside a pile's row not converted");
                }
                break;
            case ceq_kind_space:
                space(n->subkind);
                break;
            case ceq_kind_hfill:
                out_ += "\\hfill ";
                break;
            // A box or a pile inside a line (the reader makes them for groups) is a group of its own.
            case ceq_kind_box:
                line(n, false, true);
                break;
            case ceq_kind_multibox:
                pile(n, false, false);
                break;
            case ceq_kind_largeop:
            case ceq_kind_widesymbol:
                bare_symbol(n);
                break;
            case ceq_kind_stretchy:
                if (n->subkind == cvariable_code_integral || n->subkind == cvariable_code_ointegral ||
                    n->subkind == cvariable_code_oint_arrow_r || n->subkind == cvariable_code_oint_arrow_l) {
                    integral_sign(n);
                } else {
                    lost("a " + stretchy_name(n->subkind) + " standing outside a template not converted");
                }
                break;
            default:
                lost("an element of kind " + std::to_string(n->kind) + " not converted");
                break;
        }
    }

    // A symbol by its TeX name, or a note when the name cannot stand for it: a name that is no control word,
    // one the reader takes for an accent, a decoration, a root or a fence of its own, one plain TeX keeps for
    // its own work. A standalone document checks the names written against the macro file.
    bool symbol_word(std::int32_t index) {
        static const std::set<std::string_view> taken = {
            // Read as something else.
            "\\acute", "\\bar", "\\bprime", "\\breve", "\\check", "\\dddot", "\\ddot", "\\dot", "\\grave", "\\hat",
            "\\not", "\\midbar", "\\tilde", "\\vec", "\\widehat", "\\widetilde", "\\widetriangle", "\\overbrace",
            "\\overbracket", "\\overparen", "\\underbrace", "\\underbracket", "\\underparen", "\\root", "\\lbbracket",
            "\\rbbracket", "\\lopenbracket", "\\ropenbracket",
            // plain TeX's own: a box register, an accent of text.
            "\\box", "\\H"};
        const ceqn_symbol* entry = ceqn_symbol_at(index);
        const std::string_view name = entry != nullptr && entry->name != nullptr ? entry->name : "";
        const bool word = name.size() > 1 && name[0] == '\\' &&
                          std::all_of(name.begin() + 1, name.end(), [](char c) { return is_letter(c); });
        if (!word || taken.count(name) != 0) {
            lost("the symbol " + (name.empty() ? "of index " + std::to_string(index) : std::string(name)) +
                 " not converted (the dialect reads no word of that name as it)");
            return false;
        }
        out_ += name;
        if (notes_ != nullptr &&
            std::find(notes_->symbol_words.begin(), notes_->symbol_words.end(), name) == notes_->symbol_words.end())
            notes_->symbol_words.emplace_back(name);
        return true;
    }

    // A large operator or a wide symbol outside a template: its symbol, once for each sign it shows.
    void bare_symbol(const ceq* n) {
        const auto* record = dynamic_cast<const cinfo_largeop*>(n->info);
        const int symbol = record != nullptr ? record->symbol : n->code;
        const int signs = n->kind == ceq_kind_largeop && record != nullptr ? std::max(record->value, 1) : 1;
        for (int i = 0; i < signs; ++i) {
            if (!symbol_word(symbol)) return;
            out_ += " ";
        }
    }

    void space(int code) {
        switch (code) {
            case 0:
                out_ += "\\0";
                break;
            case 1:
            case 18:
            case 23:
            case 24:
                out_ += "\\1";
                break;
            case 2:
            case 7:
            case 9:
            case 10:
            case 15:
            case 19:
            case 20:
            case 25:
            case 26:
                out_ += "\\,";
                break;
            case 3:
            case 8:
            case 11:
            case 12:
            case 16:
            case 17:
            case 21:
            case 22:
                out_ += "\\>";
                break;
            case 4:
            case 13:
            case 29:
                out_ += "\\;";
                break;
            case 6:
            case 14:
            case 28:
                out_ += "\\quad ";
                break;
            default:
                out_ += "\\ ";
                break;
        }
    }

    // An integral sign (kind 10): \int side by side as often as it has signs; in a contour \oint, \oiint or
    // \oiiint, the words the reader reads back as that contour.
    void integral(const ceq* n) {
        const auto* record = dynamic_cast<const cinfo_largeop*>(n->info);
        const int signs = record != nullptr ? record->value : 1;
        if (n->subkind == 0) {
            out_ += "\\int";
            for (int i = 1; i < signs; ++i) out_ += "\\!\\!\\!\\int";
            out_ += " ";
            return;
        }
        contour(signs, n->subkind != 1, false);
    }

    // A contour around one to three signs; an arrow on the contour has no word of its own.
    void contour(int signs, bool with_arrow, bool stretching) {
        static const char* const fixed[] = {"\\oint ", "\\oiint ", "\\oiiint "};
        static const char* const stretched[] = {"\\xoint ", "\\xoiint ", "\\xoiiint "};
        const int shown = std::clamp(signs, 1, 3);
        out_ += (stretching ? stretched : fixed)[shown - 1];
        if (with_arrow) lost("the arrow on a contour integral not converted (written as a plain contour)");
        if (signs != shown)
            lost(std::to_string(signs) + " integral signs in one contour not converted (written as " +
                 std::to_string(shown) + ")");
    }

    // The keyword the reader reads as an accent of that code over its character ("\not" and "\midbar" through
    // it, "\bprime" before it); null for a code without one.
    static const char* accent_keyword(int code) {
        switch (code) {
            case 0:
                return "\\not ";
            case 1:
                return "\\midbar ";
            case 2:
                return "\\bar ";
            case 3:
                return "\\vec ";
            case 4:
                return "\\tilde ";
            case 8:
                return "\\dot ";
            case 9:
                return "\\ddot ";
            case 10:
                return "\\dddot ";
            case 11:
                return "\\check ";
            case 12:
                return "\\hat ";
            case 13:
                return "\\breve ";
            case 14:
                return "\\acute ";
            case 15:
                return "\\grave ";
            case 16:
                return "\\bprime ";
            default:
                return nullptr;
        }
    }

    // Where the reader puts the accent its keyword names.
    static int keyword_position(int code) {
        if (code == 0 || code == 1) return caccent_through;
        if (code == 16) return caccent_before;
        return caccent_above;
    }

    static bool is_prime(int code) { return code >= 5 && code <= 7; }

    // What an accent is written as, before and after what it marks: its keyword before, primes after, primes
    // before as a script of an empty group ("{}'"), as plain TeX sets them. An accent elsewhere than its keyword
    // puts it, or of a code without a keyword, is noted; its keyword, when it has one, is still written.
    struct accent_text {
        std::string before;
        std::string after;
    };
    accent_text accent_form(const ceq* a) {
        static const char* const primes[] = {"'", "''", "'''"};
        static const char* const positions[] = {"before", "after", "over", "under", "through"};
        const int code = accent_code(a);
        const int position = a->subkind;
        if (is_prime(code) && position == caccent_after) return {"", primes[code - 5]};
        if (is_prime(code) && position == caccent_before) return {std::string("{}") + primes[code - 5], ""};
        const char* keyword = accent_keyword(code);
        if (keyword != nullptr && keyword_position(code) == position) return {keyword, ""};
        const int glyph = accent_glyph_index(code);
        const ceqn_symbol* symbol = glyph > 0 ? ceqn_symbol_at(glyph) : nullptr;
        const std::string name = symbol != nullptr && symbol->name != nullptr
                                     ? std::string("the accent ") + symbol->name
                                     : "the accent of code " + std::to_string(code);
        const std::string where = position >= 0 && position < 5 ? positions[position] : "beside";
        if (keyword != nullptr) {
            lost(name + " " + where + " its base not converted (written " + positions[keyword_position(code)] + " it)");
            return {keyword, ""};
        }
        if (is_prime(code)) {
            lost(name + " " + where + " its base not converted (written after it)");
            return {"", primes[code - 5]};
        }
        lost(name + " " + where + " its base not converted");
        return {};
    }

    static int accent_code(const ceq* a) {
        const auto* record = dynamic_cast<const cinfo_accent*>(a->info);
        return record != nullptr ? record->accent : 0;
    }

    void character(const ceq* n) {
        const cinfo_char* info = ceq_char_info(n);
        // Accents before: each one's keyword, the inner ones opening a group; the others after.
        std::vector<accent_text> forms;
        for (const ceq* a = info != nullptr ? info->accents : nullptr; a != nullptr; a = a->next_accent)
            forms.push_back(accent_form(a));
        int before = 0;
        for (const accent_text& form : forms) {
            if (form.before.empty()) continue;
            if (before > 0) out_ += "{";
            out_ += form.before;
            ++before;
        }
        if (n->subkind == 2) {
            const std::int32_t index = n->code;
            if (before == 0 && index == ceqn_symbol_equal) {
                out_ += "=";
            } else if (before == 0 && index == ceqn_symbol_minus) {
                out_ += "-";
            } else if (before == 0 && index == ceqn_symbol_plus) {
                out_ += "+";
            } else if (symbol_word(index)) {
                out_ += " ";
            }
        } else if (n->subkind == 3) {
            out_ += static_cast<char>((n->code >> 8) & 0xFF);
            out_ += static_cast<char>(n->code & 0xFF);
        } else if (n->code < k_first_printable || n->code > k_last_printable) {
            // A blank would be skipped, and a byte with its top bit set read back as the first of a two-byte
            // character, taking the byte after it: a space is written as a space, any other such character noted.
            if (n->code == k_space || n->code == k_no_break_space) {
                out_ += "\\ ";
            } else {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(qv::platform::map_c1_char(n->code)));
                lost(std::string("the character ") + code + " not converted");
            }
        } else {
            const char c = static_cast<char>(n->code);
            switch (c) {
                // Bytes the reader gives a meaning of their own are escaped, "%" and "'" too:
                // unescaped they would read back as a comment and a prime.
                case '$':
                case '&':
                case '^':
                case '_':
                case '{':
                case '}':
                case '%':
                case '\'':
                    out_ += '\\';
                    out_ += c;
                    break;
                case '\\':
                    out_ += "\\backslash ";
                    break;
                case '+':
                case '-':
                case '=':
                    // A typed sign, not the symbol the bare byte reads as.
                    out_ += c;
                    break;
                default:
                    if (n->previous != nullptr && n->previous->kind == ceq_kind_char && n->previous->subkind == 2 &&
                        ends_with_letter())
                        out_ += " ";
                    out_ += c;
                    break;
            }
        }
        for (int i = 1; i < before; ++i) out_ += "}";
        for (const accent_text& form : forms) out_ += form.after;
    }

    const ceq* c(const ceq* t, int i) { return child(const_cast<ceq*>(t), i); }

    // What a fence's delimiter is written as, "." where it has none.
    const char* delimiter(const ceq* d) {
        switch (d != nullptr ? d->subkind : -1) {
            case cvariable_code_lparen:
                return "(";
            case cvariable_code_rparen:
                return ")";
            case cvariable_code_lbracket:
                return "[";
            case cvariable_code_rbracket:
                return "]";
            case cvariable_code_lbrace:
                return "\\{";
            case cvariable_code_rbrace:
                return "\\}";
            case cvariable_code_langle:
                return "<";
            case cvariable_code_rangle:
                return ">";
            case cvariable_code_lfloor:
                return "\\lfloor ";
            case cvariable_code_rfloor:
                return "\\rfloor ";
            case cvariable_code_lceil:
                return "\\lceil ";
            case cvariable_code_rceil:
                return "\\rceil ";
            case cvariable_code_vertical_line:
                return "|";
            case cvariable_code_vertical_double_line:
                return "\\|";
            case cvariable_code_vertical_triple_line:
                lost("a " + stretchy_name(d->subkind) + " fence not converted (written as a double bar)");
                return "\\|";
            case cvariable_code_lbbracket:
                return "\\lbbracket ";
            case cvariable_code_rbbracket:
                return "\\rbbracket ";
            default:
                if (d != nullptr) lost("a " + stretchy_name(d->subkind) + " fence not converted (written as none)");
                return ".";
        }
    }

    void fence(const std::string& left, const ceq* content, const std::string& right) {
        // "\left." with "\right." draws no fence in TeX, and the dialect has no form for that pair: the content
        // stands as the group it is.
        if (left == "." && right == ".") {
            argument(content);
            return;
        }
        out_ += "\\left";
        out_ += left;
        argument(content);
        out_ += "\\right";
        out_ += right;
    }

    // A fraction's bar is the single line "\\over" draws; a double, triple or invisible one has no form.
    void fraction_bar(const ceq* bar) {
        if (bar != nullptr && bar->subkind != cvariable_code_horizontal_line)
            lost("the fraction's " + stretchy_name(bar->subkind) + " not converted (written as a single bar)");
    }

    void integral_sign(const ceq* s) {
        if (s == nullptr) return;
        if (s->kind == ceq_kind_stretchy && s->subkind == cvariable_code_integral) {
            const int n = s->code;
            static const char* const names[] = {"\\xint ", "\\xiint ", "\\xiiint "};
            const int shown = std::clamp(n, 1, 3);
            out_ += names[shown - 1];
            if (n != shown)
                lost(std::to_string(n) + " integral signs side by side not converted (written as " +
                     std::to_string(shown) + ")");
        } else if (s->kind == ceq_kind_stretchy &&
                   (s->subkind == cvariable_code_ointegral || s->subkind == cvariable_code_oint_arrow_r ||
                    s->subkind == cvariable_code_oint_arrow_l)) {
            contour(s->code, s->subkind != cvariable_code_ointegral, true);
        } else if (s->kind == ceq_kind_integral) {
            integral(s);
        } else {
            lost("an integral sign of another kind not converted");
        }
    }

    void operator_sign(const ceq* s) {
        const auto* record = s != nullptr ? dynamic_cast<const cinfo_largeop*>(s->info) : nullptr;
        if (record == nullptr) return;
        symbol_word(record->symbol);
    }

    // The arrow of an arrow with text, up to its scripts: a long arrow with "\limits" (the macro file makes a
    // long arrow so followed a relation with its text over and under it). A harpoon has no long form: its
    // text goes over and under the harpoon's symbol, as does a pair of arrows' text.
    void arrow(const ceq* s) {
        const int code = s != nullptr ? s->subkind : -1;
        switch (code) {
            case cvariable_code_leftarrow:
                out_ += "\\longleftarrow\\limits";
                return;
            case cvariable_code_rightarrow:
                out_ += "\\longrightarrow\\limits";
                return;
            case cvariable_code_leftrightarrow:
                out_ += "\\longleftrightarrow\\limits";
                return;
            default:
                break;
        }
        const char* symbol = nullptr;
        switch (code) {
            case cvariable_code_sright_lleft_arrows:
            case cvariable_code_lright_sleft_arrows:
            case cvariable_code_lright_lleft_arrows:
                symbol = "\\rightleftarrows";
                break;
            case cvariable_code_sright_lleft_harpoons:
            case cvariable_code_lright_sleft_harpoons:
            case cvariable_code_lright_lleft_harpoons:
                symbol = "\\rightleftharpoons";
                break;
            case cvariable_code_left_harpoon_up:
                symbol = "\\leftharpoonup";
                break;
            case cvariable_code_left_harpoon_down:
                symbol = "\\leftharpoondown";
                break;
            case cvariable_code_right_harpoon_up:
                symbol = "\\rightharpoonup";
                break;
            case cvariable_code_right_harpoon_down:
                symbol = "\\rightharpoondown";
                break;
            default:
                break;
        }
        out_ += "\\operatornamewithlimits{";
        if (symbol != nullptr) out_ += symbol;
        out_ += "}";
        lost(symbol != nullptr ? "an arrow with text (" + stretchy_name(code) +
                                     ") not converted as a stretching arrow (written as "
                                     "its symbol)"
                               : "the arrow of an arrow with text (" + stretchy_name(code) + ") not converted");
    }

    int align_value(const ceq* t) {
        const auto* a = dynamic_cast<const cinfo_align*>(t->info);
        return a != nullptr ? a->value : 0;
    }

    void radical_keyword(const ceq* t) { out_ += align_value(t) == 1 ? "\\csqrt" : "\\sqrt"; }

    void template_form(const ceq* t) {
        const ceq* c1 = c(t, 0);
        const ceq* c2 = c(t, 1);
        const ceq* c3 = c(t, 2);
        const ceq* c4 = c(t, 3);
        const auto A = [&](const ceq* n) { argument(n); };
        switch (t->subkind) {
            case ctempl_code_left_right: {
                const std::string left = delimiter(c2);
                fence(left, c1, delimiter(c3));
                break;
            }
            case ctempl_code_left:
                fence(delimiter(c2), c1, ".");
                break;
            case ctempl_code_right:
                fence(".", c1, delimiter(c2));
                break;
            // The dialect has a label over or under a brace only.
            case ctempl_code_upper_horizontal:
                if (c3 != nullptr && c3->subkind != cvariable_code_overbrace)
                    lost("the " + stretchy_name(c3->subkind) +
                         " over a group with a label not converted (written as a brace)");
                out_ += "\\overbrace";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_lower_horizontal:
                if (c3 != nullptr && c3->subkind != cvariable_code_underbrace)
                    lost("the " + stretchy_name(c3->subkind) +
                         " under a group with a label not converted (written as a brace)");
                out_ += "\\underbrace";
                A(c1);
                out_ += "_";
                A(c2);
                break;
            case ctempl_code_mid: {
                const auto* a = dynamic_cast<const cinfo_align*>(t->info);
                const int v = a != nullptr ? a->position : 0;
                const bool twice = c3 != nullptr && (c3->subkind == cvariable_code_vertical_double_line ||
                                                     c3->subkind == cvariable_code_vertical_triple_line);
                if (c3 != nullptr && c3->subkind == cvariable_code_vertical_triple_line)
                    lost("the " + stretchy_name(c3->subkind) +
                         " between two groups not converted (written as a double bar)");
                out_ += "{";
                A(c1);
                if (v >= 0 && v <= 2) {
                    static const char* const bars[] = {"\\mid ", "\\bmid ", "\\cmid "};
                    static const char* const doubles[] = {"\\parallel ", "\\bparallel ", "\\cparallel "};
                    out_ += twice ? doubles[v] : bars[v];
                }
                A(c2);
                out_ += "}";
                break;
            }
            case ctempl_code_vertical_fraction:
                fraction_bar(c3);
                out_ += "{";
                A(c2);
                out_ += "\\over";
                A(c1);
                out_ += "}";
                break;
            case ctempl_code_script_vertical_fraction:
                fraction_bar(c3);
                out_ += "{";
                A(c2);
                out_ += "\\tover";
                A(c1);
                out_ += "}";
                break;
            case ctempl_code_diagonal_fraction:
                out_ += "{";
                A(c1);
                out_ += "\\diag";
                A(c2);
                out_ += "}";
                break;
            case ctempl_code_script_diagonal_fraction:
                out_ += "{";
                A(c1);
                out_ += "\\tdiag";
                A(c2);
                out_ += "}";
                break;
            case ctempl_code_slash_fraction:
                out_ += "{";
                A(c1);
                out_ += "\\slash";
                A(c2);
                out_ += "}";
                break;
            case ctempl_code_sqrt:
                radical_keyword(t);
                A(c1);
                break;
            case ctempl_code_root_of:
                if (root_index_) {
                    radical_keyword(t);
                    const std::size_t at = out_.size();
                    A(c2);
                    if (at < out_.size() && out_[at] == '{') out_[at] = '[';
                    if (!out_.empty() && out_.back() == '}') out_.back() = ']';
                } else {
                    out_ += align_value(t) == 1 ? "\\croot" : "\\root";
                    A(c2);
                    out_ += "\\of";
                }
                A(c1);
                break;
            case ctempl_code_division:
                out_ += "\\division";
                A(c1);
                break;
            case ctempl_code_division_quotient:
                out_ += "\\division";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_subscript_superscript:
                out_ += "_";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_subscript:
                out_ += "_";
                A(c1);
                break;
            case ctempl_code_superscript:
                out_ += "^";
                A(c1);
                break;
            case ctempl_code_lsubscript_lsuperscript:
                out_ += "{}_";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_lsubscript:
                out_ += "{}_";
                A(c1);
                break;
            case ctempl_code_lsuperscript:
                out_ += "{}^";
                A(c1);
                break;
            // Limits on any base: plain TeX takes \limits only after an operator, and "\mathop{a}\limits" reads
            // back as an operator template; this word reads back as these limits on that base.
            case ctempl_code_under_over_script:
                out_ += "\\operatornamewithlimits";
                A(c1);
                out_ += "_";
                A(c2);
                out_ += "^";
                A(c3);
                break;
            case ctempl_code_under_script:
                out_ += "\\operatornamewithlimits";
                A(c1);
                out_ += "_";
                A(c2);
                break;
            case ctempl_code_over_script:
                out_ += "\\operatornamewithlimits";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_op_sub_super:
                out_ += "\\mathop";
                A(c1);
                out_ += "_";
                A(c2);
                out_ += "^";
                A(c3);
                break;
            case ctempl_code_op_sub:
                out_ += "\\mathop";
                A(c1);
                out_ += "_";
                A(c2);
                break;
            case ctempl_code_op_super:
                out_ += "\\mathop";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_op_under_over:
                out_ += "\\mathop";
                A(c1);
                out_ += "\\limits_";
                A(c2);
                out_ += "^";
                A(c3);
                break;
            case ctempl_code_op_under:
                out_ += "\\mathop";
                A(c1);
                out_ += "\\limits_";
                A(c2);
                break;
            case ctempl_code_op_over:
                out_ += "\\mathop";
                A(c1);
                out_ += "\\limits^";
                A(c2);
                break;
            case ctempl_code_int_box:
                integral_sign(c2);
                A(c1);
                break;
            case ctempl_code_int_sub_box:
                integral_sign(c3);
                out_ += "_";
                A(c2);
                A(c1);
                break;
            case ctempl_code_int_sub_super_box:
                integral_sign(c4);
                out_ += "_";
                A(c2);
                out_ += "^";
                A(c3);
                A(c1);
                break;
            case ctempl_code_int_under_box:
                integral_sign(c3);
                out_ += "\\limits_";
                A(c2);
                A(c1);
                break;
            case ctempl_code_int_under_over_box:
                integral_sign(c4);
                out_ += "\\limits_";
                A(c2);
                out_ += "^";
                A(c3);
                A(c1);
                break;
            case ctempl_code_op_box:
                operator_sign(c2);
                A(c1);
                break;
            case ctempl_code_op_sub_box:
                operator_sign(c3);
                out_ += "\\nolimits_";
                A(c2);
                A(c1);
                break;
            case ctempl_code_op_sub_super_box:
                operator_sign(c4);
                out_ += "\\nolimits_";
                A(c2);
                out_ += "^";
                A(c3);
                A(c1);
                break;
            case ctempl_code_op_under_box:
                operator_sign(c3);
                out_ += "\\limits_";
                A(c2);
                A(c1);
                break;
            case ctempl_code_op_under_over_box:
                operator_sign(c4);
                out_ += "\\limits_";
                A(c2);
                out_ += "^";
                A(c3);
                A(c1);
                break;
            case ctempl_code_arrow_under_over_box:
                arrow(c3);
                out_ += "_";
                A(c1);
                out_ += "^";
                A(c2);
                break;
            case ctempl_code_arrow_under_box:
                arrow(c2);
                out_ += "_";
                A(c1);
                break;
            case ctempl_code_arrow_over_box:
                arrow(c2);
                out_ += "^";
                A(c1);
                break;
            case ctempl_code_underarrow:
            case ctempl_code_overarrow: {
                const bool over = t->subkind == ctempl_code_overarrow;
                switch (c2 != nullptr ? c2->subkind : -1) {
                    case cvariable_code_leftarrow:
                        out_ += over ? "\\overleftarrow" : "\\underleftarrow";
                        break;
                    case cvariable_code_rightarrow:
                        out_ += over ? "\\overrightarrow" : "\\underrightarrow";
                        break;
                    case cvariable_code_leftrightarrow:
                        out_ += over ? "\\overleftrightarrow" : "\\underleftrightarrow";
                        break;
                    default:
                        lost("the " + stretchy_name(c2 != nullptr ? c2->subkind : -1) + (over ? " over" : " under") +
                             " a group not converted (the group is kept)");
                        break;
                }
                A(c1);
                break;
            }
            case ctempl_code_under:
                switch (c2 != nullptr ? c2->subkind : -1) {
                    case cvariable_code_underbrace:
                        out_ += "\\underbrace";
                        break;
                    case cvariable_code_underbracket:
                        out_ += "\\underbracket";
                        break;
                    case cvariable_code_underparen:
                        out_ += "\\underparen";
                        break;
                    case cvariable_code_horizontal_line:
                        out_ += "\\underline";
                        break;
                    case cvariable_code_horizontal_double_line:
                        out_ += "\\undereq";
                        break;
                    default:
                        lost("the " + stretchy_name(c2 != nullptr ? c2->subkind : -1) +
                             " under a group not converted (the group is kept)");
                        break;
                }
                A(c1);
                break;
            case ctempl_code_over:
                switch (c2 != nullptr ? c2->subkind : -1) {
                    case cvariable_code_overbrace:
                        out_ += "\\overbrace";
                        break;
                    case cvariable_code_overbracket:
                        out_ += "\\overbracket";
                        break;
                    case cvariable_code_overparen:
                        out_ += "\\overparen";
                        break;
                    case cvariable_code_horizontal_line:
                        out_ += "\\overline";
                        break;
                    case cvariable_code_horizontal_double_line:
                        out_ += "\\overeq";
                        break;
                    // A stretching tilde or hat over a group is plain TeX's wide accent.
                    case cvariable_code_overtilde:
                        out_ += "\\widetilde";
                        break;
                    case cvariable_code_overhat:
                        out_ += "\\widehat";
                        break;
                    default:
                        lost("the " + stretchy_name(c2 != nullptr ? c2->subkind : -1) +
                             " over a group not converted (the group is kept)");
                        break;
                }
                A(c1);
                break;
            case ctempl_code_matrix:
                matrix(t);
                break;
            case ctempl_code_left_accent:
            case ctempl_code_upper_accent:
            case ctempl_code_right_accent: {
                const accent_text form = c2 != nullptr ? accent_form(c2) : accent_text{};
                out_ += form.before;
                A(c1);
                out_ += form.after;
                break;
            }
            case ctempl_code_equation:
                A(c1);
                break;
            case ctempl_code_buildrel:
                // The first box is drawn on top: TeX's text over its relation.
                out_ += "\\buildrel";
                A(c1);
                out_ += "\\over";
                A(c2);
                break;
            case ctempl_code_wide: {
                const auto* record = c2 != nullptr ? dynamic_cast<const cinfo_largeop*>(c2->info) : nullptr;
                const int symbol = record != nullptr ? record->symbol : (c2 != nullptr ? c2->subkind : 0);
                if (symbol == ceqn_symbol_widehat) {
                    out_ += "\\widehat";
                } else if (symbol == ceqn_symbol_widetilde) {
                    out_ += "\\widetilde";
                } else if (symbol == ceqn_symbol_widetriangle) {
                    out_ += "\\widetriangle";
                } else {
                    lost("a wide symbol over a group not converted (the group is kept)");
                }
                A(c1);
                break;
            }
            case ctempl_code_rdivision:
            case ctempl_code_angle_division:
                out_ += "\\rdivision";
                A(c1);
                break;
            case ctempl_code_rdivision_quotient:
                out_ += "\\rdivision";
                A(c1);
                out_ += "_";
                A(c2);
                break;
            default:
                // No form in the dialect (negation, boxes, slots, the right-to-left radicals): the content only.
                out_ += "\\unsupported_template";
                if (c1 != nullptr) A(c1);
                lost("the " + template_name(t->subkind) + " template not converted (its first slot is kept)");
                break;
        }
    }

    void matrix(const ceq* t) {
        const auto* record = dynamic_cast<const cinfo_matrix*>(t->info);
        out_ += "\\matrix";
        if (record != nullptr) {
            if (record->column_align == 0) out_ += "\\eqleft";
            if (record->column_align == 2) out_ += "\\eqright";
            if (record->row_align == 1) out_ += "\\eqtop";
            if (record->row_align == 2) out_ += "\\eqbottom";
        }
        out_ += "{\r";
        const ceq* first_column = t->first_child;
        const int rows = first_column != nullptr ? ceq_sibling_count(first_column->first_child) : 0;
        // Rows as plain TeX's own \matrix takes them, "a&b\cr": a row in braces hides its "&" from the alignment.
        for (int r = 0; r < rows; ++r) {
            int column = 0;
            for (const ceq* col = first_column; col != nullptr; col = col->next, ++column) {
                if (column > 0) out_ += "&";
                const ceq* cell = child(const_cast<ceq*>(col), r);
                if (is_box(cell)) {
                    line(cell, false, false);
                } else if (is_pile(cell)) {
                    pile(cell, false, false);
                }
            }
            // The blank ends the control word where a reader drops the line end: "\cr c" is never "\crc".
            out_ += "\\cr \r";
        }
        out_ += "}";
    }

    std::string& out_;
    bool root_index_;
    plain_tex_writing* notes_;
};

}  // namespace

void write_plain_tex(std::string& out, const ceq* root, bool root_index, plain_tex_writing* notes) {
    writer w(out, root_index, notes);
    w.equation(root);
}

std::string plain_tex_letter_word_definition(std::string_view word) {
    const std::string letters(word);
    return "\\def\\" + letters + "{\\mathop{\\rm " + letters + "}\\nolimits}";
}

std::string plain_tex_document(std::string_view macros, std::string_view equation, const plain_tex_writing& notes) {
    std::string document(macros);
    if (!document.empty() && document.back() != '\n') document += '\n';
    // Letters in function style that no function name spells stand upright, as the editor shows them.
    std::vector<std::string> defined;
    for (const std::string& word : notes.letter_words) {
        if (std::find(defined.begin(), defined.end(), word) != defined.end()) continue;
        defined.push_back(word);
        // Plain TeX knows none of these words (the writer names an operator for the letters of one it knows); a
        // word another TeX knows keeps that TeX's meaning.
        document += "\\expandafter\\ifx\\csname " + word + "\\endcsname\\relax" +
                    plain_tex_letter_word_definition(word) + "\\fi\n";
    }
    document += "\\nopagenumbers\n";
    // The dialect ends a pile's rows with carriage returns; TeX ends an input line at one and drops the rest of
    // that line, so the document's lines end as a text file's do. A blank line would end TeX's paragraph inside
    // the equation (and inside a macro's argument): a line end that would make one is left out, which the reader
    // takes alike.
    std::size_t line_start = document.size();
    for (const char c : equation) {
        if (c != '\r' && c != '\n') {
            document += c;
            continue;
        }
        if (document.find_first_not_of(" \t", line_start) == std::string::npos) continue;
        document += '\n';
        line_start = document.size();
    }
    if (!document.empty() && document.back() != '\n') document += '\n';
    document += "\\bye\n";
    return document;
}

std::vector<std::string> plain_tex_signless_symbols(std::string_view macros, const plain_tex_writing& notes) {
    static constexpr std::string_view k_mark = "\\qv@nosign";
    std::vector<std::string> signless;
    for (const std::string& word : notes.symbol_words) {
        const std::string marked = std::string(k_mark) + word;
        for (std::size_t at = macros.find(marked); at != std::string_view::npos; at = macros.find(marked, at + 1)) {
            const std::size_t after = at + marked.size();
            if (after < macros.size() && is_letter(macros[after])) continue;
            signless.push_back(word);
            break;
        }
    }
    return signless;
}
