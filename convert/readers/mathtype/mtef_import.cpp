#include "convert/readers/mathtype/mtef_import.h"

#include "convert/readers/mathtype/mtef_import_reader.h"
#include "convert/readers/mathtype/mtef_import_tables.h"
#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "core/model/ceqn_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_tables.h"

#include <cctype>
#include <cstdio>
#include <functional>

namespace mtef_direct {

constexpr int kStyleCount = 33;
constexpr int kSpacingCount = 140;
constexpr std::size_t kMaxName = 2047;
constexpr int kMaxDimensionNibbles = 64;
constexpr int kTemplateCount = 38;
constexpr char kLineEnd[] = "\r\n";

std::string Number(long long value) { return std::to_string(value); }

// The keywords of a QVF text outside every brace: the objects it is made of.
int TopLevelItems(const std::string& text) {
    int items = 0, depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // An escaped sign is a character, not a keyword.
            if (i + 1 < text.size() && !std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
                ++i;
                continue;
            }
            if (depth == 0) ++items;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (depth == 0 && c == '&') {
            ++items;
        }
    }
    return items;
}

std::string DocumentText(const std::string& content, const std::vector<std::string>& fonts) {
    // The content is one box or pile: the lines of an equation's outermost list go into one box.
    const std::string body = content.empty() ? "\\B{}" : TopLevelItems(content) == 1 ? content : "\\B{" + content + "}";
    return mtef_write_information() + mtef_write_settings(fonts) + "\\CONTENT" + kLineEnd + "{" + kLineEnd + body +
           kLineEnd + "}" + kLineEnd;
}

std::string Box(const std::string& text) {
    return text.rfind("\\B", 0) == 0 && TopLevelItems(text) == 1 ? text : "\\B{" + text + "}";
}

std::string Embellish(const std::string& form, const std::string& text) {
    std::string out = form;
    const std::size_t at = out.find(kPlaceholder);
    if (at != std::string::npos) out.replace(at, std::char_traits<char>::length(kPlaceholder), text);
    return out;
}

void Reader::Nudge() {
    // Two biased bytes, or two bytes of 128 and then the offsets as two 16-bit values.
    const int b0 = Byte(), b1 = Byte();
    if (b0 == 128 && b1 == 128) Skip(4);
}

void Reader::Ruler() {
    const int count = Signed(Byte());
    if (count > 0) Skip(static_cast<std::size_t>(count) * 3);
}

void Reader::ReadSize() {
    const int p0 = Byte();
    if (p0 == kSizePoints) {
        lsize_ = Word() / 32;
        dsize_ = 0;
        size_mode_ = kSizePoints;
    } else if (p0 == kSizeIncrement) {
        lsize_ = Byte();
        // The large delta is signed: a size smaller than its level's by 4 points or more.
        dsize_ = static_cast<std::int16_t>(Word()) / 32;
        size_mode_ = kSizeIncrement;
    } else {
        lsize_ = p0;
        // The small delta is biased by 128: 128 is the level's own size.
        dsize_ = (Byte() - 128) / 32;
        size_mode_ = 0;
        if (p0 == 5 || p0 == 6) {
            const float full = ceqn_default_size(0)->to_points(12.0f);
            lsize_ = static_cast<int>(ceqn_default_size(p0)->to_points(full));
            size_mode_ = kSizePoints;
        }
    }
    size_set_ = true;
}

std::vector<int> Reader::Partitions(int count) {
    std::vector<int> lines;
    for (int byte = 0; byte < (count + 4) / 4; ++byte) {
        const int value = Byte();
        for (int j = 0; j < 4; ++j) lines.push_back((value >> (2 * j)) & 3);
    }
    return lines;
}

std::string MatrixText(int rows, int columns, int h, int v, const std::vector<int>& row_lines,
                       const std::vector<int>& column_lines, const std::vector<std::string>& cells) {
    const int vv = v == 0 ? 1 : v == 2 ? 2 : 0;
    const int hh = h >= 0 && h <= 3 ? h : h == 4 ? 5 : 0;
    std::string out = "\\T(47," + Number(rows) + "," + Number(columns) + "," + Number(vv) + "," + Number(hh) + "){";
    // A row partition is a horizontal line between two rows across the columns, a column partition a vertical line
    // between two columns down the rows.
    for (int j = 1; j < rows; ++j)
        if (row_lines[static_cast<std::size_t>(j)] != 0)
            out += "\\HL(23," + Number(j - 1) + ",0," + Number(columns - 1) + ")";
    for (int j = 1; j < columns; ++j)
        if (column_lines[static_cast<std::size_t>(j)] != 0)
            out += "\\VL(22," + Number(j - 1) + ",0," + Number(rows - 1) + ")";
    for (int c = 0; c < columns; ++c) {
        out += "\\R(" + Number(hh) + "," + Number(vv) + "){";
        for (int r = 0; r < rows; ++r) out += cells[static_cast<std::size_t>(r * columns + c)];
        out += "}";
    }
    return out + "}";
}

