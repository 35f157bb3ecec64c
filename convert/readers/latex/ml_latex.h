// The LaTeX reader: finds the math segments of a LaTeX text, reads one into a converter tree and writes it as
// QVF text. A segment in display dollars ("$$ ... $$") is the program's own Plain TeX dialect: it is handed back
// to the caller, who reads it with the Plain TeX reader, instead of being read here.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CMlTemplate;

class CMlLatex {
public:
    // Kinds of math delimiter pairs.
    static constexpr int kPlainTexDisplay = 0;  // "$$"
    static constexpr int kDisplay = 1;          // "\[", "\begin{displaymath}", "\begin{equation}"
    static constexpr int kInline = 2;           // "$", "\(", "\begin{math}"
    static constexpr int kMathTag = 3;          // "<math>"
    // The modes the element reader is given: text and mathematics.
    static constexpr int kModeText = 1;
    static constexpr int kModeMath = 2;

    struct Delimiter {
        const char* opening;
        const char* closing;
        int kind;
    };

    explicit CMlLatex(const cml_import_settings_t& settings);
    virtual ~CMlLatex() = default;
    CMlLatex(const CMlLatex&) = delete;
    CMlLatex& operator=(const CMlLatex&) = delete;

    // Reads the segment the settings' math_index names (a text without any delimiters reads as one in-line
    // segment when the index is 1). A Plain TeX segment is not read: plain_tex is set and plain_text is the
    // segment in its "$$" pair, and the tree stays empty, so that OutputQvf then refuses it.
    bool ReadLatex(const std::string& text, bool& plain_tex, std::string& plain_text);
    // The comment lines the program's LaTeX writer puts into a segment: the texts after "%Translator ",
    // "%Quorvelix " and "%TeX " up to the line end. For a Plain TeX segment, plain_tex and plain_text as above.
    // Reads no tree.
    bool ReadHeaderComments(const std::string& text, std::string& translator, std::string& product, std::string& tex,
                            bool& plain_tex, std::string& plain_text);
    // The number of math segments of the text; with retry, a text without delimiters counts as one segment.
    // Always true; the error record holds why the count ended.
    bool ReadLatexSegments(const std::string& text, std::int16_t& count, bool retry);
    // The tree as QVF text; false with error 8 when the tree is empty.
    bool OutputQvf(std::string& out);

    // Finds segment number segment (from 1) and gives its text without the delimiters and its delimiters'
    // kind; with strip_comments, without line ends and "%" comments. test_only: true once found, nothing
    // written. False with error 10 when there is no such segment, 8 when its closing delimiter is missing.
    bool FindMath(std::string_view text, std::string& math, int& kind, int segment, bool strip_comments,
                  bool test_only);

    // Reads a text into nodes under parent, with the attribute as the formatting it starts from.
    bool ReadElements(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                      bool clear_space, bool alone);

    int GetMathStyle() const { return math_style_; }
    const CMlReaderFrame& GetFrame() const { return frame_; }

private:
    CMlReaderFrame frame_;
    int math_style_ = kInline;
};

// The delimiter pairs in the order they are tried at one position ("$$" before "$").
const CMlLatex::Delimiter* cml_latex_math_delimiters(std::size_t& count);
