#include "convert/tree/operators/ml_integral.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <cstdint>
#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kBetterOutput[] = "For better output";
constexpr char kIntegral[] = "integral";
constexpr char kContourIntegral[] = "contour integral";
constexpr char kRightArrowIntegral[] = "right arrow integral";
constexpr char kLeftArrowIntegral[] = "left arrow integral";
constexpr char kLatexContext[] = "CMlIntegral::GenerateLatex";
constexpr char kMathMLContext[] = "CMlIntegral::GenerateMathML";
constexpr int kLogicError = 12;
constexpr int kUnknownSign = 5;
constexpr int kSignForm = 1;
constexpr int kBraces = 1;
constexpr int kNoBlanks = 0;
constexpr int kAround = 3;
// The contour's circle in the AMS fallbacks is drawn this much larger than the integral's own size.
constexpr double kCircleScale = 1.6;

constexpr std::uint32_t kMultipleIntegralPackages =
    CML_PKG_AMS | CML_PKG_MATHABX | CML_PKG_TXFONTS | CML_PKG_PXFONTS | CML_PKG_WASYSYM | CML_PKG_MNSYMBOL;
constexpr std::uint32_t kDoubleContourPackages =
    CML_PKG_MATHABX | CML_PKG_TXFONTS | CML_PKG_PXFONTS | CML_PKG_WASYSYM | CML_PKG_MNSYMBOL | CML_PKG_MATHDESIGN;
constexpr std::uint32_t kTripleContourPackages = CML_PKG_TXFONTS | CML_PKG_PXFONTS | CML_PKG_MATHDESIGN;
constexpr std::uint32_t kDirectedContourPackages =
    CML_PKG_TXFONTS | CML_PKG_PXFONTS | CML_PKG_MNSYMBOL | CML_PKG_MATHDESIGN;

bool IsKnownCode(int code) { return code >= ctempl_code_int_box && code <= ctempl_code_int_under_over_box; }

std::string NotConverted(const char* message) {
    cml_add_warning(kNotConverted, message);
    return {};
}

// A sign kind the node cannot name: a logic error for whoever reads the error record, and, since the conversion
// goes on, a warning so that the caller learns of the lost integral.
std::string ForeignSign() {
    cml_report_error(kLogicError, kLatexContext);
    return NotConverted(kIntegral);
}

CMlMathMLElement Append(CMlMathMLDocument& document, CMlMathMLElement parent, const char* name) {
    CMlMathMLElement element = document.CreateElement(name);
    parent.AppendChild(element);
    return element;
}

// A sign text, refused (with the message of the refusal), or a fallback for which a package does better.
struct LatexSign {
    std::string text;
    const char* refusal = nullptr;
    const char* fallback = nullptr;  // the sign's name in the better-output warning
    std::uint32_t hint = 0;
};

}  // namespace

CMlIntegral::CMlIntegral(int integral_code, bool sign_form, int sign_kind, int sign_count)
    : integral_code(integral_code),
      sign_form(sign_form),
      sign_kind(sign_kind),
      sign_count(sign_count),
      integrand(AddChild(std::make_unique<CMlBox>())),
      upper(AddChild(std::make_unique<CMlBox>())),
      lower(AddChild(std::make_unique<CMlBox>())) {}

bool CMlIntegral::HasLower() const { return IsKnownCode(integral_code) && integral_code != ctempl_code_int_box; }

bool CMlIntegral::HasUpper() const {
    return integral_code == ctempl_code_int_sub_super_box || integral_code == ctempl_code_int_under_over_box;
}

bool CMlIntegral::IsClockwise() const {
    return sign_form ? sign_kind == kClockwise : sign_kind == cvariable_code_oint_arrow_r;
}

bool CMlIntegral::IsAnticlockwise() const {
    return sign_form ? sign_kind == kAnticlockwise : sign_kind == cvariable_code_oint_arrow_l;
}

int CMlIntegral::Shape() const {
    if (sign_form) return sign_kind;
    // A stretchy sign is a plain or contour integral too; its count is the number of signs as well.
    if (sign_kind == cvariable_code_integral) return kPlain;
    if (sign_kind == cvariable_code_ointegral) return kContour;
    return sign_kind;
}

