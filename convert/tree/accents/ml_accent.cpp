#include "convert/tree/accents/ml_accent.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kNotSupported[] = "The Accent is not supported. Converted to '?'";
constexpr char kQuestionMark[] = "#x003F";
// Accents whose kind no notation knows; left and right marks without a form of their own.
constexpr char kAccentMessage[] = "accent";
constexpr char kScriptMessage[] = "script";
constexpr int kElementForm = 1;
constexpr int kNoBlank = 0;
constexpr int kBefore = 1;
constexpr int kAround = 3;

// Embellishment codes.
constexpr int kBar = 2;
constexpr int kArrow = 3;
constexpr int kTilde = 4;
constexpr int kPrime = 5;
constexpr int kDoublePrime = 6;
constexpr int kTriplePrime = 7;
constexpr int kDot = 8;
constexpr int kDoubleDot = 9;
constexpr int kTripleDot = 10;
constexpr int kCheck = 11;
constexpr int kHat = 12;
constexpr int kBreve = 13;
constexpr int kAcute = 14;
constexpr int kGrave = 16;  // the back prime as a left accent
constexpr int kDoubleAcute = 19;
constexpr int kRing = 20;
constexpr int kDegree = 21;
constexpr int kFrown = 25;
constexpr int kLeftRightArrow = 26;
constexpr int kLeftArrow = 27;
constexpr int kRightHarpoon = 28;
constexpr int kLeftHarpoon = 29;

std::string Warn(const char* message) {
    cml_add_warning(kNotConverted, message);
    return {};
}

// The message of an upper mark that LaTeX, AsciiMath or speech cannot show (the misspellings are the
// product's own messages).
const char* UpperMarkMessage(int code) {
    switch (code) {
        case kCheck:
            return "check";
        case kBreve:
            return "brave";
        case kAcute:
            return "acute";
        case kGrave:
            return "grave";
        case kDoubleAcute:
            return "upper hacute accent";
        case kRing:
            return "upper circle accent";
        case kFrown:
            return "frawn";
        default:
            return "special upper accent";
    }
}

// The apostrophes of a prime code; null for other codes.
const char* Apostrophes(int code) {
    switch (code) {
        case kPrime:
            return "'";
        case kDoublePrime:
            return "''";
        case kTriplePrime:
            return "'''";
        default:
            return nullptr;
    }
}

}  // namespace

std::string cml_qvf_box_content(const std::string& text) {
    const std::string open = "\\B{";
    if (text.compare(0, open.size(), open) != 0) return text;
    int depth = 0;
    for (std::size_t i = open.size() - 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;  // an escaped character or a keyword's letter
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1 == text.size() ? text.substr(open.size(), i - open.size()) : text;
        }
    }
    return text;
}

CMlAccent::CMlAccent(int accent_kind, int accent_code, int template_code)
    : CMlTemplate(CML_KIND_ACCENT),
      accent_kind(accent_kind),
      accent_code(accent_code),
      template_code(template_code),
      box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlAccent::IsKnownKind() const { return accent_kind == kLeft || accent_kind == kRight || accent_kind == kUpper; }

void CMlAccent::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    const std::string mark = "\\A" + GetQvfAttributes(settings, kElementForm, true) + "(" +
                             std::to_string(accent_kind) + "," + std::to_string(accent_code) + ")";
    const std::string content = box->GenerateQvf(settings);
    if (template_code <= 0) {
        out += mark + "{" + cml_qvf_box_content(content) + "}";
        return;
    }
    out +=
        "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(template_code) + "){" + content + mark + "}";
}

