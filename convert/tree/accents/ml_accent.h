// A mark attached to a box: an accent over it, primes and the degree sign after it, a back prime before it.
// Both forms of the equation model: the accent element written on the content itself ("\A") and the accent
// templates that hold the content in a box.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlAccent : public CMlTemplate {
public:
    // Accent kinds: where the mark stands.
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kUpper = 2;
    // The template code of the bare accent element.
    static constexpr int kBareElement = -1;

    // The accent code is an embellishment code; a template code of 0 or less is the bare accent element.
    CMlAccent(int accent_kind, int accent_code, int template_code);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // The bare element writes the box's content without the box around it.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int accent_kind;
    int accent_code;
    int template_code;
    CMlBox* box;  // the only child

private:
    bool IsKnownKind() const;
};

// The inside of QVF text that is one box ("\B{" ... "}" whose first brace closes at the end); any other text as
// it is.
std::string cml_qvf_box_content(const std::string& text);
