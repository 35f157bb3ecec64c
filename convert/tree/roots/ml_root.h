// Square roots and roots with an index, in the usual and in the mirrored (right-to-left) form.
#pragma once

#include "convert/tree/boxes/ml_box.h"
#include "core/tables/ceqn_vocabulary.h"

#include <string>

class CMlRoot : public CMlTemplate {
public:
    // Root kinds: the equation model's template codes.
    static constexpr int kSquareRoot = ctempl_code_sqrt;
    static constexpr int kIndexRoot = ctempl_code_root_of;
    static constexpr int kMirroredSquareRoot = ctempl_code_rsqrt;
    static constexpr int kMirroredIndexRoot = ctempl_code_rroot_of;

    // Makes the radicand box and then the index box, the node's children; every kind has both.
    explicit CMlRoot(int root_kind);

    // Content MathML (the settings' flag decides) has no formatting wrapper and no mirrored form.
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // The index is written only for the kinds that show it.
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    // An index 3 or 4 is spoken as cube root or fourth root.
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    bool HasIndex() const { return root_kind == kIndexRoot || root_kind == kMirroredIndexRoot; }
    bool IsSquareRoot() const { return root_kind == kSquareRoot || root_kind == kMirroredSquareRoot; }
    bool IsMirrored() const { return root_kind == kMirroredSquareRoot || root_kind == kMirroredIndexRoot; }

    int root_kind;
    CMlBox* radicand;
    CMlBox* index;
};
