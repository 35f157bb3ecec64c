// The leaves and groups of content markup in the MathML reader: numbers (also rational, complex and in another
// base), identifiers, constants and number sets, functions given by an expression, intervals, vectors,
// matrices, piecewise definitions, lambdas, sets and lists.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/scripts/ml_multi_script.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

constexpr int kIllegalMathML = 5;

// Symbols.
constexpr int kSymbolElementOf = 226;
// The symbol written before the parenthesised bound variable when a lambda has a bvar.
constexpr int kSymbolLambda = 240;

// Only element nodes pass, so comments and processing instructions fall through both branches in
// ReadCN and ReadCI and are skipped.
bool IsElement(const CMlXMLNode& node) { return node.GetNodeType() == CMlXMLNode::kElement; }

// Text and CDATA both count as text, so a number or identifier inside a CDATA section is read like
// plain text.
bool IsText(const CMlXMLNode& node) {
    const int type = node.GetNodeType();
    return type == CMlXMLNode::kText || type == CMlXMLNode::kCData;
}

// Takes the fence's first child as the template that its content goes into; the readers below fill
// this box right after creating a fence.
CMlTemplate* ContentOf(CMlFence* fence) { return static_cast<CMlTemplate*>(fence->GetChild(0)); }

// How a constant or number set is written.
struct ConstantRow {
    // The key that ReadConstant's binary search compares against; the static_assert below keeps
    // the table ordered by it.
    std::string_view element;
    // When non-negative, ReadConstant writes this symbol code through CreateSymbol and ignores
    // text.
    int symbol;        // -1: the text
    const char* text;  // a name
    bool upright;      // the italic bit is taken off
};
// Sorted by element name.
constexpr ConstantRow kConstants[] = {
    {"complexes", 143, "", true},      {"emptyset", 182, "", false},     {"eulergamma", 197, "", false},
    {"exponentiale", -1, "e", false},  {"false", -1, "false", false},    {"ident", -1, "id", false},
    {"imaginaryi", -1, "i", false},    {"infinity", 227, "", false},     {"integers", 53, "", true},
    {"naturalnumbers", 56, "", false}, {"notanumber", -1, "NaN", false}, {"pi", 376, "", false},
    {"primes", 526, "", false},        {"rationals", -1, "Q", true},     {"reals", 35, "", true},
    {"true", -1, "true", false},
};
// Checked at compile time, so a row inserted out of order stops the build instead of making
// lower_bound miss entries.
static_assert(std::is_sorted(std::begin(kConstants), std::end(kConstants),
                             [](const ConstantRow& a, const ConstantRow& b) { return a.element < b.element; }));

