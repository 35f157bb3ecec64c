// Rows with their brackets, "mfenced", tables, fractions, roots and enclosures of the MathML reader.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/roots/ml_root.h"
#include "core/tables/ceqn_vocabulary.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// Error code given to cml_report_error on every rejection in this file: a fence with no usable
// sign, an unknown fence character, or a table the matrix refuses as too large.
constexpr int kIllegalMathML = 5;

// Fraction and root template codes.
constexpr int kFractionVertical = 6;
// Chosen by ReadMFrac only when the "bevelled" attribute is exactly "true"; it wins over a zero
// line thickness.
constexpr int kFractionBevelled = 10;
// Chosen only when "linethickness" is the exact text "0", so a spelling such as "0px" keeps the
// vertical fraction with its bar.
constexpr int kFractionNoBar = 52;
// Used by ReadMEnclose for the "longdiv" notation, whose children all go into the numerator.
constexpr int kLongDivision = 13;
// ReadMRoot picks one of these four codes from two flags: square or not, and right to left or not.
constexpr int kSquareRoot = 11;
constexpr int kNthRoot = 12;
constexpr int kSquareRootRtl = 61;
constexpr int kNthRootRtl = 62;

// The separators of the middle-bar template.
constexpr unsigned int kDoubleBar = 0x2016;

// The spaces between a labelled table and its label column.
constexpr int kLabelSpaceCode = 4;
// Spacing elements added between the label column and the matrix, on the side where the labels
// stand.
constexpr int kLabelSpaces = 5;

// One accepted "notation" value of "menclose" with the template it becomes.
struct Enclosure {
    // Compared with the whole attribute by exact string equality, so each word order and spacing
    // must be listed as its own row.
    const char* notation;
    bool strike;  // CMlThrough, else CMlTempBox
    // Template code given to the constructor of the chosen class.
    int code;
};
// Searched in order by ReadMEnclose; "longdiv" is handled before the search, and a value missing
// here leaves the content unenclosed.
constexpr Enclosure kEnclosures[] = {
    {"box", false, 0},
    {"left top", false, 1},
    {"top left", false, 1},
    {"actuarial", false, 2},
    {"top right", false, 2},
    {"right top", false, 2},
    {"left bottom", false, 3},
    {"bottom left", false, 3},
    {"right bottom", false, 4},
    {"bottom right", false, 4},
    {"top bottom", false, 5},
    {"bottom top", false, 5},
    {"circle", false, 7},
    {"roundedbox", false, 10},
    {"updiagonalstrike downdiagonalstrike", true, 37},
    {"downdiagonalstrike updiagonalstrike", true, 37},
    {"updiagonalstrike", true, 21},
    {"downdiagonalstrike", true, 36},
    {"verticalstrike", true, 22},
    {"horizontalstrike", true, 23},
};

// Only the three ASCII bracket pairs are paired by ReadRow; angles, bars and other fence signs are
// not paired there, and ReadFenceRow and "mfenced" handle them.
bool IsOpening(const std::string& text) { return text == "(" || text == "[" || text == "{"; }
bool IsClosing(const std::string& text) { return text == ")" || text == "]" || text == "}"; }

// Maps "top" to 1 and "bottom" to 2; every other word, including "center", "baseline" and an empty
// string, gives 0.
int RowAlignment(const std::string& text) {
    if (text == "top") return 1;
    if (text == "bottom") return 2;
    return 0;
}

// Maps "left" to 0 and "right" to 2; anything else gives the centred code 1.
int ColumnAlignment(const std::string& text) {
    if (text == "left") return 0;
    if (text == "right") return 2;
    return 1;
}

// Entry min(index, length - 1) of a list of words, empty for an empty list.
std::string EntryFor(const std::vector<std::string>& list, std::size_t index) {
    // The last entry repeats past the end of the list: for {"top", "bottom"} index 0 gives "top"
    // and index 5 gives "bottom".
    if (list.empty()) return {};
    return list[std::min(index, list.size() - 1)];
}

