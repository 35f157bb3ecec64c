// A horizontal brace, bracket or parenthesis over or under a base box, with a label box beyond it.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlUpperLowerHorizontal : public CMlTemplate {
public:
    // Placements: the template codes. Any placement other than upper is lower.
    static constexpr int kUpper = 3;
    static constexpr int kLower = 4;

    // The symbol code is a stretchy-symbol code (15 to 20) or a decoration code of the converter (69 to 78,
    // 83 to 90; odd under, even over).
    CMlUpperLowerHorizontal(int placement, int symbol_code);

    // A symbol without a character fails the conversion (error 3).
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // Only the braces have LaTeX.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int placement;
    int symbol_code;
    CMlBox* base_box;   // first child: the content the symbol spans
    CMlBox* label_box;  // second child: the text beyond the symbol

private:
    bool IsUpper() const { return placement == kUpper; }
    // What the warning of a notation that cannot show the symbol says.
    const char* Message() const;
    std::string NotConverted() const;
};
