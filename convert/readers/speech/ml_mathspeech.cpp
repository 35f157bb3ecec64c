// The spoken-text reader's words: the entry, lines, the word classifier with its word lists, the dispatcher and
// the leaves (characters and symbols).
#include "convert/readers/speech/ml_mathspeech.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_table_rows.h"
#include "convert/tables/ml_word_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"

#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_vocabulary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kNotSpeech = 18;

using namespace speech_kind;

struct Word {
    std::string_view text;
    int kind;
};

constexpr Word kConstructs[] = {
    {"fraction", kFractionWord},
    {"vertical division", kVerticalDivision},
    {"superscript", kSuperscript},
    {"subscript", kSubscript},
    {"overscript", kOverscript},
    {"underscript", kUnderscript},
    {"subsuperscript", kSubsuperscript},
    {"underoverscript", kUnderoverscript},
    {"sub", kSub},
    {"super", kSuper},
    {"over", kOver},
    {"under", kUnder},
    {"squareroot", kSquareRoot},
    {"root index", kRootIndex},
    {"table", kTable},
    {"crossout", kCrossout},
    {"open", kOpen},
    {"cuberoot", kCubeRoot},
    {"quadroot", kQuadRoot},
    {"to the power of", kSuper},
    {"quantity", kQuantity},
};

constexpr std::string_view kModifiers[] = {
    "squared",         "cubed",    "over bar",    "vector", "over tilde",   "over dot",     "over double dot",
    "over triple dot", "over hat", "over degree", "prime",  "double prime", "triple prime", "degree",
};

constexpr Word kOperators[] = {
    {"sum", kSum},
    {"integral", kIntegral},
    {"double integral", kDoubleIntegral},
    {"triple integral", kTripleIntegral},
    {"contour integral", kContourIntegral},
    {"double contour integral", kDoubleContourIntegral},
    {"triple contour integral", kTripleContourIntegral},
    {"product", kProduct},
    {"coproduct", kCoproduct},
    {"intersection", kIntersection},
    {"union", kUnion},
    {"space", kSpaceWord},
    {"slash", kSlash},
};

// The long arrows as the writer speaks them, always with a text under or over them; without one the words are
// read as a symbol's name or letter by letter.
struct LongArrowWords {
    std::string_view words;
    int symbol;
};
constexpr LongArrowWords kLongArrows[] = {
    {"long left right arrow", cvariable_code_leftrightarrow},
    {"long left arrow", cvariable_code_leftarrow},
    {"long right arrow", cvariable_code_rightarrow},
};

struct Style {
    const char* text;
    int face;
    int style;
};

constexpr Style kStyles[] = {
    {"italic bold", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic, CMlAttribute::kUnset},
    {"bold italic", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic, CMlAttribute::kUnset},
    {"italic", CMlAttribute::kFaceItalic, CMlAttribute::kUnset},
    {"bold", CMlAttribute::kFaceBold, CMlAttribute::kUnset},
    {"german", CMlAttribute::kUnset, CMlAttribute::kStyleFraktur},
};

// The words of text said between terms ("x equals 1 if y greater than 0"): text with a blank on each side, as
// "\text{ and }" is, rather than the letters of a variable.
constexpr std::string_view kTextWords[] = {"and", "or", "if"};

constexpr std::string_view kCapital = "capital";
constexpr std::string_view kNewline = "newline";
constexpr std::string_view kSymbolOf = "symbol of ";

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool PrefixAt(std::string_view text, std::size_t pos, std::string_view word) {
    return pos < text.size() && !word.empty() && text[pos] == word[0] && text.size() - pos >= word.size() &&
           text.compare(pos, word.size(), word) == 0;
}

// The word at pos, followed by a blank or the end of the text.
bool WholeWordAt(std::string_view text, std::size_t pos, std::string_view word) {
    if (!PrefixAt(text, pos, word)) return false;
    const std::size_t after = pos + word.size();
    return after == text.size() || text[after] == ' ';
}

// The symbol table's spoken names by their first word, longest first and, among names of one length, in table
// order: the first that stands at a position is the longest, as a scan of the whole table finds it. Every word of
// a text asks, and the table has hundreds of rows.
struct SpokenName {
    std::string name;
    int id;
};
using SpokenIndex = std::unordered_map<std::string, std::vector<SpokenName>>;

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find_first_of(" ,")); }

struct SpokenSymbolIndex {
    SpokenIndex names;
    std::size_t longest_first_word = 0;
};

