// The LaTeX tokenizer: cuts a text into commands with their raw arguments, groups, characters and environments,
// driven by the command tables. It builds no nodes.
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/latex/ml_latex_tables.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kIllegalLatex = 8;
constexpr int kInfixFraction = 54;
constexpr int kFenceKind = 19;
constexpr int kArrayKind = 20;
constexpr int kBuildrelKind = 22;
constexpr int kSizedDelimiterKind = 57;

constexpr char kBackslash = '\\';

const std::vector<const CMlLatexCommandRow*> kNoRows;
const std::vector<const CMlLatexEnvironmentRow*> kNoEnvironments;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }

bool StartsAt(std::string_view text, std::size_t pos, std::string_view name) {
    if (pos > text.size() || text.size() - pos < name.size()) return false;
    // Every command is looked for in tables of hundreds of names, most of which differ from the text by their
    // second character: those are passed over without a comparison.
    if (name.size() >= 2 && text[pos + 1] != name[1]) return false;
    // Those that share it mostly differ in their last character: another cheap test before the comparison.
    if (!name.empty() && text[pos + name.size() - 1] != name.back()) return false;
    return text.compare(pos, name.size(), name) == 0;
}

// A name that ends in a letter is a control word: "\left" does not begin "\leftarrow", "\over" not "\overt".
bool NameAt(std::string_view text, std::size_t pos, std::string_view name) {
    if (!StartsAt(text, pos, name)) return false;
    const std::size_t after = pos + name.size();
    return name.empty() || !IsLetter(name.back()) || after >= text.size() || !IsLetter(text[after]);
}

// The rows of a table that can match at a position, by the character after its first one, in table order: a
// command is looked for among the few rows that share its second character, not among all of them. A name of
// one character can match whatever follows it and stands in every list.
template <typename Row>
class RowsBySecondCharacter {
public:
    RowsBySecondCharacter(const std::vector<Row>& rows, const std::string Row::*name) {
        for (std::size_t c = 0; c < 256; ++c) {
            for (const Row& row : rows) {
                const std::string& text = row.*name;
                if (text.size() < 2 || static_cast<unsigned char>(text[1]) == c) lists_[c].push_back(&row);
            }
        }
    }
    const std::vector<const Row*>& At(std::string_view text, std::size_t pos) const {
        return lists_[pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0];
    }

private:
    std::vector<const Row*> lists_[256];
};

const RowsBySecondCharacter<CMlLatexCommandRow>& SpacingRows() {
    static const RowsBySecondCharacter<CMlLatexCommandRow> rows(cml_latex_spacing_table(), &CMlLatexCommandRow::name);
    return rows;
}

const RowsBySecondCharacter<CMlLatexCommandRow>& CommandRows() {
    static const RowsBySecondCharacter<CMlLatexCommandRow> rows(cml_latex_command_table(), &CMlLatexCommandRow::name);
    return rows;
}

const RowsBySecondCharacter<CMlLatexEnvironmentRow>& EnvironmentRows() {
    static const RowsBySecondCharacter<CMlLatexEnvironmentRow> rows(cml_latex_environment_table(),
                                                                    &CMlLatexEnvironmentRow::opening);
    return rows;
}

// Whether a symbol's LaTeX name is also the name of a command ("\bar", "\dot").
bool IsCommandName(std::string_view name) {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> all;
        for (const CMlLatexCommandRow& row : cml_latex_command_table()) all.insert(row.name);
        return all;
    }();
    return names.count(name) != 0;
}

// A bracket counts unless a single backslash escapes it ("\{" does not count, "\\{" does).
bool BracketCounts(std::string_view text, std::size_t at, std::size_t begin) {
    if (at == begin || text[at - 1] != kBackslash) return true;
    return at >= begin + 2 && text[at - 2] == kBackslash;
}

// The length of the UTF-8 character that starts with this byte (1 for a stray continuation byte).
std::size_t CharacterLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < length && pos + n < text.size() && utf8_is_continuation(text[pos + n])) ++n;
    return n;
}

