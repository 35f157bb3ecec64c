// The Plain TeX lexer: bytes to the grammar's tokens. Blanks and "%" comments separate tokens and
// are otherwise dropped; runs of plain bytes become one token; a control word is a keyword, a
// function name, a symbol of the symbol table, a font a "\font" defined, or a plain word.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/tables/ceqn_tables.h"
#include "layout/plaintex/plain_tex_grammar.h"
#include "layout/plaintex/plain_tex_reader.h"

namespace {

struct plain_tex_keyword {
    std::string_view name;
    int token;
};

// Sorted by name, byte-wise: found by binary search.
constexpr plain_tex_keyword k_keywords[] = {
    {"\\Bbb", TK_BBB},
    {"\\Big", TK_BIG2},
    {"\\Bigg", TK_BIG2},
    {"\\Biggl", TK_BIGL2},
    {"\\Biggm", TK_BIGM2},
    {"\\Biggr", TK_BIGR2},
    {"\\Bigl", TK_BIGL2},
    {"\\Bigm", TK_BIGM2},
    {"\\Bigr", TK_BIGR2},
    {"\\above", TK_ABOVE},
    {"\\abovewithdelims", TK_ABOVEWITHDELIMS},
    {"\\acute", TK_ACUTE},
    {"\\atop", TK_ATOP},
    {"\\atopwithdelims", TK_ATOPWITHDELIMS},
    {"\\bar", TK_BAR},
    {"\\bf", TK_BF},
    {"\\big", TK_BIG},
    {"\\bigcap", TK_BIGCAP},
    {"\\bigcup", TK_BIGCUP},
    {"\\bigg", TK_BIGG},
    {"\\biggl", TK_BIGGL},
    {"\\biggm", TK_BIGGM},
    {"\\biggr", TK_BIGGR},
    {"\\bigl", TK_BIGL},
    {"\\bigm", TK_BIGM},
    {"\\bigodot", TK_BIGODOT},
    {"\\bigoplus", TK_BIGOPLUS},
    {"\\bigotimes", TK_BIGOTIMES},
    {"\\bigr", TK_BIGR},
    {"\\bigsqcup", TK_BIGSQCUP},
    {"\\biguplus", TK_BIGUPLUS},
    {"\\bigvee", TK_BIGVEE},
    {"\\bigwedge", TK_BIGWEDGE},
    {"\\binom", TK_BINOM},
    {"\\bleft", TK_BLEFT},
    {"\\bmid", TK_BMID},
    {"\\bordermatrix", TK_BORDERMATRIX},
    {"\\bparallel", TK_BPARALLEL},
    {"\\bprime", TK_BPRIME},
    {"\\brace", TK_BRACE},
    {"\\brack", TK_BRACK},
    {"\\breve", TK_BREVE},
    {"\\bright", TK_BRIGHT},
    {"\\buildrel", TK_BUILDREL},
    {"\\cal", TK_CAL},
    {"\\cases", TK_CASES},
    {"\\check", TK_CHECK},
    {"\\choose", TK_CHOOSE},
    {"\\cleft", TK_CLEFT},
    {"\\cmid", TK_CMID},
    {"\\coprod", TK_COPROD},
    {"\\cparallel", TK_CPARALLEL},
    {"\\cr", TK_CR},
    {"\\cright", TK_CRIGHT},
    {"\\croot", TK_CROOT},
    {"\\csqrt", TK_CSQRT},
    {"\\dbinom", TK_DBINOM},
    {"\\dddot", TK_DDDOT},
    {"\\ddot", TK_DDOT},
    {"\\def", TK_DEF},
    {"\\dfrac", TK_DFRAC},
    {"\\diag", TK_DIAG},
    {"\\displaylines", TK_DISPLAYLINES},
    {"\\displaystyle", TK_DISPLAYSTYLE},
    {"\\division", TK_DIVISION},
    {"\\dot", TK_DOT},
    {"\\dover", TK_DOVER},
    {"\\dvert", TK_DVERT},
    {"\\eqalign", TK_EQALIGN},
    {"\\eqalignno", TK_EQALIGNNO},
    {"\\eqbase", TK_EQBASE},
    {"\\eqbottom", TK_EQBOTTOM},
    {"\\eqcenter", TK_EQCENTER},
    {"\\eqleft", TK_EQLEFT},
    {"\\eqright", TK_EQRIGHT},
    {"\\eqtop", TK_EQTOP},
    {"\\font", TK_FONT},
    {"\\frac", TK_FRAC},
    {"\\frak", TK_FRAK},
    {"\\fullstyle", TK_FULLSTYLE},
    {"\\gather", TK_GATHER},
    {"\\gdef", TK_GDEF},
    {"\\grave", TK_GRAVE},
    {"\\halign", TK_HALIGN},
    {"\\hat", TK_HAT},
    {"\\hfill", TK_HFILL},
    {"\\iiint", TK_IIINT},
    {"\\iint", TK_IINT},
    {"\\int", TK_INT},
    {"\\it", TK_IT},
    {"\\langle", TK_LANGLE},
    {"\\lbbracket", TK_LBBRACKET},
    {"\\lbrace", TK_LBRACE},
    {"\\lbracket", TK_LBRACKET},
    {"\\lceil", TK_LCEIL},
    {"\\left", TK_LEFT},
    {"\\leqalignno", TK_LEQALIGNNO},
    {"\\lfloor", TK_LFLOOR},
    {"\\limits", TK_LIMITS},
    {"\\longleftarrow", TK_LONGLEFTARROW},
    {"\\longleftrightarrow", TK_LONGLEFTRIGHTARROW},
    {"\\longrightarrow", TK_LONGRIGHTARROW},
    {"\\lopenbracket", TK_LOPENBRACKET},
    {"\\lparen", TK_LPAREN},
    {"\\mathbin", TK_MATHBIN},
    {"\\mathclose", TK_MATHCLOSE},
    {"\\mathop", TK_MATHOP},
    {"\\mathopen", TK_MATHOPEN},
    {"\\mathord", TK_MATHORD},
    {"\\mathpunct", TK_MATHPUNCT},
    {"\\mathrel", TK_MATHREL},
    {"\\mathstrut", TK_MATHSTRUT},
    {"\\mathstyle", TK_MATHSTYLE},
    {"\\matrix", TK_MATRIX},
    {"\\medspace", TK_MEDSPACE},
    {"\\mid", TK_MID},
    {"\\midbar", TK_MIDBAR},
    {"\\noalign", TK_NOALIGN},
    {"\\nolimits", TK_NOLIMITS},
    {"\\not", TK_NOT},
    {"\\of", TK_OF},
    {"\\oiiint", TK_OIIINT},
    {"\\oiint", TK_OIINT},
    {"\\oint", TK_OINT},
    {"\\operatorname", TK_OPERATORNAME},
    {"\\operatornamewithlimits", TK_OPERATORNAMEWITHLIMITS},
    {"\\over", TK_OVER},
    {"\\overbrace", TK_OVERBRACE},
    {"\\overbracket", TK_OVERBRACKET},
    {"\\overeq", TK_OVEREQ},
    {"\\overleftarrow", TK_OVERLEFTARROW},
    {"\\overleftrightarrow", TK_OVERLEFTRIGHTARROW},
    {"\\overline", TK_OVERLINE},
    {"\\overparen", TK_OVERPAREN},
    {"\\overrightarrow", TK_OVERRIGHTARROW},
    {"\\overwithdelims", TK_OVERWITHDELIMS},
    {"\\parallel", TK_PARALLEL},
    {"\\pmatrix", TK_PMATRIX},
    {"\\prod", TK_PROD},
    {"\\qquad", TK_QQUAD},
    {"\\quad", TK_QUAD},
    {"\\rangle", TK_RANGLE},
    {"\\rbbracket", TK_RBBRACKET},
    {"\\rbrace", TK_RBRACE},
    {"\\rbracket", TK_RBRACKET},
    {"\\rceil", TK_RCEIL},
    {"\\rdivision", TK_RDIVISION},
    {"\\rfloor", TK_RFLOOR},
    {"\\right", TK_RIGHT},
    {"\\rm", TK_RM},
    {"\\root", TK_ROOT},
    {"\\ropenbracket", TK_ROPENBRACKET},
    {"\\rparen", TK_RPAREN},
    {"\\sb", TK_SB},
    {"\\scriptscriptstyle", TK_SCRIPTSCRIPTSTYLE},
    {"\\scriptstyle", TK_SCRIPTSTYLE},
    {"\\scriptsymbolstyle", TK_SCRIPTSYMBOLSTYLE},
    {"\\size", TK_SIZE},
    {"\\skew", TK_SKEW},
    {"\\slash", TK_SLASH},
    {"\\sp", TK_SP},
    {"\\space", TK_SPACE},
    {"\\sqrt", TK_SQRT},
    {"\\struct", TK_STRUCT},
    {"\\sum", TK_SUM},
    {"\\symbolstyle", TK_SYMBOLSTYLE},
    {"\\tbinom", TK_TBINOM},
    {"\\tdiag", TK_TDIAG},
    {"\\text", TK_TEXT_KW},
    {"\\textstyle", TK_TEXTSTYLE},
    {"\\tfrac", TK_TFRAC},
    {"\\thickfrac", TK_THICKFRAC},
    {"\\thickspace", TK_THICKSPACE},
    {"\\thinspace", TK_THINSPACE},
    {"\\tilde", TK_TILDE},
    {"\\tover", TK_TOVER},
    {"\\underbrace", TK_UNDERBRACE},
    {"\\underbracket", TK_UNDERBRACKET},
    {"\\undereq", TK_UNDEREQ},
    {"\\underleftarrow", TK_UNDERLEFTARROW},
    {"\\underleftrightarrow", TK_UNDERLEFTRIGHTARROW},
    {"\\underline", TK_UNDERLINE},
    {"\\underparen", TK_UNDERPAREN},
    {"\\underrightarrow", TK_UNDERRIGHTARROW},
    {"\\vec", TK_VEC},
    {"\\vert", TK_VERT},
    {"\\vfill", TK_VFILL},
    {"\\vphantom", TK_VPHANTOM},
    {"\\widehat", TK_WIDEHAT},
    {"\\widetilde", TK_WIDETILDE},
    {"\\widetriangle", TK_WIDETRIANGLE},
    {"\\xiiint", TK_XIIINT},
    {"\\xiint", TK_XIINT},
    {"\\xint", TK_XINT},
    {"\\xoiiint", TK_XOIIINT},
    {"\\xoiint", TK_XOIINT},
    {"\\xoint", TK_XOINT},
};

// The delimiter keywords outside a fence are the symbols of the same shape.
struct delimiter_symbol {
    int token;
    int symbol;
};
constexpr delimiter_symbol k_delimiter_symbols[] = {
    {TK_LPAREN, ceqn_symbol_lparen},     {TK_RPAREN, ceqn_symbol_rparen}, {TK_LBRACKET, ceqn_symbol_lbracket},
    {TK_RBRACKET, ceqn_symbol_rbracket}, {TK_LBRACE, ceqn_symbol_lbrace}, {TK_RBRACE, ceqn_symbol_rbrace},
    {TK_LANGLE, ceqn_symbol_langle},     {TK_RANGLE, ceqn_symbol_rangle}, {TK_VERT, ceqn_symbol_vert},
    {TK_DVERT, ceqn_symbol_parallel},    {TK_LFLOOR, ceqn_symbol_lfloor}, {TK_RFLOOR, ceqn_symbol_rfloor},
    {TK_LCEIL, ceqn_symbol_lceil},       {TK_RCEIL, ceqn_symbol_rceil},
};

// A single byte after a fence keyword that names its delimiter.
int fence_delimiter_byte(char c) {
    switch (c) {
        case '(':
            return TK_LPAREN;
        case ')':
            return TK_RPAREN;
        case '.':
            return TK_DOT;
        case '<':
            return TK_LANGLE;
        case '>':
            return TK_RANGLE;
        case '[':
            return TK_LBRACKET;
        case ']':
            return TK_RBRACKET;
        case '|':
            return TK_VERT;
        default:
            return 0;
    }
}

// The rest of the writer's "\\unsupported_template", after the letters of its control word.
constexpr std::string_view k_unsupported_tail = "_template";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_high(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

int find_keyword(std::string_view word) {
    const auto* end = std::end(k_keywords);
    const auto* at = std::lower_bound(std::begin(k_keywords), end, word,
                                      [](const plain_tex_keyword& k, std::string_view w) { return k.name < w; });
    return at != end && at->name == word ? at->token : -1;
}

// Every name of the symbol table, for an exact match; the table is in no name order.
int find_symbol(std::string_view word) {
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        for (int i = 0; i < ceqn_symbol_count; ++i) {
            const ceqn_symbol* s = ceqn_symbol_at(i);
            if (s != nullptr && s->name != nullptr) m.emplace(s->name, i);
        }
        return m;
    }();
    const auto it = index.find(word);
    return it != index.end() ? it->second : -1;
}

int find_function(std::string_view name) {
    for (int i = 0; i < ceqn_function_count; ++i) {
        const ceqn_function* f = ceqn_function_at(i);
        if (std::string_view(f->name.data() == nullptr ? "" : f->name.data(), f->name.length()) == name) return i;
    }
    return -1;
}

}  // namespace