std::string CharacterText(int code, const std::string& list) {
    if (code >= 0x80) {
        const auto unicode = static_cast<std::uint16_t>(code);
        if (ceqn_export_mgr::numbered_char_reads_back(unicode)) return "\\u" + list + "(" + Number(code) + ")";
        return "\\W" + list + "(" + cml_qvf_double_byte(unicode) + ")";
    }
    const char c = static_cast<char>(code & 0xFF);
    return "\\C" + list + "(" + (mtef_is_reserved_char(c) ? "\\" : "") + std::string(1, c) + ")";
}

// The target the editor gives its converters (Windows, version 7.74): its code page decides which characters beyond
// ASCII stay characters.
constexpr int kTargetPlatform = 0;
constexpr int kTargetVersion = 774;

int UnicodeSymbol(int code) {
    if (code < 0x80 || code > 0xFFFF || cml_codepage_byte(code, kTargetPlatform, kTargetVersion) != 0) return -1;
    return cml_symbol_id_by_unicode(code);
}

// The reading state of one version 5 import.
class Import5 : public Reader {
public:
    explicit Import5(std::vector<std::uint8_t> data) : Reader(std::move(data)) {}

    bool Run(std::string& out) {
        // Header: version, platform, product, product version, subversion, application key, options.
        Skip(5);
        if (!SkipText(nullptr)) return false;
        Byte();
        if (!ReadDefinitions()) return false;
        std::string content;
        if (ReadList(content, 0) != 1) return false;
        out += DocumentText(content, fonts_);
        return true;
    }

private:
    // A text ended by a zero byte; longer than the name buffer: failure.
    bool SkipText(std::string* into) {
        std::size_t length = 0;
        for (;;) {
            if (pos_ >= data_.size()) return false;
            const int c = Byte();
            if (c == 0) return true;
            if (++length > kMaxName) return false;
            if (into != nullptr) into->push_back(static_cast<char>(c));
        }
    }
    // A record of a later version (tags 100 to 127) is passed over by its length, as MathType itself writes one
    // after the header; false when the next record is none.
    bool SkipFuture() {
        const int tag = Peek();
        if (tag < 100 || tag > 127) return false;
        Byte();
        int length = Byte();
        if (length == 0xFF) length = Word();
        Skip(static_cast<std::size_t>(length));
        return true;
    }

    bool ReadDefinitions() {
        for (;;) {
            if (SkipFuture()) continue;
            const int tag = Peek();
            if (tag < 16 || tag > 19) return true;
            Byte();
            if (!ReadDefinition(tag)) return false;
        }
    }
    bool ReadDefinition(int tag) {
        switch (tag) {
            case 16: {
                const int options = Byte();
                Skip((options & 0x01) != 0 ? 8 : 6);
                return (options & 0x04) == 0 || SkipText(nullptr);
            }
            case 17: {
                Byte();
                std::string name;
                if (!SkipText(&name)) return false;
                fonts_.push_back(std::move(name));
                return true;
            }
            case 18:
                return ReadEqnPrefs();
            default:
                return SkipText(nullptr);
        }
    }
    bool ReadEqnPrefs() {
        Byte();
        bool pending = false;
        int low = 0;
        const auto nibble = [&]() {
            if (pending) {
                pending = false;
                return low;
            }
            const int byte = Byte();
            low = byte & 0x0F;
            pending = true;
            return byte >> 4;
        };
        for (int list = 0; list < 2; ++list) {
            const int count = nibble() << 4 | nibble();
            for (int i = 0; i < count; ++i) {
                nibble();
                int nibbles = 0;
                while (nibble() != 15) {
                    // A dimension longer than any number is malformed.
                    if (++nibbles > kMaxDimensionNibbles || Past()) return false;
                }
            }
        }
        const int styles = Byte();
        Skip(static_cast<std::size_t>(styles) * 2);
        return !Past();
    }

    // The attribute list of a character or line: the size level, or the size while an explicit size holds.
    long long SizePoints() const {
        if (size_mode_ == kSizePoints) return lsize_;
        const cunit* level = ceqn_default_size(lsize_ >= 0 && lsize_ < kSizeCount ? lsize_ : 0);
        const float full = ceqn_default_size(0)->to_points(12.0f);
        return static_cast<long long>(level->to_points(full) + static_cast<float>(dsize_));
    }
    Attributes SizeList() const {
        Attributes list;
        if (size_set_)
            list[kSize] = SizePoints();
        else
            list[kSizeLevel] = size_kind_;
        return list;
    }