// The part of a text from begin to end without the blanks at either end.
std::string_view TrimmedPart(std::string_view text, std::size_t begin, std::size_t end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The bracket that closes a group whose contents start at begin; the text's size when none does.
std::size_t GroupClose(std::string_view text, std::size_t begin, char opening, char closing) {
    int depth = 0;
    for (std::size_t i = begin; i < text.size(); ++i) {
        const char c = text[i];
        if (c != opening && c != closing) continue;
        if (!BracketCounts(text, i, begin)) continue;
        if (c == opening) {
            ++depth;
        } else if (depth == 0) {
            return i;
        } else {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

std::string_view CMlLatex::TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::vector<latex_token> CMlLatex::Tokenize(std::string_view text) {
    // The readers cut a text this way only to look at it (how many elements, which comes first): a text that does
    // not cut whole leaves no failure of the reader's, whose place would stand for a later one.
    const bool noted = failure_noted_;
    std::vector<latex_token> tokens;
    TokenizeInto(text, tokens);
    failure_noted_ = noted;
    return tokens;
}

void CMlLatex::TokenizeInto(std::string_view text, std::vector<latex_token>& tokens) {
    tokens.clear();
    // About one token in two characters, so that growing the list seldom moves the tokens read.
    tokens.reserve(std::min<std::size_t>(text.size() / 2 + 2, 64));
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        skip_blank_chars(text, start);
        if (start >= text.size()) break;
        if (++elements_read_ > kMaxElements) {
            token_error_ = true;
            cml_report_past_the_bound(kIllegalLatex, "CMlLatex::Tokenize: more than " + std::to_string(kMaxElements) +
                                                         " elements, the most one equation holds");
            NoteFailure(text, start);
            break;
        }
        latex_token token;
        stray_at_ = std::string::npos;
        if (!GetNextElement(text, pos, token)) {
            if (stray_at_ == start) {
                // A "}", "&", "#" or "$" that starts nothing: skipped with a warning, the rest is still read.
                Warn(text.substr(start, 1));
                pos = start + 1;
                continue;
            }
            token_error_ = true;
            if (CMlError::GetInstance().GetCode() == 0) cml_report_error(kIllegalLatex, "CMlLatex::Tokenize");
            NoteFailure(text, pos);
            break;
        }
        if (token.kind == kInfixFraction) {
            // "a \over b": the whole text is the fraction.
            token.arguments = {text.substr(0, start), text.substr(pos)};
            tokens.assign(1, std::move(token));
            return;
        }
        tokens.push_back(std::move(token));
    }
    bool rows = tokens.size() % 2 == 0;
    for (std::size_t i = 1; rows && i < tokens.size(); i += 2)
        rows = tokens[i].kind == kCommand && tokens[i].text == "\\cr";
    if (rows) {
        latex_token list;
        list.kind = kRowList;
        for (std::size_t i = 0; i < tokens.size(); i += 2) list.arguments.push_back(tokens[i].text);
        tokens.assign(1, std::move(list));
    }
}

bool CMlLatex::GetNextElement(std::string_view text, std::size_t& pos, latex_token& token) {
    skip_blank_chars(text, pos);
    if (pos >= text.size()) {
        cml_report_error(kIllegalLatex, "CMlLatex::GetNextElement");
        NoteFailure(text, pos);
        return false;
    }
    if (text[pos] == '{') {
        token.kind = kGroup;
        token.text = ReadBracketGroup(2, text, pos);
        return true;
    }
    // Arguments without braces nest one command inside the next ("\sqrt\sqrt\sqrt x"): refused when deeper than
    // any formula needs.
    if (token_depth_ >= kMaxDepth) {
        cml_report_error(kIllegalLatex, "CMlLatex::GetNextElement: nested deeper than " + std::to_string(kMaxDepth));
        NoteFailure(text, pos);
        return false;
    }
    ++token_depth_;
    const bool read = GetCommand(text, pos, token);
    --token_depth_;
    return read;
}

bool CMlLatex::GetCommand(std::string_view text, std::size_t& pos, latex_token& token) {
    const std::size_t start = pos;
    // A symbol of the converter's symbol table.
    if (text[pos] == kBackslash) {
        std::size_t after = pos;
        // The table's name is the text it matched: the token keeps the text.
        const bool matched = !cml_match_symbol_latex(text, after).empty();
        const std::string_view name = text.substr(pos, after - pos);
        // A name that is also a command ("\bar", "\dot") is the command: its argument makes it an accent.
        if (matched && !IsCommandName(name)) {
            token.kind = kCommand;
            token.text = name;
            pos = after;
            return true;
        }
    }
    // Arguments of a table row; a one-character argument refuses the row, except for the scripts (so that
    // "\barx" is no "\bar" while "\bar x" is).
    const auto read_arguments = [&](const CMlLatexCommandRow& row, bool may_refuse) -> int {
        if (row.required > 0) token.arguments.reserve(token.arguments.size() + static_cast<std::size_t>(row.required));
        for (int i = 0; i < row.optional; ++i) {
            std::string_view option;
            ReadOptionalArgument(text, pos, option);
            if (!option.empty()) token.options.push_back(option);
        }
        for (int i = 0; i < row.required; ++i) {
            const std::size_t from = pos;
            if (!SkipElement(text, pos)) return -1;
            (void)may_refuse;
            token.arguments.push_back(TrimmedPart(text, from, pos));
        }
        return 1;
    };
    // Every table row begins with a backslash, "^", "_" or "~": a character that begins none is looked up in none.
    const char lead = text[pos];
    const bool in_tables = lead == kBackslash || lead == '^' || lead == '_' || lead == '~';
    for (const CMlLatexCommandRow* spacing : in_tables ? SpacingRows().At(text, pos) : kNoRows) {
        const CMlLatexCommandRow& row = *spacing;
        if (!NameAt(text, pos, row.name)) continue;
        token.kind = row.handler;
        token.text = row.name;
        pos += row.name.size();
        std::string_view number;
        std::string_view unit;
        if (!GetSizeParameter(text, pos, number, unit)) return false;
        token.options = {number, unit};
        return read_arguments(row, false) == 1;
    }
    for (const CMlLatexCommandRow* command : in_tables ? CommandRows().At(text, pos) : kNoRows) {
        const CMlLatexCommandRow& row = *command;
        if (!NameAt(text, pos, row.name)) continue;
        token = latex_token{};
        token.kind = row.handler;
        token.text = row.name;
        pos = start + row.name.size();
        if (row.handler == kSizedDelimiterKind) {
            // "\big(": the delimiter is the command's only operand.
            std::string_view fence;
            if (!GetFenceCharacter(text, pos, fence)) return false;
            token.options.push_back(fence);
            return true;
        }
        const int read = read_arguments(row, true);
        if (read < 0) return false;
        if (read == 1) return true;
        pos = start;
    }
    token = latex_token{};
    for (const CMlLatexEnvironmentRow* environment :
         lead == kBackslash ? EnvironmentRows().At(text, pos) : kNoEnvironments) {
        const CMlLatexEnvironmentRow& row = *environment;
        if (!NameAt(text, pos, row.opening)) continue;
        token.kind = row.kind;
        token.text = row.opening;
        token.closing = row.closing;
        pos += row.opening.size();
        std::string_view fence;
        if (row.kind == kFenceKind) {
            if (!GetFenceCharacter(text, pos, fence)) return false;
            token.options.push_back(fence);
            if (row.opening != "\\left" && text.find(row.closing, pos) == std::string::npos) {
                // "\bigl(" without its "\bigr": a delimiter of a fixed size on its own, as "\big(" is.
                token.kind = kSizedDelimiterKind;
                token.closing = {};
                return true;
            }
        }
        std::string_view body;
        if (!GetInsideEnclose(text, row.opening, row.closing, body, pos)) return false;
        if (row.kind == kFenceKind) {
            if (!GetFenceCharacter(text, pos, fence)) return false;
            token.options.push_back(fence);
        } else if (row.kind == kBuildrelKind) {
            const std::size_t from = pos;
            latex_token scratch;
            if (pos < text.size() && GetNextElement(text, pos, scratch))
                token.options.push_back(TrimBlanks(text.substr(from, pos - from)));
        }
        if (row.kind == kArrayKind) {
            std::size_t at = 0;
            std::string_view position;
            ReadOptionalArgument(body, at, position);
            if (!position.empty()) token.options.push_back(position);
            const std::size_t from = at;
            latex_token spec;
            if (!GetNextElement(body, at, spec)) return false;
            token.arguments.push_back(TrimBlanks(body.substr(from, at - from)));
            token.arguments.push_back(body.substr(at));
        } else {
            token.arguments.push_back(body);
        }
        return true;
    }
    const char c = text[pos];
    if (c == '$') {
        // In-line math inside a text: up to the next "$" at which the braces opened since the first one closed.
        int depth = 0;
        for (std::size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] == '{' && BracketCounts(text, i, pos + 1)) ++depth;
            if (text[i] == '}' && BracketCounts(text, i, pos + 1)) --depth;
            if (text[i] == '$' && depth <= 0 && BracketCounts(text, i, pos + 1)) {
                token.kind = kInlineMath;
                token.text = text.substr(pos + 1, i - pos - 1);
                pos = i + 1;
                return true;
            }
        }
        stray_at_ = pos;
        return false;
    }
    if (c == '%' && (pos == 0 || text[pos - 1] != kBackslash)) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.find('\r', pos);
        if (end == std::string::npos) {
            cml_report_error(kIllegalLatex, "CMlLatex::GetCommand");
            NoteFailure(text, pos);
            return false;
        }
        token.kind = kComment;
        token.text = text.substr(pos, end - pos);
        pos = end;
        return true;
    }
    if (c == kBackslash) {
        token.kind = kCommand;
        std::size_t i = pos + 1;
        if (i < text.size() && IsLetter(text[i])) {
            // A control word: the backslash and its letters.
            while (i < text.size() && IsLetter(text[i])) ++i;
        } else if (i < text.size() && std::string_view("#$&_%{}").find(text[i]) != std::string_view::npos) {
            // An escaped special character stands for itself.
            token.kind = kCharacter;
            token.text = text.substr(i, 1);
            pos = i + 1;
            return true;
        } else if (i < text.size() && !IsBlank(text[i]) && text[i] != kBackslash && text[i] != '^' &&
                   std::string_view("+-=").find(text[i]) == std::string_view::npos) {
            // A control symbol: the backslash and one character.
            i += CharacterLength(text, i);
        }
        token.text = text.substr(pos, i - pos);
        pos = i;
        return true;
    }
    if (c == '}' || c == '#' || c == '&') {
        stray_at_ = pos;
        return false;
    }
    token.kind = kCharacter;
    const std::size_t length = CharacterLength(text, pos);
    token.text = text.substr(pos, length);
    pos += length;
    return true;
}

