// The leaf of a comment that the MathML writer's QVF parser keeps, written into MathML and LaTeX output.
#pragma once

#include "convert/tree/ml_base.h"

#include <string>

class CMlComment : public CMlBase {
public:
    explicit CMlComment(std::string text);

    // A blank breaks up "--" and follows a final "-", which an XML comment cannot hold.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // A comment line; each line break of the text starts another comment line, so that no part of the text
    // becomes LaTeX input.
    std::string GenerateLatex(const latex_export_options_t& options) override;

    std::string text;
};
