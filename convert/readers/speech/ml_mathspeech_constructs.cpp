// The spoken-text reader's constructs: fractions and slashes, fences, scripts, under- and overscripts with their
// decorations, roots, modifiers (squared, accents, primes), large operators, tables, crossouts and spaces. Each
// makes its node and fills its boxes with further words up to its closing word.
#include "convert/readers/speech/ml_mathspeech.h"

#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"

#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_vocabulary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kNotSpeech = 18;

using namespace speech_kind;

struct Decoration {
    const char* words;
    int kind;
    int code;
};

constexpr Decoration kUnderDecorations[] = {
    {"bar", 45, 23},         {"under curly bracket", 45, 16}, {"under parenthesis", 45, 20}, {"under bracket", 45, 18},
    {"right arrow", 43, 30}, {"left arrow", 43, 29},          {"right left arrow", 43, 31},
};
constexpr Decoration kOverDecorations[] = {
    {"bar", 46, 23},
    {"over curly bracket", 46, 15},
    {"over parenthesis", 46, 19},
    {"over bracket", 46, 17},
    {"tilda", 46, 41},
    {"hat", 46, 42},
    {"right arrow", 44, 30},
    {"left arrow", 44, 29},
    {"right left arrow", 44, 31},
};

struct Fence {
    const char* words;
    int code;
};

constexpr Fence kOpeningFences[] = {
    {"left parenthesis", 3},      {"left bracket", 5},        {"left brace", 7},
    {"left anglebracket", 9},     {"vertical line", 22},      {"double vertical line", 24},
    {"triple vertical line", 57}, {"right bracket", 6},       {"left barred bracket", 33},
    {"left floor", 11},           {"right floor", 12},        {"left ceil", 13},
    {"right ceil", 14},           {"left shell bracket", 39},
};
constexpr Fence kClosingFences[] = {
    {"right parenthesis", 4},     {"right bracket", 6},        {"right brace", 8},
    {"right anglebracket", 10},   {"vertical line", 22},       {"double vertical line", 24},
    {"triple vertical line", 57}, {"left bracket", 5},         {"right barred bracket", 34},
    {"left floor", 11},           {"right floor", 12},         {"left ceil", 13},
    {"right ceil", 14},           {"right shell bracket", 40},
};

struct Accent {
    int kind;
    int code;
};
// Modifier codes 2 to 13.
constexpr Accent kModifierAccents[] = {{2, 2},  {2, 3},  {2, 4}, {2, 8}, {2, 9}, {2, 10},
                                       {2, 12}, {2, 21}, {1, 5}, {1, 6}, {1, 7}, {1, 21}};

// The large operators in the order of their word kinds, kIntegral first.
struct Operator {
    const char* words;
    int signs;   // integrals
    int shape;   // integrals: plain or contour
    int symbol;  // large operators
};
constexpr Operator kOperators[] = {
    {"integral", 1, CMlIntegral::kPlain, -1},
    {"double integral", 2, CMlIntegral::kPlain, -1},
    {"triple integral", 3, CMlIntegral::kPlain, -1},
    {"contour integral", 1, CMlIntegral::kContour, -1},
    {"double contour integral", 2, CMlIntegral::kContour, -1},
    {"triple contour integral", 3, CMlIntegral::kContour, -1},
    {"sum", 0, 0, 450},
    {"product", 0, 0, 389},
    {"coproduct", 0, 0, 145},
    {"intersection", 0, 0, 84},
    {"union", 0, 0, 86},
};
static_assert(std::size(kOperators) == kUnion - kIntegral + 1, "one row per operator word kind");

bool PrefixAt(std::string_view text, std::size_t pos, std::string_view word) {
    return pos <= text.size() && text.size() - pos >= word.size() && text.compare(pos, word.size(), word) == 0;
}

