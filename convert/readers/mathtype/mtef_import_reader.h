#pragma once
// What the two halves of the direct MTEF import share: the bytes with their cursor and nesting count, the size
// attributes in force, the records both layouts read alike (nudge, tab stops, size) and the text pieces both
// write. The version 5 half is in mtef_import.cpp, the half of versions 1 to 4 in mtef_import_v3.cpp.

#include "core/qvf/ceqn_import_mgr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mtef_direct {

constexpr int kMaxDepth = ceqn_qvf_max_nesting;
// The cells a matrix may have in each direction: the grid of the equation model.
constexpr int kMaxGrid = 32;
constexpr int kSizePoints = 101;
constexpr int kSizeIncrement = 100;
constexpr int kSizeCount = 11;

using Attributes = std::array<std::optional<long long>, 9>;
enum Position { kNudgeX, kNudgeY, kSizeLevel, kStyle, kFurther, kFont, kSize, kFace, kColor };

std::string Number(long long value);
// The attribute list of a QVF text, empty when it has none.
std::string Bracket(const std::string& text);
// A stretchy symbol with an attribute list.
std::string Stretchy(const std::string& list, int code);
// The whole QVF text: the information and settings blocks, then the content ("\B{}" when it is empty).
std::string DocumentText(const std::string& content, const std::vector<std::string>& fonts);
// A character of a text typeface: ASCII as itself (a reserved sign escaped), any other code as the character of
// its code point.
std::string CharacterText(int code, const std::string& list);
// The symbol of a character code beyond ASCII that the target's code page lacks, -1 for none (and for every ASCII
// code and every character of the code page).
int UnicodeSymbol(int code);
// The stand-in an embellishment's form holds for what it embellishes: a character standing alone in a list keeps
// it, a character with the embellishment takes its place.
constexpr char kPlaceholder[] = "\\C(%)";
// The form with the text in the stand-in's place.
std::string Embellish(const std::string& form, const std::string& text);
// The text as one box: itself when it is one, else inside "\B{...}" (an empty slot gives an empty box).
std::string Box(const std::string& text);
// A matrix of rows x columns cells (row after row) with the line types of its partitions, written column by column.
std::string MatrixText(int rows, int columns, int h, int v, const std::vector<int>& row_lines,
                       const std::vector<int>& column_lines, const std::vector<std::string>& cells);

class Reader {
protected:
    explicit Reader(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    // Reads past the end yield 0 and leave the position beyond it; the next record start fails.
    int Byte() {
        if (pos_ < data_.size()) return data_[pos_++];
        pos_ = data_.size() + 1;
        return 0;
    }
    int Peek() const { return pos_ < data_.size() ? data_[pos_] : -1; }
    int Word() {
        const int low = Byte();
        return low | Byte() << 8;
    }
    void Skip(std::size_t n) { pos_ = n > data_.size() - std::min(pos_, data_.size()) ? data_.size() + 1 : pos_ + n; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    bool Past() const { return pos_ > data_.size(); }
    static int Signed(int byte) { return static_cast<signed char>(static_cast<unsigned char>(byte)); }

    // A nudge is passed over; only its length matters.
    void Nudge();
    // Tab stops: a count, then three bytes a stop.
    void Ruler();
    // The RULER record after a line's or a pile's head: its tag (when written), then the tab stops.
    void RulerRecord() {
        if (Peek() == 7) Byte();
        Ruler();
    }
    // A line's head: its nudge, its distance from the line above (the editor's own line spacing replaces it) and its
    // tab stops, as its options say.
    void LineHead(int options) {
        if ((options & 0x08) != 0) Nudge();
        if ((options & 0x04) != 0) Skip(2);
        if ((options & 0x02) != 0) RulerRecord();
    }
    bool Enter() {
        if (depth_ >= kMaxDepth) return false;
        ++depth_;
        return true;
    }
    // The SIZE record: a point size, a size level with an increment, or a size level (the user's sizes 5 and 6
    // taken as the point sizes of the settings' levels).
    void ReadSize();
    // The full, script, sub-script, symbol and sub-symbol sizes (records 10 to 14).
    void SetSizeKind(int kind) {
        size_kind_ = kind;
        size_set_ = false;
        lsize_ = 0;
        dsize_ = 0;
    }
    // The partition line types of a matrix: (count + 4) / 4 bytes of four 2-bit types, lowest bits first.
    std::vector<int> Partitions(int count);

    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int size_kind_ = 0;
    bool size_set_ = false;
    int size_mode_ = 0;
    int lsize_ = 0;
    int dsize_ = 0;
};

// The reader of versions 1 to 4: the data starts with its version byte; false when it cannot be read.
bool ImportVersion3(std::vector<std::uint8_t> data, std::string& out);

}  // namespace mtef_direct
