// The LaTeX element reader: reads a text into nodes under a parent, dispatching each token to the reader of its
// construct; and the leaves: characters, symbols, function names, fonts, colours and spaces.
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/latex/ml_latex_tables.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/top/ml_preference.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kIllegalLatex = 8;
constexpr int kPlatformWindows = 0;
constexpr const char* kIgnored = "The Command was ignored";

// Style slots: what text of each kind looks like when nothing else is said.
constexpr int kSlotText = 7;

constexpr int kNegativeThinSpace = -55;
// The version from which script pairs are templates of their own.
constexpr int kScriptTemplatesVersion = 510;

// Handlers of the command tables.
enum Handler : int {
    kFraction = 2,
    kFBox = 3,
    kRoot = 4,
    kCubeRoot = 5,
    kFourthRoot = 6,
    kUnderOver = 7,
    kUnderOverArrow = 8,
    kAccent = 9,
    kOAlign = 12,
    kStackrel = 13,
    kFunctionName = 14,
    kModulo = 15,
    kNegativeSpace = 16,
    kFixedSpace = 17,
    kLengthSpace = 18,
    kFence = 19,
    kArray = 20,
    kVerbatim = 21,
    kBuildrel = 22,
    kMBox = 26,
    kFont = 28,
    kColor = 29,
    kPhantom = 30,
    kOperatorName = 31,
    kKern = 33,
    kOOAlign = 35,
    kHBox = 36,
    kHBoxTo = 37,
    kRLap = 38,
    kRaise = 39,
    kLower = 40,
    kRaiseBox = 41,
    kMakeBox = 42,
    kSmash = 43,
    kRule = 44,
    kFBoxSep = 45,
    kLabel = 46,
    kDisplayStyle = 47,
    kGathered = 48,
    kAlign = 49,
    kMatrix = 50,
    kLongArrow = 51,
    kUnderOverSet = 52,
    kText = 53,
    kInfix = 54,
    kFill = 56,
    kSizedDelimiter = 57,
    kCharacterCommand = 58,
    kBinomial = 59,
    kNamedOperator = 60,
};

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "\operatorname*" and "\operatornamewithlimits" take their limits below and above, as "\mathop" does.
bool TakesLimits(const latex_token& token) { return token.kind == kNamedOperator && token.text != "\\operatorname"; }

// The code point of the UTF-8 character at pos, and its length; U+FFFD, one byte long, where no well-formed
// sequence starts (an overlong form, a surrogate or a value beyond Unicode is malformed too).
char32_t DecodeUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
    char32_t code = 0;
    length = utf8_decode(text, pos, code);
    if (length != 0) return code;
    length = 1;
    return utf8_replacement_char;
}

