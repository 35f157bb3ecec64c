// The row node that every slot of every template holds, and what its Mathematica text asks of the script and
// multi-script nodes in the row.
#pragma once

#include "convert/tree/ml_base.h"

#include <string>

// Answered by the script node: whether it is a limit ("lim" with a lower limit), whose operand follows it in
// the row. The limit's variable text goes to variable.
class CMlMathematicaLimit {
public:
    virtual ~CMlMathematicaLimit() = default;
    virtual bool IsLimit(const asciimath_options_t& settings, std::string& variable) = 0;
};

// Answered by the multi-script node: whether it is a logarithm with a base, whose argument is parenthesised.
class CMlMathematicaLog {
public:
    virtual ~CMlMathematicaLog() = default;
    virtual bool IsLogWithBase(const asciimath_options_t& settings) = 0;
};

class CMlBox : public CMlTemplate {
public:
    CMlBox() : CMlTemplate(CML_KIND_BOX) {}

    // A row's text, written into the text around it.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) final { AppendRowQvf(out, settings); }

    std::string GenerateLatex(const latex_export_options_t& options) override;
    // A limit in the row takes what follows it as its operand, a logarithm with a base parenthesises its
    // argument, and a derivative fraction ("D") takes the rest of the row in brackets.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;

    // One character or symbol and nothing else.
    bool IsSingleSymbol() const;
    // A row in a row speaks as one word when its one node does.
    bool SpeaksAsOneWord() const override { return SpeaksAsOneRowWord(); }
};
