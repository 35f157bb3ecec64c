// The AsciiMath tokenizer: one element at a time from a position (aliases, bracket groups, symbols, commands with
// their arguments, quoted text, font prefixes, single characters), the array recogniser, and the element list of
// a whole text with its fraction numerators attached.
#include "convert/readers/asciimath/ml_asciimath.h"
#include "convert/xml/ml_xml.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_table_rows.h"
#include "convert/tree/ml_error.h"

#include "core/base/utf8.h"
#include "core/qvf/ceqn_import_mgr.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr int kNotAsciiMath = 17;

struct Command {
    const char* word;
    int arguments;
    int kind;
};

// Searched in this order; the first word that begins at the position wins.
constexpr Command kCommands[] = {
    {"stackrel", 2, CMlAsciiMath::kStackrel},   {"sqrt", 1, CMlAsciiMath::kRoot},
    {"root", 2, CMlAsciiMath::kRoot},           {"^", 1, CMlAsciiMath::kSuperscript},
    {"_", 1, CMlAsciiMath::kSubscript},         {"bar", 1, CMlAsciiMath::kAccent},
    {"ul", 1, CMlAsciiMath::kUnderLine},        {"hat", 1, CMlAsciiMath::kAccent},
    {"vec", 1, CMlAsciiMath::kAccent},          {"dot", 1, CMlAsciiMath::kAccent},
    {"ddot", 1, CMlAsciiMath::kAccent},         {"dddot", 1, CMlAsciiMath::kAccent},
    {"//", 1, CMlAsciiMath::kSmallFraction},    {"/", 1, CMlAsciiMath::kFraction},
    {"\\ ", 0, CMlAsciiMath::kSpace},           {"quad", 0, CMlAsciiMath::kSpace},
    {"qquad", 0, CMlAsciiMath::kSpace},         {"and", 0, CMlAsciiMath::kSpacedWord},
    {"or", 0, CMlAsciiMath::kSpacedWord},       {"if", 0, CMlAsciiMath::kSpacedWord},
    {"sinh", 0, CMlAsciiMath::kFunctionWord},   {"cosh", 0, CMlAsciiMath::kFunctionWord},
    {"tanh", 0, CMlAsciiMath::kFunctionWord},   {"sin", 0, CMlAsciiMath::kFunctionWord},
    {"cos", 0, CMlAsciiMath::kFunctionWord},    {"tan", 0, CMlAsciiMath::kFunctionWord},
    {"csc", 0, CMlAsciiMath::kFunctionWord},    {"sec", 0, CMlAsciiMath::kFunctionWord},
    {"cot", 0, CMlAsciiMath::kFunctionWord},    {"log", 0, CMlAsciiMath::kFunctionWord},
    {"ln", 0, CMlAsciiMath::kFunctionWord},     {"det", 0, CMlAsciiMath::kFunctionWord},
    {"dim", 0, CMlAsciiMath::kFunctionWord},    {"lim", 0, CMlAsciiMath::kFunctionWord},
    {"mod", 0, CMlAsciiMath::kFunctionWord},    {"gcd", 0, CMlAsciiMath::kFunctionWord},
    {"lcm", 0, CMlAsciiMath::kFunctionWord},    {"Lim", 0, CMlAsciiMath::kFunctionWord},
    {"min", 0, CMlAsciiMath::kFunctionWord},    {"max", 0, CMlAsciiMath::kFunctionWord},
    {"text", 1, CMlAsciiMath::kQuotedWord},     {"abs", 1, CMlAsciiMath::kFencedFunction},
    {"norm", 1, CMlAsciiMath::kFencedFunction}, {"floor", 1, CMlAsciiMath::kFencedFunction},
    {"ceil", 1, CMlAsciiMath::kFencedFunction}, {"enspace", 0, CMlAsciiMath::kSpace},
    {"mbox", 1, CMlAsciiMath::kQuotedWord},     {"Sinh", 0, CMlAsciiMath::kFunctionWord},
    {"Cosh", 0, CMlAsciiMath::kFunctionWord},   {"Tanh", 0, CMlAsciiMath::kFunctionWord},
    {"Sin", 0, CMlAsciiMath::kFunctionWord},    {"Cos", 0, CMlAsciiMath::kFunctionWord},
    {"Tan", 0, CMlAsciiMath::kFunctionWord},    {"Csc", 0, CMlAsciiMath::kFunctionWord},
    {"Sec", 0, CMlAsciiMath::kFunctionWord},    {"Cot", 0, CMlAsciiMath::kFunctionWord},
    {"Log", 0, CMlAsciiMath::kFunctionWord},    {"Ln", 0, CMlAsciiMath::kFunctionWord},
};

