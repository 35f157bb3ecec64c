#include "convert/tree/matrix/ml_matrix.h"

#include "core/model/ceq_info.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 2;
constexpr int kTop = 1;
constexpr int kBottom = 2;
constexpr int kMatrixTemplateCode = 47;
constexpr int kHorizontalRuleCode = 23;
constexpr int kVerticalRuleCode = 22;
constexpr int kMacPlatform = 1;
// Mac targets from this version on write the column alignments vertical first, as the QVF-text parser reads them.
constexpr int kMacSwappedAlignmentVersion = 510;

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? separator : "") + items[i];
    return joined;
}

std::string Number(int value) { return std::to_string(value); }

}  // namespace

void cml_set_cell_alignment(CMlMathMLElement cell, int horizontal, int vertical) {
    if (horizontal == kLeft)
        cell.SetAttribute("columnalign", "left");
    else if (horizontal == kRight)
        cell.SetAttribute("columnalign", "right");
    if (vertical == kTop)
        cell.SetAttribute("rowalign", "top");
    else if (vertical == kBottom)
        cell.SetAttribute("rowalign", "bottom");
}

// The editor's matrix keeps a rule slot between each two rows and columns.
static_assert(CMlMatrix::kMaxSize == k_matrix_rule_count - 1);

std::string CMlMatrix::TooLarge(std::size_t rows, std::size_t columns) {
    const auto max = static_cast<std::size_t>(kMaxSize);
    if (rows <= max && columns <= max) return {};
    const std::string size = rows > max ? std::to_string(rows) + " rows" : std::to_string(columns) + " columns";
    return "the table has " + size + "; an equation's matrix holds at most " + Number(kMaxSize) + " rows and " +
           Number(kMaxSize) + " columns";
}

CMlMatrix::CMlMatrix(int rows, int columns, int vertical_default, int horizontal_default)
    : rows(std::max(rows, 0)),
      columns(std::max(columns, 0)),
      vertical_default(vertical_default),
      horizontal_default(horizontal_default) {
    const CellFormat format{horizontal_default, vertical_default, 0, 0};
    cells_.resize(static_cast<std::size_t>(this->columns));
    formats_.assign(static_cast<std::size_t>(this->columns),
                    std::vector<CellFormat>(static_cast<std::size_t>(this->rows), format));
    for (std::vector<CMlBox*>& column : cells_) {
        for (int r = 0; r < this->rows; ++r) column.push_back(AddChild(std::make_unique<CMlBox>()));
    }
}

bool CMlMatrix::Inside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }

CMlBox* CMlMatrix::GetCell(int row, int column) const {
    return Inside(row, column) ? cells_[std::size_t(column)][std::size_t(row)] : nullptr;
}

void CMlMatrix::SetCellFormat(int row, int column, int horizontal, int vertical, std::uint8_t line_below,
                              std::uint8_t line_right) {
    if (Inside(row, column))
        formats_[std::size_t(column)][std::size_t(row)] = CellFormat{horizontal, vertical, line_below, line_right};
}

const CMlMatrix::CellFormat* CMlMatrix::GetCellFormat(int row, int column) const {
    return Inside(row, column) ? &formats_[std::size_t(column)][std::size_t(row)] : nullptr;
}

bool CMlMatrix::RuleBelow(int row) const {
    for (int c = 0; c < columns; ++c) {
        const CellFormat* format = GetCellFormat(row, c);
        if (format && format->line_below == 1) return true;
    }
    return false;
}

bool CMlMatrix::RuleRight(int column) const {
    for (int r = 0; r < rows; ++r) {
        const CellFormat* format = GetCellFormat(r, column);
        if (format && format->line_right == 1) return true;
    }
    return false;
}

bool CMlMatrix::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                               const mathml_export_options_t& settings) {
    // One entry per inner boundary, and one even when there is none.
    std::vector<std::string> row_lines;
    for (int r = 0; r == 0 || r <= rows - 2; ++r) row_lines.push_back(RuleBelow(r) ? "solid" : "none");
    std::vector<std::string> column_lines;
    for (int c = 0; c == 0 || c <= columns - 2; ++c) column_lines.push_back(RuleRight(c) ? "solid" : "none");

    CMlMathMLElement table = document.CreateElement("mtable");
    table.SetAttribute("rowlines", Join(row_lines, " "));
    table.SetAttribute("columnlines", Join(column_lines, " "));
    OpenMathMLTarget(content, document, parent).AppendChild(table);
    for (int r = 0; r < rows; ++r) {
        CMlMathMLElement table_row = document.CreateElement("mtr");
        table.AppendChild(table_row);
        for (int c = 0; c < columns; ++c) {
            CMlMathMLElement cell = document.CreateElement("mtd");
            const CellFormat* format = GetCellFormat(r, c);
            cml_set_cell_alignment(cell, format->horizontal, format->vertical);
            table_row.AppendChild(cell);
            if (!GetCell(r, c)->GenerateMathML(document, cell, false, true, settings)) return false;
        }
    }
    return true;
}

