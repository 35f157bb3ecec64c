#include "convert/tree/arrows/ml_long_arrow.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kBetterOutput[] = "For better output";
constexpr char kLongArrow[] = "long arrow";
constexpr char kVariableNotSupported[] = "The Variable is not supported. Ignored.";
constexpr int kStretchyForm = 1;
constexpr int kBraces = 1;
constexpr double kStackrelScale = 0.5;

// Two arrows stacked at full size: amsmath's fraction without a rule, which web typesetters read as well (plain
// TeX's \\vtop and \\ialign they do not).
constexpr char kStackOpen[] = "{\\genfrac{}{}{0pt}{0}{";
constexpr char kStackBetween[] = "}{";
constexpr char kStackClose[] = "}}";

bool IsKnownCode(int code) {
    return code == ctempl_code_arrow_under_over_box || code == ctempl_code_arrow_under_box ||
           code == ctempl_code_arrow_over_box;
}

std::string NotConverted() {
    cml_add_warning(kNotConverted, kLongArrow);
    return {};
}

CMlMathMLElement Append(CMlMathMLDocument& document, CMlMathMLElement parent, const char* name) {
    CMlMathMLElement element = document.CreateElement(name);
    parent.AppendChild(element);
    return element;
}

// One arrow of a stacked pair, at the script level given.
void AppendStackedArrow(CMlMathMLDocument& document, CMlMathMLElement stack, const char* script_level, int unicode,
                        const mathml_export_options_t& settings) {
    CMlMathMLElement style = Append(document, stack, "mstyle");
    style.SetAttribute("scriptlevel", script_level);
    CMlBase::AppendEntity(cml_entity_use_entity(unicode, settings.entity_form), document,
                          Append(document, style, "mo"));
}

// The arrow: an "mo" holding the name, or, for the pairs of a long and a short arrow, the two stacked with the
// short one a script level smaller.
void AppendArrow(CMlMathMLDocument& document, CMlMathMLElement parent, int symbol, const std::string& name,
                 const mathml_export_options_t& settings) {
    const bool harpoons =
        symbol == cvariable_code_sright_lleft_harpoons || symbol == cvariable_code_lright_sleft_harpoons;
    const bool arrows = symbol == cvariable_code_sright_lleft_arrows || symbol == cvariable_code_lright_sleft_arrows;
    if (!harpoons && !arrows) {
        CMlBase::AppendEntity(name, document, Append(document, parent, "mo"));
        return;
    }
    const bool short_right =
        symbol == cvariable_code_sright_lleft_arrows || symbol == cvariable_code_sright_lleft_harpoons;
    CMlMathMLElement stack = Append(document, parent, "munder");
    AppendStackedArrow(document, stack, short_right ? "+1" : "-1", harpoons ? 0x21C0 : 0x2192, settings);
    AppendStackedArrow(document, stack, short_right ? "-1" : "+1", harpoons ? 0x21BD : 0x2190, settings);
}

// A text over or under the arrow: the script element makes it smaller itself.
bool AppendHalfSizeBox(CMlMathMLDocument& document, CMlMathMLElement parent, CMlBox* box,
                       const mathml_export_options_t& settings) {
    CMlMathMLElement row = Append(document, parent, "mrow");
    return box->GenerateMathML(document, row, false, true, settings);
}

}  // namespace

CMlLongArrow::CMlLongArrow(int arrow_code, int arrow_symbol)
    : arrow_code(arrow_code),
      arrow_symbol(arrow_symbol),
      under(AddChild(std::make_unique<CMlBox>())),
      over(AddChild(std::make_unique<CMlBox>())) {}

bool CMlLongArrow::HasUnder() const {
    return arrow_code == ctempl_code_arrow_under_over_box || arrow_code == ctempl_code_arrow_under_box;
}

bool CMlLongArrow::HasOver() const {
    return arrow_code == ctempl_code_arrow_under_over_box || arrow_code == ctempl_code_arrow_over_box;
}

void CMlLongArrow::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(arrow_code) + "){";
    if (HasUnder()) under->AppendQvf(out, settings);
    if (HasOver()) over->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(arrow_symbol) + ")}";
}