    int ReadAttributeRecord(int type) {
        switch (type) {
            case 7:
                Ruler();
                return 1;
            case 8: {
                const int index = Byte();
                const int style = Byte();
                font_index_ = index - 1;
                int face = style == 0 ? 1 : 0;
                for (int bit = 0; bit < 5; ++bit)
                    if ((style & (1 << bit)) != 0) face += 2 << bit;
                font_face_ = face;
                font_style_set_ = true;
                return 1;
            }
            case 9:
                ReadSize();
                return 1;
            case 15:
                Byte();
                return 1;
            default:
                SetSizeKind(type - 10);
                return 1;
        }
    }

public:
    int ReadObject(std::string& out) {
        while (pos_ < data_.size()) {
            if (SkipFuture()) continue;
            if (Peek() < 7 || Peek() > 15) break;
            if (ReadAttributeRecord(Byte()) < 0) return -1;
        }
        if (pos_ >= data_.size()) return -1;
        const int tag = Byte();
        switch (tag) {
            case 0:
                return 0;
            case 1:
                return ReadLine(out);
            case 2:
                return ReadChar(out);
            case 3:
                return ReadTmpl(out);
            case 4:
                return ReadPile(out);
            case 5:
                return ReadMatrix(out);
            case 6:
                return ReadEmbell(out);
            case 7:
                Ruler();
                return Past() ? -1 : 1;
            // Definition records may stand before any object, not only at the start: an encoding definition
            // before a character of a later font is read and passed over as the MathType reader passes it.
            case 16:
            case 17:
            case 18:
            case 19:
                return ReadDefinition(tag) ? 1 : -1;
            default:
                return -1;
        }
    }

    int ReadList(std::string& out, int list_depth) {
        for (;;) {
            const int result = ReadObject(out);
            if (result == 1) continue;
            return result == 0 && depth_ == list_depth ? 1 : -1;
        }
    }

private:
    int ReadLine(std::string& out) {
        const int options = Byte();
        if (options == 1) return 1;
        if (!Enter()) return -1;
        LineHead(options);
        out += "\\B" + mtef_write_attributes(SizeList()) + "{";
        if (Peek() == 0) {
            Byte();
        } else if (ReadList(out, depth_) != 1) {
            return -1;
        }
        out += "}";
        --depth_;
        return Past() ? -1 : 1;
    }

    int ReadPile(std::string& out) {
        if (!Enter()) return -1;
        const int options = Byte();
        if ((options & 0x08) != 0) Nudge();
        const int h = Byte(), v = Byte();
        if ((options & 0x02) != 0) RulerRecord();
        const int hh = h == 2 ? 1 : h == 3 ? 2 : h == 4 ? 3 : h == 5 ? 5 : 0;
        const int vv = v == 0 ? 1 : v == 2 ? 2 : 0;
        out += "\\M" + mtef_write_attributes(SizeList()) + "(" + Number(hh) + "," + Number(vv) + "){";
        if (ReadList(out, depth_) != 1) return -1;
        out += "}";
        --depth_;
        return 1;
    }

    int ReadMatrix(std::string& out) {
        if (!Enter()) return -1;
        const int options = Byte();
        if ((options & 0x08) != 0) Nudge();
        Byte();
        const int h = Byte(), v = Byte();
        const int rows = Signed(Byte()), columns = Signed(Byte());
        // The grid holds 32 x 32 cells: a larger (or negative) count is no matrix this import writes.
        if (rows <= 0 || columns <= 0 || rows > kMaxGrid || columns > kMaxGrid) return -1;
        const std::vector<int> row_lines = Partitions(rows);
        const std::vector<int> column_lines = Partitions(columns);
        std::vector<std::string> cells(static_cast<std::size_t>(rows * columns));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (ReadObject(cells[static_cast<std::size_t>(r * columns + c)]) != 1) return -1;
        std::string closing;
        if (ReadObject(closing) < 0) return -1;
        out += MatrixText(rows, columns, h, v, row_lines, column_lines, cells);
        --depth_;
        return 1;
    }

    int ReadEmbell(std::string& out) {
        if (!Enter()) return -1;
        const int options = Byte();
        if ((options & 0x08) != 0) Nudge();
        const int code = Byte();
        --depth_;
        if (Past()) return -1;
        struct Form {
            int code;
            bool accent;
            int a;
            int b;
        };
        // The harpoons are harpoons (stretchy codes 51 to 54), the arc opening downward is the over arc accent,
        // and the slashes through (double, rising, falling) are the accents through, as the MathType reader makes
        // them; only the dots and arcs under a character (24 to 32) have no form.
        static constexpr Form kForms[] = {
            {2, true, 2, 8},     {3, true, 2, 9},     {4, true, 2, 10},    {5, true, 1, 5},     {6, true, 1, 6},
            {7, true, 0, 16},    {8, true, 2, 4},     {9, true, 2, 12},    {10, true, 4, 0},    {11, true, 2, 3},
            {12, false, 44, 29}, {15, false, 44, 51}, {13, false, 44, 31}, {14, false, 44, 53}, {16, true, 4, 1},
            {17, true, 2, 2},    {18, true, 1, 7},    {19, true, 2, 25},   {20, true, 2, 13},   {21, true, 4, 18},
            {22, true, 4, 0},    {23, true, 4, 17},   {33, false, 43, 30}, {36, false, 43, 54}, {34, false, 43, 29},
            {37, false, 43, 52}, {35, false, 43, 31},
        };
        for (const Form& form : kForms) {
            if (form.code != code) continue;
            if (form.accent)
                out += "\\A(" + Number(form.a) + "," + Number(form.b) + "){" + kPlaceholder + "}";
            else
                out += "\\T(" + Number(form.a) + "){\\B{" + kPlaceholder + "}\\V(" + Number(form.b) + ")}";
        }
        return 1;
    }

