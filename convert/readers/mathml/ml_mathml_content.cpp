// Content markup of the MathML reader: the "apply" dispatcher with its parenthesis rule, the qualifiers that
// many operators share (bound variables, degrees, domains of application) and the infix operators. Content is
// written, never evaluated: each operator becomes the notation a reader expects of it.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/top/ml_preference.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

constexpr int kIllegalMathML = 5;
constexpr unsigned int kLastAscii = 126;
constexpr int kPostSub = 16;
constexpr int kPostSuper = 17;
constexpr int kFractionVertical = 6;

// The colour of a sign the editor has no form for.
constexpr int kSubstituteColor = 0xFF0000;
constexpr char kConvertedToQuestionMark[] = "The Tag is not supported. Converted to '?'";

bool IsElement(const CMlXMLNode& node) { return node.GetNodeType() == CMlXMLNode::kElement; }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The functions written as a name before their argument.
constexpr std::string_view kFunctionNames[] = {
    "sin",    "cos",     "tan",    "sec",     "csc",    "cot",     "sinh",    "cosh",
    "tanh",   "sech",    "csch",   "coth",    "arcsin", "arccos",  "arctan",  "arccosh",
    "arccot", "arccoth", "arccsc", "arccsch", "arcsec", "arcsech", "arcsinh", "arctanh",
};

bool IsFunctionName(std::string_view name) {
    return std::find(std::begin(kFunctionNames), std::end(kFunctionNames), name) != std::end(kFunctionNames);
}

// The first element child of a node, or a null element.
CMlXMLElement FirstElementChild(const CMlXMLNode& node) {
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
        if (IsElement(child)) return CMlXMLElement(child);
    }
    return {};
}

// How loosely a relation or logic sign binds: 1 the disjunctions, 2 the conjunction, 3 the relations; 0 for any
// other operator.
int LogicLevel(std::string_view name) {
    if (IsOneOf(name, {"or", "xor", "implies"})) return 1;
    if (name == "and") return 2;
    if (IsOneOf(name, {"eq", "neq", "lt", "gt", "leq", "geq", "equivalent", "approx", "in", "notin"})) return 3;
    return 0;
}

// Whether the apply is the first argument of its parent apply: the operator is the only element before it.
bool IsFirstArgument(const CMlXMLElement& apply) {
    int before = 0;
    for (CMlXMLNode node = apply.GetPreviousSibling(); !node.IsNull(); node = node.GetPreviousSibling()) {
        if (IsElement(node)) ++before;
    }
    return before == 1;
}

// The sign written between the operands of an infix operator.
enum class Sign {
    kSymbol,      // a symbol of the symbol table
    kText,        // a text ("" writes nothing)
    kSubstitute,  // a red "?" with a warning: the editor has no sign for it
    kMacSymbol,   // the symbol from version 450 of the Mac platform on, else the text
};
struct InfixRow {
    std::string_view name;
    Sign sign;
    int symbol;
    const char* text;
    bool binary;  // two operands; else any number
};
// Sorted by name.
constexpr InfixRow kInfixRows[] = {
    {"and", Sign::kSymbol, 522, "", false},
    {"approx", Sign::kSymbol, 60, "", true},
    {"cartesianproduct", Sign::kSymbol, 464, "", false},
    {"compose", Sign::kSymbol, 134, "", false},
    {"eq", Sign::kText, -1, "=", false},
    {"equivalent", Sign::kSymbol, 188, "", true},
    {"geq", Sign::kSymbol, 198, "", false},
    {"gt", Sign::kMacSymbol, 575, ">", false},
    {"implies", Sign::kSymbol, 37, "", true},
    {"in", Sign::kSymbol, 226, "", true},
    {"leq", Sign::kSymbol, 257, "", false},
    {"lt", Sign::kMacSymbol, 574, "<", false},
    {"minus", Sign::kText, -1, "-", true},
    {"neq", Sign::kSymbol, 304, "", true},
    {"notin", Sign::kMacSymbol, 603, nullptr, true},
    {"notprsubset", Sign::kSubstitute, -1, "", true},
    {"notsubset", Sign::kSymbol, 440, "", true},
    {"or", Sign::kSymbol, 519, "", false},
    {"outerproduct", Sign::kSymbol, 352, "", false},
    {"plus", Sign::kText, -1, "+", false},
    {"prsubset", Sign::kSymbol, 437, "", false},
    {"rem", Sign::kText, -1, " mod ", true},
    {"scalarproduct", Sign::kSymbol, 126, "", false},
    {"setdiff", Sign::kSubstitute, -1, "", true},
    {"subset", Sign::kSymbol, 438, "", false},
    {"times", Sign::kText, -1, "", false},
    {"vectorproduct", Sign::kSymbol, 464, "", false},
    {"xor", Sign::kText, -1, " xor ", false},
};
static_assert(std::is_sorted(std::begin(kInfixRows), std::end(kInfixRows),
                             [](const InfixRow& a, const InfixRow& b) { return a.name < b.name; }));