bool CMlLongArrow::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                                  const mathml_export_options_t& settings) {
    const std::string name = cml_variable_entity(arrow_symbol, settings.entity_form);
    if (name == "?") {
        cml_add_warning_number(kVariableNotSupported, arrow_symbol);
        if (settings.warning_comments == 1) AppendNotice(kVariableNotSupported, arrow_symbol, document, parent_element);
        return true;
    }
    if (!IsKnownCode(arrow_code)) {
        NotConverted();
        return true;
    }
    const char* placement = arrow_code == ctempl_code_arrow_under_over_box ? "munderover"
                            : arrow_code == ctempl_code_arrow_under_box    ? "munder"
                                                                           : "mover";
    CMlMathMLElement stack = Append(document, OpenStyledMathML(content, document, parent_element), placement);
    AppendArrow(document, stack, arrow_symbol, name, settings);
    if (HasUnder() && !AppendHalfSizeBox(document, stack, under, settings)) return false;
    return !HasOver() || AppendHalfSizeBox(document, stack, over, settings);
}

void CMlLongArrow::HalveOverSize() {
    const CMlAttribute inherited = GetInheritedAttribute();
    if (inherited.size == CMlAttribute::kUnsetSize) return;
    if (!over->attribute.present) over->attribute = inherited;
    over->attribute.size = inherited.size * kStackrelScale;
    over->attribute.size_unit = inherited.size_unit;
}

std::string CMlLongArrow::GenerateLatex(const latex_export_options_t& options) {
    const bool classic = cml_is_latex_dialect(options);
    const bool ams = (options.packages & CML_PKG_AMS) != 0;
    // Without the package a classic dialect is told which one would do; other dialects have no better choice.
    const auto refuse = [&](bool with_hint) {
        return cml_latex_not_converted(kNotConverted, kLongArrow + (with_hint ? GetPackageHint(CML_PKG_AMS) : ""),
                                       options);
    };

    std::string r;
    bool fallback = false;
    switch (arrow_symbol) {
        case cvariable_code_leftarrow:
            r = "\\longleftarrow";
            break;
        case cvariable_code_rightarrow:
            r = "\\longrightarrow";
            break;
        case cvariable_code_leftrightarrow:
            r = "\\longleftrightarrow";
            break;
        case cvariable_code_sright_lleft_arrows:
        case cvariable_code_lright_sleft_arrows:
        case cvariable_code_lright_lleft_arrows:
            if (!classic || !ams) return refuse(classic);
            r = std::string(kStackOpen) +
                (arrow_symbol == cvariable_code_sright_lleft_arrows ? "\\,\\,\\rightarrow" : "\\longrightarrow") +
                kStackBetween +
                (arrow_symbol == cvariable_code_lright_sleft_arrows ? "\\,\\,\\leftarrow" : "\\longleftarrow") +
                kStackClose;
            break;
        case cvariable_code_sright_lleft_harpoons:
        case cvariable_code_lright_sleft_harpoons:
        case cvariable_code_lright_lleft_harpoons:
            // No package the writer loads stretches a pair of harpoons: the pair of fixed length carries the
            // texts, and the caller is told what does better.
            r = "\\rightleftharpoons";
            fallback = true;
            break;
        default:
            return refuse(false);
    }
    if (!IsKnownCode(arrow_code)) return refuse(false);
    const bool stackrel_only = classic && !ams;
    if (stackrel_only && arrow_code != ctempl_code_arrow_over_box) return refuse(true);
    if (stackrel_only) HalveOverSize();

    const std::string u = HasUnder() ? WrapLatexArgument(under->GenerateLatex(options), kBraces) : std::string();
    const std::string o = HasOver() ? WrapLatexArgument(over->GenerateLatex(options), kBraces) : std::string();
    std::string text;
    if (arrow_code == ctempl_code_arrow_under_over_box)
        text = "{\\underset" + u + "{\\overset" + o + r + "}}";
    else if (arrow_code == ctempl_code_arrow_under_box)
        text = "{\\underset" + u + r + "}";
    else
        text = (stackrel_only ? "{\\stackrel" : "{\\overset") + o + r + "}";
    if (fallback) {
        if (options.warning_comments == 1) text += GetLatexComment(kBetterOutput, kLongArrow, cml_line_end(options));
        cml_add_warning(kBetterOutput, kLongArrow);
    }
    return ApplyLatexAttributes(text, options);
}

