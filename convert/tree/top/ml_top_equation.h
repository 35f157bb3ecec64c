// The root of a converter tree: usually one box holding the row, or one pile of lines. Its attribute carries
// the equation-wide face, size and colour.
#pragma once

#include "convert/tree/ml_base.h"

class CMlTopEquation : public CMlTemplate {
public:
    CMlTopEquation() : CMlTemplate(CML_KIND_TOP_EQUATION) {}

    // An "mstyle" with the equation's face, size and colour around the content.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // The "\CONTENT" block.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The children's speech; a trailing end clause is dropped as the settings say.
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
};
