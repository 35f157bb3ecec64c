// An integral sign (single, double or triple; plain or contour; clockwise or anticlockwise contour) with its
// integrand and no limits, a lower limit, or both, beside the sign or under and over it. The template code of
// the equation model selects the limit placement; the sign descriptor (form, kind, count) names the sign. Signs
// a notation lacks are written as a fallback with a hint, or refused with a warning.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlIntegral : public CMlTemplate {
public:
    // Sign kinds of the integral element (sign form true); with sign form false the kind is a stretchy-symbol
    // code (cvariable_code_oint_arrow_r or cvariable_code_oint_arrow_l).
    static constexpr int kPlain = 0;
    static constexpr int kContour = 1;
    static constexpr int kClockwise = 2;
    static constexpr int kAnticlockwise = 3;

    // Makes the integrand, upper and lower boxes, the node's children in that order; every code has all three.
    CMlIntegral(int integral_code, bool sign_form, int sign_kind, int sign_count);

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The limits are a script level smaller than the integrand.
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    // Multiple and contour signs depend on the enabled packages; a fallback tells which packages do better.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return !sign_alone; }

    bool HasLower() const;
    bool HasUpper() const;
    bool IsClockwise() const;
    bool IsAnticlockwise() const;
    // A sign kind that is neither an integral element's, a stretchy integral's nor a directed contour's.
    bool IsForeign() const;
    // kPlain or kContour for the integral element's and the stretchy symbol's plain and contour signs; the sign
    // kind as it stands otherwise.
    int Shape() const;

    int integral_code;
    bool sign_form;  // true: an integral element ("\I"); false: a stretchy integral symbol ("\V")
    int sign_kind;
    int sign_count;
    // An integral element standing alone in a row ("\I" outside a template): the sign is written without an
    // integrand of its own (what follows it in the row is its integrand, as the editor shows it).
    bool sign_alone = false;
    CMlBox* integrand;  // first child
    CMlBox* upper;      // second child
    CMlBox* lower;      // third child
};