std::int32_t plain_tex_reader::keep_text(std::string_view bytes) {
    pool_.emplace_back(bytes);
    return static_cast<std::int32_t>(pool_.size() - 1);
}

plain_tex_place plain_tex_reader::place_of(std::size_t offset) const {
    // Back to the text as given: each "}\of" written for a "]" is three bytes longer. The places are far enough
    // apart that only the last one before the offset can be passed in part.
    const auto passed = std::lower_bound(widened_at_.begin(), widened_at_.end(), offset);
    std::size_t shift = 3 * static_cast<std::size_t>(passed - widened_at_.begin());
    if (passed != widened_at_.begin()) shift -= 3 - std::min<std::size_t>(3, offset - *(passed - 1));
    offset -= shift;
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - line_starts_.begin());
    const std::size_t start = line_starts_[line - 1];
    return {static_cast<int>(line), static_cast<int>(offset - start + 1)};
}

void plain_tex_reader::skip_blanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (is_blank(c)) {
            ++pos_;
        } else if (c == '%') {
            while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        } else {
            break;
        }
    }
}

bool plain_tex_reader::previous_is_opening() const { return previous_ == TK_MATH_OPEN || previous_ == TK_BEGIN_GROUP; }

bool plain_tex_reader::previous_is_single_character() const {
    if (relation_next_) return true;
    switch (previous_) {
        case TK_NOT:
        case TK_MIDBAR:
        case TK_OF:
        case TK_SQRT:
        case TK_LEFT_SUB:
        case TK_LEFT_SUP:
        case TK_SB:
        case TK_SP:
        case TK_HAT:
        case TK_CHECK:
        case TK_TILDE:
        case TK_ACUTE:
        case TK_GRAVE:
        case TK_DOT:
        case TK_DDOT:
        case TK_DDDOT:
        case TK_BAR:
        case TK_VEC:
        case TK_BPRIME:
        case TK_BREVE:
        case TK_PRIMES:
        case TK_BBB:
        case TK_FRAK:
            return true;
        default:
            return false;
    }
}

