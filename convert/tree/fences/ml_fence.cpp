#include "convert/tree/fences/ml_fence.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kFence[] = "fence";
constexpr char kNoValue[] = "?";
constexpr int kIllegalQvf = 3;
constexpr int kDialectMediaWiki = 2;
constexpr int kStretchyForm = 1;
constexpr int kOwnForm = 0;
// The alignment value that a fence template carries.
constexpr int kFenceAlignment = 3;

// The blank before or after a spoken word.
constexpr int kBlankBefore = 1;
constexpr int kBlankAfter = 2;

using F = CMlFence;

struct FenceTexts {
    int code;
    const char* latex;
    const char* asciimath;
    const char* mathematica;
    const char* speech;
};

// Codes with a text in some notation other than MathML; the double bracket's LaTeX depends on the dialect and
// is not here. An empty text: the notation cannot show the code.
constexpr FenceTexts kFenceTexts[] = {
    {F::kLeftParenthesis, "(", "(", "(", "left parenthesis"},
    {F::kRightParenthesis, ")", ")", ")", "right parenthesis"},
    {F::kLeftBracket, "[", "[", "[", "left bracket"},
    {F::kRightBracket, "]", "]", "]", "right bracket"},
    {F::kLeftBrace, "\\{", "{", "{", "left brace"},
    {F::kRightBrace, "\\}", "}", "}", "right brace"},
    {F::kLeftAngle, "\\langle", "langle", "\\[LeftAngleBracket]", "left anglebracket"},
    {F::kRightAngle, "\\rangle", "rangle", "\\[RightAngleBracket]", "right anglebracket"},
    {F::kLeftFloor, "\\lfloor", "lfloor", "\\[LeftFloor]", "left floor"},
    {F::kRightFloor, "\\rfloor", "rfloor", "\\[RightFloor]", "right floor"},
    {F::kLeftCeiling, "\\lceil", "lceiling", "\\[LeftCeiling]", "left ceil"},
    {F::kRightCeiling, "\\rceil", "rceiling", "\\[RightCeiling]", "right ceil"},
    {F::kVerticalLine, "|", "|", "|", "vertical line"},
    {F::kDoubleVerticalLine, "\\|", "|", "\\[DoubleVerticalbar]", "double vertical line"},
    {F::kTripleVerticalLine, "\\|", "|", "", "triple vertical line"},
    {F::kLeftDoubleBracket, "", "[", "\\[LeftDoubleBracket]", "left barred bracket"},
    {F::kRightDoubleBracket, "", "]", "\\[RightDoubleBracket]", "right barred bracket"},
    {F::kLeftShellBracket, "[", "[", "[", "left shell bracket"},
    {F::kRightShellBracket, "]", "]", "]", "right shell bracket"},
    {F::kUpperLeftCorner, "[", "[", "[", "left bracket"},
    {F::kUpperRightCorner, "]", "]", "]", "right bracket"},
    {F::kLowerLeftCorner, "[", "[", "[", "left bracket"},
    {F::kLowerRightCorner, "]", "]", "]", "right bracket"},
    {F::kLeftPlainBracket, "[", "[", "[", "left bracket"},
    {F::kRightPlainBracket, "]", "]", "]", "right bracket"},
};

const FenceTexts* FindTexts(int code) {
    for (const FenceTexts& texts : kFenceTexts) {
        if (texts.code == code) return &texts;
    }
    return nullptr;
}

// Mathematica functions of a content between a matching pair.
struct MathematicaPair {
    int left;
    int right;
    const char* function;
};

constexpr MathematicaPair kMathematicaPairs[] = {
    {F::kLeftFloor, F::kRightFloor, "Floor["},
    {F::kLeftCeiling, F::kRightCeiling, "Ceiling["},
    {F::kLeftAngle, F::kRightAngle, "AngleBracket["},
    {F::kDoubleVerticalLine, F::kDoubleVerticalLine, "DoubleBracketingBar["},
};

// What a person writes with amsmath for a fence pair around a plain matrix.
struct MatrixEnvironment {
    int left;
    int right;
    const char* name;
};

constexpr MatrixEnvironment kMatrixEnvironments[] = {
    {F::kLeftParenthesis, F::kRightParenthesis, "pmatrix"},
    {F::kLeftBracket, F::kRightBracket, "bmatrix"},
    {F::kLeftBrace, F::kRightBrace, "Bmatrix"},
    {F::kVerticalLine, F::kVerticalLine, "vmatrix"},
    {F::kDoubleVerticalLine, F::kDoubleVerticalLine, "Vmatrix"},
};