void CMlMatrix::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    text += "\\T" + GetQvfTemplateAttributes(settings) + "(" + Number(kMatrixTemplateCode) + "," + Number(rows) + "," +
            Number(columns) + "," + Number(vertical_default) + "," + Number(horizontal_default) + "){";
    for (int r = 0; r <= rows - 2; ++r) {
        for (int c = 0; c < columns;) {
            if (GetCellFormat(r, c)->line_below != 1) {
                ++c;
                continue;
            }
            const int first = c;
            while (c + 1 < columns && GetCellFormat(r, c + 1)->line_below == 1) ++c;
            text +=
                "\\HL(" + Number(kHorizontalRuleCode) + "," + Number(r) + "," + Number(first) + "," + Number(c) + ")";
            ++c;
        }
    }
    for (int c = 0; c <= columns - 2; ++c) {
        if (RuleRight(c))
            text += "\\VL(" + Number(kVerticalRuleCode) + "," + Number(c) + ",0," + Number(rows - 1) + ")";
    }
    const bool horizontal_first = settings.platform == kMacPlatform && settings.version >= kMacSwappedAlignmentVersion;
    for (int c = 0; c < columns; ++c) {
        const CellFormat* top = GetCellFormat(0, c);
        const int vertical = top ? top->vertical : vertical_default;
        const int horizontal = top ? top->horizontal : horizontal_default;
        text += "\\R(" +
                (horizontal_first ? Number(vertical) + "," + Number(horizontal)
                                  : Number(horizontal) + "," + Number(vertical)) +
                "){";
        for (int r = 0; r < rows; ++r) GetCell(r, c)->AppendQvf(text, settings);
        text += '}';
    }
    text += '}';
}

bool CMlMatrix::IsPlainForLatex() const {
    if (rows == 0 || columns == 0) return false;
    const CellFormat* corner = GetCellFormat(0, 0);
    if (corner && (corner->vertical == kTop || corner->vertical == kBottom)) return false;
    for (int c = 0; c < columns; ++c) {
        const CellFormat* top = GetCellFormat(0, c);
        const int horizontal = top ? top->horizontal : horizontal_default;
        if (horizontal == kLeft || horizontal == kRight || RuleRight(c)) return false;
    }
    for (int r = 0; r < rows; ++r) {
        if (RuleBelow(r)) return false;
    }
    return true;
}

std::string CMlMatrix::GenerateLatexRows(const latex_export_options_t& options) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::string cell = GetCell(r, c)->GenerateLatex(options);
            // A row that opened with "[" or "*" would be read as the options of the "\\" before it.
            if (!cell.empty() && (cell[0] == '[' || cell[0] == '*')) cell = "{" + cell + "}";
            text += (c ? "&" : "") + cell;
        }
        if (r + 1 < rows) text += "\\\\";
    }
    return text;
}

std::string CMlMatrix::GenerateLatex(const latex_export_options_t& options) {
    if ((options.packages & CML_PKG_AMS) && IsPlainForLatex())
        return ApplyLatexAttributes("\\begin{matrix}" + GenerateLatexRows(options) + "\\end{matrix}", options);
    std::string position;
    if (const CellFormat* corner = GetCellFormat(0, 0)) {
        if (corner->vertical == kTop)
            position = "[t]";
        else if (corner->vertical == kBottom)
            position = "[b]";
    }
    std::string specification;
    for (int c = 0; c < columns; ++c) {
        const CellFormat* top = GetCellFormat(0, c);
        const int horizontal = top ? top->horizontal : horizontal_default;
        specification += horizontal == kLeft ? "l" : horizontal == kRight ? "r" : "c";
        if (c + 1 < columns && top && top->line_right == 1) specification += "|";
    }
    std::string text = "\\begin{array}" + position + "{" + specification + "}";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) text += (c ? "&{" : "{") + GetCell(r, c)->GenerateLatex(options) + "}";
        if (r + 1 < rows) {
            text += "\\\\";
            const CellFormat* first = GetCellFormat(r, 0);
            if (first && first->line_below == 1) text += "\\hline";
        }
    }
    return ApplyLatexAttributes(text + "\\end{array}", options);
}

std::string CMlMatrix::GenerateAsciiMath(const asciimath_options_t& settings) {
    std::vector<std::string> row_texts;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(GetCell(r, c)->GenerateAsciiMath(settings));
        row_texts.push_back("(" + Join(cells, ",") + ")");
    }
    return "{:" + Join(row_texts, ",") + ":}";
}

std::string CMlMatrix::GenerateMathematica(const asciimath_options_t& settings) {
    std::vector<std::string> row_texts;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(GetCell(r, c)->GenerateMathematica(settings));
        row_texts.push_back("{" + Join(cells, ",") + "}");
    }
    return "{" + Join(row_texts, ",") + "}";
}

std::string CMlMatrix::GenerateMathSpeech(const speech_options_t& settings) {
    std::string text = "table " + Number(rows) + " by " + Number(columns);
    for (int r = 0; r < rows; ++r) {
        text += " row " + Number(r + 1);
        for (int c = 0; c < columns; ++c)
            text += " column " + Number(c + 1) + " " + GetCell(r, c)->GenerateMathSpeech(settings);
    }
    return text + (settings.all_end_clause == 1 ? PadSpeechWord("end table", settings, 1) : std::string(","));
}