// The word at pos, followed by a blank or the end of the text.
bool WholeWordAt(std::string_view text, std::size_t pos, std::string_view word) {
    if (!PrefixAt(text, pos, word)) return false;
    const std::size_t after = pos + word.size();
    return after == text.size() || text[after] == ' ';
}

constexpr std::string_view kOperandWord = "of";

// The leading decimal number of a text; 0 when there is none or it is out of reach.
long LeadingNumber(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    long value = 0;
    std::size_t i = begin;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long>(ceqn_qvf_max_nodes)) return 0;
    }
    return i == begin ? 0 : value;
}

}  // namespace

CMlMathSpeech::BoxEnd CMlMathSpeech::FillBox(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                                             CMlTemplate* box, std::initializer_list<std::string_view> stops,
                                             bool separator) {
    // A group at the end of the box is no base for a word after the box.
    const auto ended = [&](BoxEnd end) {
        group_ = Group{};
        return end;
    };
    while (true) {
        skip_blank_chars(text, pos);
        if (pos >= text.size()) return ended({BoxEnd::kEnd, -1});
        int index = 0;
        for (std::string_view stop : stops) {
            if (PrefixAt(text, pos, stop)) {
                pos += stop.size();
                return ended({BoxEnd::kStop, index});
            }
            ++index;
        }
        if (separator && PrefixAt(text, pos, separator_)) {
            pos += separator_.size();
            return ended({BoxEnd::kSeparator, -1});
        }
        if (!ReadWord(text, pos, attribute, box)) return ended({BoxEnd::kFalse, -1});
    }
}

// A box that "fails" passes a false result up; one that "ends" keeps what it read, unless reading stopped at the
// nesting limit, which fails every box on the way out.
#define QV_BOX_FAILS(end) ((end).how == BoxEnd::kFalse)
#define QV_BOX_ENDS_FALSE(end) ((end).how == BoxEnd::kFalse && too_deep_)

bool CMlMathSpeech::ReadFraction(const std::string& text, std::size_t& pos, const speech_word& word,
                                 const CMlAttribute& attribute, CMlTemplate* parent) {
    const bool fraction = word.kind == kFractionWord;
    auto node = std::make_unique<CMlFraction>(fraction ? 6 : 14, -1);
    node->attribute = attribute;
    CMlFraction* added = parent->AddChild(std::move(node));
    const BoxEnd numerator =
        fraction ? FillBox(text, pos, attribute, added->GetNumerator(), {"over"}, false)
                 : FillBox(text, pos, attribute, added->GetNumerator(), {"with result", "end vertical division"}, true);
    if (QV_BOX_FAILS(numerator)) return false;
    if (numerator.how == BoxEnd::kEnd) {
        // "vertical division" without its result is the division without a quotient.
        if (!fraction) added->SetKind(13);
        return true;
    }
    if (!fraction && (numerator.how == BoxEnd::kSeparator || numerator.stop == 1)) {
        added->SetKind(13);
        return true;
    }
    if (!fraction) {
        // A division is said dividend first, then its result; the result is the template's first box.
        CMlBox* dividend = added->GetDenominator();
        for (std::unique_ptr<CMlBase>& child : added->GetNumerator()->RemoveChildrenFrom(0))
            dividend->AddChild(std::move(child));
        return !QV_BOX_ENDS_FALSE(
            FillBox(text, pos, attribute, added->GetNumerator(), {"end vertical division"}, true));
    }
    const BoxEnd denominator =
        FillBox(text, pos, attribute, added->GetDenominator(),
                {fraction ? std::string_view("end fraction") : std::string_view("end vertical division")}, true);
    return !QV_BOX_ENDS_FALSE(denominator);
}

bool CMlMathSpeech::ReadSlash(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                              CMlTemplate* parent) {
    auto node = std::make_unique<CMlFraction>(10, -1);
    node->attribute = attribute;
    for (std::unique_ptr<CMlBase>& previous : TakePrevious(parent)) node->GetNumerator()->AddChild(std::move(previous));
    CMlFraction* added = parent->AddChild(std::move(node));
    return ReadWord(text, pos, attribute, added->GetDenominator());
}