// Delimiters at their own size, by side. TeX spaces a \left ... \right pair as an inner formula (a thin space
// after \sin or a letter) and grows it around a superscript, so a person writes these where nothing inside
// is taller than a letter with its scripts. A bar is an ordinary symbol in TeX, which would make a sign after
// it binary: amsmath's \lvert and \rvert open and close.
struct PlainDelimiter {
    int code;
    const char* left;
    const char* right;
    bool needs_ams;
};

constexpr PlainDelimiter kPlainDelimiters[] = {
    {F::kLeftParenthesis, "(", nullptr, false},     {F::kRightParenthesis, nullptr, ")", false},
    {F::kLeftBracket, "[", nullptr, false},         {F::kRightBracket, nullptr, "]", false},
    {F::kLeftBrace, "\\{", nullptr, false},         {F::kRightBrace, nullptr, "\\}", false},
    {F::kLeftAngle, "\\langle", nullptr, false},    {F::kRightAngle, nullptr, "\\rangle", false},
    {F::kLeftFloor, "\\lfloor", nullptr, false},    {F::kRightFloor, nullptr, "\\rfloor", false},
    {F::kLeftCeiling, "\\lceil", nullptr, false},   {F::kRightCeiling, nullptr, "\\rceil", false},
    {F::kVerticalLine, "\\lvert", "\\rvert", true}, {F::kDoubleVerticalLine, "\\lVert", "\\rVert", true},
};

// The plain delimiter of a side, or null where only \left and \right show the code.
const char* PlainDelimiterText(int code, bool left, bool ams) {
    for (const PlainDelimiter& plain : kPlainDelimiters) {
        if (plain.code == code && (ams || !plain.needs_ams)) return left ? plain.left : plain.right;
    }
    return nullptr;
}

// Signs TeX sets large in display style: a fence around one of them stretches.
constexpr std::string_view kLargeOperatorCommands[] = {
    "\\sum",    "\\prod",     "\\coprod",    "\\int",     "\\iint",     "\\iiint",    "\\oint",   "\\bigcup",
    "\\bigcap", "\\bigoplus", "\\bigotimes", "\\bigodot", "\\biguplus", "\\bigsqcup", "\\bigvee", "\\bigwedge",
};

bool IsLargeOperator(const CMlSymbol& symbol) {
    const std::string latex = cml_symbol_latex(symbol.symbol_id).text;
    for (std::string_view command : kLargeOperatorCommands) {
        if (latex == command) return true;
    }
    return false;
}

