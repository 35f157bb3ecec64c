// One box under, over or beside a base as its limits: the under-, over- and under-and-over-script templates and
// the operator templates whose base is written large with limits as scripts or under and over it. The template
// code of the equation model selects the output in every notation.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlScript : public CMlTemplate, public CMlMathematicaLimit {
public:
    // The three boxes exist for every code; a box the code does not use stays empty and is not written.
    explicit CMlScript(int script_code);

    CMlBox* GetBase() const { return base_box; }
    // The under-script or subscript limit.
    CMlBox* GetLower() const { return lower_box; }
    // The over-script or superscript limit.
    CMlBox* GetUpper() const { return upper_box; }

    // An under-script whose base reads exactly " lim " in Mathematica: the lower box is its variable.
    bool IsLimit(const asciimath_options_t& settings, std::string& variable) override;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The limits take the next size mode.
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    // The operator forms write their base 1.4 times the inherited size, set on the base box's formatting.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    int script_code;
    CMlBox* base_box;   // first child
    CMlBox* lower_box;  // second child
    CMlBox* upper_box;  // third child

private:
    bool IsKnown() const;
    bool UsesLower() const;
    bool UsesUpper() const;
    void EnlargeBase();
};