// TeX takes what stands before a "\buildrel"'s "\over" for the text on top and the one token after it for the
// relation: "\buildrel \rm def \over = y" sets "def" over "=", with "y" after. That "\over" is answered as a token
// of its own; the "\over" of a fraction inside braces is not the buildrel's.
int plain_tex_reader::follow_buildrel(int token) {
    relation_next_ = false;
    switch (token) {
        case TK_BEGIN_GROUP:
            ++group_depth_;
            break;
        case TK_END_GROUP:
            --group_depth_;
            while (!buildrel_depths_.empty() && buildrel_depths_.back() > group_depth_) buildrel_depths_.pop_back();
            break;
        case TK_BUILDREL:
            buildrel_depths_.push_back(group_depth_);
            break;
        case TK_OVER:
            if (!buildrel_depths_.empty() && buildrel_depths_.back() == group_depth_) {
                buildrel_depths_.pop_back();
                relation_next_ = true;
                return TK_BUILDREL_OVER;
            }
            break;
        default:
            break;
    }
    return token;
}

bool plain_tex_reader::previous_is_large_op() const { return previous_ >= TK_SUM && previous_ <= TK_BIGUPLUS; }

bool plain_tex_reader::previous_is_fence() const { return previous_ >= TK_LEFT && previous_ <= TK_CRIGHT; }