bool CMlMathSpeech::ReadFence(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                              CMlTemplate* parent) {
    auto node = std::make_unique<CMlFence>(0, 3, 4);
    node->attribute = attribute;
    CMlFence* fence = parent->AddChild(std::move(node));
    skip_blank_chars(text, pos);
    bool opening = false;
    for (const Fence& f : kOpeningFences) {
        if (!PrefixAt(text, pos, f.words)) continue;
        pos += std::strlen(f.words);
        fence->left_code = f.code;
        opening = true;
        break;
    }
    if (!opening) fence->fence_kind = 2;
    bool closing = false;
    while (true) {
        skip_blank_chars(text, pos);
        if (pos >= text.size()) break;
        if (PrefixAt(text, pos, "close")) {
            pos += 5;
            break;
        }
        if (PrefixAt(text, pos, separator_)) {
            pos += separator_.size();
            break;
        }
        const Fence* close = nullptr;
        for (const Fence& f : kClosingFences) {
            if (PrefixAt(text, pos, f.words)) {
                close = &f;
                break;
            }
        }
        if (close != nullptr) {
            pos += std::strlen(close->words);
            fence->right_code = close->code;
            closing = true;
            skip_blank_chars(text, pos);
            if (pos >= text.size()) break;
            if (PrefixAt(text, pos, "close")) {
                pos += 5;
                break;
            }
            if (PrefixAt(text, pos, separator_)) {
                pos += separator_.size();
                break;
            }
            cml_report_error(kNotSpeech, "CMlMathSpeech::ReadFence");
            return false;
        }
        if (!ReadWord(text, pos, attribute, fence->box)) return false;
    }
    if (opening && !closing) fence->fence_kind = 1;
    if (!opening && !closing) {
        cml_report_error(kNotSpeech, "CMlMathSpeech::ReadFence");
        return false;
    }
    return true;
}

bool CMlMathSpeech::ReadQuantity(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                                 CMlTemplate* parent) {
    // "quantity x y, vector": the words up to the separator (or "end quantity") stand where the group stands, held
    // together for the word after them.
    CMlBox held;
    const BoxEnd end = FillBox(text, pos, attribute, &held, {"end quantity"}, true);
    if (QV_BOX_FAILS(end)) return false;
    const std::size_t first = parent->GetChildCount();
    for (std::unique_ptr<CMlBase>& child : held.RemoveChildrenFrom(0)) parent->AddChild(std::move(child));
    group_ = Group{parent, first, parent->GetChildCount()};
    return true;
}

bool CMlMathSpeech::ReadSubSpuer(const std::string& text, std::size_t& pos, const speech_word& word,
                                 const CMlAttribute& attribute, CMlTemplate* parent) {
    auto node = std::make_unique<CMlMultiScript>(0, 1);
    node->attribute = attribute;
    const bool super = word.kind == kSuper;
    node->post_codes[0] = super ? 17 : 16;
    CMlMultiScript* added = parent->AddChild(std::move(node));
    if (!super) {
        const BoxEnd sub = FillBox(text, pos, attribute, added->post_subscripts[0], {"end sub", "super"}, true);
        if (QV_BOX_FAILS(sub)) return false;
        if (sub.how != BoxEnd::kStop || sub.stop != 1) return true;
        added->post_codes[0] = 15;
        const BoxEnd sup = FillBox(text, pos, attribute, added->post_superscripts[0], {"end subsuper"}, true);
        return !QV_BOX_ENDS_FALSE(sup);
    }
    const BoxEnd sup = FillBox(text, pos, attribute, added->post_superscripts[0], {"end super"}, true);
    return !QV_BOX_ENDS_FALSE(sup);
}