const InfixRow* InfixRowOf(std::string_view name) {
    const auto* found =
        std::lower_bound(std::begin(kInfixRows), std::end(kInfixRows), name,
                         [](const InfixRow& row, std::string_view wanted) { return row.name < wanted; });
    return found != std::end(kInfixRows) && found->name == name ? found : nullptr;
}

// The symbols of "not" and "tendsto".
constexpr int kSymbolNot = 306;
constexpr int kSymbolSouthEastArrow = 413;
constexpr int kSymbolNorthEastArrow = 305;
constexpr int kSymbolRightArrow = 401;

// The Mac symbols need this version.
constexpr int kMacSymbolVersion = 450;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The dispatcher

bool CMlMathML::NeedsParentheses(const CMlXMLElement& apply, const CMlXMLElement& own, const std::string& inner) {
    const CMlXMLNode parent = apply.GetParentNode();
    if (parent.IsNull() || !IsElement(parent) || parent.GetNodeName() != "apply") return false;
    const CMlXMLElement parent_operator = FirstElementChild(parent);
    if (parent_operator.IsNull()) return true;
    const std::string outer = parent_operator.GetNodeName();
    // Operators whose own notation groups their arguments: a fraction, a root, a function's parentheses, and
    // the signs that bind more loosely than what stands beside them. A relation or logic sign beside one that
    // binds as loosely or more loosely still needs them: and(or(a, b), c) is not a ∨ b ∧ c, eq(a, gt(b, c)) not
    // a = b > c.
    if (IsOneOf(outer, {"eq", "divide", "root", "csymbol", "equivalent", "approx", "in", "notin", "and", "or", "forall",
                        "exists", "arg", "real", "imaginary"})) {
        const int outer_level = LogicLevel(outer);
        const int inner_level = LogicLevel(inner);
        return outer_level > 0 && inner_level > 0 && inner_level <= outer_level && inner != outer;
    }
    if (IsFunctionName(outer) || outer == "semantics") return true;
    if (own.IsNull()) return true;
    // A product written side by side as the base of a power or under a factorial or a negation reads as its
    // last factor alone: (ab)^c is not ab^c.
    if (inner == "times" && (outer == "factorial" || outer == "not" || (outer == "power" && IsFirstArgument(apply))))
        return true;
    if (inner == "ci") {
        if (own.HasAttributes() && own.GetAttribute("type") == "function") return false;
        const CMlXMLNode text = own.GetFirstChild();
        if (!text.IsNull() && text.GetNodeType() == CMlXMLNode::kText && TrimBlanks(text.GetNodeValue()) == "f")
            return false;
    }
    // Notations that stand as one piece: a large operator, a root, a script, a function name before its argument.
    return !(IsOneOf(inner, {"int", "sum", "root", "power", "times", "transpose", "inverse", "factorial", "quotient",
                             "floor", "ceiling"}) ||
             IsFunctionName(inner));
}

