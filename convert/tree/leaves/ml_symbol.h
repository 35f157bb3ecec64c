// The leaf that holds a symbol of the symbol table by its id: Greek letters, operators, relations, arrows and
// other signs ("\S" in QVF text).
#pragma once

#include "convert/tree/ml_base.h"

#include <cstdint>
#include <string>

class CMlSymbol : public CMlBase {
public:
    CMlSymbol(int symbol_id, int variant);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // A symbol that the target version does not hold is written as a "?" character in the marking colour.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) final;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    int symbol_id;
    int variant;  // 4, 5 and 6 add MathML spacing as for characters
};

// What the symbol and Unicode leaves share.

// The MathML token of a one-character leaf standing for the character code (0 when unknown): "mo" ("ci" in
// content mode) holding the entity, "mi" for a letter, with the formatting that differs from the inherited one. An
// entity "?" is reported with the notice (as a comment too when the settings ask for comments) and written as a
// question mark.
void cml_write_character_token(CMlBase& node, int variant, char32_t code, std::string entity, const char* notice,
                               const std::string& described, CMlMathMLDocument& document, CMlMathMLElement parent,
                               bool content, const mathml_export_options_t& settings);

// A table's LaTeX text when the options enable a package that provides it (or it needs none), else "?".
std::string cml_latex_if_enabled(const std::string& text, std::uint32_t package_mask,
                                 const latex_export_options_t& options);

// The LaTeX result of something not converted: the warning is added, and the result is the LaTeX comment of it
// when the options ask for comments, else empty.
std::string cml_latex_not_converted(const std::string& subject, const std::string& message,
                                    const latex_export_options_t& options);
