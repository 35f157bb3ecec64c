#include "convert/tree/boxes/ml_box.h"

std::string CMlBox::GenerateLatex(const latex_export_options_t& options) {
    return ApplyLatexAttributes(CMlTemplate::GenerateLatex(options), options);
}

std::string CMlBox::GenerateMathematica(const asciimath_options_t& settings) {
    std::string result;
    std::string operand;
    std::string variable;
    bool limit = false;
    bool derivative = false;
    bool parenthesize = false;
    for (std::size_t i = 0; i < GetChildCount(); ++i) {
        CMlBase* child = GetChild(i);
        std::string text;
        if (child->kind == CML_KIND_SCRIPT) {
            auto* script = dynamic_cast<CMlMathematicaLimit*>(child);
            limit = script && script->IsLimit(settings, variable);
            if (!limit) text = child->GenerateMathematica(settings);
        } else {
            text = child->GenerateMathematica(settings);
        }
        if (parenthesize) {
            if (!text.empty() && text[0] != '(') text = "(" + text + ")";
            parenthesize = false;
        }
        (limit ? operand : result) += text;
        if (child->kind == CML_KIND_MULTI_SCRIPT) {
            auto* multi_script = dynamic_cast<CMlMathematicaLog*>(child);
            parenthesize = multi_script && multi_script->IsLogWithBase(settings);
        } else if (child->kind == CML_KIND_FRACTION && text == "D") {
            derivative = true;
            result += "[";
        } else if (child->kind == CML_KIND_CHARACTER && text == " log ") {
            parenthesize = true;
        }
    }
    if (limit) return result + "limit " + operand + " as " + variable;
    if (derivative) return result + "]";
    return result;
}

bool CMlBox::IsSingleSymbol() const {
    const CMlBase* only = GetChildCount() == 1 ? GetChild(0) : nullptr;
    return only && (only->kind == CML_KIND_CHARACTER || only->kind == CML_KIND_SYMBOL);
}