bool CMlMathML::ReadApply(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    using Reader = bool (CMlMathML::*)(const Apply&);
    // Sorted by name.
    static constexpr std::pair<std::string_view, Reader> kOperators[] = {
        {"abs", &CMlMathML::ReadAbs},
        {"and", &CMlMathML::ReadInfixOperator},
        {"approx", &CMlMathML::ReadInfixOperator},
        {"arccos", &CMlMathML::ReadTrig},
        {"arccosh", &CMlMathML::ReadTrig},
        {"arccot", &CMlMathML::ReadTrig},
        {"arccoth", &CMlMathML::ReadTrig},
        {"arccsc", &CMlMathML::ReadTrig},
        {"arccsch", &CMlMathML::ReadTrig},
        {"arcsec", &CMlMathML::ReadTrig},
        {"arcsech", &CMlMathML::ReadTrig},
        {"arcsin", &CMlMathML::ReadTrig},
        {"arcsinh", &CMlMathML::ReadTrig},
        {"arctan", &CMlMathML::ReadTrig},
        {"arctanh", &CMlMathML::ReadTrig},
        {"arg", &CMlMathML::ReadComplexPart},
        {"card", &CMlMathML::ReadAbs},
        {"cartesianproduct", &CMlMathML::ReadInfixOperator},
        {"ceiling", &CMlMathML::ReadFloorCeiling},
        {"ci", &CMlMathML::ReadCiApply},
        {"codomain", &CMlMathML::ReadDomain},
        {"compose", &CMlMathML::ReadInfixOperator},
        {"conjugate", &CMlMathML::ReadConjugate},
        {"cos", &CMlMathML::ReadTrig},
        {"cosh", &CMlMathML::ReadTrig},
        {"cot", &CMlMathML::ReadTrig},
        {"coth", &CMlMathML::ReadTrig},
        {"csc", &CMlMathML::ReadTrig},
        {"csch", &CMlMathML::ReadTrig},
        {"csymbol", &CMlMathML::ReadCsymbolApply},
        {"curl", &CMlMathML::ReadDivergence},
        {"declare", nullptr},
        {"determinant", &CMlMathML::ReadDeterminant},
        {"diff", &CMlMathML::ReadDiff},
        {"divergence", &CMlMathML::ReadDivergence},
        {"divide", &CMlMathML::CreateFraction},
        {"domain", &CMlMathML::ReadDomain},
        {"eq", &CMlMathML::ReadInfixOperator},
        {"equivalent", &CMlMathML::ReadInfixOperator},
        {"exists", &CMlMathML::ReadForall},
        {"exp", &CMlMathML::ReadExp},
        {"factorial", &CMlMathML::ReadFactorial},
        {"factorof", &CMlMathML::ReadFactorof},
        {"floor", &CMlMathML::ReadFloorCeiling},
        {"fn", &CMlMathML::ReadFnApply},
        {"forall", &CMlMathML::ReadForall},
        {"gcd", &CMlMathML::ReadGcdLcm},
        {"geq", &CMlMathML::ReadInfixOperator},
        {"grad", &CMlMathML::ReadDivergence},
        {"gt", &CMlMathML::ReadInfixOperator},
        {"image", &CMlMathML::ReadDomain},
        {"imaginary", &CMlMathML::ReadComplexPart},
        {"implies", &CMlMathML::ReadInfixOperator},
        {"in", &CMlMathML::ReadInfixOperator},
        {"int", &CMlMathML::ReadInt},
        {"intersect", &CMlMathML::ReadUnionIntersect},
        {"inverse", &CMlMathML::ReadInverse},
        {"laplacian", &CMlMathML::ReadDivergence},
        {"lcm", &CMlMathML::ReadGcdLcm},
        {"leq", &CMlMathML::ReadInfixOperator},
        {"limit", &CMlMathML::ReadLimit},
        {"ln", &CMlMathML::ReadLn},
        {"log", &CMlMathML::ReadLog},
        {"lt", &CMlMathML::ReadInfixOperator},
        {"max", &CMlMathML::ReadMaxMin},
        {"mean", &CMlMathML::ReadMean},
        {"median", &CMlMathML::ReadMean},
        {"min", &CMlMathML::ReadMaxMin},
        {"minus", &CMlMathML::ReadInfixOperator},
        {"mode", &CMlMathML::ReadMean},
        {"moment", &CMlMathML::ReadMean},
        {"neq", &CMlMathML::ReadInfixOperator},
        {"not", &CMlMathML::ReadNot},
        {"notin", &CMlMathML::ReadInfixOperator},
        {"notprsubset", &CMlMathML::ReadInfixOperator},
        {"notsubset", &CMlMathML::ReadInfixOperator},
        {"or", &CMlMathML::ReadInfixOperator},
        {"outerproduct", &CMlMathML::ReadInfixOperator},
        {"partialdiff", &CMlMathML::ReadPartialDiff},
        {"plus", &CMlMathML::ReadInfixOperator},
        {"power", &CMlMathML::ReadPower},
        {"product", &CMlMathML::ReadSum},
        {"prsubset", &CMlMathML::ReadInfixOperator},
        {"quotient", &CMlMathML::ReadQuotient},
        {"real", &CMlMathML::ReadComplexPart},
        {"rem", &CMlMathML::ReadInfixOperator},
        {"root", &CMlMathML::ReadRoot},
        {"scalarproduct", &CMlMathML::ReadInfixOperator},
        {"sdev", &CMlMathML::ReadMean},
        {"sec", &CMlMathML::ReadTrig},
        {"sech", &CMlMathML::ReadTrig},
        {"selector", &CMlMathML::ReadSelector},
        {"setdiff", &CMlMathML::ReadInfixOperator},
        {"sin", &CMlMathML::ReadTrig},
        {"sinh", &CMlMathML::ReadTrig},
        {"subset", &CMlMathML::ReadInfixOperator},
        {"sum", &CMlMathML::ReadSum},
        {"tan", &CMlMathML::ReadTrig},
        {"tanh", &CMlMathML::ReadTrig},
        {"tendsto", &CMlMathML::ReadTendsto},
        {"times", &CMlMathML::ReadInfixOperator},
        {"transpose", &CMlMathML::ReadTranspose},
        {"union", &CMlMathML::ReadUnionIntersect},
        {"variance", &CMlMathML::ReadMean},
        {"vectorproduct", &CMlMathML::ReadInfixOperator},
        {"xor", &CMlMathML::ReadInfixOperator},
    };
    static_assert(std::is_sorted(std::begin(kOperators), std::end(kOperators),
                                 [](const auto& a, const auto& b) { return a.first < b.first; }));

    const CMlChildNodes list = ChildNodes(element);
    std::size_t index = 0;
    while (index < list.size() && !IsElement(list[index])) ++index;
    const CMlXMLElement op = index < list.size() ? CMlXMLElement(list[index]) : CMlXMLElement();
    const std::string name = op.IsNull() ? std::string() : op.GetNodeName();
    CMlTemplate* target = parent;
    if (NeedsParentheses(element, op, name)) {
        CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
        if (fence == nullptr) return false;
        target = static_cast<CMlTemplate*>(fence->GetChild(0));
    }
    if (index == list.size()) return true;
    const auto* found =
        std::lower_bound(std::begin(kOperators), std::end(kOperators), std::string_view(name),
                         [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    if (found == std::end(kOperators) || found->first != name) {
        // An operator without a notation of its own: the apply's elements side by side, the operator's warning
        // among them.
        return ReadChildren(list, attribute, target, 0, 0);
    }
    if (found->second == nullptr) return true;
    return (this->*(found->second))(Apply{op, list, attribute, target, index + 1, name});
}

bool CMlMathML::CreateFraction(const Apply& a) {
    CMlFraction* fraction = a.target->AddChild(std::make_unique<CMlFraction>(kFractionVertical, -1));
    fraction->attribute = a.attribute;
    return ReadChildNode(a.list, a.attribute, fraction->GetNumerator(), 1, a.start) &&
           ReadChildNode(a.list, a.attribute, fraction->GetDenominator(), 2, a.start);
}

// ---------------------------------------------------------------------------------------------------------------
// Shared steps

int CMlMathML::FindElement(const CMlChildNodes& list, const char* name, int occurrence, std::size_t start,
                           CMlXMLElement* found) {
    const int wanted = occurrence < 1 ? 1 : occurrence;
    int position = 0;
    int matches = 0;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (!IsElement(list[i])) continue;
        ++position;
        if (list[i].GetNodeName() != name || ++matches != wanted) continue;
        if (found != nullptr) *found = CMlXMLElement(list[i]);
        return position;
    }
    return -1;
}

int CMlMathML::CountBvars(const CMlChildNodes& list, std::size_t start) {
    int count = 0;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (IsElement(list[i]) && list[i].GetNodeName() == "bvar") ++count;
    }
    return count;
}

