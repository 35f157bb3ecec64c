#include "convert/tree/operators/ml_sum.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace {

constexpr char kNotConverted[] = "The Equation was not converted";
constexpr char kLargeOperator[] = "large operator";
constexpr char kSignAlone[] = "operator sign outside its template";
constexpr char kMathMLContext[] = "CMlSum::GenerateMathML";
constexpr int kUnknownEntity = 3;
constexpr int kPlatformMac = 1;
// Mac targets from this version on carry a second number in the template's head.
constexpr int kMacTemplateOptionVersion = 570;
constexpr int kOperatorForm = 1;
constexpr int kBraces = 1;
constexpr int kAround = 3;

// Symbol ids of the converter symbol table.
constexpr int kSum = 450;
constexpr int kProduct = 389;
constexpr int kCoproduct = 145;
constexpr int kBigIntersection = 84;
constexpr int kBigUnion = 86;

// An operator's name in the notations. A null AsciiMath name refuses the operator there (the message says why);
// an empty name is one the notation lacks. A null content element means presentation markup.
struct OperatorNames {
    int symbol_id;
    const char* latex;
    const char* asciimath;
    const char* mathematica;
    const char* speech;
    const char* content;
};

constexpr OperatorNames kOperators[] = {
    {kSum, "\\sum", "sum", "sum", "sum", "sum"},
    {kProduct, "\\prod", "prod", "prod", "product", "product"},
    {kCoproduct, "\\coprod", nullptr, nullptr, "coproduct", nullptr},
    {kBigIntersection, "\\bigcap", "bigcap", "intersect", "intersection", nullptr},
    {kBigUnion, "\\bigcup", "bigcup", "union", "union", nullptr},
    {90, "\\bigsqcup", "", "", "", nullptr},
    {96, "\\bigwedge", "", "", "", nullptr},
    {95, "\\bigvee", "", "", "", nullptr},
    {94, "\\biguplus", "", "", "", nullptr},
    {87, "\\bigodot", "", "", "", nullptr},
    {88, "\\bigoplus", "", "", "", nullptr},
    {89, "\\bigotimes", "", "", "", nullptr},
};
constexpr OperatorNames kNameless = {-1, "", "", "", "", nullptr};
constexpr char kCoproductMessage[] = "co-product";

const OperatorNames& NamesOf(int symbol_id) {
    for (const OperatorNames& names : kOperators)
        if (names.symbol_id == symbol_id) return names;
    return kNameless;
}

bool IsKnownCode(int code) { return code >= ctempl_code_op_box && code <= ctempl_code_op_under_over_box; }

std::string NotConverted(const char* message) {
    cml_add_warning(kNotConverted, message);
    return {};
}

// The name a notation writes. The coproduct's refusal empties the whole node (null); an operator the notation
// has no name for loses only its sign: the caller is told, and the form is written around an empty name so
// that operand and limits stay.
const char* NameOrRefusal(const char* name) {
    if (name == nullptr) {
        cml_add_warning(kNotConverted, kCoproductMessage);
        return nullptr;
    }
    if (*name == '\0') cml_add_warning(kNotConverted, kLargeOperator);
    return name;
}

CMlMathMLElement Append(CMlMathMLDocument& document, CMlMathMLElement parent, const char* name) {
    CMlMathMLElement element = document.CreateElement(name);
    parent.AppendChild(element);
    return element;
}

}  // namespace

CMlSum::CMlSum(int operator_code, int symbol_id)
    : operator_code(operator_code),
      symbol_id(symbol_id),
      operand(AddChild(std::make_unique<CMlBox>())),
      upper(AddChild(std::make_unique<CMlBox>())),
      lower(AddChild(std::make_unique<CMlBox>())) {}

bool CMlSum::HasLower() const { return IsKnownCode(operator_code) && operator_code != ctempl_code_op_box; }

bool CMlSum::HasUpper() const {
    return operator_code == ctempl_code_op_sub_super_box || operator_code == ctempl_code_op_under_over_box;
}