std::string_view CMlLatex::ReadBracketGroup(int bracket, std::string_view text, std::size_t& pos) {
    const char opening = bracket == 1 ? '(' : bracket == 3 ? '[' : '{';
    const char closing = bracket == 1 ? ')' : bracket == 3 ? ']' : '}';
    std::size_t at = pos;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || text[at] != opening) return {};
    const std::size_t begin = at + 1;
    const std::size_t close = GroupClose(text, begin, opening, closing);
    // Unclosed: the group takes the rest of the text.
    pos = close < text.size() ? close + 1 : text.size();
    return TrimmedPart(text, begin, close);
}

bool CMlLatex::SkipElement(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    skip_blank_chars(text, at);
    if (at < text.size() && text[at] == '{') {
        // A group, as GetNextElement reads it, without its text.
        const std::size_t close = GroupClose(text, at + 1, '{', '}');
        pos = close < text.size() ? close + 1 : text.size();
        return true;
    }
    latex_token scratch;
    return GetNextElement(text, pos, scratch);
}

bool CMlLatex::ReadOptionalArgument(std::string_view text, std::size_t& pos, std::string_view& out) {
    out = {};
    skip_blank_chars(text, pos);
    if (pos < text.size() && text[pos] == '[') out = TrimBlanks(ReadBracketGroup(3, text, pos));
    return true;
}