// A length in space units, clamped to what an int holds.
int ToSpaceUnits(std::string_view number, std::string_view unit) {
    const double value = std::strtod(std::string(number).c_str(), nullptr) * cml_latex_unit_factor(unit);
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(
        std::clamp(std::trunc(value), static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

// The leading decimal number of a text ("0.5" and " 128" and "-3").
double LeadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    return (end == begin || !std::isfinite(value)) ? 0 : value;
}

// The symbol of an ASCII character that is an operator ("+", "="), else -1: the table is asked once for each.
int OperatorSymbol(unsigned char c) {
    static const std::array<int, 128> kSymbols = [] {
        std::array<int, 128> symbols{};
        for (std::size_t i = 0; i < symbols.size(); ++i)
            symbols[i] = cml_symbol_id_by_operator(std::string(1, static_cast<char>(i)));
        return symbols;
    }();
    return c < kSymbols.size() ? kSymbols[c] : -1;
}

// The symbol of a character, remembered on this thread: the symbol table is searched row by row, and a text
// uses few characters beyond ASCII, each many times.
int SymbolOfCharacter(char32_t code) {
    thread_local std::unordered_map<char32_t, int> known;
    const auto found = known.find(code);
    if (found != known.end()) return found->second;
    const int id = cml_symbol_id_by_unicode(static_cast<int32_t>(code));
    known.emplace(code, id);
    return id;
}

// The control words ReadStyleCommand reads: LaTeX's size commands, the math styles and the old font switches.
bool IsStyleWord(std::string_view word) {
    static constexpr std::string_view kWords[] = {
        "\\tiny",        "\\scriptsize", "\\footnotesize", "\\small", "\\normalsize",        "\\large",
        "\\Large",       "\\LARGE",      "\\huge",         "\\Huge",  "\\displaystyle",      "\\textstyle",
        "\\scriptstyle", "\\boldmath",   "\\bf",           "\\it",    "\\scriptscriptstyle", "\\rm",
        "\\sf",          "\\tt",         "\\sl",           "\\em",
    };
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

int Channel(double value) { return static_cast<int>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

bool CMlLatex::HasNudges() const {
    return !((Platform() == kPlatformWindows && Version() < 370) ||
             (Platform() != kPlatformWindows && Version() < 570));
}

bool CMlLatex::HasStyledLetters() const {
    return (Platform() == kPlatformWindows && Version() >= 372) || (Platform() != kPlatformWindows && Version() >= 585);
}

void CMlLatex::Warn(std::string_view subject) { cml_add_warning(std::string(subject), kIgnored); }

void CMlLatex::NoteFailure(std::string_view text, std::size_t pos) {
    if (failure_noted_) return;
    failure_noted_ = true;
    failed_text_ = text;
    failed_at_ = pos;
    failed_place_ = text.data() + std::min(pos, text.size());
}

bool CMlLatex::ReadElements(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                            bool clear_space, bool alone) {
    if (depth_ >= kMaxDepth) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadElements: nested deeper than " + std::to_string(kMaxDepth));
        NoteFailure(text, 0);
        return false;
    }
    text_read_ += text.size();
    if (text_read_ > text_budget_) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadElements: too much text nested too deeply");
        NoteFailure(text, 0);
        return false;
    }
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth_guard(depth_);

    std::size_t pos = 0;
    skip_blank_chars(text, pos);
    CMlAttribute a = attribute;
    if (clear_space) {
        a.nudge_x = 0;
        a.nudge_y = 0;
    }
    const int saved_style = math_style_;
    int style = math_style_;
    // Every style command begins with a backslash: a text that does not is read as it stands. A text that begins
    // with a backslash but no style command loses its leading blanks.
    std::string_view styled;
    const bool may_be_styled = pos < text.size() && text[pos] == '\\';
    bool restyled = may_be_styled && ReadStyleCommand(text, pos, a, style, styled);
    if (may_be_styled && !restyled && pos != 0) {
        styled = text.substr(pos);
        restyled = true;
    }
    const std::string_view rest = restyled ? styled : text;
    math_style_ = style;
    token_error_ = false;
    // Each depth of reading has a token list of its own, whose room serves every text read at that depth.
    const auto level = static_cast<std::size_t>(depth_);
    if (token_lists_.size() <= level) token_lists_.resize(level + 1);
    if (!token_lists_[level]) token_lists_[level] = std::make_unique<std::vector<latex_token>>();
    std::vector<latex_token>& tokens = *token_lists_[level];
    TokenizeInto(rest, tokens);
    // A text the tokenizer could not read to its end is refused, not read in part.
    if (token_error_) return false;
    bool operator_name = false;
    int pending = 0;
    const std::size_t count = tokens.size();
    const auto is_script = [&](std::size_t j) {
        return j < count && (tokens[j].kind == kSubscript || tokens[j].kind == kSuperscript);
    };
    const bool own_formatting = a.present;
    // Where reading failed when the reader of an element said nothing of it: that element.
    const auto failed = [&](const latex_token& element) {
        const auto from = reinterpret_cast<std::uintptr_t>(text.data());
        const auto at = reinterpret_cast<std::uintptr_t>(element.text.data());
        NoteFailure(text, at >= from && at - from <= text.size() ? static_cast<std::size_t>(at - from) : 0);
        return false;
    };
    for (std::size_t j = 0; j < count; ++j) {
        // A space asked for by "\kern" or "\!" moves the next element: a nudge of its own.
        a.nudge_x = pending;
        a.present = own_formatting || pending != 0;
        pending = 0;
        const latex_token& token = tokens[j];
        if (token.kind == kSubscript || token.kind == kSuperscript) {
            // Scripts with no base before them.
            ScriptParts parts;
            parts.Take(token);
            if (is_script(j + 1) && tokens[j + 1].kind != token.kind) parts.Take(tokens[++j]);
            latex_token empty;
            empty.kind = kGroup;
            bool consumed = false;
            if (!ReadScript(empty, parts, a, parent, mode, operator_name, nullptr, consumed)) return failed(token);
            operator_name = false;
            continue;
        }
        if (token.kind == kGroup && TrimBlanks(token.text).empty() && is_script(j + 1)) {
            // "{}_{n}^{k}C": scripts on an empty base before an element are that element's left scripts.
            ScriptParts pre;
            std::size_t k = j + 1;
            pre.Take(tokens[k++]);
            if (is_script(k) && tokens[k].kind != tokens[k - 1].kind) pre.Take(tokens[k++]);
            if (k < count && !is_script(k) && Version() >= kScriptTemplatesVersion) {
                ScriptParts post;
                std::size_t last = k;
                if (is_script(k + 1)) {
                    post.Take(tokens[++last]);
                    if (is_script(last + 1) && tokens[last + 1].kind != tokens[last].kind) post.Take(tokens[++last]);
                }
                if (!ReadScriptsAround(tokens[k], pre, post, a, parent, mode)) return failed(token);
                j = last;
                operator_name = false;
                continue;
            }
        }
        if (is_script(j + 1)) {
            ScriptParts parts;
            std::size_t k = j + 1;
            parts.Take(tokens[k++]);
            if (is_script(k) && tokens[k].kind != tokens[k - 1].kind) parts.Take(tokens[k++]);
            // The element after the scripts: a big operator's operand.
            Operand next{&tokens, k, k};
            bool consumed = false;
            if (!ReadScript(token, parts, a, parent, mode, operator_name || TakesLimits(token),
                            k < count ? &next : nullptr, consumed))
                return failed(token);
            j = consumed ? next.last : k - 1;
            operator_name = false;
            continue;
        }
        if (token.kind == kCharacter && a.nudge_x == 0) {
            // A run of letters (or of digits) is one character node, as the equation holds a word: "ab" and
            // "{ab}" read alike. The last one before a script is the script's base and stays apart.
            const auto same_class = [&](std::size_t k) {
                const std::string_view t = tokens[k].text;
                const std::string_view first = token.text;
                return tokens[k].kind == kCharacter && t.size() == 1 && first.size() == 1 &&
                       ((IsLetter(t[0]) && IsLetter(first[0])) || (IsDigit(t[0]) && IsDigit(first[0])));
            };
            // The run is read where it stands when its characters follow one another in the text.
            std::string_view run = token.text;
            std::string joined;
            while (j + 1 < count && same_class(j + 1) && !is_script(j + 2)) {
                const std::string_view t = tokens[++j].text;
                if (joined.empty() && t.data() == run.data() + run.size()) {
                    run = std::string_view(run.data(), run.size() + t.size());
                    continue;
                }
                if (joined.empty()) joined = run;
                joined += t;
            }
            if (!CreateCharacter(joined.empty() ? run : std::string_view(joined), a, parent, mode))
                return failed(token);
            continue;
        }
        bool consumed = false;
        int space = 0;
        Operand next{&tokens, j + 1, j + 1};
        if (!ReadCommand(token, a, parent, mode, alone, operator_name, count, space,
                         (token.kind == kCommand && j + 1 < count) ? &next : nullptr, consumed))
            return failed(token);
        if (consumed) j = next.last;
        // Consecutive spaces add up.
        pending = space != 0 ? space + a.nudge_x : 0;
    }
    math_style_ = saved_style;
    return true;
}

bool CMlLatex::ReadStyleCommand(std::string_view text, std::size_t& pos, CMlAttribute& attribute, int& math_style,
                                std::string_view& rest) {
    math_style = math_style_;
    skip_blank_chars(text, pos);
    const std::size_t start = pos;
    const auto at = [&](const char* name, bool word) {
        const std::size_t length = std::char_traits<char>::length(name);
        if (text.compare(pos, length, name) != 0) return false;
        if (word && pos + length < text.size() && IsLetter(static_cast<unsigned char>(text[pos + length])))
            return false;
        pos += length;
        return true;
    };
    // Every style command begins with a backslash.
    if (pos >= text.size() || text[pos] != '\\') return false;
    // Each is a whole control word: a text that starts with another is passed over without trying them one by one.
    std::size_t word_end = pos + 1;
    while (word_end < text.size() && IsLetter(static_cast<unsigned char>(text[word_end]))) ++word_end;
    if (!IsStyleWord(std::string_view(text).substr(pos, word_end - pos))) return false;
    bool read = true;
    double size = 0;
    const std::size_t size_length = frame_.GetPreference()->ParseLatexSizeCommand(text, pos, size);
    if (size_length != 0) {
        pos += size_length;
        attribute.size = size;
        attribute.size_unit = "pt";
    } else if (at("\\displaystyle", true)) {
        if (attribute.size > 0) attribute.size *= 1.2;
        math_style = kDisplay;
    } else if (at("\\textstyle", true)) {
    } else if (at("\\scriptstyle", true)) {
        if (attribute.size > 0) attribute.size *= 0.7;
    } else if (at("\\scriptscriptstyle", true)) {
        if (attribute.size > 0) attribute.size *= 0.5;
    } else if (at("\\boldmath", true)) {
        attribute.face = std::max(attribute.face, 0) | CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic;
    } else if (at("\\bf", true)) {
        attribute.face = (std::max(attribute.face, 0) & ~CMlAttribute::kFaceItalic) | CMlAttribute::kFaceBold;
    } else if (at("\\it", true)) {
        attribute.face =
            (attribute.face == CMlAttribute::kFacePlain ? 0 : std::max(attribute.face, 0)) | CMlAttribute::kFaceItalic;
    } else if (at("\\rm", true)) {
        attribute.face = CMlAttribute::kFacePlain;
    } else if (at("\\sf", true) || at("\\tt", true) || at("\\sl", true) || at("\\em", true)) {
        Warn(text.substr(start, 3));
    } else {
        read = false;
    }
    if (!read) {
        pos = start;
        return false;
    }
    skip_blank_chars(text, pos);
    attribute.present = true;
    if (pos < text.size() && text[pos] == '{') {
        // "\bf{a}b": the group takes the style; what follows it is read in the same style too, so that nothing
        // of the text is lost.
        const std::size_t group = pos;
        const std::string_view inner = ReadBracketGroup(2, text, pos);
        rest = pos >= text.size() ? inner : text.substr(group);
        return true;
    }
    rest = text.substr(pos);
    return true;
}

bool CMlLatex::ReadArgument(std::string_view text, const CMlAttribute& attribute, CMlTemplate* box, int mode) {
    // An argument that is one group ("{x+1}") is read as ReadElements reads the group it cuts the text into: its
    // contents one depth further in, with the same formatting. Here without cutting the text into a list of one.
    std::size_t pos = 0;
    skip_blank_chars(text, pos);
    if (depth_ < kMaxDepth && pos < text.size() && text[pos] == '{') {
        const std::string_view contents = ReadBracketGroup(2, text, pos);
        skip_blank_chars(text, pos);
        if (pos >= text.size()) {
            struct Depth {
                int& depth;
                explicit Depth(int& d) : depth(d) { ++depth; }
                ~Depth() { --depth; }
            } depth_guard(depth_);
            return ReadElements(contents, attribute, box, mode, true, false);
        }
    }
    return ReadElements(text, attribute, box, mode, true, false);
}

bool CMlLatex::ReadOperand(Operand& operand, const CMlAttribute& attribute, CMlTemplate* box, int mode) {
    if (depth_ >= kMaxDepth) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadOperand: nested deeper than " + std::to_string(kMaxDepth));
        return false;
    }
    ++depth_;
    const std::vector<latex_token>& tokens = *operand.tokens;
    const std::size_t count = tokens.size();
    const auto is_script = [&](std::size_t j) {
        return j < count && (tokens[j].kind == kSubscript || tokens[j].kind == kSuperscript);
    };
    const std::size_t k = operand.index;
    // "\sum_i x_i^2": the operand keeps its scripts, which belong to it and not to the sum.
    ScriptParts scripts;
    std::size_t last = k;
    if (!is_script(k) && is_script(k + 1)) {
        scripts.Take(tokens[++last]);
        if (is_script(last + 1) && tokens[last + 1].kind != tokens[last].kind) scripts.Take(tokens[++last]);
    }
    Operand after{&tokens, last + 1, last + 1};
    Operand* next = last + 1 < count && !is_script(last + 1) ? &after : nullptr;
    bool consumed = false;
    bool read = false;
    if (last > k) {
        read = ReadScript(tokens[k], scripts, attribute, box, mode, false, next, consumed);
    } else {
        bool alone = false;
        bool operator_name = false;
        int space = 0;
        read = ReadCommand(tokens[k], attribute, box, mode, alone, operator_name, 1, space,
                           tokens[k].kind == kCommand ? next : nullptr, consumed);
    }
    --depth_;
    operand.last = consumed ? after.last : last;
    return read;
}

bool CMlLatex::ReadCommand(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                           bool& alone, bool& operator_name, std::size_t token_count, int& pending_space, Operand* next,
                           bool& consumed) {
    pending_space = 0;
    consumed = false;
    const auto first = [&]() -> std::string_view {
        return token.arguments.empty() ? std::string_view() : token.arguments[0];
    };
    const auto array_alone = [&]() {
        if (token_count != 1) alone = false;
        return alone;
    };
    switch (token.kind) {
        case kGroup: {
            operator_name = false;
            return ReadElements(token.text, attribute, parent, mode, false, alone);
        }
        case kFraction:
            return ReadFraction(token, attribute, parent, mode);
        case kFBox:
            return ReadFBox(token, attribute, parent, mode);
        case kRoot:
            return ReadRoot(token, attribute, parent, mode, nullptr);
        case kCubeRoot:
            return ReadRoot(token, attribute, parent, mode, "3");
        case kFourthRoot:
            return ReadRoot(token, attribute, parent, mode, "4");
        case kUnderOver:
        case kUnderOverArrow:
            return ReadUnderOver(token, attribute, parent, mode);
        case kAccent:
            return ReadAccentUpper(token, attribute, parent, mode);
        case kOAlign:
            return ReadAlign(token, attribute, parent, mode);
        case kStackrel:
        case kBuildrel:
            return ReadStackrel(token, attribute, parent, mode);
        case kFunctionName:
            return ReadTrigon(token, attribute, parent, mode);
        case kModulo:
            return ReadMod(token, attribute, parent, mode);
        case kNegativeSpace:
            return ReadNegativeSpace(token, pending_space);
        case kFixedSpace:
        case kLengthSpace:
            return ReadMSpace(token, parent, pending_space);
        case kFence:
            return ReadFence(token, attribute, parent, mode);
        case kArray:
            return ReadArray(token, attribute, parent, mode, array_alone());
        case kVerbatim:
            return ReadVerbatim(token, attribute, parent, mode);
        case kCommand:
            return ReadSymbol(token, attribute, parent, mode, next, consumed);
        case kCharacter:
            return CreateCharacter(token.text, attribute, parent, mode);
        case kMBox:
            return ReadMBox(token, attribute, parent);
        case kInlineMath:
            return ReadElements(token.text, attribute, parent, kModeMath, false, false);
        case kFont:
            return ReadFontCommand(token, attribute, parent, mode);
        case kColor:
            return ReadColor(token, attribute, parent, mode);
        case kPhantom:
            return ReadPhantom(token, attribute, parent, mode);
        case kOperatorName:
            operator_name = true;
            return true;
        case kKern:
            return ReadKern(token, pending_space);
        case kComment:
            return true;
        case kHBoxTo:
        case kRaiseBox:
        case kMakeBox:
        case kSmash:
            Warn(token.text);
            [[fallthrough]];
        case kOOAlign:
        case kHBox:
            return ReadElements(first(), attribute, parent, mode, false, false);
        case kRLap:
            return ReadLap(token, attribute, parent, mode);
        case kRaise:
        case kLower:
            return ReadRaise(token, attribute, parent, mode);
        case kRule:
        case kFBoxSep:
        case kLabel:
            return true;
        case kDisplayStyle:
            return ReadElements(std::string(token.text) + " " + std::string(first()), attribute, parent, mode, false,
                                false);
        case kGathered:
        case kAlign:
            return ReadAlignedArray(token, attribute, parent, mode, array_alone());
        case kMatrix:
            return ReadMatrix(token, attribute, parent, mode);
        case kLongArrow:
            return ReadLongArrow(token, attribute, parent, mode);
        case kUnderOverSet:
            return ReadUnderOverSet(token, attribute, parent, mode);
        case kText:
            return ReadTextMode(token, attribute, parent, mode);
        case kInfix:
            return ReadOver(token, attribute, parent, mode);
        case kRowList:
            return ReadArrayCR(token, attribute, parent, mode, array_alone());
        case kSizedDelimiter: {
            // The equation's fences size themselves: the delimiter stays, its fixed size goes. "\bigr." has none.
            const std::string_view fence = token.options.empty() ? std::string_view() : token.options[0];
            if (fence.empty() || fence == ".") return true;
            return ReadElements(fence, attribute, parent, mode, false, false);
        }
        case kCharacterCommand:
            return CreateCharacter(cml_latex_character_by_name(token.text), attribute, parent, mode);
        case kBinomial:
            return ReadBinomial(token, attribute, parent, mode);
        case kNamedOperator: {
            // An operator's name reads as "\mathrm" reads its argument: upright letters, which the editor takes
            // for a function name.
            operator_name = false;
            CMlAttribute a = attribute;
            a.face = CMlAttribute::kFacePlain;
            a.present = true;
            return ReadElements(first(), a, parent, mode, false, false);
        }
        case kFill:
        default:
            Warn(token.text);
            return true;
    }
}

bool CMlLatex::ReadNegativeSpace(const latex_token& token, int& pending_space) {
    pending_space = 0;
    if (!HasNudges()) {
        Warn(token.text);
        return true;
    }
    pending_space = kNegativeThinSpace;
    return true;
}

bool CMlLatex::ReadKern(const latex_token& token, int& pending_space) {
    pending_space = 0;
    if (token.options.size() < 2 || !HasNudges()) {
        Warn(token.text);
        return true;
    }
    pending_space = ToSpaceUnits(token.options[0], token.options[1]);
    return true;
}

bool CMlLatex::ReadMBox(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlAttribute a = attribute;
    if (a.face > 0) a.face &= ~CMlAttribute::kFaceItalic;
    if (a.face == 0) a.face = CMlAttribute::kFacePlain;
    a.present = true;
    return ReadWords(token, a, parent);
}

bool CMlLatex::ReadWords(const latex_token& token, const CMlAttribute& a, CMlTemplate* parent) {
    const std::string_view argument = token.arguments.empty() ? std::string_view() : token.arguments[0];
    // Plain words keep their blanks: "\text{if x}" is the words "if x", not "ifx".
    std::size_t pos = 0;
    std::string_view words =
        argument.size() >= 2 && argument[0] == '{' ? ReadBracketGroup(2, argument, pos) : std::string_view();
    // The blanks at the ends are the words' too: "\\text{ a b }" is " a b ".
    if (!words.empty() && pos == argument.size() && argument.back() == '}')
        words = argument.substr(1, argument.size() - 2);
    // A control space is a blank of the words ("\text{two \ blanks}" keeps both); the writer writes a second
    // blank so, as TeX would join two plain ones.
    std::string spaced;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == '\\' && i + 1 < words.size()) {
            spaced += words[i + 1] == ' ' ? std::string_view(" ") : words.substr(i, 2);
            ++i;
        } else {
            spaced += words[i];
        }
    }
    // A hyphen of the words is a hyphen: "\text{built-in}" is not "built" minus "in".
    if (pos == argument.size() && !spaced.empty() && spaced.find_first_of("\\{}$^_%&#~") == std::string::npos)
        return CreateCharacter(spaced, a, parent, kModeText);
    return ReadElements(argument, a, parent, kModeText, false, false);
}

