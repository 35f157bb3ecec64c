// Content operators of the MathML reader written as a function name before its argument, as a script on it, as
// an enclosure around it or as a small template: powers, roots, absolute values, floors, factorials, logarithms,
// the trigonometric functions, statistics, matrices' transposes and applies of identifiers and functions.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"

#include <memory>

namespace {

constexpr int kIllegalMathML = 5;

// Template codes.
constexpr int kSlashFraction = 10;
constexpr int kSquareRoot = 11;
constexpr int kNthRoot = 12;
constexpr int kOperatorSubscript = 25;
constexpr int kDecorationOver = 46;
// Stretchy-symbol codes.
constexpr int kHorizontalLine = 23;

// Symbols.
constexpr int kSymbolRealPart = 35;
constexpr int kSymbolImaginaryPart = 15;
constexpr int kSymbolSigma = 418;

CMlTemplate* ContentOf(CMlFence* fence) { return static_cast<CMlTemplate*>(fence->GetChild(0)); }

}  // namespace

// Needs exactly two operands: the first becomes the base and the second the superscript, so x and
// 2 give x².
bool CMlMathML::ReadPower(const Apply& a) {
    if (CountElements(a.list, a.start) != 2) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadPower");
        return false;
    }
    CMlMultiScript* script = NewScriptNode(a.attribute, a.target, true);
    return ReadChildNode(a.list, a.attribute, script->base_box, 1, a.start) &&
           ReadChildNode(a.list, a.attribute, script->post_superscripts[0], 2, a.start);
}

bool CMlMathML::ReadRoot(const Apply& a) {
    const int n = CountElements(a.list, a.start);
    // One operand gives a square root; any other count takes the first operand as the index and
    // the second as the radicand.
    CMlRoot* root = a.target->AddChild(std::make_unique<CMlRoot>(n == 1 ? kSquareRoot : kNthRoot));
    root->attribute = a.attribute;
    if (n == 1) return ReadChildNode(a.list, a.attribute, root->radicand, 1, a.start);
    return ReadChildNode(a.list, a.attribute, root->index, 1, a.start) &&
           ReadChildNode(a.list, a.attribute, root->radicand, 2, a.start);
}

bool CMlMathML::ReadAbs(const Apply& a) {
    // Only the first operand goes between the bars; any further operands are not read.
    CMlFence* fence = CreateFence("|", "|", '|', '|', a.attribute, a.target);
    return fence != nullptr && ReadChildNode(a.list, a.attribute, ContentOf(fence), 1, a.start);
}

bool CMlMathML::ReadConjugate(const Apply& a) {
    // A conjugate is written as its operand under a horizontal line.
    CMlUnderOver* bar = a.target->AddChild(std::make_unique<CMlUnderOver>(kDecorationOver, kHorizontalLine));
    bar->attribute = a.attribute;
    return ReadChildNode(a.list, a.attribute, bar->GetContent(), 1, a.start);
}

bool CMlMathML::ReadFloorCeiling(const Apply& a) {
    // Any name other than floor gets ceiling brackets.
    const bool floor = a.name == "floor";
    CMlFence* fence = a.target->AddChild(
        std::make_unique<CMlFence>(CMlFence::kBoth, floor ? CMlFence::kLeftFloor : CMlFence::kLeftCeiling,
                                   floor ? CMlFence::kRightFloor : CMlFence::kRightCeiling));
    fence->attribute = a.attribute;
    return ReadChildNode(a.list, a.attribute, ContentOf(fence), 1, a.start);
}

bool CMlMathML::ReadFactorial(const Apply& a) {
    // Exactly one operand, written before the exclamation mark: n!.
    if (CountElements(a.list, a.start) != 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadQuotient");
        return false;
    }
    return ReadChildNode(a.list, a.attribute, a.target, 1, a.start) && CreateCharacter("!", a.attribute, a.target);
}

bool CMlMathML::ReadFactorof(const Apply& a) {
    // Writes the first operand left and the second right of a vertical line: a | b.
    CMlMid* mid = a.target->AddChild(std::make_unique<CMlMid>(CMlMid::kVerticalLine));
    mid->attribute = a.attribute;
    return ReadChildNode(a.list, a.attribute, mid->left_box, 1, a.start) &&
           ReadChildNode(a.list, a.attribute, mid->right_box, 2, a.start);
}

bool CMlMathML::ReadQuotient(const Apply& a) {
    // Written as a slash fraction inside square brackets: [a/b].
    CMlFence* fence = CreateFence("[", "]", 0, 0, a.attribute, a.target);
    if (fence == nullptr) return false;
    CMlFraction* fraction = ContentOf(fence)->AddChild(std::make_unique<CMlFraction>(kSlashFraction, -1));
    fraction->attribute = a.attribute;
    return ReadChildNode(a.list, a.attribute, fraction->GetNumerator(), 1, a.start) &&
           ReadChildNode(a.list, a.attribute, fraction->GetDenominator(), 2, a.start);
}