bool CMlLatex::GetInsideEnclose(std::string_view text, std::string_view opening, std::string_view closing,
                                std::string_view& inner, std::size_t& pos) {
    int depth = 0;
    std::size_t at = pos;
    // Only a character that starts one of the two delimiters is compared with them.
    const bool by_first = !opening.empty() && !closing.empty();
    for (; at < text.size(); ++at) {
        if (text.size() - at < closing.size()) {
            cml_report_error(kIllegalLatex, "CMlLatex::GetInsideEnclose: " + std::string(opening) + " without its " +
                                                std::string(closing));
            NoteFailure(text, pos);
            return false;
        }
        if (by_first && text[at] != closing[0] && text[at] != opening[0]) continue;
        if (NameAt(text, at, closing) && !(closing == "|" && at > 0 && text[at - 1] == kBackslash)) {
            if (depth == 0) break;
            --depth;
            at += closing.size() - 1;
        } else if (opening != closing && NameAt(text, at, opening)) {
            ++depth;
            at += opening.size() - 1;
        }
    }
    inner = text.substr(pos, at - pos);
    pos = std::min(at + closing.size(), text.size());
    return true;
}

bool CMlLatex::GetFenceCharacter(std::string_view text, std::size_t& pos, std::string_view& fence) {
    if (pos >= text.size()) return false;
    skip_blank_chars(text, pos);
    if (pos >= text.size()) {
        cml_report_error(kIllegalLatex, "CMlLatex::GetFenceCharacter");
        NoteFailure(text, pos);
        return false;
    }
    std::size_t end = pos + 1;
    if (text[pos] != kBackslash) {
        end = pos + CharacterLength(text, pos);
    } else if (end < text.size() && std::string_view("{}|.").find(text[end]) != std::string_view::npos) {
        ++end;
    } else {
        while (end < text.size() && IsLetter(text[end])) ++end;
    }
    fence = text.substr(pos, end - pos);
    pos = end;
    return true;
}

