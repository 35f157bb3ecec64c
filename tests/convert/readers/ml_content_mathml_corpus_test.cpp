// The MathML reader on content markup another project wrote: the systems biology team's MathML test files
// (tests/data/convert/content-mathml, LGPL 2.1). At least 95 in 100 read and none crashes; the meaning of each
// read equation is checked against the file's own infix form by writing our equation as LaTeX and reading both
// texts into one canonical expression (the rules below). The files whose meaning differs are listed, each with
// its reason, in tests/data/convert/content-mathml/misses.txt; a file that newly differs, or one listed that now
// agrees, fails the test.
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One corpus entry: the file's name, its infix text as stored in the JSON (still entity-escaped),
// and its MathML markup.
struct Formula {
    std::string name;
    std::string infix;
    std::string mathml;
};

// Scans the JSON text by hand rather than parsing it. Each "name" key starts an entry, and its
// "infix" and "mathml" values come from the next such keys after it, so every object must list the
// three keys in that order.
std::vector<Formula> Formulas() {
    std::ifstream in(QV_TEST_DATA_DIR "/convert/content-mathml/formulas.json", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string json = buffer.str();
    std::vector<Formula> formulas;
    std::size_t pos = 0;
    while ((pos = json.find("\"name\":", pos)) != std::string::npos) {
        Formula f;
        // The offsets skip the key itself: "\"name\":" is 7 characters, "\"infix\":" 8 and
        // "\"mathml\":" 9. The following find then lands on the opening quote of the value, and
        // that position is what read_json_string is given.
        pos = json.find('"', pos + 7);
        f.name = qv::test::read_json_string(json, pos);
        pos = json.find('"', json.find("\"infix\":", pos) + 8);
        f.infix = qv::test::read_json_string(json, pos);
        pos = json.find('"', json.find("\"mathml\":", pos) + 9);
        f.mathml = qv::test::read_json_string(json, pos);
        formulas.push_back(f);
    }
    return formulas;
}

// Moving past the inserted text keeps a replacement from being scanned again, so Replace("aa",
// "a", "aa") ends at "aaaa" instead of looping.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Order matters: "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<". Only one level
// of escaping is undone.
std::string Unescape(std::string text) {
    text = Replace(text, "&lt;", "<");
    text = Replace(text, "&gt;", ">");
    return Replace(text, "&amp;", "&");
}

// The file's infix form: libsbml's rendering of its MathML where the file has one, else the form it was made
// from.
std::string InfixOf(const Formula& f) {
    // The annotation tag with its closing ">" marks where the rendered text starts. Markup without
    // it falls back to the stored infix.
    const std::string tag = "encoding=\"infix-output\">";
    const std::size_t at = f.mathml.find(tag);
    if (at == std::string::npos) return Unescape(f.infix);
    const std::size_t start = at + tag.size();
    // If no closing annotation tag follows, find gives npos and substr keeps everything to the end
    // of the markup.
    return Unescape(f.mathml.substr(start, f.mathml.find("</annotation>", start) - start));
}

// ---------------------------------------------------------------------------------------------------------------
// The canonical expression. Both texts become tokens of one vocabulary and one grammar reads them:
// - operators, weakest first: or and xor; and; the relations (a run of one relation is one n-ary node);
//   + and -; * / % and juxtaposition; the prefix not, minus and plus; ^ (right to left); the postfix !;
// - plus, times, and, or and xor are flattened; a prefix plus is dropped;
// - names are compared in lower case, with the constants' spellings made one (e, pi, inf, nan, true, false);
// - functions become their operators: exp(x) is e^x, sqrt(x) the root of degree 2, log10(x) the log of base 10,
//   pow, and, or, xor, not, plus, times, minus, divide and the relations of the functional form their operators,
//   acos ... the arc functions, ceil the ceiling;
// - a number followed by a name is a number with a unit: the unit is dropped;
// - in LaTeX, braces group like parentheses, \frac{a}{b} is a / b, \sqrt[n]{x} the root, \log_{b} the log of
//   base b, the floor and ceiling brackets and the absolute value's bars are their functions, and a left-brace
//   array is the piecewise definition of its rows (value, condition, ..., the value of otherwise).

struct Token {
    // kFunction, kFrac, kRoot and kLog come only from the LaTeX tokenizer. kEnd is the default
    // kind and closes every token list, which the parser relies on to stop.
    enum Kind { kEnd, kNumber, kName, kOperator, kOpen, kClose, kComma, kFunction, kFrac, kRoot, kLog };
    Kind kind = kEnd;
    std::string text;
};

// An expression tree: a leaf holds a number or a name, and an inner node holds an operator name
// from the shared vocabulary with its operands in order.
struct Node {
    std::string op;  // empty for a leaf
    std::string leaf;
    std::vector<Node> args;

    // Prints the tree in prefix form, for example plus(a,times(b,c)). Two trees count as the same
    // meaning exactly when these strings are equal, which is the comparison the test makes.
    std::string Text() const {
        if (op.empty()) return leaf;
        std::string out = op + "(";
        for (std::size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + args[i].Text();
        return out + ")";
    }
};

Node Leaf(const std::string& text) { return Node{"", text, {}}; }
// Builds a node and merges operands that are nodes of the same associative operator, so
// Make("plus", {plus(a,b), c}) is plus(a,b,c). Minus and divide stay nested, so a-b-c remains
// minus(minus(a,b),c).
Node Make(const std::string& op, std::vector<Node> args) {
    std::vector<Node> flat;
    const bool associative = op == "plus" || op == "times" || op == "and" || op == "or" || op == "xor";
    for (Node& a : args) {
        if (associative && a.op == op) {
            flat.insert(flat.end(), a.args.begin(), a.args.end());
        } else {
            flat.push_back(a);
        }
    }
    return Node{op, "", flat};
}

// Lower-cases the name first, so "Pi" and "PI" both reach pi, then maps alternative spellings onto
// one, e.g. exponentiale to e and acos to arccos. A name absent from the table comes back
// lower-cased.
std::string CanonicalName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::map<std::string, std::string> kNames = {
        {"exponentiale", "e"}, {"notanumber", "nan"}, {"infinity", "inf"},  {"ceil", "ceiling"},  {"acos", "arccos"},
        {"asin", "arcsin"},    {"atan", "arctan"},    {"acosh", "arccosh"}, {"asinh", "arcsinh"}, {"atanh", "arctanh"},
        {"acot", "arccot"},    {"acoth", "arccoth"},  {"acsc", "arccsc"},   {"acsch", "arccsch"}, {"asec", "arcsec"},
        {"asech", "arcsech"},  {"arcsec", "arcsec"},  {"pow", "power"},     {"equals", "eq"},     {"neq", "neq"},
        {"time", "time"},
    };
    const auto found = kNames.find(name);
    return found == kNames.end() ? name : found->second;
}

// The built-in function names. Such a name followed by "(" is parsed as a call, and in LaTeX such
// a word becomes a function token that may take its argument without parentheses.
const std::set<std::string>& FunctionNames() {
    static const std::set<std::string> kFunctions = {
        "sin",    "cos",     "tan",       "sec",     "csc",     "cot",     "sinh",    "cosh",      "tanh",
        "sech",   "csch",    "coth",      "arcsin",  "arccos",  "arctan",  "arccosh", "arccot",    "arccoth",
        "arccsc", "arccsch", "arcsec",    "arcsech", "arcsinh", "arctanh", "ln",      "exp",       "abs",
        "floor",  "ceiling", "factorial", "sqrt",    "root",    "log",     "log10",   "piecewise", "lambda",
        "and",    "or",      "xor",       "not",     "plus",    "times",   "minus",   "divide",    "power",
        "eq",     "neq",     "lt",        "gt",      "leq",     "geq",
    };
    return kFunctions;
}

class Parser {
public:
    // calls holds the user functions seen called in the infix text and, prefixed with "name:", its
    // longer names. It is held by reference, so the set must outlive the parser.
    Parser(std::vector<Token> tokens, const std::set<std::string>& calls) : tokens_(std::move(tokens)), calls_(calls) {}

    // Succeeds only when no step flagged an error and the whole token list was consumed up to its
    // end token. Trailing tokens, such as an unmatched ")", make the parse fail.
    bool Parse(Node& out) {
        out = Or();
        return ok_ && Peek().kind == Token::kEnd;
    }

private:
    // Every token list ends with an end token, so clamping the position to the last index makes
    // reading past the end return that token.
    const Token& Peek() const { return tokens_[std::min(at_, tokens_.size() - 1)]; }
    // Past the end it returns a default token, whose kind is kEnd, and does not advance.
    Token Next() { return at_ < tokens_.size() ? tokens_[at_++] : Token{}; }
    bool IsOperator(const char* text) const { return Peek().kind == Token::kOperator && Peek().text == text; }

    // Each level parses the next stronger one and loops over its own operators, which makes binary
    // operators left-associative. Or and xor share the weakest level, so a or b xor c is
    // xor(or(a,b),c).
    Node Or() {
        Node left = And();
        while (IsOperator("or") || IsOperator("xor")) {
            const std::string op = Next().text;
            left = Make(op, {left, And()});
        }
        return left;
    }
    Node And() {
        Node left = Relation();
        while (IsOperator("and")) {
            Next();
            left = Make("and", {left, Relation()});
        }
        return left;
    }
    // A run of one relation becomes one n-ary node, so a < b < c is lt(a,b,c). A change of
    // relation starts a new node over the previous one, so a < b <= c is leq(lt(a,b),c).
    Node Relation() {
        Node left = Sum();
        static const std::set<std::string> kRelations = {"eq", "neq", "lt", "gt", "leq", "geq"};
        while (Peek().kind == Token::kOperator && kRelations.count(Peek().text) != 0) {
            const std::string op = Next().text;
            std::vector<Node> chain = {left, Sum()};
            while (IsOperator(op.c_str())) {
                Next();
                chain.push_back(Sum());
            }
            left = Node{op, "", chain};
        }
        return left;
    }
    // Plus is flattened by Make and minus is not, so a - b + c is plus(minus(a,b),c).
    Node Sum() {
        Node left = Product();
        while (IsOperator("plus") || IsOperator("minus")) {
            const std::string op = Next().text;
            left = Make(op, {left, Product()});
        }
        return left;
    }
    // Tokens that can begin an operand. When one follows a complete factor in Product, it is read
    // as an implicit product.
    bool StartsOperand() const {
        const Token& t = Peek();
        return t.kind == Token::kNumber || t.kind == Token::kName || t.kind == Token::kOpen ||
               t.kind == Token::kFunction || t.kind == Token::kFrac || t.kind == Token::kRoot || t.kind == Token::kLog;
    }
    // The files' MathML writes a % b as the piecewise remainder with the sign of a.
    static Node Remainder(const Node& a, const Node& b) {
        // Chooses between rounding the quotient up or down by whether exactly one operand is
        // negative. For a = -7 and b = 2 the xor is true, so the result is -7 - 2*ceiling(-3.5) =
        // -7 + 6 = -1, which keeps the sign of a.
        const Node zero = Leaf("0");
        const auto rounded = [&](const char* op) {
            return Node{"minus", "", {a, Make("times", {b, Node{op, "", {Node{"divide", "", {a, b}}}}})}};
        };
        return Node{"piecewise",
                    "",
                    {rounded("ceiling"), Make("xor", {Node{"lt", "", {a, zero}}, Node{"lt", "", {b, zero}}}),
                     rounded("floor")}};
    }
    // Binary *, / and %, and juxtaposition, share one level and associate left. So 2 x y is
    // times(2,x,y) after flattening, and a / b / c is divide(divide(a,b),c).
    Node Product() {
        Node left = Unary();
        for (;;) {
            if (IsOperator("times") || IsOperator("divide") || IsOperator("rem")) {
                const std::string op = Next().text;
                left = op == "rem" ? Remainder(left, Unary()) : Make(op, {left, Unary()});
            } else if (StartsOperand()) {
                left = Make("times", {left, Unary()});
            } else {
                return left;
            }
        }
    }
    // Prefix operators bind more loosely than ^ because the operand goes through Power, so -x^2 is
    // minus(power(x,2)). A prefix plus is dropped, and repeated prefixes nest, e.g. not not a is
    // not(not(a)).
    Node Unary() {
        if (IsOperator("not") || IsOperator("minus") || IsOperator("plus")) {
            const std::string op = Next().text;
            Node operand = Unary();
            if (op == "plus") return operand;
            return Node{op, "", {operand}};
        }
        return Power();
    }
    // The exponent is parsed by Unary, which reaches Power again. So a^b^c is power(a,power(b,c)),
    // and a signed exponent such as a^-b is accepted.
    Node Power() {
        Node base = Postfix();
        if (!IsOperator("power")) return base;
        Next();
        return Node{"power", "", {base, Unary()}};
    }
    // Only the LaTeX tokens produce a factorial operator, since the infix tokenizer reads ! as
    // not. x!! becomes factorial(factorial(x)).
    Node Postfix() {
        Node operand = Primary();
        while (IsOperator("factorial")) {
            Next();
            operand = Node{"factorial", "", {operand}};
        }
        return operand;
    }
    // Expects the current token to be "(". An empty list returns no arguments, and anything other
    // than "," or ")" after an argument marks the parse as failed. A tuple argument is spliced in,
    // so f((x,3)) gives f the two arguments x and 3.
    std::vector<Node> Arguments() {
        std::vector<Node> args;
        Next();  // (
        if (Peek().kind == Token::kClose) {
            Next();
            return args;
        }
        for (;;) {
            Node arg = Or();
            if (arg.op == "tuple") {
                args.insert(args.end(), arg.args.begin(), arg.args.end());
            } else {
                args.push_back(arg);
            }
            if (Peek().kind == Token::kComma) {
                Next();
                continue;
            }
            if (Next().kind != Token::kClose) ok_ = false;
            return args;
        }
    }
    // A group with commas is returned as a tuple node. Only Arguments unpacks it; a tuple anywhere
    // else stays in the tree as it is.
    Node Group() {
        Next();
        Node inside = Or();
        if (Peek().kind == Token::kComma) {
            // An argument list in a group of its own: "f\left({x,3}\right)".
            std::vector<Node> items = {inside};
            while (Peek().kind == Token::kComma) {
                Next();
                items.push_back(Or());
            }
            inside = Node{"tuple", "", items};
        }
        if (Next().kind != Token::kClose) ok_ = false;
        return inside;
    }
    // Rewrites calls into the canonical operators: exp(x) is power(e,x), sqrt(x) and one-argument
    // root are root(2,x), log10(x) and one-argument log are log(10,x), and rem(a,b) is the
    // piecewise remainder. One-argument plus, times, and, or and xor collapse to their argument,
    // and one-argument minus is negation. Any other call goes through Make, so plus(plus(a,b),c)
    // is flattened too.
    Node Function(const std::string& name, std::vector<Node> args) {
        if (name == "exp" && args.size() == 1) return Node{"power", "", {Leaf("e"), args[0]}};
        if (name == "sqrt" && args.size() == 1) return Node{"root", "", {Leaf("2"), args[0]}};
        if (name == "log10" && args.size() == 1) return Node{"log", "", {Leaf("10"), args[0]}};
        if (name == "log" && args.size() == 1) return Node{"log", "", {Leaf("10"), args[0]}};
        if (name == "root" && args.size() == 1) return Node{"root", "", {Leaf("2"), args[0]}};
        if ((name == "minus" || name == "plus") && args.size() == 1)
            return name == "plus" ? args[0] : Node{"minus", "", {args[0]}};
        if (name == "rem" && args.size() == 2) return Remainder(args[0], args[1]);
        if ((name == "times" || name == "plus" || name == "and" || name == "or" || name == "xor") && args.size() == 1)
            return args[0];
        return Make(name, args);
    }
    Node Primary() {
        const Token t = Peek();
        switch (t.kind) {
            case Token::kNumber: {
                Next();
                // A unit after the number is not part of the value.
                if (Peek().kind == Token::kName && calls_.count(Peek().text) == 0 && unit_names_) Next();
                return Leaf(t.text);
            }
            case Token::kName:
                Next();
                // A name is a call only when "(" follows and it is a user or built-in function.
                // Otherwise it is a leaf, and a following group becomes an implicit product in
                // Product, so k (x) is times(k,x).
                if (Peek().kind == Token::kOpen && (calls_.count(t.text) != 0 || FunctionNames().count(t.text) != 0))
                    return Function(t.text, Arguments());
                return Leaf(t.text);
            case Token::kOpen:
                return Group();
            // A LaTeX function with parentheses takes an argument list. Without them its argument
            // is one power, so \sin x^2 is sin(power(x,2)) and \sin x y is times(sin(x),y).
            case Token::kFunction: {
                Next();
                if (Peek().kind == Token::kOpen) {
                    std::vector<Node> args = Arguments();
                    return Function(t.text, args);
                }
                return Function(t.text, {Power()});
            }
            // Both operands are primaries because the tokenizer turns each brace pair of
            // \frac{a}{b} into a group.
            case Token::kFrac: {
                Next();
                Node numerator = Primary();
                Node denominator = Primary();
                return Node{"divide", "", {numerator, denominator}};
            }
            // For \sqrt[n]{x} the tokenizer emits a root token and "(" so that "n]" closes as a
            // group. For \sqrt{x} it emits the number 2, which becomes the degree here.
            case Token::kRoot: {
                Next();
                Node degree = Primary();
                Node radicand = Primary();
                return Node{"root", "", {degree, radicand}};
            }
            // The subscript of \log_{b} becomes the base because the tokenizer drops "_" and reads
            // the braces as a group. The argument is one power, as for other functions.
            case Token::kLog: {
                Next();
                Node base = Primary();
                Node argument = Power();
                return Node{"log", "", {base, argument}};
            }
            // A token that cannot start an operand, such as ")" or ",", fails the parse and is
            // consumed so the loops above still advance.
            default:
                ok_ = false;
                Next();
                return Leaf("?");
        }
    }

    std::vector<Token> tokens_;
    const std::set<std::string>& calls_;
    // Index of the next token to read. ok_ stays false once any step has failed.
    std::size_t at_ = 0;
    bool ok_ = true;

public:
    // Set by Canonical before Parse: true for the infix text, where numbers can carry units, and
    // false for the LaTeX.
    bool unit_names_ = false;
};

// Letters, digits and underscore, so an infix name such as k_1 or S2 is one token. Digits are
// checked first in InfixTokens, so a name never starts with one.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The infix form of the files (the systems biology team's formula syntax).
std::vector<Token> InfixTokens(const std::string& text, std::set<std::string>& calls) {
    std::vector<Token> tokens;
    // Two-character spellings come before their one-character prefixes, so "<=" is leq and "!=" is
    // neq rather than lt or not followed by another token.
    static const std::vector<std::pair<std::string, std::string>> kOperators = {
        {"||", "or"},   {"&&", "and"},   {"==", "eq"}, {"!=", "neq"},  {"<>", "neq"}, {"<=", "leq"},
        {">=", "geq"},  {"<", "lt"},     {">", "gt"},  {"!", "not"},   {"+", "plus"}, {"-", "minus"},
        {"*", "times"}, {"/", "divide"}, {"%", "rem"}, {"^", "power"},
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < text.size())) {
            std::size_t end = i;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
                ++end;
            if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
                std::size_t exponent = end + 1;
                if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
                if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
                    while (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent])))
                        ++exponent;
                    end = exponent;
                }
            }
            std::string number = text.substr(i, end - i);
            std::transform(number.begin(), number.end(), number.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            tokens.push_back({Token::kNumber, number});
            i = end;
        } else if (IsNameChar(c)) {
            std::size_t end = i;
            while (end < text.size() && IsNameChar(text[end])) ++end;
            const std::string name = CanonicalName(text.substr(i, end - i));
            std::size_t after = end;
            while (after < text.size() && text[after] == ' ') ++after;
            // Only blanks are skipped before the "(" when deciding whether the name is called. A
            // called built-in stays out of calls, while every name longer than one character goes
            // in with the "name:" prefix.
            if (after < text.size() && text[after] == '(' && FunctionNames().count(name) == 0) calls.insert(name);
            if (name.size() > 1) calls.insert("name:" + name);
            tokens.push_back({Token::kName, name});
            i = end;
        } else if (c == '(') {
            tokens.push_back({Token::kOpen, "("});
            ++i;
        } else if (c == ')') {
            tokens.push_back({Token::kClose, ")"});
            ++i;
        } else if (c == ',') {
            tokens.push_back({Token::kComma, ","});
            ++i;
        } else {
            bool matched = false;
            for (const auto& [spelling, op] : kOperators) {
                if (text.compare(i, spelling.size(), spelling) != 0) continue;
                tokens.push_back({Token::kOperator, op});
                i += spelling.size();
                matched = true;
                break;
            }
            // Any character with no other role becomes a one-character name, so the parser still
            // sees it as an operand.
            if (!matched) tokens.push_back({Token::kName, std::string(1, text[i++])});
        }
    }
    // The closing end token that Peek and Parse rely on.
    tokens.push_back({});
    return tokens;
}

