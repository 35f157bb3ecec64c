// The LaTeX reader: finds the math segments of a LaTeX text, reads one into a converter tree and writes it as
// QVF text. A segment in display dollars ("$$ ... $$") is the program's own Plain TeX dialect: it is handed back
// to the caller, who reads it with the Plain TeX reader, instead of being read here.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_settings.h"
#include "core/qvf/ceqn_import_mgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMlTemplate;

// One element of a LaTeX text: a command with its raw arguments, a group, a character, an environment with its
// body. Every text is a view of the text cut (or of the command tables), never a copy: the construct readers read
// an argument where it stands in the formula. A token lives no longer than the text it was cut from.
struct latex_token {
    int kind = 0;
    std::string_view text;
    std::string_view closing;                 // environments and bracket pairs: the closing text
    std::vector<std::string_view> options;    // optional arguments, fence characters, a length's number and unit
    std::vector<std::string_view> arguments;  // required arguments (braces kept) or an environment's body
};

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
    virtual ~CMlLatex();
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
    // The byte ranges (delimiters included) of the text's math segments, found in one pass: the segments
    // ReadLatexSegments counts without its retry. Each read alone as segment 1 is the segment it is in the text.
    void SegmentSpans(const std::string& text, std::vector<std::pair<std::size_t, std::size_t>>& spans);
    // The tree as QVF text; false with error 8 when the tree is empty, with where the formula read stands.
    bool OutputQvf(std::string& out);

    // Finds segment number segment (from 1) and gives its text without the delimiters and its delimiters'
    // kind; with strip_comments, without line ends and "%" comments. test_only: true once found, nothing
    // written. False with error 10 when there is no such segment, 8 when its closing delimiter is missing.
    bool FindMath(std::string_view text, std::string& math, int& kind, int segment, bool strip_comments,
                  bool test_only);

    // After FindMath failed with error 8 (a closing delimiter missing): names, with its line and column in the
    // text, the brace left open that kept every delimiter from closing the segment, else a "}" in the segment
    // that closes no group, else the segment's opening delimiter, which nothing closes.
    void ReportUnclosedSegment(std::string_view text);

    // Reads a text into nodes under parent, with the attribute as the formatting it starts from.
    bool ReadElements(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                      bool clear_space, bool alone);

    int GetMathStyle() const { return math_style_; }
    const CMlReaderFrame& GetFrame() const { return frame_; }

    // Token kinds besides the handlers of the command tables.
    static constexpr int kGroup = 1;
    static constexpr int kSubscript = 10;
    static constexpr int kSuperscript = 11;
    static constexpr int kCommand = 23;
    static constexpr int kCharacter = 24;
    static constexpr int kInlineMath = 27;
    static constexpr int kComment = 34;
    static constexpr int kRowList = 55;
    // Texts nested deeper than the editor holds equations are refused rather than read by ever deeper recursion.
    static constexpr int kMaxDepth = ceqn_qvf_max_nesting;
    // The most elements (commands, groups, characters) one read cuts a formula into: no more than the nodes one
    // equation of the editor may have, since each makes at most one.
    static constexpr std::size_t kMaxElements = ceqn_qvf_max_nodes;
    // The text one read hands to the levels it reads, all levels together, at most: this many times the formula
    // and a little more. Each level cuts its text again, and a large text nested deep would otherwise cost the
    // formula's size again at every level.
    static constexpr std::size_t kReadTextPerByte = 32;
    static constexpr std::size_t kReadTextAlways = std::size_t{16} << 20;

    // The tokenizer: cuts a text into elements; it builds no nodes. A text that does not cut whole notes no failure
    // of the read (the readers cut texts this way only to look at them).
    std::vector<latex_token> Tokenize(std::string_view text);
    // The same into a list of the caller's, whose room is kept from one text to the next.
    void TokenizeInto(std::string_view text, std::vector<latex_token>& tokens);
    bool GetNextElement(std::string_view text, std::size_t& pos, latex_token& token);
    bool GetCommand(std::string_view text, std::size_t& pos, latex_token& token);
    // Moves pos past the element GetNextElement would read, without keeping what it reads.
    bool SkipElement(std::string_view text, std::size_t& pos);
    static std::string_view ReadBracketGroup(int bracket, std::string_view text, std::size_t& pos);
    static bool ReadOptionalArgument(std::string_view text, std::size_t& pos, std::string_view& out);
    bool GetInsideEnclose(std::string_view text, std::string_view opening, std::string_view closing,
                          std::string_view& inner, std::size_t& pos);
    bool GetFenceCharacter(std::string_view text, std::size_t& pos, std::string_view& fence);
    bool GetSizeParameter(std::string_view text, std::size_t& pos, std::string_view& number, std::string_view& unit);
    static std::string_view TrimBlanks(std::string_view text);

    // Rows and cells of a tabular body, with nested array environments kept whole.
    std::vector<std::string_view> SplitRows(std::string_view text, std::size_t start);
    std::vector<std::string_view> SplitCells(std::string_view text, std::size_t start);

    std::vector<std::string_view> SplitAt(std::string_view text, std::size_t start, std::string_view separator,
                                          bool rows);

    // Where reading failed: the character position in the math segment, or -1 when unknown.
    long GetFailurePosition() const { return failure_position_; }