// Lines, braces and accents over or under their argument, and a text set over or under another. Asked before
// the symbol table, whose names of the braces alone ("obrace") they begin with; a word must end where the
// command does, so that "tildex" stays letters as it was.
constexpr Command kDecorations[] = {
    {"overline", 1, CMlAsciiMath::kAccent},      {"overbrace", 1, CMlAsciiMath::kUnderLine},
    {"underbrace", 1, CMlAsciiMath::kUnderLine}, {"obrace", 1, CMlAsciiMath::kUnderLine},
    {"ubrace", 1, CMlAsciiMath::kUnderLine},     {"overparen", 1, CMlAsciiMath::kUnderLine},
    {"overarc", 1, CMlAsciiMath::kUnderLine},    {"tilde", 1, CMlAsciiMath::kAccent},
    {"overset", 2, CMlAsciiMath::kOverUnderSet}, {"underset", 2, CMlAsciiMath::kOverUnderSet},
};

struct Alias {
    const char* alias;
    const char* word;
};

// Tried in this order; the first that stands at the position as a whole token is replaced by its word.
constexpr Alias kAliases[] = {
    {"nnn", "bigcap"}, {"uuu", "bigcup"}, {"nn", "cap"},    {"uu", "cup"},    {"times", "xx"},
    {"->", "rarr"},    {"<-", "larr"},    {"|->", "brarr"}, {">->", "trarr"}, {"...", "ldots"},
    {"CC", "bbbC"},    {"NN", "bbbN"},    {"QQ", "bbbQ"},   {"RR", "bbbR"},   {"ZZ", "bbbZ"},
    {"<=>", "hArr"},   {"=>", "rArr"},    {">=", "ge"},     {"<=", "le"},     {"to", "rarr"},
};

constexpr const char* kOpeners[] = {"{:",       "(:",  "(",  "[", "{",        "langle",   "lfloor",
                                    "lceiling", "|__", "|~", "|", "ulcorner", "llcorner", "<<"};
constexpr const char* kClosers[] = {":}",       ":)",  ")",  "]", "}",        "rangle",   "rfloor",
                                    "rceiling", "__|", "~|", "|", "urcorner", "lrcorner", ">>"};
constexpr const char* kBar = "|";
// What an opening word that finds no closing word stands for alone: a bar is the divides sign (as in
// {x in RR | x > 0}); the left angle its character.
constexpr std::pair<const char*, const char*> kLoneOpeners[] = {
    {"|", "\xE2\x88\xA3"}, {"langle", "\xE2\x8C\xA9"}, {"<<", "\xE2\x8C\xA9"}};
// A right angle's word where no group is open (the group's scan takes every closing word that ends one) is the
// right angle bracket, the symbol the table names rangle (U+27E9): no symbol holds the older U+232A, which the
// editor's faces do not draw. Without this, rangle read as r and the angle sign, :) and >> as their characters.
constexpr std::pair<const char*, const char*> kLoneClosers[] = {
    {"rangle", "\xE2\x9F\xA9"}, {":)", "\xE2\x9F\xA9"}, {">>", "\xE2\x9F\xA9"}};
// The corner brackets' words: the editor has neither a fence nor a sign for them. Alone they are one lost element
// each, listed, rather than "ul" under "corner" or the letters of "urcorner".
constexpr const char* kCornerWords[] = {"ulcorner", "urcorner", "llcorner", "lrcorner"};

struct FontPrefix {
    const char* prefix;
    int face;   // the face it sets, or unset
    int style;  // the letter style it sets, or unset
};

