// The AsciiMath reader's structure: the entry, math segments and lines, the element walk with its scripts, and
// one builder per construct. Every sub-text of a construct is read again as elements into the box it names.
#include "convert/readers/asciimath/ml_asciimath.h"

#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/xml/ml_xml.h"

#include "core/base/utf8.h"
#include "core/model/ceqn_values.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_tables.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kNotAsciiMath = 17;
constexpr const char* kIgnored = "The Command was ignored";
// The version from which integrals, big operators and script pairs are templates of their own.
constexpr int kScriptTemplatesVersion = 510;

// Template kinds.
constexpr int kFractionFull = 6;
constexpr int kFractionSlash = 10;
constexpr int kRootSquare = 11;
constexpr int kRootIndexed = 12;
constexpr int kAccentOver = 2;
constexpr int kAccentOneCharacter = -1;
constexpr int kAccentWide = 49;
constexpr int kLongArrowAbove = 42;
constexpr int kIntegralBare = 30;
constexpr int kIntegralLower = 31;
constexpr int kSumBare = 35;
constexpr int kSumLower = 36;
constexpr int kScriptBoth = 24;
constexpr int kScriptLower = 25;
constexpr int kScriptUpper = 26;
constexpr int kPairBoth = 15;
constexpr int kPairLower = 16;
constexpr int kPairUpper = 17;
constexpr int kFenceBoth = 0;
constexpr int kFenceLeft = 1;
constexpr int kFenceRight = 2;
constexpr int kNoFence = -1;

constexpr const char* kInvisibleOpen = "{:";
constexpr const char* kInvisibleClose = ":}";

struct Named {
    const char* word;
    int code;
};

// overline is AsciiMath's other name of bar.
constexpr Named kAccentCodes[] = {{"bar", 2}, {"overline", 2}, {"vec", 3},    {"tilde", 4},
                                  {"dot", 8}, {"ddot", 9},     {"dddot", 10}, {"hat", 12}};
// Lines and braces over or under their argument: the template kind (45 under, 46 over) and its code.
struct Decoration {
    const char* word;
    int kind;
    int code;
};
constexpr Decoration kDecorationCodes[] = {
    {"ul", 45, 23},     {"overbrace", 46, 15}, {"obrace", 46, 15},  {"underbrace", 45, 16},
    {"ubrace", 45, 16}, {"overparen", 46, 19}, {"overarc", 46, 19},
};
constexpr int kScriptLimitBelow = 22;
constexpr int kScriptLimitAbove = 23;
constexpr Named kArrowCodes[] = {{"larr", 29}, {"rarr", 30}, {"harr", 31}};
constexpr Named kSpaceCodes[] = {{"quad", 6}, {"qquad", 14}, {"\\ ", 5}, {"enspace", 4}};
constexpr Named kFenceCodes[] = {
    {"(", 3},         {")", 4},          {"[", 5},          {"]", 6},         {"{", 7},         {"}", 8},
    {"langle", 9},    {"(:", 9},         {"rangle", 10},    {":)", 10},       {"<<", 9},        {">>", 10},
    {"lfloor", 11},   {"|__", 11},       {"rfloor", 12},    {"__|", 12},      {"lceiling", 13}, {"|~", 13},
    {"rceiling", 14}, {"~|", 14},        {"|", 22},         {"ulcorner", 63}, {"urcorner", 64}, {"llcorner", 65},
    {"lrcorner", 66}, {"ullcorner", 67}, {"ulrcorner", 68},
};

template <std::size_t N>
int CodeOf(const Named (&table)[N], std::string_view word) {
    for (const Named& row : table)
        if (word == row.word) return row.code;
    return -1;
}

// Whether the editor takes the word for one of its function names, which it sets upright as a word of its own.
bool EditorFunction(std::string_view word) {
    for (int i = 0; i < ceqn_function_count; ++i) {
        const mystring& name = ceqn_function_at(i)->name;
        if (std::string_view(name.data(), name.length()) == word) return true;
    }
    return false;
}

const std::string& Argument(const asciimath_element& element, std::size_t i) {
    static const std::string kMissing;
    return i < element.arguments.size() ? element.arguments[i] : kMissing;
}

}  // namespace