bool CMlLatex::GetSizeParameter(std::string_view text, std::size_t& pos, std::string_view& number,
                                std::string_view& unit) {
    if (pos >= text.size()) {
        cml_report_error(kIllegalLatex, "CMlLatex::GetSizeParameter");
        NoteFailure(text, pos);
        return false;
    }
    const bool braced = text[pos] == '{';
    if (braced) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() &&
           ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.' || (text[pos] == '-' && pos == begin)))
        ++pos;
    number = text.substr(begin, pos - begin);
    unit = {};
    if (braced) {
        std::size_t close = text.find('}', pos);
        if (close == std::string::npos) close = text.size();
        unit = TrimBlanks(text.substr(pos, close - pos));
        pos = std::min(close + 1, text.size());
    } else {
        for (const CMlLatexUnitRow& row : cml_latex_length_units()) {
            if (StartsAt(text, pos, row.name)) {
                unit = row.name;
                pos += row.name.size();
                break;
            }
        }
    }
    if (number.empty() || number == "-" || number == ".") {
        cml_report_error(kIllegalLatex, "CMlLatex::GetSizeParameter");
        NoteFailure(text, begin);
        return false;
    }
    return true;
}

std::vector<std::string_view> CMlLatex::SplitRows(std::string_view text, std::size_t start) {
    return SplitAt(text, start, "\\\\", true);
}

std::vector<std::string_view> CMlLatex::SplitCells(std::string_view text, std::size_t start) {
    return SplitAt(text, start, "&", false);
}

std::vector<std::string_view> CMlLatex::SplitAt(std::string_view text, std::size_t start, std::string_view separator,
                                                bool rows) {
    std::vector<std::string_view> parts;
    std::size_t from = start;
    std::size_t at = start;
    while (at < text.size()) {
        // The next separator outside groups and nested array environments.
        std::size_t found = std::string::npos;
        int depth = 0;
        std::size_t i = at;
        while (i < text.size()) {
            const char c = text[i];
            // The separator is compared only where its first character stands.
            const bool at_separator = c == separator[0] && text.compare(i, separator.size(), separator) == 0;
            if (c == kBackslash && i + 1 < text.size() && !at_separator &&
                (text[i + 1] == '{' || text[i + 1] == '}' || text[i + 1] == '&')) {
                i += 2;
                continue;
            }
            if (c == '{') ++depth;
            if (c == '}' && depth > 0) --depth;
            if (depth == 0 && at_separator) {
                found = i;
                break;
            }
            bool skipped = false;
            const bool begins = c == kBackslash && text.compare(i, 7, "\\begin{") == 0;
            for (const CMlLatexEnvironmentRow* environment : begins ? EnvironmentRows().At(text, i) : kNoEnvironments) {
                const CMlLatexEnvironmentRow& row = *environment;
                if (!cml_latex_is_array_kind(row.kind) || !StartsAt(text, i, row.opening)) continue;
                std::size_t after = i + row.opening.size();
                std::string_view inner;
                const bool saved = failure_noted_;
                if (!GetInsideEnclose(text, row.opening, row.closing, inner, after)) {
                    failure_noted_ = saved;
                    after = text.size();
                }
                i = after;
                skipped = true;
                break;
            }
            if (!skipped) ++i;
        }
        if (found == std::string::npos) break;
        std::string_view part = text.substr(from, found - from);
        if (rows && part.empty()) part = " ";
        parts.push_back(part);
        from = at = found + separator.size();
    }
    std::string_view rest = text.substr(std::min(from, text.size()));
    if (rows) {
        rest = TrimBlanks(rest);
        if (!rest.empty()) parts.push_back(rest);
    } else {
        parts.push_back(rest);
    }
    return parts;
}