// The longer prefixes first: "bbsf" is bold sans-serif, not bold with the operand "sf".
constexpr FontPrefix kFontPrefixes[] = {
    {"bbsfit", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic, CMlAttribute::kStyleSansSerif},
    {"bbcc", CMlAttribute::kFaceBold, CMlAttribute::kStyleScript},
    {"bbsf", CMlAttribute::kFaceBold, CMlAttribute::kStyleSansSerif},
    {"bbit", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic, CMlAttribute::kUnset},
    {"sfit", CMlAttribute::kFaceItalic, CMlAttribute::kStyleSansSerif},
    {"bold", CMlAttribute::kFaceBold, CMlAttribute::kUnset},
    {"bbb", CMlAttribute::kUnset, CMlAttribute::kStyleDoubleStruck},
    {"bb", CMlAttribute::kFaceBold, CMlAttribute::kUnset},
    {"cc", CMlAttribute::kUnset, CMlAttribute::kStyleScript},
    {"tt", CMlAttribute::kUnset, CMlAttribute::kStyleMonospace},
    {"fr", CMlAttribute::kUnset, CMlAttribute::kStyleFraktur},
    {"sf", CMlAttribute::kUnset, CMlAttribute::kStyleSansSerif},
};

constexpr char kQuote = '"';
// A hyphen standing alone is the minus sign (U+2212), as AsciiMath's reference and the LaTeX and spoken-text
// readers read it: a - b is a − b, drawn long, not a hyphen. Words in quotes keep their hyphens.
constexpr char kHyphen = '-';
constexpr const char* kMinusSign = "\xE2\x88\x92";

bool At(std::string_view text, std::size_t pos, std::string_view word) {
    return text.size() - std::min(pos, text.size()) >= word.size() && text.compare(pos, word.size(), word) == 0;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsPrintable(char c) { return c >= 33 && c <= 126; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }

// The symbol table's AsciiMath names by their first byte, longest first and, among names of one length, in table
// order: the first that stands at a position is the longest, as a scan of the whole table finds it. Every element
// of a text asks, and the table has hundreds of rows.
struct SymbolName {
    std::string_view name;
    int id;
};
using SymbolIndex = std::array<std::vector<SymbolName>, 256>;

const SymbolIndex& AsciiMathSymbols() {
    static const SymbolIndex index = [] {
        SymbolIndex built;
        for (const CMlSymbolRow& row : cml_symbol_table()) {
            if (row.asciimath == nullptr || row.asciimath[0] == '\0') continue;
            built[static_cast<unsigned char>(row.asciimath[0])].push_back({row.asciimath, row.id});
        }
        for (auto& names : built)
            std::stable_sort(names.begin(), names.end(),
                             [](const SymbolName& a, const SymbolName& b) { return a.name.size() > b.name.size(); });
        return built;
    }();
    return index;
}

const SymbolName* SymbolAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return nullptr;
    for (const SymbolName& symbol : AsciiMathSymbols()[static_cast<unsigned char>(text[pos])])
        if (At(text, pos, symbol.name)) return &symbol;
    return nullptr;
}

// AsciiMath's own symbol words (its symbol list, with the TeX names it reads too) by their first byte, longest
// first: the words of characters that the symbol table gives no AsciiMath name ("ge", "approx", "emptyset").
using WordIndex = std::array<std::vector<const CMlAsciiMathWordRow*>, 256>;

const WordIndex& AsciiMathWords() {
    static const WordIndex index = [] {
        WordIndex built;
        for (const CMlAsciiMathWordRow& row : cml_asciimath_word_table())
            built[static_cast<unsigned char>(row.word[0])].push_back(&row);
        for (auto& words : built)
            std::stable_sort(words.begin(), words.end(),
                             [](const CMlAsciiMathWordRow* a, const CMlAsciiMathWordRow* b) {
                                 return std::strlen(a->word) > std::strlen(b->word);
                             });
        return built;
    }();
    return index;
}

const CMlAsciiMathWordRow* WordAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return nullptr;
    for (const CMlAsciiMathWordRow* row : AsciiMathWords()[static_cast<unsigned char>(text[pos])])
        if (At(text, pos, row->word)) return row;
    return nullptr;
}