// --- characters and symbols ---

bool CMlLatex::CreateCharacter(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    // Words of a text command keep their characters: an operator character there is not the math operator.
    const bool words = mode == kModeText;
    bool plain = true;
    for (unsigned char c : text)
        if (c >= 0x80 || (!words && OperatorSymbol(c) != -1)) plain = false;
    if (plain) {
        if (text.empty()) return true;
        auto node = std::make_unique<CMlCharacter>(std::string(text), 0, 0);
        node->attribute = GetCharacterAttribute(text, attribute, words);
        parent->AddChild(std::move(node));
        return true;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 1;
        const char32_t code = DecodeUtf8(text, pos, length);
        const std::string one(text.substr(pos, length));
        pos += length;
        if (code < 0x80) {
            const int id = words ? -1 : OperatorSymbol(static_cast<unsigned char>(code));
            if (id != -1) {
                auto symbol = std::make_unique<CMlSymbol>(id, 0);
                CMlAttribute a = frame_.GetStyleSlot(kSlotDefault);
                if (a.size == attribute.size) a.present = false;
                symbol->attribute = a;
                parent->AddChild(std::move(symbol));
                continue;
            }
            auto node = std::make_unique<CMlCharacter>(one, 0, 0);
            node->attribute = GetCharacterAttribute(text, attribute, words);
            parent->AddChild(std::move(node));
            continue;
        }
        // A letter of the mathematical alphanumeric block is its letter in the look the block gives it, as
        // "\\mathbf{A}" is for U+1D400.
        if (const auto look = cml_math_alphanumeric(code)) {
            std::string base;
            utf8_append(base, look->base);
            CMlAttribute styled = CMlReaderFrame::AlphanumericAttribute(*look, attribute, HasStyledLetters());
            // Upright in its alphabet, as \\mathbb and its siblings set it.
            if (look->alphabet != cml_alphabet::none && !look->bold && !look->italic)
                styled.face = CMlAttribute::kFacePlain;
            if (!CreateCharacter(base, styled, parent, mode)) return false;
            continue;
        }
        // A character beyond ASCII: a symbol of the table, or the character itself. One beyond the 16-bit codes a
        // character holds becomes a question mark, reported.
        const int id = code <= 0xFFFF ? SymbolOfCharacter(code) : -1;
        if (id != -1) {
            if (!CreateSymbol(id, attribute, parent)) return false;
            continue;
        }
        if (code > 0xFFFF) {
            cml_add_warning(kCmlCharacterReplaced, cml_unicode_name(code));
            auto node = std::make_unique<CMlCharacter>("?", 0, 0);
            node->attribute = GetCharacterAttribute("?", attribute, words);
            parent->AddChild(std::move(node));
            continue;
        }
        auto node = std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0);
        CMlAttribute a = attribute;
        if (!frame_.GetDefaultFont().empty()) {
            a.present = true;
            a.font_name = frame_.GetDefaultFont();
            a.font_number = frame_.GetPreference()->AddNewFont(a.font_name, true);
        }
        node->attribute = a;
        parent->AddChild(std::move(node));
    }
    return true;
}