bool CMlMathSpeech::ReadDecoration(const std::string& text, std::size_t& pos, bool under, std::string_view end_word,
                                   int& kind, int& code) {
    std::size_t at = pos;
    skip_blank_chars(text, at);
    const auto try_rows = [&](const auto& rows) {
        for (const Decoration& row : rows) {
            if (!PrefixAt(text, at, row.words)) continue;
            std::size_t after = at + std::strlen(row.words);
            skip_blank_chars(text, after);
            if (after < text.size() && !PrefixAt(text, after, end_word) && !PrefixAt(text, after, separator_)) continue;
            pos = at + std::strlen(row.words);
            kind = row.kind;
            code = row.code;
            return true;
        }
        return false;
    };
    return under ? try_rows(kUnderDecorations) : try_rows(kOverDecorations);
}

bool CMlMathSpeech::ReadUnderOver(const std::string& text, std::size_t& pos, const speech_word& word,
                                  const CMlAttribute& attribute, CMlTemplate* parent) {
    const bool over = word.kind == kOver;
    const std::string_view end_word = over ? "end over" : "end under";
    int kind = 0;
    int code = 0;
    // The previous node (or group) is the base; at the start of a line there is none and the base stays empty.
    std::vector<std::unique_ptr<CMlBase>> previous = TakePrevious(parent);
    if (ReadDecoration(text, pos, !over, end_word, kind, code)) {
        auto node = std::make_unique<CMlUnderOver>(kind, code);
        node->attribute = attribute;
        for (std::unique_ptr<CMlBase>& child : previous) node->GetContent()->AddChild(std::move(child));
        parent->AddChild(std::move(node));
        skip_blank_chars(text, pos);
        if (PrefixAt(text, pos, end_word))
            pos += end_word.size();
        else if (PrefixAt(text, pos, separator_))
            pos += separator_.size();
        return true;
    }
    auto node = std::make_unique<CMlScript>(over ? 23 : 22);
    node->attribute = attribute;
    for (std::unique_ptr<CMlBase>& child : previous) node->GetBase()->AddChild(std::move(child));
    CMlScript* added = parent->AddChild(std::move(node));
    if (over) return !QV_BOX_ENDS_FALSE(FillBox(text, pos, attribute, added->GetUpper(), {"end over"}, true));
    const BoxEnd lower = FillBox(text, pos, attribute, added->GetLower(), {"end under", "over"}, true);
    if (QV_BOX_FAILS(lower)) return false;
    if (lower.how != BoxEnd::kStop || lower.stop != 1) return true;
    added->script_code = 21;
    return !QV_BOX_ENDS_FALSE(FillBox(text, pos, attribute, added->GetUpper(), {"end underover"}, true));
}