CMlAsciiMath::CMlAsciiMath(const cml_import_settings_t& settings) : frame_(settings, "CMlAsciiMath", kNotAsciiMath) {}

CMlAsciiMath::~CMlAsciiMath() = default;

bool CMlAsciiMath::OutputQvf(std::string& out) { return frame_.OutputQvf(out); }

bool CMlAsciiMath::ReadAsciiMath(const std::string& text) {
    // What is no text is refused before anything else, saying which character and where.
    if (text.empty()) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadAsciiMath: the text is empty");
        return false;
    }
    if (const std::string why = cml_why_no_text(text); !why.empty()) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadAsciiMath: " + why + ": the text is no AsciiMath");
        return false;
    }
    if (!frame_.SetUp("ReadAsciiMath")) return false;
    depth_ = 0;
    too_deep_ = false;
    elements_read_ = 0;
    CMlTopEquation* root = frame_.GetRoot();
    root->attribute = frame_.GetStyleSlot(kSlotVariable);
    root->attribute.present = true;
    CMlAttribute reading = frame_.GetStyleSlot(kSlotVariable);
    reading.present = false;
    reading.face = CMlAttribute::kUnset;
    reading.style = CMlAttribute::kUnset;
    return ReadTop(text, reading, root);
}

bool CMlAsciiMath::ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root) {
    struct Pair {
        std::string_view opening;
        std::string_view closing;
    };
    static constexpr Pair kPairs[] = {{"`", "`"}, {"amath", "endamath"}};
    std::vector<std::string> lines;
    std::string line;
    bool line_open = false;
    std::size_t pos = 0;
    std::size_t last_close = std::string::npos;
    const std::string_view view = text;
    while (pos < text.size()) {
        const Pair* found = nullptr;
        for (const Pair& pair : kPairs) {
            if (view.compare(pos, pair.opening.size(), pair.opening) == 0) {
                found = &pair;
                break;
            }
        }
        if (found == nullptr) {
            ++pos;
            continue;
        }
        // A line feed between the last segment and this one ends the line.
        if (line_open && last_close != std::string::npos &&
            view.substr(last_close, pos - last_close).find('\n') != std::string_view::npos) {
            lines.push_back(std::move(line));
            line.clear();
        }
        const std::size_t begin = pos + found->opening.size();
        const std::size_t end = text.find(found->closing, begin);
        if (end == std::string::npos) {
            // An unclosed "amath" runs to the end; an unclosed back-quote is dropped with its line.
            if (found->opening == "amath") {
                line += text.substr(begin);
                line_open = true;
            } else {
                line.clear();
                line_open = false;
            }
            pos = text.size();
            last_close = std::string::npos;
            break;
        }
        line += text.substr(begin, end - begin);
        line_open = true;
        pos = end + found->closing.size();
        last_close = pos;
    }
    if (line_open) lines.push_back(std::move(line));
    if (lines.empty()) {
        if (text.empty()) {
            cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadTop");
            return false;
        }
        lines.push_back(text);
    }
    if (lines.size() == 1) return ReadElements(lines[0], attribute, root, false);
    auto pile = std::make_unique<CMlMultiLine>(0, 0, static_cast<int>(lines.size()));
    CMlMultiLine* added = root->AddChild(std::move(pile));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* box = static_cast<CMlTemplate*>(added->GetLine(static_cast<int>(i)));
        if (!ReadElements(lines[i], attribute, box, false)) return false;
    }
    return true;
}

