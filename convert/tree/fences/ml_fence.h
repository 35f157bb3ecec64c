// A box between a left fence, a right fence or both, and what each notation writes for a fence code.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <string>

class CMlFence : public CMlTemplate {
public:
    // Which fences the node has: the template codes of the two-sided, left-only and right-only fences.
    static constexpr int kBoth = 0;
    static constexpr int kLeftOnly = 1;
    static constexpr int kRightOnly = 2;

    // Fence codes: the equation model's stretchy-symbol codes and six that only the converter knows.
    static constexpr int kLeftParenthesis = 3;
    static constexpr int kRightParenthesis = 4;
    static constexpr int kLeftBracket = 5;
    static constexpr int kRightBracket = 6;
    static constexpr int kLeftBrace = 7;
    static constexpr int kRightBrace = 8;
    static constexpr int kLeftAngle = 9;
    static constexpr int kRightAngle = 10;
    static constexpr int kLeftFloor = 11;
    static constexpr int kRightFloor = 12;
    static constexpr int kLeftCeiling = 13;
    static constexpr int kRightCeiling = 14;
    static constexpr int kVerticalLine = 22;
    static constexpr int kDoubleVerticalLine = 24;
    static constexpr int kLeftDoubleBracket = 33;
    static constexpr int kRightDoubleBracket = 34;
    static constexpr int kLeftShellBracket = 39;
    static constexpr int kRightShellBracket = 40;
    static constexpr int kTripleVerticalLine = 57;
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
    bool GenerateMathML(CMlXMLDocument& document, CMlXMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    std::string GenerateQvf(const cml_import_settings_t& settings) override;
    std::string GenerateLatex(const latex_export_options_t& options) override;
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    // Floor, ceiling, angle brackets and double bars on both sides are functions of the content.
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;

    // A fence code's text in each notation; empty for a code the notation cannot show. The MathML text is a
    // reference ("&" name ";"), or a plain character for parentheses, brackets, braces and bars; "&;" for a code
    // without a character.
    static std::string GetMathMLFenceText(int code, int entity_form);
    static std::string GetLatexFenceText(int code, int dialect);
    static std::string GetAsciiMathFenceText(int code);
    static std::string GetMathematicaFenceText(int code);
    static std::string GetSpeechFenceText(int code);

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