// Whether the alias stands at pos as a token of its own: a word of letters must not run on into more letters
// ("to" is an arrow, "top" is no "rarrp").
bool AliasAt(std::string_view text, std::size_t pos, std::string_view alias) {
    if (!At(text, pos, alias)) return false;
    if (!IsLetter(alias.back())) return true;
    const std::size_t after = pos + alias.size();
    if (after < text.size() && IsLetter(text[after])) return false;
    return pos == 0 || !IsLetter(text[pos - 1]);
}

// Whether the reader knows the word an alias stands for: a rewrite to a word it does not know ("nn" to "cap",
// which the symbol table has no name for) would turn a symbol it knows into letters.
bool AliasWordKnown(const Alias& alias) {
    const std::string_view word = alias.word;
    if (word.rfind("bbb", 0) == 0) return true;
    const SymbolName* symbol = SymbolAt(word, 0);
    if (symbol != nullptr && symbol->name.size() == word.size()) return true;
    const CMlAsciiMathWordRow* listed = WordAt(word, 0);
    if (listed != nullptr && std::strlen(listed->word) == word.size()) return true;
    for (const Command& command : kCommands)
        if (word == command.word) return true;
    return false;
}

int OpenerAt(std::string_view text, std::size_t pos) {
    for (std::size_t i = 0; i < std::size(kOpeners); ++i)
        if (At(text, pos, kOpeners[i])) return static_cast<int>(i);
    return -1;
}