CMlAttribute CMlLatex::GetCharacterAttribute(std::string_view text, const CMlAttribute& attribute, bool words) {
    CMlAttribute a = attribute;
    // Words are styled by their first letter, not by a blank before it.
    const std::size_t lead = words ? std::min(text.find_first_not_of(' '), text.size()) : 0;
    const auto first = static_cast<unsigned char>(lead < text.size() ? text[lead] : 0);
    if (IsLetter(first) && a.face <= 0 &&
        (a.style == CMlAttribute::kUnset || !(a.style & CMlAttribute::kLetterStyleBit)))
        a.face = CMlAttribute::kFaceItalic;
    // Letters of words (\\textit{single quotes}) are text whatever their face: as math letters the editor would
    // take "sin" in them for the function.
    const int slot_id = IsLetter(first)  ? (words || a.face == CMlAttribute::kFacePlain ? kSlotText : kSlotVariable)
                        : IsDigit(first) ? kSlotNumber
                                         : kSlotDefault;
    const CMlAttribute& slot = frame_.GetStyleSlot(slot_id);
    if (a.present) {
        if (a.IsEquivalent(slot) && a.nudge_x == 0 && a.nudge_y == 0) a.present = false;
        if (a.present && a.AllowsSymbol(slot) && a.nudge_x == 0 && a.nudge_y == 0) {
            a.present = false;
            return a;
        }
    }
    if (slot.size == a.size) a.size = CMlAttribute::kUnsetSize;
    if (slot.face == a.face) a.face = CMlAttribute::kUnset;
    if (a.present && a.font_name != slot.font_name && !a.font_name.empty())
        a.font_number = frame_.GetPreference()->AddNewFont(a.font_name, true);
    return a;
}

