// The token elements of the MathML reader: identifiers, numbers, operators, texts, glyphs, spaces and string
// literals become characters, symbols, code-page characters and spaces, and an integral or large-operator sign
// becomes its template around the element after it.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_space_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/top/ml_preference.h"
#include "core/base/utf8.h"

#include <memory>
#include <optional>
#include <string_view>

namespace {

// Whether a token's text is a run of several italic letters of the mathematical alphanumeric block (the italic h
// standing as U+210E among them), as the writers put a product of italic letters for MathML Core.
bool IsItalicRun(const std::string& text) {
    // Each loop pass decodes one code point and counts it, the italic h included, because a
    // continue still runs the loop's increment; any malformed sequence makes the whole text not a
    // run.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        char32_t code = 0;
        const std::size_t length = utf8_decode(text, i, code);
        if (length == 0) return false;
        i += length;
        if (code == 0x210E) continue;
        // Only a letter in italic and not bold, in no named alphabet, whose plain base is ASCII
        // passes; an italic Greek letter, for example, ends the test with false.
        const auto look = cml_math_alphanumeric(code);
        if (!look || look->bold || !look->italic || look->alphabet != cml_alphabet::none || look->base > 0x7F)
            return false;
    }
    // An empty text gives a count of 0 and a single letter gives 1, so neither is a run; two
    // italic letters give 2.
    return count > 1;
}

// Codes up to this value are written as plain characters; anything above goes through the Unicode
// tables, and codes above kLastBmp cannot be held by a 16-bit CMlUnicode leaf.
constexpr unsigned int kLastAscii = 126;
constexpr unsigned int kLastBmp = 0xFFFF;

// Template codes of a sign without limits.
constexpr int kIntegralAlone = 30;
constexpr int kOperatorAlone = 35;

// Style slots the leaves are measured against.
constexpr int kSlotText = 0;
// kSlotText is also the fallback slot for a leaf that starts with neither a letter nor a digit,
// and for a symbol that is not Greek; kSlotCodePage is the whole attribute of a code-page
// character.
constexpr int kSlotCodePage = 7;

// Plain ASCII ranges, so the result never depends on the locale.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only these three values map to a letter style; any other value, "bold" or "italic" among them,
// gives kUnset and leaves the attribute alone.
int LetterStyle(const std::string& mathvariant) {
    if (mathvariant == "double-struck") return CMlAttribute::kStyleDoubleStruck;
    if (mathvariant == "script") return CMlAttribute::kStyleScript;
    if (mathvariant == "fraktur") return CMlAttribute::kStyleFraktur;
    return CMlAttribute::kUnset;
}

// A capital letter takes the letter style its "mathvariant" names.
CMlAttribute WithLetterStyle(const CMlAttribute& attribute, const std::string& text, const std::string& mathvariant) {
    CMlAttribute styled = attribute;
    const int style = LetterStyle(mathvariant);
    // Only the first byte is tested, so "Rx" under "script" styles the whole text. "R" under
    // "double-struck" gets kStyleDoubleStruck and is marked present, the flag NormalizeCharacter
    // and CreateSymbol test first.
    if (!text.empty() && IsUpper(text[0]) && style != CMlAttribute::kUnset) {
        styled.style = style;
        styled.present = true;
    }
    return styled;
}

// The code point of the UTF-8 sequence at i, and its length; a byte that starts no well-formed sequence stands
// for itself.
unsigned int DecodeAt(const std::string& text, std::size_t i, std::size_t& length) {
    // i must be inside the text. A byte such as a lone 0xE9 gives code 0xE9 and length 1, so a
    // caller's loop always moves forward.
    char32_t code = 0;
    length = utf8_decode(text, i, code);
    if (length != 0) return code;
    length = 1;
    return static_cast<unsigned char>(text[i]);
}

}  // namespace

// A single linear pass over fixed pairs: an unlisted code comes back unchanged, and a result is
// not looked up again.
unsigned int CMlMathML::MapUnicode(unsigned int code) {
    static constexpr std::pair<unsigned int, unsigned int> kMap[] = {
        {0x03B5, 0x025B}, {0x03F5, 0x025B}, {0x2127, 0x025B}, {0x03FC, 0x0131}, {0x2107, 0x0131}, {0x2129, 0x03B9},
        {0x212E, 0x2135}, {0x21C7, 0x03B5}, {0x220E, 0x25AA}, {0x2219, 0x00B7}, {0x22C6, 0x2605}, {0x2A00, 0x2299},
        {0x2A01, 0x2295}, {0x2A02, 0x2297}, {0x2A04, 0x228E}, {0x2A05, 0x2293}, {0x2A06, 0x2294},
    };
    for (const auto& [in, out] : kMap) {
        if (code == in) return out;
    }
    return code;
}

