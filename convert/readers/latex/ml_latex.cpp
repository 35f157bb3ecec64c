#include "convert/readers/latex/ml_latex.h"

#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kIllegalLatex = 8;
constexpr int kNotFound = 10;
constexpr int kPlatformWindows = 0;
// The style slot of variables, which a segment starts from.
constexpr int kVariableSlot = 2;
constexpr int kWhite = 0xFFFFFF;

constexpr char kBackslash = '\\';
constexpr char kComment = '%';

const CMlLatex::Delimiter kDelimiters[] = {
    {"$$", "$$", CMlLatex::kPlainTexDisplay},
    {"\\[", "\\]", CMlLatex::kDisplay},
    {"\\begin{displaymath}", "\\end{displaymath}", CMlLatex::kDisplay},
    {"\\begin{equation}", "\\end{equation}", CMlLatex::kDisplay},
    {"$", "$", CMlLatex::kInline},
    {"\\(", "\\)", CMlLatex::kInline},
    {"\\begin{math}", "\\end{math}", CMlLatex::kInline},
    {"<math>", "</math>", CMlLatex::kMathTag},
};
constexpr std::size_t kDelimiterCount = std::size(kDelimiters);
// The openings with their lengths, looked for at every character that can start one.
const std::array<std::string_view, kDelimiterCount> kOpenings = [] {
    std::array<std::string_view, kDelimiterCount> openings;
    for (std::size_t r = 0; r < kDelimiterCount; ++r) openings[r] = kDelimiters[r].opening;
    return openings;
}();

// A search for segment after segment through one text: where the last segment found ended.
struct SegmentSearch {
    explicit SegmentSearch(std::string_view searched) : text(searched) {}

    std::string_view text;
    std::size_t pos = 0;
    // When a segment's closing delimiter was missing: where its opening stands, and the opening.
    std::size_t unclosed = std::string_view::npos;
    std::string_view unclosed_opening;
};

// A character that the backslashes before it escape: an odd run of them ("\\$" is a dollar sign, "\\\\$" a line
// break and then a dollar that opens or closes math).
bool EscapedAt(std::string_view text, std::size_t at) {
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == kBackslash) ++backslashes;
    return backslashes % 2 == 1;
}

// A brace counts unless the backslashes before it escape it: "\{" does not count, "\\{" does. Only the segment's
// own characters are looked at.
bool BraceCounts(std::string_view text, std::size_t begin, std::size_t at) {
    return !EscapedAt(text.substr(begin), at - begin);
}

// A "%" that starts a comment: one no backslash escapes.
bool CommentAt(std::string_view text, std::size_t at) { return text[at] == kComment && !EscapedAt(text, at); }

// Where the line of a comment starting at ends (its line end, or the end of the text).
std::size_t CommentEnd(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_of("\r\n", at);
    return end == std::string_view::npos ? text.size() : end;
}

// The first closing delimiter from `from` on that TeX would see: not inside a comment, and not one whose dollar
// sign or backslash a backslash escapes ("\\]" is a line break and a bracket).
std::size_t NextClosing(std::string_view text, std::string_view close, std::size_t from) {
    for (std::size_t at = from; at < text.size(); ++at) {
        if (CommentAt(text, at)) {
            at = CommentEnd(text, at);
            continue;
        }
        if (text[at] != close[0] || text.compare(at, close.size(), close) != 0) continue;
        if ((close[0] == '$' || close[0] == kBackslash) && EscapedAt(text, at)) continue;
        return at;
    }
    return std::string_view::npos;
}