// The separator and the tail a two-part number is written with.
struct NumberType {
    // Compared exactly with the cn element's type attribute; a type found in no row, or no type at
    // all, makes a one-part number.
    std::string_view type;
    const char* separator;
    // Written after the second part when non-empty; only complex-cartesian has one, so 3 and 4
    // give 3+4i.
    const char* tail;
};
// ReadCN scans every row, so their order does not matter here.
constexpr NumberType kTwoPartTypes[] = {
    {"rational", "/", ""},
    {"complex-cartesian", "+", "i"},
    {"complex-polar", ",", ""},
    // A mantissa and its power of ten: 1e-3.
    {"e-notation", "e", ""},
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Numbers, identifiers, constants

bool CMlMathML::ReadCN(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    // Attributes are only queried when the element has any; otherwise type and base stay empty,
    // which means a one-part number in base ten.
    const bool attributes = element.HasAttributes();
    const std::string type = attributes ? element.GetAttribute("type") : std::string();
    const std::string base = attributes ? element.GetAttribute("base") : std::string();
    const NumberType* two_part = nullptr;
    for (const NumberType& row : kTwoPartTypes) {
        if (type == row.type) two_part = &row;
    }
    const CMlChildNodes list = ChildNodes(element);
    // The parts as texts: the whole text of each, "−5" not its sign alone.
    std::string parts[2];
    // Index of the next part slot; the loop condition keeps it at most part_count, so
    // parts[part++] never passes the two slots.
    int part = 0;
    const int part_count = two_part != nullptr ? 2 : 1;
    // Ensures that ReadChildren is handed the child list at most once, however many leading
    // elements there are.
    bool elements_read = false;
    // Where the number's texts go: the parent, unless a base or the polar form below redirects
    // them into a script base or a fence.
    CMlTemplate* box = parent;
    // The presentation markup inside a number goes where the number stands, once.
    for (std::size_t i = 0; i < list.size() && part < part_count; ++i) {
        const CMlXMLNode node = list[i];
        if (IsText(node)) {
            const std::string text = TrimBlanks(node.GetNodeValue());
            // Blank-only texts take no slot, so whitespace around a sep does not become a part.
            if (text.empty()) continue;
            parts[part++] = text;
        } else if (IsElement(node)) {
            // Elements seen before any text are read as presentation markup into parent; elements
            // after the first text must be sep.
            if (part == 0) {
                if (elements_read) continue;
                elements_read = true;
                if (!ReadChildren(list, attribute, parent, 0, 0)) return false;
            } else if (node.GetNodeName() != "sep") {
                cml_report_error(kIllegalMathML, "CMlMathML::ReadCN");
                return false;
            }
        }
    }
    // A base other than ten becomes a subscript: base 16 with text FF puts 16 in the subscript and
    // FF in the base box. An absent base and "10" are treated alike.
    if (!base.empty() && base != "10") {
        CMlMultiScript* script = NewScriptNode(attribute, parent, false);
        if (!CreateCharacter(base, attribute, script->post_subscripts[0])) return false;
        box = script->base_box;
    } else if (type == "complex-polar") {
        if (!CreateCharacter("Polar", attribute, parent)) return false;
        CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
        if (fence == nullptr) return false;
        box = ContentOf(fence);
    }
    // An empty part writes nothing, but the separator below is still written, e.g. a lone /4 for a
    // rational with no numerator text.
    if (!parts[0].empty() && !CreateText(parts[0], attribute, box)) return false;
    if (two_part == nullptr) return true;
    if (!CreateCharacter(two_part->separator, attribute, box)) return false;
    if (!parts[1].empty() && !CreateText(parts[1], attribute, box)) return false;
    // Succeeds without writing anything more when the tail is empty, as for rational and
    // e-notation.
    return *two_part->tail == '\0' || CreateCharacter(two_part->tail, attribute, box);
}

bool CMlMathML::ReadCI(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const std::string type = element.HasAttributes() ? element.GetAttribute("type") : std::string();
    const CMlChildNodes list = ChildNodes(element);
    bool elements_read = false;
    // As in ReadCN, only the first element child triggers ReadChildren on the whole list, while
    // every non-blank text is written in turn.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CMlXMLNode node = list[i];
        if (IsElement(node)) {
            if (elements_read) continue;
            elements_read = true;
            if (!ReadChildren(list, attribute, parent, 0, 0)) return false;
            continue;
        }
        if (!IsText(node)) continue;
        const std::string text = TrimBlanks(node.GetNodeValue());
        if (text.empty()) continue;
        if (type == "set") {
            // A set as an operand of a set operator stands bare; elsewhere it is where the variable runs: "∈ S".
            const CMlXMLNode up = element.GetParentNode();
            CMlXMLElement op;
            static constexpr std::string_view kSetOperators[] = {
                "in", "notin", "subset", "prsubset", "notsubset", "notprsubset", "union", "intersect", "setdiff"};
            // The operator is the first element child of the ci's parent; with no parent or no
            // such child the ci does not count as an operand and gets the element-of prefix.
            const bool set_operand = !up.IsNull() && GetNthElement(ChildNodes(up), 1, 0, op) &&
                                     std::find(std::begin(kSetOperators), std::end(kSetOperators), op.GetNodeName()) !=
                                         std::end(kSetOperators);
            if (!set_operand && !CreateSymbol(kSymbolElementOf, attribute, parent)) return false;
        }
        CMlAttribute styled = attribute;
        // Vector and list identifiers are forced to the italic face; every other type keeps the
        // inherited one.
        if (type == "vector" || type == "list") styled.face = CMlAttribute::kFaceItalic;
        if (!CreateText(text, styled, parent)) return false;
    }
    return true;
}

