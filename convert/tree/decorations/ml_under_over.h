// Content with a stretchy decoration under or over it: arrows, harpoons, lines, double lines, braces,
// brackets, parentheses, tilde and hat. The template code says where the decoration goes and the stretchy-symbol
// code which one it is; every combination a notation cannot show is a warning.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlUnderOver : public CMlTemplate {
public:
    // The template code is one of the bar templates (arrows under and over, lines and braces under and over);
    // the symbol code a stretchy-symbol code or a decoration code of the converter (69 to 78, 83 to 90; odd
    // under, even over).
    CMlUnderOver(int template_code, int symbol_code);

    CMlBox* GetContent() const { return content_box; }

    // A decoration without a character fails the conversion (error 3).
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Arrows and harpoons become under- and over-scripts; the lines and braces have no form there.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    int template_code;
    int symbol_code;
    CMlBox* content_box;  // the only child

private:
    bool IsKnownTemplate() const;
    bool IsUnder() const;
    // What a warning about this decoration says.
    std::string Name() const;
    std::string NotConverted(const std::string& name) const;
};