int CloserAt(std::string_view text, std::size_t pos) {
    for (std::size_t i = 0; i < std::size(kClosers); ++i)
        if (At(text, pos, kClosers[i])) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool CMlAsciiMath::Deeper(const char* context) {
    too_deep_ = true;
    cml_report_error(kNotAsciiMath, std::string("CMlAsciiMath::") + context + ": nested deeper than " +
                                        std::to_string(ceqn_qvf_max_nesting));
    return false;
}

bool CMlAsciiMath::FindGroupEnd(const std::string& text, std::size_t inner, std::size_t& close_at, int& closer,
                                bool bar_group) {
    int depth = 0;
    std::size_t pos = inner;
    while (pos < text.size()) {
        const int c = CloserAt(text, pos);
        if (c >= 0 && std::strcmp(kClosers[c], kBar) == 0 && OpenerAt(text, pos) == c) {
            // A plain bar ends only a group that a bar opened: inside another group it is a bar of its own
            // (|x| in a matrix's cell, the divides sign in a set), which neither opens nor closes.
            if (depth == 0 && bar_group) {
                close_at = pos;
                closer = c;
                return true;
            }
            ++pos;
            continue;
        }
        if (c >= 0) {
            if (depth == 0) {
                close_at = pos;
                closer = c;
                return true;
            }
            --depth;
            pos += std::strlen(kClosers[c]);
            continue;
        }
        const int o = OpenerAt(text, pos);
        if (o >= 0) {
            // Groups inside groups are read again, one text inside the other: deeper than the editor nests
            // equations is refused here, in one pass, rather than after reading every level.
            if (++depth + depth_ >= ceqn_qvf_max_nesting) return Deeper("GetNextElement");
            pos += std::strlen(kOpeners[o]);
            continue;
        }
        ++pos;
    }
    return false;
}

bool CMlAsciiMath::GetNextElement(std::string& text, std::size_t& pos, asciimath_element& element, bool argument_mode) {
    const std::size_t start = pos;
    skip_blank_chars(text, pos);
    if (pos >= text.size()) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::GetNextElement");
        return false;
    }
    // Elements are counted as they are cut, so that a text of more than one equation holds is refused before
    // its element lists and tree take many times its size.
    if (++elements_read_ > ceqn_qvf_max_nodes) {
        too_deep_ = true;
        cml_report_past_the_bound(kNotAsciiMath, "CMlAsciiMath::GetNextElement: more than " +
                                                     std::to_string(ceqn_qvf_max_nodes) +
                                                     " elements, the most one equation holds");
        return false;
    }
    for (const Alias& alias : kAliases) {
        if (!AliasAt(text, pos, alias.alias) || !AliasWordKnown(alias)) continue;
        // A longer word standing there is read whole: ->> is the two-headed arrow, not the arrow of -> and >.
        const std::size_t length = std::strlen(alias.alias);
        const SymbolName* symbol = SymbolAt(text, pos);
        const CMlAsciiMathWordRow* word = WordAt(text, pos);
        if ((symbol != nullptr && symbol->name.size() > length) ||
            (word != nullptr && std::strlen(word->word) > length))
            continue;
        text.replace(pos, length, alias.word);
        break;
    }
    const auto finish = [&](int kind) {
        element.kind = kind;
        element.source = text.substr(start, pos - start);
        return true;
    };

    // A bracket group. A symbol name that begins with a bar and is longer than it ("|><|", "|--") is that
    // symbol.
    int opener = OpenerAt(text, pos);
    const bool bar = opener >= 0 && std::strcmp(kOpeners[opener], kBar) == 0;
    if (const SymbolName* name = bar ? SymbolAt(text, pos) : nullptr; name != nullptr && name->name.size() > 1)
        opener = -1;
    if (opener >= 0) {
        const std::size_t inner = pos + std::strlen(kOpeners[opener]);
        std::size_t close_at = 0;
        int closer = -1;
        if (FindGroupEnd(text, inner, close_at, closer, bar)) {
            std::string content = text.substr(inner, close_at - inner);
            pos = close_at + std::strlen(kClosers[closer]);
            if (argument_mode && std::strcmp(kOpeners[opener], "(") == 0 && std::strcmp(kClosers[closer], ")") == 0) {
                element.kind = kArgument;
                element.text = content;
                element.source = std::move(content);
                return true;
            }
            element.text = content;
            element.delimiters = {kOpeners[opener], kClosers[closer]};
            element.arguments = {std::move(content)};
            return finish(kGroup);
        }
        if (too_deep_) return false;
        for (const auto& [word, character] : kLoneOpeners) {
            if (std::strcmp(kOpeners[opener], word) != 0) continue;
            element.text = character;
            pos = inner;
            return finish(kText);
        }
    }

    for (const auto& [word, character] : kLoneClosers) {
        if (!At(text, pos, word)) continue;
        element.text = character;
        pos += std::strlen(word);
        return finish(kText);
    }
    for (const char* word : kCornerWords) {
        if (!At(text, pos, word)) continue;
        element.text = word;
        pos += std::strlen(word);
        return finish(kLostBracket);
    }

    for (const Command& command : kDecorations) {
        const std::size_t length = std::strlen(command.word);
        if (!At(text, pos, command.word) || (pos + length < text.size() && IsLetter(text[pos + length]))) continue;
        pos += length;
        element.text = command.word;
        return ReadArguments(text, pos, command.arguments, command.kind, element) && finish(command.kind);
    }

    const SymbolName* symbol = SymbolAt(text, pos);
    if (const CMlAsciiMathWordRow* word = WordAt(text, pos)) {
        // A word of AsciiMath's list that is longer than the symbol table's name and every command standing
        // there is the character it names; a large operator keeps the name its table reads it by.
        const std::size_t length = std::strlen(word->word);
        const bool longer = symbol == nullptr || length > symbol->name.size();
        const bool command = std::any_of(std::begin(kCommands), std::end(kCommands), [&](const Command& c) {
            return std::strlen(c.word) >= length && At(text, pos, c.word);
        });
        if (longer && !command) {
            pos += length;
            char32_t code = 0;
            utf8_decode(word->text, 0, code);
            if (word->large_operator) {
                const int32_t id = cml_symbol_id_by_unicode(static_cast<int32_t>(code));
                for (const CMlBigopRow& row : cml_bigop_table()) {
                    if (row.id != id || std::strcmp(row.asciimath, "?") == 0) continue;
                    element.text = row.asciimath;
                    return finish(kSymbol);
                }
            }
            element.text = word->text;
            return finish(kText);
        }
    }
    if (symbol != nullptr) {
        element.text = symbol->name;
        pos += symbol->name.size();
        return finish(kSymbol);
    }

    for (const Command& command : kCommands) {
        if (!At(text, pos, command.word)) continue;
        element.text = command.word;
        pos += std::strlen(command.word);
        if (!ReadArguments(text, pos, command.arguments, command.kind, element)) return false;
        // A fraction marker without a denominator is the slash it shows, one slash for either marker.
        if ((command.kind == kFraction || command.kind == kSmallFraction) && element.arguments.empty()) {
            element.text = "/";
            return finish(kText);
        }
        return finish(command.kind);
    }

    if (ReadQuotedText(text, pos, element)) {
        element.arguments = {element.text};
        return finish(kQuotedWord);
    }
    if (ReadFontPrefix(text, pos, element)) return finish(element.kind == kStyled ? kStyled : kText);

    // A command's argument that is a number is the whole number, digits with a decimal point between them: "ceil
    // 5.2" is the ceiling of 5.2 and "x^23" x to the 23rd, as AsciiMath reads numbers. The argument is read again
    // as elements into its box, a character each, so the equation holds the same characters as before.
    if (argument_mode && IsDigit(text[pos])) {
        std::size_t end = pos;
        while (end < text.size() && IsDigit(text[end])) ++end;
        if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
            ++end;
            while (end < text.size() && IsDigit(text[end])) ++end;
        }
        element.text = text.substr(pos, end - pos);
        pos = end;
        return finish(kText);
    }

    if (IsPrintable(text[pos])) {
        element.text = text[pos] == kHyphen ? std::string(kMinusSign) : text.substr(pos, 1);
        ++pos;
        return finish(kText);
    }
    // A character outside ASCII, written as itself: one UTF-8 character is one element, as one letter is ("αβ" is
    // two characters, "ℏ)" the character and the parenthesis). A byte that begins none stands alone.
    char32_t code = 0;
    const std::size_t length = std::max<std::size_t>(utf8_decode(text, pos, code), 1);
    element.text = text.substr(pos, length);
    pos += length;
    return finish(kText);
}