bool CMlMathML::ReadConstant(const CMlXMLElement& /*element*/, const CMlAttribute& attribute, const std::string& name,
                             CMlTemplate* parent) {
    // A binary search is valid here only because the static_assert above proves that the table is
    // sorted by element.
    const auto* row =
        std::lower_bound(std::begin(kConstants), std::end(kConstants), std::string_view(name),
                         [](const ConstantRow& entry, std::string_view wanted) { return entry.element < wanted; });
    // An unknown name writes nothing and still reports success, so the caller goes on reading.
    if (row == std::end(kConstants) || row->element != name) return true;
    CMlAttribute styled = attribute;
    // An unset face becomes plain 0 for every row, not only upright ones, so the mask below never
    // works on kUnset.
    if (styled.face == CMlAttribute::kUnset) styled.face = 0;
    if (row->upright) styled.face &= ~CMlAttribute::kFaceItalic;
    // Rows with a code go through CreateSymbol; rows with -1 write their text, so notanumber gives
    // NaN.
    return row->symbol >= 0 ? CreateSymbol(row->symbol, styled, parent) : CreateCharacter(row->text, styled, parent);
}

bool CMlMathML::ReadFn(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const CMlChildNodes list = ChildNodes(element);
    const int n = CountElements(list, 0);
    CMlXMLElement first;
    // Parentheses appear for two or more element children or a single apply; a lone ci or other
    // single element is written bare.
    const bool parenthesised = n >= 2 || (n == 1 && GetNthElement(list, 1, 0, first) && first.GetNodeName() == "apply");
    CMlTemplate* target = parent;
    if (parenthesised) {
        CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
        if (fence == nullptr) return false;
        target = ContentOf(fence);
    }
    return ReadChildren(list, attribute, target, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Intervals, vectors, matrices, sets and functions

bool CMlMathML::ReadInterval(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const CMlChildNodes list = ChildNodes(element);
    // Exactly two element children, the endpoints, are required.
    if (CountElements(list, 0) != 2) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadInterval");
        return false;
    }
    // closure wins over type; with neither attribute the interval is closed.
    const std::string closure = element.HasAttribute("closure") ? element.GetAttribute("closure")
                                : element.HasAttribute("type")  ? element.GetAttribute("type")
                                                                : "closed";
    std::string open;
    std::string close;
    if (closure == "open") {
        open = "(", close = ")";
    } else if (closure == "closed") {
        open = "[", close = "]";
    } else if (closure == "open-closed") {
        open = "(", close = "]";
    } else if (closure == "closed-open") {
        open = "[", close = ")";
    }
    CMlFence* fence = CreateFence(open, close, 0, 0, attribute, parent);
    if (fence == nullptr) return false;
    CMlTemplate* box = ContentOf(fence);
    // The endpoints are elements 1 and 2 around a comma: closure open-closed with 0 and 1 gives
    // (0,1].
    return ReadChildNode(list, attribute, box, 1, 0) && CreateCharacter(",", attribute, box) &&
           ReadChildNode(list, attribute, box, 2, 0);
}

bool CMlMathML::ReadVector(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const CMlChildNodes list = ChildNodes(element);
    const int n = CountElements(list, 0);
    // A matrix of no cells has no QVF form: an empty vector is refused as an empty matrix is.
    if (n == 0) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadVector");
        return false;
    }
    CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
    if (fence == nullptr) return false;
    // A vector is a column unless its type says it is a row.
    const bool row = element.GetAttribute("type") == "row";
    // Three children give a 3×1 matrix, or a 1×3 one for a row.
    CMlMatrix* matrix = ContentOf(fence)->AddChild(std::make_unique<CMlMatrix>(row ? 1 : n, row ? n : 1, 1, 0));
    matrix->attribute = attribute;
    for (int i = 0; i < n; ++i) {
        // Element child i+1, counted from 1, fills cell i.
        if (!ReadChildNode(list, attribute, row ? matrix->GetCell(0, i) : matrix->GetCell(i, 0), i + 1, 0))
            return false;
    }
    return true;
}

