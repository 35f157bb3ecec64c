// Two boxes with a vertical bar between them (the middle-bar template).
#pragma once

#include "convert/tree/boxes/ml_box.h"
#include "core/tables/ceqn_vocabulary.h"

#include <string>

class CMlMid : public CMlTemplate {
public:
    // Separator codes.
    static constexpr int kVerticalLine = cvariable_code_vertical_line;
    static constexpr int kDoubleVerticalLine = cvariable_code_vertical_double_line;
    static constexpr int kTripleVerticalLine = cvariable_code_vertical_triple_line;

    // Makes the left box and then the right box, the node's children.
    explicit CMlMid(int separator_code);

    // A separator code without a character is malformed input (error 3).
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // LaTeX and AsciiMath show the bars they have a command for; a bar left out is a warning.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Mathematica and spoken text have no middle bar: a warning and no text.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int separator_code;
    CMlBox* left_box;
    CMlBox* right_box;
};