bool CMlMathML::ReadMaxMin(const Apply& a) {
    const int n = CountElements(a.list, a.start);
    if (n < 2) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadPower");
        return false;
    }
    const int bvars = CountBvars(a.list, a.start);
    std::string variable;
    std::string degree;
    bool found = false;
    if (bvars >= 1 && !GetBvarValue(a.list, a.start, 1, variable, degree, found)) return false;
    // With a bound variable the separator is a bar; otherwise the operands form a comma list, e.g.
    // max{a, b, c}.
    const char* separator = bvars >= 1 ? "|" : ",";
    std::string domain;
    int domain_position = -1;
    if (!GetDomainOfApplicationValue(a.list, 0, domain, domain_position)) return false;
    const int condition = FindElement(a.list, "condition", -1, a.start);
    if (!CreateCharacter(a.name, a.attribute, a.target)) return false;
    CMlFence* fence = CreateFence("{", "}", 0, 0, a.attribute, a.target);
    if (fence == nullptr) return false;
    CMlTemplate* box = ContentOf(fence);
    // With one bvar and a condition at position 2, element 3 is the expression; when absent, the
    // variable itself is written, as in max{x | x<3}.
    if (found && condition >= 1) {
        // {expression | condition}
        if (n >= bvars + 2) {
            if (!ReadChildNode(a.list, a.attribute, box, bvars + 2, a.start)) return false;
        } else if (!CreateText(variable, a.attribute, box)) {
            return false;
        }
        return CreateCharacter(separator, a.attribute, box) &&
               ReadChildNode(a.list, a.attribute, box, condition, a.start);
    }
    // Without that form, every operand from 1 to n is listed.
    return ReadArgumentList(a, box, 1, n, separator);
}

bool CMlMathML::ReadGcdLcm(const Apply& a) {
    // The name is written followed by the parenthesised arguments, e.g. gcd(a, b).
    return CreateCharacter(a.name, a.attribute, a.target) && ReadParenthesisedArguments(a);
}

bool CMlMathML::ReadComplexPart(const Apply& a) {
    bool written = false;
    // arg is written as a word; real and every other name are written as symbols.
    if (a.name == "arg") {
        written = CreateCharacter("arg", a.attribute, a.target);
    } else {
        written = CreateSymbol(a.name == "real" ? kSymbolRealPart : kSymbolImaginaryPart, a.attribute, a.target);
    }
    if (!written) return false;
    CMlFence* fence = CreateFence("(", ")", 0, 0, a.attribute, a.target);
    return fence != nullptr && ReadChildNode(a.list, a.attribute, ContentOf(fence), 1, a.start);
}

bool CMlMathML::ReadExp(const Apply& a) {
    // Needs at least one operand; only the first becomes the exponent of e.
    if (CountElements(a.list, a.start) < 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadExp");
        return false;
    }
    CMlMultiScript* script = NewScriptNode(a.attribute, a.target, true);
    return CreateCharacter("e", a.attribute, script->base_box) &&
           ReadChildNode(a.list, a.attribute, script->post_superscripts[0], 1, a.start);
}

bool CMlMathML::ReadLn(const Apply& a) {
    // The operand follows ln directly, without parentheses.
    return CreateCharacter("ln", a.attribute, a.target) && ReadChildNode(a.list, a.attribute, a.target, 1, a.start);
}

bool CMlMathML::ReadLog(const Apply& a) {
    // One operand gives log x; with two, the first is the subscripted base and the second the
    // argument, as in log₂ 8.
    if (CountElements(a.list, a.start) == 1)
        return CreateCharacter("log", a.attribute, a.target) &&
               ReadChildNode(a.list, a.attribute, a.target, 1, a.start);
    CMlScript* script = a.target->AddChild(std::make_unique<CMlScript>(kOperatorSubscript));
    script->attribute = a.attribute;
    return CreateCharacter("log", a.attribute, script->base_box) &&
           ReadChildNode(a.list, a.attribute, script->lower_box, 1, a.start) &&
           ReadChildNode(a.list, a.attribute, a.target, 2, a.start);
}

bool CMlMathML::ReadTrig(const Apply& a) {
    if (!CreateCharacter(a.name, a.attribute, a.target)) return false;
    // An empty child list writes the name alone, e.g. a trig function used as a value.
    if (a.list.empty()) return true;
    const int n = CountElements(a.list, a.start);
    // With zero or one operand the name is followed directly by it, as in sin x; with two or more,
    // only the first is read, in parentheses.
    if (n <= 1) return n == 0 || ReadChildNode(a.list, a.attribute, a.target, 1, a.start);
    CMlFence* fence = CreateFence("(", ")", 0, 0, a.attribute, a.target);
    return fence != nullptr && ReadChildNode(a.list, a.attribute, ContentOf(fence), 1, a.start);
}

