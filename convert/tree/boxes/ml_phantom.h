// Invisible content: it takes its room but shows nothing.
#pragma once

#include "convert/tree/ml_base.h"

class CMlPhantom : public CMlTemplate {
public:
    CMlPhantom() = default;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    // AsciiMath cannot hide content: nothing is written.
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // The hidden content takes the colour whether or not the caller applies it.
    void SetColor(int color, int color_index, bool apply) override;
};