const SpokenSymbolIndex& SpokenSymbols() {
    static const SpokenSymbolIndex index = [] {
        SpokenSymbolIndex built;
        const auto add = [&](const char* speech, int id) {
            if (speech == nullptr || speech[0] == '\0' || std::strcmp(speech, "?") == 0) return;
            // The text is read with its hyphens as blanks ("plus-minus sign"), and so are the names.
            std::string name = speech;
            std::replace(name.begin(), name.end(), '-', ' ');
            std::string first(FirstWord(name));
            built.longest_first_word = std::max(built.longest_first_word, first.size());
            built.names[first].push_back({std::move(name), id});
        };
        for (const CMlSymbolRow& row : cml_symbol_table()) add(row.speech, row.id);
        // The names earlier versions spoke come after the table's, which win among names of one length.
        for (const CMlSymbolSpeechRow& row : cml_symbol_speech_read_table()) add(row.speech, row.id);
        for (auto& [first, names] : built.names)
            std::stable_sort(names.begin(), names.end(),
                             [](const SpokenName& a, const SpokenName& b) { return a.name.size() > b.name.size(); });
        return built;
    }();
    return index;
}

// The names whose first word stands at pos. A word is looked for no further than the longest first word of a
// name: a long word (letters spoken one by one) is asked at each of its letters, and reading to its end each
// time would take time growing with the square of its length.
const std::vector<SpokenName>* SpokenNamesAt(std::string_view text, std::size_t pos) {
    const SpokenSymbolIndex& index = SpokenSymbols();
    const std::string_view rest = text.substr(pos, index.longest_first_word + 1);
    const std::string_view first = FirstWord(rest);
    if (first.size() > index.longest_first_word) return nullptr;
    const auto found = index.names.find(std::string(first));
    return found == index.names.end() ? nullptr : &found->second;
}

}  // namespace

CMlMathSpeech::CMlMathSpeech(const cml_import_settings_t& settings) : frame_(settings, "CMlMathSpeech", kNotSpeech) {}

CMlMathSpeech::~CMlMathSpeech() = default;

bool CMlMathSpeech::OutputQvf(std::string& out) { return frame_.OutputQvf(out); }

bool CMlMathSpeech::ReadMathSpeech(const std::string& text) {
    if (!frame_.SetUp("ReadMathSpeech")) return false;
    depth_ = 0;
    too_deep_ = false;
    words_read_ = 0;
    group_ = Group{};
    previous_group_ = Group{};
    if (const std::string why = cml_why_no_text(text); !why.empty()) {
        cml_report_error(kNotSpeech, "CMlMathSpeech::ReadMathSpeech: " + why + ": the file holds no text");
        return false;
    }
    CMlTopEquation* root = frame_.GetRoot();
    root->attribute = frame_.GetStyleSlot(kSlotVariable);
    root->attribute.present = true;
    CMlAttribute reading = frame_.GetStyleSlot(kSlotVariable);
    reading.present = false;
    reading.face = CMlAttribute::kUnset;
    reading.style = CMlAttribute::kUnset;
    std::string copy = text;
    std::replace(copy.begin(), copy.end(), '-', ' ');
    if (frame_.GetSettings().speech_option == 0) {
        for (char c : copy) {
            if (IsLetter(c) || IsDigit(c) || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == '.' ||
                c == '?')
                continue;
            cml_report_error(kNotSpeech, "CMlMathSpeech::ReadTop");
            return false;
        }
    }
    // A line end, a tab or any other character skipped between words is a blank: the word before it ends there
    // ("x equals pi" at the end of a line of a file is x = π, as at the end of the text).
    constexpr char kDelete = 127;
    std::replace_if(
        copy.begin(), copy.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == kDelete; }, ' ');
    return ReadTop(copy, reading, root);
}

bool CMlMathSpeech::ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find(kNewline); at != std::string::npos; at = text.find(kNewline, start)) {
        // The blank before "newline" belongs to neither line.
        if (at > start) lines.push_back(text.substr(start, at - start - 1));
        start = at + kNewline.size();
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    if (lines.empty()) {
        cml_report_error(kNotSpeech, "CMlMathSpeech::ReadTop");
        return false;
    }
    if (lines.size() == 1) return ReadLine(lines[0], attribute, root);
    CMlMultiLine* pile = root->AddChild(std::make_unique<CMlMultiLine>(0, 0, static_cast<int>(lines.size())));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!ReadLine(lines[i], attribute, static_cast<CMlTemplate*>(pile->GetLine(static_cast<int>(i))))) return false;
    }
    return true;
}