bool CMlMathML::ReadToken(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent,
                          const Lookahead& lookahead) {
    // The mathvariant is applied to the copy; the raw string is kept as well for the
    // capital-letter styles applied per text.
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    const std::string mathvariant = element.GetAttribute("mathvariant");
    // Only "mo" marks operator text, which lets a character with a symbol id become a symbol
    // before the code-page check in ReadHighCharacter.
    const bool operator_text = element.GetNodeName() == "mo";
    const CMlChildNodes children = ChildNodes(element);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const CMlXMLNode child = children[i];
        const int type = child.GetNodeType();
        // Text and CDATA children are read as text, entity references through the symbol table,
        // and any other node type is skipped; the first failure stops the token.
        if (type == CMlXMLNode::kText || type == CMlXMLNode::kCData) {
            if (!ReadTextNode(child, styled, parent, lookahead, mathvariant, operator_text)) return false;
        } else if (type == CMlXMLNode::kEntityReference) {
            const int id = cml_symbol_id_by_entity(child.GetNodeName());
            // A name the symbol table lacks keeps its place as a character the reader can see, reported.
            if (id < 0) cml_add_warning(kCmlCharacterReplaced, "&" + child.GetNodeName() + ";");
            // An unknown entity becomes a "?" character after the warning above.
            if (id < 0 ? !CreateCharacter("?", styled, parent) : !CreateSymbol(id, styled, parent)) return false;
        }
    }
    return true;
}

bool CMlMathML::ReadTextNode(const CMlXMLNode& node, const CMlAttribute& attribute, CMlTemplate* parent,
                             const Lookahead& lookahead, const std::string& mathvariant, bool operator_text) {
    // A purely ASCII value is trimmed and sent whole, so "sin" is one character node unless
    // CreateCharacter splits it on an operator byte; the item count grows by its byte count, and a
    // false from CountItems stops the read.
    if (!node.HasNonAsciiValue()) {
        const std::string text = TrimBlanks(node.GetNodeValue());
        if (text.empty()) return true;
        if (!CountItems(text.size())) return false;
        return CreateCharacter(text, WithLetterStyle(attribute, text, mathvariant), parent);
    }
    std::size_t position = 0;
    // In a run of italic letters an italic h is the Planck constant's character, where Unicode keeps it.
    const bool italic_run = IsItalicRun(node.GetNodeValue());
    // Letters of the block in one look make one run, as the same letters written plainly in one token do ("ac"
    // in italic letters is the product ac, one character node).
    std::string run;
    // The look and attribute of the run's first letter; they are only meaningful while run is
    // non-empty.
    cml_alphanumeric run_look;
    CMlAttribute run_attribute;
    // Emits the pending run as one character node and empties it; with nothing pending it succeeds
    // without adding anything.
    const auto flush = [&] {
        if (run.empty()) return true;
        const bool made = CreateCharacter(run, run_attribute, parent);
        run.clear();
        return made;
    };
    for (;;) {
        bool high = false;
        unsigned int code = 0;
        std::string text;
        // A true return means the value is used up, so the last pending run is emitted there.
        if (node.GetNextValueChar(high, code, text, position)) return flush();
        if (!CountItems(1)) return false;
        // An ASCII character ends the pending run first, keeping the order, and then becomes its
        // own node, so "x≤y" gives three leaves.
        if (code <= kLastAscii) {
            if (!flush() || !CreateCharacter(text, WithLetterStyle(attribute, text, mathvariant), parent)) return false;
            continue;
        }
        // A letter of the mathematical alphanumeric block is its letter in the look the block gives it, as the
        // "mathvariant" of that name would: the editor's letter styles have capitals only.
        constexpr unsigned int kItalicH = 0x210E;
        // Inside an italic run the italic h is taken as a plain italic h; anywhere else it is
        // looked up like any other code.
        const std::optional<cml_alphanumeric> look = italic_run && code == kItalicH
                                                         ? cml_alphanumeric{U'h', false, true, cml_alphabet::none}
                                                         : cml_math_alphanumeric(code);
        if (look) {
            std::string base;
            utf8_append(base, look->base);
            // A double-struck, script or fraktur capital keeps its letter style through
            // AlphanumericAttribute and never joins a run.
            const bool lettered = look->base >= 'A' && look->base <= 'Z' &&
                                  (look->alphabet == cml_alphabet::double_struck ||
                                   look->alphabet == cml_alphabet::script || look->alphabet == cml_alphabet::fraktur);
            const CMlAttribute styled = CMlReaderFrame::AlphanumericAttribute(*look, attribute, lettered);
            // Letters with an ASCII base join the run; a change of look emits the run first, so
            // italic a then italic c gives "ac", but italic a then bold c gives "a" and "c".
            if (look->base <= kLastAscii && !lettered) {
                const bool same_look = look->bold == run_look.bold && look->italic == run_look.italic &&
                                       look->alphabet == run_look.alphabet;
                if (!run.empty() && !same_look && !flush()) return false;
                if (run.empty()) {
                    run_look = *look;
                    run_attribute = styled;
                }
                run += base;
                continue;
            }
            if (!flush()) return false;
            // A styled capital becomes a character directly; a letter whose base is not ASCII,
            // such as a Greek one, is mapped and read as a high character with the styled
            // attribute.
            if (look->base <= kLastAscii
                    ? !CreateCharacter(base, styled, parent)
                    : !ReadHighCharacter(MapUnicode(look->base), base, styled, parent, lookahead, operator_text))
                return false;
            continue;
        }
        // A code outside the block is mapped and read with the token's attribute and its own
        // original text.
        if (!flush() || !ReadHighCharacter(MapUnicode(code), text, attribute, parent, lookahead, operator_text))
            return false;
    }
}

