// A horizontal arrow, or a pair of stacked arrows or harpoons, with a text under it, over it, or both. The
// template code of the equation model selects where the text goes; a stretchy-symbol code names the arrow.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlLongArrow : public CMlTemplate {
public:
    // Makes the under and over boxes, the node's children in that order; every code has both.
    CMlLongArrow(int arrow_code, int arrow_symbol);

    // An arrow without a MathML name is left out with a warning; the rest of the equation is still written.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // Without the AMS-Latex package only a text over the arrow can be written ("\stackrel", with the text at
    // half the size it inherits).
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Mathematica-style and spoken text have no arrow with text: refused with a warning.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    bool HasUnder() const;
    bool HasOver() const;

    int arrow_code;
    int arrow_symbol;
    CMlBox* under;  // first child
    CMlBox* over;   // second child

private:
    // The over box's size for "\stackrel"; its own colour and face stay.
    void HalveOverSize();
};
