#include "convert/tree/decorations/ml_under_over.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kBetterOutput[] = "For better output";
constexpr char kMathMLContext[] = "CMlUnderOver::GenerateMathML";
constexpr char kUnhandled[] = "under-over variable";
constexpr int kIllegalQvf = 3;
constexpr int kStretchyForm = 1;
constexpr int kBefore = 1;
constexpr int kAfter = 2;
constexpr int kAround = 3;
constexpr int kBare = 0;

// The converter's own decoration codes, in two runs; odd codes go under, even codes over.
bool IsDecoration(int code) { return (code >= 69 && code <= 78) || (code >= 83 && code <= 90); }

struct Named {
    int template_code;
    int symbol_code;
    const char* name;
};

// The warning names of the decorations a family handles.
constexpr Named kNames[] = {
    {ctempl_code_underarrow, cvariable_code_leftarrow, "under left arrow"},
    {ctempl_code_underarrow, cvariable_code_rightarrow, "under right arrow"},
    {ctempl_code_underarrow, cvariable_code_leftrightarrow, "under left right arrow"},
    {ctempl_code_underarrow, cvariable_code_left_harpoon_down, "under left down harpoon"},
    {ctempl_code_underarrow, cvariable_code_right_harpoon_down, "under right down harpoon"},
    {ctempl_code_overarrow, cvariable_code_leftarrow, "over left arrow"},
    {ctempl_code_overarrow, cvariable_code_leftrightarrow, "over left right arrow"},
    {ctempl_code_overarrow, cvariable_code_left_harpoon_up, "over left harpoon up"},
    {ctempl_code_overarrow, cvariable_code_right_harpoon_up, "over right harpoon up"},
    {ctempl_code_under, cvariable_code_underbrace, "under brace"},
    {ctempl_code_under, cvariable_code_underbracket, "under bracket"},
    {ctempl_code_under, cvariable_code_underparen, "under parenthesis"},
    {ctempl_code_under, cvariable_code_horizontal_line, "under line"},
    {ctempl_code_under, cvariable_code_horizontal_double_line, "under double line"},
    {ctempl_code_over, cvariable_code_overbrace, "over brace"},
    {ctempl_code_over, cvariable_code_overbracket, "over bracket"},
    {ctempl_code_over, cvariable_code_overparen, "over parentheses"},
    {ctempl_code_over, cvariable_code_horizontal_line, "over line"},
    {ctempl_code_over, cvariable_code_horizontal_double_line, "over double line"},
    {ctempl_code_over, cvariable_code_overtilde, "over tilde"},
    {ctempl_code_over, cvariable_code_overhat, "over hat"},
};

// Which LaTeX a decoration needs beyond the plain commands.
enum class Needs { nothing, ams, mnsymbol, full_latex };

struct LatexRow {
    int template_code;
    int symbol_code;
    const char* command;
    Needs needs;
    bool doubled;  // the command twice, one inside the other
};

constexpr LatexRow kLatex[] = {
    {ctempl_code_underarrow, cvariable_code_leftarrow, "\\underleftarrow", Needs::ams, false},
    {ctempl_code_underarrow, cvariable_code_rightarrow, "\\underrightarrow", Needs::ams, false},
    {ctempl_code_underarrow, cvariable_code_leftrightarrow, "\\underleftrightarrow", Needs::ams, false},
    {ctempl_code_overarrow, cvariable_code_leftarrow, "\\overleftarrow", Needs::nothing, false},
    {ctempl_code_overarrow, cvariable_code_rightarrow, "\\overrightarrow", Needs::nothing, false},
    {ctempl_code_overarrow, cvariable_code_leftrightarrow, "\\overleftrightarrow", Needs::ams, false},
    {ctempl_code_overarrow, cvariable_code_left_harpoon_up, "\\overleftharpoon", Needs::mnsymbol, false},
    {ctempl_code_overarrow, cvariable_code_right_harpoon_up, "\\overrightharpoon", Needs::mnsymbol, false},
    {ctempl_code_under, cvariable_code_underbrace, "\\underbrace", Needs::nothing, false},
    {ctempl_code_under, cvariable_code_horizontal_line, "\\underline", Needs::nothing, false},
    {ctempl_code_under, cvariable_code_horizontal_double_line, "\\underline", Needs::nothing, true},
    {ctempl_code_over, cvariable_code_overbrace, "\\overbrace", Needs::nothing, false},
    {ctempl_code_over, cvariable_code_horizontal_line, "\\overline", Needs::nothing, false},
    {ctempl_code_over, cvariable_code_horizontal_double_line, "\\overline", Needs::nothing, true},
    {ctempl_code_over, cvariable_code_overtilde, "\\widetilde", Needs::full_latex, false},
    {ctempl_code_over, cvariable_code_overhat, "\\widehat", Needs::nothing, false},
};

