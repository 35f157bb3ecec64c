#include "convert/tree/leaves/ml_align.h"

#include "convert/tree/ml_text.h"

bool CMlAlign::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                              const mathml_export_options_t&) {
    OpenMathMLTarget(content, document, parent).AppendChild(document.CreateElement("malignmark"));
    return true;
}

void CMlAlign::AppendQvf(std::string& out, const cml_import_settings_t&) { out += "&"; }

std::string CMlAlign::GenerateLatex(const latex_export_options_t& options) {
    if (options.warning_comments != 1) return {};
    return GetLatexComment("The Equation was not converted", "align", cml_line_end(options));
}
