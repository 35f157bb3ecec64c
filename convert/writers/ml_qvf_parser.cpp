#include "convert/writers/ml_qvf_parser.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_table_rows.h"
#include "convert/tables/ml_word_table.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_slot.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_comment.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/top/ml_information.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"
#include "core/base/address_sanitizer.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_vocabulary.h"

#include "core/tables/ceqn_tables.h"

#include <string.h>  // memmem
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

static_assert(CMlQvfParser::kMaxNesting == ceqn_qvf_max_nesting);
static_assert(CMlQvfParser::kMaxGroupBytes == ceqn_qvf_max_text_bytes);
static_assert(CMlQvfParser::kMaxNodes == ceqn_qvf_max_nodes);

namespace {

constexpr char kBackslash = '\\';
constexpr char kBlank = ' ';
constexpr std::size_t kBlockKeywordLength = 8;  // "\CREATOR", "\SETTING", "\CONTENT"

// Strut modes of the strut commands.
constexpr int kStrutFull = 1;
constexpr int kStrutAscent = 2;
constexpr int kStrutDescent = 3;
// "\MSH" values 3, 4 and 5 give the horizontal strut modes 4, 5 and 6.
constexpr int kHorizontalStrutFirstValue = 3;
constexpr int kHorizontalStrutLastValue = 5;
constexpr int kHorizontalStrutModeOffset = 1;

// Character classes of "\C" and "\S": the style slot an element takes when its attribute list sets nothing.
constexpr int kClassOther = 0;
constexpr int kClassSmallGreek = 3;
constexpr int kClassCapitalGreek = 4;
constexpr int kClassLetter = 2;
constexpr int kClassDigit = 6;

// Attribute-list positions.
constexpr std::size_t kPosNudgeX = 0;
constexpr std::size_t kPosNudgeY = 1;
constexpr std::size_t kPosSizeLevel = 2;
constexpr std::size_t kPosStyle = 3;
constexpr std::size_t kPosFont = 5;
constexpr std::size_t kPosSize = 6;
constexpr std::size_t kPosFace = 7;
constexpr std::size_t kPosColor = 8;
// An attribute list without formatting of its own starts from this slot.
constexpr int kDefaultSlot = 2;
// The style slot of words typed as text.
constexpr int kTextStyle = 7;

// Decimals read without the library: at most this many digits, so that the mantissa is an exact double.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr int kAccentThrough = 4;
constexpr int kMatrixParameterCount = 5;

// The top bit of every byte of word that is zero, exactly (no borrow between bytes).
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); }
// The top bit of every CR or LF byte of word.
constexpr std::uint64_t LineEndBytes(std::uint64_t word) {
    return ZeroBytes(word ^ (kEveryByte * '\r')) | ZeroBytes(word ^ (kEveryByte * '\n'));
}

// Whether a keyword is the word. Of a length known when compiled, the compare is a load or two, where comparing
// two views calls the library.
template <std::size_t N>
bool IsWord(std::string_view keyword, const char (&word)[N]) {
    return keyword.size() == N - 1 && std::memcmp(keyword.data(), word, N - 1) == 0;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The piece of text from at, count bytes long, where both lie inside it: the lexer cuts every command and group
// so, and the library's checked substr, called rather than inlined, shows in a profile.
std::string_view Slice(std::string_view text, std::size_t at, std::size_t count) {
    return std::string_view(text.data() + at, count);
}

char Opening(int kind) { return kind == CMlQvfParser::kParentheses ? '(' : kind == CMlQvfParser::kBraces ? '{' : '['; }
char Closing(int kind) { return kind == CMlQvfParser::kParentheses ? ')' : kind == CMlQvfParser::kBraces ? '}' : ']'; }

// Whether a group of the kind may open at pos, after blanks: most asks find another command or the text's end
// there, which is answered without looking the group up.
bool MayOpenGroup(int kind, std::string_view text, std::size_t pos) {
    return pos < text.size() && (text[pos] == Opening(kind) || text[pos] == kBlank);
}

// A bracket counts unless a single backslash stands before it; an escaped backslash before it does not escape
// it.
bool IsBracketAt(std::string_view text, std::size_t at) {
    if (at == 0 || text[at - 1] != kBackslash) return true;
    return at >= 2 && text[at - 2] == kBackslash;
}

// The parameters of a group as SplitParameters cuts them, handed to visit one by one without a list: most
// groups hold one or two, and a list for each costs more than reading them.
template <class Visit>
void ForEachParameter(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = start;
        while (at < text.size() && !(text[at] == ',' && (at == 0 || text[at - 1] != kBackslash))) ++at;
        visit(Slice(text, start, at - start));
        start = at + 1;
    }
}

bool IsScriptAfter(int n) {
    return n == ctempl_code_subscript_superscript || n == ctempl_code_subscript || n == ctempl_code_superscript;
}
bool IsScriptBefore(int n) {
    return n == ctempl_code_lsubscript_lsuperscript || n == ctempl_code_lsubscript || n == ctempl_code_lsuperscript;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

// A run of script templates around one base command: the scripts before it and after it, in order.
struct CMlQvfParser::ScriptGroup {
    const Command* base = nullptr;  // none: the scripts stand over an empty base
    std::span<const Command> pre;
    std::span<const Command> post;
};

namespace {

// Set when the thread's spare room has gone at the thread's end: a parser that outlives it keeps its room to
// itself.
thread_local bool t_spare_gone = false;

// The heap room the last parser of a thread left for the next: its texts, emptied, and the room its readings took
// past the block of their own.
struct SpareRoom {
    std::string qvf_text;
    std::string header_text;
    std::unique_ptr<std::byte[]> pieces;
    std::size_t pieces_size = 0;

    SpareRoom() = default;
    SpareRoom(const SpareRoom&) = delete;
    SpareRoom& operator=(const SpareRoom&) = delete;
    ~SpareRoom() { t_spare_gone = true; }
};

thread_local SpareRoom t_spare;

// Leaves text's room in spare when it is within the bound and more than spare holds.
void KeepText(std::string& text, std::string& spare) {
    if (text.capacity() > CMlQvfParser::kSpareBytes || text.capacity() <= spare.capacity()) return;
    text.clear();
    spare.swap(text);
}

}  // namespace

CMlQvfParser::PieceMemory::PieceMemory() {
    if (t_spare_gone) return;
    SpareRoom& spare = t_spare;
    spare_ = std::move(spare.pieces);
    spare_size_ = std::exchange(spare.pieces_size, 0);
}

CMlQvfParser::PieceMemory::~PieceMemory() {
    OpenGivenBack();
    NoteNeed();
    if (t_spare_gone) return;
    if (needed_ > spare_size_ && needed_ <= kSpareBytes) {
        // Grown once to what the readings needed, so that the next parser's readings stay within it.
        spare_.reset(new (std::nothrow) std::byte[needed_]);
        spare_size_ = spare_ ? needed_ : 0;
    }
    SpareRoom& spare = t_spare;
    if (spare_size_ > spare.pieces_size) {
        spare.pieces = std::move(spare_);
        spare.pieces_size = spare_size_;
    }
}

void* CMlQvfParser::PieceMemory::AllocateBeyond(std::size_t bytes, std::size_t alignment) {
    if (spare_size_ != 0 && alignment <= alignof(std::max_align_t)) {
        const std::size_t at = (spare_used_ + alignment - 1) & ~(alignment - 1);
        if (at <= spare_size_ && bytes <= spare_size_ - at) {
            spare_used_ = at + bytes;
            return spare_.get() + at;
        }
    }
    void* taken = overflow_.allocate(bytes, alignment);
    beyond_ += bytes + alignment;
    return taken;
}

void CMlQvfParser::PieceMemory::GiveBack(void* room, std::size_t bytes) noexcept {
    if (room == nullptr || bytes < sizeof(GivenBack) ||
        reinterpret_cast<std::uintptr_t>(room) % alignof(GivenBack) != 0)
        return;
    std::size_t k = 0;
    while (k < given_back_sizes_ && given_back_size_[k] != bytes) ++k;
    if (k == kGivenBackSizes) return;
    if (k == given_back_sizes_) {
        given_back_size_[k] = bytes;
        given_back_[k] = nullptr;
        ++given_back_sizes_;
    }
    given_back_[k] = ::new (room) GivenBack{given_back_[k]};
#ifdef QV_ADDRESS_SANITIZER
    // Closed past its link, so that a list read after it was given back is still reported.
    ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(room) + sizeof(GivenBack), bytes - sizeof(GivenBack));
#endif
}

void* CMlQvfParser::PieceMemory::TakeGivenBack(std::size_t bytes, std::size_t alignment) noexcept {
    for (std::size_t k = 0; k < given_back_sizes_; ++k) {
        if (given_back_size_[k] != bytes) continue;
        GivenBack* room = given_back_[k];
        if (room == nullptr || reinterpret_cast<std::uintptr_t>(room) % alignment != 0) return nullptr;
        given_back_[k] = room->next;
#ifdef QV_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(room, bytes);
#endif
        return room;
    }
    return nullptr;
}

void CMlQvfParser::PieceMemory::OpenGivenBack() noexcept {
#ifdef QV_ADDRESS_SANITIZER
    for (std::size_t k = 0; k < given_back_sizes_; ++k) {
        for (GivenBack* room = given_back_[k]; room != nullptr;) {
            GivenBack* const next = room->next;
            ASAN_UNPOISON_MEMORY_REGION(room, given_back_size_[k]);
            room = next;
        }
    }
#endif
    given_back_sizes_ = 0;
}

void CMlQvfParser::PieceMemory::NoteNeed() { needed_ = std::max(needed_, spare_used_ + beyond_); }

void CMlQvfParser::PieceMemory::Release() {
    NoteNeed();
    used_ = 0;
    spare_used_ = 0;
    OpenGivenBack();
    if (beyond_ != 0) {
        beyond_ = 0;
        overflow_.release();
    }
}