// Line and column (from 1, in characters) of a byte offset of a text, as a person finds the place in an editor.
std::string LineAndColumn(std::string_view text, std::size_t at) {
    const std::size_t line_start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    const std::size_t from = line_start == std::string_view::npos || at == 0 ? 0 : line_start + 1;
    const std::size_t column = 1 + utf8_character_count(text.substr(from, at - from));
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// LaTeX source is text: one holding a NUL byte is a picture or another binary file under a LaTeX name, and
// reading it would make an equation of its bytes. It is refused with the place of the first NUL.
bool RefusesBinary(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return false;
    cml_report_error(kIllegalLatex,
                     "CMlLatex::ReadLatex: a NUL byte at " + LineAndColumn(text, nul) + ": the file holds no text");
    return true;
}

// Why no math segment closes: the last "{" left open in the text, or the empty text when every brace is closed.
std::string UnclosedBracePlace(std::string_view text) {
    std::vector<std::size_t> open;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == kBackslash) {
            ++at;  // the escaped character goes with its backslash: "\\{" is a line break, then a brace
            continue;
        }
        if (c == kComment) {
            at = CommentEnd(text, at);  // braces in a comment count for nothing
            continue;
        }
        if (c == '{') open.push_back(at);
        if (c == '}' && !open.empty()) open.pop_back();
    }
    if (open.empty()) return {};
    return "the \"{\" at " + LineAndColumn(text, open.back()) + " is never closed";
}

// The first "}" from `from` on that closes no group opened after `from`, or the empty text when there is none.
std::string UnopenedBracePlace(std::string_view text, std::size_t from) {
    std::size_t depth = 0;
    for (std::size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == kBackslash) {
            ++at;
            continue;
        }
        if (c == kComment) {
            at = CommentEnd(text, at);
            continue;
        }
        if (c == '{') ++depth;
        if (c != '}') continue;
        if (depth == 0) return "the \"}\" at " + LineAndColumn(text, at) + " closes no \"{\"";
        --depth;
    }
    return {};
}

// A control word at of the text: the backslash and name, not the start of a longer name ("\left" is not the start
// of "\leftarrow").
bool ControlWordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (text.compare(at, word.size(), word) != 0) return false;
    const std::size_t after = at + word.size();
    if (after >= text.size()) return true;
    const char c = text[after];
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// Where a formula first nests deeper than limit (groups, environments and "\left" fences, each one level), or
// npos. Counted in one pass before anything is read: reading copies the text of every level it goes into, so
// that a formula refused only at the level past the limit cost that many copies of itself first.
std::size_t NestingPastLimit(std::string_view math, int limit) {
    int depth = 0;
    for (std::size_t at = 0; at < math.size(); ++at) {
        const char c = math[at];
        int step = 0;
        if ((c == '{' || c == '}') && BraceCounts(math, 0, at)) {
            step = c == '{' ? 1 : -1;
        } else if (c == kBackslash && at + 1 < math.size()) {
            // Only a name that starts with one of their letters can open or close a level.
            const char name = math[at + 1];
            if (name == 'b' || name == 'l') {
                if (math.compare(at, 7, "\\begin{") == 0 || ControlWordAt(math, at, "\\left")) step = 1;
            } else if (name == 'e' || name == 'r') {
                if (math.compare(at, 5, "\\end{") == 0 || ControlWordAt(math, at, "\\right")) step = -1;
            }
            // The escaped character or the name is passed over with the backslash: "\\{" is a line break and a
            // brace, "\{" a brace character.
            if (math[at + 1] == kBackslash) ++at;
        }
        depth = std::max(0, depth + step);
        if (depth > limit) return at;
    }
    return std::string_view::npos;
}

// The segment without line ends and without comments: an unescaped "%" and the rest of its line go. The text
// between them is kept a stretch at a time.
std::string WithoutComments(std::string_view math) {
    std::string kept;
    kept.reserve(math.size());
    std::size_t i = 0;
    while (i < math.size()) {
        std::size_t stop = i;
        while (stop < math.size() && math[stop] != '\r' && math[stop] != '\n' && math[stop] != kComment) ++stop;
        kept.append(math, i, stop - i);
        if (stop == math.size()) break;
        if (CommentAt(math, stop)) {
            // The line end after the comment goes as every line end does.
            while (stop + 1 < math.size() && math[stop + 1] != '\r' && math[stop + 1] != '\n') ++stop;
        } else if (math[stop] == kComment) {
            kept += kComment;
        }
        i = stop + 1;
    }
    return kept;
}