bool CMlLatex::CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent) {
    auto symbol = std::make_unique<CMlSymbol>(id, 0);
    CMlAttribute a = attribute;
    if (a.present) {
        int slot_id = kSlotDefault;
        if (cml_is_upper_greek(id) || cml_is_lower_greek(id)) {
            slot_id = cml_is_upper_greek(id) ? kSlotUpperGreek : kSlotLowerGreek;
            // TeX's small Greek letters are italic whatever the math font command, so \mathit{\pi} is \pi; a
            // capital is upright unless one makes it italic (\mathit{\Gamma}).
            if (a.face != CMlAttribute::kUnset && cml_is_lower_greek(id)) {
                a.face &= ~CMlAttribute::kFaceItalic;
                if (a.face == 0) a.face = frame_.GetStyleSlot(slot_id).face;
            }
        }
        const CMlAttribute& slot = frame_.GetStyleSlot(slot_id);
        if (a.AllowsSymbol(slot) && a.nudge_x == 0 && a.nudge_y == 0) {
            a.present = false;
        } else {
            if (a.size == slot.size) a.size = CMlAttribute::kUnsetSize;
            if (a.face == slot.face) a.face = CMlAttribute::kUnset;
        }
    }
    symbol->attribute = a;
    parent->AddChild(std::move(symbol));
    return true;
}