bool CMlMathSpeech::ReadScript(const std::string& text, std::size_t& pos, const speech_word& word,
                               const CMlAttribute& attribute, CMlTemplate* parent) {
    struct Form {
        int kind;
        const char* first;
        const char* second;
        const char* end;
    };
    static constexpr Form kForms[] = {
        {26, "super", nullptr, "end superscript"},  {25, "sub", nullptr, "end subscript"},
        {23, "over", nullptr, "end overscript"},    {22, "under", nullptr, "end underscript"},
        {24, "sub", "super", "end subsuperscript"}, {21, "under", "over", "end underoverscript"},
    };
    const Form& form = kForms[word.kind - kSuperscript];
    auto node = std::make_unique<CMlScript>(form.kind);
    node->attribute = attribute;
    CMlScript* added = parent->AddChild(std::move(node));
    if (QV_BOX_FAILS(FillBox(text, pos, attribute, added->GetBase(), {form.first}, false))) return false;
    if (word.kind == kOverscript || word.kind == kUnderscript) {
        int kind = 0;
        int code = 0;
        if (ReadDecoration(text, pos, word.kind == kUnderscript, form.end, kind, code)) {
            // The decoration takes the script's place, with the base under or over it.
            auto decoration = std::make_unique<CMlUnderOver>(kind, code);
            decoration->attribute = attribute;
            for (std::unique_ptr<CMlBase>& child : added->GetBase()->RemoveChildrenFrom(0))
                decoration->GetContent()->AddChild(std::move(child));
            parent->RemoveLastChild();
            parent->AddChild(std::move(decoration));
            skip_blank_chars(text, pos);
            if (PrefixAt(text, pos, form.end))
                pos += std::strlen(form.end);
            else if (pos < text.size())
                pos = std::min(pos + separator_.size(), text.size());
            return true;
        }
    }
    const bool two = form.second != nullptr;
    CMlBox* lower = added->GetLower();
    CMlBox* upper = added->GetUpper();
    if (word.kind == kSuperscript || word.kind == kOverscript) {
        return !QV_BOX_FAILS(FillBox(text, pos, attribute, upper, {form.end}, true));
    }
    const BoxEnd first = two ? FillBox(text, pos, attribute, lower, {form.second}, false)
                             : FillBox(text, pos, attribute, lower, {form.end}, true);
    if (QV_BOX_FAILS(first)) return false;
    if (!two || first.how != BoxEnd::kStop) return true;
    return !QV_BOX_FAILS(FillBox(text, pos, attribute, upper, {form.end}, true));
}

bool CMlMathSpeech::ReadRoot(const std::string& text, std::size_t& pos, const speech_word& word,
                             const CMlAttribute& attribute, CMlTemplate* parent) {
    const bool square = word.kind != kRootIndex && word.kind != kCubeRoot && word.kind != kQuadRoot;
    auto node = std::make_unique<CMlRoot>(square ? 11 : 12);
    node->attribute = attribute;
    CMlRoot* added = parent->AddChild(std::move(node));
    if (word.kind == kRootIndex) {
        const BoxEnd index = FillBox(text, pos, attribute, added->index, {"root"}, false);
        if (QV_BOX_FAILS(index)) return false;
        if (index.how == BoxEnd::kEnd) {
            cml_report_error(kNotSpeech, "CMlMathSpeech::ReadRoot");
            return false;
        }
    } else if (!square && !CreateCharacter(word.kind == kCubeRoot ? "3" : "4", attribute, added->index)) {
        return false;
    }
    const BoxEnd radicand =
        FillBox(text, pos, attribute, added->radicand, {square ? "end squareroot" : "end root"}, true);
    return !QV_BOX_ENDS_FALSE(radicand);
}

bool CMlMathSpeech::ReadModifier(const speech_word& word, const CMlAttribute& attribute, CMlTemplate* parent) {
    if (word.code == 0 || word.code == 1) {
        auto node = std::make_unique<CMlMultiScript>(0, 1);
        node->attribute = attribute;
        node->post_codes[0] = 17;
        CMlMultiScript* added = parent->AddChild(std::move(node));
        return CreateCharacter(word.code == 0 ? "2" : "3", attribute, added->post_superscripts[0]);
    }
    if (word.code < 2 || word.code > 13) {
        cml_report_error(kNotSpeech, "CMlMathSpeech::ReadModifier");
        return false;
    }
    std::vector<std::unique_ptr<CMlBase>> previous = TakePrevious(parent);
    if (previous.empty()) return true;
    const Accent& accent = kModifierAccents[word.code - 2];
    // A character or symbol takes the mark itself; anything more (two letters, a fraction) is in the accent
    // template of the mark's side, which holds a box.
    const CMlCharacter* character = previous.size() == 1 ? previous[0]->AsCharacter() : nullptr;
    const bool alone =
        previous.size() == 1 && ((character != nullptr && cml_split_characters(character->text).size() == 1) ||
                                 previous[0]->kind == CML_KIND_SYMBOL);
    const int template_code = alone              ? -1
                              : accent.kind == 0 ? ctempl_code_left_accent
                              : accent.kind == 1 ? ctempl_code_right_accent
                                                 : ctempl_code_upper_accent;
    auto node = std::make_unique<CMlAccent>(accent.kind, accent.code, template_code);
    node->attribute = attribute;
    for (std::unique_ptr<CMlBase>& child : previous) node->box->AddChild(std::move(child));
    parent->AddChild(std::move(node));
    return true;
}