// Where character wanted of WithoutComments(math) stands in math: the same walk, counting what it keeps.
std::size_t OffsetBeforeComments(std::string_view math, std::size_t wanted) {
    std::size_t kept = 0;
    std::size_t i = 0;
    while (i < math.size()) {
        std::size_t stop = i;
        while (stop < math.size() && math[stop] != '\r' && math[stop] != '\n' && math[stop] != kComment) ++stop;
        if (wanted < kept + (stop - i)) return i + (wanted - kept);
        kept += stop - i;
        if (stop == math.size()) break;
        if (CommentAt(math, stop)) {
            while (stop + 1 < math.size() && math[stop + 1] != '\r' && math[stop + 1] != '\n') ++stop;
        } else if (math[stop] == kComment) {
            if (wanted == kept) return stop;
            ++kept;
        }
        i = stop + 1;
    }
    return math.size();
}

// The text after a comment keyword up to its line end: the first CR LF after it, else the first CR, else the
// first LF. Empty when the keyword is missing or no line end follows.
std::string CommentValue(const std::string& math, const char* keyword) {
    const std::size_t at = math.find(keyword);
    if (at == std::string::npos) return {};
    const std::size_t start = at + std::char_traits<char>::length(keyword);
    std::size_t end = math.find("\r\n", start);
    if (end == std::string::npos) end = math.find('\r', start);
    if (end == std::string::npos) end = math.find('\n', start);
    if (end == std::string::npos) return {};
    return math.substr(start, end - start);
}

}  // namespace

const CMlLatex::Delimiter* cml_latex_math_delimiters(std::size_t& count) {
    count = kDelimiterCount;
    return kDelimiters;
}

namespace {

using TokenLists = std::vector<std::unique_ptr<std::vector<latex_token>>>;

// The token lists a reader on this thread had when it ended, for the next reader to read into: a reader made for
// each formula then finds its lists' room already there. A reader inside another finds none and makes its own.
TokenLists& SpareTokenLists() {
    thread_local TokenLists spare;
    return spare;
}

// Lists longer than this are not kept for the next reader, so that one long text holds no memory afterwards.
constexpr std::size_t kKeptTokenRoom = 256;

}  // namespace

CMlLatex::CMlLatex(const cml_import_settings_t& settings)
    : frame_(settings, "CMlLatex", kIllegalLatex), token_lists_(std::exchange(SpareTokenLists(), TokenLists())) {
    frame_.WriteStylesAndSizes();
}

CMlLatex::~CMlLatex() {
    for (std::unique_ptr<std::vector<latex_token>>& list : token_lists_) {
        if (!list) continue;
        list->clear();
        if (list->capacity() > kKeptTokenRoom) list.reset();
    }
    TokenLists& spare = SpareTokenLists();
    if (token_lists_.size() > spare.size()) spare = std::move(token_lists_);
}