bool CMlMathML::TakeBody(CMlBox* body, const CMlAttribute& attribute, const Lookahead& lookahead) {
    // With no lookahead, as in ReadMs, the sign keeps an empty body and the read still succeeds.
    if (!lookahead.Available()) return true;
    // The consumed sibling's index is written to last before the body is read, and the inner read
    // may raise it again: for "∑ ∑ a" the outer sign records the inner sign and the inner one then
    // records a, so the caller skips both.
    const CMlChildNodes& walk = *lookahead.walk;
    *lookahead.last = lookahead.next;
    // "∑ ∑ a": the inner sign is read with the rest of the walk after it, so that it takes its own body.
    return ReadElement(walk[lookahead.next], attribute, body,
                       LookaheadFrom(walk, lookahead.next + 1, lookahead.end, lookahead.last), 0);
}

bool CMlMathML::ReadHighCharacter(unsigned int code, const std::string& text, const CMlAttribute& attribute,
                                  CMlTemplate* parent, const Lookahead& lookahead, bool operator_text) {
    // The order of lookups decides the leaf: integral, large operator, symbol in operator text,
    // code page, symbol, space, letter tables, then the LaTeX fallback. A character in both the
    // code page and the symbol table is a symbol in "mo" but a code-page character in "mi".
    const auto unicode = static_cast<int32_t>(code);
    if (const auto row = cml_integral_by_unicode(unicode, Platform(), Version())) {
        CMlIntegral* integral =
            parent->AddChild(std::make_unique<CMlIntegral>(kIntegralAlone, row->primary != 0, row->kind, row->signs));
        integral->attribute = attribute;
        return TakeBody(integral->integrand, attribute, lookahead);
    }
    if (const auto row = cml_bigop_by_unicode(unicode, Platform(), Version())) {
        CMlSum* sum = parent->AddChild(std::make_unique<CMlSum>(kOperatorAlone, row->id));
        sum->attribute = attribute;
        return TakeBody(sum->operand, attribute, lookahead);
    }
    const int symbol = cml_symbol_id_by_unicode(unicode);
    if (operator_text && symbol >= 0) return CreateSymbol(symbol, attribute, parent);
    // Only codes that fit 16 bits can be code-page characters; the incoming attribute is replaced
    // by the code-page slot, and the preference is switched to the text font.
    if (code <= 0xFFFF && cml_codepage_byte(unicode, Platform(), Version()) != 0) {
        CMlUnicode* character = parent->AddChild(std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0));
        character->attribute = frame_.GetStyleSlot(kSlotCodePage);
        frame_.GetPreference()->SetTextFont();
        return true;
    }
    if (symbol >= 0) return CreateSymbol(symbol, attribute, parent);
    if (const int space = cml_space_code_by_char(unicode, Platform(), Version()); space >= 0) {
        parent->AddChild(std::make_unique<CMlSpace>(space));
        return true;
    }
    // Each table returns an ASCII letter or 0; the first table with a letter wins and sets only
    // the style, without marking the attribute present.
    if (code <= 0xFFFF) {
        static constexpr std::pair<char (*)(uint16_t, int, int), int> kLetterTables[] = {
            {cml_doublestruck_letter_by_pua, CMlAttribute::kStyleDoubleStruck},
            {cml_script_letter_by_pua, CMlAttribute::kStyleScript},
            {cml_fraktur_letter_by_pua, CMlAttribute::kStyleFraktur},
        };
        for (const auto& [table, style] : kLetterTables) {
            const char letter = table(static_cast<uint16_t>(code), Platform(), Version());
            if (letter == 0) continue;
            CMlAttribute styled = attribute;
            styled.style = style;
            return CreateCharacter(std::string(1, letter), styled, parent);
        }
    }
    const std::string latex = cml_special_char_latex(unicode);
    // An empty LaTeX result drops the character silently and still reports success; any result
    // other than "?" is written as text.
    if (latex.empty()) return true;
    if (latex != "?") return CreateCharacter(latex, attribute, parent);
    // With no original text, or on platform 1, the character becomes a reported "?"; otherwise its
    // original text is kept.
    if (text.empty() || Platform() == 1) {
        cml_add_warning(kCmlCharacterReplaced, cml_unicode_name(code));
        return CreateCharacter("?", attribute, parent);
    }
    return CreateCharacter(text, attribute, parent);
}

