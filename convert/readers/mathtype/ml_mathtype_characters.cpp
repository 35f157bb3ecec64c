// Characters and embellishments of both MTEF layouts: by typeface and code a character becomes a character, a
// Unicode character, a symbol, a space, an alignment mark or nothing (with a warning); embellishments become
// accents and arrows nested around it.
#include "convert/readers/mathtype/ml_mathtype.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <memory>
#include <unordered_map>

namespace mtef_characters {

enum Typeface : int {
    kFnNone = 0,
    kFnText = 1,
    kFnFunction = 2,
    kFnVariable = 3,
    kFnLcGreek = 4,
    kFnUcGreek = 5,
    kFnSymbol = 6,
    kFnVector = 7,
    kFnNumber = 8,
    kFnUser1 = 9,
    kFnUser2 = 10,
    kFnMtExtra = 11,
    kFnTextFe = 12,
    kFnExpand = 22,
    kFnMarker = 23,
    kFnSpace = 24,
};

constexpr int kOptionNudge = 0x08;
constexpr int kEmbellRecord = 6;
constexpr int kEndRecord = 0;
constexpr int kCharEmbell5 = 0x01;
constexpr int kCharPosition8 = 0x04;
constexpr int kCharPosition16 = 0x10;
constexpr int kCharNoCode = 0x20;
constexpr int kCharEmbell3 = 0x2;
constexpr int kCharAutoStyle3 = 0x1;
constexpr int kDagger = 0x2020;
constexpr int kDaggerSymbol = 154;
constexpr int kSubsetSymbol = 437;
constexpr int kStruckSubsetPosition = 0xCB;
constexpr int kDigitTwoPosition = 0x32;
constexpr int kCodePageStyle = 7;
constexpr int kAccentThrough = 4;
constexpr int kAccentOver = 2;
constexpr int kAccentPrime = 1;
constexpr int kAccentReversedPrime = 0;
constexpr int kOverKind = 44;
constexpr int kUnderKind = 43;

struct SpaceCode {
    int code;
    int space;
};
constexpr SpaceCode kSpaces5[] = {{0xEF01, 0}, {0xEF02, 7}, {0xEF04, 3}, {0xEF05, 6}, {0xEF08, 1}};
constexpr SpaceCode kSpaces3[] = {{1, 0}, {2, 1}, {4, 7}, {5, 6}, {8, 3}};

struct Letter {
    int code;
    char letter;
};
constexpr Letter kDoubleStruck[] = {{0x2102, 'C'}, {0x2115, 'N'}, {0x211A, 'Q'}, {0x211D, 'R'}, {0x2124, 'Z'}};

// What an embellishment code becomes: an accent (kind, code), an over or under arrow (stretchy code), or nothing.
struct Embellishment {
    int node;  // 0 nothing, 1 accent, 2 over arrow, 3 under arrow
    int kind;
    int code;
};
constexpr Embellishment kEmbellishments[] = {
    {0, 0, 0},                      // 0
    {0, 0, 0},                      // 1
    {1, kAccentOver, 8},            // 2 dot
    {1, kAccentOver, 9},            // 3 two dots
    {1, kAccentOver, 10},           // 4 three dots
    {1, kAccentPrime, 5},           // 5 prime
    {1, kAccentPrime, 6},           // 6 double prime
    {1, kAccentReversedPrime, 16},  // 7 reversed prime
    {1, kAccentOver, 4},            // 8 tilde
    {1, kAccentOver, 12},           // 9 hat
    {1, kAccentThrough, 0},         // 10 slash through
    {1, kAccentOver, 3},            // 11 right arrow
    {2, 0, 29},                     // 12 left arrow
    {2, 0, 31},                     // 13 double arrow
    {2, 0, 53},                     // 14 right harpoon
    {2, 0, 51},                     // 15 left harpoon
    {1, kAccentThrough, 1},         // 16 bar through the middle
    {1, kAccentOver, 2},            // 17 bar over
    {1, kAccentPrime, 7},           // 18 triple prime
    {1, kAccentOver, 25},           // 19 arc opening downward (version 5 only)
    {1, kAccentOver, 13},           // 20 arc opening upward
    {1, kAccentThrough, 18},        // 21 double slash
    {1, kAccentThrough, 0},         // 22 rising slash
    {1, kAccentThrough, 17},        // 23 falling slash
    {0, 0, 0},                      // 24
    {0, 0, 0},                      // 25
    {0, 0, 0},                      // 26
    {0, 0, 0},                      // 27
    {0, 0, 0},                      // 28
    {0, 0, 0},                      // 29
    {0, 0, 0},                      // 30
    {0, 0, 0},                      // 31
    {0, 0, 0},                      // 32
    {3, 0, 30},                     // 33 right arrow under
    {3, 0, 29},                     // 34 left arrow under
    {3, 0, 31},                     // 35 double arrow under
    {3, 0, 54},                     // 36 right harpoon under
    {3, 0, 52},                     // 37 left harpoon under
};
constexpr int kArcDown = 19;

// The symbol of a version 5 character in a symbol typeface, -1 for none. The tables are searched row by row, and
// an equation names the same few symbols again and again: the answers are kept per thread.
int SymbolOfCharacter5(int typeface, int code, int position) {
    thread_local std::unordered_map<std::uint64_t, int> known;
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint8_t>(typeface)) << 48 |
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(code + 1)) << 16 |
                              static_cast<std::uint64_t>(static_cast<std::uint16_t>(position + 1));
    if (const auto found = known.find(key); found != known.end()) return found->second;
    int id = position >= 0 ? cml_symbol_id_by_mtef3(typeface, position) : -1;
    if (id < 0 && code >= 0) id = cml_symbol_id_by_mtef5(typeface, static_cast<std::uint16_t>(code));
    if (id < 0 && code >= 0x80) id = cml_symbol_id_by_unicode(code);
    // A table of every character is no table: the memory stays bounded whatever the data names.
    if (known.size() < 4096) known.emplace(key, id);
    return id;
}