bool plain_tex_reader::previous_is_sized_fence() const {
    switch (previous_) {
        case TK_BIGL:
        case TK_BIGR:
        case TK_BIGL2:
        case TK_BIGR2:
        case TK_BIGGL:
        case TK_BIGGR:
            return true;
        default:
            return previous_is_fence();
    }
}

int plain_tex_reader::lex(plain_tex_value* value) {
    value->node = nullptr;
    value->number = 0;
    value->text = -1;
    const int token = next_token(value);
    // The parser reads any end, clean or not, as the end of the input.
    return token < 0 ? 0 : token;
}

int plain_tex_reader::next_token(plain_tex_value* value) {
    for (;;) {
        if (text_.size() < 2) return -1;
        if (!started_) {
            const std::size_t dollar = text_.find('$');
            if (dollar == std::string::npos) return 0;
            pos_ = dollar;
            token_start_ = pos_;
            started_ = true;
            previous_ = TK_DOC_BEGIN;
            return TK_DOC_BEGIN;
        }
        skip_blanks();
        token_start_ = pos_;
        if (previous_ == TK_DOC_END) return -1;
        if (pos_ >= text_.size()) {
            ++pos_;
            previous_ = TK_DOC_END;
            return TK_DOC_END;
        }
        const char c = text_[pos_];
        int token = 0;
        if (is_high(c)) {
            token = wide_characters(value);
        } else if (!math_) {
            if (c == '$') {
                ++pos_;
                if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
                math_ = true;
                token = TK_MATH_OPEN;
            } else if (previous_is_single_character()) {
                ++pos_;
                value->number = static_cast<unsigned char>(c);
                token = TK_CHAR;
            } else {
                token = run(value, false);
            }
        } else {
            if (previous_ == TK_ABOVE) {
                // The rule's thickness: a number, then its unit's letters, none of which matter.
                const std::size_t from = pos_;
                if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
                long long n = 0;
                while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                    n = std::min<long long>(n * 10 + (text_[pos_] - '0'), 1000000);
                    ++pos_;
                }
                while (pos_ < text_.size() && (is_letter(text_[pos_]) || (text_[pos_] >= '0' && text_[pos_] <= '9')))
                    ++pos_;
                value->number = static_cast<std::int32_t>(text_[from] == '-' ? -n : n);
                previous_ = TK_DIMEN;
                return TK_DIMEN;
            }
            if (previous_is_sized_fence()) {
                int delimiter = fence_delimiter_byte(c);
                std::size_t length = 1;
                if (delimiter == 0 && c == '\\' && pos_ + 1 < text_.size()) {
                    const char d = text_[pos_ + 1];
                    delimiter = d == '{' ? TK_LBRACE : d == '|' ? TK_DVERT : d == '}' ? TK_RBRACE : 0;
                    length = 2;
                }
                if (delimiter != 0) {
                    pos_ += length;
                    previous_ = delimiter;
                    return delimiter;
                }
            }
            switch (c) {
                case '$':
                    ++pos_;
                    if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
                    math_ = false;
                    token = TK_MATH_CLOSE;
                    break;
                case '&':
                    ++pos_;
                    token = '&';
                    break;
                case '\'': {
                    int count = 1;
                    ++pos_;
                    for (int more = 0; more < 2; ++more) {
                        skip_blanks();
                        if (pos_ < text_.size() && text_[pos_] == '\'') {
                            ++count;
                            ++pos_;
                        } else {
                            break;
                        }
                    }
                    value->number = 4 + count;
                    token = TK_PRIMES;
                    break;
                }
                case '^':
                    ++pos_;
                    token = previous_is_opening() ? TK_LEFT_SUP : TK_SP;
                    break;
                case '_':
                    ++pos_;
                    token = previous_is_opening() ? TK_LEFT_SUB : TK_SB;
                    break;
                case '{':
                    ++pos_;
                    token = TK_BEGIN_GROUP;
                    break;
                case '}':
                    ++pos_;
                    token = TK_END_GROUP;
                    break;
                case '\\':
                    token = control_sequence(value);
                    if (token == k_no_token) continue;
                    break;
                default:
                    if (previous_is_single_character()) {
                        ++pos_;
                        value->number = static_cast<unsigned char>(c);
                        token = TK_CHAR;
                    } else {
                        token = run(value, true);
                    }
                    break;
            }
        }
        if (token < 0) return token;
        token = follow_buildrel(token);
        // Primes, font changes and sizes leave the token before them in force.
        if (token != TK_PRIMES && token != TK_FONT_SWITCH && token != TK_SIZE && token != TK_RM && token != TK_BF &&
            token != TK_IT && token != TK_CAL)
            previous_ = token;
        return token;
    }
}

