#include "convert/tree/accents/ml_wide.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr int kStretchyForm = 1;

const char* Message(int symbol_id) {
    switch (symbol_id) {
        case CMlWide::kWideHat:
            return "wide hat";
        case CMlWide::kWideTriangle:
            return "wide triangle";
        default:
            // Any other wide symbol the model may hold.
            return "wide symbol";
    }
}

}  // namespace

CMlWide::CMlWide(int symbol_id) : symbol_id(symbol_id), box(AddChild(std::make_unique<CMlBox>())) {}

std::string CMlWide::NotConverted() const {
    cml_add_warning(kNotConverted, Message(symbol_id));
    return {};
}

void CMlWide::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(ctempl_code_wide) + "){";
    box->AppendQvf(out, settings);
    out += "\\VS" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(symbol_id) + ")}";
}

bool CMlWide::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                             const mathml_export_options_t& settings) {
    const std::string entity = cml_symbol_entity(symbol_id, settings.entity_form);
    CMlMathMLElement over = document.CreateElement("mover");
    OpenStyledMathML(content, document, parent).AppendChild(over);
    if (!box->GenerateMathML(document, over, false, true, settings)) return false;
    CMlMathMLElement style = document.CreateElement("mstyle");
    style.SetAttribute("thickmathspace", "100%");
    over.AppendChild(style);
    CMlMathMLElement mark = document.CreateElement("mo");
    mark.SetAttribute("accent", "true");
    mark.SetAttribute("lspace", "thickmathspace");
    mark.SetAttribute("rspace", "thickmathspace");
    style.AppendChild(mark);
    AppendEntity(entity, document, mark);
    return true;
}

std::string CMlWide::GenerateLatex(const latex_export_options_t& options) {
    const std::string b = WrapLatexArgument(box->GenerateLatex(options), 1);
    if (symbol_id == kWideHat) return ApplyLatexAttributes("\\widehat" + b, options);
    if (symbol_id == kWideTriangle) return ApplyLatexAttributes("\\stackrel\\bigtriangleup" + b, options);
    return cml_latex_not_converted(kNotConverted, Message(symbol_id), options);
}

// The wide symbol is left out (with the warning); what it stood over stays.
std::string CMlWide::GenerateAsciiMath(const asciimath_options_t& settings) {
    return NotConverted() + box->GenerateAsciiMath(settings);
}

std::string CMlWide::GenerateMathematica(const asciimath_options_t& settings) {
    return NotConverted() + box->GenerateMathematica(settings);
}

std::string CMlWide::GenerateMathSpeech(const speech_options_t& settings) {
    return NotConverted() + box->GenerateMathSpeech(settings);
}
