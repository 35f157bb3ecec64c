// A wide symbol over a box: the wide hat or the wide triangle, named by its symbol id.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlWide : public CMlTemplate {
public:
    static constexpr int kWideHat = 523;
    static constexpr int kWideTriangle = 525;

    explicit CMlWide(int symbol_id);

    // A symbol without a character is written as "?".
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // The symbol is a symbol-table reference ("\VS"), not a stretchy-symbol code.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int symbol_id;
    CMlBox* box;  // the only child

private:
    // The warning of a notation that has no wide symbols; the result is empty.
    std::string NotConverted() const;
};