int plain_tex_reader::wide_characters(plain_tex_value* value) {
    // A lead byte at the end of the text has no trail byte: it reads as the end.
    if (pos_ + 1 >= text_.size()) return -1;
    if (previous_is_single_character()) {
        value->number = static_cast<unsigned char>(text_[pos_]) * 256 + static_cast<unsigned char>(text_[pos_ + 1]);
        pos_ += 2;
        return TK_WIDE_CHAR;
    }
    std::string bytes;
    while (pos_ + 1 < text_.size() && is_high(text_[pos_]) && bytes.size() + 2 <= k_max_token_bytes) {
        bytes.push_back(text_[pos_]);
        bytes.push_back(text_[pos_ + 1]);
        pos_ += 2;
        const std::size_t at = pos_;
        skip_blanks();
        if (pos_ >= text_.size() || !is_high(text_[pos_])) {
            pos_ = std::max(at, pos_);
            break;
        }
    }
    if (bytes.size() == 2) {
        value->number = static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
        return TK_WIDE_CHAR;
    }
    value->text = keep_text(bytes);
    return TK_WIDE_TEXT;
}

int plain_tex_reader::run(plain_tex_value* value, bool math) {
    // A run longer than a token holds goes on as the next token: the characters are the same.
    std::string bytes;
    while (bytes.size() < k_max_token_bytes) {
        skip_blanks();
        if (pos_ >= text_.size()) break;
        const char c = text_[pos_];
        if (is_high(c) || c == '$') break;
        if (math && (c == '&' || c == '\'' || c == '\\' || c == '^' || c == '_' || c == '{' || c == '}')) break;
        bytes.push_back(c);
        ++pos_;
    }
    if (bytes.empty()) return -1;
    if (bytes.size() == 1) {
        value->number = static_cast<unsigned char>(bytes[0]);
        return TK_CHAR;
    }
    value->text = keep_text(bytes);
    return TK_TEXT;
}