void CMlSum::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    const bool option = settings.platform == kPlatformMac && settings.version >= kMacTemplateOptionVersion;
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + std::to_string(operator_code) + (option ? ",0){" : "){");
    operand->AppendQvf(text, settings);
    if (operator_code != ctempl_code_op_box) lower->AppendQvf(text, settings);
    if (HasUpper()) upper->AppendQvf(text, settings);
    text += "\\L" + GetQvfAttributes(settings, kOperatorForm, false) + "(" + std::to_string(symbol_id) + ",1)}";
}

bool CMlSum::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                            const mathml_export_options_t& settings) {
    const OperatorNames& names = NamesOf(symbol_id);
    if (settings.content_markup != 0 && names.content != nullptr) {
        CMlMathMLElement apply = Append(document, parent_element, "apply");
        Append(document, apply, names.content);
        if (!IsKnownCode(operator_code)) return true;
        if (HasLower() && !lower->GenerateMathML(document, Append(document, apply, "lowlimit"), true, false, settings))
            return false;
        if (HasUpper() && !upper->GenerateMathML(document, Append(document, apply, "uplimit"), true, false, settings))
            return false;
        return operand->GenerateMathML(document, apply, true, true, settings);
    }

    const std::string entity = cml_symbol_entity(symbol_id, settings.entity_form);
    if (entity == "?") {
        cml_report_error(kUnknownEntity, kMathMLContext);
        return false;
    }
    CMlMathMLElement row = Append(document, OpenStyledMathML(content, document, parent_element), "mrow");
    if (!IsKnownCode(operator_code)) {
        NotConverted(kLargeOperator);
        return true;
    }
    const char* placement = nullptr;
    switch (operator_code) {
        case ctempl_code_op_sub_box:
            placement = "msub";
            break;
        case ctempl_code_op_sub_super_box:
            placement = "msubsup";
            break;
        case ctempl_code_op_under_box:
            placement = "munder";
            break;
        case ctempl_code_op_under_over_box:
            placement = "munderover";
            break;
        default:
            break;
    }
    CMlMathMLElement sign_parent = placement ? Append(document, row, placement) : row;
    AppendEntity(entity, document, Append(document, sign_parent, "mo"));
    if (HasLower() && !lower->GenerateMathML(document, sign_parent, false, true, settings)) return false;
    if (HasUpper() && !upper->GenerateMathML(document, sign_parent, false, true, settings)) return false;
    return sign_alone || operand->GenerateMathML(document, row, false, true, settings);
}

void CMlSum::ApplyFontSize(int& mode, double& size, std::string& unit, double& script_size, std::string& script_unit) {
    operand->ApplyFontSize(mode, size, unit, script_size, script_unit);
    ++mode;
    upper->ApplyFontSize(mode, size, unit, script_size, script_unit);
    lower->ApplyFontSize(mode, size, unit, script_size, script_unit);
    --mode;
}

std::string CMlSum::GenerateLatex(const latex_export_options_t& options) {
    if (!IsKnownCode(operator_code)) return NotConverted(kLargeOperator);
    const std::string n = NameOrRefusal(NamesOf(symbol_id).latex);
    const std::string o = WrapLatexArgument(operand->GenerateLatex(options), kBraces);
    const std::string l = HasLower() ? WrapLatexArgument(lower->GenerateLatex(options), kBraces) : std::string();
    const std::string u = HasUpper() ? WrapLatexArgument(upper->GenerateLatex(options), kBraces) : std::string();
    const bool classic = cml_is_latex_dialect(options);
    std::string text;
    switch (operator_code) {
        case ctempl_code_op_box:
            text = sign_alone ? n : n + o;
            break;
        case ctempl_code_op_sub_box:
        case ctempl_code_op_sub_super_box:
            text = cml_latex_limits(n, false, false, l, u) + o;
            break;
        case ctempl_code_op_under_box:
            text = classic ? cml_latex_limits(n, true, false, l, u) + o : "\\underset" + l + "{" + n + "}" + o;
            break;
        default:
            text = classic ? cml_latex_limits(n, true, false, l, u) + o
                           : "\\underset" + l + "{\\overset" + u + "{" + n + "}}" + o;
            break;
    }
    return ApplyLatexAttributes(text, options);
}

