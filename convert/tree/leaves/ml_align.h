// The leaf of an alignment mark inside a pile or matrix line.
#pragma once

#include "convert/tree/ml_base.h"

#include <string>

class CMlAlign : public CMlBase {
public:
    CMlAlign() = default;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // LaTeX has no alignment mark of its own: nothing, or a comment saying so.
    std::string GenerateLatex(const latex_export_options_t& options) override;
};