std::size_t CMlQvfParser::SpareRoomBytes() {
    if (t_spare_gone) return 0;
    const SpareRoom& spare = t_spare;
    return spare.qvf_text.capacity() + spare.header_text.capacity() + spare.pieces_size;
}

CMlQvfParser::CMlQvfParser(std::string class_name, std::int16_t compact)
    : class_name_(std::move(class_name)), compact_(compact) {
    // Empty slots until an equation is read, one set for every parser.
    static const std::shared_ptr<const StyleSlots> kNoSlots = std::make_shared<const StyleSlots>();
    style_slots_ = kNoSlots;
    if (!t_spare_gone) {
        SpareRoom& spare = t_spare;
        qvf_text_.swap(spare.qvf_text);
        header_text_.swap(spare.header_text);
    }
}

CMlQvfParser::~CMlQvfParser() {
    if (t_spare_gone) return;
    SpareRoom& spare = t_spare;
    KeepText(qvf_text_, spare.qvf_text);
    KeepText(header_text_, spare.header_text);
}

CMlPreference* CMlQvfParser::GetPreference() {
    if (preference_shared_) {
        preference_ = std::make_shared<CMlPreference>(*preference_);
        preference_shared_ = false;
    }
    return preference_.get();
}

bool CMlQvfParser::Fail(int code, const char* method) const {
    cml_report_error(code, Context(method));
    return false;
}

void CMlQvfParser::ReadForMathML(bool comments) {
    mathml_ = true;
    comments_ = comments;
}

const char* CMlQvfParser::TemplateContext() const {
    if (mathml_) return "ReadTemplate - Parameter size";
    return class_name_ == "CMlQvfMathSpeech" ? "ReadTemplate1" : "ReadTemplate";
}

const char* CMlQvfParser::MatrixContext() const {
    if (mathml_) return "ReadTemplate - Matrix size";
    return class_name_ == "CMlQvfMathSpeech" ? "ReadTemplate MATRIX" : "ReadTemplate";
}

const char* CMlQvfParser::CreatorContext(int refusal) const {
    static constexpr const char* kMathMLContexts[] = {"ReadQvf 1", "ReadQvf 2", "ReadQvf 3"};
    return mathml_ ? kMathMLContexts[refusal] : "ReadQvf";
}

// ---------------------------------------------------------------------------------------------------------------
// Lexer

void CMlQvfParser::SkipLetters(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsLetter(text[pos])) ++pos;
}

std::string_view CMlQvfParser::ReadLetters(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    SkipLetters(text, pos);
    return start < text.size() ? text.substr(start, pos - start) : std::string_view();
}

namespace {

// The group of the kind at pos (after blanks): where its contents start and end and where the group ends.
// False when no group of the kind stands there; after then tells where the blanks ended.
bool FindGroup(int kind, std::string_view text, std::size_t pos, std::size_t& begin, std::size_t& end,
               std::size_t& after) {
    while (pos < text.size() && text[pos] == kBlank) ++pos;
    after = pos;
    if (pos >= text.size() || text[pos] != Opening(kind)) return false;
    const char open = Opening(kind);
    const char close = Closing(kind);
    begin = pos + 1;
    int depth = 0;
    // Most groups are a settings row or a character's parameters, a few bytes long, where a library scan
    // costs more than it saves: the first bytes are looked at one by one.
    constexpr std::size_t kShortScan = 32;
    const std::size_t short_end = std::min(text.size(), begin + kShortScan);
    for (std::size_t at = begin; at < text.size(); ++at) {
        if (at >= short_end) {
            // Settings blocks run to kilobytes: the next bracket of the kind is found with the library's scans.
            const char* from = text.data() + at;
            const std::size_t left = text.size() - at;
            const void* close_at = std::memchr(from, close, left);
            const std::size_t to_close = close_at ? static_cast<const char*>(close_at) - from : left;
            const void* open_at = std::memchr(from, open, to_close);
            at += open_at ? static_cast<const char*>(open_at) - from : to_close;
            if (at >= text.size()) break;
        }
        const char c = text[at];
        if (c != open && c != close) continue;
        if (!IsBracketAt(text, at)) continue;
        if (c == open) {
            ++depth;
        } else if (depth == 0) {
            end = at;
            after = at + 1;
            return true;
        } else {
            --depth;
        }
    }
    end = text.size();
    after = text.size();
    return true;
}

}  // namespace

void CMlQvfParser::SkipGroup(int kind, std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t after = 0;
    FindGroup(kind, text, pos, begin, end, after);
    pos = after;
}

std::string_view CMlQvfParser::ReadGroup(int kind, std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return {};
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t after = 0;
    if (!FindGroup(kind, text, pos, begin, end, after)) return {};
    pos = after;
    return text.substr(begin, end - begin);
}

namespace {

// The commands of a text, with find locating each group as FindGroup does. emit is handed each command with
// the length of its keyword and its three groups (empty where a group is missing), or a one-byte command with
// no keyword.
template <class Find, class Emit>
void SplitCommandsWith(std::string_view text, Find&& find, Emit&& emit) {
    std::size_t pos = 0;
    const auto read = [&](int kind) -> std::string_view {
        if (!MayOpenGroup(kind, text, pos)) return {};
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t after = 0;
        const bool found = find(kind, text, pos, begin, end, after);
        pos = after;
        return found ? Slice(text, begin, end - begin) : std::string_view();
    };
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == kBackslash) {
            const std::size_t start = pos;
            ++pos;
            // SkipLetters, here where every command passes it.
            while (pos < text.size() && IsLetter(text[pos])) ++pos;
            const std::size_t keyword = pos - start;
            const std::string_view option = read(CMlQvfParser::kBrackets);
            const std::string_view parameters = read(CMlQvfParser::kParentheses);
            const std::string_view content = read(CMlQvfParser::kBraces);
            emit(Slice(text, start, pos - start), keyword, option, parameters, content);
        } else {
            if (c == '&' || c == '#' || c == '|') emit(Slice(text, pos, 1), 0, {}, {}, {});
            ++pos;
        }
    }
}

// Room for a row of a usual equation at once, rather than growing it step by step.
constexpr std::size_t kUsualCommands = 8;

// Collects the commands' texts alone.
template <class List>
auto PushText(List& commands) {
    return [&commands](std::string_view command, std::size_t, std::string_view, std::string_view, std::string_view) {
        commands.push_back(command);
    };
}

constexpr std::uint32_t kNotIndexed = UINT32_MAX;
constexpr std::uint32_t kUnclosed = UINT32_MAX - 1;

// Each bracket byte: its kind (1 to 3), with kClosingBracket added for a closing one; 0 any other byte.
constexpr int kBracketKinds = 3;
constexpr int kBracketKindBits = 3;
constexpr int kClosingBracket = 8;
constexpr std::array<std::uint8_t, 256> kBracketOf = [] {
    std::array<std::uint8_t, 256> table{};
    table['('] = CMlQvfParser::kParentheses;
    table['{'] = CMlQvfParser::kBraces;
    table['['] = CMlQvfParser::kBrackets;
    table[')'] = CMlQvfParser::kParentheses + kClosingBracket;
    table['}'] = CMlQvfParser::kBraces + kClosingBracket;
    table[']'] = CMlQvfParser::kBrackets + kClosingBracket;
    return table;
}();

}  // namespace

std::vector<std::string_view> CMlQvfParser::SplitCommands(std::string_view text) {
    std::vector<std::string_view> commands;
    if (!text.empty()) commands.reserve(kUsualCommands);
    SplitCommandsWith(text, FindGroup, PushText(commands));
    return commands;
}

CMlQvfParser::CommandList CMlQvfParser::CommandsWithParts(std::string_view text) const {
    CommandList commands = NewCommands();
    if (!text.empty()) commands.reserve(kUsualCommands);
    SplitCommandsWith(
        text,
        [this](int kind, std::string_view in, std::size_t pos, std::size_t& begin, std::size_t& end,
               std::size_t& after) { return Group(kind, in, pos, begin, end, after); },
        [&commands](std::string_view command, std::size_t keyword, std::string_view option, std::string_view parameters,
                    std::string_view content) {
            // A one-byte command is its own keyword, as GetCommandInfo gives it.
            const std::string_view word = keyword == 0 ? command : Slice(command, 0, keyword);
            commands.push_back(Command{command, CommandInfo{word, option, parameters, content}});
        });
    return commands;
}

void CMlQvfParser::IndexGroups(std::string_view text) {
    indexed_size_ = 0;
    group_ends_ = nullptr;
    if (text.size() >= kUnclosed) return;
    // Only the bytes that open a group are ever looked up, and every one of them is written below: the rest of
    // the index is left as it comes.
    group_ends_ = static_cast<std::uint32_t*>(
        piece_memory_.Allocate(text.size() * sizeof(std::uint32_t), alignof(std::uint32_t)));
    // The brackets still open, per kind, as a chain through the index itself: an open bracket's entry holds the
    // one opened before it, until its group closes.
    std::array<std::uint32_t, kBracketKinds> open{kNotIndexed, kNotIndexed, kNotIndexed};
    const char* const data = text.data();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const int bracket = kBracketOf[static_cast<unsigned char>(data[at])];
        if (bracket == 0) continue;
        const bool opening = bracket < kClosingBracket;
        if (!IsBracketAt(text, at)) {
            if (opening) group_ends_[at] = kNotIndexed;
            continue;
        }
        std::uint32_t& top = open[static_cast<std::size_t>((bracket & kBracketKindBits) - 1)];
        if (opening) {
            group_ends_[at] = top;
            top = static_cast<std::uint32_t>(at);
        } else if (top != kNotIndexed) {
            const std::uint32_t opened = top;
            top = group_ends_[opened];
            group_ends_[opened] = static_cast<std::uint32_t>(at);
        }
    }
    for (std::uint32_t top : open) {
        while (top != kNotIndexed) {
            const std::uint32_t before = group_ends_[top];
            group_ends_[top] = kUnclosed;
            top = before;
        }
    }
    indexed_ = data;
    indexed_size_ = text.size();
}

