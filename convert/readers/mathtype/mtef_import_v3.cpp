// The direct MTEF import of versions 1 to 4: the records of that layout (the tag's low four bits the record type,
// its high four bits the options) and the 49 templates, written straight as QVF text. The layout is the one the
// MathType reader reads, as MathType and its Equation Editor write it: a character is 16 bits, a pile's tab stops
// follow its alignments, an embellishment has a list of its own, so that the two readers read the same bytes alike.
// Only the full, script and symbol size records change what is written (the size level of the attribute lists);
// rulers, fonts, explicit sizes and nudges leave no trace in the text.
#include "convert/readers/mathtype/mtef_import.h"
#include "convert/readers/mathtype/mtef_import_reader.h"
#include "convert/readers/mathtype/mtef_import_tables.h"
#include "convert/tables/ml_symbol_table.h"

namespace mtef_direct {

namespace {

enum Record3 : int {
    kEnd3 = 0,
    kLine3 = 1,
    kChar3 = 2,
    kTmpl3 = 3,
    kPile3 = 4,
    kMatrix3 = 5,
    kEmbell3 = 6,
    kRuler3 = 7,
    kFont3 = 8,
    kSize3 = 9,
    kFull3 = 10,
    kSubSym3 = 14,
};

constexpr int kOptionNudge = 0x8;
constexpr int kOptionRuler = 0x2;
constexpr int kOptionEmbell = 0x2;
constexpr int kOptionNoStyle = 0x1;
constexpr int kNullLine = 1;
constexpr int kSelectorCount = 49;
constexpr int kMaxVariation = 10;
// The longest font name a FONT record may carry.
constexpr std::size_t kMaxFontName = 250;

enum Typeface3 : int {
    kFnText = 1,
    kFnFunction = 2,
    kFnVariable = 3,
    kFnLcGreek = 4,
    kFnUcGreek = 5,
    kFnSymbol = 6,
    kFnVector = 7,
    kFnNumber = 8,
    kFnMtExtra = 11,
    kFnExpand = 22,
    kFnMarker = 23,
    kFnSpace = 24,
};

// Embellishment codes and the accent each becomes: "\A(kind,code)".
struct Embellishment3 {
    int code;
    int kind;
    int accent;
};
constexpr Embellishment3 kEmbellishments[] = {
    {2, 2, 8},  {3, 2, 9},  {4, 2, 10}, {5, 1, 5},  {6, 1, 6},  {7, 0, 16}, {8, 2, 4},
    {9, 2, 12}, {10, 4, 0}, {11, 2, 3}, {16, 4, 1}, {17, 2, 2}, {18, 1, 7}, {20, 2, 13},
};

// Spaces of typeface 24: the character's value and the space code.
constexpr std::pair<int, int> kSpaces[] = {{1, 0}, {2, 1}, {4, 7}, {5, 6}, {8, 3}};

// The symbols of the big operators (selectors 29 to 38, two a symbol).
constexpr int kBigOperatorSymbols[] = {450, 389, 145, 86, 84};

std::string TemplateText(const std::string& head, const std::string& body) { return "\\T(" + head + "){" + body + "}"; }

class Import3 : public Reader {
public:
    explicit Import3(std::vector<std::uint8_t> data) : Reader(std::move(data)) {}

    bool Run(std::string& out) {
        // Versions 2 to 4 have platform, product, product version and subversion after the version byte.
        const int version = Byte();
        if (version != 1 && version != 101) Skip(4);
        std::string content;
        if (ReadList(content, 0) != 1) return false;
        out += DocumentText(content, {});
        return true;
    }

private:
    static int Type(int tag) { return tag & 0x0F; }