// The LaTeX our writer makes of the equation.
std::vector<Token> LatexTokens(std::string text, const std::set<std::string>& names) {
    // A control space is the blank the writer keeps between words in math.
    text = Replace(text, "\\ ", " ");
    text = Replace(text, "\\mathop{\\mbox{\\Large $\\log$}}", "\\log");
    text = Replace(text, "\\mathit{\\lambda}", "\\lambda ");
    text = Replace(text, "{ xor }", " xor ");
    text = Replace(text, "{x}{o}{r}", " xor ");
    text = Replace(text, "\\mathrm{\\pi}", "\\pi ");
    text = Replace(text, "\\nolimits", "");
    text = Replace(text, "\\mathrm", "");
    text = Replace(text, "\\mathit", "");
    text = Replace(text, "arc\\", "\\arc");
    // Fences stretched or at their own size mean the same.
    for (const char* fence : {"\\lfloor", "\\lceil", "(", "\\lvert"})
        text = Replace(text, std::string("\\left") + fence, fence);
    for (const char* fence : {"\\rfloor", "\\rceil", ")", "\\rvert"})
        text = Replace(text, std::string("\\right") + fence, fence);
    // Bars written with \left| and \right| become \lvert and \rvert, which the loop reads as abs(
    // and ).
    text = Replace(text, "\\left|", "\\lvert");
    text = Replace(text, "\\right|", "\\rvert");
    std::vector<Token> tokens;
    // A left-brace array: piecewise(row values and conditions).
    std::vector<bool> array_open;
    // Commands with a fixed meaning. Any other command made of letters becomes a function named by
    // its canonical name, e.g. \sin or \arccos.
    static const std::map<std::string, Token> kCommands = {
        {"\\wedge", {Token::kOperator, "and"}},   {"\\vee", {Token::kOperator, "or"}},
        {"\\neg", {Token::kOperator, "not"}},     {"\\ne", {Token::kOperator, "neq"}},
        {"\\leq", {Token::kOperator, "leq"}},     {"\\geq", {Token::kOperator, "geq"}},
        {"\\times", {Token::kOperator, "times"}}, {"\\infty", {Token::kName, "inf"}},
        {"\\pi", {Token::kName, "pi"}},           {"\\lambda", {Token::kName, "lambda"}},
        {"\\frac", {Token::kFrac, ""}},           {"\\log", {Token::kLog, ""}},
        {"\\ln", {Token::kFunction, "ln"}},
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto starts = [&](const char* s) { return text.compare(i, std::string(s).size(), s) == 0; };
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (starts("\\left\\{{\\begin{array}{ll}")) {
            tokens.push_back({Token::kName, "piecewise"});
            tokens.push_back({Token::kOpen, "("});
            i += std::string("\\left\\{{\\begin{array}{ll}").size();
        } else if (starts("\\end{array}}\\right.")) {
            tokens.push_back({Token::kClose, ")"});
            i += std::string("\\end{array}}\\right.").size();
        } else if (starts("\\\\") || c == '&') {
            tokens.push_back({Token::kComma, ","});
            i += c == '&' ? 1 : 2;
        } else if (starts("otherwise")) {
            // The last row's condition: the value stands alone.
            if (!tokens.empty() && tokens.back().kind == Token::kOpen) tokens.pop_back();
            if (!tokens.empty() && tokens.back().kind == Token::kComma) tokens.pop_back();
            i += 9;
            if (i < text.size() && text[i] == '}') ++i;
        } else if (starts("\\lfloor") || starts("\\lceil")) {
            // The floor and ceiling brackets open a call of floor or ceiling, closed by the
            // matching right bracket. The lengths 7 and 6 are those of \lfloor and \lceil.
            const bool floor = starts("\\lfloor");
            tokens.push_back({Token::kFunction, floor ? "floor" : "ceiling"});
            tokens.push_back({Token::kOpen, "("});
            i += floor ? 7 : 6;
        } else if (starts("\\rfloor") || starts("\\rceil")) {
            tokens.push_back({Token::kClose, ")"});
            i += starts("\\rfloor") ? 7 : 6;
        } else if (starts("\\lvert")) {
            tokens.push_back({Token::kFunction, "abs"});
            tokens.push_back({Token::kOpen, "("});
            i += 6;
        } else if (starts("\\rvert")) {
            tokens.push_back({Token::kClose, ")"});
            i += 6;
        } else if (c == '(' || c == ')') {
            tokens.push_back(c == '(' ? Token{Token::kOpen, "("} : Token{Token::kClose, ")"});
            ++i;
        } else if (starts("\\sqrt[")) {
            // "\sqrt[" opens the degree as a group, which the "]" below closes.
            tokens.push_back({Token::kRoot, ""});
            tokens.push_back({Token::kOpen, "("});
            i += 6;
        } else if (c == ']') {
            tokens.push_back({Token::kClose, ")"});
            ++i;
        } else if (c == '\\') {
            // A backslash takes all following letters as the command name.
            std::size_t end = i + 1;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            const std::string command = text.substr(i, end - i);
            i = end;
            const auto found = kCommands.find(command);
            if (found != kCommands.end()) {
                tokens.push_back(found->second);
            } else if (command == "\\sqrt") {
                tokens.push_back({Token::kRoot, ""});
                tokens.push_back({Token::kNumber, "2"});
            } else {
                tokens.push_back({Token::kFunction, CanonicalName(command.substr(1))});
            }
        } else if (c == '{' && std::isalpha(static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i])) && [&] {
                       std::size_t end = i + 1;
                       while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
                       const std::string word = CanonicalName(text.substr(i + 1, end - i - 1));
                       return end < text.size() && text[end] == '}' &&
                              (word == "otherwise" || word == "xor" || names.count(word) != 0 ||
                               FunctionNames().count(word) != 0);
                   }()) {
            // A name of its own: "{foo}", "{xor}", "{otherwise}" (a product of letters is written "ab").
            std::size_t end = i + 1;
            while (std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            const std::string word = CanonicalName(text.substr(i + 1, end - i - 1));
            if (word == "otherwise") {
                if (!tokens.empty() && tokens.back().kind == Token::kComma) tokens.pop_back();
            } else if (word == "xor") {
                tokens.push_back({Token::kOperator, "xor"});
            } else {
                tokens.push_back({FunctionNames().count(word) != 0 ? Token::kFunction : Token::kName, word});
            }
            i = end + 1;
        } else if (c == '{') {
            tokens.push_back({Token::kOpen, "("});
            ++i;
        } else if (c == '}') {
            tokens.push_back({Token::kClose, ")"});
            ++i;
        } else if (c == '_') {
            // An underscore is dropped, so a subscript follows as a group; this is how \log_{b}
            // reaches its base.
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t end = i;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
                ++end;
            std::string number = text.substr(i, end - i);
            // 1e-3 is written as the mantissa, e, the exponent.
            std::size_t e = end;
            while (e < text.size() && (text[e] == '{' || text[e] == ' ')) ++e;
            if (e < text.size() && text[e] == 'e' &&
                (e + 1 >= text.size() || !std::isalpha(static_cast<unsigned char>(text[e + 1])))) {
                std::size_t exponent = e + 1;
                while (exponent < text.size() && (text[exponent] == '}' || text[exponent] == ' ')) ++exponent;
                std::string sign;
                if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) sign = text[exponent++];
                std::size_t digits = exponent;
                while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
                if (digits > exponent) {
                    number += "e" + sign + text.substr(exponent, digits - exponent);
                    end = digits;
                }
            }
            tokens.push_back({Token::kNumber, number});
            i = end;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            // Whole words are kept for xor, built-in functions, known names and the constants. Any
            // other run of letters is split into one name per letter, which the parser reads as a
            // product.
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            const std::string word = CanonicalName(text.substr(i, end - i));
            if (word == "xor") {
                tokens.push_back({Token::kOperator, "xor"});
            } else if (FunctionNames().count(word) != 0 || names.count(word) != 0 || word == "e" || word == "pi" ||
                       word == "inf" || word == "nan" || word == "true" || word == "false") {
                tokens.push_back({FunctionNames().count(word) != 0 ? Token::kFunction : Token::kName, word});
            } else {
                // Letters side by side are a product: "ab" is a times b.
                for (std::size_t k = i; k < end; ++k)
                    tokens.push_back({Token::kName, CanonicalName(std::string(1, text[k]))});
            }
            i = end;
        } else {
            // Single signs: here = is eq and ! is factorial, unlike in the infix text. Any other
            // character becomes a one-character name.
            static const std::map<char, std::string> kSigns = {
                {'=', "eq"},     {'<', "lt"},    {'>', "gt"},        {'+', "plus"}, {'-', "minus"},
                {'/', "divide"}, {'^', "power"}, {'!', "factorial"}, {',', ","},
            };
            const auto found = kSigns.find(c);
            if (found == kSigns.end()) {
                tokens.push_back({Token::kName, std::string(1, c)});
            } else if (c == ',') {
                tokens.push_back({Token::kComma, ","});
            } else {
                tokens.push_back({Token::kOperator, found->second});
            }
            ++i;
        }
    }
    (void)array_open;
    tokens.push_back({});
    return tokens;
}