bool CMlQvfParser::Group(int kind, std::string_view text, std::size_t pos, std::size_t& begin, std::size_t& end,
                         std::size_t& after) const {
    std::size_t at = pos;
    while (at < text.size() && text[at] == kBlank) ++at;
    // Most asks find no group of the kind: answered here, as FindGroup answers them.
    if (at >= text.size() || text[at] != Opening(kind)) {
        after = at;
        return false;
    }
    // The index answers for a group that opens past the first byte of a text lying inside the indexed one:
    // from the second byte on, whether a bracket counts reads the same in both.
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(text.data()) - reinterpret_cast<std::uintptr_t>(indexed_);
    if (indexed_size_ == 0 || at == 0 || offset > indexed_size_ || text.size() > indexed_size_ - offset)
        return FindGroup(kind, text, pos, begin, end, after);
    const std::uint32_t close = group_ends_[offset + at];
    if (close == kNotIndexed) return FindGroup(kind, text, pos, begin, end, after);
    begin = at + 1;
    if (close == kUnclosed || close - offset >= text.size()) {
        end = text.size();
        after = text.size();
    } else {
        end = close - offset;
        after = end + 1;
    }
    return true;
}

std::vector<std::string_view> CMlQvfParser::SplitParameters(std::string_view text) {
    std::vector<std::string_view> parameters;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = start;
        while (at < text.size() && !(text[at] == ',' && (at == 0 || text[at - 1] != kBackslash))) ++at;
        parameters.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return parameters;
}

CMlQvfParser::Pieces CMlQvfParser::Parameters(std::string_view text) const {
    Pieces parameters = NewPieces();
    ForEachParameter(text, [&](std::string_view parameter) { parameters.push_back(parameter); });
    return parameters;
}

