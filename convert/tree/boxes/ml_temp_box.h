// Content inside a frame or a partial frame (the box frame template).
#pragma once

#include "convert/tree/boxes/ml_box.h"

class CMlTempBox : public CMlTemplate {
public:
    explicit CMlTempBox(int frame_code);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    // AsciiMath, Mathematica and spoken text have no frames: nothing, and a warning.
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int frame_code;  // 0 to 10
    CMlBox* box;     // the only child
};