void Style(CMlAttribute& attribute, int style) {
    attribute.present = true;
    attribute.style = style;
}

bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace mtef_characters

using namespace mtef_characters;

// ---------------------------------------------------------------------------------------------------------------
// Symbol and character nodes

bool CMlMathType::CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlSymbol* symbol = parent->AddChild(std::make_unique<CMlSymbol>(id, 0));
    // A symbol takes the formatting of its own style: of the character's it keeps what the records gave.
    symbol->attribute = attribute;
    symbol->attribute.style = CMlAttribute::kUnset;
    return true;
}

bool CMlMathType::CreateCharacter(int code, const CMlAttribute& attribute, CMlTemplate* parent) {
    // A character is made from its code point: the code's bytes are no text in any locale.
    if (code == '=' || code == '+' || code == '-') {
        CMlSymbol* symbol =
            parent->AddChild(std::make_unique<CMlSymbol>(cml_symbol_id_by_operator(std::string(1, char(code))), 0));
        symbol->attribute = attribute;
        symbol->attribute.style = CMlAttribute::kUnset;
        return true;
    }
    if (code >= 0x20 && code < 0x7F) {
        CMlCharacter* character = parent->AddChild(std::make_unique<CMlCharacter>(std::string(1, char(code)), 0, 0));
        character->attribute = attribute;
        return true;
    }
    if (code >= 0x80 && code <= 0xFFFF) {
        if (const int symbol = cml_symbol_id_by_unicode(code); symbol >= 0)
            return CreateSymbol(symbol, attribute, parent);
        CMlUnicode* character = parent->AddChild(std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0));
        character->attribute = attribute;
        return true;
    }
    Warn("Character");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Characters

int CMlMathType::ReadCharacter(int options, CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    CMlAttribute working = attribute;
    if ((options & kOptionNudge) != 0) ReadNudge(working.nudge_x, working.nudge_y);
    const int typeface = ReadByte() - 128;
    int code = -1;
    int position = -1;
    bool embellished = false;
    if (v5_) {
        if ((options & kCharNoCode) == 0) code = ReadWord();
        if ((options & kCharPosition8) != 0) {
            position = ReadByte();
        } else if ((options & kCharPosition16) != 0) {
            ReadWord();
        }
        embellished = (options & kCharEmbell5) != 0;
    } else {
        code = ReadWord();
        embellished = (options & kCharEmbell3) != 0;
    }
    if (PastEnd()) {
        Fail(kIllegalFormat, v5_ ? "CMlMathType::Read_v5_char" : "CMlMathType::Read_v3_char");
        return -1;
    }
    if (!build || parent == nullptr) return embellished ? SkipEmbellList() : 1;
    CMlTemplate* box = parent;
    if (embellished) {
        box = ReadEmbellList(working, parent, true);
        if (box == nullptr) return -1;
    }
    const int result = v5_ ? MakeCharacter5(typeface, code, position, working, box)
                           : MakeCharacter3(typeface, code, options, working, box);
    if (result < 0) return -1;
    return embellished ? SkipEmbellList() : 1;
}