// Parses one token list with the calls set and the unit rule. A list that does not parse as a
// whole gives the string "unreadable" instead of a tree.
std::string Canonical(const std::vector<Token>& tokens, const std::set<std::string>& calls, bool units) {
    Parser parser(tokens, calls);
    parser.unit_names_ = units;
    Node node;
    if (!parser.Parse(node)) return "unreadable";
    return node.Text();
}

// Each line is a file name, a blank and its reason. Blank lines and lines starting with # are
// skipped, a line without a blank has an empty reason, and a name listed twice keeps its last
// reason.
std::map<std::string, std::string> ListedMisses() {
    std::ifstream in(QV_TEST_DATA_DIR "/convert/content-mathml/misses.txt");
    std::map<std::string, std::string> misses;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t blank = line.find(' ');
        misses[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return misses;
}

cml_import_settings_t Settings() {
    // The same import settings for every file, built fresh on each call.
    cml_import_settings_t settings;
    settings.platform = 0;
    settings.version = 774;
    settings.ignore_dtd_path = 1;
    settings.math_index = 1;
    return settings;
}

TEST(ContentMathMLCorpus, NineteenInTwentyReadAndEachMeaningMatchesTheInfixFormOrIsAListedMiss) {
    const std::vector<Formula> formulas = Formulas();
    // The corpus size is pinned, so files added to or dropped from formulas.json show here rather
    // than as a changed rate.
    ASSERT_EQ(formulas.size(), 709u);
    const std::map<std::string, std::string> listed = ListedMisses();
    int read = 0;
    std::vector<std::string> new_misses;
    std::vector<std::string> agreeing_listed;
    latex_export_options_t options;
    options.flavour = 8;
    for (const Formula& f : formulas) {
        // The error and warning singletons are cleared per file so a failure message belongs to
        // this file.
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
        std::string qvf;
        std::string ours;
        // A file that is not read counts as a miss, with its error code and message, unless it is
        // listed.
        if (!cml_mathml_to_qvf(f.mathml, qvf, Settings())) {
            ours = "not read: " + std::to_string(CMlError::GetInstance().GetCode()) + " " +
                   CMlError::GetInstance().GetMessage();
        } else {
            ++read;
            std::string latex;
            // The content under the writers' sample settings: the reader writes no sizes or styles, which an
            // equation takes from the document it goes into.
            const std::size_t open = qvf.find('{', qvf.find("\\CONTENT"));
            // The content is taken from just after the first "{" following \CONTENT up to the last
            // "}" in the whole text.
            const std::string content = qvf.substr(open + 1, qvf.rfind('}') - open - 1);
            if (!cml_qvf_to_latex(ml_sample_qvf(content), latex, options, "", "", ""))
                latex = "not written: " + CMlError::GetInstance().GetMessage();
            // Filled by the infix tokenizer and then shared. Its entries, with the "name:" prefix
            // stripped, give the LaTeX tokenizer the words it keeps whole, and the set itself
            // tells both parsers which names are calls.
            std::set<std::string> calls;
            // Units are dropped only on the infix side.
            const std::string expected = Canonical(InfixTokens(InfixOf(f), calls), calls, true);
            std::set<std::string> names;
            for (const std::string& call : calls) {
                names.insert(call.rfind("name:", 0) == 0 ? call.substr(5) : call);
            }
            ours = Canonical(LatexTokens(latex, names), calls, false);
            if (ours == expected) {
                // A listed file that now agrees is collected and later reported as a failure, so
                // the misses list stays exact.
                if (listed.count(f.name) != 0) agreeing_listed.push_back(f.name);
                continue;
            }
            // A difference records the expected tree, ours and the LaTeX. This is the text
            // reported for an unlisted file.
            ours = expected + " | ours " + ours + " | " + latex;
        }
        if (listed.count(f.name) == 0) new_misses.push_back(f.name + " " + ours);
    }
    // The rate check is done in integers. With 709 files it needs read * 100 >= 67355, that is, at
    // least 674 files read.
    EXPECT_GE(read * 100, static_cast<int>(formulas.size()) * 95) << read << " of " << formulas.size() << " read";
    for (const std::string& miss : new_misses) ADD_FAILURE() << "differs and is not listed: " << miss;
    for (const std::string& name : agreeing_listed) ADD_FAILURE() << "listed as a miss but agrees: " << name;
}

}  // namespace