bool CMlMathML::GetBvarValue(const CMlChildNodes& list, std::size_t start, int occurrence, std::string& variable,
                             std::string& degree, bool& found) {
    found = false;
    CMlXMLElement bvar;
    if (FindElement(list, "bvar", occurrence, start, &bvar) < 0) return true;
    const CMlChildNodes children = ChildNodes(bvar);
    bool has_degree = false;
    if (!GetDegreeValue(children, 0, degree, has_degree)) {
        cml_report_error(kIllegalMathML, "CMlMathML::GetBvarValue");
        return false;
    }
    if (!has_degree) degree.clear();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!IsElement(children[i]) || children[i].GetNodeName() == "degree") continue;
        // The whole name: a variable "xy" or "alpha" is not its first letter.
        variable = GetWholeText(children[i]);
        found = true;
        return true;
    }
    return true;
}

bool CMlMathML::GetDegreeValue(const CMlChildNodes& list, std::size_t start, std::string& degree, bool& found) {
    found = false;
    CMlXMLElement element;
    if (FindElement(list, "degree", -1, start, &element) < 0) return true;
    // The whole degree: 10 is not 1.
    degree = GetWholeText(element);
    found = true;
    return true;
}

bool CMlMathML::GetDomainOfApplicationValue(const CMlChildNodes& list, std::size_t start, std::string& domain,
                                            int& position) {
    position = -1;
    CMlXMLElement element;
    const int found = FindElement(list, "domainofapplication", -1, start, &element);
    if (found < 0) return true;
    domain = GetWholeText(element);
    position = found;
    return true;
}

