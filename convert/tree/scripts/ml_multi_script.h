// Sub- and superscripts: a base with any number of script pairs after it and before it. The equation model
// keeps each pair as a template beside the element it belongs to; here the base and all its pairs are one node,
// so that MathML can put "msub", "msup", "msubsup" or "mmultiscripts" around the base.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <functional>
#include <string>
#include <vector>

class CMlMultiScript : public CMlTemplate, public CMlMathematicaLog {
public:
    // Every pair gets both boxes whatever its code; the codes start at 0 and the creator sets them (the pair
    // templates: after the base subscript and superscript, subscript, superscript; before it the same three).
    CMlMultiScript(int pre_count, int post_count);

    CMlBox* GetBase() const { return base_box; }

    // A base that reads exactly " log " in Mathematica with one subscript after it and nothing else.
    bool IsLogWithBase(const asciimath_options_t& settings) override;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // The pairs as script templates around the base's content.
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // The scripts take the next size mode.
    void ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                       std::string& script_unit) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Only one pair after the base has a Mathematica and a spoken form.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int pre_count;
    int post_count;
    CMlBox* base_box;  // first child
    std::vector<int> pre_codes;
    std::vector<int> post_codes;
    std::vector<CMlBox*> pre_subscripts;
    std::vector<CMlBox*> pre_superscripts;
    std::vector<CMlBox*> post_subscripts;
    std::vector<CMlBox*> post_superscripts;

private:
    // LaTeX and AsciiMath: the pairs before the base, each on an empty base (pre_base), then the base (base)
    // with the first pair after it, then every later pair on an empty base "{}". Each script is written by
    // script.
    std::string Linear(const std::string& base, const std::string& pre_base,
                       const std::function<std::string(CMlBox*)>& script) const;
};