    int ReadChar(std::string& out) {
        const int options = Byte();
        if ((options & 0x08) != 0) Nudge();
        const int typeface = Byte() - 128;
        const bool has_code = (options & 0x20) == 0;
        const int code = has_code ? Word() : -1;
        int position = -1;
        if ((options & 0x04) != 0) {
            position = Byte();
        } else if ((options & 0x10) != 0) {
            Word();
        }
        if (Past()) return -1;
        // Typeface 0 names no typeface: the record is refused, as the MathType reader refuses it, rather than
        // leaving its character out unsaid (an equation of only such characters opened empty).
        if (typeface == 0) return -1;
        if (typeface > 0) font_style_set_ = false;
        std::string text;
        const auto symbol = [&](mtef_map map, const Attributes& list) {
            // Data without a font position names the symbol by its MathType code.
            int entry = mtef_char_map(map, position);
            if (entry < 0 && position < 0 && code >= 0 && code < 0x100) entry = mtef_char_map(map, code);
            // A position the map leaves out ("<", ">", capital Greek in the symbol typeface, the vertical
            // ellipsis) is looked up in the converter's symbol table, by font position and then by MathType code,
            // rather than dropped without a word.
            if (entry < 0 && position >= 0) entry = cml_symbol_id_by_mtef3(typeface, position);
            if (entry < 0 && code >= 0) entry = cml_symbol_id_by_mtef5(typeface, static_cast<std::uint16_t>(code));
            if (entry < 0 && code >= 0x80) entry = cml_symbol_id_by_unicode(code);
            if (entry < 0) return false;
            text = "\\S" + mtef_write_attributes(list) + "(" + Number(entry) + ")";
            return true;
        };
        Attributes list = SizeList();
        switch (typeface) {
            case 1:
            case 2:
            case 3:
            case 7:
                if (code == 0x2020) {
                    text = "\\S(154)";
                } else if (const int id = UnicodeSymbol(code); id >= 0) {
                    // A character beyond ASCII that the symbol table holds (a capital Phi typed as text) is that
                    // symbol, as the MathType reader makes it; a double-byte character of it would not read back.
                    text = "\\S" + mtef_write_attributes(list) + "(" + Number(id) + ")";
                } else {
                    list[kStyle] = typeface == 1 ? 7 : typeface == 2 ? 1 : typeface == 3 ? 2 : 5;
                    text = CharacterText(code < 0 ? ' ' : code, mtef_write_attributes(list));
                }
                break;
            case 4:
            case 5:
                if (!symbol(mtef_map::greek, list)) return 1;
                break;
            case 6:
                if (!symbol(mtef_map::symbol, list)) return 1;
                if (position == 0xCB) text = "\\A(4,0){" + text + "}";
                break;
            case 8:
                if (const int id = UnicodeSymbol(code); id >= 0)
                    text = "\\S" + mtef_write_attributes(list) + "(" + Number(id) + ")";
                else
                    text = CharacterText(code < 0 ? ' ' : code, mtef_write_attributes(list));
                break;
            case 11: {
                static constexpr std::pair<int, char> kLetters[] = {
                    {0x2102, 'C'}, {0x2115, 'N'}, {0x211A, 'Q'}, {0x211D, 'R'}, {0x2124, 'Z'}};
                for (const auto& [letter_code, letter] : kLetters) {
                    if (letter_code != code) continue;
                    Attributes letter_list;
                    letter_list[kStyle] = 1;
                    if (size_set_) letter_list[kSize] = SizePoints();
                    text = "\\C" + mtef_write_attributes(letter_list) + "(" + std::string(1, letter) + ")";
                }
                if (text.empty()) {
                    Attributes extra;
                    if (!size_set_)
                        extra[kStyle] = 1;
                    else if (size_mode_ == kSizePoints)
                        extra[kSizeLevel] = size_kind_;
                    else
                        extra[kSize] = SizePoints();
                    if (!symbol(mtef_map::extra, extra)) return 1;
                }
                break;
            }
            case 23:
                text = "&";
                break;
            case 24: {
                static constexpr std::pair<int, int> kSpaces[] = {
                    {0xEF01, 0}, {0xEF02, 7}, {0xEF04, 3}, {0xEF05, 6}, {0xEF08, 1}};
                for (const auto& [space_code, space] : kSpaces)
                    if (space_code == code) text = "\\SP(" + Number(space) + ")";
                break;
            }
            default:
                if (typeface <= 0 && font_style_set_) {
                    const int c = has_code && code >= 32 && code <= 127 ? code : position;
                    if (c >= 32 && c <= 127) {
                        list[kFont] = font_index_;
                        list[kFace] = font_face_;
                        text = CharacterText(c, mtef_write_attributes(list));
                    }
                }
                break;
        }
        if ((options & 0x01) != 0) {
            // The embellishments, each around the text before it; a template form takes the character's place
            // in its box and ends what is applied.
            std::string scratch;
            bool template_applied = false;
            for (;;) {
                const int result = ReadObject(scratch);
                if (result < 0) return -1;
                if (result == 0) break;
                if (template_applied || scratch.size() < 2) continue;
                if (scratch.rfind("\\T", 0) == 0) {
                    text = Embellish(scratch, text);
                    template_applied = true;
                } else if (scratch.rfind("\\A", 0) == 0) {
                    text = Embellish(scratch, text);
                }
                scratch.clear();
            }
        }
        out += text;
        return 1;
    }

