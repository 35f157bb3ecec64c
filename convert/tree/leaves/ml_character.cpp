#include "convert/tree/leaves/ml_character.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_word_table.h"
#include "convert/tree/leaves/ml_letter_look.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

constexpr char kCharacterNotConverted[] = "The Character was not converted";

constexpr int kVariantHalfSpace = 4;
constexpr int kVariantDoubleWidth = 5;
constexpr int kVariantLeadingSpace = 6;

// The token element of a letter-style character or of a whole text, with the formatting that differs from the
// inherited one. Returns the element that receives the content: in content mode an inner presentation element
// when the formatting needs one.
CMlMathMLElement OpenToken(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, std::string_view outer,
                           std::string_view inner, bool inner_needed) {
    CMlMathMLElement token = document.CreateElement(outer);
    parent.AppendChild(token);
    if (!content || !inner_needed) return token;
    CMlMathMLElement presentation = document.CreateElement(inner);
    token.AppendChild(presentation);
    return presentation;
}

void SetFormatting(const CMlBase& node, CMlMathMLElement element, bool variant_wanted, bool size_differs,
                   bool color_differs) {
    if (variant_wanted && node.attribute.face != 0) {
        const std::string_view variant = node.GetMathVariant();
        if (!variant.empty()) element.SetAttribute("mathvariant", variant);
    }
    if (size_differs) element.SetAttribute("mathsize", node.GetMathSize());
    if (color_differs && node.attribute.color != 0) element.SetAttribute("mathcolor", node.GetMathColor());
}

// Each of the characters QVF text gives a meaning to takes a backslash before it, in one pass over the text.
void AppendEscaped(std::string& out, const std::string& text) {
    constexpr std::string_view kSpecial = "\\,(){}[]";
    for (char c : text) {
        if (kSpecial.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += joined.empty() ? word : " " + word;
    return joined;
}

std::string RemoveBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

}  // namespace

CMlMathMLElement cml_open_padded_mathml(int variant, bool& content, const CMlBase& node, CMlMathMLDocument& document,
                                        CMlMathMLElement parent) {
    if (variant != kVariantHalfSpace && variant != kVariantDoubleWidth && variant != kVariantLeadingSpace)
        return parent;
    CMlMathMLElement padded = document.CreateElement("mpadded");
    if (variant == kVariantHalfSpace) {
        padded.SetAttribute("lspace", ".5 width");
        padded.SetAttribute("width", "2 width");
    } else if (variant == kVariantDoubleWidth) {
        padded.SetAttribute("width", "2 width");
    } else {
        padded.SetAttribute("lspace", "1 width");
    }
    node.OpenMathMLTarget(content, document, parent).AppendChild(padded);
    content = false;
    return padded;
}

CMlMathMLElement cml_open_script_level(const CMlBase& node, bool content, CMlMathMLDocument& document,
                                       CMlMathMLElement parent) {
    constexpr int kSubscriptLevel = 1;
    constexpr int kSubSubscriptLevel = 2;
    const int level = node.attribute.size_level;
    if (content || (level != kSubscriptLevel && level != kSubSubscriptLevel)) return parent;
    CMlMathMLElement style = document.CreateElement("mstyle");
    style.SetAttribute("scriptlevel", std::to_string(level));
    parent.AppendChild(style);
    return style;
}

std::string cml_qvf_double_byte(std::uint16_t code) {
    std::string out;
    AppendEscaped(out, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    return out;
}

CMlCharacter::CMlCharacter(std::string text, std::uint8_t char_class, int variant)
    : CMlBase(CML_KIND_CHARACTER), text(std::move(text)), char_class(char_class), variant(variant) {}

bool CMlCharacter::HasLetterStyle() const {
    return attribute.present && attribute.style >= CMlAttribute::kLetterStyleBit;
}

std::string CMlCharacter::EscapeChar(const std::string& text, char character) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == character) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool CMlCharacter::IsOperatorChar(char character) {
    switch (character) {
        case '*':
        case '+':
        case '-':
        case '/':
        case '<':
        case '>':
            return true;
        default:
            return false;
    }
}

void CMlCharacter::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    constexpr int kElementForm = 0;
    out += char_class == kClassWord ? "\\W" : "\\C";
    out += GetQvfAttributes(settings, kElementForm, true);
    out += '(';
    AppendEscaped(out, text);
    out += ')';
}

