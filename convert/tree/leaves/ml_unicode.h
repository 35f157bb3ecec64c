// The leaf that holds one character by its Unicode value ("\u" in QVF text): the text characters of the
// character table, such as accented letters, quotes and currency signs.
#pragma once

#include "convert/tree/ml_base.h"

#include <cstdint>
#include <string>

class CMlUnicode : public CMlBase {
public:
    CMlUnicode(std::uint16_t code, int variant);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // Only AMS LaTeX has the text-mode commands of the character table; elsewhere the character is reported.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    std::uint16_t code;
    int variant;  // 4, 5 and 6 add MathML spacing as for characters

private:
    // The character table's plain text, or empty with a warning.
    std::string PlainText() const;
};