int plain_tex_reader::control_sequence(plain_tex_value* value) {
    if (pos_ + 1 >= text_.size()) {
        pending_error_ = {place_of(pos_), "a backslash ends the text"};
        return -1;
    }
    const char d = text_[pos_ + 1];
    switch (d) {
        case '$':
        case '&':
        case '\'':
        case '^':
        case '_':
        case '{':
        case '}':
        // "\%" too: the writer writes a typed percent sign so, since a bare one starts a comment.
        case '%':
            pos_ += 2;
            value->number = static_cast<unsigned char>(d);
            return TK_CHAR;
        default:
            break;
    }
    int space = 0;
    switch (d) {
        case ' ':
            space = TK_SPACE;
            break;
        case '!':
            space = TK_NEG_SPACE;
            break;
        case ',':
            space = TK_THINSPACE;
            break;
        case '0':
            space = TK_ZERO_SPACE;
            break;
        case '1':
            space = TK_ONE_SPACE;
            break;
        case ';':
            space = TK_THICKSPACE;
            break;
        case '>':
            space = TK_MEDSPACE;
            break;
        default:
            break;
    }
    if (space != 0) {
        pos_ += 2;
        return previous_is_large_op() ? k_no_token : space;
    }
    if (d == '\\') {
        pos_ += 2;
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
            return TK_MATH_CLOSE;
        }
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return TK_END_GROUP;
        }
        return TK_CR;
    }
    if (d == '|') {
        pos_ += 2;
        return previous_is_fence() ? TK_DVERT : TK_PARALLEL;
    }
    // A control word: the backslash and its letters, or the backslash alone before another byte.
    std::size_t end = pos_ + 1;
    while (end < text_.size() && is_letter(text_[end])) ++end;
    if (end >= text_.size()) {
        pending_error_ = {place_of(pos_), "a control word ends the text"};
        return -1;
    }
    const std::string_view word(text_.data() + pos_, end - pos_);
    if (word.size() == 1) {
        // A backslash before a byte no control sequence begins with names nothing the text can keep.
        const auto byte = static_cast<unsigned char>(d);
        char shown[40];
        std::snprintf(shown, sizeof shown, byte > 0x20 && byte < 0x7F ? "\"\\%c\"" : "a backslash before byte %u",
                      byte);
        pending_error_ = {place_of(pos_), std::string(shown) + " is no control sequence of Plain TeX"};
        return -1;
    }
    if (word.size() - 1 > k_max_token_bytes) {
        pending_error_ = {place_of(pos_),
                          "a control word longer than " + std::to_string(k_max_token_bytes) + " letters"};
        return -1;
    }
    pos_ = end;
    // What the writer has no form for keeps its content under this word, which the macro file defines as that
    // content (the word's name goes on to "_template"): the group after it reads as the content.
    if (word == "\\unsupported" && text_.compare(pos_, k_unsupported_tail.size(), k_unsupported_tail) == 0) {
        pos_ += k_unsupported_tail.size();
        return k_no_token;
    }
    const int kw = find_keyword(word);
    // The relation after a "\buildrel"'s "\over" is one sign: a word the dialect reads as a long arrow or a bar
    // between two groups is that sign there.
    if (kw >= 0 && relation_next_) {
        if (const int s = find_symbol(word); s >= 0) {
            value->number = s;
            return TK_SYMBOL;
        }
    }
    if (kw >= 0) return keyword(kw, value);
    const std::string_view name = word.substr(1);
    if (const int f = name.empty() ? -1 : find_function(name); f >= 0) {
        value->number = f;
        return TK_FUNCTION_NAME;
    }
    if (const int s = find_symbol(word); s >= 0) {
        if (previous_is_fence() && s == ceqn_symbol_Vert) return TK_DVERT;
        if (previous_is_fence() && s == ceqn_symbol_vert) return TK_VERT;
        value->number = s;
        return TK_SYMBOL;
    }
    if (const auto it = fonts_.find(std::string(name)); it != fonts_.end()) {
        value->text = keep_text(it->second);
        return TK_FONT_SWITCH;
    }
    value->text = keep_text(name);
    if (unknown_seen_.insert(std::string(name)).second) unknown_words_.emplace_back(name);
    return TK_PLAIN_WORD;
}