bool CMlAsciiMath::ReadElements(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent,
                                bool array_mode) {
    if (depth_ + 1 >= ceqn_qvf_max_nesting) return Deeper("ReadElements");
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    const std::vector<asciimath_element> elements = GetElements(text, attribute, false, array_mode);
    if (too_deep_) return false;
    const std::size_t count = elements.size();
    const auto is_script = [](const asciimath_element& e) { return e.kind == kSubscript || e.kind == kSuperscript; };
    const auto operand_at = [&](std::size_t j) {
        asciimath_operand operand;
        if (j >= count || is_script(elements[j])) return operand;
        operand.element = &elements[j];
        operand.span = 1;
        if (j + 1 < count && is_script(elements[j + 1])) {
            const asciimath_element& first = elements[j + 1];
            (first.kind == kSubscript ? operand.sub : operand.sup) = &first;
            operand.span = 2;
            if (j + 2 < count && is_script(elements[j + 2]) && elements[j + 2].kind != first.kind) {
                (operand.sub == nullptr ? operand.sub : operand.sup) = &elements[j + 2];
                operand.span = 3;
            }
        }
        return operand;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const asciimath_element& element = elements[i];
        bool consumed = false;
        if (is_script(element)) {
            // Scripts without a base.
            const asciimath_element* sub = element.kind == kSubscript ? &element : nullptr;
            const asciimath_element* sup = element.kind == kSuperscript ? &element : nullptr;
            const bool pair = i + 1 < count && is_script(elements[i + 1]) && elements[i + 1].kind != element.kind;
            if (pair) (sub == nullptr ? sub : sup) = &elements[i + 1];
            if (!pair && TrimBlanks(Argument(element, 0)).empty()) {
                // A marker with neither base nor script is the character it shows.
                if (!CreateCharacter(element.text, attribute, parent)) return false;
                continue;
            }
            asciimath_element base;
            base.kind = kArgument;
            base.attribute = attribute;
            if (!ReadScript(base, sub, sup, attribute, parent, asciimath_operand{}, consumed)) return false;
            if (pair) ++i;
            continue;
        }
        if (i + 1 < count && is_script(elements[i + 1])) {
            const asciimath_element& first = elements[i + 1];
            const asciimath_element* sub = first.kind == kSubscript ? &first : nullptr;
            const asciimath_element* sup = first.kind == kSuperscript ? &first : nullptr;
            std::size_t last = i + 1;
            if (i + 2 < count && is_script(elements[i + 2]) && elements[i + 2].kind != first.kind) {
                (sub == nullptr ? sub : sup) = &elements[i + 2];
                last = i + 2;
            }
            const asciimath_operand following = operand_at(last + 1);
            if (!ReadScript(element, sub, sup, attribute, parent, following, consumed)) return false;
            i = consumed ? last + following.span : last;
            continue;
        }
        const asciimath_operand following = element.kind == kSymbol ? operand_at(i + 1) : asciimath_operand{};
        if (!ReadCommand(element, attribute, parent, following, consumed)) return false;
        if (consumed) i += following.span;
    }
    return true;
}

bool CMlAsciiMath::ReadCommand(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent,
                               const asciimath_operand& following, bool& consumed) {
    consumed = false;
    switch (element.kind) {
        case kArgument:
            return ReadElements(element.text, attribute, parent, false);
        case kFraction:
        case kSmallFraction:
            return ReadFraction(element, attribute, parent);
        case kRoot:
            return ReadRoot(element, attribute, parent);
        case kUnderLine:
            return ReadUnderOver(element, attribute, parent);
        case kAccent:
            return ReadAccentUpper(element, attribute, parent);
        case kSpace:
            return ReadMSpace(element, parent);
        case kGroup:
            return ReadGroup(element, attribute, parent);
        case kSymbol:
            return ReadSymbol(element, attribute, parent, following, consumed);
        case kText:
            return CreateCharacter(element.text, element.attribute, parent);
        case kArray:
            return ReadArray(element, attribute, parent);
        case kStackrel:
            return ReadLongArrow(element, attribute, parent);
        case kFunctionWord:
            return ReadFunctionWord(element.text, attribute, parent);
        case kQuotedWord:
            // text(...), mbox(...) and "...": what they hold, as words.
            return CreateWords(Argument(element, 0), element.attribute, parent);
        case kSpacedWord:
            return CreateWords(" " + element.text + " ", attribute, parent);
        case kFencedFunction:
            return ReadFencedFunction(element, attribute, parent);
        case kOverUnderSet:
            return ReadOverUnderSet(element, attribute, parent);
        case kStyled:
            return ReadElements(element.text, element.attribute, parent, false);
        case kEmpty:
            return true;
        case kLostBracket:
            cml_add_warning(kIgnored, element.text);
            return true;
        default:
            cml_add_warning(kIgnored, element.text);
            return true;
    }
}

