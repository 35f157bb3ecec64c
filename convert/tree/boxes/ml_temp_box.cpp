#include "convert/tree/boxes/ml_temp_box.h"

#include "convert/tree/boxes/ml_enclosure.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kFrameBox[] = "Frame box";
constexpr int kFrameTemplateCode = 57;
constexpr int kFrameStretchyCode = 38;

const char* Notation(int frame_code) {
    switch (frame_code) {
        case 1:
            return "left top";
        case 2:
            return "actuarial";
        case 3:
            return "left bottom";
        case 4:
            return "right bottom";
        case 5:
            return "top bottom";
        case 7:
        case 8:
        case 9:
            return "circle";
        case 10:
            return "roundedbox";
        default:
            return "box";
    }
}

std::string FrameWarning() {
    cml_add_warning(kNotConverted, kFrameBox);
    return {};
}

}  // namespace

CMlTempBox::CMlTempBox(int frame_code) : frame_code(frame_code), box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlTempBox::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                const mathml_export_options_t& settings) {
    CMlMathMLElement enclose =
        cml_append_enclosure(document, OpenStyledMathML(content, document, parent), Notation(frame_code));
    return box->GenerateMathML(document, enclose, false, true, settings);
}

void CMlTempBox::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    constexpr int kStretchyForm = 1;
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(kFrameTemplateCode) + "){";
    box->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(kFrameStretchyCode) + "," +
           std::to_string(frame_code) + ")}";
}

std::string CMlTempBox::GenerateLatex(const latex_export_options_t& options) {
    const std::string c = "{" + box->GenerateLatex(options) + "}";
    std::string framed;
    switch (frame_code) {
        case 1:
            framed = "\\left|\\!{\\overline {\\,{" + c + "}\\,}}\\right.";
            break;
        case 2:
            framed = "\\left.{\\overline{\\,{" + c + "}\\,}}\\!\\right|";
            break;
        case 3:
            framed = "\\left|\\!{\\underline{\\,{" + c + "}\\,}}\\right.";
            break;
        case 4:
            framed = "\\left.{\\underline{\\,{" + c + "}\\,}}\\!\\right|";
            break;
        default:
            if (!cml_is_latex_dialect(options)) return cml_latex_not_converted(kNotConverted, kFrameBox, options);
            framed = "\\fbox{$" + c + "$}";
            break;
    }
    return ApplyLatexAttributes(framed, options);
}

// The frame is left out (with the warning); what it framed stays.
std::string CMlTempBox::GenerateAsciiMath(const asciimath_options_t& settings) {
    return FrameWarning() + box->GenerateAsciiMath(settings);
}

std::string CMlTempBox::GenerateMathematica(const asciimath_options_t& settings) {
    return FrameWarning() + box->GenerateMathematica(settings);
}

std::string CMlTempBox::GenerateMathSpeech(const speech_options_t& settings) {
    return FrameWarning() + box->GenerateMathSpeech(settings);
}