std::string CMlSum::GenerateAsciiMath(const asciimath_options_t& settings) {
    if (!IsKnownCode(operator_code)) return NotConverted(kLargeOperator);
    const char* name = NameOrRefusal(NamesOf(symbol_id).asciimath);
    if (name == nullptr) return {};
    // A sign alone is a word of its own: blanks keep it from running into its neighbours.
    if (sign_alone) return " " + std::string(name) + " ";
    std::string text = name;
    if (HasLower()) text += "_" + ParenthesizeIfLong(lower->GenerateAsciiMath(settings));
    if (HasUpper()) text += "^" + ParenthesizeIfLong(upper->GenerateAsciiMath(settings));
    return text + operand->GenerateAsciiMath(settings);
}

std::string CMlSum::GenerateMathematica(const asciimath_options_t& settings) {
    if (!IsKnownCode(operator_code)) return NotConverted(kLargeOperator);
    const char* name = NameOrRefusal(NamesOf(symbol_id).mathematica);
    if (name == nullptr) return {};
    if (sign_alone) return " " + std::string(name) + " ";
    const char* function = symbol_id == kSum ? "Sum" : symbol_id == kProduct ? "Product" : nullptr;
    if (function == nullptr) {
        const std::string o = operand->GenerateMathematica(settings);
        if (!HasLower()) return name + o;
        std::string to = "\\[Infinity]";
        if (operator_code == ctempl_code_op_sub_super_box)
            to = TrimBlanks(ParenthesizeIfLong(upper->GenerateMathematica(settings)));
        else if (HasUpper())
            to = TrimBlanks(upper->GenerateMathematica(settings));
        return std::string(name) + " " + o + " from " + TrimBlanks(lower->GenerateMathematica(settings)) + " to " + to;
    }
    const std::string o = TrimBlanks(operand->GenerateMathematica(settings));
    // Mathematica's own form: the operand, then the iterator {i, a, b} made of the lower limit "i = a" and the
    // upper one; a lower limit without "=" names the variable (or the set) alone.
    const std::string call = std::string(function) + "[" + o;
    if (!HasLower()) return call + "]";
    const std::string lower_text = TrimBlanks(lower->GenerateMathematica(settings));
    const std::string upper_text = HasUpper() ? TrimBlanks(upper->GenerateMathematica(settings)) : std::string();
    const std::size_t equals = lower_text.find('=');
    if (equals == std::string::npos || equals == 0)
        return call + ", " + (upper_text.empty() ? lower_text : "{" + lower_text + ", " + upper_text + "}") + "]";
    const std::string variable = TrimBlanks(lower_text.substr(0, equals));
    const std::string from = TrimBlanks(lower_text.substr(equals + 1));
    return call + ", {" + variable + ", " + from + ", " + (upper_text.empty() ? "Infinity" : upper_text) + "}]";
}

std::string CMlSum::GenerateMathSpeech(const speech_options_t& settings) {
    if (!IsKnownCode(operator_code)) return NotConverted(kLargeOperator);
    const std::string name = NameOrRefusal(NamesOf(symbol_id).speech);
    // A sign outside its template has no spoken form of its own: its name reads back as the operator over the
    // word after it (or as the symbol at the end of a group). It is said so, and listed.
    if (sign_alone) {
        cml_add_warning(kNotConverted, kSignAlone);
        return name;
    }
    const std::string o = operand->GenerateMathSpeechOperand(name, settings);
    if (!HasLower()) return name + " " + o;
    const bool beside = operator_code == ctempl_code_op_sub_box || operator_code == ctempl_code_op_sub_super_box;
    std::string text =
        name + PadSpeechWord(beside ? "sub" : "under", settings, kAround) + lower->GenerateMathSpeech(settings);
    if (HasUpper())
        text += PadSpeechWord(beside ? "super" : "over", settings, kAround) + upper->GenerateMathSpeech(settings);
    const char* end_word =
        beside ? (HasUpper() ? "end subsuper" : "end sub") : (HasUpper() ? "end underover" : "end under");
    return text + (settings.all_end_clause == 1 ? PadSpeechWord(end_word, settings, kAround) : std::string(",")) + o;
}