bool CMlLatex::ReadSymbol(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                          Operand* next, bool& consumed) {
    consumed = false;
    const std::string_view name = token.text;
    const auto read_next = [&](CMlTemplate* box) {
        if (next == nullptr) return true;
        consumed = true;
        return ReadOperand(*next, attribute, box, mode);
    };
    if (const auto row = cml_latex_integral(name, Platform(), Version())) {
        auto integral = std::make_unique<CMlIntegral>(30, row->primary == 1, row->kind, row->signs);
        integral->attribute = attribute;
        CMlIntegral* added = parent->AddChild(std::move(integral));
        return read_next(added->integrand);
    }
    if (const auto row = cml_latex_bigop(name, Platform(), Version())) {
        auto sum = std::make_unique<CMlSum>(35, row->id);
        sum->attribute = attribute;
        CMlSum* added = parent->AddChild(std::move(sum));
        return read_next(added->operand);
    }
    const int id = cml_latex_symbol_id(name);
    if (id != -1) return CreateSymbol(id, attribute, parent);
    // An unknown command stays visible as its own text.
    Warn(name);
    CMlAttribute a = attribute;
    a.face = CMlAttribute::kFacePlain;
    a.present = true;
    return CreateCharacter(name, a, parent, mode);
}

bool CMlLatex::ReadFontCommand(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    CMlAttribute a = attribute;
    const std::string_view name = token.text;
    const int face = std::max(a.face, 0) == CMlAttribute::kFacePlain ? 0 : std::max(a.face, 0);
    struct Styled {
        const char* name;
        int style;
    };
    static constexpr Styled kStyled[] = {
        {"\\mathbb", CMlAttribute::kStyleDoubleStruck}, {"\\mathcal", CMlAttribute::kStyleScript},
        {"\\mathfrak", CMlAttribute::kStyleFraktur},    {"\\mathsf", CMlAttribute::kStyleSansSerif},
        {"\\mathtt", CMlAttribute::kStyleMonospace},
    };
    if (name == "\\mathbf" || name == "\\textbf") {
        a.face = (face & ~CMlAttribute::kFaceItalic) | CMlAttribute::kFaceBold;
        if (a.face == CMlAttribute::kFaceBold && name == "\\mathbf") a.face = CMlAttribute::kFaceBold;
        a.present = true;
    } else if (name == "\\mathit" || name == "\\textit") {
        a.face = face | CMlAttribute::kFaceItalic;
        a.present = true;
    } else if (name == "\\mathrm" || name == "\\textrm") {
        a.face = CMlAttribute::kFacePlain;
        a.present = true;
    } else {
        for (const Styled& styled : kStyled) {
            if (name != styled.name || !HasStyledLetters()) continue;
            a.face = CMlAttribute::kFacePlain;
            a.style = styled.style;
            a.present = true;
        }
    }
    // \\textbf, \\textit and \\textrm hold words, as \\text does: their blanks stay, and their letters are not read
    // as function names ("\\textit{single quotes}" is not \\sin followed by "glequotes").
    if (name.rfind("\\text", 0) == 0) return ReadWords(token, a, parent);
    return ReadElements(token.arguments.empty() ? std::string_view() : token.arguments[0], a, parent, mode, false,
                        false);
}