bool CMlAccent::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                               const mathml_export_options_t& settings) {
    if (!IsKnownKind()) {
        Warn(kAccentMessage);
        return true;
    }
    std::string entity = cml_embell_entity(accent_code, settings.entity_form);
    if (entity == "?") {
        entity = kQuestionMark;
        if (settings.warning_comments == 1) AppendNotice(kNotSupported, accent_code, document, parent);
        cml_add_warning_number(kNotSupported, accent_code);
    }
    CMlMathMLElement styled = OpenStyledMathML(content, document, parent);
    const char* name = accent_kind == kUpper ? "mover" : accent_kind == kRight ? "msup" : "mmultiscripts";
    CMlMathMLElement accented = document.CreateElement(name);
    styled.AppendChild(accented);
    if (!box->GenerateMathML(document, accented, false, true, settings)) return false;
    if (accent_kind == kLeft) {
        accented.AppendChild(document.CreateElement("mprescripts"));
        accented.AppendChild(document.CreateElement("none"));
    }
    CMlMathMLElement mark = document.CreateElement("mo");
    mark.SetAttribute("accent", "true");
    mark.AppendChild(document.CreateTextNode("&" + entity + ";"));
    accented.AppendChild(mark);
    return true;
}

std::string CMlAccent::GenerateLatex(const latex_export_options_t& options) {
    const std::string b = WrapLatexArgument(box->GenerateLatex(options), 1);
    const char* message = nullptr;
    std::string text;
    if (accent_kind == kUpper) {
        switch (accent_code) {
            case kBar:
                text = "\\bar" + b;
                break;
            case kArrow:
                text = "\\vec" + b;
                break;
            case kTilde:
                text = "\\tilde" + b;
                break;
            case kDot:
                text = "\\dot" + b;
                break;
            case kDoubleDot:
                text = "\\ddot" + b;
                break;
            case kTripleDot:
                text = "\\dddot" + b;
                break;
            case kCheck:
                text = "\\check" + b;
                break;
            case kHat:
                text = "\\hat" + b;
                break;
            case kBreve:
                text = "\\breve" + b;
                break;
            case kAcute:
                text = "\\acute" + b;
                break;
            case kGrave:
                text = "\\grave" + b;
                break;
            case kDoubleAcute:
            case kRing:
            case kFrown:
                message = UpperMarkMessage(accent_code);
                break;
            default:
                message = "special upper accent";
                break;
        }
    } else if (accent_kind == kRight) {
        switch (accent_code) {
            // Primes are superscripts: TeX's own prime character ("\\prime") stands full size on the baseline,
            // and there is no command for two or three of them.
            case kPrime:
                text = b + "'";
                break;
            case kDoublePrime:
                text = b + "''";
                break;
            case kTriplePrime:
                text = b + "'''";
                break;
            case kDegree:
                text = "\\mathop " + b + "\\nolimits^{\\circ}";
                break;
            default:
                message = kScriptMessage;
                break;
        }
    } else if (accent_kind == kLeft) {
        // A mark before the content is a superscript of an empty base in front of it.
        switch (accent_code) {
            case kPrime:
                text = "{}'" + b;
                break;
            case kDoublePrime:
                text = "{}''" + b;
                break;
            case kTriplePrime:
                text = "{}'''" + b;
                break;
            case kGrave:
                if (options.packages & CML_PKG_AMS)
                    text = "{}^{\\backprime}" + b;
                else
                    message = "left bprime accent";
                break;
            default:
                message = kScriptMessage;
                break;
        }
    } else {
        message = kAccentMessage;
    }
    // A mark LaTeX lacks is left out; the content it marks stays.
    if (message) text = cml_latex_not_converted(kNotConverted, message, options) + b;
    return ApplyLatexAttributes(text, options);
}

std::string CMlAccent::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (!IsKnownKind()) return Warn(kAccentMessage);
    const std::string x = box->GenerateAsciiMath(settings);
    if (accent_kind != kUpper) {
        // The left accent is written as a right one.
        if (const char* primes = Apostrophes(accent_code)) return x + primes;
        // A mark the notation lacks is left out alone: what it marked stays.
        if (accent_code == kDegree) return Warn("degree") + x;
        return Warn(accent_kind == kLeft && accent_code == kGrave ? "left bprime accent" : kScriptMessage) + x;
    }
    const std::string p = ParenthesizeIfLong(x);
    switch (accent_code) {
        case kHat:
            return "hat" + p;
        case kBar:
            return "bar" + p;
        case kArrow:
            return "vec" + p;
        case kDot:
            return "dot" + p;
        case kDoubleDot:
            return "ddot" + p;
        case kTripleDot:
            return "dddot" + p;
        default:
            return Warn(UpperMarkMessage(accent_code)) + x;
    }
}