bool CMlMathSpeech::ReadLine(const std::string& line, const CMlAttribute& attribute, CMlTemplate* box) {
    // Any word that fails fails the line, at the line's end as well: a construct that reported an error has not
    // been read.
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (!ReadWord(line, pos, attribute, box)) return false;
    }
    return true;
}

bool CMlMathSpeech::ReadWord(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                             CMlTemplate* parent) {
    skip_blank_chars(text, pos);
    if (depth_ + 1 >= ceqn_qvf_max_nesting) {
        too_deep_ = true;
        cml_report_error(kNotSpeech,
                         "CMlMathSpeech::ReadWord: nested deeper than " + std::to_string(ceqn_qvf_max_nesting));
        return false;
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    previous_group_ = std::exchange(group_, Group{});
    speech_word word;
    word.attribute = attribute;
    if (!GetWord(text, pos, word)) return true;
    // Each word makes a node or a construct at most: past the nodes one equation holds, the text is refused as it
    // is read, before its tree takes the memory of many times the text.
    if (++words_read_ > ceqn_qvf_max_nodes) {
        cml_report_past_the_bound(kNotSpeech, "CMlMathSpeech::ReadWord: more than " +
                                                  std::to_string(ceqn_qvf_max_nodes) +
                                                  " elements, the most one equation holds");
        too_deep_ = true;
        return false;
    }
    switch (word.kind) {
        case kOpen:
            return ReadFence(text, pos, attribute, parent);
        case kFractionWord:
        case kVerticalDivision:
            return ReadFraction(text, pos, word, attribute, parent);
        case kSquareRoot:
        case kRootIndex:
        case kCubeRoot:
        case kQuadRoot:
            return ReadRoot(text, pos, word, attribute, parent);
        case kSuper:
        case kSub:
            return ReadSubSpuer(text, pos, word, attribute, parent);
        case kOver:
        case kUnder:
            return ReadUnderOver(text, pos, word, attribute, parent);
        case kTable:
            return ReadTable(text, pos, attribute, parent);
        case kCrossout:
            return ReadThrough(text, pos, attribute, parent);
        case kQuantity:
            return ReadQuantity(text, pos, attribute, parent);
        case kSuperscript:
        case kSubscript:
        case kOverscript:
        case kUnderscript:
        case kSubsuperscript:
        case kUnderoverscript:
            return ReadScript(text, pos, word, attribute, parent);
        case kModifier:
            return ReadModifier(word, attribute, parent);
        case kIntegral:
        case kDoubleIntegral:
        case kTripleIntegral:
        case kContourIntegral:
        case kDoubleContourIntegral:
        case kTripleContourIntegral:
        case kSum:
        case kProduct:
        case kCoproduct:
        case kIntersection:
        case kUnion:
            return ReadIntegral(text, pos, word, attribute, parent);
        case kLongArrow:
            return ReadLongArrow(text, pos, word, attribute, parent);
        case kSymbolWord:
            frame_.AddSymbol(word.symbol, 0, word.attribute, parent);
            return true;
        case kCharacter:
            return CreateCharacter(word.text, word.attribute, parent);
        case kTextWord:
            parent->AddChild(std::make_unique<CMlCharacter>(word.text, 0, 0))->attribute =
                frame_.TextWordAttribute(word.attribute);
            return true;
        case kSpaceWord:
            return ReadSpace(parent);
        case kSlash:
            return ReadSlash(text, pos, attribute, parent);
        default:
            return true;
    }
}

bool CMlMathSpeech::GetWord(const std::string& text, std::size_t& pos, speech_word& word) {
    skip_blank_chars(text, pos);
    if (pos >= text.size()) return false;
    for (std::size_t code = 0; code < std::size(kModifiers); ++code) {
        // "x squared plus 1" is x² + 1: the symbols whose names begin with "squared" are said by their glyph.
        if (!PrefixAt(text, pos, kModifiers[code])) continue;
        word.kind = kModifier;
        word.code = static_cast<int>(code);
        pos += kModifiers[code].size();
        return true;
    }
    for (const Word& w : kConstructs) {
        if (!WholeWordAt(text, pos, w.text)) continue;
        word.kind = w.kind;
        pos += w.text.size();
        return true;
    }
    for (const LongArrowWords& arrow : kLongArrows) {
        if (!WholeWordAt(text, pos, arrow.words)) continue;
        const std::size_t after = pos + arrow.words.size() + 1;
        if (!WholeWordAt(text, after, "under") && !WholeWordAt(text, after, "over")) break;
        word.kind = kLongArrow;
        word.code = arrow.symbol;
        pos += arrow.words.size();
        return true;
    }
    // A spoken symbol name, which must end where a word does.
    const auto ends_word = [&](std::size_t after) {
        return after == text.size() || text[after] == ' ' || text[after] == ',';
    };
    if (PrefixAt(text, pos, kSymbolOf)) {
        const CMlSymbolMatch match = cml_symbol_id_by_speech(std::string_view(text).substr(pos));
        if (match.id >= 0 && ends_word(pos + match.matched.size())) {
            word.kind = kSymbolWord;
            word.symbol = match.id;
            pos += match.matched.size();
            return true;
        }
    } else {
        static const std::vector<SpokenName> kNoNames;
        const std::vector<SpokenName>* names = SpokenNamesAt(text, pos);
        for (const SpokenName& name : names != nullptr ? *names : kNoNames) {
            if (!PrefixAt(text, pos, name.name)) continue;
            // The longest name decides, as the table's look-up does.
            // An operator's word ("sum", "integral") is the operator, never the symbol of that name, unless the
            // separator follows it at once: the symbol ends its group there ("fraction a over b sum, c"), where the
            // operator without an operand is said with a blank before the separator ("over sum , c").
            const bool operator_word = std::any_of(std::begin(kOperators), std::end(kOperators),
                                                   [&](const Word& w) { return name.name == w.text; });
            const std::size_t after = pos + name.name.size();
            if ((!operator_word || PrefixAt(text, after, separator_)) && ends_word(after)) {
                word.kind = kSymbolWord;
                word.symbol = name.id;
                pos = after;
                return true;
            }
            break;
        }
    }
    for (const Word& w : kOperators) {
        if (!WholeWordAt(text, pos, w.text)) continue;
        word.kind = w.kind;
        pos += w.text.size();
        return true;
    }
    // The punctuation and function words, asked only where one of them can begin.
    static const std::array<bool, 256> kWordStarts = [] {
        std::array<bool, 256> starts{};
        for (const auto& table : {cml_character_word_table(), cml_function_word_table()})
            for (const CMlWordRow& row : table)
                if (row.word != nullptr && row.word[0] != '\0') starts[static_cast<unsigned char>(row.word[0])] = true;
        return starts;
    }();
    std::size_t at = pos;
    std::string key;
    if (kWordStarts[static_cast<unsigned char>(text[pos])]) {
        key = cml_character_key_at(text, at);
        if (key.empty()) key = cml_function_key_at(text, at);
    }
    if (!key.empty()) {
        word.kind = kCharacter;
        word.text = std::move(key);
        pos = at;
        return true;
    }
    for (std::string_view text_word : kTextWords) {
        if (!WholeWordAt(text, pos, text_word)) continue;
        word.kind = kTextWord;
        word.text = " " + std::string(text_word) + " ";
        pos += text_word.size();
        return true;
    }
    CMlAttribute styled = word.attribute;
    const bool has_style = ReadStyle(text, pos, styled);
    skip_blank_chars(text, pos);
    bool capital = false;
    if (PrefixAt(text, pos, kCapital)) {
        capital = true;
        pos += kCapital.size();
        skip_blank_chars(text, pos);
    }
    if (pos < text.size() && text[pos] >= 33 && text[pos] <= 126) {
        char c = text[pos];
        if (capital && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        word.kind = kCharacter;
        word.text = std::string(1, c);
    }
    if (has_style) word.attribute = styled;
    pos = std::min(pos + 1, text.size());
    return true;
}

bool CMlMathSpeech::ReadStyle(const std::string& text, std::size_t& pos, CMlAttribute& attribute) {
    std::size_t at = pos;
    skip_blank_chars(text, at);
    for (const Style& style : kStyles) {
        if (!PrefixAt(text, at, style.text)) continue;
        if (style.face != CMlAttribute::kUnset) attribute.face = style.face;
        if (style.style != CMlAttribute::kUnset) attribute.style = style.style;
        attribute.present = true;
        pos = at + std::strlen(style.text);
        return true;
    }
    return false;
}

std::vector<std::unique_ptr<CMlBase>> CMlMathSpeech::TakePrevious(CMlTemplate* parent) {
    std::size_t first = parent->GetChildCount() == 0 ? 0 : parent->GetChildCount() - 1;
    if (previous_group_.parent == parent && previous_group_.end == parent->GetChildCount())
        first = previous_group_.first;
    previous_group_ = Group{};
    return parent->RemoveChildrenFrom(first);
}

bool CMlMathSpeech::CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent) {
    if (text.empty()) return true;
    auto node = std::make_unique<CMlCharacter>(text, 0, 0);
    frame_.ApplyFontStyle(node->attribute, text, attribute, false);
    parent->AddChild(std::move(node));
    return true;
}
