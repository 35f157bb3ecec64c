// Content operators of the MathML reader that bind a variable or carry limits: integrals, derivatives, the nabla
// forms, sums and products, limits, quantifiers and large unions and intersections. Their qualifiers are found
// by name wherever they stand among the apply's children.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"

#include <memory>
#include <string>

namespace {

// Error code handed to cml_report_error whenever an apply's children do not fit the shape a reader
// expects.
constexpr int kIllegalMathML = 5;

// Template codes.
constexpr int kIntegralAlone = 30;
constexpr int kIntegralLower = 31;
constexpr int kIntegralBoth = 32;
// Codes handed to CMlSum: alone, with a lower box only, or with both boxes. The integral codes
// above play the same part for CMlIntegral.
constexpr int kOperatorAlone = 35;
constexpr int kOperatorLower = 36;
constexpr int kOperatorBoth = 37;
// Codes for CMlScript: lim with a box below, a large union or intersection with a box below, and
// an expression with a prime above.
constexpr int kLimitScript = 28;
constexpr int kLargeOperatorScript = 22;
constexpr int kPrimeScript = 26;
constexpr int kFractionVertical = 6;
// The prime accent.
constexpr int kAccentPrime = 5;

// Symbols.
constexpr int kSymbolSum = 450;
// Ids of the symbol table, written through CreateSymbol or given to CMlSum as its sign.
constexpr int kSymbolProduct = 389;
constexpr int kSymbolPartial = 373;
constexpr int kSymbolNabla = 301;
constexpr int kSymbolCdot = 129;
constexpr int kSymbolTimes = 464;
constexpr int kSymbolRightArrow = 401;
constexpr int kSymbolForall = 195;
constexpr int kSymbolExists = 192;
constexpr int kSymbolUnion = 147;
constexpr int kSymbolIntersection = 128;

// Text and comment nodes lie between the elements, so every count and position in this file skips
// them and counts elements only.
bool IsElement(const CMlXMLNode& node) { return node.GetNodeType() == CMlXMLNode::kElement; }

}  // namespace

// Builds one integral sign with optional limits, the integrand, and "d" plus the variable when
// there is a bound variable. The branches are tried in order: both lowlimit and uplimit; then
// condition or domainofapplication as a lower box alone; then an interval whose first two elements
// are the ends; then the indefinite form.
bool CMlMathML::ReadInt(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    // Only a failed bvar read returns false here. A missing bvar leaves found false, and the
    // integral is then written without its "d x".
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) return false;
    const int n = CountElements(a.list, a.start);
    CMlXMLElement lower;
    CMlXMLElement upper;
    CMlXMLElement qualifier;
    int code = kIntegralAlone;
    int body = 0;
    // FindElement returns the 1-based element position counted from a.start, or -1. So ">= 1"
    // means the qualifier is present.
    const int low_position = FindElement(a.list, "lowlimit", -1, a.start, &lower);
    const int up_position = FindElement(a.list, "uplimit", -1, a.start, &upper);
    int position = 0;
    if (low_position >= 1 && up_position >= 1) {
        code = kIntegralBoth;
        // The integrand is taken to be the element right after uplimit. For bvar x, lowlimit 0,
        // uplimit 1 and f, the positions are 1 to 4, and body is 4.
        body = up_position + 1;
    } else if ((position = FindElement(a.list, "condition", -1, a.start, &lower)) >= 1 ||
               (position = FindElement(a.list, "domainofapplication", -1, a.start, &lower)) >= 1) {
        code = kIntegralLower;
        body = position + 1;
    } else if ((position = FindElement(a.list, "interval", -1, a.start, &qualifier)) >= 1) {
        code = kIntegralBoth;
        body = position + 1;
        const CMlChildNodes ends = ChildNodes(qualifier);
        // Both ends are required. An interval with fewer than two elements makes the whole read
        // fail.
        if (!GetNthElement(ends, 1, 0, lower) || !GetNthElement(ends, 2, 0, upper)) return false;
    } else {
        // Without limits the integral is indefinite: its integrand is the one argument that is no bound
        // variable.
        const int bvars = CountBvars(a.list, a.start);
        // A lowlimit without an uplimit also reaches this branch. With one bvar, that lowlimit and
        // f, n is 3 and bvars is 1, so this reports an error.
        if (n - bvars != 1) {
            cml_report_error(kIllegalMathML, "CMlMathML::ReadInt");
            return false;
        }
        body = 1;
        for (std::size_t i = a.start, k = 0; i < a.list.size(); ++i) {
            if (!IsElement(a.list[i])) continue;
            ++k;
            if (a.list[i].GetNodeName() != "bvar") {
                // k counts elements only, so body has the same 1-based meaning as FindElement's
                // positions.
                body = static_cast<int>(k);
                break;
            }
        }
    }
    // This rejects a qualifier that stands last with nothing after it. For example, uplimit at
    // position 3 of 3 gives body 4.
    if (n < body) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadInt");
        return false;
    }
    // One plain integral sign.
    CMlIntegral* integral = a.target->AddChild(std::make_unique<CMlIntegral>(code, true, CMlIntegral::kPlain, 1));
    integral->attribute = a.attribute;
    // Both kIntegralLower and kIntegralBoth have a lower box. lower was filled by whichever branch
    // chose the code.
    if (code != kIntegralAlone && !ReadElement(lower, a.attribute, integral->lower, Lookahead{}, 0)) return false;
    if (code == kIntegralBoth && !ReadElement(upper, a.attribute, integral->upper, Lookahead{}, 0)) return false;
    if (!ReadChildNode(a.list, a.attribute, integral->integrand, body, a.start)) return false;
    if (!found) return true;
    // The "d" and the variable go into the integrand box after the body, so they are written
    // behind it, as in f d x.
    return CreateCharacter("d", a.attribute, integral->integrand) &&
           CreateText(variable, a.attribute, integral->integrand);
}