bool CMlIntegral::IsForeign() const {
    if (IsClockwise() || IsAnticlockwise()) return false;
    return Shape() != kPlain && Shape() != kContour;
}

void CMlIntegral::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(integral_code) + "){";
    integrand->AppendQvf(text, settings);
    if (integral_code != ctempl_code_int_box) lower->AppendQvf(text, settings);
    if (HasUpper()) upper->AppendQvf(text, settings);
    text += (sign_form ? "\\I" : "\\V") + GetQvfAttributes(settings, kSignForm, true) + "(" +
            std::to_string(sign_kind) + "," + std::to_string(sign_count) + ")}";
}

bool CMlIntegral::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                                 const mathml_export_options_t& settings) {
    if (IsForeign()) {
        cml_report_error(kUnknownSign, kMathMLContext);
        return false;
    }
    // A count other than one to three has no character: the operator is written empty, as the other notations
    // write an empty sign, and the limits and integrand keep their places.
    int sign = 0;
    if (IsClockwise())
        sign = 0x2232;
    else if (IsAnticlockwise())
        sign = 0x2233;
    else if (sign_count >= 1 && sign_count <= 3)
        sign = (Shape() == kPlain ? 0x222B : 0x222E) + sign_count - 1;

    CMlMathMLElement row = Append(document, OpenStyledMathML(content, document, parent_element), "mrow");
    if (IsKnownCode(integral_code)) {
        const char* placement = nullptr;
        switch (integral_code) {
            case ctempl_code_int_sub_box:
                placement = "msub";
                break;
            case ctempl_code_int_sub_super_box:
                placement = "msubsup";
                break;
            case ctempl_code_int_under_box:
                placement = "munder";
                break;
            case ctempl_code_int_under_over_box:
                placement = "munderover";
                break;
            default:
                break;
        }
        CMlMathMLElement sign_parent = placement ? Append(document, row, placement) : row;
        CMlMathMLElement mo = Append(document, sign_parent, "mo");
        if (sign != 0) AppendEntity(cml_entity_use_entity(sign, settings.entity_form), document, mo);
        if (HasLower() && !lower->GenerateMathML(document, sign_parent, false, true, settings)) return false;
        if (HasUpper() && !upper->GenerateMathML(document, sign_parent, false, true, settings)) return false;
    } else {
        NotConverted(kIntegral);
    }
    return sign_alone || integrand->GenerateMathML(document, row, false, true, settings);
}

void CMlIntegral::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                                std::string& script_unit) {
    integrand->ApplyFontSize(mode, size, unit, script_size, script_unit);
    ++mode;
    upper->ApplyFontSize(mode, size, unit, script_size, script_unit);
    lower->ApplyFontSize(mode, size, unit, script_size, script_unit);
    --mode;
}

