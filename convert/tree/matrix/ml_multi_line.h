// A pile of lines; also how a multi-line equation reaches the root.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <vector>

class CMlMultiLine : public CMlTemplate {
public:
    // Makes line_count empty line boxes; a negative count makes none.
    CMlMultiLine(int horizontal, int vertical, int line_count);

    // The lines become the children, in order (for parsers that add line boxes as children themselves).
    void UpdateLines();
    int GetLineCount() const { return line_count_; }
    CMlBase* GetLine(int index) const;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // With alignment marks each line is cut into columns at its alignment points: an "&" outside every group
    // and every array environment, so that a matrix inside a line keeps its own columns.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    // At the top of the equation each line is an expression of its own; inside a template the lines are a
    // one-column table.
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    int horizontal;  // 0 left, 1 centre, 2 right
    int vertical;    // 0 baseline, 1 top, 2 bottom

private:
    bool AtTop() const;

    int line_count_ = 0;
    std::vector<CMlBase*> lines_;
};
