// The LaTeX readers of tabular forms: arrays, the aligned environments, matrices, "\cr" row lists and "\oalign".
// A single column read alone becomes a pile; everything else a matrix of cells.
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/latex/ml_latex_tables.h"

#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"

namespace {

// The error number every failure in these readers reports through cml_report_error.
constexpr int kIllegalLatex = 8;
// The token kind ReadAlignedArray reads as a gathered body, where "\hfill" at a row's start or end
// sets the alignment instead of a leading "&".
constexpr int kGatheredKind = 48;
constexpr const char* kHline = "\\hline";
constexpr const char* kHfill = "\\hfill";

// Alignments of a matrix or pile.
constexpr int kCentre = 0;  // vertical: centre; horizontal: left
constexpr int kTop = 1;
constexpr int kBottom = 2;
constexpr int kLeft = 0;
constexpr int kCentred = 1;
constexpr int kRight = 2;

// substr clamps to the text's size, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
// The size test comes first so that text.size() - suffix.size() cannot wrap around for a short
// text.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Any letter but 'l' or 'r' centres: "c", "p" or an unknown letter alike.
int ColumnAlignment(char letter) { return letter == 'l' ? kLeft : letter == 'r' ? kRight : kCentred; }

struct Fence {
    const char* environment;
    int kind;
    int left;
    int right;
};
// ReadMatrix compares a token's text with these openings; "\begin{matrix}" is absent because it is
// read without a fence.
constexpr Fence kMatrixFences[] = {
    {"\\begin{cases}", 1, 7, -1},  {"\\begin{pmatrix}", 0, 3, 4},   {"\\begin{bmatrix}", 0, 5, 6},
    {"\\begin{Bmatrix}", 0, 7, 8}, {"\\begin{vmatrix}", 0, 22, 22}, {"\\begin{Vmatrix}", 0, 24, 24},
};

}  // namespace

bool CMlLatex::FillMatrix(CMlTemplate* parent, const CMlAttribute& attribute, const std::vector<std::string_view>& rows,
                          int columns, int mode, int vertical, int horizontal, std::string_view spec, bool rules,
                          const latex_token& table) {
    // Checked before any node is added, so a refused table leaves parent unchanged; TooLarge gives
    // an empty text when the size fits.
    const std::string too_large = CMlMatrix::TooLarge(rows.size(), static_cast<std::size_t>(columns));
    if (!too_large.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadArray: " + too_large);
        // The place named is where the table starts: its opening before the body the token kept.
        NoteFailure(table.arguments.empty() ? table.text : table.arguments.back(), 0);
        failed_opening_ = table.text;
        return false;
    }
    auto node = std::make_unique<CMlMatrix>(static_cast<int>(rows.size()), columns, vertical, horizontal);
    node->attribute = attribute;
    CMlMatrix* matrix = parent->AddChild(std::move(node));
    // The letters of the column specification, and whether a bar follows each.
    std::string letters;
    std::vector<bool> bars;
    // For "|l|c r|": letters "lcr", bars {true, false, true}. A "|" before the first letter has no
    // letter to attach to and draws nothing.
    for (char c : spec) {
        if (c == '|') {
            if (!bars.empty()) bars.back() = true;
        } else if (c != ' ' && c != '{' && c != '}') {
            letters += c;
            bars.push_back(false);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string_view row = TrimBlanks(rows[r]);
        // 6 is the length of "\hline". A rule at the start of a row is cut off here and drawn as
        // the line below the row before it.
        if (rules && StartsWith(row, kHline)) row = TrimBlanks(row.substr(6));
        // Only the next row's leading "\hline" marks a line below this row, so an "\hline" before
        // the first row draws nothing.
        const bool line_below = rules && r + 1 < rows.size() && StartsWith(TrimBlanks(rows[r + 1]), kHline);
        const std::vector<std::string_view> cells = SplitCells(row, 0);
        // The column count comes from the first row: a row with more cells loses the extra ones,
        // and one with fewer keeps empty cells that still get their format.
        for (int c = 0; c < columns; ++c) {
            const auto column = static_cast<std::size_t>(c);
            // Columns past the specification's letters are centred. With an empty specification,
            // as the aligned, matrix and row-list readers pass, every cell is centred, whatever
            // horizontal the matrix as a whole was given.
            const int align = column < letters.size() ? ColumnAlignment(letters[column]) : kCentred;
            const bool bar = column < bars.size() && bars[column];
            matrix->SetCellFormat(static_cast<int>(r), c, align, vertical, line_below, bar);
            if (column >= cells.size()) continue;
            // A failed cell stops the fill at once; the matrix already added to parent stays, with
            // the cells read so far.
            if (!ReadElements(cells[column], attribute, matrix->GetCell(static_cast<int>(r), c), mode, true, false))
                return false;
        }
    }
    return true;
}

bool CMlLatex::ReadArray(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                         bool alone) {
    const std::string_view position = token.options.empty() ? std::string_view() : token.options[0];
    // Only "t" or "b" choose an edge; no option or any other text centres the table vertically.
    const int vertical = position == "t" ? kTop : position == "b" ? kBottom : kCentre;
    std::string_view spec = token.arguments.empty() ? std::string_view() : token.arguments[0];
    // Required arguments keep their braces, so the specification is read as a group to get its
    // letters alone.
    if (!spec.empty() && spec[0] == '{') {
        std::size_t pos = 0;
        spec = ReadBracketGroup(2, spec, pos);
    }
    // The body is the second argument; without one an empty text is split, which gives no rows and
    // is refused below.
    const std::vector<std::string_view> rows = SplitRows(token.arguments.size() > 1 ? token.arguments[1] : "", 0);
    if (rows.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadArray");
        NoteFailure(token.text, 0);
        return false;
    }
    bool ruled = false;
    // One "\hline" anywhere makes the table ruled, which rules out a pile below.
    for (const std::string_view row : rows) ruled = ruled || StartsWith(TrimBlanks(row), kHline);
    std::string_view first = TrimBlanks(rows[0]);
    if (StartsWith(first, kHline)) first = first.substr(6);
    const int columns = static_cast<int>(SplitCells(first, 0).size());
    int horizontal = kCentred;
    // The pile's alignment is the specification's first letter, skipping bars and blanks: "|r|"
    // gives kRight.
    for (char c : spec) {
        if (c == '|' || c == ' ') continue;
        horizontal = c == 'l' ? kLeft : c == 'r' ? kRight : kCentred;
        break;
    }
    if (columns == 1 && rows.size() > 1 && !ruled && alone) {
        auto pile = std::make_unique<CMlMultiLine>(horizontal, vertical, static_cast<int>(rows.size()));
        CMlMultiLine* added = parent->AddChild(std::move(pile));
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!ReadElements(rows[r], attribute, static_cast<CMlTemplate*>(added->GetLine(static_cast<int>(r))), mode,
                              true, false))
                return false;
        return true;
    }
    // A missing specification reads as a single centred column "c".
    return FillMatrix(parent, attribute, rows, columns, mode, vertical, horizontal, spec.empty() ? "c" : spec, true,
                      token);
}