// Writes a derivative in Leibniz form when a bvar is present, and in Lagrange form otherwise.
// Unlike ReadInt, a failed bvar read is reported here.
bool CMlMathML::ReadDiff(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadDiff");
        return false;
    }
    if (found) {
        // Leibniz: d^n f over d x^n.
        CMlFraction* fraction = a.target->AddChild(std::make_unique<CMlFraction>(kFractionVertical, -1));
        fraction->attribute = a.attribute;
        CMlBox* numerator = fraction->GetNumerator();
        CMlBox* denominator = fraction->GetDenominator();
        // The denominator takes its "d" first. The variable then follows either plain or as the
        // base of a superscript holding the degree.
        if (!CreateCharacter("d", a.attribute, denominator)) return false;
        // With degree 2 and variable x, this gives d² over d x². Without a degree, it gives d over
        // d x.
        if (!degree.empty()) {
            CMlMultiScript* power = NewScriptNode(a.attribute, denominator, true);
            CMlMultiScript* order = NewScriptNode(a.attribute, numerator, true);
            if (!CreateText(variable, a.attribute, power->base_box) ||
                !CreateText(degree, a.attribute, power->post_superscripts[0]) ||
                !CreateCharacter("d", a.attribute, order->base_box) ||
                !CreateText(degree, a.attribute, order->post_superscripts[0]))
                return false;
        } else if (!CreateText(variable, a.attribute, denominator) || !CreateCharacter("d", a.attribute, numerator)) {
            return false;
        }
        // The function is read as element 2, behind the numerator's d. This takes the bvar to be
        // element 1.
        return ReadChildNode(a.list, a.attribute, numerator, 2, a.start);
    }
    // Lagrange: f' for a function named by one token, (expression)' otherwise.
    CMlXMLElement function;
    if (!GetNthElement(a.list, 1, a.start, function)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadChildNode");
        return false;
    }
    std::string text;
    unsigned int code = 0;
    int count = 0;
    GetText(function, text, code, count);
    // Only a ci whose text GetText counts as a single piece gets the prime accent. Any other first
    // argument becomes the base of a script with "'" above.
    if (!text.empty() && count == 1 && function.GetNodeName() == "ci") {
        CMlAccent* prime =
            a.target->AddChild(std::make_unique<CMlAccent>(CMlAccent::kRight, kAccentPrime, CMlAccent::kBareElement));
        prime->attribute = a.attribute;
        return CreateText(GetWholeText(function), a.attribute, prime->box);
    }
    CMlScript* script = a.target->AddChild(std::make_unique<CMlScript>(kPrimeScript));
    script->attribute = a.attribute;
    return ReadElement(function, a.attribute, script->base_box, Lookahead{}, 0) &&
           CreateCharacter("'", a.attribute, script->upper_box);
}