int plain_tex_reader::keyword(int token, plain_tex_value* value) {
    switch (token) {
        case TK_CR:
            skip_blanks();
            if (pos_ < text_.size() && text_[pos_] == '$') {
                ++pos_;
                if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
                return TK_MATH_CLOSE;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return TK_END_GROUP;
            }
            return TK_CR;
        case TK_MATRIX:
            return k_no_token;
        case TK_EQALIGN:
        case TK_STRUCT:
        case TK_SKEW:
        case TK_VFILL:
        case TK_TEXTSTYLE:
        case TK_DISPLAYLINES:
        case TK_DISPLAYSTYLE:
        case TK_EQALIGNNO:
        case TK_LEQALIGNNO:
            previous_ = token;
            return k_no_token;
        case TK_MATHSTYLE:
            pending_style_ |= 1;
            return token;
        case TK_FULLSTYLE:
        case TK_SCRIPTSTYLE:
        case TK_SCRIPTSCRIPTSTYLE:
        case TK_SYMBOLSTYLE:
        case TK_SCRIPTSYMBOLSTYLE:
            pending_style_ |= 2;
            return token;
        case TK_LIMITS:
            return previous_is_opening() ? TK_GROUP_LIMITS : token;
        case TK_NOLIMITS:
            return previous_is_opening() ? TK_GROUP_NOLIMITS : token;
        case TK_FONT:
            return define_font() ? k_no_token : -1;
        case TK_SIZE:
            return read_size(value) ? token : -1;
        case TK_RM:
            value->number = 1;
            return token;
        case TK_BF:
            value->number = 2;
            return token;
        case TK_IT:
            value->number = 4;
            return token;
        case TK_INT: {
            // "\int\!\!\!\int" is one token that counts its signs.
            int count = 1;
            for (;;) {
                skip_blanks();
                if (pos_ >= text_.size() || text_[pos_] != '\\') break;
                if (pos_ + 1 >= text_.size()) break;
                const char d = text_[pos_ + 1];
                if (d == ' ' || d == '!' || d == ',' || d == '0' || d == '1' || d == ';' || d == '>') {
                    pos_ += 2;
                    continue;
                }
                if (!is_letter(d)) break;
                std::size_t end = pos_ + 1;
                while (end < text_.size() && is_letter(text_[end])) ++end;
                if (end >= text_.size()) {
                    pending_error_ = {place_of(pos_), "a control word ends the text"};
                    return -1;
                }
                const int next = find_keyword(std::string_view(text_.data() + pos_, end - pos_));
                if (next == TK_INT) {
                    count = std::min(count + 1, 1000);
                } else if (next < TK_ZERO_SPACE || next > TK_NEG_SPACE) {
                    break;
                }
                pos_ = end;
            }
            value->number = count;
            return token;
        }
        case TK_THINSPACE:
        case TK_MEDSPACE:
        case TK_THICKSPACE:
        case TK_SPACE:
        case TK_QUAD:
        case TK_QQUAD:
            return previous_is_large_op() ? k_no_token : token;
        default:
            break;
    }
    if (!previous_is_fence()) {
        for (const delimiter_symbol& d : k_delimiter_symbols) {
            if (d.token == token) {
                value->number = d.symbol;
                return TK_SYMBOL;
            }
        }
    }
    return token;
}

