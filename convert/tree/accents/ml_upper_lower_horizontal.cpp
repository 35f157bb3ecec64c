#include "convert/tree/accents/ml_upper_lower_horizontal.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kMathMLContext[] = "CMlUpperLowerHorizontal::GenerateMathML";
constexpr int kIllegalQvf = 3;
constexpr int kStretchyForm = 1;

// The converter's own decoration codes, in two runs; odd codes go under, even codes over.
bool IsDecoration(int code) { return (code >= 69 && code <= 78) || (code >= 83 && code <= 90); }

}  // namespace

CMlUpperLowerHorizontal::CMlUpperLowerHorizontal(int placement, int symbol_code)
    : placement(placement),
      symbol_code(symbol_code),
      base_box(AddChild(std::make_unique<CMlBox>())),
      label_box(AddChild(std::make_unique<CMlBox>())) {}

const char* CMlUpperLowerHorizontal::Message() const {
    // The "upder" is the product's own message.
    if (IsUpper() && symbol_code == cvariable_code_overbrace) return "horizontal over brace";
    if (IsUpper() && symbol_code == cvariable_code_overbracket) return "horizontal over bracket";
    if (IsUpper() && symbol_code == cvariable_code_overparen) return "horizontal over parentheses";
    if (!IsUpper() && symbol_code == cvariable_code_underbrace) return "horizontal upder brace";
    if (!IsUpper() && symbol_code == cvariable_code_underbracket) return "horizontal under bracket";
    if (!IsUpper() && symbol_code == cvariable_code_underparen) return "horizontal under parentheses";
    if (IsDecoration(symbol_code)) return symbol_code % 2 ? "under variable" : "over variable";
    return "under-over variable";
}

std::string CMlUpperLowerHorizontal::NotConverted() const {
    cml_add_warning(kNotConverted, Message());
    return {};
}

void CMlUpperLowerHorizontal::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(placement) + "){";
    base_box->AppendQvf(out, settings);
    label_box->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(symbol_code) + ")}";
}

bool CMlUpperLowerHorizontal::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                             const mathml_export_options_t& settings) {
    const std::string entity = cml_variable_entity(symbol_code, settings.entity_form);
    if (entity == "?") {
        cml_report_error(kIllegalQvf, kMathMLContext);
        return false;
    }
    const char* name = IsUpper() ? "mover" : "munder";
    CMlMathMLElement outer = document.CreateElement(name);
    OpenStyledMathML(content, document, parent).AppendChild(outer);
    CMlMathMLElement inner = document.CreateElement(name);
    outer.AppendChild(inner);
    if (!base_box->GenerateMathML(document, inner, false, true, settings)) return false;
    CMlMathMLElement symbol = document.CreateElement("mo");
    inner.AppendChild(symbol);
    AppendEntity(entity, document, symbol);
    return label_box->GenerateMathML(document, outer, false, true, settings);
}

std::string CMlUpperLowerHorizontal::GenerateLatex(const latex_export_options_t& options) {
    const bool over_brace = IsUpper() && symbol_code == cvariable_code_overbrace;
    const bool under_brace = !IsUpper() && symbol_code == cvariable_code_underbrace;
    const std::string b = WrapLatexArgument(base_box->GenerateLatex(options), 1);
    const std::string l = WrapLatexArgument(label_box->GenerateLatex(options), 1);
    std::string text;
    if (!over_brace && !under_brace) {
        // A bracket LaTeX lacks is left out: the content keeps its label above or below it.
        text = cml_latex_not_converted(kNotConverted, Message(), options);
        if ((options.packages & CML_PKG_AMS) || !cml_is_latex_dialect(options))
            text += (IsUpper() ? "\\overset" : "\\underset") + l + b;
        else
            text += "\\mathop" + b + (IsUpper() ? "\\limits^" : "\\limits_") + l;
        return ApplyLatexAttributes(text, options);
    }
    if (cml_is_latex_dialect(options))
        // TeX's braces take their label as a limit.
        text = over_brace ? "\\overbrace" + b + "^" + l : "\\underbrace" + b + "_" + l;
    else
        text = over_brace ? "\\overset" + l + "{\\overbrace" + b + "}" : "\\underset" + l + "{\\underbrace" + b + "}";
    return ApplyLatexAttributes(text, options);
}

// The notations lack the brace with its label: the brace and its label are left out, with the warning, and what
// the brace stood over stays.
std::string CMlUpperLowerHorizontal::GenerateAsciiMath(const asciimath_options_t& settings) {
    return NotConverted() + base_box->GenerateAsciiMath(settings);
}

std::string CMlUpperLowerHorizontal::GenerateMathematica(const asciimath_options_t& settings) {
    return NotConverted() + base_box->GenerateMathematica(settings);
}

std::string CMlUpperLowerHorizontal::GenerateMathSpeech(const speech_options_t& settings) {
    return NotConverted() + base_box->GenerateMathSpeech(settings);
}