int CMlQvfParser::ParameterInt(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == kBlank) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Saturates: a number past the range reads as the range's end rather than wrapping round.
        if (value <= INT_MAX) value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double CMlQvfParser::ParameterReal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == kBlank) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // A number begins with a digit or its point: "inf" and "nan" are words, read as 0 like any other.
    if (at >= text.size() || !((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) return 0;
    // Settings hold hundreds of short decimals ("12", "0.35"). Digits with at most one point and no exponent,
    // fifteen digits at most, are read here: mantissa and power of ten are both exact doubles, so the one
    // division rounds exactly as the library's full reading does.
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    std::size_t end = at;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool exponent = end < text.size() && (text[end] == 'e' || text[end] == 'E');
    if (digits > 0 && digits <= kExactDigits && !exponent) {
        const double exact = static_cast<double>(mantissa) / kPowersOfTen[decimals];
        return negative ? -exact : exact;
    }
    double value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // from_chars reads the C locale's form whatever locale the program runs under.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc()) return 0;
    return negative ? -value : value;
}

bool CMlQvfParser::GetCommandInfo(std::string_view text, CommandInfo& info) const {
    if (!text.empty() && text[0] == kBackslash) {
        std::size_t pos = 1;
        SkipLetters(text, pos);
        info.keyword = Slice(text, 0, pos);
        // As ReadGroup reads them, through the group index.
        const auto read = [&](int kind) -> std::string_view {
            if (!MayOpenGroup(kind, text, pos)) return {};
            std::size_t begin = 0;
            std::size_t end = 0;
            std::size_t after = 0;
            if (!Group(kind, text, pos, begin, end, after)) return {};
            pos = after;
            return Slice(text, begin, end - begin);
        };
        info.option = read(kBrackets);
        info.parameters = read(kParentheses);
        info.content = read(kBraces);
        // The lists are cut into pieces and numbers: the editor's reader takes none longer than this.
        if (info.option.size() > kMaxGroupBytes || info.parameters.size() > kMaxGroupBytes)
            return Fail(kNoMemory, "GetCommandInfo");
        return true;
    }
    if (text == "&" || text == "#" || text == "|") {
        info = CommandInfo{text, {}, {}, {}};
        return true;
    }
    return Fail(kIllegalFormat, "GetCommandInfo");
}

void CMlQvfParser::ClearMatrixLines() {
    horizontal_lines.clear();
    vertical_lines.clear();
}

bool CMlQvfParser::HasHorizontalLine(int a, int b) const {
    for (const CMlMatrixLine& line : horizontal_lines) {
        if (line.index == a) return line.first <= b && b <= line.last;
    }
    return false;
}

bool CMlQvfParser::HasVerticalLine(int a, int b) const {
    for (const CMlMatrixLine& line : vertical_lines) {
        if (line.index == b) return line.first <= a && a <= line.last;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Entry, settings and style slots

void CMlQvfParser::RemoveLineEnds(std::string& text) {
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t from = 0;
    std::size_t to = 0;
    // Eight bytes at a time, in place: a word without line ends moves whole, a word with one moves without it
    // (the usual case: one CR per settings row); only a word with two or more goes byte by byte.
    if constexpr (std::endian::native == std::endian::little) {
        while (from + sizeof(std::uint64_t) <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + from, sizeof word);
            const std::uint64_t ends = LineEndBytes(word);
            from += sizeof word;
            if ((ends & (ends - 1)) != 0) {
                for (std::size_t at = from - sizeof word; at < from; ++at) {
                    const char c = data[at];
                    data[to] = c;
                    to += c != '\r' && c != '\n';
                }
                continue;
            }
            // No line end or one, without a branch on which: words with and without one alternate as rows go
            // by, and a mispredicted branch costs more than the shifts. shift: the line end's byte times eight,
            // 64 for none.
            const int shift = ends == 0 ? 64 : std::countr_zero(ends) - 7;
            const std::uint64_t below = shift == 64 ? word : word & ((std::uint64_t{1} << (shift & 63)) - 1);
            const std::uint64_t above = shift >= 56 ? 0 : (word >> ((shift + 8) & 63)) << (shift & 63);
            const std::uint64_t moved = below | above;
            std::memcpy(data + to, &moved, sizeof moved);
            to += sizeof word - (ends != 0);
        }
    }
    for (; from < size; ++from) {
        const char c = data[from];
        data[to] = c;
        to += c != '\r' && c != '\n';
    }
    text.resize(to);
}

namespace {

// Where c first stands from from on, or last.
const char* FindByte(const char* from, const char* last, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(last - from));
    return found ? static_cast<const char*>(found) : last;
}

// Replaces out with text without its CR and LF bytes, as RemoveLineEnds leaves a copy. The stretches between
// line ends are moved whole: a text has one at the end of each header row and a few in its content, tens of
// bytes apart.
void AssignWithoutLineEnds(std::string& out, std::string_view text) {
    const auto address = [](const char* at) { return reinterpret_cast<std::uintptr_t>(at); };
    if (address(text.data()) >= address(out.data()) && address(text.data()) <= address(out.data()) + out.capacity()) {
        // A text inside out itself is copied first.
        out.assign(text);
        CMlQvfParser::RemoveLineEnds(out);
        return;
    }
    out.resize(text.size());
    char* to = out.data();
    const char* from = text.data();
    const char* const last = from + text.size();
    const char* cr = FindByte(from, last, '\r');
    const char* lf = FindByte(from, last, '\n');
    for (;;) {
        const char* const stop = std::min(cr, lf);
        const std::size_t run = static_cast<std::size_t>(stop - from);
        if (run != 0) std::memcpy(to, from, run);
        to += run;
        if (stop == last) break;
        from = stop + 1;
        if (stop == cr)
            cr = FindByte(from, last, '\r');
        else
            lf = FindByte(from, last, '\n');
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// Where a block keyword first stands in the text; npos when nowhere. The content keyword follows kilobytes of
// settings full of backslashes, where a scan for the backslash and a compare at each would crawl.
std::size_t FindKeyword(std::string_view text, std::string_view keyword) {
    const void* found = memmem(text.data(), text.size(), keyword.data(), keyword.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string::npos;
}

}  // namespace

bool CMlQvfParser::ReadQvf(std::string_view text) {
    information_.Reset();
    information_read_ = true;
    root_ = std::make_unique<CMlTopEquation>();
    ClearMatrixLines();
    depth_ = 0;
    // The index of the last reading gives its room back with the rest.
    ClearGroupIndex();
    piece_memory_.Release();
    nodes_ = 0;
    known_header_.reset();
    header_text_.clear();
    // Settings that came before read on after them; they hold no content keyword, nor does what stands before
    // them, so the content's is looked for in the rest.
    bool read = false;
    if (ReadKnownSettings(text, read)) return read && ReadBody(0);
    preference_ = std::make_shared<CMlPreference>();
    preference_shared_ = false;
    known_header_.reset();
    header_text_.clear();
    AssignWithoutLineEnds(qvf_text_, text);
    HeaderPlaces places;
    if (!ReadHeader(places)) return false;
    KeepSettings(text, places);
    return ReadBody(0);
}

bool CMlQvfParser::ReadHeader(HeaderPlaces& places) {
    const std::size_t creator_at = FindKeyword(qvf_text_, "\\CREATOR");
    std::size_t pos = creator_at == std::string::npos ? qvf_text_.size() : creator_at + kBlockKeywordLength;
    const std::string_view creator = ReadGroup(kParentheses, qvf_text_, pos);
    places.creator_end = pos;
    if (!ReadCreator(creator)) return false;

    // The settings are read where they stand in the text, not copied out.
    const std::size_t setting_at = FindKeyword(qvf_text_, "\\SETTING");
    places.settings_at = setting_at;
    pos = setting_at == std::string::npos ? qvf_text_.size() : setting_at + kBlockKeywordLength;
    std::size_t begin = 0;
    std::size_t end = 0;
    if (pos >= qvf_text_.size() || !FindGroup(kBraces, qvf_text_, pos, begin, end, pos) || end == begin)
        return Fail(kIllegalFormat, "ReadQvf");
    places.settings_end = pos;
    places.settings_closed = end < qvf_text_.size();
    if (!ReadSettings(std::string_view(qvf_text_).substr(begin, end - begin))) return false;
    FillStyleSlots();
    return true;
}

bool CMlQvfParser::ReadCreator(std::string_view creator) {
    if (creator.empty()) return Fail(kIllegalFormat, "ReadQvf");
    const std::size_t last_blank = creator.rfind(kBlank);
    if (last_blank == std::string::npos || last_blank == 0) return Fail(kIllegalFormat, "ReadQvf");
    const std::size_t blank_before = creator.rfind(kBlank, last_blank - 1);
    if (blank_before == std::string::npos) return Fail(kIllegalFormat, "ReadQvf");
    version_text_.assign(creator.substr(last_blank + 1));
    const std::string_view platform_word = creator.substr(blank_before + 1, last_blank - blank_before - 1);
    if (platform_word == "Win") {
        platform_ = 0;
    } else if (platform_word == "Mac") {
        platform_ = 1;
    } else {
        return Fail(kVersionUnsupported, CreatorContext(0));
    }
    if (!information_.SetVersionText(platform_, version_text_)) return Fail(kVersionUnsupported, CreatorContext(1));
    version_number_ = information_.GetVersionNumber();
    if (version_number_ == 0) return Fail(kVersionUnsupported, CreatorContext(2));
    return true;
}

std::string_view CMlQvfParser::IndexContent(std::size_t pos) {
    const std::string_view text = qvf_text_;
    while (pos < text.size() && text[pos] == kBlank) ++pos;
    if (pos >= text.size() || text[pos] != Opening(kBraces)) return {};
    // Indexed from its opening brace on, the content's group is found in the pass that indexes what it holds;
    // the groups inside it close where they would in the content alone, or past its end, which is read as the
    // end.
    IndexGroups(text.substr(pos));
    std::size_t end = text.size();
    if (indexed_size_ == 0) {
        std::size_t begin = 0;
        std::size_t after = 0;
        FindGroup(kBraces, text, pos, begin, end, after);
    } else if (group_ends_[0] != kUnclosed) {
        end = pos + group_ends_[0];
    }
    return text.substr(pos + 1, end - pos - 1);
}

bool CMlQvfParser::ReadBody(std::size_t search_from) {
    std::size_t content_at = FindKeyword(std::string_view(qvf_text_).substr(search_from), "\\CONTENT");
    if (content_at == std::string::npos) return Fail(kIllegalFormat, "ReadQvf");
    content_at += search_from;
    const std::string_view content = IndexContent(content_at + kBlockKeywordLength);
    if (content.empty()) {
        ClearGroupIndex();
        return Fail(kIllegalFormat, "ReadQvf");
    }

    double base_size = 0;
    std::string base_unit;
    if (!preference_->GetFontSize(0, base_size, base_unit)) {
        ClearGroupIndex();
        return false;
    }
    CMlAttribute top;
    top.present = true;
    top.color = preference_->GetColor(0, platform_ != 0);
    top.size = base_size;
    top.face = 0;
    top.font_number = CMlAttribute::kUnset;
    root_->attribute = top;

    const bool read = ReadContent(content, root_.get());
    ClearGroupIndex();
    if (!read) return false;
    double size = 0;
    std::string unit;
    return preference_->GetFontSize(1, size, unit) && preference_->GetFontSize(2, size, unit);
}

namespace {

// The fields of a settings row, without copying: a row has at most six that are read, and only as many as its
// kind reads are cut.
constexpr std::size_t kRowFields = 6;
// Where each field begins and ends in the settings text. Left uninitialised: the reader sets every field its
// kind reads, and clearing all six for each of hundreds of rows shows in a profile.
struct RowFields {
    std::size_t begin[kRowFields];
    std::size_t end[kRowFields];
};

// The parenthesis group of a settings row at pos (after blanks) and its first count fields, as FindGroup and
// SplitParameters would cut them, in one pass over the row. False when no group stands there or it holds
// nothing; pos moves past the group.
bool ReadRowGroup(std::string_view text, std::size_t& pos, std::size_t count, RowFields& fields) {
    const std::size_t size = text.size();
    while (pos < size && text[pos] == kBlank) ++pos;
    if (pos >= size || text[pos] != '(') return false;
    const std::size_t begin = pos + 1;
    std::size_t end = size;
    std::size_t start = begin;
    std::size_t taken = 0;
    int depth = 0;
    for (std::size_t at = begin; at < size; ++at) {
        const char c = text[at];
        if (c == ',') {
            // The byte before the first is the opening parenthesis, never a backslash.
            if (taken < count && text[at - 1] != kBackslash) {
                fields.begin[taken] = start;
                fields.end[taken] = at;
                ++taken;
                start = at + 1;
            }
            continue;
        }
        if ((c != '(' && c != ')') || !IsBracketAt(text, at)) continue;
        if (c == '(') {
            ++depth;
        } else if (depth == 0) {
            end = at;
            break;
        } else {
            --depth;
        }
    }
    if (taken < count && start < end) {
        fields.begin[taken] = start;
        fields.end[taken] = end;
        ++taken;
    }
    // Fields the row lacks are empty.
    for (; taken < count; ++taken) fields.begin[taken] = fields.end[taken] = 0;
    pos = end == size ? size : end + 1;
    return end != begin;
}

enum RowKind { kStyle, kSize, kSpacing, kFontSlot, kFont, kColor, kOther };

// The fields each kind reads.
constexpr std::size_t kFieldsRead[] = {3, 3, 3, 2, 2, 6, 0};

RowKind RowKindOf(std::string_view keyword, bool compact) {
    // Compares of a known length: the compiler turns each into a load or two.
    const auto is = [keyword]<std::size_t N>(const char(&word)[N]) {
        return keyword.size() == N - 1 && std::memcmp(keyword.data(), word, N - 1) == 0;
    };
    if (compact) {
        if (is("st")) return kStyle;
        if (is("sz")) return kSize;
        if (is("sp")) return kSpacing;
        if (is("mf")) return kFontSlot;
    } else {
        if (is("STYLE")) return kStyle;
        if (is("SIZE")) return kSize;
        if (is("SPACING")) return kSpacing;
        if (is("QVFONTS")) return kFontSlot;
    }
    if (is("FONT")) return kFont;
    if (is("COLOR")) return kColor;
    return kOther;
}

}  // namespace

bool CMlQvfParser::ReadSettings(std::string_view settings) {
    const bool compact = compact_ != 0;
    const auto name = [](std::string_view field) { return std::string(field); };
    CMlPreference& p = *preference_;
    // The editor writes a row for every style, size, spacing and font slot.
    p.ReserveRows(ceqn_style_count, ceqn_size_count, ceqn_spacing_count, ceqn_font_slot_count);
    // One pass over the rows: each kind has a list of its own in the settings, so the rows of a kind keep their
    // order. A row of a kind that is read must have a group that holds something.
    const char* const data = settings.data();
    const std::size_t size = settings.size();
    std::size_t at = settings.find(kBackslash);
    while (at != std::string_view::npos) {
        std::size_t pos = at + 1;
        while (pos < size && IsLetter(data[pos])) ++pos;
        const RowKind kind = RowKindOf(settings.substr(at + 1, pos - at - 1), compact);
        if (kind != kOther) {
            // A row that holds fewer fields than its kind reads takes empty fields: 0 and empty names.
            RowFields fields;
            if (!ReadRowGroup(settings, pos, kFieldsRead[kind], fields)) return Fail(kIllegalFormat, "ReadQvf");
            const auto f = [&](std::size_t i) {
                return settings.substr(fields.begin[i], fields.end[i] - fields.begin[i]);
            };
            switch (kind) {
                case kStyle:
                    p.AddStyle({ParameterInt(f(0)), name(f(1)), ParameterInt(f(2))});
                    break;
                case kSize:
                    p.AddSize({ParameterInt(f(0)), ParameterInt(f(1)), ParameterReal(f(2))});
                    break;
                case kSpacing:
                    p.AddSpacing({ParameterInt(f(0)), ParameterInt(f(1)), ParameterReal(f(2))});
                    break;
                case kFontSlot:
                    p.AddFontSlot({ParameterInt(f(0)), name(f(1))});
                    break;
                case kFont:
                    p.AddFont({ParameterInt(f(0)), name(f(1))});
                    break;
                case kColor:
                    p.AddColor({ParameterInt(f(0)), name(f(1)), ParameterReal(f(2)), ParameterReal(f(3)),
                                ParameterReal(f(4)), ParameterReal(f(5))});
                    break;
                case kOther:
                    break;
            }
        }
        // Rows follow each other without a gap once the line ends are gone.
        const std::size_t next = std::max(pos, at + 1);
        at = next < size && data[next] == kBackslash ? next : settings.find(kBackslash, next);
    }
    return true;
}

namespace {

// Settings read lately: the settings block of an equation, by its bytes as they stood in the text, the keyword
// form and the platform, with what it gave. The equations of one document carry the same settings, some
// kilobytes of rows that take longer to read than the content of most equations, behind a creator and a title
// or date of their own; settings seen before are taken from here. What settings give depends on their bytes, the
// form and the platform alone (the platform picks the colours of the style slots); the creator before them is
// read each time.
struct KnownSettings {
    std::int16_t compact;
    int platform;
    std::string raw;                             // from the keyword to the end of the group, line ends and all
    std::shared_ptr<const std::string> cleaned;  // the same without line ends
    // Never changed once kept: a parser that is to change its settings takes a copy.
    std::shared_ptr<CMlPreference> preference;
    std::shared_ptr<const CMlQvfParser::StyleSlots> style_slots;
};

std::vector<KnownSettings>& KnownSettingsList() {
    // One list per thread: conversions on other threads neither see nor disturb it.
    thread_local std::vector<KnownSettings> list;
    return list;
}

// How many line ends the bytes hold. Counted a word at a time: one bit per line end, each a byte's top bit, moved
// to the bytes' low bits, the multiplication sums them into the top byte. std::popcount is a library call on a
// baseline x86-64 build.
std::size_t CountLineEnds(const char* data, std::size_t size) {
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        count += static_cast<std::size_t>(((LineEndBytes(word) >> 7) * kEveryByte) >> 56);
    }
    for (; at < size; ++at) count += data[at] == '\r' || data[at] == '\n';
    return count;
}

// Where a block keyword first stands in a text of a few hundred bytes at most, or in front of such a stretch:
// a library search sets itself up for long texts, and here the few backslashes are looked at one by one.
std::size_t FindShortKeyword(std::string_view text, std::string_view keyword) {
    const char* const data = text.data();
    const char* const last = data + text.size();
    for (const char* at = data; last - at >= static_cast<std::ptrdiff_t>(keyword.size()); ++at) {
        at = static_cast<const char*>(std::memchr(at, kBackslash, static_cast<std::size_t>(last - at)));
        if (at == nullptr || last - at < static_cast<std::ptrdiff_t>(keyword.size())) break;
        if (std::memcmp(at, keyword.data(), keyword.size()) == 0) return static_cast<std::size_t>(at - data);
    }
    return std::string::npos;
}

// Where the three block keywords first stand in a short text, found in one pass over its backslashes.
struct BlockKeywords {
    std::size_t creator = std::string::npos;
    std::size_t settings = std::string::npos;
    std::size_t content = std::string::npos;
};
BlockKeywords FindBlockKeywords(std::string_view text) {
    BlockKeywords found;
    const char* const data = text.data();
    const char* const last = data + text.size();
    const auto is = [](const char* at, const char(&keyword)[kBlockKeywordLength + 1]) {
        return std::memcmp(at, keyword, kBlockKeywordLength) == 0;
    };
    for (const char* at = data; last - at >= static_cast<std::ptrdiff_t>(kBlockKeywordLength); ++at) {
        at = static_cast<const char*>(std::memchr(at, kBackslash, static_cast<std::size_t>(last - at)));
        if (at == nullptr || last - at < static_cast<std::ptrdiff_t>(kBlockKeywordLength)) break;
        const std::size_t pos = static_cast<std::size_t>(at - data);
        if (found.creator == std::string::npos && is(at, "\\CREATOR")) found.creator = pos;
        if (found.settings == std::string::npos && is(at, "\\SETTING")) found.settings = pos;
        if (found.content == std::string::npos && is(at, "\\CONTENT")) found.content = pos;
    }
    return found;
}

}  // namespace

std::size_t CMlQvfParser::KnownSettingsCount() { return KnownSettingsList().size(); }

bool CMlQvfParser::ReadKnownSettings(std::string_view text, bool& read) {
    std::vector<KnownSettings>& list = KnownSettingsList();
    if (list.empty()) return false;
    const std::size_t at = FindShortKeyword(text, "\\SETTING");
    if (at == std::string::npos) return false;
    const std::string_view from = text.substr(at);
    // The settings whose bytes the text holds, one bit each: compared once, whatever the platform turns out.
    // Settings of one document differ from those of another mostly in a row or two, kilobytes in: the bytes
    // before the settings' closing bracket, which stand amid some row unless the lengths agree too, are compared
    // first.
    static_assert(kKnownSettings <= 32);
    constexpr std::size_t kTail = 8;
    std::uint32_t same_bytes = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const KnownSettings& k = list[i];
        const std::size_t size = k.raw.size();
        if (k.compact == compact_ && from.size() >= size &&
            (size < kTail || std::memcmp(from.data() + size - kTail, k.raw.data() + size - kTail, kTail) == 0) &&
            std::memcmp(from.data(), k.raw.data(), size) == 0)
            same_bytes |= std::uint32_t{1} << i;
    }
    if (same_bytes == 0) return false;

    // What stands before the settings (the creator, a title, a date) is read as a first reading reads it, when
    // it reads the same there as in the whole text: neither the settings nor the content keyword in it, and the
    // creator's group closed before the settings. A line end inside a keyword is gone after the cleaning, and
    // the settings' own keyword cannot be met earlier across the join, its first byte being a backslash.
    AssignWithoutLineEnds(header_text_, text.substr(0, at));
    const std::string_view before = header_text_;
    const BlockKeywords keywords = FindBlockKeywords(before);
    if (keywords.settings != std::string::npos || keywords.content != std::string::npos) return false;
    const std::size_t creator_at = keywords.creator;
    if (creator_at == std::string::npos) return false;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t after = 0;
    // No group, or nothing but blanks up to the settings: the whole text has none there either.
    const bool group = FindGroup(kParentheses, before, creator_at + kBlockKeywordLength, begin, end, after);
    if (group && end >= before.size()) return false;
    if (!ReadCreator(group ? before.substr(begin, end - begin) : std::string_view())) {
        // As a first reading leaves it: empty settings and the whole text.
        preference_ = std::make_shared<CMlPreference>();
        preference_shared_ = false;
        qvf_text_ = header_text_;
        qvf_text_.append(from);
        RemoveLineEnds(qvf_text_);
        header_text_.clear();
        read = false;
        return true;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const KnownSettings& k = list[i];
        if (k.platform != platform_ || (same_bytes & (std::uint32_t{1} << i)) == 0) continue;
        known_header_ = k.cleaned;
        AssignWithoutLineEnds(qvf_text_, from.substr(k.raw.size()));
        preference_ = k.preference;
        preference_shared_ = true;
        style_slots_ = k.style_slots;
        // The settings used most lately are found first next time.
        if (i != 0)
            std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                        list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        read = true;
        return true;
    }
    // Known bytes under another platform: read as a first reading does.
    header_text_.clear();
    return false;
}

void CMlQvfParser::KeepSettings(std::string_view raw, const HeaderPlaces& places) {
    // Only settings closed by their bracket, after the creator, with no content keyword before their end: a
    // content keyword there would be found whatever followed.
    if (!places.settings_closed || places.creator_end > places.settings_at) return;
    if (FindKeyword(std::string_view(qvf_text_).substr(0, places.settings_end), "\\CONTENT") != std::string::npos)
        return;
    // The settings keyword of the raw text is the one read when as many bytes stand before it, line ends aside.
    const std::size_t at = FindKeyword(raw, "\\SETTING");
    if (at == std::string::npos || at - CountLineEnds(raw.data(), at) != places.settings_at) return;
    // Where the group ends in the raw text: after as many bytes that are not line ends. Each step takes as many
    // bytes as are still wanted, so the last one holds no line end and the group ends right after it.
    const std::size_t wanted = places.settings_end - places.settings_at;
    std::size_t kept = 0;
    std::size_t end = at;
    while (end < raw.size() && kept < wanted) {
        const std::size_t take = std::min(wanted - kept, raw.size() - end);
        kept += take - CountLineEnds(raw.data() + end, take);
        end += take;
    }
    if (kept != wanted) return;
    std::vector<KnownSettings>& list = KnownSettingsList();
    if (list.size() == kKnownSettings) list.pop_back();
    list.insert(list.begin(),
                KnownSettings{compact_, platform_, std::string(raw.substr(at, end - at)),
                              std::make_shared<const std::string>(qvf_text_.substr(places.settings_at, wanted)),
                              preference_, style_slots_});
    preference_shared_ = true;
}

void CMlQvfParser::FillStyleSlots() {
    const int base_color = preference_->GetColor(0, platform_ != 0);
    auto slots = std::make_shared<StyleSlots>();
    for (int k = 0; k < kStyleSlotCount; ++k) {
        CMlAttribute& slot = (*slots)[static_cast<std::size_t>(k)];
        // Read where it stands: every equation fills the slots, and a copy of each row costs its name.
        const CMlPreference::Style* style = preference_->FindStyle(k);
        if (style == nullptr) {
            slot.present = false;
            continue;
        }
        int face = CMlPreference::FaceOfStyleRow(style->face);
        if (EndsWith(style->font_name, " Bold Italic")) face |= CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic;
        if (EndsWith(style->font_name, " Italic")) face |= CMlAttribute::kFaceItalic;
        if (EndsWith(style->font_name, " Bold")) face |= CMlAttribute::kFaceBold;
        slot = CMlAttribute();
        slot.present = true;
        slot.color = base_color;
        slot.face = face;
        slot.font_name = style->font_name;
        slot.font_number = CMlAttribute::kUnset;
        slot.style = CMlAttribute::kUnset;
    }
    style_slots_ = std::move(slots);
}

// ---------------------------------------------------------------------------------------------------------------
// Content

bool CMlQvfParser::ReadContent(std::string_view text, CMlTemplate* parent) {
    return ReadCommandsOfLevel(CommandsWithParts(text), parent);
}

bool CMlQvfParser::ReadCommandsOfLevel(std::span<const Command> commands, CMlTemplate* parent) {
    // The items of this text stand one level deeper than the command that holds them, as in the editor's
    // reader; a text without items nests nothing.
    if (commands.empty()) return true;
    if (depth_ >= kMaxNesting) return Fail(kIllegalFormat, "ReadContent");
    ++depth_;
    const bool read = ReadCommands(commands, parent);
    --depth_;
    return read;
}

bool CMlQvfParser::ReadPart(std::string_view command, CMlTemplate* box) {
    // A template's part, a pile's line or a matrix cell is a box command that the editor reads as part of its
    // template, not as an item of its own: it takes no level.
    --depth_;
    const bool read = ReadContent(command, box);
    ++depth_;
    return read;
}

bool CMlQvfParser::ReadPart(const Command& command, CMlTemplate* box) {
    // Its text, cut again, is the one command it is: the parts cut with the template are read as they stand.
    --depth_;
    const bool read = ReadCommandsOfLevel(std::span<const Command>(&command, 1), box);
    ++depth_;
    return read;
}

bool CMlQvfParser::PartsOf(const Command& command, CommandInfo& info) const {
    // The lists are cut into pieces and numbers: the editor's reader takes none longer than this.
    if (command.info.option.size() > kMaxGroupBytes || command.info.parameters.size() > kMaxGroupBytes)
        return Fail(kNoMemory, "GetCommandInfo");
    info = command.info;
    return true;
}

bool CMlQvfParser::ReadCommands(std::span<const Command> commands, CMlTemplate* parent) {
    int strut = 0;
    std::size_t i = 0;
    while (i < commands.size()) {
        const Command& command = commands[i];
        std::size_t next = i + 1;
        if (IsWord(command.text, "&")) {
            if (!ReadAlign(parent)) return false;
        } else if (!IsWord(command.text, "#") && !IsWord(command.text, "|")) {
            // The lists are cut into pieces and numbers: the editor's reader takes none longer than this.
            if (command.info.option.size() > kMaxGroupBytes || command.info.parameters.size() > kMaxGroupBytes)
                return Fail(kNoMemory, "GetCommandInfo");
            ScriptGroup group;
            if (!GatherScripts(commands, i, group, next)) return false;
            if (!group.pre.empty() || !group.post.empty()) {
                if (!ReadMultiScript(group, parent)) return false;
            } else if (!ReadKeyword(command.info, strut, parent)) {
                return false;
            }
        }
        i = next;
    }
    return true;
}

bool CMlQvfParser::TemplateNumber(const CommandInfo& info, int& number) const {
    // The leading integer of the first parameter is the leading integer of them all: a comma ends both.
    if (info.parameters.empty()) return Fail(kIllegalFormat, "ReadContent");
    number = ParameterInt(info.parameters);
    return true;
}

bool CMlQvfParser::GatherScripts(std::span<const Command> commands, std::size_t i, ScriptGroup& group,
                                 std::size_t& next) const {
    next = i + 1;
    const CommandInfo& info = commands[i].info;
    int number = -1;
    const bool is_template = IsWord(info.keyword, "\\T");
    if (is_template && !TemplateNumber(info, number)) return false;

    // The number of the "\T" at j, or -1 for any other command. False when it cannot be read.
    const auto script_number = [&](std::size_t j, int& n) {
        const CommandInfo& other = commands[j].info;
        n = -1;
        if (!IsWord(other.keyword, "\\T")) return true;
        // The leading integer of the first parameter is the leading integer of them all: a comma ends both.
        if (other.parameters.empty()) return Fail(kIllegalFormat, "ReadContent");
        n = ParameterInt(other.parameters);
        return true;
    };

    // The scripts before the base, the base and the scripts after it follow each other: each run is a stretch
    // of the commands.
    if (is_template && IsScriptBefore(number)) {
        std::size_t pre_end = i + 1;
        std::size_t post_begin = 0;
        std::size_t post_end = 0;
        bool base_taken = false;
        for (std::size_t j = i + 1; j < commands.size(); ++j) {
            int n = -1;
            if (!script_number(j, n)) return false;
            if (IsScriptBefore(n) && !base_taken) {
                pre_end = j + 1;
            } else if (IsScriptAfter(n)) {
                if (post_end == 0) post_begin = j;
                post_end = j + 1;
                base_taken = true;
            } else if (!base_taken) {
                group.base = &commands[j];
                base_taken = true;
            } else {
                break;
            }
            next = j + 1;
        }
        group.pre = commands.subspan(i, pre_end - i);
        if (post_end != 0) group.post = commands.subspan(post_begin, post_end - post_begin);
        return true;
    }
    std::size_t post_end = i + 1;
    for (std::size_t j = i + 1; j < commands.size(); ++j) {
        int n = -1;
        if (!script_number(j, n)) return false;
        if (!IsScriptAfter(n)) break;
        post_end = j + 1;
        next = j + 1;
    }
    group.post = commands.subspan(i + 1, post_end - i - 1);
    if (!group.post.empty()) group.base = &commands[i];
    return true;
}

bool CMlQvfParser::ReadMultiScript(const ScriptGroup& group, CMlTemplate* parent) {
    auto node = NewNode<CMlMultiScript>(static_cast<int>(group.pre.size()), static_cast<int>(group.post.size()));
    if (!node) return Fail(kNoMemory, "ReadMultiScript");
    CMlMultiScript* added = parent->AddChild(std::move(node));
    // The node takes the attribute of its base command. Left scripts at the end of their row, or with right
    // scripts straight after them, have no base: the editor shows them over an empty base, and so are they read.
    if (group.base == nullptr) {
        added->attribute.present = false;
    } else {
        CommandInfo info;
        const bool cut = PartsOf(*group.base, info);
        ReadTemplateAttributeOf("", cut, info, added->attribute);
        // The base is an item of the row the scripts stand in, at its level.
        if (!ReadPart(*group.base, added->base_box)) return false;
    }

    // Each script's body: command 0 into the subscript box and command 1 into the superscript box of a pair
    // template, command 0 into the one box of a single script. A body short of its commands is refused.
    const auto read_scripts = [&](std::span<const Command> scripts, std::vector<int>& codes, std::vector<CMlBox*>& subs,
                                  std::vector<CMlBox*>& sups, int pair_code, int sub_code) {
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            CommandInfo info;
            if (!PartsOf(scripts[i], info)) return false;
            const int code = ParameterInt(info.parameters);
            codes[i] = code;
            const CommandList body = CommandsWithParts(info.content);
            const std::size_t needed = code == pair_code ? 2 : 1;
            if (body.size() < needed) return Fail(kIllegalFormat, "ReadMultiScript");
            if (code == pair_code) {
                if (!ReadPart(body[0], subs[i]) || !ReadPart(body[1], sups[i])) return false;
            } else if (!ReadPart(body[0], code == sub_code ? subs[i] : sups[i])) {
                return false;
            }
        }
        return true;
    };
    return read_scripts(group.pre, added->pre_codes, added->pre_subscripts, added->pre_superscripts,
                        ctempl_code_lsubscript_lsuperscript, ctempl_code_lsubscript) &&
           read_scripts(group.post, added->post_codes, added->post_subscripts, added->post_superscripts,
                        ctempl_code_subscript_superscript, ctempl_code_subscript);
}

bool CMlQvfParser::ReadKeyword(const CommandInfo& info, int& strut, CMlTemplate* parent) {
    const std::string_view k = info.keyword;
    if (IsWord(k, "\\T")) return ReadTemplate(info.parameters, info.option, info.content, parent);
    if (IsWord(k, "\\B")) return ReadBox(info.content, parent);
    if (IsWord(k, "\\M")) return ReadMultiBox(info.parameters, info.content, parent);
    if (IsWord(k, "\\A")) return ReadAccent(info.option, info.parameters, info.content, parent);
    if (IsWord(k, "\\C")) {
        const bool ok = ReadCharacter(info.option, info.parameters, strut, parent);
        strut = 0;
        return ok;
    }
    if (IsWord(k, "\\W")) return ReadWord(info.option, info.parameters, strut, parent);
    if (IsWord(k, "\\S")) {
        const bool ok = ReadSymbol(info.option, info.parameters, strut, parent);
        strut = 0;
        return ok;
    }
    if (IsWord(k, "\\u")) {
        const bool ok = ReadUnicode(info.option, info.parameters, strut, parent);
        strut = 0;
        return ok;
    }
    if (IsWord(k, "\\SP")) return ReadSpace(info.parameters, parent);
    if (IsWord(k, "\\I")) return ReadIntegralSign(info.option, info.parameters, parent);
    if (IsWord(k, "\\L")) return ReadOperatorSign(info.option, info.parameters, parent);
    if (IsWord(k, "\\MS")) {
        strut = kStrutFull;
    } else if (IsWord(k, "\\MSA")) {
        strut = kStrutAscent;
    } else if (IsWord(k, "\\MSD")) {
        strut = kStrutDescent;
    } else if (IsWord(k, "\\MSH")) {
        const int value = ParameterInt(info.parameters);
        if (value >= kHorizontalStrutFirstValue && value <= kHorizontalStrutLastValue)
            strut = value + kHorizontalStrutModeOffset;
    } else {
        return ReadUnknownKeyword(k, parent);
    }
    return true;
}

bool CMlQvfParser::ReadUnknownKeyword(std::string_view keyword, CMlTemplate* parent) {
    if (mathml_ && comments_) {
        auto comment = NewNode<CMlComment>(std::string(kCmlQvfIgnored) + " : " + std::string(keyword));
        if (!comment) return Fail(kNoMemory, "ReadContent");
        parent->AddChild(std::move(comment));
    }
    cml_add_warning(std::string(keyword), kCmlQvfIgnored);
    return true;
}

bool CMlQvfParser::ReadTemplate(std::string_view parameters, std::string_view option, std::string_view content,
                                CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, TemplateContext());
    int n = ParameterInt(parameters);
    if (!mathml_) {
        // Notations without these forms write them as the plain ones.
        if (n == ctempl_code_angle_division) n = ctempl_code_rdivision;
        if (n == ctempl_code_rsqrt) n = ctempl_code_sqrt;
        if (n == ctempl_code_rroot_of) n = ctempl_code_root_of;
    } else if (n == ctempl_code_centerarrow) {
        cml_add_warning(Context("ReadTemplate"), "The center arrow is not converted");
        return true;
    }
    switch (n) {
        case ctempl_code_left_right:
        case ctempl_code_left:
        case ctempl_code_right:
            return ReadFence(n, option, content, parent);
        case ctempl_code_upper_horizontal:
        case ctempl_code_lower_horizontal:
            return ReadUpperLowerHorizontal(n, option, content, parent);
        case ctempl_code_mid:
            return ReadMid(option, content, parent);
        case ctempl_code_vertical_fraction:
        case ctempl_code_script_vertical_fraction:
        case ctempl_code_diagonal_fraction:
        case ctempl_code_script_diagonal_fraction:
        case ctempl_code_slash_fraction:
        case ctempl_code_division:
        case ctempl_code_division_quotient:
        case ctempl_code_buildrel:
        case ctempl_code_rdivision:
        case ctempl_code_rdivision_quotient:
        case ctempl_code_angle_division:
            return ReadFraction(n, option, content, parent);
        case ctempl_code_sqrt:
        case ctempl_code_root_of:
        case ctempl_code_rsqrt:
        case ctempl_code_rroot_of:
            return ReadRoot(n, option, content, parent);
        case ctempl_code_matrix: {
            const Pieces p = Parameters(parameters);
            if (p.size() < kMatrixParameterCount) return Fail(kIllegalFormat, MatrixContext());
            return ReadMatrix(option, content, parent, ParameterInt(p[1]), ParameterInt(p[2]), ParameterInt(p[3]),
                              ParameterInt(p[4]));
        }
        case ctempl_code_left_accent:
        case ctempl_code_upper_accent:
        case ctempl_code_right_accent:
            return ReadAccent2(option, content, parent);
        case ctempl_code_wide:
            return ReadWide(option, content, parent);
        case ctempl_code_negate:
            return ReadNegate(option, content, parent);
        case ctempl_code_box:
            return ReadTempBox(option, content, parent);
        case ctempl_code_slot_full:
        case ctempl_code_slot_symbol:
            return ReadSlot(n, option, content, parent);
        default:
            break;
    }
    if (n >= ctempl_code_under_over_script && n <= ctempl_code_op_over) return ReadScript(n, option, content, parent);
    if (n >= ctempl_code_int_box && n <= ctempl_code_int_under_over_box)
        return ReadIntegral(n, option, content, parent);
    if (n >= ctempl_code_op_box && n <= ctempl_code_op_under_over_box) return ReadSum(n, option, content, parent);
    if (n >= ctempl_code_arrow_under_over_box && n <= ctempl_code_arrow_over_box)
        return ReadLongArrow(n, option, content, parent);
    if (n >= ctempl_code_underarrow && n <= ctempl_code_over) return ReadUnderOver(n, option, content, parent);
    // Scripts with no base, the equation template and codes the editor does not have.
    cml_add_warning(Context("ReadTemplate") + " - Unknown Template", kCmlQvfIgnored);
    return true;
}

