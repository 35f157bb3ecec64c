// A single slot of a QVF template: its content box, written at the template code's size.
#pragma once

#include "convert/tree/boxes/ml_box.h"

class CMlSlot : public CMlTemplate {
public:
    // The template code whose slot is written larger.
    static constexpr int kLargeSlotCode = 59;

    explicit CMlSlot(int template_code);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // A large slot gives its content box the inherited formatting at 1.4 times the size first.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;

    int template_code;
    CMlBox* box;  // the only child
};