namespace {

// One segment from the search's position on; the position moves past its closing delimiter.
bool FindSegment(SegmentSearch& search, std::size_t& begin, std::size_t& end, int& kind,
                 std::size_t* opening_at = nullptr) {
    const std::string_view text = search.text;
    // The earliest opening wins; at one position the earlier row ("$$" before "$"). One pass from where the last
    // segment ended finds it, looking only at the characters an opening can start with.
    std::size_t opening = std::string_view::npos;
    std::size_t row = kDelimiterCount;
    static const std::array<bool, 256> starts_opening = [] {
        std::array<bool, 256> starts{};
        for (const CMlLatex::Delimiter& delimiter : kDelimiters)
            starts[static_cast<unsigned char>(delimiter.opening[0])] = true;
        return starts;
    }();
    // The characters that follow the backslash of an opening ("\[", "\(", "\begin"): most backslashes begin a
    // command, which no other character after them makes an opening.
    static const std::array<bool, 256> after_backslash = [] {
        std::array<bool, 256> after{};
        for (const CMlLatex::Delimiter& delimiter : kDelimiters)
            if (delimiter.opening[0] == kBackslash) after[static_cast<unsigned char>(delimiter.opening[1])] = true;
        return after;
    }();
    for (std::size_t at = search.pos; at < text.size() && row == kDelimiterCount; ++at) {
        const char c = text[at];
        // What a comment holds opens nothing ("% the form is $$ $$"), nor does an escaped dollar ("\\$5") or a
        // line break's second backslash ("\\\\[2pt]").
        if (CommentAt(text, at)) {
            at = CommentEnd(text, at);
            continue;
        }
        if (!starts_opening[static_cast<unsigned char>(c)]) continue;
        // Most backslashes begin a command, not an opening: the second character tells them apart before the
        // whole opening is compared.
        const char second = at + 1 < text.size() ? text[at + 1] : '\0';
        if (c == kBackslash && !after_backslash[static_cast<unsigned char>(second)]) continue;
        // Asked only here, so that of a run of backslashes only the last one looks back over the run.
        if ((c == '$' || c == kBackslash) && EscapedAt(text, at)) continue;
        for (std::size_t r = 0; r < kDelimiterCount; ++r) {
            const std::string_view candidate = kOpenings[r];
            if (candidate[0] != c || (candidate.size() > 1 && candidate[1] != second) ||
                text.compare(at, candidate.size(), candidate) != 0)
                continue;
            opening = at;
            row = r;
            break;
        }
    }
    if (row == kDelimiterCount) {
        cml_report_error(kNotFound, "CMlLatex::FindMath");
        return false;
    }
    const std::string_view open = kDelimiters[row].opening;
    const std::string_view close = kDelimiters[row].closing;
    begin = opening + open.size();
    std::size_t closing = NextClosing(text, close, begin);
    // The segment ends at the first closing delimiter after which its braces balance. The braces are counted
    // once, from where the last count stopped.
    long opened = 0;
    long closed = 0;
    std::size_t counted = begin;
    while (true) {
        if (closing == std::string_view::npos) {
            cml_report_error(kIllegalLatex, "CMlLatex::FindMath");
            search.unclosed = opening;
            search.unclosed_opening = open;
            return false;
        }
        for (; counted < closing; ++counted) {
            const char c = text[counted];
            if (CommentAt(text, counted)) {
                counted = CommentEnd(text, counted);  // braces in a comment count for nothing
                continue;
            }
            if ((c == '{' || c == '}') && BraceCounts(text, begin, counted)) (c == '{' ? opened : closed) += 1;
        }
        if (opened == closed) break;
        closing = NextClosing(text, close, closing + 1);
    }
    end = closing;
    kind = kDelimiters[row].kind;
    if (opening_at != nullptr) *opening_at = opening;
    search.pos = closing + close.size();
    return true;
}

}  // namespace

bool CMlLatex::FindMath(std::string_view text, std::string& math, int& kind, int segment, bool strip_comments,
                        bool test_only) {
    if (segment <= 0) {
        cml_report_error(kNotFound, "CMlLatex::FindMath");
        return false;
    }
    SegmentSearch search(text);
    std::size_t begin = 0;
    std::size_t end = 0;
    int found = kInline;
    for (int n = 1; n <= segment; ++n) {
        if (!FindSegment(search, begin, end, found)) return false;
    }
    if (test_only) return true;
    segment_begin_ = begin;
    const std::string_view inner = text.substr(begin, end - begin);
    math = strip_comments ? WithoutComments(inner) : std::string(inner);
    kind = found;
    return true;
}

namespace {

// A text in which no segment is found is read whole, as one in-line formula, only when it is one: in "$" pairs its
// formula runs to the added closing dollar ("\text{$50 off}"), not to one of its own. "Where $x + y", whose
// opening nothing closes, is refused with the opening's place, not read as the formula "Where". A blank text holds
// no formula. The closing dollar goes on a line of its own, so that a comment on the text's last line ("x^2 %
// squared") does not hold it; the formula is then the text and that line end.
bool ReadsWhole(std::string_view text) {
    if (CMlLatex::TrimBlanks(text).empty()) return false;
    const std::string whole = "$" + std::string(text) + "\n$";
    SegmentSearch search(whole);
    std::size_t begin = 0;
    std::size_t end = 0;
    int kind = CMlLatex::kInline;
    return FindSegment(search, begin, end, kind) && begin == 1 && end == whole.size() - 1;
}

}  // namespace