bool CMlQvfParser::ReadBox(std::string_view content, CMlTemplate* parent) {
    auto box = NewNode<CMlBox>();
    if (!box) return Fail(kNoMemory, "ReadBox");
    CMlBox* added = parent->AddChild(std::move(box));
    return ReadContent(content, added);
}

bool CMlQvfParser::ReadAlign(CMlTemplate* parent) {
    auto mark = NewNode<CMlAlign>();
    if (!mark) return Fail(kNoMemory, "ReadAlign");
    parent->AddChild(std::move(mark));
    for (CMlBase* node = parent; node != nullptr; node = node->parent) {
        if (node->kind == CML_KIND_BOX && node->parent != nullptr && node->parent->kind == CML_KIND_PILE) {
            node->parent->has_alignment_mark = true;
            break;
        }
    }
    return true;
}

bool CMlQvfParser::ReadMultiBox(std::string_view parameters, std::string_view content, CMlTemplate* parent) {
    const Pieces p = Parameters(parameters);
    if (p.size() < 2) return Fail(kIllegalFormat, "ReadMultiBox");
    const CommandList lines = CommandsWithParts(content);
    // The editor writes the line alignment first and its value second.
    auto pile = NewNode<CMlMultiLine>(ParameterInt(p[0]), ParameterInt(p[1]), static_cast<int>(lines.size()));
    if (!pile) return Fail(kNoMemory, "ReadMultiBox");
    CMlMultiLine* added = parent->AddChild(std::move(pile));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* line = dynamic_cast<CMlTemplate*>(added->GetLine(static_cast<int>(i)));
        if (line == nullptr || !ReadPart(lines[i], line)) return false;
    }
    return true;
}