bool CMlCharacter::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                  const mathml_export_options_t& settings) {
    CMlMathMLElement target = cml_open_padded_mathml(variant, content, *this, document,
                                                     cml_open_script_level(*this, content, document, parent));
    bool color_differs = false;
    bool size_differs = false;
    bool face_differs = false;

    if (HasLetterStyle()) {
        for (const std::string& character : cml_split_characters(text)) {
            const char letter = character.size() == 1 ? character[0] : '\0';
            std::string entity = "?";
            switch (attribute.style) {
                case CMlAttribute::kStyleDoubleStruck:
                    entity = cml_doublestruck_entity(letter, settings.entity_form);
                    break;
                case CMlAttribute::kStyleScript:
                    entity = cml_script_entity(letter, settings.entity_form);
                    break;
                case CMlAttribute::kStyleFraktur:
                    entity = cml_fraktur_entity(letter, settings.entity_form);
                    break;
                case CMlAttribute::kStyleSansSerif:
                case CMlAttribute::kStyleMonospace:
                    attribute.face = CMlAttribute::kFacePlain;
                    break;
                default:
                    break;
            }
            const bool found = entity != "?";
            CompareWithInherited(color_differs, size_differs, face_differs, false);
            CMlMathMLElement token = OpenToken(document, target, content, content ? "ci" : (found ? "mo" : "mi"), "mi",
                                               color_differs || size_differs);
            SetFormatting(*this, token, !found || face_differs, size_differs, color_differs);
            if (found)
                AppendEntity(entity, document, token);
            else
                token.AppendChild(document.CreateTextNode(character));
        }
        return true;
    }

    const char first = text.empty() ? '\0' : text[0];
    const bool number = cml_is_ascii_digit(first);
    std::string_view outer;
    if (content)
        outer = number ? "cn" : "ci";
    else
        outer = number ? "mn" : (IsOperatorChar(first) ? "mo" : "mi");
    CompareWithInherited(color_differs, size_differs, face_differs, false);
    // Letters keep the look the screen gives them where MathML Core draws them, as well as where mathvariant is
    // read.
    const CMlLetterLook look =
        !content && outer == "mi" ? cml_core_letter_look(text, GetEffectiveFace()) : CMlLetterLook{text};
    CMlMathMLElement token = OpenToken(document, target, content, outer, number ? "mn" : "mi",
                                       color_differs || size_differs || face_differs);
    SetFormatting(*this, token, face_differs && !look.in_characters, size_differs, color_differs);
    if (look.normal) token.SetAttribute("mathvariant", "normal");
    // The MathML writer turns the escaped ampersands back into references once the document is written. The
    // block's letters are references, as every character outside ASCII the writer puts.
    if (look.in_characters)
        token.AppendChild(document.CreateTextNode(cml_character_references(look.text)));
    else if (look.text.find('&') == std::string::npos)
        token.AppendChild(document.CreateTextNode(look.text));
    else
        token.AppendChild(document.CreateTextNode(ReplaceAll(look.text, "&", "&amp;")));
    if (!content && FollowedByArgument()) {
        // The gap the screen leaves after a function's name: MathML Core sets an identifier after an identifier
        // with no gap at all ("sinx").
        CMlMathMLElement gap = document.CreateElement("mspace");
        gap.SetAttribute("width", "0.1667em");
        target.AppendChild(gap);
    }
    return true;
}

bool CMlCharacter::FollowedByArgument() const {
    if (parent == nullptr || !IsUprightFunction() || text.size() < 2 ||
        !std::all_of(text.begin(), text.end(), cml_is_ascii_letter))
        return false;
    // Only a function's name looks for its neighbour, so a long row is not scanned for each of its characters. The
    // writers ask of a row's children in order: the search starts where this row's last name was found, so that a
    // row of many names is not scanned again for each of them.
    thread_local const CMlTemplate* row = nullptr;
    thread_local std::size_t found = 0;
    const std::size_t count = parent->GetChildCount();
    std::size_t at = row == parent && found < count ? found : 0;
    for (std::size_t seen = 0; seen < count; ++seen, at = at + 1 == count ? 0 : at + 1) {
        if (parent->GetChild(at) != this) continue;
        row = parent;
        found = at;
        if (at + 1 == count) return false;
        const int next = parent->GetChild(at + 1)->kind;
        return next != CML_KIND_FENCE && next != CML_KIND_SPACE;
    }
    return false;
}