int CMlMathType::MakeCharacter5(int typeface, int code, int position, CMlAttribute attribute, CMlTemplate* parent) {
    const int platform = Platform(), version = Version();
    const auto code_page = [&]() { return code >= 0 && cml_codepage_byte(code, platform, version) != 0; };
    const auto unicode = [&]() {
        attribute.present = true;
        attribute.style = kCodePageStyle;
        CMlUnicode* character = parent->AddChild(std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0));
        character->attribute = attribute;
        frame_.GetPreference()->SetTextFont();
        return 1;
    };
    const auto symbol = [&]() {
        // The font position names the symbol; data without one (the position is optional) names it by its
        // MathType code, which is the character's Unicode value.
        const int id = SymbolOfCharacter5(typeface, code, position);
        if (id >= 0) return CreateSymbol(id, attribute, parent) ? 1 : -1;
        if (code >= 0x20 && code < 0x7F) return CreateCharacter(code, attribute, parent) ? 1 : -1;
        Warn("Symbol");
        return 1;
    };
    if (typeface < 0) {
        if (code >= 0x20 && code <= 0x7F) return CreateCharacter(code, attribute, parent) ? 1 : -1;
        if (position >= 0x20 && position <= 0x7F) {
            if (IsAsciiLetter(position) && ((platform == 0 && version >= 372) || (platform != 0 && version >= 585)) &&
                typeface >= -3)
                Style(attribute, typeface == -1   ? CMlAttribute::kStyleDoubleStruck
                                 : typeface == -2 ? CMlAttribute::kStyleScript
                                                  : CMlAttribute::kStyleFraktur);
            return CreateCharacter(position, attribute, parent) ? 1 : -1;
        }
        if (code_page()) return unicode();
        return CreateCharacter(code, attribute, parent) ? 1 : -1;
    }
    switch (typeface) {
        case kFnNone:
            Fail(kIllegalFormat, "CMlMathType::Read_v5_char: a character of typeface 0, which names no typeface");
            return -1;
        case kFnText:
        case kFnFunction:
        case kFnVariable:
        case kFnVector: {
            if (code == kDagger) return CreateSymbol(kDaggerSymbol, attribute, parent) ? 1 : -1;
            if (code_page()) return unicode();
            if (typeface != kFnVariable) Style(attribute, typeface == kFnText ? 7 : typeface == kFnFunction ? 1 : 5);
            return CreateCharacter(code, attribute, parent) ? 1 : -1;
        }
        case kFnLcGreek:
        case kFnUcGreek:
            return symbol();
        case kFnSymbol: {
            if (position == kStruckSubsetPosition) {
                CMlAccent* struck = parent->AddChild(std::make_unique<CMlAccent>(kAccentThrough, 0, -1));
                struck->attribute = attribute;
                return CreateSymbol(kSubsetSymbol, attribute, struck->box) ? 1 : -1;
            }
            if (position == kDigitTwoPosition) return CreateCharacter('2', attribute, parent) ? 1 : -1;
            return symbol();
        }
        case kFnNumber:
            return CreateCharacter(code, attribute, parent) ? 1 : -1;
        case kFnUser1:
        case kFnUser2:
            Style(attribute, typeface == kFnUser1 ? 8 : 9);
            return CreateCharacter(code, attribute, parent) ? 1 : -1;
        case kFnMtExtra: {
            for (const Letter& letter : kDoubleStruck)
                if (letter.code == code) return CreateCharacter(letter.letter, attribute, parent) ? 1 : -1;
            return symbol();
        }
        case kFnMarker: {
            CMlAlign* mark = parent->AddChild(std::make_unique<CMlAlign>());
            mark->attribute = attribute;
            return 1;
        }
        case kFnSpace: {
            for (const SpaceCode& space : kSpaces5) {
                if (space.code != code) continue;
                parent->AddChild(std::make_unique<CMlSpace>(space.space))->attribute = attribute;
                return 1;
            }
            Warn("Space");
            return 1;
        }
        default:
            Warn("Character");
            return 1;
    }
}