bool CMlQvfParser::ReadSlot(int code, std::string_view option, std::string_view content, CMlTemplate* parent) {
    const CommandList commands = CommandsWithParts(content);
    if (commands.empty()) return Fail(kIllegalFormat, "ReadSlot");
    auto slot = NewNode<CMlSlot>(code);
    if (!slot) return Fail(kNoMemory, "ReadSlot");
    CMlSlot* added = parent->AddChild(std::move(slot));
    CommandInfo info;
    const bool cut = PartsOf(commands.back(), info);
    ReadTemplateAttributeOf(option, cut, info, added->attribute);
    return ReadPart(commands.front(), added->box);
}

// ---------------------------------------------------------------------------------------------------------------
// Element readers and attribute lists

bool CMlQvfParser::ReadAttribute(std::string_view text, CMlAttribute& attribute) const {
    attribute.style = CMlAttribute::kUnset;
    attribute.size_level = CMlAttribute::kUnset;
    attribute.present = false;
    if (text.empty()) return true;
    attribute = (*style_slots_)[kDefaultSlot];
    attribute.face = 0;
    int color_id = 0;
    // Only the first fields are read; the rest are not cut.
    constexpr std::size_t kFieldsRead = kPosColor + 1;
    std::array<std::string_view, kFieldsRead> p;
    std::size_t count = 0;
    ForEachParameter(text, [&](std::string_view field) {
        if (count < kFieldsRead) p[count] = field;
        ++count;
    });
    const auto given = [&](std::size_t i) {
        const bool set = i < count && !p[i].empty();
        if (set) attribute.present = true;
        return set;
    };
    // The MathML writer has no nudges: MathML offers nothing that moves a character by a length.
    if (!mathml_ && given(kPosNudgeX)) attribute.nudge_x = ParameterInt(p[kPosNudgeX]);
    if (!mathml_ && given(kPosNudgeY)) attribute.nudge_y = ParameterInt(p[kPosNudgeY]);
    // The size level alone is no formatting of the node's own: the rest stays inherited.
    if (kPosSizeLevel < count && !p[kPosSizeLevel].empty()) attribute.size_level = ParameterInt(p[kPosSizeLevel]);
    if (given(kPosStyle)) attribute.style = ParameterInt(p[kPosStyle]);
    if (given(kPosSize)) attribute.size = ParameterReal(p[kPosSize]);
    if (given(kPosFace)) attribute.face = ParameterInt(p[kPosFace]);
    if (given(kPosColor)) color_id = ParameterInt(p[kPosColor]);
    if (attribute.present) {
        attribute.color = preference_ ? preference_->GetColor(color_id, platform_ != 0) : 0;
    }
    return true;
}