bool CMlAsciiMath::ReadArguments(std::string& text, std::size_t& pos, int count, int kind, asciimath_element& element) {
    if (count == 0) return true;
    // Each argument is an element of its own, which may be a command with arguments in turn.
    if (depth_ + 1 >= ceqn_qvf_max_nesting) return Deeper("GetNextElement");
    ++depth_;
    bool read = true;
    for (int i = 0; i < count && read; ++i) {
        asciimath_element argument;
        argument.attribute = element.attribute;
        std::size_t at = pos;
        skip_blank_chars(text, at);
        // A command that ends the text has empty arguments rather than vanishing with its error; a fraction
        // marker has none, and shows as its slash.
        if (at >= text.size()) {
            if (kind != kFraction && kind != kSmallFraction) element.arguments.emplace_back();
            continue;
        }
        read = GetNextElement(text, pos, argument, true);
        if (read) element.arguments.push_back(std::move(argument.source));
    }
    --depth_;
    return read;
}

bool CMlAsciiMath::ReadQuotedText(const std::string& text, std::size_t& pos, asciimath_element& element) {
    if (text[pos] != kQuote) return false;
    const std::size_t close = text.find(kQuote, pos + 1);
    if (close == std::string::npos) return false;
    element.text = text.substr(pos + 1, close - pos - 1);
    element.attribute.face = CMlAttribute::kFacePlain;
    element.attribute.present = true;
    pos = close + 1;
    return true;
}

bool CMlAsciiMath::ReadFontPrefix(std::string& text, std::size_t& pos, asciimath_element& element) {
    for (const FontPrefix& prefix : kFontPrefixes) {
        if (!At(text, pos, prefix.prefix)) continue;
        std::size_t after = pos + std::strlen(prefix.prefix);
        CMlAttribute attribute = element.attribute;
        if (prefix.face != CMlAttribute::kUnset) attribute.face = prefix.face;
        if (prefix.style != CMlAttribute::kUnset) attribute.style = prefix.style;
        attribute.present = true;
        bool bracketed = false;
        std::string operand = GetAttributeModifee(text, after, bracketed);
        if (too_deep_) return false;
        if (operand.empty()) {
            // No operand: the prefix's letters are read as the text they are, from after the prefix on.
            return false;
        }
        // A bracketed operand is a text of its own, read as elements in the prefix's style: its symbol words
        // and functions are what they are outside it ("bb(phi x)" is a bold phi and x).
        if (bracketed) element.kind = kStyled;
        element.text = std::move(operand);
        element.attribute = attribute;
        pos = after;
        return true;
    }
    return false;
}