    int ReadTmpl(std::string& out) {
        const int before = depth_;
        if (!Enter()) return -1;
        const int options = Byte();
        if ((options & 0x08) != 0) Nudge();
        const int selector = Byte();
        int variation = Byte();
        if ((variation & 0x80) != 0) variation = (variation & 0x7F) | Byte() << 8;
        Byte();
        if (Past() || selector >= kTemplateCount) return -1;
        // A template whose slots cannot be read, or whose variation has no form, fails the import.
        if (Template(out, selector, variation) != 1) return -1;
        // The template's objects end with its END record; objects after those its selector reads (the division
        // sign of a long division, the sign of a wide accent) draw nothing more and are passed over.
        for (;;) {
            std::string rest;
            const int result = ReadObject(rest);
            if (result < 0) return -1;
            if (result == 0) break;
        }
        depth_ = before;
        return 1;
    }

    int Template(std::string& out, int selector, int variation);

    bool font_style_set_ = false;
    int font_index_ = 0;
    int font_face_ = 0;
    std::vector<std::string> fonts_;
};

std::string Bracket(const std::string& text) {
    std::string list;
    mtef_extract_bracket(text, list);
    return list;
}

std::string Stretchy(const std::string& list, int code) { return "\\V" + list + "(" + Number(code) + ")"; }