bool CMlMathSpeech::ReadIntegral(const std::string& text, std::size_t& pos, const speech_word& word,
                                 const CMlAttribute& attribute, CMlTemplate* parent) {
    const Operator& op = kOperators[word.kind - kIntegral];
    const bool integral = word.kind <= kTripleContourIntegral;
    const char* context = integral ? "CMlMathSpeech::ReadIntegral" : "CMlMathSpeech::ReadSum";
    skip_blank_chars(text, pos);
    if (pos >= text.size()) {
        // At the end of the text the word is the symbol of that name, where it has one.
        const CMlSymbolMatch match = cml_symbol_id_by_speech(op.words);
        if (match.id < 0 || match.matched != op.words) {
            cml_report_error(kNotSpeech, context);
            return false;
        }
        frame_.AddSymbol(match.id, 0, attribute, parent);
        return true;
    }
    CMlBox* lower = nullptr;
    CMlBox* upper = nullptr;
    CMlBox* body = nullptr;
    int* code = nullptr;
    int base = 0;
    if (integral) {
        auto node = std::make_unique<CMlIntegral>(30, true, op.shape, op.signs);
        node->attribute = attribute;
        CMlIntegral* added = parent->AddChild(std::move(node));
        lower = added->lower;
        upper = added->upper;
        body = added->integrand;
        code = &added->integral_code;
        base = 30;
    } else {
        auto node = std::make_unique<CMlSum>(35, op.symbol);
        node->attribute = attribute;
        CMlSum* added = parent->AddChild(std::move(node));
        lower = added->lower;
        upper = added->upper;
        body = added->operand;
        code = &added->operator_code;
        base = 35;
    }
    const auto limits = [&](const char* first, const char* end_first, const char* second, const char* end_both,
                            int alone, int both) {
        pos += std::strlen(first);
        const BoxEnd low = FillBox(text, pos, attribute, lower, {end_first, second}, true);
        if (QV_BOX_FAILS(low)) return false;
        if (low.how == BoxEnd::kStop && low.stop == 1) {
            *code = base + both;
            return !QV_BOX_FAILS(FillBox(text, pos, attribute, upper, {end_both}, true));
        }
        *code = base + alone;
        return true;
    };
    if (PrefixAt(text, pos, "sub")) {
        if (!limits("sub", "end sub", "super", "end subsuper", 1, 2)) return false;
    } else if (PrefixAt(text, pos, "under")) {
        if (!limits("under", "end under", "over", "end underover", 3, 4)) return false;
    }
    skip_blank_chars(text, pos);
    // An operator whose group ends after it ("fraction a over sum , b") has no operand: the separator is the
    // group's.
    if (pos >= text.size() || PrefixAt(text, pos, separator_)) return true;
    // "of" opens an operand of several words, up to the separator or the operator's end words ("sum sub k equals 1
    // super n, of k squared, plus 1"); without it the operand is the one word that follows.
    if (WholeWordAt(text, pos, kOperandWord)) {
        pos += kOperandWord.size();
        const std::string end = "end " + std::string(op.words);
        return !QV_BOX_ENDS_FALSE(FillBox(text, pos, attribute, body, {end}, true));
    }
    return ReadWord(text, pos, attribute, body);
}

