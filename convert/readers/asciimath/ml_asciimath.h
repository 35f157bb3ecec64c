// The AsciiMath reader: cuts AsciiMath text into elements (words, symbols, commands with their arguments, bracket
// groups, quoted text, font-prefixed operands, single characters), builds a converter tree from them and writes it
// as QVF text. Text between back-quotes or "amath" ... "endamath" is read; a text without either is read whole.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_attribute.h"
#include "convert/tree/ml_settings.h"

#include <cstddef>
#include <string>
#include <vector>

class CMlTemplate;
class CMlFence;

// One lexical element of an AsciiMath text.
struct asciimath_element {
    int kind = 0;
    std::string text;                     // the word, the symbol's name, the character, a group's inner content
    std::string source;                   // the element as it stood, with the blanks before it
    std::vector<std::string> delimiters;  // a group's opening and closing words; an array's row and column counts
    std::vector<std::string> arguments;   // a command's arguments; a group's content; an array's cells; a fraction's
                                          // denominator, then its numerator
    CMlAttribute attribute;
};

// What a large operator or an integral takes as its body: the element after it together with the scripts
// written on that element, so that the 2 of "int x^2 dx" stays on the x.
struct asciimath_operand {
    const asciimath_element* element = nullptr;
    const asciimath_element* sub = nullptr;
    const asciimath_element* sup = nullptr;
    std::size_t span = 0;  // how many elements of the row it covers
};

class CMlAsciiMath {
public:
    // Element kinds.
    static constexpr int kArgument = 1;
    static constexpr int kFraction = 2;
    static constexpr int kSmallFraction = 3;
    static constexpr int kRoot = 4;
    static constexpr int kUnderLine = 5;
    static constexpr int kAccent = 6;
    static constexpr int kSubscript = 7;
    static constexpr int kSuperscript = 8;
    static constexpr int kSpace = 9;
    static constexpr int kGroup = 10;
    static constexpr int kSymbol = 11;
    static constexpr int kText = 12;
    static constexpr int kArray = 13;
    static constexpr int kStackrel = 14;
    static constexpr int kFunctionWord = 15;
    static constexpr int kQuotedWord = 16;
    static constexpr int kEmpty = 17;
    static constexpr int kFencedFunction = 18;  // abs, norm, floor, ceil: their argument between their fences
    static constexpr int kOverUnderSet = 19;    // overset, underset: the first argument over or under the second
    static constexpr int kStyled = 20;          // a font command's bracketed operand, read as elements in its style
    static constexpr int kLostBracket = 21;     // a corner bracket's word alone: no sign the editor has, listed
    static constexpr int kSpacedWord = 22;      // and, or, if: a word of text with a blank on each side

    explicit CMlAsciiMath(const cml_import_settings_t& settings);
    virtual ~CMlAsciiMath();
    CMlAsciiMath(const CMlAsciiMath&) = delete;
    CMlAsciiMath& operator=(const CMlAsciiMath&) = delete;

    // Reads the text into a fresh tree. False with the reason in CMlError. Corner brackets, which the editor has no
    // fence or sign for, are left out with the warning "The Command was ignored" (their content is kept).
    bool ReadAsciiMath(const std::string& text);
    // The tree as QVF text; false with error 17 when the tree is empty.
    bool OutputQvf(std::string& out);
    const CMlReaderFrame& GetFrame() const { return frame_; }

    // The tokenizer. GetNextElement may rewrite the text at the position (an alias becomes its word).
    bool GetNextElement(std::string& text, std::size_t& pos, asciimath_element& element, bool argument_mode);
    std::vector<asciimath_element> GetElements(const std::string& text, const CMlAttribute& attribute,
                                               bool argument_mode, bool array_mode);
    bool ReadArrayRows(const std::string& text, char opening, char closing, asciimath_element& element);
    // A text inside one pair of brackets that spans it all: the inside; else the text itself. end: where the
    // pair closes, or npos.
    static std::string StripOuterBrackets(const std::string& text, std::size_t& end);
    static std::string TrimBlanks(const std::string& text);

    // Whether reading stopped at nesting deeper than the editor takes.
    bool TooDeep() const { return too_deep_; }

private:
    bool ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root);
    bool ReadElements(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent, bool array_mode);
    bool ReadCommand(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent,
                     const asciimath_operand& following, bool& consumed);
    bool ReadScript(const asciimath_element& base, const asciimath_element* sub, const asciimath_element* sup,
                    const CMlAttribute& attribute, CMlTemplate* parent, const asciimath_operand& following,
                    bool& consumed);
    bool ReadFraction(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadRoot(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadUnderOver(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadAccentUpper(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadArray(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadLongArrow(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMSpace(const asciimath_element& element, CMlTemplate* parent);
    bool ReadSymbol(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent,
                    const asciimath_operand& following, bool& consumed);
    bool ReadGroup(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadFunctionWord(const std::string& word, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadFencedFunction(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadOverUnderSet(const asciimath_element& element, const CMlAttribute& attribute, CMlTemplate* parent);
    // words: the text is words of text, in the attribute as it is given; else each ASCII run takes the style of
    // what it begins with.
    bool CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent,
                         bool words = false);
    bool CreateWords(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
    CMlFence* CreateFence(const std::string& opening, const std::string& closing, const CMlAttribute& attribute,
                          CMlTemplate* parent, bool& known);

    // Tokenizer steps.
    bool ReadQuotedText(const std::string& text, std::size_t& pos, asciimath_element& element);
    bool ReadFontPrefix(std::string& text, std::size_t& pos, asciimath_element& element);
    // The operand after a font prefix; bracketed: it was a bracket group's content.
    std::string GetAttributeModifee(const std::string& text, std::size_t& pos, bool& bracketed);
    // The end of a bracket group that opens at pos with an opening word of the given length: where its closing
    // word starts, with that word's index; false when the text ends first.
    // A plain bar ends only a group that a bar opened (bar_group).
    bool FindGroupEnd(const std::string& text, std::size_t inner, std::size_t& close_at, int& closer, bool bar_group);
    // The count arguments of a command of the kind, each one element; a fraction marker at the end of the text
    // has none, another command empty ones.
    bool ReadArguments(std::string& text, std::size_t& pos, int count, int kind, asciimath_element& element);

    bool Deeper(const char* context);

    CMlReaderFrame frame_;
    int depth_ = 0;          // texts being read, one inside the other
    bool too_deep_ = false;  // reading stopped at a limit (nesting or size): every text read fails on the way out
    std::size_t elements_read_ = 0;  // elements cut so far, at every level
};
