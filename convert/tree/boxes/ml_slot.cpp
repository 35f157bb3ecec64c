#include "convert/tree/boxes/ml_slot.h"

#include <memory>

CMlSlot::CMlSlot(int template_code) : template_code(template_code), box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlSlot::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                             const mathml_export_options_t& settings) {
    CMlMathMLElement style = document.CreateElement("mstyle");
    if (template_code == kLargeSlotCode) style.SetAttribute("mathsize", "145%");
    OpenMathMLTarget(content, document, parent).AppendChild(style);
    return box->GenerateMathML(document, style, false, false, settings);
}

std::string CMlSlot::GenerateLatex(const latex_export_options_t& options) {
    constexpr double kLargeSlotScale = 1.4;
    if (template_code == kLargeSlotCode) {
        CMlAttribute larger = box->GetInheritedAttribute();
        if (larger.size != CMlAttribute::kUnsetSize) larger.size *= kLargeSlotScale;
        box->attribute = larger;
    }
    return box->GenerateLatex(options);
}

std::string CMlSlot::GenerateAsciiMath(const asciimath_options_t& settings) { return box->GenerateAsciiMath(settings); }

std::string CMlSlot::GenerateMathematica(const asciimath_options_t& settings) {
    return box->GenerateMathematica(settings);
}