namespace {

constexpr unsigned char kFirstHighByte = 0x80;
// The equation's style of function names.
constexpr int kFunctionStyle = 1;

// The box that holds text in math: amsmath's \text (which follows the size of scripts), else LaTeX's \mbox.
const char* LatexTextBox(const latex_export_options_t& options) {
    return (options.packages & CML_PKG_AMS) != 0 || !cml_is_latex_dialect(options) ? "\\text{" : "\\mbox{";
}
// From here on the bytes of the code page are the Unicode characters of the same value.
constexpr unsigned char kFirstLatinByte = 0xA0;

// A byte beyond ASCII is a character of the code page, never written raw (as a byte it is no UTF-8, which pdflatex
// refuses): its LaTeX command, in a box where it is a text command, or left out with a warning.
std::string LatexHighByte(unsigned char byte, const latex_export_options_t& options) {
    std::string text = "?";
    if (byte >= kFirstLatinByte) {
        const CMlLatexText row = cml_char_latex(byte);
        text = cml_latex_if_enabled(row.text, static_cast<std::uint32_t>(row.package_mask), options);
    }
    if (text == "?" || text.empty()) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
        cml_add_warning(kCharacterNotConverted, std::string("character byte ") + code);
        return {};
    }
    // An accent of text ("\\'e") is refused in math as the text commands are.
    const bool text_accent = text.size() > 1 && text[0] == '\\' && !cml_is_ascii_letter(text[1]);
    if (text_accent || cml_is_latex_textmode(text)) return LatexTextBox(options) + text + "}";
    return "{" + text + "}";
}

// The characters TeX reads as commands or markup, and those the text fonts of plain LaTeX draw as other signs, with
// what each is written as in math and in text; an empty form keeps the character as it stands. A caret, a tilde
// and a backslash have no escaped form in math; the text forms need LaTeX's own fonts, which MediaWiki does not
// offer, so it gets math symbols that look alike. In text "<", ">" and "|" would come out as an inverted
// exclamation mark, an inverted question mark and a dash, so they are written as math there.
struct LatexSpecial {
    char character;
    std::string_view math;        // in math in full LaTeX (plain and AMS)
    std::string_view math_short;  // in math in MediaWiki and the other short dialects; empty: as in full LaTeX
    std::string_view text;        // in text (every dialect)
};

constexpr LatexSpecial kLatexSpecials[] = {
    {'#', "\\#", "", "\\#"},
    {'$', "\\$", "", "\\$"},
    {'%', "\\%", "", "\\%"},
    {'&', "\\&", "", "\\&"},
    {'_', "\\_", "", "\\_"},
    {'{', "\\{", "", "\\{"},
    {'}', "\\}", "", "\\}"},
    {'\\', "\\backslash{}", "", "\\textbackslash{}"},
    {'^', "\\mbox{\\textasciicircum}", "\\hat{}", "\\textasciicircum{}"},
    {'~', "\\mbox{\\textasciitilde}", "\\sim{}", "\\textasciitilde{}"},
    {'<', "", "", "$<$"},
    {'>', "", "", "$>$"},
    {'|', "", "", "$|$"},
};

const LatexSpecial* FindLatexSpecial(char c) {
    const auto found = std::find_if(std::begin(kLatexSpecials), std::end(kLatexSpecials),
                                    [c](const LatexSpecial& row) { return row.character == c; });
    return found != std::end(kLatexSpecials) ? found : nullptr;
}

// The characters as LaTeX math: those TeX reads as commands or markup are written as what they show.
std::string LatexMathText(const std::string& text, const latex_export_options_t& options) {
    const bool latex = cml_is_latex_dialect(options);
    std::string out;
    for (char c : text) {
        if (const LatexSpecial* special = FindLatexSpecial(c); special != nullptr) {
            const std::string_view form = latex || special->math_short.empty() ? special->math : special->math_short;
            if (!form.empty()) {
                out += form;
                continue;
            }
        }
        if (c == ' ') {
            // A blank of the text is a space in math too: TeX drops a plain blank there ("a b" came out "ab").
            out += "\\ ";
        } else if (static_cast<unsigned char>(c) >= kFirstHighByte) {
            out += LatexHighByte(static_cast<unsigned char>(c), options);
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            // A control character has no glyph and stops pdflatex ("Text line contains an invalid character"):
            // left out, with its warning.
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            cml_add_warning(kCharacterNotConverted, std::string("control character ") + code);
        } else {
            out += c;
        }
    }
    return out;
}

