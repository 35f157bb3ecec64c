// Two boxes stacked or divided: vertical, diagonal and slash fractions, long divisions (left- and right-hand,
// with and without quotient), the angle division and buildrel. The template code of the equation model is the
// fraction kind and selects the output in every notation.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlFraction : public CMlTemplate {
public:
    // A bar code of -1 stands for the kind's default bar (GetCode).
    static constexpr int kDefaultBar = -1;

    // Kinds 13, 54 and 60 hold one box; every other kind holds two.
    CMlFraction(int fraction_kind, int bar_code);

    // Numerator, dividend, quotient or upper box.
    CMlBox* GetNumerator() const { return first_box; }
    // Denominator, dividend or lower box; null for the one-box kinds.
    CMlBox* GetDenominator() const { return second_box; }
    // For a reader that learns late which division it read: the boxes stay as they are, and a kind that needs
    // a second box the node lacks gets an empty one.
    void SetKind(int kind);
    // The bar's stretchy-symbol code: the one given, or the kind's default; -1 for none.
    int GetCode() const;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The script-size kinds give their boxes script sizes.
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    // A script-size fraction written without "\tfrac" takes 70 per cent of the inherited size as its own.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // A derivative fraction written "( d )/( dx )" becomes "d/dx", the partial one becomes "D".
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override;

    int fraction_kind;
    int bar_code;
    CMlBox* first_box;   // first child
    CMlBox* second_box;  // second child; null for the one-box kinds

private:
    bool HasOneBox() const;
    // The size a script-size fraction takes in LaTeX, set on its own formatting.
    void ReduceToScriptSize();
};
