#include "convert/tree/roots/ml_root.h"

#include "convert/tree/ml_error.h"

#include <memory>

namespace {

constexpr int kStretchyForm = 1;
// The alignment value that a root template carries.
constexpr int kRootAlignment = 0;
constexpr int kBraces = 1;
constexpr int kBrackets = 2;
constexpr int kBlankBefore = 1;
constexpr int kBlankAfter = 2;
constexpr int kBlankAround = 3;

// A root opening to the left has no form in LaTeX, and MathML's only one, a root set right to left, is drawn as an
// ordinary root by renderers that do not mirror the radical sign: the reader of the output is told.
void WarnMirrored(const char* written) {
    cml_add_warning("The Equation was not converted", std::string("mirrored root: ") + written);
}

}  // namespace

CMlRoot::CMlRoot(int root_kind)
    : root_kind(root_kind),
      radicand(AddChild(std::make_unique<CMlBox>())),
      index(AddChild(std::make_unique<CMlBox>())) {}

bool CMlRoot::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                             const mathml_export_options_t& settings) {
    if (settings.content_markup != 0) {
        CMlMathMLElement apply = document.CreateElement("apply");
        parent_element.AppendChild(apply);
        apply.AppendChild(document.CreateElement("root"));
        if (HasIndex()) {
            CMlMathMLElement degree = document.CreateElement("degree");
            apply.AppendChild(degree);
            if (!index->GenerateMathML(document, degree, true, true, settings)) return false;
        }
        return radicand->GenerateMathML(document, apply, true, true, settings);
    }
    if (!IsSquareRoot() && !HasIndex()) return true;
    CMlMathMLElement target = OpenStyledMathML(content, document, parent_element);
    if (IsMirrored()) {
        WarnMirrored("written right to left, which renderers that do not mirror the sign draw as an ordinary root");
        CMlMathMLElement row = document.CreateElement("mrow");
        row.SetAttribute("dir", "rtl");
        target.AppendChild(row);
        target = row;
    }
    CMlMathMLElement sign = document.CreateElement(HasIndex() ? "mroot" : "msqrt");
    target.AppendChild(sign);
    if (!radicand->GenerateMathML(document, sign, false, true, settings)) return false;
    return !HasIndex() || index->GenerateMathML(document, sign, false, true, settings);
}

void CMlRoot::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    const int sign_code = IsMirrored() ? cvariable_code_rsqrt : cvariable_code_sqrt;
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(root_kind) + ", " +
            std::to_string(kRootAlignment) + "){";
    radicand->AppendQvf(text, settings);
    if (HasIndex()) index->AppendQvf(text, settings);
    text += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(sign_code) + ")}";
}

std::string CMlRoot::GenerateLatex(const latex_export_options_t& options) {
    if (IsMirrored() && (IsSquareRoot() || HasIndex())) WarnMirrored("written as an ordinary root");
    std::string text;
    if (IsSquareRoot())
        text = "\\sqrt" + WrapLatexArgument(radicand->GenerateLatex(options), kBraces);
    else if (HasIndex())
        text = "\\sqrt" + WrapLatexArgument(index->GenerateLatex(options), kBrackets) +
               WrapLatexArgument(radicand->GenerateLatex(options), kBraces);
    return ApplyLatexAttributes(text, options);
}

std::string CMlRoot::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (IsSquareRoot()) return "sqrt" + ParenthesizeIfLong(radicand->GenerateAsciiMath(settings));
    if (HasIndex())
        return "root" + ParenthesizeIfLong(index->GenerateAsciiMath(settings)) +
               ParenthesizeIfLong(radicand->GenerateAsciiMath(settings));
    return {};
}

std::string CMlRoot::GenerateMathematica(const asciimath_options_t& settings) {
    if (IsSquareRoot()) return "Sqrt[" + TrimBlanks(radicand->GenerateMathematica(settings)) + "]";
    // The whole exponent is parenthesised: x^1/3 would be read as x divided by 3.
    if (HasIndex())
        return ParenthesizeIfLong(radicand->GenerateMathematica(settings)) + "^(1/" +
               ParenthesizeIfLong(index->GenerateMathematica(settings)) + ")";
    return {};
}

std::string CMlRoot::GenerateMathSpeech(const speech_options_t& settings) {
    const auto word = [&settings](const char* text, int placement) { return PadSpeechWord(text, settings, placement); };
    const auto end = [&](const char* text) {
        return settings.all_end_clause == 1 ? word(text, kBlankBefore) : std::string(",");
    };
    const std::string inside = radicand->GenerateMathSpeech(settings);
    if (IsSquareRoot()) return word("squareroot", kBlankAfter) + inside + end("end squareroot");
    if (!HasIndex()) return {};
    const std::string degree = index->GenerateMathSpeech(settings);
    std::string text;
    if (degree == "3")
        text = word("cuberoot", kBlankAfter) + inside;
    else if (degree == "4")
        text = word("quadroot", kBlankAfter) + inside;
    else
        text = word("root index", kBlankAfter) + degree + word("root", kBlankAround) + inside;
    return text + end("end root");
}