bool CMlMathSpeech::ReadLongArrow(const std::string& text, std::size_t& pos, const speech_word& word,
                                  const CMlAttribute& attribute, CMlTemplate* parent) {
    // "long right arrow under a over b," : the text under the arrow, the text over it, or both, to the separator.
    skip_blank_chars(text, pos);
    const bool under_first = PrefixAt(text, pos, "under");
    auto node = std::make_unique<CMlLongArrow>(ctempl_code_arrow_over_box, word.code);
    node->attribute = attribute;
    CMlLongArrow* added = parent->AddChild(std::move(node));
    if (under_first) {
        pos += std::strlen("under");
        const BoxEnd under = FillBox(text, pos, attribute, added->under, {"over"}, true);
        if (QV_BOX_FAILS(under)) return false;
        if (under.how != BoxEnd::kStop) {
            added->arrow_code = ctempl_code_arrow_under_box;
            return true;
        }
        added->arrow_code = ctempl_code_arrow_under_over_box;
    } else {
        pos += std::strlen("over");
    }
    return !QV_BOX_FAILS(FillBox(text, pos, attribute, added->over, {}, true));
}

bool CMlMathSpeech::ReadTable(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                              CMlTemplate* parent) {
    const auto refuse = [] {
        cml_report_error(kNotSpeech, "CMlMathSpeech::ReadTable");
        return false;
    };
    skip_blank_chars(text, pos);
    const std::size_t by = text.find("by", pos);
    if (by == std::string::npos) return refuse();
    const long rows = LeadingNumber(std::string_view(text).substr(pos, by - pos));
    if (rows <= 0) return refuse();
    const std::size_t row_word = text.find("row", by + 2);
    if (row_word == std::string::npos) return refuse();
    const long columns = LeadingNumber(std::string_view(text).substr(by + 2, row_word - by - 2));
    if (columns <= 0) return refuse();
    // The size comes from the text before any cell: a table is made only once the text holds its first row marker
    // and a first column marker for every row, and never beyond what the editor takes.
    if (rows * columns > static_cast<long>(ceqn_qvf_max_nodes)) return refuse();
    const auto marker = [](const char* name, long n) { return std::string(name) + " " + std::to_string(n); };
    std::size_t at = text.find(marker("row", 1), row_word);
    if (at == std::string::npos) return refuse();
    for (long r = 1; r <= rows; ++r) {
        at = text.find(marker("column", 1), at);
        if (at == std::string::npos) return refuse();
        ++at;
    }
    auto node = std::make_unique<CMlMatrix>(static_cast<int>(rows), static_cast<int>(columns), 0, 1);
    node->attribute = attribute;
    CMlMatrix* added = parent->AddChild(std::move(node));
    pos = text.find(marker("row", 1), row_word) + marker("row", 1).size();
    for (long r = 1; r <= rows; ++r) {
        const std::string first = marker("column", 1);
        const std::size_t found = text.find(first, pos);
        if (found == std::string::npos) return refuse();
        pos = found + first.size();
        skip_blank_chars(text, pos);
        for (long c = 1; c <= columns; ++c) {
            const std::string end = c < columns ? marker("column", c + 1)
                                    : r < rows  ? marker("row", r + 1)
                                                : std::string("end table");
            const BoxEnd cell = FillBox(text, pos, attribute,
                                        added->GetCell(static_cast<int>(r - 1), static_cast<int>(c - 1)), {end}, true);
            if (QV_BOX_FAILS(cell)) return false;
            skip_blank_chars(text, pos);
        }
    }
    return true;
}

bool CMlMathSpeech::ReadThrough(const std::string& text, std::size_t& pos, const CMlAttribute& attribute,
                                CMlTemplate* parent) {
    CMlThrough* added = parent->AddChild(std::make_unique<CMlThrough>(21, -1));
    return !QV_BOX_FAILS(FillBox(text, pos, attribute, added->box, {"end crossout"}, true));
}

bool CMlMathSpeech::ReadSpace(CMlTemplate* parent) {
    parent->AddChild(std::make_unique<CMlSpace>(5));
    return true;
}