// Only the first word of an attribute counts, so "left right" reads as "left".
std::string FirstWord(const std::string& text) {
    const std::vector<std::string> words = CMlMathML::SplitWords(text);
    return words.empty() ? std::string() : words.front();
}

}  // namespace

// Returns a fence code for a sign's text or code point, or -1 when it is no fence. The ASCII
// brackets, angle signs and bar are matched by text first, so their code argument is ignored;
// everything else is looked up by code point.
int CMlMathML::GetFenceCode(const std::string& text, unsigned int code) {
    static constexpr std::pair<std::string_view, int> kDirect[] = {
        {"(", CMlFence::kLeftParenthesis}, {"[", CMlFence::kLeftBracket},      {"{", CMlFence::kLeftBrace},
        {"<", CMlFence::kLeftAngle},       {")", CMlFence::kRightParenthesis}, {"]", CMlFence::kRightBracket},
        {"}", CMlFence::kRightBrace},      {">", CMlFence::kRightAngle},       {"|", CMlFence::kVerticalLine},
    };
    for (const auto& [direct, fence] : kDirect) {
        if (text == direct) return fence;
    }
    // The triple bar is tested by code point ahead of the vocabulary lookup.
    if (code == kCmlTripleBarCharacter) return CMlFence::kTripleVerticalLine;
    // Only a sign a fence template holds: a stretching integral sign or arrow marked as a fence (Word's delimiters
    // may open with an integral sign) is no fence, and reads as the sign it is.
    const int found = cml_variable_by_unicode(static_cast<int32_t>(code));
    // A found variable of the fence family or the bar family is itself the fence code; any other
    // result gives -1.
    const bool fence =
        cvariable_in_family(found, cvariable_family_fence) || cvariable_in_family(found, cvariable_family_bar);
    return fence ? found : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Rows and fences

bool CMlMathML::ReadMRow(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    // A "dir" of exactly "rtl" becomes an extra of 1, else 0; ReadRow passes it on only in its
    // plain-row case.
    return ReadRow(element, attribute, parent, element.GetAttribute("dir") == "rtl");
}

// Tries, in order, the middle-bar template, a whole fence row and bracket pairing, and reads the
// children as a plain row when none applies. Returns false only when a read or a template creation
// fails.
bool CMlMathML::ReadRow(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, int extra) {
    // Only element children count here; positions below are 1-based among them, ignoring text and
    // comment nodes.
    const std::vector<CMlXMLElement> elements = ElementChildren(element);
    // Two elements with a bar marked as separator between them: the middle-bar template, as the writer puts it
    // (the row an "mfenced" without fences and with the bar as separator stands for).
    if (elements.size() == 3 && elements[1].GetNodeName() == "mo" && elements[1].GetAttribute("separator") == "true") {
        std::string text;
        unsigned int code = 0;
        int count = 0;
        GetText(elements[1], text, code, count);
        // Any other separator sign falls through to the fence and bracket reading below, where the
        // bar is an ordinary element.
        const int bar = text == "|"                      ? CMlMid::kVerticalLine
                        : code == kDoubleBar             ? CMlMid::kDoubleVerticalLine
                        : code == kCmlTripleBarCharacter ? CMlMid::kTripleVerticalLine
                                                         : -1;
        if (bar >= 0) {
            CMlMid* mid = parent->AddChild(std::make_unique<CMlMid>(bar));
            mid->attribute = attribute;
            // Built from element children only, so positions 1 and 3 are the two operands and
            // position 2, the bar, is skipped.
            const CMlChildNodes nodes(elements.begin(), elements.end());
            return ReadChildNode(nodes, attribute, mid->left_box, 1, 0) &&
                   ReadChildNode(nodes, attribute, mid->right_box, 3, 0);
        }
    }
    bool fence_read = false;
    // False only on a failed read; fence_read tells whether the row was consumed as one fence.
    if (!ReadFenceRow(elements, attribute, parent, fence_read)) return false;
    if (fence_read) return true;
    // Brackets by their position among the element children (1-based) and their text.
    std::vector<std::pair<int, std::string>> brackets;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].GetNodeName() != "mo") continue;
        std::string text;
        unsigned int code = 0;
        int count = 0;
        GetText(elements[i], text, code, count);
        if (IsOpening(text) || IsClosing(text)) brackets.emplace_back(static_cast<int>(i) + 1, text);
    }
    // No bracket at all: the row reads unchanged, with the extra value ReadRow was given.
    if (brackets.empty()) return ReadChildren(ChildNodes(element), attribute, parent, 0, extra);

    const int count = static_cast<int>(elements.size());
    const int bracket_count = static_cast<int>(brackets.size());
    // The elements from position from to position to, with the lookahead a row has inside that range: an
    // integral or large operator takes the element after it as its body, within its fence.
    const CMlChildNodes nodes(elements.begin(), elements.end());
    // Reads the inclusive 1-based range from..to. LookaheadFrom may move last (a 0-based index)
    // past elements a big operator takes as its body, and p resumes at the position after last, so
    // no element is read twice.
    const auto read_range = [&](CMlTemplate* into, int from, int to) {
        for (int p = from; p <= to; ++p) {
            std::size_t last = static_cast<std::size_t>(p - 1);
            const Lookahead lookahead = LookaheadFrom(nodes, last + 1, static_cast<std::size_t>(to), &last);
            if (!ReadElement(nodes[last], attribute, into, lookahead, 0)) return false;
            p = static_cast<int>(last) + 1;
        }
        return true;
    };
    // The 1-based position of the last bracket consumed, 0 before the first.
    int last = 0;
    // Worked example, brackets at positions 1, 3 and 5 in "( a ( b )": the "(" at 1 is followed by
    // another opening one, so it gets a left-only fence around element 2 with q = 3; the "(" at 3
    // pairs with the ")" at 5, n skips past it, and element 4 goes into a two-sided fence.
    for (int n = 1; n <= bracket_count; ++n) {
        int p = brackets[static_cast<std::size_t>(n - 1)].first;
        std::string open = brackets[static_cast<std::size_t>(n - 1)].second;
        std::string close;
        int q = 0;
        // p becomes last, so the right-only fence holds everything after the previous bracket up
        // to this one.
        if (IsClosing(open)) {
            // A closing bracket with no opening one closes what came before it.
            close = open;
            open.clear();
            q = p;
            p = last;
        } else {
            // Elements between the previous bracket and this opening one stay in the parent,
            // outside any fence.
            if (!read_range(parent, last + 1, p - 1)) return false;
            if (n < bracket_count) {
                q = brackets[static_cast<std::size_t>(n)].first;
                close = brackets[static_cast<std::size_t>(n)].second;
                if (IsClosing(close)) {
                    ++n;
                } else {
                    close.clear();
                }
            } else {
                // The last bracket is an opening one: its fence runs to the end of the row.
                q = count + 1;
            }
        }
        // Adjacent brackets, or a closing one right after the previous bracket (for example ")" as
        // the first element, giving p = 0 and q = 1), keep their signs as characters instead of
        // making an empty fence.
        if (q == p + 1) {
            // Nothing between: the brackets stay characters.
            if (!open.empty() && !CreateCharacter(open, attribute, parent)) return false;
            if (!close.empty() && !CreateCharacter(close, attribute, parent)) return false;
        } else {
            // Both strings are ASCII brackets or empty, so CreateFence finds their codes in its
            // table; null still means a reported error.
            CMlFence* fence = CreateFence(open, close, 0, 0, attribute, parent);
            if (fence == nullptr) return false;
            if (!read_range(static_cast<CMlTemplate*>(fence->GetChild(0)), p + 1, q - 1)) return false;
        }
        last = q;
    }
    // When the last bracket is the final element, or an unpaired opening one ran to the end (last
    // = count + 1), nothing is left to read.
    if (last >= count) return true;
    // The rest as a row reads, with its lookahead, from the element after position last.
    const CMlChildNodes list = ChildNodes(element);
    std::size_t start = 0;
    for (int seen = 0; start < list.size(); ++start) {
        if (list[start].GetNodeType() == CMlXMLNode::kElement && ++seen == last + 1) break;
    }
    // The remainder reads with an extra of 0.
    return ReadChildren(list, attribute, parent, start, 0);
}

