#include "convert/tree/fractions/ml_fraction.h"

#include "convert/tree/boxes/ml_enclosure.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kFraction[] = "fraction";
constexpr char kLatexContext[] = "CMlFraction::GenerateLatex";
constexpr int kLogicError = 12;
constexpr int kPlatformMac = 1;
// Mac targets from this version on hold buildrel's lower box first.
constexpr int kMacBuildrelSwapVersion = 554;
constexpr double kScriptSizeRatio = 0.7;
constexpr int kStretchyForm = 1;
constexpr int kBefore = 1;
constexpr int kAfter = 2;
constexpr int kAround = 3;

bool IsVertical(int kind) {
    return kind == ctempl_code_vertical_fraction || kind == ctempl_code_script_vertical_fraction;
}

bool IsDiagonalOrSlash(int kind) {
    return kind == ctempl_code_diagonal_fraction || kind == ctempl_code_script_diagonal_fraction ||
           kind == ctempl_code_slash_fraction;
}

// What the spoken text lists for a vertical fraction's bar other than the plain line; null for the plain line.
const char* OtherBarName(int bar) {
    switch (bar) {
        case cvariable_code_horizontal_double_line:
        case cvariable_code_horizontal_double_line_b:
        case cvariable_code_horizontal_double_line_c:
            return "double bar fraction";
        case cvariable_code_horizontal_triple_line:
            return "triple bar fraction";
        case cvariable_code_horizontal_transparent_line:
            return "fraction without a bar";
        default:
            return nullptr;
    }
}

std::string NotConverted() {
    cml_add_warning(kNotConverted, kFraction);
    return {};
}

CMlMathMLElement Append(CMlMathMLDocument& document, CMlMathMLElement parent, const char* name) {
    CMlMathMLElement element = document.CreateElement(name);
    parent.AppendChild(element);
    return element;
}

CMlMathMLElement AppendText(CMlMathMLDocument& document, CMlMathMLElement parent, const char* name, const char* text) {
    CMlMathMLElement element = Append(document, parent, name);
    element.AppendChild(document.CreateTextNode(text));
    return element;
}

// An menclose with notation "bottom" around a row that opens with the sign.
CMlMathMLElement AppendBottomEnclosure(CMlMathMLDocument& document, CMlMathMLElement parent, const char* sign) {
    CMlMathMLElement enclose = cml_append_enclosure(document, parent, "bottom");
    CMlMathMLElement row = Append(document, enclose, "mrow");
    AppendText(document, row, "mi", sign);
    return row;
}

CMlMathMLElement AppendRightCell(CMlMathMLDocument& document, CMlMathMLElement table) {
    CMlMathMLElement cell = Append(document, Append(document, table, "mtr"), "mtd");
    cell.SetAttribute("columnalign", "right");
    return cell;
}

}  // namespace

CMlFraction::CMlFraction(int fraction_kind, int bar_code)
    : CMlTemplate(CML_KIND_FRACTION),
      fraction_kind(fraction_kind),
      bar_code(bar_code),
      first_box(AddChild(std::make_unique<CMlBox>())),
      second_box(HasOneBox() ? nullptr : AddChild(std::make_unique<CMlBox>())) {}

bool CMlFraction::HasOneBox() const {
    return fraction_kind == ctempl_code_division || fraction_kind == ctempl_code_rdivision ||
           fraction_kind == ctempl_code_angle_division;
}

void CMlFraction::SetKind(int kind) {
    fraction_kind = kind;
    if (!second_box && !HasOneBox()) second_box = AddChild(std::make_unique<CMlBox>());
}

int CMlFraction::GetCode() const {
    if (bar_code != kDefaultBar) return bar_code;
    switch (fraction_kind) {
        case ctempl_code_vertical_fraction:
        case ctempl_code_script_vertical_fraction:
            return cvariable_code_horizontal_line;
        case ctempl_code_diagonal_fraction:
        case ctempl_code_script_diagonal_fraction:
        case ctempl_code_slash_fraction:
            return cvariable_code_slash;
        case ctempl_code_division:
        case ctempl_code_division_quotient:
            return cvariable_code_division;
        case ctempl_code_rdivision:
        case ctempl_code_rdivision_quotient:
            return cvariable_code_rdivision;
        case ctempl_code_angle_division:
            return cvariable_code_angle_division;
        default:
            return kDefaultBar;
    }
}

void CMlFraction::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(fraction_kind) + "){";
    const std::string tail =
        fraction_kind == ctempl_code_buildrel
            ? "}"
            : "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(GetCode()) + ")}";
    // The model holds a vertical fraction's denominator and a division's dividend first. The first box is
    // written first in either case.
    bool first_first = IsDiagonalOrSlash(fraction_kind);
    if (fraction_kind == ctempl_code_buildrel)
        first_first = !(settings.platform == kPlatformMac && settings.version >= kMacBuildrelSwapVersion);
    if (first_first || HasOneBox()) {
        first_box->AppendQvf(text, settings);
        if (!HasOneBox()) second_box->AppendQvf(text, settings);
    } else {
        const std::string first = first_box->GenerateQvf(settings);
        second_box->AppendQvf(text, settings);
        text += first;
    }
    text += tail;
}

