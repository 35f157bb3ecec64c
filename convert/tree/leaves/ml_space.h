// The leaf of a fixed space: one of the editor's space codes, the rows of the space table.
#pragma once

#include "convert/tree/ml_base.h"

#include <string>

class CMlSpace : public CMlBase {
public:
    explicit CMlSpace(int code);

    // Fails (code 3) for a code the space table does not have.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;

    int code;
    std::string width;  // the MathML width of the code; empty for a code not in the table
};