// Sets read to true only once a fence has been created. A true return with read false means the
// row is not of this shape and the caller goes on; false means fence creation or the read of its
// content failed.
bool CMlMathML::ReadFenceRow(const std::vector<CMlXMLElement>& elements, const CMlAttribute& attribute,
                             CMlTemplate* parent, bool& read) {
    // A fence as a row holds it: the signs marked as fences around one row of content, either sign left out
    // for a one-sided fence. Read whole, every sign of the fence templates comes back, those the bracket
    // pairing below does not pair too (bars, angles, floors, ceilings ...), and so do the one-sided fences.
    read = false;
    const auto is_fence_sign = [](const CMlXMLElement& element) {
        return element.GetNodeName() == "mo" && element.GetAttribute("fence") == "true";
    };
    const std::size_t count = elements.size();
    // Only two or three elements can form sign-content-sign or a one-sided fence.
    if (count != 2 && count != 3) return true;
    const bool has_open = is_fence_sign(elements[0]);
    const bool has_close = is_fence_sign(elements[count - 1]);
    const std::size_t inner = has_open ? 1 : 0;
    // Three elements need a fence sign at both ends; two need exactly one. For [mo fence, mrow]
    // has_open is true and has_close false, so inner is 1 and the fence is left-only.
    if (count == 3 ? !(has_open && has_close) : has_open == has_close) return true;
    // The content must be a single "mrow"; any other element sends the row back to bracket
    // pairing.
    if (elements[inner].GetNodeName() != "mrow") return true;
    // A sign is one character that names a fence code.
    const auto sign = [](const CMlXMLElement& element, std::string& text, unsigned int& code) {
        int parts = 0;
        return GetText(element, text, code, parts) && parts == 1 && GetWholeText(element) == text &&
               GetFenceCode(text, code) >= 0;
    };
    std::string open, close;
    unsigned int open_code = 0;
    unsigned int close_code = 0;
    // An end marked as a fence that is no known sign is left to the bracket pairing, not reported.
    if (has_open && !sign(elements[0], open, open_code)) return true;
    if (has_close && !sign(elements[count - 1], close, close_code)) return true;
    CMlFence* fence = CreateFence(open, close, open_code, close_code, attribute, parent);
    if (fence == nullptr) return false;
    read = true;
    // The "mrow"'s own children go straight into the fence's content box, so the "mrow" adds no
    // level.
    return ReadChildren(ChildNodes(elements[inner]), attribute, static_cast<CMlTemplate*>(fence->GetChild(0)), 0, 0);
}