bool CMlLatex::ReadAlignedArray(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                                bool alone) {
    std::vector<std::string_view> rows =
        SplitRows(token.arguments.empty() ? std::string_view() : token.arguments[0], 0);
    if (rows.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadArray");
        NoteFailure(token.text, 0);
        return false;
    }
    const bool gathered = token.kind == kGatheredKind;
    const std::string_view first = TrimBlanks(rows[0]);
    int horizontal = kCentred;
    std::size_t from = 0;
    // Gathered: "\hfill" before the first row's content pushes it right, after it left. Otherwise
    // a leading "&" means left alignment, and no leading "&" right.
    if (gathered) {
        horizontal = StartsWith(first, kHfill) ? kRight : EndsWith(first, kHfill) ? kLeft : kCentred;
    } else {
        horizontal = StartsWith(first, "&") ? kLeft : kRight;
        // from = 1 makes the first row's leading "&" open no empty first column.
        if (StartsWith(first, "&")) from = 1;
    }
    const int columns = static_cast<int>(SplitCells(first, from).size());
    for (std::string_view& row : rows) {
        row = TrimBlanks(row);
        // "\hfill" has 6 characters, so shorter rows cannot hold it; each row loses it from one
        // side only, its start first.
        if (gathered && row.size() > 5) {
            if (StartsWith(row, kHfill))
                row = row.substr(6);
            else if (EndsWith(row, kHfill))
                row = row.substr(0, row.size() - 6);
        } else if (!gathered && StartsWith(row, "&")) {
            row = row.substr(1);
        }
    }
    // Unlike ReadArray, no "\hline" test: aligned bodies are filled with rules off, so "\hline" is
    // never taken as a rule here.
    if (columns == 1 && rows.size() > 1 && alone) {
        auto pile = std::make_unique<CMlMultiLine>(horizontal, 0, static_cast<int>(rows.size()));
        CMlMultiLine* added = parent->AddChild(std::move(pile));
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!ReadElements(rows[r], attribute, static_cast<CMlTemplate*>(added->GetLine(static_cast<int>(r))), mode,
                              true, false))
                return false;
        return true;
    }
    return FillMatrix(parent, attribute, rows, columns, mode, kCentre, horizontal, "", false, token);
}

