// Content struck through: slash, backslash, cross, vertical or horizontal line, single or double.
#pragma once

#include "convert/tree/boxes/ml_box.h"

class CMlThrough : public CMlTemplate {
public:
    // Strike codes.
    static constexpr int kSlash = 21;
    static constexpr int kVertical = 22;
    static constexpr int kHorizontal = 23;
    static constexpr int kDoubleVertical = 24;
    static constexpr int kDoubleHorizontal = 25;
    static constexpr int kBackslash = 36;
    static constexpr int kCross = 37;
    static constexpr int kNoVariation = -1;

    // A strike code of -1 is taken from the variation.
    CMlThrough(int strike_code, int variation);

    // A code outside the strike codes writes nothing.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return strike_code == kSlash; }

    static int StrikeCodeOfVariation(int variation);

    int variation;
    int strike_code;
    CMlBox* box;  // the only child

private:
    // The strike's warning; the LaTeX comment of it when comments are asked for, else empty.
    std::string StrikeWarning(const latex_export_options_t* options) const;
};