bool CMlMathML::ReadMatrix(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    // Rows are the element children of the matrix, and cells are the element children of each row.
    const std::vector<CMlXMLElement> rows = ElementChildren(element);
    const int r = static_cast<int>(rows.size());
    std::vector<std::vector<CMlXMLElement>> cells;
    int c = 0;
    for (const CMlXMLElement& row : rows) {
        cells.push_back(ElementChildren(row));
        const int count = static_cast<int>(cells.back().size());
        // The column count is the shortest row's length: rows of 3, 2 and 3 cells give c = 2.
        c = cells.size() == 1 ? count : std::min(c, count);
    }
    // No rows, or any row with no cells, makes a zero dimension and refuses the matrix.
    if (r == 0 || c == 0) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadMatrix");
        return false;
    }
    CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
    if (fence == nullptr) return false;
    CMlMatrix* matrix = ContentOf(fence)->AddChild(std::make_unique<CMlMatrix>(r, c, 0, 1));
    matrix->attribute = attribute;
    for (int j = 0; j < r; ++j) {
        const std::vector<CMlXMLElement>& row = cells[static_cast<std::size_t>(j)];
        for (std::size_t k = 0; k < row.size(); ++k) {
            // The extra elements of a longer row join its last cell.
            const int column = std::min(static_cast<int>(k), c - 1);
            if (!ReadElement(row[k], attribute, matrix->GetCell(j, column), Lookahead{}, 0)) return false;
        }
    }
    return true;
}

bool CMlMathML::ReadPiecewise(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const std::vector<CMlXMLElement> pieces = ElementChildren(element);
    const int n = static_cast<int>(pieces.size());
    if (n == 0) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadPiecewise");
        return false;
    }
    // Only a left brace is drawn; the right side stays open.
    CMlFence* fence = CreateFence("{", "", 0, 0, attribute, parent);
    if (fence == nullptr) return false;
    CMlAttribute styled = attribute;
    // The mathvariant style is given to the matrix only; its cells are read with the unstyled
    // attribute.
    ReadMathVariant(element, styled);
    CMlMatrix* matrix = ContentOf(fence)->AddChild(std::make_unique<CMlMatrix>(n, 2, 0, 0));
    matrix->attribute = styled;
    for (int row = 0; row < n; ++row) {
        const CMlXMLElement& piece = pieces[static_cast<std::size_t>(row)];
        const CMlChildNodes children = ChildNodes(piece);
        // The first child of every piece, its value, goes into column 0.
        if (!ReadChildNode(children, attribute, matrix->GetCell(row, 0), 1, 0)) return false;
        // Any element not named piece is treated as otherwise: its first child is the value and
        // the word otherwise fills column 1.
        if (piece.GetNodeName() == "piece") {
            if (!ReadChildNode(children, attribute, matrix->GetCell(row, 1), 2, 0)) return false;
        } else if (!CreateCharacter("otherwise", attribute, matrix->GetCell(row, 1))) {
            return false;
        }
    }
    return true;
}