int Import5::Template(std::string& out, int selector, int variation) {
    std::vector<std::string> s;
    const auto slot = [&]() {
        s.emplace_back();
        return ReadObject(s.back()) == 1;
    };
    const auto slots = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!slot()) return false;
        return true;
    };
    const auto t = [](const std::string& head, const std::string& body) { return "\\T(" + head + "){" + body + "}"; };
    const auto box = [](const std::string& body) { return "\\B{" + body + "}"; };
    static constexpr std::pair<int, int> kFences[] = {{9, 10},  {3, 4},   {7, 8},   {5, 6},  {22, 22},
                                                      {24, 24}, {11, 12}, {13, 14}, {33, 34}};
    if (selector <= 8) {
        const bool left = (variation & 0x01) != 0, right = (variation & 0x02) != 0;
        if (!slot() || (left && !slot()) || (right && !slot()) || (!left && !right)) return -1;
        const auto [l, r] = kFences[selector];
        if (left && right)
            out += t("0,0", s[0] + Stretchy(Bracket(s[1]), l) + Stretchy(Bracket(s[2]), r));
        else if (left)
            out += t("1,0", s[0] + Stretchy(Bracket(s[1]), l));
        else
            out += t("2,0", s[0] + Stretchy(Bracket(s[1]), r));
        return 1;
    }
    switch (selector) {
        case 9: {
            static constexpr int kCodes[] = {3, 4, 5, 6};
            const int lb = variation & 0x0F, rb = (variation & 0xF0) >> 4;
            if (!slots(3) || lb > 3 || rb > 3) return -1;
            out += t("0,0", s[0] + Stretchy(Bracket(s[1]), kCodes[lb]) + Stretchy(Bracket(s[2]), kCodes[rb]));
            return 1;
        }
        case 10:
            if (!slots(2) || variation > 1) return -1;
            out += variation == 0 ? t("11,0", s[0] + "\\V(0)") : t("12,0", s[0] + s[1] + "\\V(0)");
            return 1;
        case 11: {
            if (!slots(2)) return -1;
            const bool small = (variation & 1) != 0, slash = (variation & 2) != 0, base = (variation & 4) != 0;
            // A vertical fraction holds its denominator first, a diagonal or slash fraction its numerator first.
            const std::string body = slash ? s[0] + s[1] : s[1] + s[0];
            if (!small)
                out += slash && base ? t("10", body + "\\V(21)")
                       : !slash      ? t("6", body + "\\V(23)")
                                     : t("8", body + "\\V(21)");
            else
                out += !slash ? t("7", body + "\\V(23)") : t("9", body + "\\V(21)");
            return 1;
        }
        case 12:
        case 13:
            if (!slot()) return -1;
            out += t(selector == 12 ? "45" : "46", s[0] + Stretchy("", variation == 1 ? 25 : 23));
            return 1;
        case 14: {
            if (!slots(3)) return -1;
            const bool two = (variation & 0x03) != 0;
            if (two && !slot()) return -1;
            const bool top = (variation & 0x04) != 0, bottom = (variation & 0x08) != 0;
            const bool d1 = (variation & 0x10) != 0, d2 = (variation & 0x20) != 0;
            if (!top && !bottom) return -1;
            const std::string c1 = Bracket(s[2]);
            const std::string& s1 = s[0];
            const std::string& s2 = s[1];
            if (!two) {
                const int k = d1 && d2 ? 31 : d1 ? 29 : d2 ? 30 : -1;
                if (k < 0) return -1;
                out += top && bottom ? t("40", s2 + s1 + Stretchy(c1, k))
                       : top         ? t("42", s1 + Stretchy(c1, k))
                                     : t("41", s2 + Stretchy(c1, k));
                return 1;
            }
            // A pair of arrows or harpoons is one stretchy sign of its own, large over small (0x10), small over
            // large (0x20) or of one size, as the MathType reader writes it; the second arrow character draws
            // nothing more.
            const bool harpoon = (variation & 0x02) != 0;
            const int pair = harpoon ? (d1 ? 49 : d2 ? 48 : 50) : (d1 ? 46 : d2 ? 45 : 47);
            out += top && bottom ? t("40", s2 + s1 + Stretchy(c1, pair))
                   : top         ? t("42", s1 + Stretchy(c1, pair))
                                 : t("41", s2 + Stretchy(c1, pair));
            return 1;
        }
        case 15: {
            if (!slots(3)) return -1;
            const int n = variation & 0x03;
            if (n == 0) return -1;
            const bool contour = (variation & 0x0C) != 0;
            if (contour && !slot()) return -1;
            std::string sign_text;
            for (int i = 0; i < n; ++i) {
                if (!slot()) return -1;
                sign_text = s.back();
            }
            std::string sign;
            // The contour with an arrow (bits 0x08, with 0x04 the other way round) is a stretchy sign of its own;
            // the plain contour is the contour form of the integral sign.
            const int loop = (variation & 0x0C) >> 2;
            if (loop >= 2)
                sign = "\\V" + Bracket(sign_text) + "(" + Number(loop == 2 ? 43 : 44) + "," + Number(n) + ")";
            else if (!mtef_write_integral_sign(sign_text, n, (variation & 0x100) != 0, contour, sign))
                return -1;
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            const bool above = (variation & 0x40) != 0;
            if (lower && upper)
                out += t(above ? "34" : "32", s[0] + s[1] + s[2] + sign);
            else if (lower)
                out += t(above ? "33" : "31", s[0] + s[1] + sign);
            else
                out += t("30", s[0] + sign);
            return 1;
        }
        case 16:
        case 17:
        case 18:
        case 19:
        case 20: {
            static constexpr int kSymbols[] = {450, 389, 145, 86, 84};
            if (!slots(4)) return -1;
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            if (upper && !lower) return -1;
            const std::string op = "\\L" + Bracket(s[3]) + "(" + Number(kSymbols[selector - 16]) + ",1)";
            const bool above = (variation & 0x40) != 0;
            if (lower && upper)
                out += t(above ? "39" : "37", s[0] + s[1] + s[2] + op);
            else if (lower)
                out += t(above ? "38" : "36", s[0] + s[1] + op);
            else
                out += t("35", s[0] + op);
            return 1;
        }
        case 21:
        case 22: {
            if (!slots(4)) return -1;
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            const int base = selector == 21 ? 24 : 27;
            // The operand is a box, also when the data gives a bare object.
            if (lower && upper)
                out += t(Number(base), Box(s[3]) + s[1] + s[2]);
            else if (lower)
                out += t(Number(base + 1), Box(s[3]) + s[1]);
            else if (upper)
                out += t(Number(base + 2), Box(s[3]) + s[2]);
            else
                return -1;
            return 1;
        }
        case 23: {
            if (!slots(3)) return -1;
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            const bool sum = (variation & 0x40) != 0;
            if (lower && upper)
                out += t(sum ? "27" : "21", s[0] + s[1] + s[2]);
            else if (upper)
                out += t(sum ? "29" : "23", s[0] + s[2]);
            else if (lower)
                out += t(sum ? "28" : "22", s[0] + s[1]);
            return 1;
        }
        case 24:
        case 25: {
            if (!slots(3)) return -1;
            const bool top = (variation & 0x01) != 0;
            const int code = selector == 24 ? (top ? 15 : 16) : (top ? 17 : 18);
            out += t(top ? "3" : "4", s[0] + s[1] + Stretchy(Bracket(s[2]), code));
            return 1;
        }
        case 26: {
            if (!slots(2)) return -1;
            out += (variation & 0x01) != 0 ? t("14", s[0] + s[1] + "\\V(32)") : t("13", s[0] + "\\V(32)");
            return 1;
        }
        case 27:
            if (!slots(2)) return -1;
            out += t((variation & 0x01) != 0 ? "19" : "16", s[0]);
            return 1;
        case 28:
            if (!slots(2)) return -1;
            out += t((variation & 0x01) != 0 ? "20" : "17", s[1]);
            return 1;
        case 29:
            if (!slots(2)) return -1;
            out += t((variation & 0x01) != 0 ? "18" : "15", s[0] + s[1]);
            return 1;
        case 30: {
            const bool left = (variation & 0x01) != 0, right = (variation & 0x02) != 0;
            if (!slots(2) || (left && !slot()) || !slot() || (right && !slot())) return -1;
            const std::string c1 = left ? Bracket(s[2]) : std::string();
            const std::string c2 = Bracket(s[left ? 3 : 2]);
            const std::string c3 = right ? Bracket(s.back()) : std::string();
            if (left && right)
                out += t("0,0", box(t("5", s[0] + s[1] + Stretchy(c2, 22))) + Stretchy(c1, 9) + Stretchy(c3, 10));
            else if (left)
                out += t("0,0", s[0] + Stretchy(c1, 9) + Stretchy(c2, 22));
            else if (right)
                out += t("0,0", s[1] + Stretchy(c2, 22) + Stretchy(c3, 10));
            else
                return -1;
            return 1;
        }
        case 31: {
            if (!slots(2)) return -1;
            const bool l = (variation & 0x01) != 0, r = (variation & 0x02) != 0;
            const bool under = (variation & 0x04) != 0, harpoon = (variation & 0x08) != 0;
            // A harpoon is a harpoon over or under (51 to 54), as the MathType reader reads it; a harpoon both
            // ways has none and stays the double arrow.
            const int d = harpoon && l && !r   ? (under ? 52 : 51)
                          : harpoon && r && !l ? (under ? 54 : 53)
                          : l && r             ? 31
                          : l                  ? 29
                          : r                  ? 30
                                               : -1;
            if (d < 0) return -1;
            out += t(under ? "43" : "44", s[0] + Stretchy(Bracket(s[1]), d));
            return 1;
        }
        case 32:
        case 33:
            if (!slots(2)) return -1;
            // The wide tilde and hat over the slot, as the MathType reader writes them: the over template with
            // the stretchy tilde (41) or hat (42), which every converter reads as the accent it is.
            out += t("46", s[0] + Stretchy(Bracket(s[1]), selector == 32 ? 41 : 42));
            return 1;
        case 34:
        case 35:
            if (!slots(2)) return -1;
            out += t("46", s[0] + Stretchy(Bracket(s[1]), selector == 34 ? 19 : 17));
            return 1;
        case 36: {
            if (!slot()) return -1;
            const bool up = (variation & 0x02) != 0, down = (variation & 0x04) != 0;
            const int c = (variation & 0x01) != 0 ? 23 : up && down ? 37 : up ? 21 : down ? 36 : -1;
            if (c < 0) return -1;
            out += t("56", s[0] + Stretchy("", c));
            return 1;
        }
        default: {
            if (!slot()) return -1;
            const bool l = (variation & 0x02) != 0, r = (variation & 0x04) != 0, tp = (variation & 0x08) != 0,
                       b = (variation & 0x10) != 0;
            const int c = l && r && tp && b ? 0 : l && tp ? 1 : r && tp ? 2 : l && b ? 3 : r && b ? 4 : -1;
            if (c < 0) return -1;
            out += t("57", s[0] + "\\V(38," + Number(c) + ")");
            return 1;
        }
    }
}

}  // namespace mtef_direct