bool CMlAsciiMath::ReadScript(const asciimath_element& base, const asciimath_element* sub, const asciimath_element* sup,
                              const CMlAttribute& attribute, CMlTemplate* parent, const asciimath_operand& following,
                              bool& consumed) {
    consumed = false;
    const int platform = frame_.GetSettings().platform;
    const int version = frame_.GetSettings().version;
    // The base is cut only to choose the node; it is read whole into the node's base box.
    std::size_t n = 1;
    std::string head;
    bool templates = true;
    if (base.kind == kText && utf8_character_count(base.text) <= 1) {
        head = base.text;
    } else if (base.kind == kSymbol) {
        head = base.text;
    } else {
        const std::vector<asciimath_element> split = GetElements(base.text, attribute, true, false);
        if (too_deep_) return false;
        n = split.size();
        if (!split.empty()) head = split[0].text;
        if (n == 1 && split[0].kind == kText) n = std::max<std::size_t>(1, utf8_character_count(split[0].text));
        if (n == 1)
            templates = true;
        else
            templates = version >= kScriptTemplatesVersion;
    }
    const auto read_script = [&](const asciimath_element* script, CMlTemplate* box) {
        return script == nullptr || ReadElements(Argument(*script, 0), attribute, box, false);
    };
    const auto read_base = [&](CMlTemplate* box) {
        bool inner = false;
        return ReadCommand(base, attribute, box, asciimath_operand{}, inner);
    };
    if (!templates) {
        auto node = std::make_unique<CMlScript>(sub != nullptr && sup != nullptr ? kScriptBoth
                                                : sub != nullptr                 ? kScriptLower
                                                                                 : kScriptUpper);
        node->attribute = attribute;
        CMlScript* added = parent->AddChild(std::move(node));
        return read_base(added->GetBase()) && read_script(sub, added->GetLower()) &&
               read_script(sup, added->GetUpper());
    }
    const auto read_body = [&](CMlTemplate* box) {
        if (following.element == nullptr) return true;
        consumed = true;
        bool inner = false;
        if (following.sub != nullptr || following.sup != nullptr)
            return ReadScript(*following.element, following.sub, following.sup, attribute, box, asciimath_operand{},
                              inner);
        return ReadCommand(*following.element, attribute, box, asciimath_operand{}, inner);
    };
    const int upper = sup != nullptr ? 1 : 0;
    if (sub != nullptr) {
        if (const auto row = cml_integral_by_asciimath(head, platform, version)) {
            auto node = std::make_unique<CMlIntegral>(kIntegralLower + upper, row->primary == 1, row->kind, row->signs);
            node->attribute = attribute;
            CMlIntegral* added = parent->AddChild(std::move(node));
            return read_script(sub, added->lower) && read_script(sup, added->upper) && read_body(added->integrand);
        }
        if (const auto row = cml_bigop_by_asciimath(head, platform, version)) {
            auto node = std::make_unique<CMlSum>(kSumLower + upper, row->id);
            node->attribute = attribute;
            CMlSum* added = parent->AddChild(std::move(node));
            return read_script(sub, added->lower) && read_script(sup, added->upper) && read_body(added->operand);
        }
    }
    auto node = std::make_unique<CMlMultiScript>(0, 1);
    node->attribute = attribute;
    node->post_codes[0] = sub != nullptr && sup != nullptr ? kPairBoth : sub != nullptr ? kPairLower : kPairUpper;
    CMlMultiScript* added = parent->AddChild(std::move(node));
    return read_base(added->base_box) && read_script(sub, added->post_subscripts[0]) &&
           read_script(sup, added->post_superscripts[0]);
}

bool CMlAsciiMath::ReadFraction(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    auto node = std::make_unique<CMlFraction>(element.kind == kFraction ? kFractionFull : kFractionSlash, -1);
    node->attribute = attribute;
    CMlFraction* added = parent->AddChild(std::move(node));
    if (!ReadElements(Argument(element, 0), attribute, added->GetDenominator(), false)) return false;
    return element.arguments.size() < 2 || ReadElements(element.arguments[1], attribute, added->GetNumerator(), false);
}

