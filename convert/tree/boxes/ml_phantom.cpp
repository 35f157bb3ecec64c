#include "convert/tree/boxes/ml_phantom.h"

bool CMlPhantom::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                                const mathml_export_options_t& settings) {
    CMlMathMLElement phantom = document.CreateElement("mphantom");
    OpenStyledMathML(content, document, parent).AppendChild(phantom);
    return CMlTemplate::GenerateMathML(document, phantom, content, row, settings);
}

std::string CMlPhantom::GenerateLatex(const latex_export_options_t& options) {
    return ApplyLatexAttributes("\\phantom{" + CMlTemplate::GenerateLatex(options) + "}", options);
}

std::string CMlPhantom::GenerateAsciiMath(const asciimath_options_t&) { return {}; }

void CMlPhantom::SetColor(int color, int color_index, bool) { CMlTemplate::SetColor(color, color_index, true); }