bool CMlFraction::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                 const mathml_export_options_t& settings) {
    const auto write = [&](CMlBox* box, CMlMathMLElement into, bool row = true) {
        return box->GenerateMathML(document, into, false, row, settings);
    };
    const int kind = fraction_kind;
    const bool known = IsVertical(kind) || IsDiagonalOrSlash(kind) || kind == ctempl_code_buildrel ||
                       kind == ctempl_code_division || kind == ctempl_code_division_quotient ||
                       kind == ctempl_code_rdivision || kind == ctempl_code_rdivision_quotient ||
                       kind == ctempl_code_angle_division;
    if (!known) {
        NotConverted();
        return true;
    }
    CMlMathMLElement styled = OpenStyledMathML(content, document, parent);

    if (kind == ctempl_code_vertical_fraction &&
        (bar_code == cvariable_code_horizontal_double_line || bar_code == cvariable_code_horizontal_triple_line)) {
        // Read from MathML as a relation sign with the boxes under and over it, and written back so.
        CMlMathMLElement stack = Append(document, styled, "munderover");
        AppendText(document, stack, "mi", bar_code == cvariable_code_horizontal_double_line ? "=" : "&#x2261;");
        return write(second_box, stack) && write(first_box, stack);
    }
    if (IsVertical(kind) || IsDiagonalOrSlash(kind) || kind == ctempl_code_buildrel) {
        CMlMathMLElement fraction = Append(document, styled, "mfrac");
        if (IsDiagonalOrSlash(kind)) fraction.SetAttribute("bevelled", "true");
        if (kind == ctempl_code_buildrel) fraction.SetAttribute("linethickness", "0");
        return write(first_box, fraction) && write(second_box, fraction);
    }
    if (kind == ctempl_code_division) {
        return write(first_box, cml_append_enclosure(document, styled, "longdiv"));
    }
    if (kind == ctempl_code_rdivision || kind == ctempl_code_angle_division)
        return write(first_box, AppendBottomEnclosure(document, styled, kind == ctempl_code_rdivision ? ")" : "/"));

    // Divisions with a quotient: a right-aligned table of two rows.
    CMlMathMLElement table = Append(document, styled, "mtable");
    table.SetAttribute("columnspacing", "0pt");
    table.SetAttribute("rowspacing", "0pt");
    CMlMathMLElement upper = AppendRightCell(document, table);
    if (kind == ctempl_code_division_quotient) {
        if (!write(first_box, upper)) return false;
        return write(second_box, cml_append_enclosure(document, AppendRightCell(document, table), "longdiv"));
    }
    if (!write(first_box, AppendBottomEnclosure(document, upper, ")"), false)) return false;
    return write(second_box, AppendRightCell(document, table));
}

void CMlFraction::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size,
                                std::string& script_unit) {
    if (fraction_kind != ctempl_code_script_vertical_fraction &&
        fraction_kind != ctempl_code_script_diagonal_fraction) {
        CMlTemplate::ApplyFontSize(mode, size, unit, script_size, script_unit);
        return;
    }
    ++mode;
    first_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    second_box->ApplyFontSize(mode, size, unit, script_size, script_unit);
    --mode;
}

void CMlFraction::ReduceToScriptSize() {
    const CMlAttribute inherited = GetInheritedAttribute();
    if (inherited.size == CMlAttribute::kUnsetSize) return;
    // The fraction's own colour, face and nudges stay; a size of its own other than the inherited one too.
    if (!attribute.present) {
        attribute = inherited;
    } else if (attribute.size != CMlAttribute::kUnsetSize && attribute.size != inherited.size) {
        return;
    }
    attribute.size = inherited.size * kScriptSizeRatio;
    attribute.size_unit = inherited.size_unit;
}