using namespace mtef_direct;

std::vector<std::uint8_t> mtef_decode_text(std::string_view text) {
    if (text.empty()) return {};
    std::vector<int> values(text.size());
    bool mapping = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int value = -1;
        if (mapping) {
            if (c >= 'a' && c <= 'z') value = c - 'a';
            if (c >= 'A' && c <= 'Z') value = c - 'A' + 26;
            if (c >= '0' && c <= '9') value = c - '0' + 52;
            if (c == '+') value = 62;
            if (c == '-') value = 63;
            if (value < 0) mapping = false;
        }
        values[i] = value >= 0 ? value : static_cast<unsigned char>(c);
    }
    const std::size_t groups = (text.size() + 4) / 4;
    std::vector<std::uint8_t> bytes(groups * 3, 0);
    for (std::size_t g = 0; g * 4 < text.size(); ++g) {
        const auto at = [&](std::size_t k) { return g * 4 + k < values.size() ? values[g * 4 + k] : 0; };
        const int a = at(0), b = at(1), c = at(2), d = at(3);
        bytes[g * 3] = static_cast<std::uint8_t>(a | b << 6);
        bytes[g * 3 + 1] = static_cast<std::uint8_t>(b >> 2 | c << 4);
        bytes[g * 3 + 2] = static_cast<std::uint8_t>(c >> 4 | d << 2);
    }
    return bytes;
}