    // The attribute records in front of an object, then the object: 1 read, 0 the END of a list, -1 failure.
    int ReadObject(std::string& out) {
        while (!AtEnd() && Type(Peek()) >= kRuler3 && Type(Peek()) <= kSubSym3)
            if (!ReadAttribute(Type(Byte()))) return -1;
        if (AtEnd()) return -1;
        const int tag = Byte();
        const int options = tag >> 4;
        int result = -1;
        switch (Type(tag)) {
            case kEnd3:
                return 0;
            case kLine3:
                result = ReadLine(out, options);
                break;
            case kChar3:
                result = ReadChar(out, options);
                break;
            case kTmpl3:
                result = ReadTmpl(out, options);
                break;
            case kPile3:
                result = ReadPile(out, options);
                break;
            case kMatrix3:
                result = ReadMatrix(out, options);
                break;
            case kEmbell3:
                result = ReadEmbell(out, options);
                break;
            default:
                return -1;
        }
        return result < 0 || Past() ? -1 : 1;
    }

    // Objects up to the END that closes the list opened at list_depth.
    int ReadList(std::string& out, int list_depth) {
        for (;;) {
            const int result = ReadObject(out);
            if (result == 1) continue;
            return result == 0 && depth_ == list_depth ? 1 : -1;
        }
    }

    bool ReadAttribute(int type) {
        switch (type) {
            case kRuler3:
                Ruler();
                break;
            case kFont3: {
                Byte();
                Byte();
                // The name up to its zero byte; a longer name than any font has is no font record.
                std::size_t length = 0;
                for (;;) {
                    if (AtEnd()) return false;
                    if (Byte() == 0) break;
                    if (++length > kMaxFontName) return false;
                }
                break;
            }
            case kSize3:
                ReadSize();
                break;
            default:
                SetSizeKind(type - kFull3);
                break;
        }
        return !Past();
    }

    Attributes Level() const {
        Attributes list;
        list[kSizeLevel] = size_kind_;
        return list;
    }

    int ReadLine(std::string& out, int options) {
        if (options == kNullLine) return 1;
        if (!Enter()) return -1;
        LineHead(options);
        out += "\\B" + mtef_write_attributes(Level()) + "{";
        if (!AtEnd() && Type(Peek()) == kEnd3) {
            Byte();
        } else if (ReadList(out, depth_) != 1) {
            return -1;
        }
        out += "}";
        --depth_;
        return 1;
    }

    // A symbol of a map by the character's font position, or, for a 16-bit character, by its code point. A position
    // the map leaves out (the equals sign of the symbol typeface) is looked up in the converter's symbol table, as
    // the MathType reader looks it up, rather than dropped without a word.
    static int Symbol(mtef_map map, int typeface, int code) {
        int id = code < 0x100 ? mtef_char_map(map, code) : -1;
        if (id < 0 && code < 0x100) id = cml_symbol_id_by_mtef3(typeface, code);
        if (id < 0) id = cml_symbol_id_by_mtef5(typeface, static_cast<std::uint16_t>(code));
        return id >= 0 || code < 0x80 ? id : cml_symbol_id_by_unicode(code);
    }