bool CMlMathML::ReadLambda(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const CMlChildNodes list = ChildNodes(element);
    const int n = CountElements(list, 0);
    // A lambda needs a variable or domain and a body: anything less is refused, not dropped in silence.
    if (n < 2) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadLambda");
        return false;
    }
    std::string variable;
    std::string degree;
    bool found = false;
    // found tells whether a first bound variable exists; a false return stops the read.
    if (!GetBvarValue(list, 0, 1, variable, degree, found)) return false;
    CMlXMLElement domain;
    // d is the position of the domain among the element children, below 1 when there is none.
    const int d = FindElement(list, "domainofapplication", -1, 0, &domain);
    if (found) {
        if (!CreateSymbol(kSymbolLambda, attribute, parent)) return false;
        CMlFence* fence = CreateFence("(", ")", 0, 0, attribute, parent);
        if (fence == nullptr) return false;
        CMlTemplate* box = ContentOf(fence);
        if (!CreateText(variable, attribute, box)) return false;
        // Without a domain, the body is taken to be the second element, right after the bvar.
        int body = 2;
        if (d >= 1) {
            if (!CreateCharacter(":", attribute, box) || !ReadElement(domain, attribute, box, Lookahead{}, 0))
                return false;
            // With a domain, the body is the element after it: bvar, domain, body gives d = 2 and
            // body 3.
            body = d + 1;
        }
        return CreateCharacter(",", attribute, box) && ReadChildNode(list, attribute, box, body, 0);
    }
    // Without a bvar, a lambda is only accepted when it has a domain.
    if (d < 1) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadLambda");
        return false;
    }
    // The element after the domain is written with the domain as its subscript.
    CMlMultiScript* script = NewScriptNode(attribute, parent, false);
    return ReadChildNode(list, attribute, script->base_box, d + 1, 0) &&
           ReadElement(domain, attribute, script->post_subscripts[0], Lookahead{}, 0);
}

bool CMlMathML::ReadSetList(const CMlXMLElement& element, const CMlAttribute& attribute, const std::string& name,
                            CMlTemplate* parent) {
    const CMlChildNodes list = ChildNodes(element);
    const int bvars = CountBvars(list, 0);
    const int condition = FindElement(list, "condition", 1, 0);
    const bool set = name == "set";
    // A set gets braces; any other name, such as list, gets square brackets.
    CMlFence* fence = CreateFence(set ? "{" : "[", set ? "}" : "]", 0, 0, attribute, parent);
    if (fence == nullptr) return false;
    CMlTemplate* box = ContentOf(fence);
    // The set-builder form needs both bvars and a condition: bvars x and y give {x, y |
    // condition}; a bvar without a condition falls to the plain listing.
    if (bvars >= 1 && condition >= 1) {
        for (int j = 1; j <= bvars; ++j) {
            std::string variable;
            std::string degree;
            bool found = false;
            if (!GetBvarValue(list, 0, j, variable, degree, found)) return false;
            if (j > 1 && !CreateCharacter(",", attribute, box)) return false;
            if (!CreateText(variable, attribute, box)) return false;
        }
        return CreateCharacter("|", attribute, box) && ReadChildNode(list, attribute, box, condition, 0);
    }
    // Every element child is listed with commas between; an element with no children gives empty
    // delimiters.
    const int n = CountElements(list, 0);
    for (int k = 1; k <= n; ++k) {
        if (k > 1 && !CreateCharacter(",", attribute, box)) return false;
        if (!ReadChildNode(list, attribute, box, k, 0)) return false;
    }
    return true;
}

bool CMlMathML::ReadDomainOfApplication(const CMlXMLElement& element, const CMlAttribute& attribute,
                                        CMlTemplate* parent) {
    const CMlXMLNode up = element.GetParentNode();
    // The name of the enclosing element, or, for an apply, the name of its operator, decides the
    // prefix.
    std::string name = up.IsNull() ? std::string() : up.GetNodeName();
    if (name == "apply") {
        CMlXMLElement op;
        // An apply with no element child ends the read as a failure without reporting an error.
        if (!GetNthElement(ChildNodes(up), 1, 0, op)) return false;
        name = op.GetNodeName();
    }
    // Only under union or intersect is the element-of symbol written before the domain's content.
    if ((name == "union" || name == "intersect") && !CreateSymbol(kSymbolElementOf, attribute, parent)) return false;
    return ReadChildren(ChildNodes(element), attribute, parent, 0, 0);
}