int CMlMathType::MakeCharacter3(int typeface, int code, int options, CMlAttribute attribute, CMlTemplate* parent) {
    const int low = code & 0xFF;
    const auto symbol = [&]() {
        // A character of one byte is the symbol's position in its typeface's font; a wider one its code point.
        int id = code < 0x100 ? cml_symbol_id_by_mtef3(typeface, code) : -1;
        if (id < 0) id = cml_symbol_id_by_mtef5(typeface, static_cast<std::uint16_t>(code));
        if (id < 0 && code >= 0x80) id = cml_symbol_id_by_unicode(code);
        if (id >= 0) return CreateSymbol(id, attribute, parent) ? 1 : -1;
        if (code >= 0x20 && code < 0x7F) return CreateCharacter(code, attribute, parent) ? 1 : -1;
        Warn("Symbol");
        return 1;
    };
    // A font the data names itself (a FONT record's, "Symbol" or any other) holds the character by its whole 16-bit
    // code, as every typeface of this layout does: pi in the Symbol font is U+03C0, whose low byte is a capital A
    // with a grave accent.
    if (typeface <= 0) return CreateCharacter(code, attribute, parent) ? 1 : -1;
    switch (typeface) {
        case kFnText:
        case kFnFunction:
        case kFnVariable:
        case kFnNumber:
            if ((options & kCharAutoStyle3) == 0 && typeface != kFnVariable)
                Style(attribute, typeface == kFnText ? 7 : typeface == kFnFunction ? 1 : 6);
            return CreateCharacter(code < 0x80 ? low : code, attribute, parent) ? 1 : -1;
        case kFnLcGreek:
        case kFnUcGreek:
        case kFnSymbol:
            return symbol();
        case kFnVector:
            Style(attribute, 5);
            if (low == 0xC1) return CreateCharacter('p', attribute, parent) ? 1 : -1;
            if (code >= 0x20 && code < 0x7F) return CreateCharacter(code, attribute, parent) ? 1 : -1;
            Warn("Vector");
            return 1;
        case kFnUser1:
        case kFnUser2:
            Style(attribute, typeface == kFnUser1 ? 8 : 9);
            return CreateCharacter(code < 0x80 ? low : code, attribute, parent) ? 1 : -1;
        case kFnMtExtra:
            return symbol();
        case kFnTextFe:
            return 1;
        case kFnExpand:
            if (cml_codepage_byte(code, Platform(), Version()) != 0) {
                Style(attribute, kCodePageStyle);
                parent->AddChild(std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0))->attribute =
                    attribute;
                frame_.GetPreference()->SetTextFont();
                return 1;
            }
            Warn("Unicode");
            return 1;
        case kFnMarker:
            parent->AddChild(std::make_unique<CMlAlign>())->attribute = attribute;
            return 1;
        case kFnSpace:
            for (const SpaceCode& space : kSpaces3) {
                if (space.code != code) continue;
                parent->AddChild(std::make_unique<CMlSpace>(space.space))->attribute = attribute;
                return 1;
            }
            Warn("Space");
            return 1;
        default:
            Warn("Character");
            return 1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Embellishments

int CMlMathType::ReadEmbell(int options, const CMlAttribute& attribute, CMlTemplate* parent, bool build,
                            bool placeholder) {
    if (!Enter(v5_ ? "CMlMathType::Read_v5_embell" : "CMlMathType::Read_v3_embell")) return -1;
    CMlAttribute working = attribute;
    if ((options & kOptionNudge) != 0) ReadNudge(working.nudge_x, working.nudge_y);
    const int code = ReadByte();
    // In versions 1 to 4 an embellishment is followed by a list of its own, ended by an END record, which the
    // Equation Editor writes empty: a tilde over x is "06 08 00", and the END of the character's list follows.
    // Taken for the character's, the list's END ended the line around the character, and what came after it
    // (the character's own subscript) fell into the next slot of the template around.
    if (!v5_) {
        for (;;) {
            CMlAttribute ignored = working;
            const int result = ReadElement(ignored, nullptr, false);
            if (result < 0) return -1;
            if (result == 0) break;
        }
    }
    Leave();
    if (!build || parent == nullptr) return 1;
    const bool known = code >= 0 && code < static_cast<int>(std::size(kEmbellishments)) &&
                       kEmbellishments[code].node != 0 && (v5_ || code != kArcDown);
    if (!known) {
        Warn("Over equation");
        return 1;
    }
    const Embellishment& embellishment = kEmbellishments[code];
    CMlTemplate* box = nullptr;
    if (embellishment.node == 1) {
        CMlAccent* accent = parent->AddChild(std::make_unique<CMlAccent>(embellishment.kind, embellishment.code, -1));
        accent->attribute = working;
        box = accent->box;
    } else {
        const bool over = embellishment.node == 2;
        const bool available = over ? cml_has_over_arrow_form(embellishment.code, Platform(), Version())
                                    : cml_has_arrow_form(embellishment.code, Platform(), Version());
        if (!available) {
            Warn(over ? "Overarrow" : "Underarrow");
            return 1;
        }
        CMlUnderOver* arrow =
            parent->AddChild(std::make_unique<CMlUnderOver>(over ? kOverKind : kUnderKind, embellishment.code));
        arrow->attribute = working;
        box = arrow->content_box;
    }
    if (placeholder) return CreateCharacter('%', CMlAttribute(), box) ? 1 : -1;
    return 1;
}

CMlTemplate* CMlMathType::ReadEmbellList(const CMlAttribute& attribute, CMlTemplate* parent, bool build) {
    const char* context =
        v5_ ? "CMlMathType::Read_v5_EmbellFromCharOption" : "CMlMathType::Read_v3_EmbellFromCharOption";
    const std::size_t start = position_;
    std::vector<std::size_t> embellishments;
    for (;;) {
        const std::size_t at = position_;
        CMlAttribute ignored = attribute;
        if (ReadAttributes(ignored) < 0) return nullptr;
        if (AtEnd()) {
            Fail(kIllegalFormat, context);
            return nullptr;
        }
        const int tag = PeekByte(0);
        if ((v5_ ? tag : tag & 0x0F) != kEmbellRecord) break;
        embellishments.push_back(at);
        ReadByte();
        const int options = v5_ ? ReadByte() : tag >> 4;
        if (ReadEmbell(options, attribute, nullptr, false, false) < 0) return nullptr;
    }
    // The first embellishment of the list sits right around the character, the last one outermost.
    CMlTemplate* box = parent;
    for (auto it = embellishments.rbegin(); it != embellishments.rend(); ++it) {
        position_ = *it;
        CMlAttribute own = attribute;
        if (ReadAttributes(own) < 0) return nullptr;
        const int tag = ReadByte();
        const int options = v5_ ? ReadByte() : tag >> 4;
        const std::size_t before = box->GetChildCount();
        if (ReadEmbell(options, own, box, build, false) < 0) return nullptr;
        if (box->GetChildCount() == before) continue;
        CMlBase* added = box->GetChild(box->GetChildCount() - 1);
        if (auto* accent = dynamic_cast<CMlAccent*>(added)) {
            box = accent->box;
        } else if (auto* arrow = dynamic_cast<CMlUnderOver*>(added)) {
            box = arrow->content_box;
        }
    }
    position_ = start;
    return box;
}

int CMlMathType::SkipEmbellList() {
    const char* context =
        v5_ ? "CMlMathType::Read_v5_EmbellFromCharOption" : "CMlMathType::Read_v3_EmbellFromCharOption";
    for (;;) {
        CMlAttribute ignored;
        if (ReadAttributes(ignored) < 0) return -1;
        if (AtEnd()) return FailRecord(kIllegalFormat, context);
        const int tag = ReadByte();
        const int type = v5_ ? tag : tag & 0x0F;
        if (type == kEndRecord) return 1;
        if (type != kEmbellRecord) return FailRecord(kIllegalFormat, context);
        const int options = v5_ ? ReadByte() : tag >> 4;
        if (ReadEmbell(options, CMlAttribute(), nullptr, false, false) < 0) return -1;
    }
}