std::string CMlIntegral::GenerateLatex(const latex_export_options_t& options) {
    if (IsForeign()) {
        cml_report_error(kLogicError, kLatexContext);
        return cml_latex_not_converted(kNotConverted, kIntegral, options);
    }
    if (!IsKnownCode(integral_code)) return cml_latex_not_converted(kNotConverted, kIntegral, options);

    const bool classic = cml_is_latex_dialect(options);
    const std::uint32_t p = options.packages;
    LatexSign s;
    if (IsClockwise() || IsAnticlockwise()) {
        const bool clockwise = IsClockwise();
        if (!classic)
            s.text = clockwise ? "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowright"
                               : "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowleft";
        else if (p & (CML_PKG_TXFONTS | CML_PKG_PXFONTS | CML_PKG_MATHDESIGN))
            s.text = clockwise ? "\\ointclockwise" : "\\ointctrclockwise";
        else if (p & CML_PKG_MNSYMBOL)
            s.text = clockwise ? "\\lcircleleftint" : "\\rcirclerightint";
        else
            s.refusal = clockwise ? kRightArrowIntegral : kLeftArrowIntegral;
        s.hint = kDirectedContourPackages;
    } else if (Shape() == kPlain) {
        const bool packaged = (p & kMultipleIntegralPackages) != 0;
        if (sign_count == 1) {
            s.text = "\\int";
        } else if (sign_count == 2) {
            s.text = packaged ? "\\iint" : "\\int\\!\\!\\!\\int";
        } else if (sign_count == 3) {
            s.text = packaged ? "\\iiint" : "\\int\\!\\!\\!\\int\\!\\!\\!\\int";
        }
        if ((sign_count == 2 || sign_count == 3) && !packaged) s.fallback = kIntegral;
        s.hint = kMultipleIntegralPackages;
    } else if (sign_count == 1) {
        s.text = "\\oint";
    } else if (sign_count == 2 || sign_count == 3) {
        const bool twice = sign_count == 2;
        const CMlLatexSizeSource* sizes = cml_get_latex_size_source();
        const double size = GetInheritedAttribute().size;
        const bool sized = sizes && size != CMlAttribute::kUnsetSize;
        // Only the amsmath branch below draws the circle: amsmath's \\text holds the size, LaTeX's \\raisebox lowers.
        const std::string circle = "\\text{" + (sized ? sizes->LatexSizeCommand(kCircleScale * size) : std::string()) +
                                   "\\raisebox{-0.3ex}{$\\circ$}}\\,";
        s.hint = twice ? kDoubleContourPackages : kTripleContourPackages;
        if (!classic) {
            s.text = twice ? "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc"
                           : "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;"
                             "\\bigcirc";
        } else if (p & s.hint) {
            s.text = twice ? "\\oiint" : "\\oiiint";
        } else if (p & CML_PKG_AMS) {
            s.text =
                (twice ? "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!"
                       : "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\!") +
                circle;
            s.fallback = kContourIntegral;
        } else {
            s.text = twice ? "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\circ\\,"
                           : "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\circ\\,";
            s.fallback = kContourIntegral;
        }
    }
    // A direction no loaded package draws is left out: the contour integral keeps its limits and integrand.
    std::string left_out;
    if (s.refusal) {
        left_out = cml_latex_not_converted(kNotConverted, s.refusal + GetPackageHint(s.hint), options);
        s.text = "\\oint";
    }

    const std::string i = WrapLatexArgument(integrand->GenerateLatex(options), kBraces);
    const std::string l = HasLower() ? WrapLatexArgument(lower->GenerateLatex(options), kBraces) : std::string();
    const std::string u = HasUpper() ? WrapLatexArgument(upper->GenerateLatex(options), kBraces) : std::string();
    std::string text;
    switch (integral_code) {
        case ctempl_code_int_box:
            text = sign_alone ? s.text : s.text + i;
            break;
        case ctempl_code_int_sub_box:
        case ctempl_code_int_sub_super_box:
            text = cml_latex_limits(s.text, false, true, l, u) + i;
            break;
        case ctempl_code_int_under_box:
            text = classic ? cml_latex_limits(s.text, true, true, l, u) + i : "\\underset" + l + "{" + s.text + "}" + i;
            break;
        default:
            text = classic ? cml_latex_limits(s.text, true, true, l, u) + i
                           : "\\underset" + l + "{\\overset" + u + "{" + s.text + "}}" + i;
            break;
    }
    if (s.fallback) {
        const std::string message = s.fallback + GetPackageHint(s.hint);
        if (options.warning_comments == 1) text += GetLatexComment(kBetterOutput, message, cml_line_end(options));
        cml_add_warning(kBetterOutput, message);
    }
    return ApplyLatexAttributes(left_out + text, options);
}