std::string CMlFraction::GenerateLatex(const latex_export_options_t& options) {
    const std::string n = WrapLatexArgument(first_box->GenerateLatex(options), 1);
    const std::string d = HasOneBox() ? std::string() : WrapLatexArgument(second_box->GenerateLatex(options), 1);
    const bool classic = cml_is_latex_dialect(options);
    std::string text;
    switch (fraction_kind) {
        case ctempl_code_vertical_fraction:
            text = "\\frac" + n + d;
            break;
        case ctempl_code_script_vertical_fraction:
            if (options.packages & CML_PKG_AMS) {
                text = "\\tfrac" + n + d;
            } else {
                text = "\\frac" + n + d;
                ReduceToScriptSize();
            }
            break;
        case ctempl_code_diagonal_fraction:
        case ctempl_code_script_diagonal_fraction:
            text = classic
                       ? "\\raisebox{0.7ex}{$" + n + "$}\\!\\!\\left/{}\\right.\\!\\!\\raisebox{-0.7ex}{$" + d + "$}"
                       : "{}^" + n + "\\!\\!\\diagup\\!\\!{}_" + d + "\\;";
            if (fraction_kind == ctempl_code_script_diagonal_fraction) ReduceToScriptSize();
            break;
        case ctempl_code_slash_fraction:
            text = n + (classic ? "/" : "\\diagup") + d;
            break;
        case ctempl_code_division:
            // The quotient stands right-aligned over the dividend in an array column, not pushed by plain TeX's glue.
            text = classic
                       ? "\\begin{array}{r}\\\\{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\," + n + "}}\\end{array}"
                       : "\\overline{\\left)" + n + "\\right.}";
            break;
        case ctempl_code_division_quotient:
            text = classic ? "\\begin{array}{r}" + n + "\\\\{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\," + d +
                                 "}}\\end{array}"
                           : "\\begin{array}{c}" + n + "\\\\{\\overline{\\left)" + d + "\\right.}}\\end{array}";
            break;
        case ctempl_code_buildrel:
            text = classic ? "{" + n + "\\atop" + d + "}" : "\\begin{array}{c}" + n + "\\\\" + d + "\\end{array}";
            break;
        case ctempl_code_rdivision:
            text = classic
                       ? "\\begin{array}{r}{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\," + n + "}}\\\\\\end{array}"
                       : "\\underline{\\left)" + n + "\\right.}";
            break;
        case ctempl_code_rdivision_quotient:
            text = classic ? "\\begin{array}{r}{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\," + n + "}}\\\\" + d +
                                 "\\end{array}"
                           : "\\begin{array}{c}{\\underline{\\left)" + n + "\\right.}}\\\\" + d + "\\end{array}";
            break;
        default:
            // The angle division and unknown kinds have no LaTeX. The logic error stays for whoever reads the
            // error record, but the conversion succeeds, so the caller learns of the lost construct only from
            // the warning.
            cml_report_error(kLogicError, kLatexContext);
            return cml_latex_not_converted(kNotConverted, kFraction, options);
    }
    return ApplyLatexAttributes(text, options);
}

std::string CMlFraction::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (IsVertical(fraction_kind))
        return ParenthesizeIfLong(first_box->GenerateAsciiMath(settings)) + "/" +
               ParenthesizeIfLong(second_box->GenerateAsciiMath(settings));
    if (IsDiagonalOrSlash(fraction_kind))
        return first_box->GenerateAsciiMath(settings) + "//" + second_box->GenerateAsciiMath(settings);
    // The division sign is left out (with the warning); the boxes stay.
    return NotConverted() + first_box->GenerateAsciiMath(settings) +
           (second_box ? " " + second_box->GenerateAsciiMath(settings) : std::string());
}

std::string CMlFraction::GenerateMathematica(const asciimath_options_t& settings) {
    std::string text;
    if (IsVertical(fraction_kind))
        text = ParenthesizeIfLong(first_box->GenerateMathematica(settings)) + "/" +
               ParenthesizeIfLong(second_box->GenerateMathematica(settings));
    else if (IsDiagonalOrSlash(fraction_kind))
        text = first_box->GenerateMathematica(settings) + "/" + second_box->GenerateMathematica(settings);
    else
        return NotConverted() + first_box->GenerateMathematica(settings) +
               (second_box ? " " + second_box->GenerateMathematica(settings) : std::string());
    if (text == "( d )/( dx )") return "d/dx";
    if (text == "( \\[PartialD] )/( \\[PartialD]  x )") return "D";
    return text;
}

bool CMlFraction::SpeaksAsOneWord() const {
    return IsVertical(fraction_kind) || fraction_kind == ctempl_code_division ||
           fraction_kind == ctempl_code_division_quotient;
}

std::string CMlFraction::GenerateMathSpeech(const speech_options_t& settings) {
    const auto end = [&](const char* words) {
        return settings.all_end_clause == 1 ? PadSpeechWord(words, settings, kBefore) : std::string(",");
    };
    if (IsVertical(fraction_kind)) {
        // Spoken text has one fraction bar: another is said as that one, and listed.
        if (const char* other = OtherBarName(GetCode())) cml_add_warning(kNotConverted, other);
        return PadSpeechWord("fraction", settings, kAfter) + first_box->GenerateMathSpeech(settings) +
               PadSpeechWord("over", settings, kAround) + second_box->GenerateMathSpeech(settings) +
               end("end fraction");
    }
    // The slash takes the one word before it and the one after it: a part of more words is held together.
    if (IsDiagonalOrSlash(fraction_kind))
        return first_box->GenerateMathSpeechAsOneWord(settings) + PadSpeechWord("slash", settings, kAround) +
               second_box->GenerateMathSpeechAsOneWord(settings);
    if (fraction_kind == ctempl_code_division)
        return PadSpeechWord("vertical division", settings, kAfter) + first_box->GenerateMathSpeech(settings) +
               end("end vertical division");
    if (fraction_kind == ctempl_code_division_quotient)
        return PadSpeechWord("vertical division", settings, kAfter) + second_box->GenerateMathSpeech(settings) +
               PadSpeechWord("with result", settings, kAround) + first_box->GenerateMathSpeech(settings) +
               end("end vertical division");
    return NotConverted();
}