bool plain_tex_reader::define_font() {
    const std::size_t at = pos_;
    skip_blanks();
    std::size_t end = pos_;
    if (end < text_.size() && text_[end] == '\\') {
        ++end;
        while (end < text_.size() && is_letter(text_[end])) ++end;
    }
    if (end <= pos_ + 1 || end - pos_ - 1 > k_max_token_bytes) {
        pending_error_ = {place_of(at), "\"\\font\" without the name it defines"};
        return false;
    }
    std::string name(text_.data() + pos_ + 1, end - pos_ - 1);
    pos_ = end;
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != '=') {
        pending_error_ = {place_of(at), "\"\\font\" without \"=\""};
        return false;
    }
    ++pos_;
    skip_blanks();
    // The face is quoted; a backslash keeps the next byte, and braces nest.
    if (pos_ >= text_.size() || text_[pos_] != '"') {
        pending_error_ = {place_of(at), "\"\\font\" without a quoted face name"};
        return false;
    }
    std::size_t i = pos_ + 1;
    int depth = 0;
    bool closed = false;
    for (; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '"' && depth == 0) {
            closed = true;
            break;
        }
    }
    if (!closed || i == pos_ + 1 || i - pos_ - 1 > k_max_token_bytes) {
        pending_error_ = {place_of(at), "\"\\font\" without a quoted face name"};
        return false;
    }
    std::string face(text_.data() + pos_ + 1, i - pos_ - 1);
    pos_ = i + 1;
    fonts_.emplace(std::move(name), std::move(face));
    return true;
}

bool plain_tex_reader::read_size(plain_tex_value* value) {
    const std::size_t at = pos_;
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == '=') {
        ++pos_;
        skip_blanks();
    }
    if (pos_ >= text_.size() || !(std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '+' ||
                                  text_[pos_] == '-' || text_[pos_] == '.')) {
        pending_error_ = {place_of(at), "\"\\size\" without a number"};
        return false;
    }
    bool negative = false;
    if (text_[pos_] == '-' || text_[pos_] == '+') negative = text_[pos_++] == '-';
    // Whole points, clamped: a longer number than a size can be does not overflow.
    double number = 0.0;
    bool fraction = false;
    double scale = 0.1;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
        const char c = text_[pos_++];
        if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            number = std::min(number * 10 + (c - '0'), 1e9);
        } else {
            number += (c - '0') * scale;
            scale /= 10;
        }
    }
    skip_blanks();
    for (const std::string_view unit : {"pt", "mm", "q", "in", "pica", "pc"}) {
        if (text_.compare(pos_, unit.size(), unit) == 0) {
            pos_ += unit.size();
            break;
        }
    }
    const double clamped = std::min(negative ? -number : number, static_cast<double>(k_max_point_size));
    value->number = static_cast<std::int32_t>(std::trunc(clamped));
    return true;
}

bool plain_tex_names_a_word(std::string_view control_word) {
    return find_keyword(control_word) >= 0 || find_symbol(control_word) >= 0;
}