std::string CMlIntegral::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (IsForeign()) return ForeignSign();
    if (!IsKnownCode(integral_code)) return NotConverted(kIntegral);
    // What AsciiMath lacks of a sign (its arrow, a second or third contour) is left out with the warning; the
    // sign it has, the limits and the integrand stay. Plain signs repeat.
    std::string text;
    if (IsClockwise() || IsAnticlockwise()) {
        NotConverted(IsClockwise() ? kRightArrowIntegral : kLeftArrowIntegral);
        text = "oint";
    } else if (Shape() == kPlain && (sign_count == 2 || sign_count == 3)) {
        text = sign_count == 2 ? "int int" : "int int int";
    } else if (sign_count == 2 || sign_count == 3) {
        NotConverted(kContourIntegral);
        text = "oint";
    } else if (sign_count == 1) {
        text = Shape() == kPlain ? "int" : "oint";
    }
    if (sign_alone) return " " + text + " ";
    if (HasLower()) text += "_" + ParenthesizeIfLong(lower->GenerateAsciiMath(settings));
    if (HasUpper()) text += "^" + ParenthesizeIfLong(upper->GenerateAsciiMath(settings));
    return text + integrand->GenerateAsciiMath(settings);
}

std::string CMlIntegral::GenerateMathematica(const asciimath_options_t& settings) {
    if (IsForeign()) return ForeignSign();
    if (!IsKnownCode(integral_code)) return NotConverted(kIntegral);
    std::string sign;
    // Mathematica names the arrowed contours; a triple sign it lacks is written as the double one, with the warning.
    if (IsClockwise()) {
        sign = "\\[ClockwiseContourIntegral]";
    } else if (IsAnticlockwise()) {
        sign = "\\[CounterClockwiseContourIntegral]";
    } else if (sign_count == 3) {
        NotConverted(Shape() == kPlain ? kIntegral : kContourIntegral);
        sign = Shape() == kPlain ? "int int int" : "\\[DoubleContourIntegral]";
    } else if (sign_count == 1) {
        sign = Shape() == kPlain ? "int" : "\\[ContourIntegral]";
    } else if (sign_count == 2) {
        sign = Shape() == kPlain ? "int int" : "\\[DoubleContourIntegral]";
    }
    if (sign_alone) return " " + sign + " ";
    const std::string i = integrand->GenerateMathematica(settings);
    if (!HasLower()) return sign + i;
    const std::string to = HasUpper() ? TrimBlanks(upper->GenerateMathematica(settings)) : "\\[Infinity]";
    return sign + " " + i + " from " + TrimBlanks(lower->GenerateMathematica(settings)) + " to " + to;
}

std::string CMlIntegral::GenerateMathSpeech(const speech_options_t& settings) {
    if (IsForeign()) return ForeignSign();
    if (!IsKnownCode(integral_code)) return NotConverted(kIntegral);
    std::string sign;
    if (IsClockwise() || IsAnticlockwise()) {
        // The arrow is left out with the warning; the contour sign, limits and integrand stay.
        NotConverted(IsClockwise() ? kRightArrowIntegral : kLeftArrowIntegral);
        sign = PadSpeechWord("contour integral", settings, kNoBlanks);
    } else if (sign_count >= 1 && sign_count <= 3) {
        static constexpr const char* kPlainWords[] = {"integral", "double integral", "triple integral"};
        static constexpr const char* kContourWords[] = {"contour integral", "double contour integral",
                                                        "triple contour integral"};
        sign = PadSpeechWord((Shape() == kPlain ? kPlainWords : kContourWords)[sign_count - 1], settings, kNoBlanks);
    }

    // A sign outside its template has no spoken form of its own: its name reads back as the integral over the
    // word after it. It is said so, and listed.
    if (sign_alone) {
        cml_add_warning(kNotConverted, "integral sign outside its template");
        return sign;
    }
    const std::string i = integrand->GenerateMathSpeechOperand(sign, settings);
    if (!HasLower()) return sign + " " + i;
    const bool beside = integral_code == ctempl_code_int_sub_box || integral_code == ctempl_code_int_sub_super_box;
    std::string text =
        sign + PadSpeechWord(beside ? "sub" : "under", settings, kAround) + lower->GenerateMathSpeech(settings);
    if (HasUpper())
        text += PadSpeechWord(beside ? "super" : "over", settings, kAround) + upper->GenerateMathSpeech(settings);
    const char* end_word =
        beside ? (HasUpper() ? "end subsuper" : "end sub") : (HasUpper() ? "end underover" : "end under");
    return text + (settings.all_end_clause == 1 ? PadSpeechWord(end_word, settings, kAround) : std::string(",")) + i;
}