bool CMlMathML::CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent) {
    // A split is needed when any byte is above ASCII, which includes every byte of a multi-byte
    // sequence, or is an operator in the symbol table.
    bool split = false;
    for (std::size_t i = 0; i < text.size() && !split; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        split = byte > kLastAscii || cml_symbol_id_by_operator(std::string(1, text[i])) >= 0;
    }
    if (split) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t length = 1;
            const unsigned int code = DecodeAt(text, i, length);
            const std::string character = text.substr(i, length);
            i += length;
            // In the split path an ASCII operator goes through CreateSymbol and is measured
            // against the slots, but any other ASCII byte becomes a plain character without
            // NormalizeCharacter, so it gets no italic face; "a+b" with "+" an operator gives a, a
            // symbol, and b.
            if (code <= kLastAscii) {
                const int op = cml_symbol_id_by_operator(character);
                if (op >= 0) {
                    if (!CreateSymbol(op, attribute, parent)) return false;
                } else {
                    CMlCharacter* node = parent->AddChild(std::make_unique<CMlCharacter>(character, 0, 0));
                    node->attribute = attribute;
                }
                continue;
            }
            // A non-ASCII character with a symbol id gets the attribute as given, without the slot
            // comparison CreateSymbol makes.
            const int id = cml_symbol_id_by_unicode(static_cast<int32_t>(code));
            if (id >= 0) {
                CMlSymbol* symbol = parent->AddChild(std::make_unique<CMlSymbol>(id, 0));
                symbol->attribute = attribute;
                continue;
            }
            // A character no table places goes out as itself; one beyond the 16-bit codes a
            // character holds cannot, and becomes a question mark, reported.
            CMlBase* node = nullptr;
            if (code <= kLastBmp) {
                node = parent->AddChild(std::make_unique<CMlUnicode>(static_cast<std::uint16_t>(code), 0));
            } else {
                cml_add_warning(kCmlCharacterReplaced, cml_unicode_name(code));
                node = parent->AddChild(std::make_unique<CMlCharacter>("?", 0, 0));
            }
            node->attribute = attribute;
            // A non-empty default font overrides the attribute's font, and its number comes from
            // registering it with the preference.
            const std::string& font = frame_.GetDefaultFont();
            if (!font.empty()) {
                node->attribute.font_name = font;
                node->attribute.font_number = frame_.GetPreference()->AddNewFont(font, true);
            }
        }
        return true;
    }
    // Without a split the whole text is one character node, reduced against its style slot.
    CMlCharacter* node = parent->AddChild(std::make_unique<CMlCharacter>(text, 0, 0));
    node->attribute = attribute;
    NormalizeCharacter(text, node->attribute);
    return true;
}