struct Worded {
    int symbol_code;
    const char* text;
};

constexpr Worded kArrowWords[] = {{cvariable_code_leftarrow, "left arrow"},
                                  {cvariable_code_rightarrow, "right arrow"},
                                  {cvariable_code_leftrightarrow, "right left arrow"}};
constexpr Worded kUnderWords[] = {{cvariable_code_underbrace, "under curly bracket"},
                                  {cvariable_code_underbracket, "under bracket"},
                                  {cvariable_code_underparen, "under parenthesis"},
                                  {cvariable_code_horizontal_line, "bar"}};
constexpr Worded kOverWords[] = {{cvariable_code_overbrace, "over curly bracket"},
                                 {cvariable_code_overbracket, "over bracket"},
                                 {cvariable_code_overparen, "over parenthesis"},
                                 {cvariable_code_horizontal_line, "bar"},
                                 {cvariable_code_overtilde, "tilda"},
                                 {cvariable_code_overhat, "hat"}};

template <std::size_t N>
const char* Find(const Worded (&words)[N], int code) {
    for (const Worded& w : words)
        if (w.symbol_code == code) return w.text;
    return nullptr;
}

}  // namespace

CMlUnderOver::CMlUnderOver(int template_code, int symbol_code)
    : CMlTemplate(CML_KIND_UNDER_OVER),
      template_code(template_code),
      symbol_code(symbol_code),
      content_box(AddChild(std::make_unique<CMlBox>())) {}

bool CMlUnderOver::IsKnownTemplate() const {
    return template_code == ctempl_code_underarrow || template_code == ctempl_code_overarrow ||
           template_code == ctempl_code_under || template_code == ctempl_code_over;
}

bool CMlUnderOver::IsUnder() const {
    return template_code == ctempl_code_underarrow || template_code == ctempl_code_under;
}

std::string CMlUnderOver::Name() const {
    for (const Named& n : kNames)
        if (n.template_code == template_code && n.symbol_code == symbol_code) return n.name;
    if (IsDecoration(symbol_code)) return symbol_code % 2 ? "under variable" : "over variable";
    return kUnhandled;
}

std::string CMlUnderOver::NotConverted(const std::string& name) const {
    cml_add_warning(kNotConverted, name);
    return {};
}

void CMlUnderOver::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    out += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(template_code) + "){";
    content_box->AppendQvf(out, settings);
    out += "\\V" + GetQvfAttributes(settings, kStretchyForm, true) + "(" + std::to_string(symbol_code) + ")}";
}

bool CMlUnderOver::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                  const mathml_export_options_t& settings) {
    const std::string entity = cml_variable_entity(symbol_code, settings.entity_form);
    if (entity == "?") {
        cml_report_error(kIllegalQvf, kMathMLContext);
        return false;
    }
    if (!IsKnownTemplate()) {
        // Nothing to put the decoration on: say so rather than let the content vanish.
        NotConverted(kUnhandled);
        return true;
    }
    CMlMathMLElement stack = document.CreateElement(IsUnder() ? "munder" : "mover");
    stack.SetAttribute("accent", "true");
    OpenStyledMathML(content, document, parent).AppendChild(stack);
    if (!content_box->GenerateMathML(document, stack, false, true, settings)) return false;
    CMlMathMLElement decoration = document.CreateElement("mo");
    stack.AppendChild(decoration);
    AppendEntity(entity, document, decoration);
    return true;
}