// Writes ∂ fractions: one ∂ plus a variable in the denominator for each bvar, and ∂ with the total
// order in the numerator. Without any bvar it falls back to D with an index list below.
bool CMlMathML::ReadPartialDiff(const Apply& a) {
    CMlFraction* fraction = nullptr;
    std::string degrees;
    int bvars = 0;
    // The loop reads bvar 1, 2, … until GetBvarValue finds none. So bvars ends up as the number of
    // leading bound variables.
    for (int i = 1;; ++i) {
        std::string variable;
        std::string degree;
        bool found = false;
        if (!GetBvarValue(a.list, a.start, i, variable, degree, found)) return false;
        if (!found) break;
        ++bvars;
        // The fraction is created only when the first bvar is found. If there is none, fraction
        // stays null and the D form is chosen below.
        if (fraction == nullptr) {
            fraction = a.target->AddChild(std::make_unique<CMlFraction>(kFractionVertical, -1));
            fraction->attribute = a.attribute;
        }
        if (!degree.empty()) {
            // Explicit degrees are joined with '+'. Degrees m and n give "m+n".
            if (!degrees.empty()) degrees += '+';
            degrees += degree;
        }
        CMlBox* denominator = fraction->GetDenominator();
        if (!CreateSymbol(kSymbolPartial, a.attribute, denominator)) return false;
        if (!degree.empty()) {
            CMlMultiScript* power = NewScriptNode(a.attribute, denominator, true);
            if (!CreateText(variable, a.attribute, power->base_box) ||
                !CreateText(degree, a.attribute, power->post_superscripts[0]))
                return false;
        } else if (!CreateText(variable, a.attribute, denominator)) {
            return false;
        }
    }
    if (fraction == nullptr) {
        // D with the index list below it, then the function.
        CMlMultiScript* script = NewScriptNode(a.attribute, a.target, false);
        // Element 1 goes below D as the index list, and element 2 is written beside it as the
        // function.
        return CreateCharacter("D", a.attribute, script->base_box) &&
               ReadChildNode(a.list, a.attribute, script->post_subscripts[0], 1, a.start) &&
               ReadChildNode(a.list, a.attribute, a.target, 2, a.start);
    }
    std::string total;
    bool has_total = false;
    // An apply-level degree element overrides the joined bvar degrees as the total order.
    if (!GetDegreeValue(a.list, a.start, total, has_total)) return false;
    // The body is the element after the bvars, and also after the degree element when there is
    // one. This takes the bvars to come first and the degree next.
    int body = bvars + 1;
    if (has_total) {
        ++body;
    } else {
        total = degrees;
        // No degree given: each variable once, the order is their number.
        if (total.empty() && bvars > 1) total = std::to_string(bvars);
    }
    CMlBox* numerator = fraction->GetNumerator();
    if (total.empty()) {
        if (!CreateSymbol(kSymbolPartial, a.attribute, numerator)) return false;
    } else {
        CMlMultiScript* order = NewScriptNode(a.attribute, numerator, true);
        if (!CreateSymbol(kSymbolPartial, a.attribute, order->base_box)) return false;
        // "m+n": each character a name of its own.
        for (const char c : total) {
            // Each character becomes a character of its own in the superscript. "10" is written as
            // 1 and 0.
            if (!CreateCharacter(std::string(1, c), a.attribute, order->post_superscripts[0])) return false;
        }
    }
    return ReadChildNode(a.list, a.attribute, numerator, body, a.start);
}