bool CMlQvfParser::ReadTemplateAttribute(std::string_view template_text, std::string_view command,
                                         CMlAttribute& attribute) const {
    CommandInfo info;
    const bool cut = GetCommandInfo(command, info);
    return ReadTemplateAttributeOf(template_text, cut, info, attribute);
}

bool CMlQvfParser::ReadTemplateAttributeOf(std::string_view template_text, bool cut, const CommandInfo& info,
                                           CMlAttribute& attribute) const {
    bool result = cut;
    if (result && (IsWord(info.keyword, "\\V") || IsWord(info.keyword, "\\I") || IsWord(info.keyword, "\\L"))) {
        result = ReadAttribute(info.option, attribute);
    } else {
        attribute.present = false;
    }
    if (mathml_) return result;
    CMlAttribute own;
    ReadAttribute(template_text, own);
    if (own.present) {
        if (own.nudge_x != 0) {
            attribute.nudge_x = own.nudge_x;
            attribute.present = true;
        }
        if (own.nudge_y != 0) {
            attribute.nudge_y = own.nudge_y;
            attribute.present = true;
        }
    }
    return result;
}

void CMlQvfParser::ElementAttribute(const CMlAttribute& parsed, int char_class, CMlAttribute& result) const {
    const CMlAttribute& slot = (*style_slots_)[static_cast<std::size_t>(char_class)];
    if (!parsed.present) {
        result = slot;
        return;
    }
    result = parsed;
    const int f = parsed.style;
    if (f == CMlAttribute::kUnset) {
        if (result.face == 0) result.face = slot.face;
    } else if ((f & CMlAttribute::kLetterStyleBit) != 0) {
        result.face = 0;
    } else if (f >= 0 && f < kStyleSlotCount) {
        result.face = (*style_slots_)[static_cast<std::size_t>(f)].face;
        // A letter of a style without a face is upright text; MathML leaves it to the style's own face.
        if (!mathml_ && result.face == 0 && char_class == kClassLetter) result.face = CMlAttribute::kFacePlain;
    }
    // Any other code names no style slot: the face of the list stays.
}

namespace {

int CharacterClass(char c) {
    if (IsLetter(c)) return kClassLetter;
    if (c >= '0' && c <= '9') return kClassDigit;
    return kClassOther;
}

// The symbol a typed character is read as: the editor reads a typed "+" and "=" as the plus and equal signs of the
// symbol table, so they are those signs here too, or the equation would be another one to every writer (an "="
// written as a letter). -1 for every other character.
int TypedSignSymbol(char c) { return c == '+' || c == '=' ? cml_symbol_id_by_operator(std::string(1, c)) : -1; }

}  // namespace

namespace {

// A run of letters shorter than every function name is none: most runs are one letter, and the lookup hashes.
std::size_t ShortestFunctionName() {
    static const std::size_t shortest = [] {
        std::size_t length = SIZE_MAX;
        for (const char* name : cml_latex_function_name_list()) length = std::min(length, std::strlen(name));
        return length;
    }();
    return shortest;
}

}  // namespace