bool CMlMathML::ReadMean(const Apply& a) {
    const bool moment = a.name == "moment";
    // sdev and variance get the sigma symbol, median and mode their names, and mean and moment
    // nothing before the fence.
    if (a.name == "sdev" || a.name == "variance") {
        if (!CreateSymbol(kSymbolSigma, a.attribute, a.target)) return false;
    } else if (a.name == "median" || a.name == "mode") {
        if (!CreateCharacter(a.name, a.attribute, a.target)) return false;
    }
    if (a.name == "variance") {
        // For a variance, a script node right after the sigma carries the 2, making σ².
        CMlMultiScript* square = NewScriptNode(a.attribute, a.target, true);
        if (!CreateCharacter("2", a.attribute, square->post_superscripts[0])) return false;
    }
    // mean and moment use angle brackets; every other name uses parentheses.
    const bool angles = a.name == "mean" || moment;
    CMlFence* fence = a.target->AddChild(
        std::make_unique<CMlFence>(CMlFence::kBoth, angles ? CMlFence::kLeftAngle : CMlFence::kLeftParenthesis,
                                   angles ? CMlFence::kRightAngle : CMlFence::kRightParenthesis));
    fence->attribute = a.attribute;
    CMlTemplate* box = ContentOf(fence);
    // For a moment, the first operand becomes the superscript over the content, the second is
    // skipped and the arguments from the third on fill the base.
    if (moment) {
        CMlMultiScript* script = NewScriptNode(a.attribute, box, true);
        if (!ReadChildNode(a.list, a.attribute, script->post_superscripts[0], 1, a.start)) return false;
        box = script->base_box;
    }
    return ReadArgumentList(a, box, moment ? 3 : 1, CountElements(a.list, a.start), ",");
}

bool CMlMathML::ReadDeterminant(const Apply& a) {
    return CreateCharacter("det", a.attribute, a.target) && ReadChildNode(a.list, a.attribute, a.target, 1, a.start);
}

bool CMlMathML::ReadTranspose(const Apply& a) {
    // A transpose puts T as a superscript on its operand: Aᵀ.
    CMlMultiScript* script = NewScriptNode(a.attribute, a.target, true);
    return CreateCharacter("T", a.attribute, script->post_superscripts[0]) &&
           ReadChildNode(a.list, a.attribute, script->base_box, 1, a.start);
}

bool CMlMathML::ReadInverse(const Apply& a) {
    // Exactly one operand, written with -1 as superscript: f⁻¹.
    if (CountElements(a.list, a.start) != 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadInverse");
        return false;
    }
    CMlMultiScript* script = NewScriptNode(a.attribute, a.target, true);
    return ReadChildNode(a.list, a.attribute, script->base_box, 1, a.start) &&
           CreateCharacter("-1", a.attribute, script->post_superscripts[0]);
}

bool CMlMathML::ReadSelector(const Apply& a) {
    const int n = CountElements(a.list, a.start);
    // The first operand is the base, and any further operands form a comma list in the subscript:
    // A with i, j below.
    CMlMultiScript* script = NewScriptNode(a.attribute, a.target, false);
    if (!ReadChildNode(a.list, a.attribute, script->base_box, 1, a.start)) return false;
    return n < 2 || ReadArgumentList(a, script->post_subscripts[0], 2, n, ",");
}

bool CMlMathML::ReadDomain(const Apply& a) {
    // Exactly one operand, written as the name followed by the operand in parentheses.
    if (CountElements(a.list, a.start) != 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadDomain");
        return false;
    }
    if (!CreateCharacter(a.name, a.attribute, a.target)) return false;
    CMlFence* fence = CreateFence("(", ")", 0, 0, a.attribute, a.target);
    return fence != nullptr && ReadChildNode(a.list, a.attribute, ContentOf(fence), 1, a.start);
}

bool CMlMathML::ReadCsymbolApply(const Apply& a) {
    // The csymbol is written as the operator, with the arguments in parentheses only when there
    // are any.
    if (!ReadElement(a.op, a.attribute, a.target, Lookahead{}, 0)) return false;
    return CountElements(a.list, a.start) < 1 || ReadParenthesisedArguments(a);
}

bool CMlMathML::ReadCiApply(const Apply& a) {
    // The identifier is read as a ci, then written with parenthesised arguments when any follow
    // it.
    if (!ReadCI(a.op, a.attribute, a.target)) return false;
    return CountElements(a.list, a.start) < 1 || ReadParenthesisedArguments(a);
}

bool CMlMathML::ReadFnApply(const Apply& a) {
    // Counted from the "fn" element itself.
    const int n = CountElements(a.list, 0);
    // The fn element is child 1 and its argument child 2; the argument is put in parentheses only
    // when there are exactly two elements.
    if (!ReadChildNode(a.list, a.attribute, a.target, 1, 0)) return false;
    if (n != 2) return true;
    CMlFence* fence = CreateFence("(", ")", 0, 0, a.attribute, a.target);
    return fence != nullptr && ReadChildNode(a.list, a.attribute, ContentOf(fence), 2, 0);
}