bool CMlAsciiMath::ReadRoot(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const bool indexed = element.arguments.size() >= 2;
    auto node = std::make_unique<CMlRoot>(indexed ? kRootIndexed : kRootSquare);
    node->attribute = attribute;
    CMlRoot* added = parent->AddChild(std::move(node));
    if (!indexed) return ReadElements(Argument(element, 0), attribute, added->radicand, false);
    return ReadElements(element.arguments[0], attribute, added->index, false) &&
           ReadElements(element.arguments[1], attribute, added->radicand, false);
}

bool CMlAsciiMath::ReadUnderOver(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const Decoration* decoration = nullptr;
    for (const Decoration& row : kDecorationCodes)
        if (element.text == row.word) decoration = &row;
    if (decoration == nullptr) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadAccentUpper");
        return false;
    }
    auto node = std::make_unique<CMlUnderOver>(decoration->kind, decoration->code);
    node->attribute = attribute;
    CMlUnderOver* added = parent->AddChild(std::move(node));
    return ReadElements(Argument(element, 0), attribute, added->GetContent(), false);
}

bool CMlAsciiMath::ReadAccentUpper(const asciimath_element& element, const CMlAttribute& attribute,
                                   CMlTemplate* parent) {
    const int code = CodeOf(kAccentCodes, element.text);
    if (code < 0) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadAccentUpper");
        return false;
    }
    const std::string& argument = Argument(element, 0);
    const std::vector<asciimath_element> split = GetElements(argument, attribute, true, false);
    if (too_deep_) return false;
    const bool wide =
        split.size() > 1 || (split.size() == 1 && split[0].kind == kText && utf8_character_count(split[0].text) > 1);
    auto node = std::make_unique<CMlAccent>(kAccentOver, code, wide ? kAccentWide : kAccentOneCharacter);
    node->attribute = attribute;
    CMlAccent* added = parent->AddChild(std::move(node));
    return ReadElements(argument, attribute, added->box, false);
}

bool CMlAsciiMath::ReadArray(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const int rows = element.delimiters.size() >= 2 ? std::atoi(element.delimiters[0].c_str()) : 0;
    const int columns = element.delimiters.size() >= 2 ? std::atoi(element.delimiters[1].c_str()) : 0;
    // The third delimiter marks the columns with a rule right of them, one '1' or '0' per column.
    const std::string rules = element.delimiters.size() >= 3 ? element.delimiters[2] : std::string();
    if (rows <= 0 || columns <= 0 ||
        element.arguments.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {
        cml_add_warning(kIgnored, element.source);
        return true;
    }
    auto node = std::make_unique<CMlMatrix>(rows, columns, 0, 1);
    node->attribute = attribute;
    CMlMatrix* added = parent->AddChild(std::move(node));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::string& cell = element.arguments[static_cast<std::size_t>(r * columns + c)];
            if (!ReadElements(cell, attribute, added->GetCell(r, c), false)) return false;
            const bool rule = static_cast<std::size_t>(c) < rules.size() && rules[static_cast<std::size_t>(c)] == '1';
            added->SetCellFormat(r, c, 1, 0, 0, rule ? 1 : 0);
        }
    }
    return true;
}

bool CMlAsciiMath::ReadLongArrow(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const int code = CodeOf(kArrowCodes, Argument(element, 1));
    if (code < 0) {
        cml_report_error(kNotAsciiMath, "CMlAsciiMath::ReadLongArrow");
        return false;
    }
    auto node = std::make_unique<CMlLongArrow>(kLongArrowAbove, code);
    node->attribute = attribute;
    CMlLongArrow* added = parent->AddChild(std::move(node));
    return ReadElements(Argument(element, 0), attribute, added->over, false);
}

bool CMlAsciiMath::ReadMSpace(const asciimath_element& element, CMlTemplate* parent) {
    const int code = CodeOf(kSpaceCodes, element.text);
    if (code < 0) {
        cml_add_warning(kIgnored, element.text);
        return true;
    }
    parent->AddChild(std::make_unique<CMlSpace>(code));
    return true;
}