int CMlLatex::ParseRGB(const std::string& text, bool integers) {
    double parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        parts[i] = LeadingNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const double scale = integers ? 1 : 255;
    return (Channel(parts[0] * scale) << 16) | (Channel(parts[1] * scale) << 8) | Channel(parts[2] * scale);
}

bool CMlLatex::ReadColor(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    CMlAttribute a = attribute;
    std::string_view colour = token.arguments.empty() ? std::string_view() : token.arguments[0];
    if (!colour.empty() && colour[0] == '{') {
        std::size_t pos = 0;
        colour = ReadBracketGroup(2, colour, pos);
    }
    std::string lower(colour);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    int rgb = 0;
    if (!token.options.empty()) {
        if (token.options[0] == "rgb" || token.options[0] == "RGB") rgb = ParseRGB(lower, token.options[0] == "RGB");
    } else {
        rgb = std::max(cml_latex_colour_by_name(lower), 0);
    }
    a.color = rgb;
    a.color_index = frame_.GetPreference()->GetColorIndex(rgb, true, Platform() != kPlatformWindows);
    // The colour is formatting of the text's own, also where the text started from its style's formatting.
    a.present = true;
    return ReadElements(token.arguments.size() > 1 ? token.arguments[1] : std::string_view(), a, parent, mode, false,
                        false);
}

bool CMlLatex::ReadTextMode(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    (void)mode;
    const std::string whole =
        std::string(token.text) + std::string(token.arguments.empty() ? std::string_view() : token.arguments[0]);
    const int32_t code = cml_latex_character_code(whole, Platform(), Version());
    if (code > 0 && code <= 0xFFFF) {
        auto node = std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0);
        node->attribute = frame_.GetStyleSlot(kSlotText);
        parent->AddChild(std::move(node));
        frame_.GetPreference()->SetTextFont();
        return true;
    }
    return ReadMBox(token, attribute, parent);
}

bool CMlLatex::ReadVerbatim(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    CMlAttribute a = attribute;
    a.face = CMlAttribute::kFacePlain;
    return CreateCharacter(token.arguments.empty() ? std::string_view() : token.arguments[0], a, parent, mode);
}
