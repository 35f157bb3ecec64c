// The spoken-text reader: turns English spoken mathematics ("fraction a over b end fraction", "x squared", "open
// left parenthesis x right parenthesis close") into a converter tree and writes it as QVF text. It reads word by
// word on the text itself; each construct reads its boxes by reading further words up to its closing word.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_attribute.h"
#include "convert/tree/ml_settings.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMlTemplate;

// What a word is; the constructs tell their words apart by it.
namespace speech_kind {
enum : int {
    kOpen,
    kFractionWord,
    kVerticalDivision,
    kSquareRoot,
    kRootIndex,
    kSuper,
    kSub,
    kOver,
    kUnder,
    kTable,
    kCrossout,
    kSuperscript,
    kSubscript,
    kOverscript,
    kUnderscript,
    kSubsuperscript,
    kUnderoverscript,
    kModifier,
    // The large operators, in the order of the constructs' operator table.
    kIntegral,
    kDoubleIntegral,
    kTripleIntegral,
    kContourIntegral,
    kDoubleContourIntegral,
    kTripleContourIntegral,
    kSum,
    kProduct,
    kCoproduct,
    kIntersection,
    kUnion,
    kSymbolWord,
    kCharacter,
    kSpaceWord,
    kSlash,
    kCubeRoot,
    kQuadRoot,
    kLongArrow,  // its code is the arrow's stretchy-symbol code
    kQuantity,
    kTextWord,  // its text is the word with a blank on each side
};
}  // namespace speech_kind

// One classified word.
struct speech_word {
    static constexpr int kNone = 99;
    int kind = kNone;
    int code = 0;      // modifier number, arrow code
    int symbol = -1;   // symbol id
    std::string text;  // a character or a function name
    CMlAttribute attribute;
};

class CMlMathSpeech {
public:
    explicit CMlMathSpeech(const cml_import_settings_t& settings);
    virtual ~CMlMathSpeech();
    CMlMathSpeech(const CMlMathSpeech&) = delete;
    CMlMathSpeech& operator=(const CMlMathSpeech&) = delete;

    // Reads the text into a fresh tree. False with the reason in CMlError.
    bool ReadMathSpeech(const std::string& text);
    // The tree as QVF text; false with error 18 when the tree is empty.
    bool OutputQvf(std::string& out);
    const CMlReaderFrame& GetFrame() const { return frame_; }

    // Classifies the word at pos and moves past it; false only at the end of the text.
    bool GetWord(const std::string& text, std::size_t& pos, speech_word& word);

private:
    // How a box's reading ended: at one of its stop words (its index), at the separator, at the end of the text,
    // or with a false result of a word inside it.
    struct BoxEnd {
        enum How { kStop, kSeparator, kEnd, kFalse } how;
        int stop;
    };

    bool ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root);
    bool ReadLine(const std::string& line, const CMlAttribute& attribute, CMlTemplate* box);
    bool ReadWord(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadStyle(const std::string& text, std::size_t& pos, CMlAttribute& attribute);
    BoxEnd FillBox(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* box,
                   std::initializer_list<std::string_view> stops, bool separator);

    bool ReadFraction(const std::string& text, std::size_t& pos, const speech_word& word, const CMlAttribute& attribute,
                      CMlTemplate* parent);
    bool ReadSlash(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadFence(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadSubSpuer(const std::string& text, std::size_t& pos, const speech_word& word, const CMlAttribute& attribute,
                      CMlTemplate* parent);
    bool ReadUnderOver(const std::string& text, std::size_t& pos, const speech_word& word,
                       const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadScript(const std::string& text, std::size_t& pos, const speech_word& word, const CMlAttribute& attribute,
                    CMlTemplate* parent);
    bool ReadRoot(const std::string& text, std::size_t& pos, const speech_word& word, const CMlAttribute& attribute,
                  CMlTemplate* parent);
    bool ReadModifier(const speech_word& word, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadIntegral(const std::string& text, std::size_t& pos, const speech_word& word, const CMlAttribute& attribute,
                      CMlTemplate* parent);
    bool ReadLongArrow(const std::string& text, std::size_t& pos, const speech_word& word,
                       const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadTable(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadThrough(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadQuantity(const std::string& text, std::size_t& pos, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadSpace(CMlTemplate* parent);

    bool CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
    // What a word that applies to the word before it takes ("x prime", "a slash b", "x under bar"): the parent's
    // last node, or every node of a group ("quantity x y, vector") when the word before was that group.
    std::vector<std::unique_ptr<CMlBase>> TakePrevious(CMlTemplate* parent);
    // A decoration of the under or over table standing at pos, followed by the end, the end word or the separator;
    // its kind and code. pos moves past its words.
    bool ReadDecoration(const std::string& text, std::size_t& pos, bool under, std::string_view end_word, int& kind,
                        int& code);

    // The nodes a group ("quantity ... ,") put into its parent, from first to its end.
    struct Group {
        const CMlTemplate* parent = nullptr;
        std::size_t first = 0;
        std::size_t end = 0;
    };

    CMlReaderFrame frame_;
    Group group_;           // made by the word just read
    Group previous_group_;  // made by the word before the one being read
    std::string separator_ = ",";
    int depth_ = 0;          // words being read, one inside the other
    bool too_deep_ = false;  // reading stopped at a limit: every box fails on the way out
    std::size_t words_read_ = 0;
};