private:
    // The scripts after a base: a subscript, a superscript or both, as their tokens.
    struct ScriptParts {
        const latex_token* subscript = nullptr;
        const latex_token* superscript = nullptr;
        void Take(const latex_token& token) { (token.kind == kSubscript ? subscript : superscript) = &token; }
    };
    // The element after a big operator or integral, which becomes its operand: the token at index, with the
    // scripts after it; an operand that is itself a big operator takes the element after it in turn
    // ("\sum_i \sum_j a_{ij}"). last: the index of the last token the operand took.
    struct Operand {
        const std::vector<latex_token>* tokens = nullptr;
        std::size_t index = 0;
        std::size_t last = 0;
    };

    bool ReadCommand(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                     bool& alone, bool& operator_name, std::size_t token_count, int& pending_space, Operand* next,
                     bool& consumed);
    bool ReadOperand(Operand& operand, const CMlAttribute& attribute, CMlTemplate* box, int mode);
    // A style command ("\bf", "\displaystyle", "\large") at pos: true, with the attribute and math style it
    // gives and the text it applies to in rest. False, pos unchanged, when there is none.
    bool ReadStyleCommand(std::string_view text, std::size_t& pos, CMlAttribute& attribute, int& math_style,
                          std::string_view& rest);
    bool ReadArgument(std::string_view text, const CMlAttribute& attribute, CMlTemplate* box, int mode);

    // Leaves: characters, symbols, fonts and colours.
    bool CreateCharacter(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    CMlAttribute GetCharacterAttribute(std::string_view text, const CMlAttribute& attribute, bool words = false);
    bool CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadSymbol(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                    Operand* next, bool& consumed);
    bool ReadFontCommand(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadColor(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    // Three numbers separated by commas: reals from 0 to 1, or (integers) values from 0 to 255.
    static int ParseRGB(const std::string& text, bool integers);
    bool ReadTextMode(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadVerbatim(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadMBox(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent);
    // The argument of a text command: plain words as characters with their blanks, anything else read in text mode.
    bool ReadWords(const latex_token& token, const CMlAttribute& a, CMlTemplate* parent);
    bool ReadNegativeSpace(const latex_token& token, int& pending_space);
    bool ReadKern(const latex_token& token, int& pending_space);

    // Scripts, limits and decorations.
    // A big operator or integral takes `next` as its operand.
    bool ReadScript(const latex_token& base, const ScriptParts& scripts, const CMlAttribute& attribute,
                    CMlTemplate* parent, int mode, bool operator_name, Operand* next, bool& consumed);
    // Scripts before a base ("{}_{n}^{k}C") and, when given, after it.
    bool ReadScriptsAround(const latex_token& base, const ScriptParts& pre, const ScriptParts& post,
                           const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadAccentUpper(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadUnderOver(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadLongArrow(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadUnderOverSet(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadStackrel(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);

    // Fractions, roots, fences, boxes and spaces.
    bool ReadFraction(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadOver(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadRoot(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                  const char* index);
    bool ReadFence(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadFBox(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadPhantom(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadLap(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadRaise(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    // A fixed space, or a length ("\hspace", "\mspace") as the space of the table nearest above it; a negative
    // length moves the next element instead (pending_space), as "\kern" does.
    bool ReadMSpace(const latex_token& token, CMlTemplate* parent, int& pending_space);
    // "\binom" and its kin: the two arguments one above the other, without a bar, in parentheses.
    bool ReadBinomial(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadTrigon(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadMod(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);

    // Arrays, matrices and row lists.
    bool ReadArray(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode, bool alone);
    bool ReadAlignedArray(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                          bool alone);
    bool ReadMatrix(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool ReadArrayCR(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                     bool alone);
    bool ReadAlign(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode);
    bool FillMatrix(CMlTemplate* parent, const CMlAttribute& attribute, const std::vector<std::string_view>& rows,
                    int columns, int mode, int vertical, int horizontal, std::string_view spec, bool rules,
                    const latex_token& table);

    // The version gates of the target.
    bool HasNudges() const;
    bool HasStyledLetters() const;
    int Platform() const { return frame_.GetSettings().platform; }
    int Version() const { return frame_.GetSettings().version; }
    void Warn(std::string_view subject);
    // Remembers the first failure: the text being read and the position in it.
    void NoteFailure(std::string_view text, std::size_t pos);

    CMlReaderFrame frame_;
    int math_style_ = kInline;
    int depth_ = 0;
    // What this read has cut and read so far, against kMaxElements and text_budget_.
    std::size_t elements_read_ = 0;
    std::size_t text_read_ = 0;
    std::size_t text_budget_ = kReadTextAlways;
    // The token lists of the texts being read, one for each depth of ReadElements: a text read inside another
    // is always one depth further in, so that no list is reused while the text it holds is still being read.
    std::vector<std::unique_ptr<std::vector<latex_token>>> token_lists_;
    int token_depth_ = 0;  // commands whose arguments are being cut, one inside the other
    std::string failed_text_;
    std::size_t failed_at_ = 0;
    // Where the failure stands in the text being read (failed_text_ from failed_at_ on): a text cut from the
    // formula points into it.
    const char* failed_place_ = nullptr;
    // When set, the failure's place is this opening before failed_text_ (a table's "\\begin{array}" before its body).
    std::string failed_opening_;
    bool failure_noted_ = false;
    // Set when the tokenizer stopped on an error; where a character that cannot start an element stands.
    bool token_error_ = false;
    std::size_t stray_at_ = std::string::npos;
    long failure_position_ = -1;
    // Where the last segment FindMath found begins in the text it searched.
    std::size_t segment_begin_ = 0;
    // The line and column of the segment ReadLatex read, in the text as given.
    std::string segment_place_;
};

// The delimiter pairs in the order they are tried at one position ("$$" before "$").
const CMlLatex::Delimiter* cml_latex_math_delimiters(std::size_t& count);
