#include "convert/tree/fences/ml_mid.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/ml_error.h"

#include <memory>

namespace {

constexpr char kMid[] = "mid";
constexpr char kNoValue[] = "?";
constexpr int kIllegalQvf = 3;
constexpr int kStretchyForm = 1;

}  // namespace

CMlMid::CMlMid(int separator_code)
    : separator_code(separator_code),
      left_box(AddChild(std::make_unique<CMlBox>())),
      right_box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlMid::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                            const mathml_export_options_t& settings) {
    // Written as "&;" the reference would make the whole MathML text malformed.
    const std::string entity = cml_variable_entity(separator_code, settings.entity_form);
    if (entity == kNoValue || entity.empty()) {
        cml_report_error(kIllegalQvf, "CMlMid::GenerateMathML");
        return false;
    }
    // The row that an "mfenced" without fences and with the bar as its separator stands for ("mfenced" is not
    // in MathML Core): the two boxes with the bar between them.
    CMlMathMLElement row = document.CreateElement("mrow");
    OpenStyledMathML(content, document, parent_element).AppendChild(row);
    if (!left_box->GenerateMathML(document, row, false, true, settings)) return false;
    CMlMathMLElement bar = document.CreateElement("mo");
    bar.SetAttribute("separator", "true");
    row.AppendChild(bar);
    bar.AppendChild(document.CreateTextNode(separator_code == kTripleVerticalLine ? std::string(kCmlTripleBarReference)
                                                                                  : "&" + entity + ";"));
    return right_box->GenerateMathML(document, row, false, true, settings);
}

void CMlMid::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(ctempl_code_mid) + "){";
    left_box->AppendQvf(out, settings);
    right_box->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(separator_code) + ")}";
}

std::string CMlMid::GenerateLatex(const latex_export_options_t& options) {
    std::string bar;
    if (separator_code == kVerticalLine)
        bar = "\\vert";
    else if (separator_code == kDoubleVerticalLine)
        bar = "\\Vert";
    else
        cml_fence_not_converted(kMid);  // the boxes are written without the bar between them
    return ApplyLatexAttributes(
        "{" + left_box->GenerateLatex(options) + "}" + bar + "{" + right_box->GenerateLatex(options) + "}", options);
}

std::string CMlMid::GenerateAsciiMath(const asciimath_options_t& settings) {
    const std::string left = left_box->GenerateAsciiMath(settings);
    const std::string right = right_box->GenerateAsciiMath(settings);
    if (separator_code == kVerticalLine) return left + "|" + right;
    cml_fence_not_converted(kMid);  // the boxes are written without the bar between them
    return left + right;
}

// The bar is left out (with the warning); the boxes on either side of it stay.
std::string CMlMid::GenerateMathematica(const asciimath_options_t& settings) {
    return cml_fence_not_converted(kMid) + left_box->GenerateMathematica(settings) + " " +
           right_box->GenerateMathematica(settings);
}

std::string CMlMid::GenerateMathSpeech(const speech_options_t& settings) {
    return cml_fence_not_converted(kMid) + left_box->GenerateMathSpeech(settings) + " " +
           right_box->GenerateMathSpeech(settings);
}
