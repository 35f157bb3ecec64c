#include "convert/tree/scripts/ml_script.h"

#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kUnknown[] = "script";
constexpr double kOperatorScale = 1.4;
constexpr int kBefore = 1;
constexpr int kAfter = 2;
constexpr int kAround = 3;

// The three shapes every code has: under and over, under only, over only; and the scripts beside the operator.
enum class Shape { none, under_over, under, over, sub_super, sub, super };

Shape ShapeOf(int code) {
    switch (code) {
        case ctempl_code_under_over_script:
        case ctempl_code_op_under_over:
            return Shape::under_over;
        case ctempl_code_under_script:
        case ctempl_code_op_under:
            return Shape::under;
        case ctempl_code_over_script:
        case ctempl_code_op_over:
            return Shape::over;
        case ctempl_code_op_sub_super:
            return Shape::sub_super;
        case ctempl_code_op_sub:
            return Shape::sub;
        case ctempl_code_op_super:
            return Shape::super;
        default:
            return Shape::none;
    }
}

bool IsOperator(int code) { return code >= ctempl_code_op_sub_super && code <= ctempl_code_op_over; }

std::string NotConverted(const char* message) {
    cml_add_warning(kNotConverted, message);
    return {};
}

}  // namespace

CMlScript::CMlScript(int script_code)
    : CMlTemplate(CML_KIND_SCRIPT),
      script_code(script_code),
      base_box(AddChild(std::make_unique<CMlBox>())),
      lower_box(AddChild(std::make_unique<CMlBox>())),
      upper_box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlScript::IsKnown() const { return ShapeOf(script_code) != Shape::none; }

bool CMlScript::UsesLower() const {
    const Shape shape = ShapeOf(script_code);
    return shape == Shape::under_over || shape == Shape::under || shape == Shape::sub_super || shape == Shape::sub;
}

bool CMlScript::UsesUpper() const {
    const Shape shape = ShapeOf(script_code);
    return shape == Shape::under_over || shape == Shape::over || shape == Shape::sub_super || shape == Shape::super;
}

bool CMlScript::IsLimit(const asciimath_options_t& settings, std::string& variable) {
    if (script_code != ctempl_code_under_script && script_code != ctempl_code_op_under) return false;
    if (base_box->GenerateMathematica(settings) != " lim ") return false;
    variable = lower_box->GenerateMathematica(settings);
    return true;
}

void CMlScript::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(script_code) + "){";
    base_box->AppendQvf(text, settings);
    if (UsesLower()) lower_box->AppendQvf(text, settings);
    if (UsesUpper()) upper_box->AppendQvf(text, settings);
    text += '}';
}

bool CMlScript::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                               const mathml_export_options_t& settings) {
    const Shape shape = ShapeOf(script_code);
    if (shape == Shape::none) {
        NotConverted(kUnknown);
        return true;
    }
    const char* name = nullptr;
    switch (shape) {
        case Shape::under_over:
            name = "munderover";
            break;
        case Shape::under:
            name = "munder";
            break;
        case Shape::over:
            name = "mover";
            break;
        case Shape::sub_super:
            name = "msubsup";
            break;
        case Shape::sub:
            name = "msub";
            break;
        default:
            name = "msup";
            break;
    }
    CMlMathMLElement element = document.CreateElement(name);
    OpenMathMLTarget(content, document, parent).AppendChild(element);
    const auto write = [&](CMlBox* box, CMlMathMLElement into) {
        return box->GenerateMathML(document, into, false, true, settings);
    };
    CMlMathMLElement base_parent = element;
    if (IsOperator(script_code)) {
        // The operator is written large, in display style.
        base_parent = document.CreateElement("mstyle");
        base_parent.SetAttribute("mathsize", script_code == ctempl_code_op_super ? "145%" : "140%");
        base_parent.SetAttribute("displaystyle", "true");
        element.AppendChild(base_parent);
    }
    if (!write(base_box, base_parent)) return false;
    if (UsesLower() && !write(lower_box, element)) return false;
    return !UsesUpper() || write(upper_box, element);
}

void CMlScript::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                              std::string& script_unit) {
    base_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    ++mode;
    lower_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    upper_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    --mode;
}

void CMlScript::EnlargeBase() {
    // Taken from the ancestors each time, so that writing twice gives the same size.
    CMlAttribute enlarged = GetInheritedAttribute();
    enlarged.present = true;
    // Without a size above the node there is nothing to enlarge; the base keeps inheriting.
    if (enlarged.size != CMlAttribute::kUnsetSize) enlarged.size *= kOperatorScale;
    base_box->attribute = enlarged;
}