bool CMlLatex::ReadMatrix(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    CMlTemplate* target = parent;
    // A plain matrix goes straight into parent; the others are wrapped in a fence, and the matrix
    // is filled into the fence's box.
    if (token.text != "\\begin{matrix}") {
        const Fence* fence = nullptr;
        // The whole table is scanned; an unknown opening is refused without a noted place.
        for (const Fence& f : kMatrixFences)
            if (token.text == f.environment) fence = &f;
        if (fence == nullptr) {
            cml_report_error(kIllegalLatex, "CMlLatex::ReadMatrix");
            return false;
        }
        auto node = std::make_unique<CMlFence>(fence->kind, fence->left, fence->right);
        node->attribute = attribute;
        target = parent->AddChild(std::move(node))->box;
    }
    const std::vector<std::string_view> rows =
        SplitRows(token.arguments.empty() ? std::string_view() : token.arguments[0], 0);
    if (rows.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadArray");
        NoteFailure(token.text, 0);
        return false;
    }
    const int columns = static_cast<int>(SplitCells(TrimBlanks(rows[0]), 0).size());
    return FillMatrix(target, attribute, rows, columns, mode, kCentre, kCentred, "", false, token);
}

bool CMlLatex::ReadArrayCR(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode,
                           bool alone) {
    // These rows come already split in the token's arguments; an empty list adds nothing and still
    // succeeds.
    const std::vector<std::string_view>& rows = token.arguments;
    if (rows.empty()) return true;
    const int columns = static_cast<int>(SplitCells(TrimBlanks(rows[0]), 0).size());
    if (columns == 1 && rows.size() > 1 && alone) {
        // Both alignments are 0, which is kLeft horizontally and kCentre vertically.
        auto pile = std::make_unique<CMlMultiLine>(0, 0, static_cast<int>(rows.size()));
        CMlMultiLine* added = parent->AddChild(std::move(pile));
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!ReadElements(rows[r], attribute, static_cast<CMlTemplate*>(added->GetLine(static_cast<int>(r))), mode,
                              true, false))
                return false;
        return true;
    }
    return FillMatrix(parent, attribute, rows, columns, mode, kCentre, kLeft, "", false, token);
}

// A one-column matrix whose row count is one more than the "\crcr" tokens: "a \crcr b" gives two
// rows, and a trailing "\crcr" leaves an empty last row.
bool CMlLatex::ReadAlign(const latex_token& token, const CMlAttribute& attribute, CMlTemplate* parent, int mode) {
    std::string_view argument = TrimBlanks(token.arguments.empty() ? std::string_view() : token.arguments[0]);
    if (!argument.empty() && argument[0] == '{') {
        std::size_t pos = 0;
        argument = ReadBracketGroup(2, argument, pos);
    }
    if (argument.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadAlign");
        NoteFailure(token.text, 0);
        return false;
    }
    // The argument is cut once and read token by token, so each "\crcr" can move the reading to
    // the next cell.
    const std::vector<latex_token> tokens = Tokenize(argument);
    int rows = 1;
    for (const latex_token& t : tokens) rows += t.text == "\\crcr" ? 1 : 0;
    const std::string too_large = CMlMatrix::TooLarge(static_cast<std::size_t>(rows), 1);
    if (!too_large.empty()) {
        cml_report_error(kIllegalLatex, "CMlLatex::ReadAlign: " + too_large);
        NoteFailure(token.text, 0);
        return false;
    }
    auto node = std::make_unique<CMlMatrix>(rows, 1, kCentre, kCentred);
    node->attribute = attribute;
    CMlMatrix* matrix = parent->AddChild(std::move(node));
    int row = 0;
    for (const latex_token& t : tokens) {
        if (t.text == "\\crcr") {
            ++row;
            continue;
        }
        bool alone = false;
        bool op = false;
        int space = 0;
        bool consumed = false;
        // Each token is read alone: a token count of 1 and no following operand, so a big operator
        // here takes nothing after it; the returned flags are not used.
        if (!ReadCommand(t, attribute, matrix->GetCell(row, 0), mode, alone, op, 1, space, nullptr, consumed))
            return false;
    }
    return true;
}