bool CMlLatex::ReadLatex(const std::string& text, bool& plain_tex, std::string& plain_text) {
    plain_tex = false;
    segment_place_.clear();
    if (!frame_.SetUp("ReadLatex")) return false;
    if (RefusesBinary(text)) return false;
    const int index = frame_.GetSettings().math_index;
    std::string math;
    // A formula without delimiters reads as in-line math.
    // Where the segment starts in the text as given: a formula read whole starts at its beginning.
    std::size_t segment_start = 0;
    if (FindMath(text, math, math_style_, index, true, false)) {
        segment_start = segment_begin_;
    } else if (index == 1 && ReadsWhole(text)) {
        math = WithoutComments(text);
        math_style_ = kInline;
    } else {
        ReportUnclosedSegment(text);
        return false;
    }
    segment_place_ = LineAndColumn(text, segment_start);
    if (math_style_ == kPlainTexDisplay) {
        plain_text = "$$" + math + "$$";
        plain_tex = true;
        return true;
    }
    failure_noted_ = false;
    failed_opening_.clear();
    failure_position_ = -1;
    depth_ = 0;
    elements_read_ = 0;
    text_read_ = 0;
    text_budget_ = kReadTextPerByte * math.size() + kReadTextAlways;
    // The line and column in the text as given of a place in the formula, before comments and line ends were
    // taken out.
    const auto place_in_text = [&](std::size_t in_math) {
        return " (" +
               LineAndColumn(
                   text, segment_start + OffsetBeforeComments(std::string_view(text).substr(segment_start), in_math)) +
               ")";
    };
    const std::size_t too_deep = NestingPastLimit(math, kMaxDepth);
    if (too_deep != std::string_view::npos) {
        failure_position_ = static_cast<long>(too_deep);
        cml_report_error(kIllegalLatex,
                         "CMlLatex::ReadLatex: nested deeper than " + std::to_string(kMaxDepth) + " at character " +
                             std::to_string(utf8_character_count(std::string_view(math).substr(0, too_deep)) + 1) +
                             " of the formula" + place_in_text(too_deep));
        return false;
    }
    CMlTopEquation* root = frame_.GetRoot();
    const CMlAttribute start = frame_.GetStyleSlot(kVariableSlot);
    root->attribute = start;
    // The text starts from the variables' formatting without carrying it as its own: a node takes formatting of
    // its own only where a command gives it some.
    CMlAttribute reading = start;
    reading.present = false;
    if (!ReadElements(math, reading, root, kModeMath, false, true)) {
        // Where in the formula reading stopped, for the user's message.
        if (failure_noted_) {
            // Where the text that failed starts in the formula: a text cut from the formula is a view of it, and
            // stands where it points; one made anew is looked for by its characters.
            const auto start = reinterpret_cast<std::uintptr_t>(math.data());
            const auto failed = reinterpret_cast<std::uintptr_t>(failed_place_);
            std::size_t at = std::string::npos;
            if (failed >= start && failed - start <= math.size() && failed - start >= failed_at_) {
                at = static_cast<std::size_t>(failed - start) - failed_at_;
            } else {
                at = math.find(failed_text_);
            }
            if (at != std::string::npos) failure_position_ = static_cast<long>(at + failed_at_);
            const std::size_t opening = failed_opening_.empty() || at == std::string::npos
                                            ? std::string::npos
                                            : math.rfind(failed_opening_, at);
            if (opening != std::string::npos) failure_position_ = static_cast<long>(opening);
            CMlError& error = CMlError::GetInstance();
            const std::string place =
                failure_position_ >= 0 ? place_in_text(static_cast<std::size_t>(failure_position_)) : std::string();
            if (failure_position_ >= 0) {
                const std::size_t before =
                    utf8_character_count(std::string_view(math).substr(0, static_cast<std::size_t>(failure_position_)));
                error.Set(
                    error.GetCode(),
                    error.GetMessage() + " at character " + std::to_string(before + 1) + " of the formula" + place,
                    error.PastTheBound());
            }
        }
        return false;
    }
    // The contents of phantoms, which force the colour on, show nothing: white is added to the colours for them.
    const int white =
        frame_.GetPreference()->GetColorIndex(kWhite, true, frame_.GetSettings().platform != kPlatformWindows);
    root->SetColor(kWhite, white, false);
    return true;
}