std::string CMlAsciiMath::GetAttributeModifee(const std::string& text, std::size_t& pos, bool& bracketed) {
    bracketed = false;
    std::size_t at = pos;
    skip_blank_chars(text, at);
    if (at >= text.size()) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::GetAttributeModifee");
        return {};
    }
    const int opener = OpenerAt(text, at);
    if (opener >= 0) {
        const std::size_t inner = at + std::strlen(kOpeners[opener]);
        std::size_t close_at = 0;
        int closer = -1;
        if (FindGroupEnd(text, inner, close_at, closer, std::strcmp(kOpeners[opener], kBar) == 0)) {
            pos = close_at + std::strlen(kClosers[closer]);
            bracketed = true;
            return text.substr(inner, close_at - inner);
        }
        if (too_deep_) return {};
    }
    if (text[at] == kQuote) {
        const std::size_t close = text.find(kQuote, at + 1);
        if (close != std::string::npos) {
            // Quoted text under a prefix keeps the prefix's face ("bb\"AB\"" is bold): the quotes only hold
            // the letters together.
            pos = close + 1;
            return text.substr(at + 1, close - at - 1);
        }
    }
    if (IsPrintable(text[at])) {
        // A letter right after the prefix that runs on into more letters makes a word, not an operand: "frac"
        // is the letters f, r, a, c, while "bbbC" (which "CC" becomes) is a double-struck C.
        if (at == pos && IsLetter(text[at]) && at + 1 < text.size() && IsLetter(text[at + 1])) return {};
        pos = at + 1;
        return text.substr(at, 1);
    }
    return {};
}

bool CMlAsciiMath::ReadArrayRows(const std::string& text, char opening, char closing, asciimath_element& element) {
    std::vector<std::string> cells;
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::size_t pos = 0;
    const auto fail = [&] {
        element.arguments.clear();
        return false;
    };
    while (true) {
        skip_blank_chars(text, pos);
        if (pos >= text.size() || text[pos] != opening) return fail();
        ++pos;
        std::size_t cell_start = pos;
        int depth = 0;
        std::size_t row_cells = 0;
        bool closed = false;
        for (; pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == opening) {
                ++depth;
            } else if (c == closing) {
                if (depth == 0) {
                    closed = true;
                    break;
                }
                --depth;
            } else if ((c == ',' || c == ';') && depth == 0) {
                cells.push_back(text.substr(cell_start, pos - cell_start));
                ++row_cells;
                cell_start = pos + 1;
            }
        }
        if (!closed) return fail();
        cells.push_back(text.substr(cell_start, pos - cell_start));
        ++row_cells;
        ++pos;
        if (rows == 0) columns = row_cells;
        if (row_cells != columns) return fail();
        ++rows;
        skip_blank_chars(text, pos);
        if (pos >= text.size()) break;
        if (text[pos] != ',' && text[pos] != ';') return fail();
        ++pos;
    }
    // A column whose every cell is a bar alone is the rule between the columns beside it ([(a,|,b),(c,|,d)]):
    // the rule goes right of the column before it, which the first column has none of.
    std::string rules(columns, '0');
    for (std::size_t c = columns; c-- > 1;) {
        bool bars = true;
        for (std::size_t r = 0; r < rows && bars; ++r) bars = TrimBlanks(cells[r * columns + c]) == kBar;
        if (!bars) continue;
        rules[c - 1] = '1';
        rules.erase(c, 1);
        for (std::size_t r = rows; r-- > 0;) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(r * columns + c));
        --columns;
    }
    element.kind = kArray;
    element.source = text;
    element.text.clear();
    element.delimiters = {std::to_string(rows), std::to_string(columns), std::move(rules)};
    element.arguments = std::move(cells);
    return true;
}

