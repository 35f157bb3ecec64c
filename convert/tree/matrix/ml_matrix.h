// A table of cells with per-cell alignment and ruling lines.
#pragma once

#include "convert/tree/boxes/ml_box.h"

#include <cstdint>
#include <vector>

class CMlMatrix : public CMlTemplate {
public:
    struct CellFormat {
        int horizontal = 0;           // 0 left, 1 centre, 2 right
        int vertical = 0;             // 0 baseline, 1 top, 2 bottom
        std::uint8_t line_below = 0;  // 1: a rule under the cell
        std::uint8_t line_right = 0;  // 1: a rule right of the cell
    };

    // The most rows, and the most columns, an equation's matrix holds: a reader refuses a larger table with a
    // message that says so, rather than hand the editor text it cannot take in.
    static constexpr int kMaxSize = 31;
    // The message of such a refusal: "the table has 40 rows; an equation's matrix holds at most 31 rows and 31
    // columns". Empty when the table fits.
    static std::string TooLarge(std::size_t rows, std::size_t columns);

    // Every cell gets the two alignments and no rules. A negative count makes no cells.
    CMlMatrix(int rows, int columns, int vertical_default, int horizontal_default);

    // The cell box; null outside the matrix.
    CMlBox* GetCell(int row, int column) const;
    // Replaces the cell's format; a cell outside the matrix is left alone.
    void SetCellFormat(int row, int column, int horizontal, int vertical, std::uint8_t line_below,
                       std::uint8_t line_right);
    const CellFormat* GetCellFormat(int row, int column) const;

    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool row,
                        const mathml_export_options_t& settings) override;
    // Each run of rules under a row is written as a rule of its own, and a rule right of a column is written
    // when any row has it.
    // Written straight into the text of the template around it, its boxes into its own.
    void AppendQvf(std::string& out, const cml_import_settings_t& settings) override;
    // With amsmath a plain matrix is its "matrix" environment, as a person writes it; any other is an array.
    std::string GenerateLatex(const latex_export_options_t& options) override;
    // Whether amsmath's matrix environments show the matrix as laid out: every column centred, no rules, no
    // placement by the top or bottom row.
    bool IsPlainForLatex() const;
    // The cells as an amsmath environment's body: "&" between cells, "\\" between rows.
    std::string GenerateLatexRows(const latex_export_options_t& options);
    std::string GenerateAsciiMath(const asciimath_options_t& settings) override;
    std::string GenerateMathematica(const asciimath_options_t& settings) override;
    std::string GenerateMathSpeech(const speech_options_t& settings) override;
    bool SpeaksAsOneWord() const override { return true; }

    const int rows;
    const int columns;
    const int vertical_default;
    const int horizontal_default;

private:
    bool Inside(int row, int column) const;
    bool RuleBelow(int row) const;     // some column has a rule under this row
    bool RuleRight(int column) const;  // some row has a rule right of this column

    std::vector<std::vector<CMlBox*>> cells_;       // [column][row]
    std::vector<std::vector<CellFormat>> formats_;  // [column][row]
};

// MathML alignment attributes of a table cell: columnalign for horizontal 0 and 2, rowalign for vertical 1 and 2.
void cml_set_cell_alignment(CMlMathMLElement cell, int horizontal, int vertical);