bool CMlLatex::ReadHeaderComments(const std::string& text, std::string& translator, std::string& product,
                                  std::string& tex, bool& plain_tex, std::string& plain_text) {
    translator.clear();
    product.clear();
    tex.clear();
    const int index = frame_.GetSettings().math_index;
    std::string math;
    if (!FindMath(text, math, math_style_, index, false, false)) {
        if (index != 1 || !ReadsWhole(text)) {
            ReportUnclosedSegment(text);
            return false;
        }
        math = text + "\n";
        math_style_ = kInline;
    }
    if (math_style_ == kPlainTexDisplay) {
        plain_text = "$$" + math + "$$";
        plain_tex = true;
        return true;
    }
    translator = CommentValue(math, "%Translator ");
    product = CommentValue(math, "%Quorvelix ");
    tex = CommentValue(math, "%TeX ");
    plain_tex = false;
    return true;
}

bool CMlLatex::ReadLatexSegments(const std::string& text, std::int16_t& count, bool retry) {
    // Segment after segment in one pass: the same segments, and the same report at the end, as searching each
    // segment number afresh.
    if (RefusesBinary(text)) {
        count = 0;
        return false;
    }
    int n = 0;
    SegmentSearch search(text);
    std::size_t begin = 0;
    std::size_t end = 0;
    int kind = kInline;
    while (FindSegment(search, begin, end, kind)) ++n;
    // A text read whole is one formula, and no segment of its own follows it.
    if (retry && n == 0 && ReadsWhole(text)) n = 1;
    if (n == 0) ReportUnclosedSegment(text);
    // The caller's count is 16 bits wide: a longer text counts as many segments as it can hold.
    count = static_cast<std::int16_t>(std::min(n, static_cast<int>(std::numeric_limits<std::int16_t>::max())));
    return true;
}

void CMlLatex::SegmentSpans(const std::string& text, std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    spans.clear();
    if (RefusesBinary(text)) return;
    SegmentSearch search(text);
    std::size_t begin = 0;
    std::size_t end = 0;
    int kind = kInline;
    std::size_t opening = 0;
    while (FindSegment(search, begin, end, kind, &opening)) spans.emplace_back(opening, search.pos);
}

bool CMlLatex::OutputQvf(std::string& out) {
    if (frame_.OutputQvf(out)) return true;
    // A formula read whole that gave no equation: where it stands. A Plain TeX segment is not this reader's.
    CMlError& error = CMlError::GetInstance();
    if (error.GetCode() == kIllegalLatex && !segment_place_.empty() && math_style_ != kPlainTexDisplay)
        cml_report_error(kIllegalLatex,
                         error.GetMessage() + ": nothing in the formula at " + segment_place_ + " makes an equation");
    return false;
}

void CMlLatex::ReportUnclosedSegment(std::string_view text) {
    CMlError& error = CMlError::GetInstance();
    const bool blank = TrimBlanks(text).empty();
    if (error.GetCode() != kIllegalLatex && !blank) return;
    // Searching again reports again: what was reported stands when nothing more is found.
    const std::string message = error.GetMessage();
    std::string place = UnclosedBracePlace(text);
    if (place.empty()) {
        // The segment that did not close, found again: a "}" in it that closes no group keeps every closing
        // delimiter from balancing it; else its closing delimiter is missing. A text without any opening was read
        // as one formula in "$" pairs.
        SegmentSearch search(text);
        std::size_t begin = 0;
        std::size_t end = 0;
        int kind = kInline;
        while (FindSegment(search, begin, end, kind)) {}
        const bool opened = search.unclosed != std::string_view::npos;
        place = UnopenedBracePlace(text, opened ? search.unclosed + search.unclosed_opening.size() : 0);
        if (place.empty() && opened) {
            place = "the \"" + std::string(search.unclosed_opening) + "\" at " + LineAndColumn(text, search.unclosed) +
                    " is never closed";
        }
    }
    if (!place.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::FindMath: no math segment closes: " + place);
    } else if (blank) {
        // Nothing but blanks: no formula to read whole.
        cml_report_error(kIllegalLatex, "CMlLatex::FindMath: the text holds no formula (it ends at " +
                                            LineAndColumn(text, text.size()) + ")");
    } else {
        error.Set(kIllegalLatex, message);
    }
}