std::string CMlAccent::GenerateMathematica(const asciimath_options_t& settings) {
    if (!IsKnownKind()) return Warn(kAccentMessage);
    const std::string x = box->GenerateMathematica(settings);
    if (accent_kind != kUpper) {
        std::string text;
        if (const char* primes = Apostrophes(accent_code))
            text = x + primes;
        else if (accent_code == kDegree)
            text = x + "Degree";
        // One warning for the node: Mathematica has no left scripts, and no form of the other marks.
        if (text.empty() || accent_kind == kLeft) Warn(kScriptMessage);
        return text.empty() ? x : text;
    }
    const char* mark = nullptr;
    switch (accent_code) {
        case kArrow:
            mark = "\\[RightArrow]";
            break;
        case kTilde:
            mark = "\\[Tilde]";
            break;
        case kDot:
            mark = "\\[Bullet]";
            break;
        case kHat:
            mark = "\\[Wedge]";
            break;
        case kAcute:
            mark = "'";
            break;
        case kDoubleAcute:
            mark = "\"";
            break;
        case kRing:
            mark = "degree";
            break;
        case kLeftRightArrow:
            mark = "\\[LeftRightArrow]";
            break;
        case kLeftArrow:
            mark = "\\[LeftArrow]";
            break;
        case kRightHarpoon:
            mark = "\\[RightVector]";
            break;
        case kLeftHarpoon:
            mark = "\\[LeftVector]";
            break;
        default:
            return Warn("special upper accent") + x;
    }
    return "Overscript[" + StripParentheses(x) + "," + mark + "]";
}

std::string CMlAccent::GenerateMathSpeech(const speech_options_t& settings) {
    if (!IsKnownKind()) return Warn(kAccentMessage);
    // Every mark is said after what it marks, which it takes as one word: a mark before it has no spoken form.
    const char* word = nullptr;
    bool over = false;  // said "over" and the mark's name
    const char* lost = nullptr;
    if (accent_kind == kLeft) {
        lost = accent_code == kGrave                                  ? "left bprime accent"
               : accent_code >= kPrime && accent_code <= kTriplePrime ? "left prime accent"
                                                                      : kScriptMessage;
    } else if (accent_kind == kRight) {
        switch (accent_code) {
            case kPrime:
                word = "prime";
                break;
            case kDoublePrime:
                word = "double prime";
                break;
            case kTriplePrime:
                word = "triple prime";
                break;
            case kDegree:
                word = "degree";
                break;
            default:
                lost = kScriptMessage;
                break;
        }
    } else {
        switch (accent_code) {
            case kArrow:
                word = "vector";
                break;
            case kBar:
                word = "bar";
                over = true;
                break;
            case kTilde:
                word = "tilde";
                over = true;
                break;
            case kDot:
                word = "dot";
                over = true;
                break;
            case kDoubleDot:
                word = "double dot";
                over = true;
                break;
            case kTripleDot:
                word = "triple dot";
                over = true;
                break;
            case kHat:
                word = "hat";
                over = true;
                break;
            case kRing:
                word = "degree";
                over = true;
                break;
            default:
                lost = UpperMarkMessage(accent_code);
                break;
        }
    }
    if (word == nullptr) return Warn(lost) + box->GenerateMathSpeech(settings);
    const std::string x = box->GenerateMathSpeechAsOneWord(settings);
    if (over) return x + PadSpeechWord("over", settings, kAround) + PadSpeechWord(word, settings, kNoBlank);
    return x + PadSpeechWord(word, settings, kBefore);
}