bool CMlMathML::CreateText(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent) {
    std::string run;
    const auto flush = [&] {
        if (run.empty()) return true;
        const bool made = CreateCharacter(run, attribute, parent);
        run.clear();
        return made;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead <= kLastAscii) {
            run += text[i++];
            continue;
        }
        if (!flush()) return false;
        // A byte that starts no well-formed sequence stands for itself.
        char32_t code = lead;
        const std::size_t length = std::max<std::size_t>(utf8_decode(text, i, code), 1);
        i += length;
        const int id = cml_symbol_id_by_unicode(static_cast<int32_t>(MapUnicode(code)));
        if (id >= 0) {
            if (!CreateSymbol(id, attribute, parent)) return false;
            continue;
        }
        const std::string special = cml_special_char_latex(static_cast<int32_t>(code));
        if (!special.empty() && !CreateCharacter(special, attribute, parent)) return false;
    }
    return flush();
}

bool CMlMathML::ReadArgumentList(const Apply& a, CMlTemplate* box, int from, int to, const char* separator) {
    for (int k = from; k <= to; ++k) {
        if (k > from && !CreateCharacter(separator, a.attribute, box)) return false;
        if (!ReadChildNode(a.list, a.attribute, box, k, a.start)) return false;
    }
    return true;
}

