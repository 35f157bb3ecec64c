#include "convert/tree/boxes/ml_through.h"

#include "convert/tree/boxes/ml_enclosure.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr int kStrikeTemplateCode = 56;

struct Strike {
    int code;
    const char* notation;
    const char* name;
};

constexpr Strike kStrikes[] = {
    {CMlThrough::kSlash, "updiagonalstrike", "slash through equation"},
    {CMlThrough::kVertical, "verticalstrike", "vertical through equation"},
    {CMlThrough::kHorizontal, "horizontalstrike", "horizontal through equation"},
    {CMlThrough::kDoubleVertical, "verticalstrike", "vertical double through equation"},
    {CMlThrough::kDoubleHorizontal, "horizontalstrike", "horizontal double through equation"},
    {CMlThrough::kBackslash, "downdiagonalstrike", "backslash through equation"},
    {CMlThrough::kCross, "updiagonalstrike downdiagonalstrike", "cross through equation"},
};

const Strike* FindStrike(int code) {
    for (const Strike& strike : kStrikes) {
        if (strike.code == code) return &strike;
    }
    return nullptr;
}

}  // namespace

int CMlThrough::StrikeCodeOfVariation(int variation) {
    switch (variation) {
        case 0:
            return kSlash;
        case 1:
            return kHorizontal;
        case 17:
            return kBackslash;
        case 18:
            return kCross;
        case 22:
            return kDoubleHorizontal;
        case 23:
            return kVertical;
        case 24:
            return kDoubleVertical;
        default:
            return variation;
    }
}

CMlThrough::CMlThrough(int strike_code, int variation)
    : variation(variation),
      strike_code(strike_code == -1 ? StrikeCodeOfVariation(variation) : strike_code),
      box(AddChild(std::make_unique<CMlBox>())) {}

std::string CMlThrough::StrikeWarning(const latex_export_options_t* options) const {
    const Strike* strike = FindStrike(strike_code);
    if (!strike) return {};
    if (options) return cml_latex_not_converted(kNotConverted, strike->name, *options);
    cml_add_warning(kNotConverted, strike->name);
    return {};
}

bool CMlThrough::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                const mathml_export_options_t& settings) {
    const Strike* strike = FindStrike(strike_code);
    if (!strike) return true;
    CMlMathMLElement enclose =
        cml_append_enclosure(document, OpenStyledMathML(content, document, parent), strike->notation);
    return box->GenerateMathML(document, enclose, false, true, settings);
}

void CMlThrough::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    constexpr int kStretchyForm = 1;
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(kStrikeTemplateCode) + "){";
    box->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(strike_code) + ")}";
}

std::string CMlThrough::GenerateLatex(const latex_export_options_t& options) {
    const bool latex = cml_is_latex_dialect(options);
    if (strike_code == kSlash && variation != kNoVariation) {
        const std::string c = "{" + box->GenerateLatex(options) + "}";
        return ApplyLatexAttributes((latex ? "\\rlap{/}" : "\\diagup\\!\\!\\!\\!") + c, options);
    }
    if (strike_code == kHorizontal && variation != kNoVariation) {
        const std::string c = "{" + box->GenerateLatex(options) + "}";
        return ApplyLatexAttributes((latex ? "\\rlap{--}" : "{-}\\!\\!\\!") + c, options);
    }
    // A strike LaTeX lacks is left out; what it strikes through stays.
    return ApplyLatexAttributes(StrikeWarning(&options) + "{" + box->GenerateLatex(options) + "}", options);
}

// A strike the notation lacks leaves out the stroke alone (with the warning): what it crossed out stays.
std::string CMlThrough::GenerateAsciiMath(const asciimath_options_t& settings) {
    return StrikeWarning(nullptr) + box->GenerateAsciiMath(settings);
}

std::string CMlThrough::GenerateMathematica(const asciimath_options_t& settings) {
    return StrikeWarning(nullptr) + box->GenerateMathematica(settings);
}

std::string CMlThrough::GenerateMathSpeech(const speech_options_t& settings) {
    if (strike_code != kSlash) return StrikeWarning(nullptr) + box->GenerateMathSpeech(settings);
    const std::string end = settings.all_end_clause == 1 ? PadSpeechWord("end crossout", settings, 1) : ",";
    return PadSpeechWord("crossout", settings, 2) + box->GenerateMathSpeech(settings) + end;
}
