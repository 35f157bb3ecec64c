// A large operator (sum, product, coproduct, big union, big intersection and the other big operators) with its
// operand and no limits, a lower limit, or both, beside the sign or under and over it. The template code of the
// equation model selects the limit placement; a symbol id of the converter symbol table names the operator.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlSum : public CMlTemplate {
public:
    // Makes the operand, upper and lower boxes, the node's children in that order; every code has all three.
    CMlSum(int operator_code, int symbol_id);

    // Content markup only for the operators that content MathML has an element for (sum and product); the
    // others are written as presentation markup whatever the settings say.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The limits are a script level smaller than the operand.
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    // An operator without a name in a notation is reported, and its operand and limits are still written.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return !sign_alone; }

    bool HasLower() const;
    bool HasUpper() const;

    int operator_code;
    int symbol_id;
    // A large operator standing alone in a row ("\L" outside a template): the sign is written without an operand
    // of its own.
    bool sign_alone = false;
    CMlBox* operand;  // first child
    CMlBox* upper;    // second child
    CMlBox* lower;    // third child
};