std::string CMlAsciiMath::TrimBlanks(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin])) ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string CMlAsciiMath::StripOuterBrackets(const std::string& text, std::size_t& end) {
    end = std::string::npos;
    if (text.empty() || text[0] != '(') return text;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
            end = i;
            break;
        }
    }
    if (end != text.size() - 1) return text;
    return text.substr(1, text.size() - 2);
}

std::vector<asciimath_element> CMlAsciiMath::GetElements(const std::string& text, const CMlAttribute& attribute,
                                                         bool argument_mode, bool array_mode) {
    std::vector<asciimath_element> elements;
    if (array_mode) {
        static constexpr std::pair<char, char> kRowBrackets[] = {{'(', ')'}, {'[', ']'}, {'<', '>'}};
        for (const auto& [opening, closing] : kRowBrackets) {
            asciimath_element array;
            array.attribute = attribute;
            if (ReadArrayRows(text, opening, closing, array)) {
                elements.push_back(std::move(array));
                return elements;
            }
        }
    }
    std::string working = text;
    std::size_t pos = 0;
    while (pos < working.size()) {
        asciimath_element element;
        element.attribute = attribute;
        if (!GetNextElement(working, pos, element, argument_mode)) break;
        elements.push_back(std::move(element));
    }
    if (frame_.GetSettings().asciimath_option == 1)
        std::erase_if(elements, [](const asciimath_element& element) { return element.text == "*"; });
    if (elements.empty()) {
        asciimath_element empty;
        empty.kind = kEmpty;
        empty.attribute = attribute;
        elements.push_back(std::move(empty));
    }
    // The element before a fraction marker is its numerator; after script markers, the base and its scripts are;
    // after a parenthesised argument of a function (sin, log, and f and g, which AsciiMath reads as functions),
    // the function with its scripts and the argument are: "sin^2(x)/5" has the numerator sin^2(x).
    const auto is_script = [](const asciimath_element& e) { return e.kind == kSubscript || e.kind == kSuperscript; };
    const auto is_function = [](const asciimath_element& e) {
        static constexpr std::string_view kNoArgument[] = {"and", "or",  "if",  "lim", "Lim",
                                                           "min", "max", "mod", "det", "dim"};
        if (e.kind == kFunctionWord)
            return std::find(std::begin(kNoArgument), std::end(kNoArgument), e.text) == std::end(kNoArgument);
        return e.kind == kText && (e.text == "f" || e.text == "g");
    };
    const auto base_of = [&](std::size_t at) {
        for (int scripts = 0; scripts < 2 && at >= 1 && is_script(elements[at]); ++scripts) --at;
        return at;
    };
    for (std::size_t i = 1; i < elements.size(); ++i) {
        asciimath_element& marker = elements[i];
        if (marker.kind != kFraction && marker.kind != kSmallFraction) continue;
        std::size_t first = base_of(i - 1);
        const asciimath_element& before = elements[i - 1];
        if (first == i - 1 && i >= 2 && before.kind == kGroup && before.delimiters.size() == 2 &&
            before.delimiters[0] == "(" && before.delimiters[1] == ")") {
            const std::size_t function = base_of(i - 2);
            if (is_function(elements[function])) first = function;
        }
        std::string taken;
        for (std::size_t k = first; k < i; ++k) {
            taken += elements[k].source;
            elements[k].kind = kEmpty;
        }
        std::string numerator = taken;
        if (first == i - 1) {
            const std::string trimmed = TrimBlanks(numerator);
            std::size_t end = 0;
            const std::string inner = StripOuterBrackets(trimmed, end);
            if (end != std::string::npos && end + 1 == trimmed.size()) numerator = TrimBlanks(inner);
        }
        marker.arguments.push_back(std::move(numerator));
        // The fraction stands for its numerator too, so that a fraction after it ("a/b/c") takes the whole of it
        // as its numerator instead of losing the first one.
        marker.source = taken + marker.source;
    }
    return elements;
}