// An empty string means that side is absent. At least one side must be present and every present
// side must map to a fence code; otherwise an error is reported and null returned with nothing
// added to parent.
CMlFence* CMlMathML::CreateFence(const std::string& open, const std::string& close, unsigned int open_code,
                                 unsigned int close_code, const CMlAttribute& attribute, CMlTemplate* parent) {
    if (open.empty() && close.empty()) {
        cml_report_error(kIllegalMathML, "CMlMathML::CreateFence");
        return nullptr;
    }
    int left = -1;
    int right = -1;
    if (!open.empty() && (left = GetFenceCode(open, open_code)) < 0) {
        cml_report_error(kIllegalMathML, "CMlMathML::CreateFence");
        return nullptr;
    }
    if (!close.empty() && (right = GetFenceCode(close, close_code)) < 0) {
        cml_report_error(kIllegalMathML, "CMlMathML::CreateFence");
        return nullptr;
    }
    // The kind follows which sides are present; the code of an absent side stays -1.
    const int kind = open.empty() ? CMlFence::kRightOnly : close.empty() ? CMlFence::kLeftOnly : CMlFence::kBoth;
    CMlFence* fence = parent->AddChild(std::make_unique<CMlFence>(kind, left, right));
    fence->attribute = attribute;
    return fence;
}

