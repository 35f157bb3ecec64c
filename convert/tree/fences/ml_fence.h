// A box between a left fence, a right fence or both, and what each notation writes for a fence code.
#pragma once

#include "convert/tree/boxes/ml_box.h"
#include "core/tables/ceqn_vocabulary.h"

#include <string>

// The triple bar's delimiter character (U+2980), which MathML writes for the triple bar of fences and of the
// middle bar: the stretchy-symbol table gives that code the single bar's character.
inline constexpr unsigned int kCmlTripleBarCharacter = 0x2980;
inline constexpr char kCmlTripleBarReference[] = "&#x2980;";

class CMlFence : public CMlTemplate {
public:
    // Which fences the node has: the template codes of the two-sided, left-only and right-only fences.
    static constexpr int kBoth = ctempl_code_left_right;
    static constexpr int kLeftOnly = ctempl_code_left;
    static constexpr int kRightOnly = ctempl_code_right;

    // Fence codes: the equation model's stretchy-symbol codes and six that only the converter knows.
    static constexpr int kLeftParenthesis = cvariable_code_lparen;
    static constexpr int kRightParenthesis = cvariable_code_rparen;
    static constexpr int kLeftBracket = cvariable_code_lbracket;
    static constexpr int kRightBracket = cvariable_code_rbracket;
    static constexpr int kLeftBrace = cvariable_code_lbrace;
    static constexpr int kRightBrace = cvariable_code_rbrace;
    static constexpr int kLeftAngle = cvariable_code_langle;
    static constexpr int kRightAngle = cvariable_code_rangle;
    static constexpr int kLeftFloor = cvariable_code_lfloor;
    static constexpr int kRightFloor = cvariable_code_rfloor;
    static constexpr int kLeftCeiling = cvariable_code_lceil;
    static constexpr int kRightCeiling = cvariable_code_rceil;
    static constexpr int kVerticalLine = cvariable_code_vertical_line;
    static constexpr int kDoubleVerticalLine = cvariable_code_vertical_double_line;
    static constexpr int kLeftDoubleBracket = cvariable_code_lbbracket;
    static constexpr int kRightDoubleBracket = cvariable_code_rbbracket;
    static constexpr int kLeftShellBracket = cvariable_code_lopenbracket;
    static constexpr int kRightShellBracket = cvariable_code_ropenbracket;
    static constexpr int kTripleVerticalLine = cvariable_code_vertical_triple_line;
    // Codes past the equation model's.
    static constexpr int kUpperLeftCorner = 63;
    static constexpr int kUpperRightCorner = 64;
    static constexpr int kLowerLeftCorner = 65;
    static constexpr int kLowerRightCorner = 66;
    static constexpr int kLeftPlainBracket = 67;
    static constexpr int kRightPlainBracket = 68;

    // Makes the empty box, the node's only child.
    CMlFence(int fence_kind, int left_code, int right_code);

    // A fence with formatting of its own (MathType data gives it).
    void SetLeftAttribute(const CMlAttribute& fence_attribute);
    void SetRightAttribute(const CMlAttribute& fence_attribute);

    // A fence that a notation cannot show makes the node a warning and no text. In MathML a fence code without
    // a character is malformed input (error 3).
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // As a person writes it: amsmath's environment for a plain matrix in a pair of fences (cases for one
    // of two columns after a left brace), \binom for a stack without a bar in parentheses, and delimiters at
    // their own size around a content no taller than a letter with its scripts.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Floor, ceiling, angle brackets and double bars on both sides are functions of the content.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    // A fence code's text in each notation; empty for a code the notation cannot show. The MathML text is a
    // reference ("&" name ";"), or a plain character for parentheses, brackets, braces and bars; "&;" for a code
    // without a character.
    static std::string GetMathMLFenceText(int code, int entity_form);
    static std::string GetLatexFenceText(int code, int dialect);
    static std::string GetAsciiMathFenceText(int code);
    static std::string GetMathematicaFenceText(int code);
    static std::string GetSpeechFenceText(int code);

    // The amsmath form of the fences with their content (see GenerateLatex); empty when there is none.
    std::string GenerateAmsLatex(const latex_export_options_t& options);

    bool HasLeft() const { return fence_kind == kBoth || fence_kind == kLeftOnly; }
    bool HasRight() const { return fence_kind == kBoth || fence_kind == kRightOnly; }

    int fence_kind;
    int left_code;
    int right_code;
    CMlBox* box;  // the only child
    bool left_attribute_set = false;
    CMlAttribute left_attribute;
    bool right_attribute_set = false;
    CMlAttribute right_attribute;
};

// The warning of a delimiter node that a notation cannot show: the node's name is the message.
std::string cml_fence_not_converted(const char* node_name);
// The same in LaTeX: the warning, and its comment line when the options ask for comments.
std::string cml_fence_not_converted(const char* node_name, const latex_export_options_t& options);
// Appends to the row an "mo" holding a fence's text (a character or a reference), marked as a fence; nothing for
// an empty text (a side without its fence).
void cml_append_fence_mo(CMlMathMLDocument& document, CMlMathMLElement row, const std::string& text);