// Words: an item of several printable characters with a letter among them, in the text style or in a font of
// its own without a letter style (how words of a text command are read). They are one run, so that their blanks
// and hyphens stay part of the words rather than becoming math spacing and minus signs.
bool CMlQvfParser::IsTextRun(std::string_view option, const CMlAttribute& parsed, std::string_view parameters,
                             std::size_t count) const {
    if (mathml_ || !parsed.present || count < 2) return false;
    bool letter = false;
    for (char c : parameters) {
        if (c < ' ' || c > '~') return false;
        letter = letter || IsLetter(c);
    }
    // A function name keeps its own command ("\\lim"), whatever its font.
    if (!letter || cml_is_latex_function_name(std::string(parameters))) return false;
    if (parsed.style == kTextStyle) return true;
    if (parsed.style != CMlAttribute::kUnset) return false;
    std::size_t field = 0;
    bool font = false;
    ForEachParameter(option, [&](std::string_view value) {
        if (field++ == kPosFont) font = !value.empty();
    });
    return font;
}

bool CMlQvfParser::ReadCharacter(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, "ReadCharacter");
    CMlAttribute parsed;
    ReadAttribute(option, parsed);

    // The characters in order: a backslash stands for the character after it, and one that ends its parameter
    // for an empty character. They are walked twice, to class them and to make them, rather than listed.
    const auto each_char = [parameters](auto&& visit) {
        ForEachParameter(parameters, [&](std::string_view parameter) {
            for (std::size_t at = 0; at < parameter.size(); ++at) {
                if (parameter[at] == kBackslash) {
                    if (at + 1 == parameter.size()) {
                        visit('\0', true, kClassOther);
                        continue;
                    }
                    ++at;
                }
                visit(parameter[at], false, CharacterClass(parameter[at]));
            }
        });
    };
    std::size_t count = 0;
    int first_class = kClassOther;
    bool one_class = true;
    each_char([&](char, bool, int char_class) {
        if (count++ == 0)
            first_class = char_class;
        else
            one_class = one_class && char_class == first_class;
    });
    if (count == 0) return true;  // nothing but empty parameters: no character to make

    // Words, or letters or digits of one class: one node for all of them. Other characters (signs, punctuation,
    // parentheses) are a node each, as the editor holds them: it writes such neighbours as one item or as several
    // as their looks allow, and the equation is the same either way.
    const bool text_run = IsTextRun(option, parsed, parameters, count);
    if (text_run || (one_class && first_class != kClassOther)) {
        std::string text;
        text.reserve(count);
        each_char([&](char c, bool empty, int) {
            if (!empty) text += c;
        });
        auto node = NewNode<CMlCharacter>(std::move(text), 0, strut);
        if (!node) return Fail(kNoMemory, "ReadCharacter");
        CMlCharacter* added = parent->AddChild(std::move(node));
        if (text_run) {
            added->text_run = true;
            ElementAttribute(parsed, kClassLetter, added->attribute);
            return true;
        }
        ElementAttribute(parsed, first_class, added->attribute);
        if (!parsed.present && added->text.size() >= ShortestFunctionName() && cml_is_latex_function_name(added->text))
            added->attribute.face = 0;
        return true;
    }
    bool made = true;
    // Of an item of signs and punctuation alone, a run of one character stays one node (an ellipsis).
    CMlCharacter* run = nullptr;
    each_char([&](char c, bool empty, int char_class) {
        if (!made) return;
        if (const int sign = empty ? -1 : TypedSignSymbol(c); sign >= 0) {
            // The sign as the editor writes it again: a symbol item, whose list names no style.
            CMlAttribute symbol_list = parsed;
            symbol_list.style = CMlAttribute::kUnset;
            made = AddSymbol(symbol_list, sign, strut, parent);
            run = nullptr;
            return;
        }
        if (one_class && !empty && run != nullptr && run->text.back() == c) {
            run->text += c;
            return;
        }
        auto node = NewNode<CMlCharacter>(empty ? std::string() : std::string(1, c), 0, strut);
        if (!node) {
            made = Fail(kNoMemory, "ReadCharacter");
            return;
        }
        CMlCharacter* added = parent->AddChild(std::move(node));
        ElementAttribute(parsed, char_class, added->attribute);
        run = empty ? nullptr : added;
    });
    return made;
}

bool CMlQvfParser::ReadWord(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent) {
    if (parameters.empty()) return true;
    CMlAttribute unused;
    ReadAttribute(option, unused);
    bool made = true;
    ForEachParameter(parameters, [&](std::string_view parameter) {
        // Each pair of bytes is one double-byte character, whose code is its Unicode value (as the
        // editor draws it); a lone last byte is no character and is passed over, as the editor refuses it.
        // A backslash stands for the byte after it: writers escape a byte that is a reserved character
        // (U+025B is 02 "\[", U+2916 ")" 16), and the pair is made of the bytes, not of their escapes.
        std::string bytes;
        bytes.reserve(parameter.size());
        for (std::size_t at = 0; at < parameter.size(); ++at) {
            if (parameter[at] == kBackslash && at + 1 < parameter.size()) ++at;
            bytes += parameter[at];
        }
        for (std::size_t at = 0; made && at + 1 < bytes.size(); at += 2) {
            const auto code = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                                         static_cast<unsigned char>(bytes[at + 1]));
            auto node = NewNode<CMlUnicode>(code, strut);
            if (!node) {
                made = Fail(kNoMemory, "ReadCharacter");
                return;
            }
            parent->AddChild(std::move(node));
        }
    });
    return made;
}

bool CMlQvfParser::ReadSymbol(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, "ReadSymbol");
    CMlAttribute parsed;
    ReadAttribute(option, parsed);
    bool made = true;
    ForEachParameter(parameters, [&](std::string_view parameter) {
        if (made) made = AddSymbol(parsed, ParameterInt(parameter), strut, parent);
    });
    return made;
}

bool CMlQvfParser::AddSymbol(const CMlAttribute& parsed, int id, int strut, CMlTemplate* parent) {
    auto node = NewNode<CMlSymbol>(id, strut);
    if (!node) return Fail(kNoMemory, "ReadSymbol");
    CMlSymbol* added = parent->AddChild(std::move(node));
    const int c = cml_is_upper_greek(id) ? kClassCapitalGreek : cml_is_lower_greek(id) ? kClassSmallGreek : kClassOther;
    const CMlAttribute& slot = (*style_slots_)[static_cast<std::size_t>(c)];
    CMlAttribute& a = added->attribute;
    a = parsed.present ? parsed : slot;
    if (parsed.present && parsed.face == 0) a.face = slot.face;
    // A small Greek letter without a face of its own is italic from Windows (TeX's Greek small letters are
    // italic in any case). A capital keeps its upright face: the editor shows it as its style sets it.
    if (!mathml_ && a.present && c == kClassSmallGreek && a.face == 0)
        a.face = platform_ == 0 ? CMlAttribute::kFaceItalic : CMlAttribute::kFacePlain;
    return true;
}

bool CMlQvfParser::ReadUnicode(std::string_view option, std::string_view parameters, int strut, CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, "ReadUnicode");
    CMlAttribute parsed;
    ReadAttribute(option, parsed);
    bool made = true;
    ForEachParameter(parameters, [&](std::string_view parameter) {
        if (!made) return;
        auto node = NewNode<CMlUnicode>(static_cast<std::uint16_t>(ParameterInt(parameter)), strut);
        if (!node) {
            cml_report_error(kNoMemory, "CMlQvf::ReadUnicode");
            made = false;
            return;
        }
        CMlUnicode* added = parent->AddChild(std::move(node));
        added->attribute = parsed;
    });
    return made;
}

bool CMlQvfParser::ReadIntegralSign(std::string_view option, std::string_view parameters, CMlTemplate* parent) {
    const Pieces p = Parameters(parameters);
    if (p.size() < 2) return Fail(kIllegalFormat, "ReadIntegralSign");
    auto node = NewNode<CMlIntegral>(ctempl_code_int_box, true, ParameterInt(p[0]), ParameterInt(p[1]));
    if (!node) return Fail(kNoMemory, "ReadIntegralSign");
    node->sign_alone = true;
    CMlIntegral* added = parent->AddChild(std::move(node));
    ReadAttribute(option, added->attribute);
    return true;
}

bool CMlQvfParser::ReadOperatorSign(std::string_view option, std::string_view parameters, CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, "ReadOperatorSign");
    auto node = NewNode<CMlSum>(ctempl_code_op_box, ParameterInt(parameters));
    if (!node) return Fail(kNoMemory, "ReadOperatorSign");
    node->sign_alone = true;
    CMlSum* added = parent->AddChild(std::move(node));
    ReadAttribute(option, added->attribute);
    return true;
}

bool CMlQvfParser::ReadSpace(std::string_view parameters, CMlTemplate* parent) {
    if (parameters.empty()) return Fail(kIllegalFormat, "ReadSpace");
    // The leading integer of the first parameter is the leading integer of them all: a comma ends both.
    auto node = NewNode<CMlSpace>(ParameterInt(parameters));
    if (!node) return Fail(kNoMemory, "ReadSpace");
    parent->AddChild(std::move(node));
    return true;
}

bool CMlQvfParser::ReadAccent(std::string_view option, std::string_view parameters, std::string_view content,
                              CMlTemplate* parent) {
    const Pieces p = Parameters(parameters);
    if (p.size() < 2) return Fail(kIllegalFormat, "ReadAccent");
    const CommandList commands = CommandsWithParts(content);
    const int code = ParameterInt(p[0]);
    const int second = ParameterInt(p[1]);
    CMlBox* box = nullptr;
    CMlTemplate* added = nullptr;
    if (code == kAccentThrough) {
        auto node = NewNode<CMlThrough>(CMlThrough::kNoVariation, second);
        if (!node) return Fail(kNoMemory, "ReadAccent");
        box = node->box;
        added = parent->AddChild(std::move(node));
    } else {
        auto node = NewNode<CMlAccent>(code, second, CMlAccent::kBareElement);
        if (!node) return Fail(kNoMemory, "ReadAccent");
        box = node->box;
        added = parent->AddChild(std::move(node));
    }
    ReadAttribute(option, added->attribute);
    // An accent on nothing leaves its box empty.
    if (commands.empty()) return true;
    return ReadCommandsOfLevel(std::span<const Command>(commands.data(), 1), box);
}