std::string CMlScript::GenerateLatex(const latex_export_options_t& options) {
    if (!IsKnown()) return cml_latex_not_converted(kNotConverted, kUnknown, options);
    if (IsOperator(script_code)) EnlargeBase();
    const std::string base = base_box->GenerateLatex(options);
    const std::string b = WrapLatexArgument(base, 1);
    const std::string l = UsesLower() ? WrapLatexArgument(lower_box->GenerateLatex(options), 1) : std::string();
    const std::string u = UsesUpper() ? WrapLatexArgument(upper_box->GenerateLatex(options), 1) : std::string();
    const bool full_latex = cml_is_latex_dialect(options);
    std::string text;
    switch (ShapeOf(script_code)) {
        case Shape::under_over:
            text =
                full_latex ? cml_latex_limits(base, true, false, l, u) : "\\underset" + l + "{\\overset" + u + b + "}";
            break;
        case Shape::under:
            text = full_latex ? cml_latex_limits(base, true, false, l, u) : "\\underset" + l + b;
            break;
        case Shape::over:
            text = full_latex ? cml_latex_limits(base, true, false, l, u) : "\\overset" + u + b;
            break;
        default:
            text = cml_latex_limits(base, false, false, l, u);
            break;
    }
    return ApplyLatexAttributes(text, options);
}

std::string CMlScript::GenerateAsciiMath(const asciimath_options_t& settings) {
    // AsciiMath sets a limit under or over a base with underset and overset, the limit first.
    const auto base = [&] { return ParenthesizeIfLong(base_box->GenerateAsciiMath(settings)); };
    const auto lower = [&] { return ParenthesizeIfLong(lower_box->GenerateAsciiMath(settings)); };
    const auto upper = [&] { return ParenthesizeIfLong(upper_box->GenerateAsciiMath(settings)); };
    switch (ShapeOf(script_code)) {
        case Shape::under_over:
            return "underset" + lower() + "(overset" + upper() + base() + ")";
        case Shape::under:
            return "underset" + lower() + base();
        case Shape::over:
            return "overset" + upper() + base();
        case Shape::none:
            return NotConverted(kUnknown);
        default:
            break;
    }
    std::string text = base_box->GenerateAsciiMath(settings);
    if (UsesLower()) text += "_" + ParenthesizeIfLong(lower_box->GenerateAsciiMath(settings));
    if (UsesUpper()) text += "^" + ParenthesizeIfLong(upper_box->GenerateAsciiMath(settings));
    return text;
}

std::string CMlScript::GenerateMathematica(const asciimath_options_t& settings) {
    const Shape shape = ShapeOf(script_code);
    if (shape == Shape::none) return NotConverted(kUnknown);
    const std::string b = base_box->GenerateMathematica(settings);
    const std::string l = UsesLower() ? lower_box->GenerateMathematica(settings) : std::string();
    const std::string u = UsesUpper() ? upper_box->GenerateMathematica(settings) : std::string();
    switch (shape) {
        case Shape::under_over:
            return "Underoverscript[" + TrimBlanks(b) + "," + TrimBlanks(l) + "," + TrimBlanks(u) + "]";
        case Shape::under:
            return "Underscript[" + TrimBlanks(b) + "," + TrimBlanks(l) + "]";
        case Shape::over:
            return "Overscript[" + TrimBlanks(b) + "," + TrimBlanks(u) + "]";
        case Shape::sub_super:
            return b + "_" + ParenthesizeIfLong(l) + "^" + ParenthesizeIfLong(u);
        case Shape::sub:
            return b + "_" + ParenthesizeIfLong(l);
        default:
            return b + "^" + ParenthesizeIfLong(u);
    }
}

std::string CMlScript::GenerateMathSpeech(const speech_options_t& settings) {
    const Shape shape = ShapeOf(script_code);
    if (shape == Shape::none) return NotConverted(kUnknown);
    const auto w = [&](const char* word, int placement) { return PadSpeechWord(word, settings, placement); };
    const auto end = [&](const char* words) {
        return settings.all_end_clause == 1 ? w(words, kBefore) : std::string(",");
    };
    const std::string b = base_box->GenerateMathSpeech(settings);
    const std::string l = UsesLower() ? lower_box->GenerateMathSpeech(settings) : std::string();
    const std::string u = UsesUpper() ? upper_box->GenerateMathSpeech(settings) : std::string();
    switch (shape) {
        case Shape::under_over:
            return w("underoverscript", kAfter) + b + w("under", kAround) + l + w("over", kAround) + u +
                   end("end underoverscript");
        case Shape::under:
            return w("underscript", kAfter) + b + w("under", kAround) + l + end("end underscript");
        case Shape::over:
            return w("overscript", kAfter) + b + w("over", kAround) + u + end("end overscript");
        case Shape::sub_super:
            return w("subsuperscript", kAfter) + b + w("sub", kAround) + l + w("super", kAround) + u +
                   end("end subsuperscript");
        case Shape::sub:
            return w("subscript", kAfter) + b + w("sub", kAround) + l + end("end subscript");
        default:
            return w("superscript", kAfter) + b + w("super", kAround) + u + end("end superscript");
    }
}