    int ReadChar(std::string& out, int options) {
        if ((options & kOptionNudge) != 0) Nudge();
        const int typeface = Byte() - 128;
        const int code = Word();
        if (Past()) return -1;
        Attributes list = Level();
        const auto styled = [&](int style) {
            if ((options & kOptionNoStyle) == 0) list[kStyle] = style;
            return CharacterText(code, mtef_write_attributes(list));
        };
        const auto symbol = [&](mtef_map map) {
            const int id = Symbol(map, typeface, code);
            return id < 0 ? std::string() : "\\S" + mtef_write_attributes(list) + "(" + Number(id) + ")";
        };
        std::string text;
        switch (typeface) {
            case kFnText:
                text = styled(7);
                break;
            case kFnFunction:
                text = styled(1);
                break;
            case kFnVariable:
                text = styled(2);
                break;
            case kFnNumber:
                text = styled(6);
                break;
            case kFnVector:
                text = styled(5);
                break;
            case kFnLcGreek:
            case kFnUcGreek:
                text = symbol(mtef_map::greek);
                break;
            case kFnSymbol:
            case kFnMtExtra:
                text = symbol(mtef_map::symbol3);
                break;
            case kFnExpand: {
                // A fence or arrow this import has no stretchy symbol for cannot be left out.
                const int stretchy = code < 0x100 ? mtef_char_map(mtef_map::expand, code) : -1;
                if (stretchy < 0) return -1;
                text = "\\V(" + Number(stretchy) + ")";
                break;
            }
            case kFnMarker:
                text = "&";
                break;
            case kFnSpace:
                for (const auto& [value, space] : kSpaces)
                    if (value == code) text = "\\SP(" + Number(space) + ")";
                break;
            default:
                // A font the data names itself holds the character by its whole code, as the MathType reader takes
                // it: a symbol the code page lacks (pi in the Symbol font) is that symbol.
                if (typeface <= 0) {
                    const int id = UnicodeSymbol(code);
                    text = id >= 0 ? "\\S" + mtef_write_attributes(list) + "(" + Number(id) + ")"
                                   : CharacterText(code, mtef_write_attributes(list));
                }
                break;
        }
        if ((options & kOptionEmbell) != 0) {
            // Each embellishment goes around the text before it. The list is read also for a character that
            // is left out, so that its records are not taken for objects of the list around it.
            const bool left_out = text.empty();
            std::string scratch;
            for (;;) {
                const int result = ReadObject(scratch);
                if (result < 0) return -1;
                if (result == 0) break;
                if (scratch.rfind("\\A", 0) == 0) {
                    if (!left_out) text = Embellish(scratch, text);
                    scratch.clear();
                }
            }
        }
        out += text;
        return 1;
    }

    int ReadTmpl(std::string& out, int options) {
        const int before = depth_;
        if (!Enter()) return -1;
        if ((options & kOptionNudge) != 0) Nudge();
        const int selector = Byte();
        const int variation = Signed(Byte());
        const int template_options = Byte();
        if (Past() || selector >= kSelectorCount || variation > kMaxVariation) return -1;
        // A template whose slots cannot be read, or whose variation has no form, fails the import.
        if (Template(out, selector, variation, template_options) != 1) return -1;
        // Objects after those the selector reads are passed over up to the template's END.
        for (;;) {
            std::string rest;
            const int result = ReadObject(rest);
            if (result < 0) return -1;
            if (result == 0) break;
        }
        depth_ = before;
        return 1;
    }

    int ReadPile(std::string& out, int options) {
        if (!Enter()) return -1;
        if ((options & kOptionNudge) != 0) Nudge();
        const int h = Byte(), v = Byte();
        if ((options & kOptionRuler) != 0) RulerRecord();
        const int hh = h == 2 ? 1 : h == 3 ? 2 : h == 4 ? 3 : h == 5 ? 5 : 0;
        const int vv = v == 0 ? 1 : v == 2 ? 2 : 0;
        out += "\\M" + mtef_write_attributes(Level()) + "(" + Number(hh) + "," + Number(vv) + "){";
        if (ReadList(out, depth_) != 1) return -1;
        out += "}";
        --depth_;
        return 1;
    }

    int ReadMatrix(std::string& out, int options) {
        if (!Enter()) return -1;
        if ((options & kOptionNudge) != 0) Nudge();
        Byte();
        const int h = Signed(Byte()), v = Signed(Byte());
        const int rows = Signed(Byte()), columns = Signed(Byte());
        // The grid holds 32 x 32 cells: a larger (or negative) count is no matrix this import writes.
        if (rows <= 0 || columns <= 0 || rows > kMaxGrid || columns > kMaxGrid) return -1;
        const std::vector<int> row_lines = Partitions(rows);
        const std::vector<int> column_lines = Partitions(columns);
        std::vector<std::string> cells(static_cast<std::size_t>(rows * columns));
        for (std::string& cell : cells)
            if (ReadObject(cell) != 1) return -1;
        std::string closing;
        if (ReadObject(closing) < 0) return -1;
        out += MatrixText(rows, columns, h, v, row_lines, column_lines, cells);
        --depth_;
        return 1;
    }