bool CMlMathML::ReadParenthesisedArguments(const Apply& a) {
    CMlFence* fence = CreateFence("(", ")", 0, 0, a.attribute, a.target);
    if (fence == nullptr) return false;
    return ReadArgumentList(a, static_cast<CMlTemplate*>(fence->GetChild(0)), 1, CountElements(a.list, a.start), ",");
}

CMlMultiScript* CMlMathML::NewScriptNode(const CMlAttribute& attribute, CMlTemplate* target, bool superscript) {
    CMlMultiScript* script = target->AddChild(std::make_unique<CMlMultiScript>(0, 1));
    script->attribute = attribute;
    script->post_codes[0] = superscript ? kPostSuper : kPostSub;
    return script;
}

// ---------------------------------------------------------------------------------------------------------------
// Infix operators

bool CMlMathML::ReadInfixOperator(const Apply& a) {
    const InfixRow* row = InfixRowOf(a.name);
    if (row == nullptr) return ReadChildren(a.list, a.attribute, a.target, 0, 0);
    CMlAttribute sign_attribute = a.attribute;
    Sign sign = row->sign;
    if (sign == Sign::kMacSymbol) {
        const bool mac = Platform() == 1 && Version() >= kMacSymbolVersion;
        sign = mac ? Sign::kSymbol : row->text != nullptr ? Sign::kText : Sign::kSubstitute;
    }
    if (sign == Sign::kSubstitute) {
        sign_attribute.color = kSubstituteColor;
        sign_attribute.color_index = frame_.GetPreference()->GetColorIndex(kSubstituteColor, true, Platform() != 0);
        // A node's colour goes into its text only with a face of its own: the sign is upright, so that it shows in
        // the red the settings define.
        if (sign_attribute.face <= 0) sign_attribute.face = CMlAttribute::kFacePlain;
        sign_attribute.present = true;
        cml_add_warning(a.name, kConvertedToQuestionMark);
    }
    const auto write_sign = [&] {
        switch (sign) {
            case Sign::kSymbol:
                return CreateSymbol(row->symbol, sign_attribute, a.target);
            case Sign::kSubstitute:
                return CreateCharacter("?", sign_attribute, a.target);
            default:
                return *row->text == '\0' || CreateCharacter(row->text, sign_attribute, a.target);
        }
    };
    if (CountElements(a.list, a.start) == 0) {
        // An operator applied to nothing ("times()", the empty product) has no operands to stand between: it is
        // written as its name applied to empty parentheses, as the function it is, so that the formula keeps it.
        return CreateCharacter(a.name, a.attribute, a.target) &&
               CreateFence("(", ")", 0, 0, a.attribute, a.target) != nullptr;
    }
    if (CountElements(a.list, a.start) == 1 && !write_sign()) return false;
    int read = 0;
    for (std::size_t i = a.start; i < a.list.size(); ++i) {
        if (!IsElement(a.list[i])) continue;
        if (row->binary && read == 2) break;
        if (read >= 1 && !write_sign()) return false;
        if (!ReadElement(a.list[i], a.attribute, a.target, Lookahead{}, 0)) return false;
        ++read;
    }
    return true;
}

bool CMlMathML::ReadNot(const Apply& a) {
    return CreateSymbol(kSymbolNot, a.attribute, a.target) && ReadChildNode(a.list, a.attribute, a.target, 1, a.start);
}

bool CMlMathML::ReadTendsto(const Apply& a) {
    const std::string type = a.op.GetAttribute("type");
    const int symbol = type == "above"   ? kSymbolSouthEastArrow
                       : type == "below" ? kSymbolNorthEastArrow
                                         : kSymbolRightArrow;
    return ReadChildNode(a.list, a.attribute, a.target, 1, a.start) && CreateSymbol(symbol, a.attribute, a.target) &&
           ReadChildNode(a.list, a.attribute, a.target, 2, a.start);
}