// An absent "open" or "close" defaults to "(" or ")", while one present but empty stays empty,
// which removes that side.
bool CMlMathML::ReadMFenced(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const bool has_open = element.HasAttribute("open");
    const bool has_close = element.HasAttribute("close");
    const std::string open = has_open ? element.GetAttribute("open") : "(";
    const std::string close = has_close ? element.GetAttribute("close") : ")";
    const unsigned int open_code = element.GetAttributeChar("open");
    const unsigned int close_code = element.GetAttributeChar("close");
    const std::string separators = element.GetAttribute("separators");
    const std::vector<std::string> list = SplitCharacters(separators);
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    const CMlChildNodes children = ChildNodes(element);
    const int count = CountElements(children, 0);

    // Both fences explicitly empty, a non-empty separators attribute and exactly two element
    // children: the pair reads as the middle-bar template.
    if (open.empty() && close.empty() && !separators.empty() && count == 2) {
        int code = -1;
        if (!list.empty() && list.front() == "|") code = CMlMid::kVerticalLine;
        // A double bar wins over a first separator of "|" when both tests hold.
        if (element.GetAttributeChar("separators") == kDoubleBar) code = CMlMid::kDoubleVerticalLine;
        if (code >= 0) {
            CMlMid* mid = parent->AddChild(std::make_unique<CMlMid>(code));
            mid->attribute = attribute;
            return ReadChildNode(children, styled, mid->left_box, 1, 0) &&
                   ReadChildNode(children, styled, mid->right_box, 2, 0);
        }
    }
    CMlFence* fence = CreateFence(open, close, open_code, close_code, styled, parent);
    if (fence == nullptr) return false;
    auto* content = static_cast<CMlTemplate*>(fence->GetChild(0));
    // Child k after the first is preceded by separator k - 2 of the list, the last repeating; an
    // empty list gives ",". For a list {";", ","} and four children the separators are ";", ","
    // and ",".
    for (int k = 1; k <= count; ++k) {
        if (k > 1) {
            const std::string separator =
                list.empty() ? "," : list[std::min(static_cast<std::size_t>(k - 2), list.size() - 1)];
            // Separators are created with the unstyled attribute, the children with the element's
            // math variant.
            if (!CreateCharacter(separator, attribute, content)) return false;
        }
        if (!ReadChildNode(children, styled, content, k, 0)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tables

bool CMlMathML::IsPileTable(const CMlXMLElement& table) {
    CMlXMLNode up = table.GetParentNode();
    if (up.IsNull() || ElementChildren(up).size() != 1) return false;
    while (!up.IsNull() && up.GetNodeType() == CMlXMLNode::kElement) {
        const std::string name = up.GetNodeName();
        if (name == "math" || name == "mathml") return true;
        if (name != "mstyle" && name != "mrow" && name != "semantics") return false;
        up = up.GetParentNode();
    }
    // Reaching a non-element node without meeting "math" or "mathml" means no pile.
    return false;
}

namespace {

// Counts the "mtable" elements below node, at any depth, not node itself.
int TablesWithin(const CMlXMLNode& node) {
    int count = 0;
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
        if (child.GetNodeType() != CMlXMLNode::kElement) continue;
        count += (child.GetNodeName() == "mtable" ? 1 : 0) + TablesWithin(child);
    }
    return count;
}

}  // namespace

// The tables that start before this one in the text: inside the elements before it and its ancestors' elements
// before them, so that a person finds the table a message names by counting "<mtable" from the top.
int CMlMathML::TablesBefore(const CMlXMLNode& table) {
    // Counts, at each level from the table upward, the earlier element siblings and the tables
    // inside them. The table itself is not counted.
    int count = 0;
    for (CMlXMLNode node = table; !node.IsNull(); node = node.GetParentNode()) {
        for (CMlXMLNode before = node.GetPreviousSibling(); !before.IsNull(); before = before.GetPreviousSibling()) {
            if (before.GetNodeType() != CMlXMLNode::kElement) continue;
            count += (before.GetNodeName() == "mtable" ? 1 : 0) + TablesWithin(before);
        }
        const CMlXMLNode parent = node.GetParentNode();
        // An enclosing "mtable" opens before this table, so it counts too: for a table in a cell
        // of an outer table with nothing before either, the result is 1 and the message names
        // table 2.
        if (!parent.IsNull() && parent.GetNodeType() == CMlXMLNode::kElement && parent.GetNodeName() == "mtable")
            ++count;
    }
    return count;
}

// Builds a multi-line pile, or a matrix with an optional label column beside it. Alignment and
// line lists repeat their last entry for later rows and columns.
bool CMlMathML::ReadMTable(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const std::vector<std::string> row_aligns = SplitWords(element.GetAttribute("rowalign"));
    const std::vector<std::string> column_aligns = SplitWords(element.GetAttribute("columnalign"));
    const std::vector<std::string> row_lines = SplitWords(element.GetAttribute("rowlines"));
    const std::vector<std::string> column_lines = SplitWords(element.GetAttribute("columnlines"));
    const std::string side = element.GetAttribute("side");

    const std::vector<CMlXMLElement> rows = ElementChildren(element);
    const int row_count = static_cast<int>(rows.size());
    if (row_count == 0) return true;
    const CMlXMLElement& first = rows.front();
    // Whether the table is labelled is decided by its first row alone.
    const bool labelled = first.GetNodeName() == "mlabeledtr";
    const std::vector<CMlXMLElement> first_cells = ElementChildren(first);
    // The first row fixes the column count; longer rows are cut to it below and shorter ones leave
    // their last cells unread.
    int column_count = static_cast<int>(first_cells.size());
    if (column_count == 0) return true;
    // The label is the first cell of a labelled row, not a column of the matrix.
    if (labelled) --column_count;
    // A labelled row of only its label gives no column to fill.
    if (column_count == 0) return true;

    // The pile and matrix defaults come from the first word of the attribute on the first cell,
    // else on the first row, else on the table.
    const auto table_text = [&](const char* name) {
        std::string text;
        if (!first_cells.empty()) text = FirstWord(first_cells.front().GetAttribute(name));
        if (text.empty()) text = FirstWord(first.GetAttribute(name));
        if (text.empty()) text = FirstWord(element.GetAttribute(name));
        return text;
    };
    const std::string row_text = table_text("rowalign");
    const std::string column_text = table_text("columnalign");
    // Without any such attribute the defaults are row code 0 and the centred column code 1.
    const int row_code = row_text.empty() ? 0 : RowAlignment(row_text);
    const int column_code = column_text.empty() ? 1 : ColumnAlignment(column_text);

    // A single column of several unlabelled rows, standing as the whole formula, becomes a pile
    // instead of a matrix.
    if (column_count == 1 && row_count != 1 && !labelled && IsPileTable(element)) {
        CMlMultiLine* pile = parent->AddChild(std::make_unique<CMlMultiLine>(column_code, row_code, row_count));
        // line advances only on "mtr" rows, so each other row leaves one of the pile's lines
        // unfilled at the end.
        int line = 0;
        for (const CMlXMLElement& row : rows) {
            if (row.GetNodeName() != "mtr") continue;
            auto* box = static_cast<CMlTemplate*>(pile->GetLine(line++));
            const std::vector<CMlXMLElement> cells = ElementChildren(row);
            // Only the first cell of each row is read; a null line or an empty row is skipped.
            if (box != nullptr && !cells.empty() && !ReadElement(cells.front(), attribute, box, Lookahead{}, 0))
                return false;
        }
        return true;
    }

    // A non-empty text is the reason the matrix refuses this size.
    const std::string too_large =
        CMlMatrix::TooLarge(static_cast<std::size_t>(row_count), static_cast<std::size_t>(column_count));
    if (!too_large.empty()) {
        // TablesBefore + 1 is the table's 1-based order of appearance in the formula.
        cml_report_error(kIllegalMathML, "CMlMathML::ReadMTable: " + too_large + " (table " +
                                             std::to_string(TablesBefore(element) + 1) + " of the formula)");
        return false;
    }

    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    // Only "left" places labels on the left; any other "side" value, or none, puts them on the
    // right.
    const bool labels_left = side == "left";
    CMlMatrix* labels = nullptr;
    const auto add_labels = [&] {
        // The label column is a one-column matrix with a row for each table row and alignment
        // codes 0.
        labels = parent->AddChild(std::make_unique<CMlMatrix>(row_count, 1, 0, 0));
        labels->attribute = styled;
    };
    const auto add_spaces = [&] {
        for (int i = 0; i < kLabelSpaces; ++i) parent->AddChild(std::make_unique<CMlSpace>(kLabelSpaceCode));
    };
    // Children are added in reading order: labels, spaces, matrix on the left side; matrix,
    // spaces, labels otherwise.
    if (labelled && labels_left) {
        add_labels();
        add_spaces();
    }
    CMlMatrix* matrix = parent->AddChild(std::make_unique<CMlMatrix>(row_count, column_count, row_code, column_code));
    matrix->attribute = styled;
    if (labelled && !labels_left) {
        add_spaces();
        add_labels();
    }

    int r = 0;
    for (const CMlXMLElement& row : rows) {
        const std::string row_name = row.GetNodeName();
        if (row_name != "mtr" && row_name != "mlabeledtr") continue;
        // A row's own alignment lists replace the table's, and are still indexed by the row number
        // r.
        const std::vector<std::string> own_rows = SplitWords(row.GetAttribute("rowalign"));
        const std::vector<std::string> own_columns = SplitWords(row.GetAttribute("columnalign"));
        const std::vector<std::string>& row_list = own_rows.empty() ? row_aligns : own_rows;
        const std::vector<std::string>& column_list = own_columns.empty() ? column_aligns : own_columns;
        const std::string row_entry = EntryFor(row_list, static_cast<std::size_t>(r));
        const int vertical = row_list.empty() ? 0 : RowAlignment(row_entry);
        const std::string line_entry = EntryFor(row_lines, static_cast<std::size_t>(r));
        // A line below is drawn when the row's rowlines entry exists and is not "none"; a single
        // "solid" repeats to every row, the last one included.
        const std::uint8_t line_below = !line_entry.empty() && line_entry != "none" ? 1 : 0;

        std::vector<CMlXMLElement> cells = ElementChildren(row);
        std::size_t first_cell = 0;
        // In a labelled table every row's first cell goes to the label column, "mtr" rows
        // included; labels use the unstyled attribute.
        if (labelled && !cells.empty()) {
            if (!ReadElement(cells.front(), attribute, labels->GetCell(r, 0), Lookahead{}, 0)) return false;
            labels->SetCellFormat(r, 0, 0, 0, 0, 0);
            first_cell = 1;
        }
        for (std::size_t k = first_cell; k < cells.size(); ++k) {
            const int c = static_cast<int>(k - first_cell);
            // Cells beyond the first row's count are dropped.
            if (c >= column_count) break;
            const int horizontal =
                column_list.empty() ? 1 : ColumnAlignment(EntryFor(column_list, static_cast<std::size_t>(c)));
            const std::string column_line = EntryFor(column_lines, static_cast<std::size_t>(c));
            // Same rule as for rows: any entry but "none" draws a line, the last entry repeating
            // to later columns.
            const std::uint8_t line_right = !column_line.empty() && column_line != "none" ? 1 : 0;
            if (!ReadElement(cells[k], styled, matrix->GetCell(r, c), Lookahead{}, 0)) return false;
            matrix->SetCellFormat(r, c, horizontal, vertical, line_below, line_right);
        }
        // r counts only the rows accepted above, so other elements take no matrix row; reading
        // stops once row_count rows are filled.
        if (++r >= row_count) break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Fractions, roots and enclosures

bool CMlMathML::ReadMFrac(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    int kind = kFractionVertical;
    if (element.HasAttribute("bevelled") && element.GetAttribute("bevelled") == "true") {
        kind = kFractionBevelled;
    } else if (element.HasAttribute("linethickness") && element.GetAttribute("linethickness") == "0") {
        kind = kFractionNoBar;
    }
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    CMlFraction* fraction = parent->AddChild(std::make_unique<CMlFraction>(kind, -1));
    fraction->attribute = styled;
    const CMlChildNodes children = ChildNodes(element);
    return ReadChildNode(children, styled, fraction->GetNumerator(), 1, 0) &&
           ReadChildNode(children, styled, fraction->GetDenominator(), 2, 0);
}

bool CMlMathML::ReadMRoot(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, bool square,
                          bool right_to_left) {
    // Right to left only picks the mirrored codes; the children are read the same way.
    const int kind = square ? (right_to_left ? kSquareRootRtl : kSquareRoot) : (right_to_left ? kNthRootRtl : kNthRoot);
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    CMlRoot* root = parent->AddChild(std::make_unique<CMlRoot>(kind));
    root->attribute = styled;
    const CMlChildNodes children = ChildNodes(element);
    // A square root with element children reads them all as one row, so bracket pairing and fence
    // rows apply inside it.
    if (square && CountElements(children, 0) > 0) {
        // The children of a square root are its radicand, one row of them all: "b^2 - 4ac" needs no "mrow".
        return ReadRow(element, styled, root->radicand, 0);
    }
    if (!ReadChildNode(children, styled, root->radicand, 1, 0)) return false;
    // A square root without element children stops after the radicand attempt; an "mroot" takes
    // its index from child 2.
    return square || ReadChildNode(children, styled, root->index, 2, 0);
}

// Maps the "notation" attribute to a template; the content is every child of the element, read as
// a row into the template's box.
bool CMlMathML::ReadMEnclose(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    const std::string notation = element.GetAttribute("notation");
    const CMlChildNodes children = ChildNodes(element);
    if (notation == "longdiv") {
        CMlFraction* division = parent->AddChild(std::make_unique<CMlFraction>(kLongDivision, -1));
        division->attribute = styled;
        return ReadChildren(children, styled, division->GetNumerator(), 0, 0);
    }
    // Exact match only: "box circle" or " box" matches no row.
    for (const Enclosure& enclosure : kEnclosures) {
        if (notation != enclosure.notation) continue;
        CMlTemplate* box = nullptr;
        if (enclosure.strike) {
            CMlThrough* through = parent->AddChild(std::make_unique<CMlThrough>(enclosure.code, -1));
            through->attribute = styled;
            box = through->box;
        } else {
            CMlTempBox* frame = parent->AddChild(std::make_unique<CMlTempBox>(enclosure.code));
            frame->attribute = styled;
            box = frame->box;
        }
        return ReadChildren(children, styled, box, 0, 0);
    }
    // A notation with no template: the content without its enclosure, and a failure inside it still fails.
    return ReadChildren(children, styled, parent, 0, 0);
}