std::string CMlUnderOver::GenerateLatex(const latex_export_options_t& options) {
    if (!IsKnownTemplate()) return cml_latex_not_converted(kNotConverted, kUnhandled, options);
    const LatexRow* row = nullptr;
    for (const LatexRow& r : kLatex)
        if (r.template_code == template_code && r.symbol_code == symbol_code) row = &r;
    const std::string c = "{" + content_box->GenerateLatex(options) + "}";
    // A harpoon of fixed width stacked over or under the content, where amsmath stacks it and no loaded package
    // stretches one.
    const auto harpoon = [&](const std::string& message) {
        const char* sign = nullptr;
        if (symbol_code == cvariable_code_right_harpoon_up) sign = "\\rightharpoonup";
        if (symbol_code == cvariable_code_left_harpoon_up) sign = "\\leftharpoonup";
        if (symbol_code == cvariable_code_right_harpoon_down) sign = "\\rightharpoondown";
        if (symbol_code == cvariable_code_left_harpoon_down) sign = "\\leftharpoondown";
        if (!sign || !(options.packages & CML_PKG_AMS)) return std::string();
        std::string text = (IsUnder() ? "\\underset{" : "\\overset{") + std::string(sign) + "}" + c;
        if (options.warning_comments == 1) text += GetLatexComment(kBetterOutput, message, cml_line_end(options));
        cml_add_warning(kBetterOutput, message);
        return ApplyLatexAttributes(text, options);
    };
    // A decoration LaTeX lacks is left out; its content stays.
    if (!row) {
        const std::string stacked = harpoon(Name());
        if (!stacked.empty()) return stacked;
        return ApplyLatexAttributes(cml_latex_not_converted(kNotConverted, Name(), options) + c, options);
    }

    const bool full_latex = cml_is_latex_dialect(options);
    std::uint32_t package = 0;
    if (row->needs == Needs::ams) package = CML_PKG_AMS;
    if (row->needs == Needs::mnsymbol) package = CML_PKG_MNSYMBOL;
    if ((row->needs != Needs::nothing && !full_latex) || (package && !(options.packages & package))) {
        // Only full LaTeX has the package to name.
        const std::string hint = full_latex ? GetPackageHint(package) : std::string();
        const std::string stacked = harpoon(Name() + hint);
        if (!stacked.empty()) return stacked;
        return ApplyLatexAttributes(cml_latex_not_converted(kNotConverted, Name() + hint, options) + c, options);
    }
    const std::string command = row->command;
    return ApplyLatexAttributes(row->doubled ? command + "{" + command + c + "}" : command + c, options);
}

std::string CMlUnderOver::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (!IsKnownTemplate()) return NotConverted(kUnhandled);
    const char* function = nullptr;
    if (template_code == ctempl_code_overarrow && symbol_code == cvariable_code_rightarrow) function = "vec";
    if (template_code == ctempl_code_under && symbol_code == cvariable_code_horizontal_line) function = "ul";
    if (template_code == ctempl_code_over && symbol_code == cvariable_code_horizontal_line) function = "bar";
    if (template_code == ctempl_code_over && symbol_code == cvariable_code_overhat) function = "hat";
    // A decoration the notation lacks is left out alone: what it decorated stays.
    if (!function) return NotConverted(Name()) + content_box->GenerateAsciiMath(settings);
    return function + ParenthesizeIfLong(content_box->GenerateAsciiMath(settings));
}

std::string CMlUnderOver::GenerateMathematica(const asciimath_options_t& settings) {
    if (!IsKnownTemplate()) return NotConverted(kUnhandled);
    if (template_code == ctempl_code_under || template_code == ctempl_code_over)
        return NotConverted(Name()) + content_box->GenerateMathematica(settings);
    const std::string t = TrimBlanks(content_box->GenerateMathematica(settings));
    const bool under = IsUnder();
    std::string script;
    switch (symbol_code) {
        case cvariable_code_leftarrow:
            script = "\\[LeftArrow]";
            break;
        case cvariable_code_rightarrow:
            script = "\\[RightArrow]";
            break;
        case cvariable_code_leftrightarrow:
            script = "\\[LeftRightArrow]";
            break;
        case cvariable_code_left_harpoon_down:
            if (under) script = "\\[DownLeftVector]";
            break;
        case cvariable_code_right_harpoon_down:
            if (under) script = "\\[DownRightVector]";
            break;
        case cvariable_code_left_harpoon_up:
            if (!under) script = "\\[LeftVector]";
            break;
        case cvariable_code_right_harpoon_up:
            if (!under) script = "\\[RightVector]";
            break;
        default:
            break;
    }
    if (script.empty()) {
        // The warning's name stands where the decoration would.
        script = Name();
        NotConverted(script);
    }
    return (under ? "Underscript[" : "Overscript[") + t + "," + script + "]";
}

std::string CMlUnderOver::GenerateMathSpeech(const speech_options_t& settings) {
    if (!IsKnownTemplate()) return NotConverted(kUnhandled);
    const char* word = nullptr;
    if (template_code == ctempl_code_underarrow || template_code == ctempl_code_overarrow)
        word = Find(kArrowWords, symbol_code);
    else if (template_code == ctempl_code_under)
        word = Find(kUnderWords, symbol_code);
    else
        word = Find(kOverWords, symbol_code);
    if (!word) return NotConverted(Name()) + content_box->GenerateMathSpeech(settings);
    const bool under = IsUnder();
    const std::string end = settings.all_end_clause == 1
                                ? PadSpeechWord(under ? "end underscript" : "end overscript", settings, kBefore)
                                : std::string(",");
    return PadSpeechWord(under ? "underscript" : "overscript", settings, kAfter) +
           content_box->GenerateMathSpeech(settings) + PadSpeechWord(under ? "under" : "over", settings, kAround) +
           PadSpeechWord(word, settings, kBare) + end;
}