void CMlMathML::NormalizeCharacter(const std::string& text, CMlAttribute& b) {
    // A single ASCII letter with no face, and no letter-style bit in its style, is made italic.
    if (text.size() == 1 && IsLetter(text[0]) && b.face == CMlAttribute::kUnset &&
        (b.style == CMlAttribute::kUnset || (b.style & CMlAttribute::kLetterStyleBit) == 0))
        b.face = CMlAttribute::kFaceItalic;
    // The slot follows the first character only: a letter means the variable slot, a digit the
    // number slot, anything else the text slot.
    const int slot = !text.empty() && IsLetter(text[0])  ? kSlotVariable
                     : !text.empty() && IsDigit(text[0]) ? kSlotNumber
                                                         : kSlotText;
    const CMlAttribute& s = frame_.GetStyleSlot(slot);
    // A face given by the font's name is not given twice.
    static constexpr std::pair<std::string_view, int> kSuffixes[] = {
        {" Bold Italic", CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic},
        {" Italic", CMlAttribute::kFaceItalic},
        {" Bold", CMlAttribute::kFaceBold},
    };
    // " Bold Italic" is tested before its shorter endings, which it also matches, and only the
    // first match acts. For "Times Bold" with a bold face the bold bit is cleared and the name
    // kept; with no bold face the name becomes "Times".
    for (const auto& [suffix, bits] : kSuffixes) {
        const std::string& name = b.font_name;
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (b.face != CMlAttribute::kUnset && (b.face & bits) == bits) {
            b.face &= ~bits;
        } else {
            b.font_name.erase(name.size() - suffix.size());
        }
        break;
    }
    // An attribute the slot already allows loses its present mark and keeps the rest as is.
    if (b.present && b.AllowsSymbol(s)) {
        b.present = false;
        return;
    }
    // Otherwise each field equal to the slot's is reset to unset, so only differences remain, and
    // a font name unlike the slot's is registered for its number.
    if (b.size == s.size) b.size = CMlAttribute::kUnsetSize;
    if (b.face == s.face) b.face = CMlAttribute::kUnset;
    if (b.present && b.font_name != s.font_name) b.font_number = frame_.GetPreference()->AddNewFont(b.font_name, true);
}

bool CMlMathML::CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlSymbol* symbol = parent->AddChild(std::make_unique<CMlSymbol>(id, 0));
    CMlAttribute& c = symbol->attribute;
    c = attribute;
    // An attribute not marked present is stored unchanged.
    if (!c.present) return true;
    int slot = kSlotText;
    const bool upper = cml_is_upper_greek(id);
    if (upper || cml_is_lower_greek(id)) {
        slot = upper ? kSlotUpperGreek : kSlotLowerGreek;
        // A Greek letter in its own style's face (italic where the style is italic, as the writer gives it) is
        // formatted as its style says; taking the italic off first made it an upright letter of its own.
        if (c.face != CMlAttribute::kUnset && !c.AllowsSymbol(frame_.GetStyleSlot(slot)))
            c.face &= ~CMlAttribute::kFaceItalic;
    }
    // The same reduction as for characters: allowed by the slot means present is cleared,
    // otherwise the size and face that equal the slot's are unset.
    const CMlAttribute& s = frame_.GetStyleSlot(slot);
    if (c.AllowsSymbol(s)) {
        c.present = false;
        return true;
    }
    if (c.size == s.size) c.size = CMlAttribute::kUnsetSize;
    if (c.face == s.face) c.face = CMlAttribute::kUnset;
    return true;
}

bool CMlMathML::ReadMSpace(const CMlXMLElement& element, CMlTemplate* parent) {
    const std::string width = element.GetAttribute("width");
    // An empty width, or one the table does not know, adds nothing and still succeeds.
    if (width.empty()) return true;
    const int code = cml_space_code_by_width(width, Platform(), Version());
    if (code >= 0) parent->AddChild(std::make_unique<CMlSpace>(code));
    return true;
}

bool CMlMathML::ReadMs(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    // An absent or empty quote attribute gives a double quote.
    const auto quote = [&](const char* name) {
        const std::string text = element.GetAttribute(name);
        return CreateCharacter(text.empty() ? "\"" : text, attribute, parent);
    };
    // The content is read with an empty lookahead, so a sign inside the literal never takes a
    // sibling; the parts are made in order and the first failure stops the rest.
    return quote("lquote") && ReadToken(element, attribute, parent, Lookahead{}) && quote("rquote");
}