// Whether the node is no taller than a letter with its scripts: characters, signs other than large operators,
// spaces, accents and sub- and superscripts of such, and fences around them.
bool IsFlat(const CMlBase& node) {
    switch (node.kind) {
        case CML_KIND_CHARACTER:
        case CML_KIND_SPACE:
            return true;
        case CML_KIND_SYMBOL:
            return !IsLargeOperator(static_cast<const CMlSymbol&>(node));
        case CML_KIND_BOX:
        case CML_KIND_ACCENT:
        case CML_KIND_MULTI_SCRIPT:
        case CML_KIND_FENCE: {
            const auto& parent = static_cast<const CMlTemplate&>(node);
            for (std::size_t i = 0; i < parent.GetChildCount(); ++i) {
                if (!IsFlat(*parent.GetChild(i))) return false;
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::string cml_fence_not_converted(const char* node_name) {
    cml_add_warning(kNotConverted, node_name);
    return {};
}

std::string cml_fence_not_converted(const char* node_name, const latex_export_options_t& options) {
    return cml_latex_not_converted(kNotConverted, node_name, options);
}

// Fences are common enough that their room is kept with the other nodes'.
static_assert(sizeof(CMlFence) <= kCmlNodePoolLargestSize);

CMlFence::CMlFence(int fence_kind, int left_code, int right_code)
    : CMlTemplate(CML_KIND_FENCE),
      fence_kind(fence_kind),
      left_code(left_code),
      right_code(right_code),
      box(AddChild(std::make_unique<CMlBox>())) {}

void CMlFence::SetLeftAttribute(const CMlAttribute& fence_attribute) {
    left_attribute = fence_attribute;
    left_attribute_set = true;
}

void CMlFence::SetRightAttribute(const CMlAttribute& fence_attribute) {
    right_attribute = fence_attribute;
    right_attribute_set = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Fence texts

std::string CMlFence::GetMathMLFenceText(int code, int entity_form) {
    switch (code) {
        case kLeftParenthesis:
            return "(";
        case kRightParenthesis:
            return ")";
        case kLeftBracket:
            return "[";
        case kRightBracket:
            return "]";
        case kLeftBrace:
            return "{";
        case kRightBrace:
            return "}";
        case kVerticalLine:
            return "|";
        case kTripleVerticalLine:
            return kCmlTripleBarReference;
        default:
            break;
    }
    // The table's "?" is a code without a character: no name to put between "&" and ";".
    std::string entity = cml_variable_entity(code, entity_form);
    if (entity == kNoValue) entity.clear();
    return "&" + entity + ";";
}

std::string CMlFence::GetLatexFenceText(int code, int dialect) {
    if (code == kLeftDoubleBracket) return dialect == kDialectMediaWiki ? "[\\!\\left[" : "[\\kern-0.15em\\left[";
    if (code == kRightDoubleBracket) return dialect == kDialectMediaWiki ? "]\\!\\right]" : "]\\kern-0.15em\\right]";
    const FenceTexts* texts = FindTexts(code);
    return texts ? texts->latex : "";
}

std::string CMlFence::GetAsciiMathFenceText(int code) {
    const FenceTexts* texts = FindTexts(code);
    return texts ? texts->asciimath : "";
}

std::string CMlFence::GetMathematicaFenceText(int code) {
    const FenceTexts* texts = FindTexts(code);
    return texts ? texts->mathematica : "";
}

std::string CMlFence::GetSpeechFenceText(int code) {
    const FenceTexts* texts = FindTexts(code);
    return texts ? texts->speech : "";
}

// ---------------------------------------------------------------------------------------------------------------
// Output

void cml_append_fence_mo(CMlMathMLDocument& document, CMlMathMLElement row, const std::string& text) {
    if (text.empty()) return;
    CMlMathMLElement mo = document.CreateElement("mo");
    mo.SetAttribute("fence", "true");
    row.AppendChild(mo);
    mo.AppendChild(document.CreateTextNode(text));
}

bool CMlFence::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                              const mathml_export_options_t& settings) {
    const std::string left = HasLeft() ? GetMathMLFenceText(left_code, settings.entity_form) : "";
    const std::string right = HasRight() ? GetMathMLFenceText(right_code, settings.entity_form) : "";
    if (left == "&;" || right == "&;") {
        cml_report_error(kIllegalQvf, "CMlFence::GenerateMathML");
        return false;
    }
    // The row that "mfenced" stands for, which MathML Core renderers (browsers) draw: "mfenced" is not in it.
    CMlMathMLElement row = document.CreateElement("mrow");
    OpenStyledMathML(content, document, parent_element).AppendChild(row);
    cml_append_fence_mo(document, row, left);
    CMlMathMLElement inner = document.CreateElement("mrow");
    row.AppendChild(inner);
    if (!CMlTemplate::GenerateMathML(document, inner, false, true, settings)) return false;
    cml_append_fence_mo(document, row, right);
    return true;
}

void CMlFence::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    const std::string own = GetQvfAttributes(settings, kStretchyForm, true);
    const std::string left = left_attribute_set ? GetQvfAttributesOf(settings, left_attribute, kOwnForm, true) : own;
    const std::string right = right_attribute_set ? GetQvfAttributesOf(settings, right_attribute, kOwnForm, true) : own;
    const std::string left_fence = "\\V" + left + "(" + std::to_string(left_code) + ")";
    const std::string right_fence = "\\V" + right + "(" + std::to_string(right_code) + ")";
    std::string tail;
    if (fence_kind == kBoth)
        tail = left_fence + right_fence;
    else if (fence_kind == kLeftOnly)
        tail = left_fence;
    else if (fence_kind == kRightOnly)
        tail = right_fence;
    else
        return;
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(fence_kind) + "," +
            std::to_string(kFenceAlignment) + "){";
    box->AppendQvf(text, settings);
    text += tail;
    text += '}';
}

std::string CMlFence::GenerateAmsLatex(const latex_export_options_t& options) {
    if (!(options.packages & CML_PKG_AMS)) return {};
    // The content is the one node inside the box, or inside boxes nested in it.
    std::vector<CMlBox*> boxes;
    CMlBase* child = box;
    while (child->kind == CML_KIND_BOX) {
        auto* inner = static_cast<CMlBox*>(child);
        if (inner->GetChildCount() != 1) return {};
        boxes.push_back(inner);
        child = inner->GetChild(0);
    }
    // The formats of the content and its boxes, written around the form as they would be around the content.
    const auto formatted = [&](const std::string& text) {
        std::string result = child->ApplyLatexAttributes(text, options);
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) result = (*it)->ApplyLatexAttributes(result, options);
        return result;
    };
    if (auto* matrix = dynamic_cast<CMlMatrix*>(child); matrix && matrix->IsPlainForLatex()) {
        if (fence_kind == kLeftOnly && left_code == kLeftBrace && matrix->columns == 2)
            return formatted("\\begin{cases}" + matrix->GenerateLatexRows(options) + "\\end{cases}");
        if (fence_kind != kBoth) return {};
        for (const MatrixEnvironment& environment : kMatrixEnvironments) {
            if (environment.left == left_code && environment.right == right_code) {
                const std::string name = environment.name;
                return formatted("\\begin{" + name + "}" + matrix->GenerateLatexRows(options) + "\\end{" + name + "}");
            }
        }
        return {};
    }
    auto* stack = dynamic_cast<CMlFraction*>(child);
    if (stack && stack->fraction_kind == ctempl_code_buildrel && fence_kind == kBoth && left_code == kLeftParenthesis &&
        right_code == kRightParenthesis) {
        return formatted("\\binom" + WrapLatexArgument(stack->first_box->GenerateLatex(options), 1) +
                         WrapLatexArgument(stack->second_box->GenerateLatex(options), 1));
    }
    return {};
}

std::string CMlFence::GenerateLatex(const latex_export_options_t& options) {
    if (std::string ams = GenerateAmsLatex(options); !ams.empty()) return ApplyLatexAttributes(ams, options);
    const bool ams = (options.packages & CML_PKG_AMS) != 0;
    const char* plain_left = fence_kind == kBoth ? PlainDelimiterText(left_code, true, ams) : nullptr;
    const char* plain_right = fence_kind == kBoth ? PlainDelimiterText(right_code, false, ams) : nullptr;
    if (plain_left && plain_right && IsFlat(*box)) {
        std::string text = plain_left;
        cml_latex_append(text, box->GenerateLatex(options));
        cml_latex_append(text, plain_right);
        return ApplyLatexAttributes(text, options);
    }
    const std::string left = HasLeft() ? GetLatexFenceText(left_code, options.flavour) : ".";
    const std::string right = HasRight() ? GetLatexFenceText(right_code, options.flavour) : ".";
    if (left.empty() || right.empty()) return cml_fence_not_converted(kFence, options);
    // A double bracket is two fences: the other side closes or opens the second with an empty fence, so that
    // every \left has its \right.
    const bool left_double = HasLeft() && left_code == kLeftDoubleBracket;
    const bool right_double = HasRight() && right_code == kRightDoubleBracket;
    const std::string open = (right_double && !left_double ? "\\left." : "") + std::string("\\left") + left;
    const std::string close = "\\right" + right + (left_double && !right_double ? "\\right." : "");
    return ApplyLatexAttributes(open + WrapLatexArgument(box->GenerateLatex(options), 1) + close, options);
}

std::string CMlFence::GenerateAsciiMath(const asciimath_options_t& settings) {
    const std::string left = HasLeft() ? GetAsciiMathFenceText(left_code) : "{:";
    const std::string right = HasRight() ? GetAsciiMathFenceText(right_code) : ":}";
    if (left.empty() || right.empty()) return cml_fence_not_converted(kFence);
    return left + box->GenerateAsciiMath(settings) + right;
}

std::string CMlFence::GenerateMathematica(const asciimath_options_t& settings) {
    const std::string inside = box->GenerateMathematica(settings);
    // The pair decides, whichever fences the node shows.
    for (const MathematicaPair& pair : kMathematicaPairs) {
        if (left_code == pair.left && right_code == pair.right) return pair.function + inside + "]";
    }
    const std::string left = HasLeft() ? GetMathematicaFenceText(left_code) : " ";
    const std::string right = HasRight() ? GetMathematicaFenceText(right_code) : " ";
    if (left.empty() || right.empty()) return cml_fence_not_converted(kFence);
    return left + inside + right;
}

std::string CMlFence::GenerateMathSpeech(const speech_options_t& settings) {
    std::string left;
    std::string right;
    if (HasLeft()) {
        left = GetSpeechFenceText(left_code);
        if (left.empty()) return cml_fence_not_converted(kFence);
        left = PadSpeechWord(left, settings, kBlankAfter);
    }
    if (HasRight()) {
        right = GetSpeechFenceText(right_code);
        if (right.empty()) return cml_fence_not_converted(kFence);
        right = PadSpeechWord(right, settings, kBlankBefore);
    }
    const std::string end = settings.all_end_clause == 1 ? PadSpeechWord("close", settings, kBlankBefore) : ",";
    return PadSpeechWord("open", settings, kBlankAfter) + left + box->GenerateMathSpeech(settings) + right + end;
}