bool CMlAsciiMath::ReadSymbol(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent,
                              const asciimath_operand& following, bool& consumed) {
    consumed = false;
    const int platform = frame_.GetSettings().platform;
    const int version = frame_.GetSettings().version;
    const auto read_body = [&](CMlTemplate* box) {
        if (following.element == nullptr) return true;
        consumed = true;
        bool inner = false;
        if (following.sub != nullptr || following.sup != nullptr)
            return ReadScript(*following.element, following.sub, following.sup, attribute, box, asciimath_operand{},
                              inner);
        return ReadCommand(*following.element, attribute, box, asciimath_operand{}, inner);
    };
    if (const auto row = cml_integral_by_asciimath(element.text, platform, version)) {
        auto node = std::make_unique<CMlIntegral>(kIntegralBare, row->primary == 1, row->kind, row->signs);
        node->attribute = attribute;
        CMlIntegral* added = parent->AddChild(std::move(node));
        return read_body(added->integrand);
    }
    if (const auto row = cml_bigop_by_asciimath(element.text, platform, version)) {
        auto node = std::make_unique<CMlSum>(kSumBare, row->id);
        node->attribute = attribute;
        CMlSum* added = parent->AddChild(std::move(node));
        return read_body(added->operand);
    }
    const CMlSymbolMatch match = cml_symbol_id_by_asciimath(element.text);
    if (match.id >= 0 && match.matched == element.text) {
        frame_.AddSymbol(match.id, 0, attribute, parent);
        return true;
    }
    cml_add_warning(kIgnored, element.text);
    return CreateCharacter(element.text, element.attribute, parent);
}

bool CMlAsciiMath::ReadGroup(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    if (element.delimiters.size() != 2) {
        cml_add_warning(kIgnored, element.text);
        return true;
    }
    const std::string& opening = element.delimiters[0];
    const std::string& closing = element.delimiters[1];
    if (opening == kInvisibleOpen && closing == kInvisibleClose)
        return element.text.empty() || ReadElements(element.text, attribute, parent, true);
    bool known = false;
    CMlFence* fence = CreateFence(opening, closing, attribute, parent, known);
    if (!known) {
        cml_add_warning(kIgnored, element.text);
        return true;
    }
    // Neither side is a fence the editor draws (corner brackets): the content stands in the group's place.
    if (fence == nullptr) return element.text.empty() || ReadElements(element.text, attribute, parent, true);
    return ReadElements(element.text, attribute, fence->box, true);
}

CMlFence* CMlAsciiMath::CreateFence(const std::string& opening, const std::string& closing,
                                    const CMlAttribute& attribute, CMlTemplate* parent, bool& known) {
    int left = opening == kInvisibleOpen ? kNoFence : CodeOf(kFenceCodes, opening);
    int right = closing == kInvisibleClose ? kNoFence : CodeOf(kFenceCodes, closing);
    known = (opening == kInvisibleOpen || left != -1) && (closing == kInvisibleClose || right != -1);
    if (!known) return nullptr;
    // A bracket that the equation has no stretchy symbol for (the corners) is left out and listed, as a sign the
    // editor has no character for is: written into the equation, it would make text no reader takes.
    const auto drawable = [](int& code, const std::string& word) {
        if (code == kNoFence || code < cvariable_code_count) return;
        cml_add_warning(kIgnored, word);
        code = kNoFence;
    };
    drawable(left, opening);
    drawable(right, closing);
    if (left == kNoFence && right == kNoFence) return nullptr;
    const int kind = left != kNoFence && right != kNoFence ? kFenceBoth : left != kNoFence ? kFenceLeft : kFenceRight;
    auto node = std::make_unique<CMlFence>(kind, left, right);
    node->attribute = attribute;
    return parent->AddChild(std::move(node));
}