// Words as LaTeX text: the characters TeX reads as commands or markup are written as what they show, and those
// the text fonts of plain LaTeX draw as other signs as math. A blank stays a blank, also at either end; a second
// blank in a row is a control space, which TeX does not fold into the first. A hyphen before a hyphen is kept
// apart, as the fonts would join the two into a dash.
std::string LatexWordsText(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (const LatexSpecial* special = FindLatexSpecial(c); special != nullptr && !special->text.empty()) {
            out += special->text;
        } else if (c == ' ') {
            out += at > 0 && text[at - 1] == ' ' ? "\\ " : " ";
        } else if (c == '-') {
            out += at + 1 < text.size() && text[at + 1] == '-' ? "-{}" : "-";
        } else {
            out += c;
        }
    }
    return out;
}

// The text command of a face: upright words in amsmath's \text (which follows the size of scripts), else in a box.
std::string LatexWords(const std::string& text, int face, const latex_export_options_t& options) {
    const bool bold = face > 0 && (face & CMlAttribute::kFaceBold) != 0;
    const bool italic = face > 0 && (face & CMlAttribute::kFaceItalic) != 0;
    std::string words = LatexWordsText(text);
    if (italic) words = "\\textit{" + words + "}";
    if (bold) words = "\\textbf{" + words + "}";
    if (bold || italic) return words;
    return LatexTextBox(options) + words + "}";
}

// Function names the editor knows that LaTeX has no command for: "\\cov" and "\\cosec" are undefined, and
// "\\Im" is the symbol of the imaginary part.
constexpr std::string_view kNamesLatexLacks[] = {"cov", "cosec", "Im"};

// A single character that is not a letter cannot run into a command before it, and braces would make an
// operator or a relation an ordinary atom, losing TeX's spacing around it.
bool NeedsNoBraces(const std::string& text) { return text.size() == 1 && !cml_is_ascii_letter(text[0]); }

}  // namespace

bool CMlCharacter::IsUprightFunction() const {
    if (!attribute.present) return false;
    // The QVF parser marks a known function name read without a format with no face.
    if (attribute.face == 0) return true;
    return attribute.style == kFunctionStyle && attribute.face == CMlAttribute::kFacePlain;
}

std::string CMlCharacter::GenerateOperatorName(const latex_export_options_t& options) const {
    if (!IsUprightFunction() || text.size() < 2) return {};
    if (!std::all_of(text.begin(), text.end(), cml_is_ascii_letter)) return {};
    bool lacking = false;
    for (std::string_view name : kNamesLatexLacks) lacking = lacking || text == name;
    // A word set in the function style that LaTeX has no command for (Var, Cov, sgn ...) is upright too.
    if (!lacking && (attribute.style != kFunctionStyle || cml_is_latex_function_name(text))) return {};
    // amsmath spaces it as an operator; plain LaTeX can only set it upright.
    return ((options.packages & CML_PKG_AMS) ? "\\operatorname{" : "\\mathrm{") + text + "}";
}

std::string CMlCharacter::GenerateLatex(const latex_export_options_t& options) {
    if (text_run) return ApplyLatexAttributes(LatexWords(text, attribute.face, options), options, false);
    if (std::string name = GenerateOperatorName(options); !name.empty()) return name;
    if (IsUprightFunction() && cml_is_latex_function_name(text)) return "\\" + text;
    std::string result = ApplyLatexAttributes(LatexMathText(text, options), options);
    if (NeedsNoBraces(text)) return result;
    if (HasSiblingOfKind(CML_KIND_SYMBOL) || HasSiblingOfKind(CML_KIND_SPACE) || HasSiblingOfKind(CML_KIND_FENCE))
        result = "{" + result + "}";
    return result;
}

std::string CMlCharacter::GenerateAsciiMath(const asciimath_options_t&) {
    std::string result;
    if (HasLetterStyle()) {
        const char* prefix = nullptr;
        switch (attribute.style) {
            case CMlAttribute::kStyleDoubleStruck:
                prefix = "bbb";
                break;
            case CMlAttribute::kStyleScript:
                prefix = "cc";
                break;
            case CMlAttribute::kStyleFraktur:
                prefix = "fr";
                break;
            case CMlAttribute::kStyleSansSerif:
                prefix = "sf";
                break;
            case CMlAttribute::kStyleMonospace:
                prefix = "tt";
                break;
            default:
                break;
        }
        if (prefix) {
            for (const std::string& character : cml_split_characters(text)) result += prefix + character;
        }
    } else if (!text.empty() && cml_is_ascii_letter(text[0]) && attribute.face != CMlAttribute::kFaceItalic) {
        constexpr int kBoldItalic = CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic;
        if (attribute.face == CMlAttribute::kFaceBold)
            result = "bb\"" + text + "\"";
        else if (attribute.face == kBoldItalic)
            result = text.size() < 2 ? "bb" + text : "bb(" + text + ")";
        else
            result = cml_is_latex_function_name(text) ? text : "\"" + text + "\"";
    } else {
        result = text;
    }
    return cml_has_ascii_letter(result) ? " " + result + " " : result;
}