// Writes ∇ for grad, ∇· for divergence, ∇× for curl and ∇² for laplacian, then every argument side
// by side.
bool CMlMathML::ReadDivergence(const Apply& a) {
    auto nabla = std::make_unique<CMlSymbol>(kSymbolNabla, 0);
    // The attribute is set before the move, because nabla is empty once it has been moved into the
    // tree.
    nabla->attribute = a.attribute;
    if (a.name == "laplacian") {
        CMlMultiScript* square = NewScriptNode(a.attribute, a.target, true);
        square->base_box->AddChild(std::move(nabla));
        if (!CreateCharacter("2", a.attribute, square->post_superscripts[0])) return false;
    } else {
        a.target->AddChild(std::move(nabla));
        if (a.name == "divergence" && !CreateSymbol(kSymbolCdot, a.attribute, a.target)) return false;
        if (a.name == "curl" && !CreateSymbol(kSymbolTimes, a.attribute, a.target)) return false;
    }
    const int n = CountElements(a.list, a.start);
    // All elements after the operator are read in order into the same target, with no separator
    // between them.
    for (int k = 1; k <= n; ++k) {
        if (!ReadChildNode(a.list, a.attribute, a.target, k, a.start)) return false;
    }
    return true;
}

// Writes a sum, or a product when the operator is named product, with an operand. Each candidate
// qualifier is looked up by name, and the first one present in this order is used: both limits,
// lowlimit, condition, domainofapplication. With none of these, the only other allowed shape is a
// single argument.
bool CMlMathML::ReadSum(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) return false;
    CMlXMLElement lower;
    CMlXMLElement upper;
    CMlXMLElement condition;
    const int low_position = FindElement(a.list, "lowlimit", -1, a.start, &lower);
    const int up_position = FindElement(a.list, "uplimit", -1, a.start, &upper);
    const int condition_position = FindElement(a.list, "condition", -1, a.start, &condition);
    std::string domain;
    int domain_position = -1;
    if (!GetDomainOfApplicationValue(a.list, a.start, domain, domain_position)) return false;
    int code = kOperatorLower;
    int body = 0;
    if (low_position >= 1 && up_position >= 1) {
        code = kOperatorBoth;
        // The body follows uplimit. For bvar i, lowlimit 1, uplimit n and a, body is 4, with "i=1"
        // below and n above.
        body = up_position + 1;
    } else if (low_position >= 1) {
        body = low_position + 1;
    } else if (condition_position >= 1) {
        body = condition_position + 1;
    } else if (domain_position >= 1) {
        body = domain_position + 1;
    } else if (CountElements(a.list, a.start) == 1) {
        code = kOperatorAlone;
        body = 1;
    } else {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadSum");
        return false;
    }
    CMlSum* sum = a.target->AddChild(std::make_unique<CMlSum>(code, a.name == "product" ? kSymbolProduct : kSymbolSum));
    sum->attribute = a.attribute;
    if (low_position >= 1) {
        // The "i =" prefix is written only when there is a bound variable. Otherwise the lower box
        // holds the limit alone.
        if (found && (!CreateText(variable, a.attribute, sum->lower) || !CreateCharacter("=", a.attribute, sum->lower)))
            return false;
        if (!ReadElement(lower, a.attribute, sum->lower, Lookahead{}, 0)) return false;
    } else if (condition_position >= 1) {
        if (!ReadElement(condition, a.attribute, sum->lower, Lookahead{}, 0)) return false;
    } else if (domain_position >= 1) {
        // A domain goes below as its whole text, not as parsed markup.
        if (!CreateText(domain, a.attribute, sum->lower)) return false;
    }
    if (code == kOperatorBoth && !ReadElement(upper, a.attribute, sum->upper, Lookahead{}, 0)) return false;
    return ReadChildNode(a.list, a.attribute, sum->operand, body, a.start);
}