bool CMlAsciiMath::ReadFunctionWord(const std::string& word, const CMlAttribute& attribute, CMlTemplate* parent) {
    // A function name is one upright character node, which the editor sets as the function it knows. One it does
    // not know (lcm, Lim, Sin) is a word of text: in the plain face alone it would be letters of a variable.
    if (!EditorFunction(word)) return CreateWords(word, attribute, parent);
    CMlAttribute upright = attribute;
    upright.face = CMlAttribute::kFacePlain;
    upright.present = true;
    return CreateCharacter(word, upright, parent);
}

bool CMlAsciiMath::CreateWords(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent) {
    return CreateCharacter(text, frame_.TextWordAttribute(attribute), parent, true);
}

bool CMlAsciiMath::ReadFencedFunction(const asciimath_element& element, const CMlAttribute& attribute,
                                      CMlTemplate* parent) {
    // The functions that stand for their argument between a pair of fences: |x|, the norm, floor and ceiling.
    struct Fences {
        const char* word;
        int left;
        int right;
    };
    static constexpr Fences kFencedFunctions[] = {
        {"abs", 22, 22}, {"norm", 24, 24}, {"floor", 11, 12}, {"ceil", 13, 14}};
    for (const Fences& row : kFencedFunctions) {
        if (element.text != row.word) continue;
        auto node = std::make_unique<CMlFence>(kFenceBoth, row.left, row.right);
        node->attribute = attribute;
        CMlFence* fence = parent->AddChild(std::move(node));
        const std::string& argument = Argument(element, 0);
        return argument.empty() || ReadElements(argument, attribute, fence->box, false);
    }
    cml_add_warning(kIgnored, element.text);
    return true;
}

bool CMlAsciiMath::ReadOverUnderSet(const asciimath_element& element, const CMlAttribute& attribute,
                                    CMlTemplate* parent) {
    // overset(k)(=): the first argument as a limit over (or under) the second, its base.
    const bool over = element.text == "overset";
    auto node = std::make_unique<CMlScript>(over ? kScriptLimitAbove : kScriptLimitBelow);
    node->attribute = attribute;
    CMlScript* added = parent->AddChild(std::move(node));
    return ReadElements(Argument(element, 1), attribute, added->GetBase(), false) &&
           ReadElements(Argument(element, 0), attribute, over ? added->GetUpper() : added->GetLower(), false);
}

bool CMlAsciiMath::CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent,
                                   bool words) {
    // The text is UTF-8: ASCII runs are character nodes; a character outside ASCII is the symbol of its Unicode
    // value, or else the character itself by that value (a QVF character holds code-page bytes, not UTF-8).
    std::size_t run = 0;
    for (std::size_t i = 0; i <= text.size();) {
        if (i < text.size() && static_cast<unsigned char>(text[i]) <= 127) {
            ++i;
            continue;
        }
        if (i > run) {
            const std::string ascii = text.substr(run, i - run);
            auto node = std::make_unique<CMlCharacter>(ascii, 0, 0);
            if (words)
                node->attribute = attribute;
            else
                frame_.ApplyFontStyle(node->attribute, ascii, attribute, true);
            parent->AddChild(std::move(node));
        }
        if (i == text.size()) break;
        char32_t code = 0;
        const std::size_t length = utf8_decode(text, i, code);
        if (length == 0) {
            // The entry takes well-formed UTF-8 only; a stray byte here is a fault of the tokenizer.
            cml_report_error(kNotAsciiMath, "CMlAsciiMath::CreateCharacter");
            return false;
        }
        i += length;
        run = i;
        if (const int id = cml_symbol_id_by_unicode(static_cast<int32_t>(code)); id >= 0) {
            frame_.AddSymbol(id, 0, attribute, parent);
            continue;
        }
        std::unique_ptr<CMlBase> node;
        if (code <= 0xFFFF) {
            node = std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0);
        } else {
            // Beyond the 16-bit codes a character holds: a question mark, reported.
            cml_add_warning(kCmlCharacterReplaced, cml_unicode_name(code));
            node = std::make_unique<CMlCharacter>("?", 0, 0);
        }
        if (words)
            node->attribute = attribute;
        else
            frame_.ApplyFontStyle(node->attribute, {}, attribute, true);
        parent->AddChild(std::move(node));
    }
    return true;
}