    int ReadEmbell(std::string& out, int options) {
        if (!Enter()) return -1;
        if ((options & kOptionNudge) != 0) Nudge();
        const int code = Byte();
        // The embellishment's own list, ended by an END record (the Equation Editor writes it empty), comes before
        // the END of the character's list.
        for (;;) {
            std::string ignored;
            const int result = ReadObject(ignored);
            if (result < 0) return -1;
            if (result == 0) break;
        }
        --depth_;
        for (const Embellishment3& form : kEmbellishments)
            if (form.code == code)
                out += "\\A(" + Number(form.kind) + "," + Number(form.accent) + "){" + kPlaceholder + "}";
        return 1;
    }

    int Template(std::string& out, int selector, int variation, int template_options);
};

int Import3::Template(std::string& out, int selector, int variation, int template_options) {
    std::vector<std::string> s;
    const auto slots = [&](int n) {
        for (int i = 0; i < n; ++i) {
            s.emplace_back();
            if (ReadObject(s.back()) != 1) return false;
        }
        return true;
    };
    // A slot that stands for one of the template's boxes: an empty slot is an empty box.
    const auto b = [&](std::size_t i) { return Box(s[i]); };
    const int bits = variation & 0x3;
    // The sign of an integral template, from its last slot: the stretchy integral when bit 0 of the template's
    // options is set, the integral element otherwise.
    const auto sign = [&](int count, bool contour) {
        std::string text;
        mtef_write_integral_sign(s.back(), count, (template_options & 0x1) != 0, contour, text);
        return text;
    };
    if (selector <= 5) {
        // Angle brackets, parentheses, braces, brackets, bars, double bars: both fences, the left or the right.
        if (bits == 3) return -1;
        if (!slots(bits == 0 ? 3 : 2)) return -1;
        out += TemplateText(bits == 0   ? "0,0"
                            : bits == 1 ? "1,0"
                                        : "2,0",
                            bits == 0 ? b(0) + s[1] + s[2] : b(0) + s[1]);
        return 1;
    }
    if (selector <= 12) {
        // Floor, ceiling and the mixed brackets always have both fences.
        if (!slots(3)) return -1;
        out += TemplateText("0,0", b(0) + s[1] + s[2]);
        return 1;
    }
    if (selector >= 29 && selector <= 38) {
        if (!slots(4)) return -1;
        const std::string op = "\\L" + Bracket(s[3]) + "(" + Number(kBigOperatorSymbols[(selector - 29) / 2]) + ",1)";
        if ((selector - 29) % 2 == 1) {
            // Limits placed as for an integral.
            out += (variation & 0x1) == 0 ? TemplateText("36", b(0) + b(1) + op)
                                          : TemplateText("37", b(0) + b(1) + b(2) + op);
            return 1;
        }
        if (bits == 3) return -1;
        out += bits == 0   ? TemplateText("38", b(0) + b(1) + op)
               : bits == 1 ? TemplateText("39", b(0) + b(1) + b(2) + op)
                           : TemplateText("35", b(0) + op);
        return 1;
    }
    switch (selector) {
        case 13:
            if (!slots(2)) return -1;
            // A square root writes what its index slot holds in front of it.
            out += (variation & 0x1) == 0 ? s[1] + TemplateText("11,0", b(0) + "\\V(0)")
                                          : TemplateText("12,0", b(0) + b(1) + "\\V(0)");
            return 1;
        case 14:
            if (!slots(2)) return -1;
            out += TemplateText((variation & 0x1) == 0 ? "6" : "7", b(1) + b(0) + "\\V(23)");
            return 1;
        case 15:
        case 44: {
            if (bits == 3) return -1;
            if (!slots(2)) return -1;
            const bool pre = selector == 44;
            out += bits == 0   ? TemplateText(pre ? "20" : "17", b(1))
                   : bits == 1 ? TemplateText(pre ? "19" : "16", b(0))
                               : TemplateText(pre ? "18" : "15", b(0) + b(1));
            return 1;
        }
        case 16:
        case 17:
            if (!slots(1)) return -1;
            out += TemplateText(selector == 16 ? "45" : "46", b(0) + Stretchy("", (variation & 0x1) != 0 ? 25 : 23));
            return 1;
        case 18:
        case 19:
        case 20:
            // The arrow's direction comes with its character in the second slot.
            if (!slots(2)) return -1;
            out += TemplateText((variation & 0x1) == 0 ? "42" : "41", b(0) + s[1]);
            return 1;
        case 21: {
            if ((variation & 0x7) > 4) return -1;
            if (!slots(4)) return -1;
            static constexpr const char* kCodes[] = {"30", "31", "32", "30", "31"};
            const int form = variation & 0x7;
            const std::string limits = form == 0 || form == 3 ? b(0) : form == 2 ? b(0) + b(1) + b(2) : b(0) + b(1);
            out += TemplateText(kCodes[form], limits + sign(1, form >= 3));
            return 1;
        }
        case 22:
        case 23: {
            const int count = selector == 22 ? 2 : 3;
            if (!slots(3 + count)) return -1;
            out += TemplateText(bits % 2 == 0 ? "30" : "31",
                                (bits % 2 == 0 ? b(0) : b(0) + b(1)) + sign(count, bits >= 2));
            return 1;
        }
        case 24:
            if (bits == 3) return -1;
            if (!slots(4)) return -1;
            out += bits == 0 ? TemplateText("34", b(0) + b(1) + b(2) + sign(1, false))
                             : TemplateText("33", b(0) + b(1) + sign(1, bits == 2));
            return 1;
        case 25:
        case 26: {
            const int count = selector == 25 ? 2 : 3;
            if (!slots(3 + count)) return -1;
            out += TemplateText("33", b(0) + b(1) + sign(count, (variation & 0x1) == 0));
            return 1;
        }
        case 27:
        case 28:
            if (!slots(3)) return -1;
            out += TemplateText(selector == 27 ? "3" : "4", b(0) + b(1) + s[2]);
            return 1;
        case 39:
            if (bits == 3) return -1;
            if (!slots(3)) return -1;
            out += bits == 0   ? TemplateText("23", b(0) + b(2))
                   : bits == 1 ? TemplateText("22", b(0) + b(1))
                               : TemplateText("21", b(0) + b(1) + b(2));
            return 1;
        case 40:
            if (!slots(2)) return -1;
            out += (variation & 0x1) == 0 ? TemplateText("14", b(0) + b(1) + "\\V(32)")
                                          : TemplateText("13", b(0) + "\\V(32)");
            return 1;
        case 41:
            if (bits == 3) return -1;
            if (!slots(2)) return -1;
            out += TemplateText(bits == 0 ? "8" : bits == 1 ? "10" : "9", b(0) + b(1) + "\\V(21)");
            return 1;
        case 42:
        case 43: {
            // The first slot (the operator's own sign) is read and left out.
            if (bits == 3) return -1;
            if (!slots(4)) return -1;
            const int base = selector == 42 ? 24 : 27;
            out += bits == 0   ? TemplateText(Number(base + 2), b(3) + b(2))
                   : bits == 1 ? TemplateText(Number(base + 1), b(3) + b(1))
                               : TemplateText(Number(base), b(3) + b(1) + b(2));
            return 1;
        }
        case 45:
            if (bits == 3) return -1;
            if (bits == 0) {
                if (!slots(5)) return -1;
                out += TemplateText("0,0", "\\B{" + TemplateText("5", b(0) + b(1) + s[3]) + "}" + s[2] + s[4]);
            } else {
                if (!slots(4)) return -1;
                out += TemplateText("0,0", (bits == 1 ? b(0) : b(1)) + s[2] + s[3]);
            }
            return 1;
        case 46:
        case 47:
            if (bits == 3) return -1;
            if (!slots(1)) return -1;
            out += TemplateText(selector == 46 ? "43" : "44", b(0) + Stretchy("", 29 + bits));
            return 1;
        default:
            // 48: the arc over, whatever the variation.
            if (!slots(1)) return -1;
            out += TemplateText("46", b(0) + "\\V(19)");
            return 1;
    }
}

}  // namespace

bool ImportVersion3(std::vector<std::uint8_t> data, std::string& out) {
    Import3 import(std::move(data));
    return import.Run(out);
}

}  // namespace mtef_direct