// Writes "lim" with a box below it, then the body beside the script rather than inside it. For the
// lower box, a condition comes before a lowlimit, and a lowlimit before a domain.
bool CMlMathML::ReadLimit(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) return false;
    CMlXMLElement lower;
    CMlXMLElement condition;
    CMlXMLElement domain_element;
    const int low_position = FindElement(a.list, "lowlimit", -1, a.start, &lower);
    const int condition_position = FindElement(a.list, "condition", -1, a.start, &condition);
    std::string domain;
    int domain_position = -1;
    if (!GetDomainOfApplicationValue(a.list, a.start, domain, domain_position)) return false;
    CMlScript* script = a.target->AddChild(std::make_unique<CMlScript>(kLimitScript));
    script->attribute = a.attribute;
    if (!CreateCharacter("lim", a.attribute, script->base_box)) return false;
    int body = 0;
    if (condition_position >= 1) {
        if (!ReadElement(condition, a.attribute, script->lower_box, Lookahead{}, 0)) return false;
        body = condition_position + 1;
    } else if (low_position >= 1) {
        // A lowlimit a with bvar x gives x → a below lim.
        if (found && (!CreateText(variable, a.attribute, script->lower_box) ||
                      !CreateSymbol(kSymbolRightArrow, a.attribute, script->lower_box)))
            return false;
        if (!ReadElement(lower, a.attribute, script->lower_box, Lookahead{}, 0)) return false;
        body = low_position + 1;
    } else if (domain_position >= 1) {
        // The domain the variable runs in, below "lim".
        FindElement(a.list, "domainofapplication", -1, a.start, &domain_element);
        if (!ReadElement(domain_element, a.attribute, script->lower_box, Lookahead{}, 0)) return false;
        body = domain_position + 1;
    } else {
        // Only a bound variable: it stands below "lim", the last argument is the body.
        if (found && !CreateText(variable, a.attribute, script->lower_box)) return false;
        // The last element is taken as the body, whatever stands before it.
        body = CountElements(a.list, a.start);
    }
    return ReadChildNode(a.list, a.attribute, a.target, body, a.start);
}

// Handles both forall and exists. It writes the quantifier, then the bound variable or the
// condition, then ":", then the last argument. A domain's text goes at the very end.
bool CMlMathML::ReadForall(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) return false;
    std::string domain;
    int domain_position = -1;
    if (!GetDomainOfApplicationValue(a.list, a.start, domain, domain_position)) return false;
    // The position of the first condition element, or -1 when there is none.
    const int condition = FindElement(a.list, "condition", 1, a.start);
    // The quantifier needs something to bind. An apply with neither a bvar nor a condition is
    // rejected.
    if (!found && condition < 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadForall");
        return false;
    }
    if (!CreateSymbol(a.name == "forall" ? kSymbolForall : kSymbolExists, a.attribute, a.target)) return false;
    // When both are present, the condition is written instead of the variable.
    if (found && condition < 1) {
        if (!CreateText(variable, a.attribute, a.target)) return false;
    } else if (!ReadChildNode(a.list, a.attribute, a.target, condition, a.start)) {
        return false;
    }
    if (!CreateCharacter(":", a.attribute, a.target)) return false;
    // The statement is always the last element, whatever qualifiers stand before it.
    if (!ReadChildNode(a.list, a.attribute, a.target, CountElements(a.list, a.start), a.start)) return false;
    return domain_position < 1 || CreateText(domain, a.attribute, a.target);
}

// Writes union or intersect. With a bvar, it becomes a large operator with the variable and
// element 2 below it and element 3 beside it. Without a bvar, the sign stands between elements 1
// and 2.
bool CMlMathML::ReadUnionIntersect(const Apply& a) {
    std::string variable;
    std::string degree;
    bool found = false;
    if (!GetBvarValue(a.list, a.start, 1, variable, degree, found)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadUnionIntersect");
        return false;
    }
    const int symbol = a.name == "union" ? kSymbolUnion : kSymbolIntersection;
    if (found) {
        CMlScript* script = a.target->AddChild(std::make_unique<CMlScript>(kLargeOperatorScript));
        script->attribute = a.attribute;
        // Element 2 is read into the lower box behind the variable, and element 3 is the body.
        // This takes the bvar to be element 1 and a qualifier such as a condition to be element 2.
        return CreateSymbol(symbol, a.attribute, script->base_box) &&
               CreateText(variable, a.attribute, script->lower_box) &&
               ReadChildNode(a.list, a.attribute, script->lower_box, 2, a.start) &&
               ReadChildNode(a.list, a.attribute, a.target, 3, a.start);
    }
    // Only the first two arguments are read in the infix form.
    return ReadChildNode(a.list, a.attribute, a.target, 1, a.start) && CreateSymbol(symbol, a.attribute, a.target) &&
           ReadChildNode(a.list, a.attribute, a.target, 2, a.start);
}