bool mtef_import(const std::uint8_t* data, std::size_t size, bool text_encoded, std::string& out) {
    std::vector<std::uint8_t> bytes =
        text_encoded ? mtef_decode_text(std::string_view(reinterpret_cast<const char*>(data), size))
                     : std::vector<std::uint8_t>(data, data + size);
    bool result = false;
    std::string text;
    // A first byte that names no version fails, rather than give an empty equation as a success.
    const int version = bytes.empty() ? -1 : bytes[0];
    if (version == 5) {
        Import5 import(std::move(bytes));
        result = import.Run(text);
    } else if ((version >= 1 && version <= 4) || version == 101) {
        result = ImportVersion3(std::move(bytes), text);
    }
    if (result) out += text;
    if (!result) out.clear();
    return result;
}

bool mtef_extract_from_eps(std::string_view eps, std::string& out) {
    std::size_t pos = 0;
    const auto next_line = [&](std::string& line) {
        line.clear();
        while (pos < eps.size() && (eps[pos] == '\r' || eps[pos] == '\n')) ++pos;
        while (pos < eps.size() && eps[pos] != '\r' && eps[pos] != '\n') {
            const char c = eps[pos++];
            line.push_back(c);
            if ((static_cast<unsigned char>(c) & 0x80) != 0) break;
        }
    };
    std::string line;
    bool found = false;
    while (pos < eps.size() && !found) {
        next_line(line);
        found = !line.empty() && line[0] == '%' && line.find("MTEF!") != std::string::npos;
    }
    if (!found) return false;
    while (pos < eps.size()) {
        next_line(line);
        if (line.empty() || line[0] != '%') break;
        out.append(line, 1, std::string::npos);
        if (line.back() == '!') break;
    }
    return true;
}

std::string mtef_write_attributes(const std::array<std::optional<long long>, 9>& values) {
    bool any = false;
    for (const auto& value : values) any = any || value.has_value();
    if (!any) return {};
    std::string list = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) list += ",";
        if (!values[i]) continue;
        list += i == mtef_direct::kColor ? std::to_string(static_cast<unsigned long long>(*values[i]))
                                         : std::to_string(*values[i]);
    }
    return list + "]";
}

std::string mtef_write_information() {
    std::string text;
    for (const char* line : {"\\INFORMATION", "{", "\\TITLE(Quorvelix Document)", "\\VERSION(2, 0, 0)",
                             "\\DATE(11, 21, 2002)", "\\EXPLAIN()", "}"})
        text += std::string(line) + kLineEnd;
    return text;
}

std::string mtef_write_settings(const std::vector<std::string>& fonts) {
    std::string text = std::string("\\SETTING") + kLineEnd + "{" + kLineEnd;
    char number[32];
    for (int i = 0; i < kStyleCount; ++i) {
        const ceqn_style* style = ceqn_default_style(i);
        mystring name = style->name;
        text += "\\STYLE(" + std::to_string(i) + "," + std::string(name.c_str()) + ", " + std::to_string(style->value) +
                ")" + kLineEnd;
    }
    const auto length_line = [&](const char* keyword, int i, const cunit* length) {
        std::snprintf(number, sizeof number, "%3.3g", static_cast<double>(length->value));
        text += std::string(keyword) + std::to_string(i) + "," + std::to_string(length->unit) + "," + number + ")" +
                kLineEnd;
    };
    for (int i = 0; i < kSizeCount; ++i) length_line("\\SIZE(", i, ceqn_default_size(i));
    for (int i = 0; i < kSpacingCount; ++i) length_line("\\SPACING(", i, ceqn_default_spacing(i));
    text += std::string("\\ROOT(0.05,0.6,0.15,0.23,0.085)") + kLineEnd;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        text += "\\FONT(" + std::to_string(i) + "," + fonts[i] + ")" + kLineEnd;
    return text + "}" + kLineEnd;
}

bool mtef_extract_bracket(std::string_view text, std::string& out) {
    out.clear();
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) return false;
    const std::size_t close = text.find(']', open);
    if (close == std::string_view::npos) return false;
    out.assign(text.substr(open, close - open + 1));
    return true;
}

bool mtef_is_reserved_char(char c) {
    switch (c) {
        case '(':
        case ')':
        case ',':
        case '<':
        case '>':
        case '[':
        case '\\':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

bool mtef_write_integral_sign(std::string_view sign_text, int count, bool as_variable, bool contour, std::string& out) {
    if (count < 1 || count > 3) return false;
    out.clear();
    std::string list;
    mtef_extract_bracket(sign_text, list);
    if (as_variable)
        out = "\\V" + list + "(" + std::to_string(contour ? 2 : 1) + "," + std::to_string(count) + ")";
    else
        out = "\\I" + list + "(" + std::to_string(contour ? 1 : 0) + "," + std::to_string(count) + ")";
    return true;
}