// The notations' own arrows: AsciiMath's words, Mathematica's named characters and the spoken words; null where
// the notation has none (the pairs of arrows and harpoons), which leaves the arrow out with the warning while
// the texts over and under it stay.
namespace {

struct ArrowNames {
    int symbol;
    const char* asciimath;
    const char* mathematica;
    const char* speech;
};

constexpr ArrowNames kArrowNames[] = {
    {cvariable_code_leftarrow, "larr", "\\[LongLeftArrow]", "long left arrow"},
    {cvariable_code_rightarrow, "rarr", "\\[LongRightArrow]", "long right arrow"},
    {cvariable_code_leftrightarrow, "harr", "\\[LongLeftRightArrow]", "long left right arrow"},
    {cvariable_code_lright_lleft_arrows, nullptr, "\\[RightArrowLeftArrow]", nullptr},
    {cvariable_code_lright_lleft_harpoons, nullptr, "\\[Equilibrium]", nullptr},
};

// The texts over and under an arrow left out, one blank between them when both are there.
std::string Joined(const std::string& first, const std::string& second) {
    return first.empty() || second.empty() ? first + second : first + " " + second;
}

const ArrowNames* NamesOfArrow(int symbol) {
    for (const ArrowNames& names : kArrowNames)
        if (names.symbol == symbol) return &names;
    return nullptr;
}

}  // namespace

std::string CMlLongArrow::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (!IsKnownCode(arrow_code)) return NotConverted();
    const ArrowNames* names = NamesOfArrow(arrow_symbol);
    const std::string over_text = HasOver() ? over->GenerateAsciiMath(settings) : std::string();
    const std::string under_text = HasUnder() ? under->GenerateAsciiMath(settings) : std::string();
    if (!names || !names->asciimath) return NotConverted() + Joined(over_text, under_text);
    const std::string o = ParenthesizeIfLong(over_text);
    const std::string u = ParenthesizeIfLong(under_text);
    const std::string arrow = std::string("(") + names->asciimath + ")";
    if (arrow_code == ctempl_code_arrow_over_box) return "stackrel" + o + arrow;
    if (arrow_code == ctempl_code_arrow_under_box) return "underset" + u + arrow;
    return "underset" + u + "(overset" + o + arrow + ")";
}

std::string CMlLongArrow::GenerateMathematica(const asciimath_options_t& settings) {
    if (!IsKnownCode(arrow_code)) return NotConverted();
    const ArrowNames* names = NamesOfArrow(arrow_symbol);
    const std::string o = HasOver() ? TrimBlanks(over->GenerateMathematica(settings)) : std::string();
    const std::string u = HasUnder() ? TrimBlanks(under->GenerateMathematica(settings)) : std::string();
    if (!names || !names->mathematica) return NotConverted() + Joined(o, u);
    if (arrow_code == ctempl_code_arrow_over_box)
        return std::string("Overscript[") + names->mathematica + "," + o + "]";
    if (arrow_code == ctempl_code_arrow_under_box)
        return std::string("Underscript[") + names->mathematica + "," + u + "]";
    return std::string("Underoverscript[") + names->mathematica + "," + u + "," + o + "]";
}

std::string CMlLongArrow::GenerateMathSpeech(const speech_options_t& settings) {
    if (!IsKnownCode(arrow_code)) return NotConverted();
    const ArrowNames* names = NamesOfArrow(arrow_symbol);
    const std::string o = HasOver() ? over->GenerateMathSpeech(settings) : std::string();
    const std::string u = HasUnder() ? under->GenerateMathSpeech(settings) : std::string();
    if (!names || !names->speech) return NotConverted() + Joined(o, u);
    std::string text = PadSpeechWord(names->speech, settings, 0);
    if (HasUnder()) text += PadSpeechWord("under", settings, 3) + u;
    if (HasOver()) text += PadSpeechWord("over", settings, 3) + o;
    return text + ",";
}
