// The leaf that carries ordinary text of an equation: letters, digits, operators and punctuation typed as
// characters, one or several in one node.
#pragma once

#include "convert/tree/ml_base.h"

#include <cstdint>
#include <string>

class CMlCharacter : public CMlBase {
public:
    // Class 1 is a word (the QVF keyword "\W"); any other class is ordinary characters ("\C").
    static constexpr std::uint8_t kClassWord = 1;

    CMlCharacter(std::string text, std::uint8_t char_class, int variant);

    const CMlCharacter* AsCharacter() const override { return this; }

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) final;
    // A function name LaTeX has a command for is that command; a word in the function style, or a function name
    // LaTeX lacks, is an operator name.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    // "\\operatorname{...}" (or upright without amsmath) for such a word; empty for any other text.
    std::string GenerateOperatorName(const latex_export_options_t& options) const;
    // A run the QVF parser marked as a function name, or one upright in the function style.
    bool IsUprightFunction() const;
    // An upright function's name with an argument after it in its row that no fence or space sets apart.
    bool FollowedByArgument() const;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeechChar(const speech_options_t& settings, int& speech_class) override;
    bool SpeaksAsOneWord() const override;

    // A backslash before every occurrence of the character.
    static std::string EscapeChar(const std::string& text, char character);
    static bool IsOperatorChar(char character);

    std::string text;
    std::uint8_t char_class;
    int variant;            // 4, 5 and 6 are written with extra space around them in MathML
    bool text_run = false;  // words of the text style: written as text, blanks and hyphens included

private:
    bool HasLetterStyle() const;
};

// A character of the Basic Multilingual Plane as the two bytes of a double-byte "\\W" item (high, then low),
// each escaped where QVF text gives it a meaning.
std::string cml_qvf_double_byte(std::uint16_t code);

// The "mpadded" that the variants 4, 5 and 6 of characters and symbols put around their token in MathML;
// the parent itself for any other variant.
CMlMathMLElement cml_open_padded_mathml(int variant, bool& content, const CMlBase& node, CMlMathMLDocument& document,
                                        CMlMathMLElement parent);

// The "mstyle" that keeps a character typed at a script's size where nothing else makes it one (a small digit in a
// row) at that script level; the parent itself for a character at the size of its place.
CMlMathMLElement cml_open_script_level(const CMlBase& node, bool content, CMlMathMLDocument& document,
                                       CMlMathMLElement parent);