std::string CMlCharacter::GenerateMathematica(const asciimath_options_t&) {
    std::string result;
    if (HasLetterStyle()) {
        const int style = attribute.style;
        for (const std::string& character : cml_split_characters(text)) {
            const char c = character[0];
            if (style == CMlAttribute::kStyleDoubleStruck || style == CMlAttribute::kStyleFraktur) {
                const std::string family = style == CMlAttribute::kStyleDoubleStruck ? "DoubleStruck" : "Gothic";
                if (cml_is_ascii_lower(c))
                    result += "\\[" + family + std::string(1, cml_ascii_to_upper(c)) + "]";
                else
                    result += "\\[" + family + "Capital" + character + "]";
            } else {
                result += character;
            }
        }
    } else {
        result = text;
    }
    return cml_has_ascii_letter(result) ? " " + result + " " : result;
}

bool CMlCharacter::SpeaksAsOneWord() const {
    // A function's name is one word ("sine"); other characters are read one by one.
    return cml_split_characters(text).size() == 1 || !cml_function_word(text).empty();
}

std::string CMlCharacter::GenerateMathSpeechChar(const speech_options_t& settings, int& speech_class) {
    speech_class = CML_SPEECH_OTHER;
    const std::string sep = GetSpeechSeparator(settings);
    const auto fixed = [&settings](const char* word) { return PadSpeechWord(word, settings, 0); };
    const bool by_word = settings.read_by_word == 1;
    const auto capital = [&](char c) { return fixed("capital") + sep + std::string(1, cml_ascii_to_lower(c)); };

    if (HasLetterStyle()) {
        std::vector<std::string> words;
        for (const std::string& character : cml_split_characters(text)) {
            const char c = character[0];
            std::string word = cml_is_ascii_upper(c) && !by_word ? capital(c) : character;
            if (attribute.style == CMlAttribute::kStyleFraktur) word = fixed("german") + sep + word;
            words.push_back(word);
        }
        return JoinWords(words);
    }

    if (text != ".") {
        const std::string function = cml_function_word(text);
        if (!function.empty()) return PadSpeechWord(function, settings, 0);
    }

    const auto first = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
    if (first < 0x21 || first > 0x7E) return text;

    int word_class = cml_is_ascii_letter(text[0])                      ? CML_SPEECH_LETTER
                     : (cml_is_ascii_digit(text[0]) || text[0] == '.') ? CML_SPEECH_DIGIT
                                                                       : CML_SPEECH_OTHER;
    std::vector<std::string> words;
    for (const std::string& character : cml_split_characters(text)) {
        const char c = character[0];
        const bool single = character.size() == 1;
        std::string word;
        if (single && cml_is_ascii_upper(c) && !by_word) {
            word = capital(c);
            word_class = CML_SPEECH_OTHER;
        } else {
            word = character;
            // A point stays a point, so that a decimal number can be read as one number.
            if (character != ".") {
                const std::string spoken = cml_character_word(character);
                if (!spoken.empty()) {
                    word = PadSpeechWord(spoken, settings, 0);
                    word_class = CML_SPEECH_OTHER;
                }
            }
            if (word_class == CML_SPEECH_LETTER && !(single && cml_is_ascii_letter(c))) word_class = CML_SPEECH_OTHER;
            if (word_class == CML_SPEECH_DIGIT && !(single && (cml_is_ascii_digit(c) || c == '.')))
                word_class = CML_SPEECH_OTHER;
        }
        if (attribute.present) {
            const char* face_word = nullptr;
            if (attribute.face == CMlAttribute::kFaceItalic)
                face_word = single && cml_is_ascii_letter(c) ? nullptr : "italic";
            else if (attribute.face == CMlAttribute::kFaceBold)
                face_word = "bold";
            else if (attribute.face == (CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic))
                face_word = "italic bold";
            if (face_word) {
                word = fixed(face_word) + sep + word;
                word_class = CML_SPEECH_OTHER;
            }
        }
        words.push_back(word);
    }
    std::string result = JoinWords(words);
    if ((by_word && word_class == CML_SPEECH_LETTER) ||
        (settings.read_by_whole_number == 1 && word_class == CML_SPEECH_DIGIT))
        result = RemoveBlanks(result);
    speech_class = word_class;
    return result;
}
