// Matrices and piles: cells, alignments and rules in the six notations.
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/support/ml_notations.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A cell's content that writes its text as it is in every notation.
class Text : public CMlBase {
public:
    // The class's only state is the text it was made with. Each notation writes that text, so the
    // expected strings can be traced cell by cell.
    explicit Text(std::string text) : text_(std::move(text)) {}
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool, bool,
                        const mathml_export_options_t&) override {
        // The text "fail" is the one way to make this content fail. FailingCellStopsTheMathML uses
        // it to show that a single failing cell makes the whole table's MathML come out as
        // "FAILED".
        if (text_ == "fail") return false;
        CMlMathMLElement mi = document.CreateElement("mi");
        mi.AppendChild(document.CreateTextNode(text_));
        parent.AppendChild(mi);
        return true;
    }
    // QVF wraps the text as \C(...). That is why every cell in the expected QVF strings reads
    // \C(a), \C(b) and so on.
    void AppendQvf(std::string& out, const cml_import_settings_t&) override { out += "\\C(" + text_ + ")"; }
    // LaTeX, AsciiMath, Mathematica and speech all pass the text through unchanged. An "&" inside
    // a text therefore reaches the pile code as it is, which the alignment-mark tests rely on.
    std::string GenerateLatex(const latex_export_options_t&) override { return text_; }
    std::string GenerateAsciiMath(const asciimath_options_t&) override { return text_; }
    std::string GenerateMathematica(const asciimath_options_t&) override { return text_; }
    std::string GenerateMathSpeech(const speech_options_t&) override { return text_; }

private:
    std::string text_;
};

// A matrix whose cells hold the texts, row by row, all centred on the baseline.
std::unique_ptr<CMlMatrix> Matrix(int rows, int columns, const std::vector<std::string>& texts) {
    // The last two arguments show up as "vertical=0 horizontal=1" in the tree dump and as the last
    // two numbers of \T(47,rows,columns,0,1) in QVF.
    auto matrix = std::make_unique<CMlMatrix>(rows, columns, 0, 1);
    // The texts are taken row by row at index r*columns+c, so the vector needs at least
    // rows*columns entries. For example, Matrix(2, 2, {a,b,c,d}) puts b at (0,1) and c at (1,0).
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            matrix->GetCell(r, c)->AddChild(std::make_unique<Text>(texts[std::size_t(r * columns + c)]));
    }
    return matrix;
}

// The first argument is the lines' horizontal alignment, and the last is the line count. Pile(1,
// ...) writes \M(1,0), and alignments 0, 1 and 2 give LaTeX columns l, c and r.
std::unique_ptr<CMlMultiLine> Pile(int horizontal, const std::vector<std::string>& lines, bool marks = false) {
    auto pile = std::make_unique<CMlMultiLine>(horizontal, 0, int(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        static_cast<CMlTemplate*>(pile->GetLine(int(i)))->AddChild(std::make_unique<Text>(lines[i]));
    // When marks is set, LaTeX splits each line at its top-level "&" and MathML brackets each cell
    // with <maligngroup/>.
    pile->has_alignment_mark = marks;
    return pile;
}

class MatrixTest : public ::testing::Test {
protected:
    // The warning singleton is cleared before each test. That way, a check that its text is empty
    // sees only warnings raised by this test.
    void SetUp() override { CMlWarning::GetInstance().Clear(); }
};

TEST_F(MatrixTest, TwoByTwoInSixNotations) {
    // The fields, in order, are QVF, LaTeX, MathML, AsciiMath, Mathematica and speech. QVF writes
    // one \R group per column (a with c, then b with d), while every other notation goes row by
    // row.
    const MlNotations expected{
        "\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}",
        "\\begin{array}{cc}{a}&{b}\\\\{c}&{d}\\end{array}",
        "<mtable columnlines=\"none\" rowlines=\"none\"><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr>"
        "<mtr><mtd><mi>c</mi></mtd><mtd><mi>d</mi></mtd></mtr></mtable>",
        "{:(a,b),(c,d):}",
        "{{a,b},{c,d}}",
        "table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d,",
    };
    EXPECT_EQ(ml_notations_in_row(Matrix(2, 2, {"a", "b", "c", "d"})), expected);
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");

    MlNotationSettings ends;
    // With only all_end_clause set, a pile ends in "end table". Adding dash_between turns this
    // ending into "end-table".
    ends.speech.all_end_clause = 1;
    ends.speech.dash_between = 1;
    EXPECT_EQ(ml_notations_in_row(Matrix(1, 2, {"a", "b"}), ends).speech,
              "table 1 by 2 row 1 column 1 a column 2 b end-table");
}

TEST_F(MatrixTest, CellsOfRealCharacters) {
    auto matrix = std::make_unique<CMlMatrix>(1, 2, 0, 1);
    for (const char* letter : {"a", "b"}) {
        auto character = std::make_unique<CMlCharacter>(letter, 0, 0);
        // An attribute that is present adds a bracketed list to QVF's \C. Real characters are also
        // padded with spaces in AsciiMath and Mathematica, unlike the bare Text cells.
        character->attribute.present = true;
        character->attribute.face = CMlAttribute::kFaceItalic;
        // letter[0]-'a' maps "a" to column 0 and "b" to column 1.
        matrix->GetCell(0, letter[0] - 'a')->AddChild(std::move(character));
    }
    const MlNotations n = ml_notations_in_row(std::move(matrix));
    EXPECT_EQ(n.qvf, "\\T(47,1,2,0,1){\\R(1,0){\\B{\\C[,,,,,,,4,0,](a)}}\\R(1,0){\\B{\\C[,,,,,,,4,0,](b)}}}");
    EXPECT_EQ(n.asciimath, "{:( a , b ):}");
    EXPECT_EQ(n.mathematica, "{{ a , b }}");
    EXPECT_EQ(n.latex, "\\begin{array}{cc}{a}&{b}\\end{array}");
}

TEST_F(MatrixTest, LineListsHaveAnEntryPerInnerBoundaryAndAtLeastOne) {
    struct Case {
        int rows;
        int columns;
        const char* rowlines;
        const char* columnlines;
    };
    const Case cases[] = {
        {1, 3, "none", "none none"}, {3, 1, "none none", "none"}, {1, 1, "none", "none"}, {0, 0, "none", "none"}};
    for (const Case& c : cases) {
        CMlMatrix matrix(c.rows, c.columns, 0, 1);
        const std::string xml = ml_mathml_of(matrix);
        EXPECT_NE(xml.find(std::string("rowlines=\"") + c.rowlines + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("columnlines=\"") + c.columnlines + "\""), std::string::npos) << xml;
    }
    // A single row's rule below and a single column's rule right are still told.
    CMlMatrix single(1, 1, 0, 1);
    // The arguments after row and column are horizontal alignment, vertical alignment, rule below
    // and rule right. Here the only cell's below and right rules turn both lists "solid".
    single.SetCellFormat(0, 0, 1, 0, 1, 1);
    EXPECT_EQ(ml_mathml_of(single),
              "<mtable columnlines=\"solid\" rowlines=\"solid\"><mtr><mtd><mspace/></mtd>"
              "</mtr></mtable>");
}

// Rules under row 0 at columns 0, 1 and 3; a rule right of column 0 in row 0 and right of column 1 only in
// row 2; column 2 right-aligned to the top.
std::unique_ptr<CMlMatrix> RuledMatrix() {
    auto matrix = Matrix(3, 4, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    // Judging by the dump's "below" flag and by the rules written, the fifth argument is a rule
    // below the cell and the sixth a rule right of it.
    matrix->SetCellFormat(0, 0, 1, 0, 1, 1);
    matrix->SetCellFormat(0, 1, 1, 0, 1, 0);
    // Horizontal 2 with vertical 1 comes out as columnalign="right" rowalign="top" in MathML and
    // as \R(2,1) in QVF.
    matrix->SetCellFormat(0, 2, 2, 1, 0, 0);
    matrix->SetCellFormat(0, 3, 1, 0, 1, 0);
    matrix->SetCellFormat(2, 1, 1, 0, 0, 1);
    return matrix;
}

TEST_F(MatrixTest, EveryRunOfRulesIsWritten) {
    auto matrix = RuledMatrix();
    const MlNotations n = ml_notations_in_row(RuledMatrix());
    // Both runs under row 0, and the rule right of column 1 though rows 0 and 1 lack it.
    EXPECT_EQ(n.qvf,
              "\\T(47,3,4,0,1){\\HL(23,0,0,1)\\HL(23,0,3,3)\\VL(22,0,0,2)\\VL(22,1,0,2)"
              "\\R(1,0){\\B{\\C(a)}\\B{\\C(e)}\\B{\\C(i)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(f)}\\B{\\C(j)}}"
              "\\R(2,1){\\B{\\C(c)}\\B{\\C(g)}\\B{\\C(k)}}\\R(1,0){\\B{\\C(d)}\\B{\\C(h)}\\B{\\C(l)}}}");
    // Column boundaries 0|1 and 1|2 are solid because some row has a rule there, and boundary 2|3
    // has none. Row 0 has rules below it, so the first row entry is solid.
    EXPECT_NE(n.mathml.find("<mtable columnlines=\"solid solid none\" rowlines=\"solid none\">"), std::string::npos);
    EXPECT_NE(n.mathml.find("<mtd columnalign=\"right\" rowalign=\"top\"><mi>c</mi></mtd>"), std::string::npos);
    // LaTeX takes the column rules from row 0 and the row rules from column 0.
    EXPECT_EQ(n.latex,
              "\\begin{array}{c|crc}{a}&{b}&{c}&{d}\\\\\\hline{e}&{f}&{g}&{h}\\\\{i}&{j}&{k}&{l}"
              "\\end{array}");

    // Runs that reach the last column, rules under every cell, and the last row's rules (nothing below it).
    CMlMatrix full(2, 3, 0, 1);
    for (int c = 0; c < 3; ++c) {
        // Every cell gets a rule below, but only column 1 of row 0 gets a rule right.
        full.SetCellFormat(0, c, 1, 0, 1, c == 1);
        full.SetCellFormat(1, c, 1, 0, 1, 0);
    }
    const std::string qvf = full.GenerateQvf({});
    // The substring keeps the header and the rule macros before the first \R. Row 0's run covers
    // columns 0..2 in one \HL, the last row's rules are not written, and one \VL covers column 1.
    EXPECT_EQ(qvf.substr(0, qvf.find("\\R(")), "\\T(47,2,3,0,1){\\HL(23,0,0,2)\\VL(22,1,0,1)");
}

TEST_F(MatrixTest, ColumnAlignmentOrderOfMacTargets) {
    cml_import_settings_t target;
    // A Mac target is checked against three versions. Versions 509 and 510 add a bracketed list to
    // the header and 570 does not. Only 509 keeps the horizontal-first order.
    target.platform = 1;
    target.version = 509;
    CMlMatrix matrix(1, 1, 2, 0);
    // Horizontal first, as the QVF-text parser and the editor read a column; Mac targets from 5.1 vertical first.
    EXPECT_EQ(matrix.GenerateQvf(target), "\\T[,,,,,,,,,1](47,1,1,2,0){\\R(0,2){\\B{}}}");
    target.version = 510;
    EXPECT_EQ(matrix.GenerateQvf(target), "\\T[,,,,,,,,,1](47,1,1,2,0){\\R(2,0){\\B{}}}");
    target.version = 570;
    EXPECT_EQ(matrix.GenerateQvf(target), "\\T(47,1,1,2,0){\\R(2,0){\\B{}}}");
    target.platform = 0;
    // Platform 0 keeps the horizontal-first order even at version 570.
    EXPECT_EQ(matrix.GenerateQvf(target), "\\T(47,1,1,2,0){\\R(0,2){\\B{}}}");
}

TEST_F(MatrixTest, LatexPositionAndAttributes) {
    auto matrix = Matrix(1, 2, {"a", "b"});
    // Horizontal 0 and 2 give the column letters l and r. Vertical 1 on both cells gives the [t]
    // position.
    matrix->SetCellFormat(0, 0, 0, 1, 0, 0);
    matrix->SetCellFormat(0, 1, 2, 1, 0, 0);
    EXPECT_EQ(matrix->GenerateLatex({}), "\\begin{array}[t]{lr}{a}&{b}\\end{array}");
    // Changing only cell (0,0) to vertical 2 switches the position to [b] while cell (0,1) stays
    // at 1. The position therefore follows the first cell.
    matrix->SetCellFormat(0, 0, 0, 2, 0, 0);
    matrix->attribute.present = true;
    matrix->attribute.face = CMlAttribute::kFaceBold;
    // A bold face wraps the whole array in \mathbf{}.
    EXPECT_EQ(matrix->GenerateLatex({}), "\\mathbf{\\begin{array}[b]{lr}{a}&{b}\\end{array}}");
}

TEST_F(MatrixTest, CellsOutsideTheMatrixAreRefused) {
    CMlMatrix matrix(2, 3, 0, 1);
    // A 2x3 matrix has 6 cell children.
    EXPECT_EQ(matrix.GetChildCount(), 6u);
    // Cells are children column by column.
    EXPECT_EQ(matrix.GetCell(1, 0), matrix.GetChild(1));
    EXPECT_EQ(matrix.GetCell(0, 1), matrix.GetChild(2));
    // Rows or columns outside the matrix give a null cell, and setting a format on them leaves no
    // format behind.
    for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, 3}, {0, -1}}) {
        EXPECT_EQ(matrix.GetCell(row, column), nullptr);
        matrix.SetCellFormat(row, column, 2, 2, 1, 1);
        EXPECT_EQ(matrix.GetCellFormat(row, column), nullptr);
    }
    // Negative dimensions give no cells, and every notation writes an empty 0x0 table.
    CMlMatrix negative(-2, -1, 0, 1);
    EXPECT_EQ(negative.GetChildCount(), 0u);
    EXPECT_EQ(negative.GenerateQvf({}), "\\T(47,0,0,0,1){}");
    EXPECT_EQ(negative.GenerateAsciiMath({}), "{::}");
    EXPECT_EQ(ml_mathml_of(negative), "<mtable columnlines=\"none\" rowlines=\"none\"/>");
}

TEST_F(MatrixTest, FailingCellStopsTheMathML) {
    auto matrix = Matrix(2, 2, {"a", "fail", "c", "d"});
    // Cell (0,1) holds "fail", so the MathML of both the matrix and the pile stops with "FAILED".
    EXPECT_EQ(ml_mathml_of(*matrix), "FAILED");
    auto pile = Pile(0, {"a", "fail", "c"});
    EXPECT_EQ(ml_mathml_of(*pile), "FAILED");
}

TEST_F(MatrixTest, MatrixDump) {
    auto matrix = Matrix(1, 2, {"a", "b"});
    matrix->SetCellFormat(0, 1, 2, 1, 1, 0);
    // Each cell shows its formatting, and "below" marks the rule set by the fifth argument.
    EXPECT_EQ(ml_dump_tree(*matrix),
              "CMlMatrix 1x2 vertical=0 horizontal=1\n"
              "  cell 0,0 horizontal=1 vertical=0\n"
              "    CMlBox\n"
              "      node kind=0\n"
              "  cell 0,1 horizontal=2 vertical=1 below\n"
              "    CMlBox\n"
              "      node kind=0\n");
}

TEST_F(MatrixTest, PileInsideATemplate) {
    const MlNotations expected{
        "\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}",
        "\\begin{array}{l}\n{a}\\\\\n{b}\n\\end{array}",
        "<mtable><mtr><mtd columnalign=\"left\"><mi>a</mi></mtd></mtr><mtr><mtd columnalign=\"left\"><mi>b</mi>"
        "</mtd></mtr></mtable>",
        "{:(a),(b):}",
        "a,b",
        "table 2 by 1 row 1 column 1 a row 2 column 1 b,",
    };
    // A pile writes Mathematica as a plain comma list, and puts columnalign on each mtd rather
    // than on the table.
    EXPECT_EQ(ml_notations_in_row(Pile(0, {"a", "b"})), expected);
    MlNotationSettings ends;
    ends.speech.all_end_clause = 1;
    // Here dash_between is left unset, so the ending is "end table" without the dash.
    EXPECT_EQ(ml_notations_in_row(Pile(0, {"a", "b"}), ends).speech,
              "table 2 by 1 row 1 column 1 a row 2 column 1 b end table");
}

TEST_F(MatrixTest, PileAtTheTopOfTheEquation) {
    struct Case {
        std::int16_t delimiter;
        const char* asciimath;
    };
    // Delimiter type 0 joins the lines directly, while types 1 and 2 put their own closing and
    // reopening text between them.
    const Case cases[] = {{0, "ab"}, {1, "a`\n\n`b"}, {2, "aendamath\n\namathb"}};
    for (const Case& c : cases) {
        CMlTopEquation root;
        // AddChild returns the added child typed as a pile, so the pile and the root can be
        // compared on the same settings.
        CMlMultiLine* pile = root.AddChild(Pile(2, {"a", "b"}));
        asciimath_options_t settings;
        settings.delimiter_type = c.delimiter;
        EXPECT_EQ(pile->GenerateAsciiMath(settings), c.asciimath);
        EXPECT_EQ(root.GenerateAsciiMath(settings), c.asciimath);
    }
    CMlTopEquation root;
    CMlMultiLine* pile = root.AddChild(Pile(1, {"a", "b", "c"}));
    // A pile at the top with horizontal 1 is spoken as lines joined by "newline", not as a table.
    EXPECT_EQ(pile->GenerateMathSpeech({}), "a newline \nb newline \nc");
    // At the top of the equation, QVF wraps the pile in a \CONTENT block.
    EXPECT_EQ(root.GenerateQvf({}), "\\CONTENT\n{\n\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}}\n}\n");
}

TEST_F(MatrixTest, PileLatexInEachDialect) {
    struct Case {
        int horizontal;
        std::uint16_t dialect;
        const char* latex;
    };
    // Dialect 0 uses array with l, c or r. Dialect 1 uses aligned, prefixing "&" for left, or
    // gathered for centred. Dialect 2 uses align with "& " for left.
    const Case cases[] = {
        {0, 0, "\\begin{array}{l}\n{a}\\\\\n{b}\n\\end{array}"},
        {1, 0, "\\begin{array}{c}\n{a}\\\\\n{b}\n\\end{array}"},
        {2, 0, "\\begin{array}{r}\n{a}\\\\\n{b}\n\\end{array}"},
        {0, 1, "\\begin{aligned}\n&{a}\\\\\n&{b}\n\\end{aligned}"},
        {1, 1, "\\begin{gathered}\n{a}\\\\\n{b}\n\\end{gathered}"},
        {2, 1, "\\begin{aligned}\n{a}\\\\\n{b}\n\\end{aligned}"},
        {0, 2, "\\begin{align}\n& {a}\\\\\n& {b}\n\\end{align}"},
        {2, 2, "\\begin{align}\n{a}\\\\\n{b}\n\\end{align}"},
    };
    for (const Case& c : cases) {
        latex_export_options_t options;
        options.flavour = c.dialect;
        EXPECT_EQ(Pile(c.horizontal, {"a", "b"})->GenerateLatex(options), c.latex) << c.horizontal << " " << c.dialect;
    }
    // The options' line end; a pile is written without its formatting.
    latex_export_options_t crlf;
    // The two characters of line_end replace "\n" between the lines.
    crlf.line_end[0] = '\r';
    crlf.line_end[1] = '\n';
    auto bold = Pile(0, {"a", "b"});
    bold->attribute.present = true;
    bold->attribute.face = CMlAttribute::kFaceBold;
    // The bold face is dropped, unlike a matrix, which wraps its array in \mathbf.
    EXPECT_EQ(bold->GenerateLatex(crlf), "\\begin{array}{l}\r\n{a}\\\\\r\n{b}\r\n\\end{array}");
}

TEST_F(MatrixTest, PileWithAlignmentMarks) {
    latex_export_options_t ams;
    ams.flavour = 1;
    // "x&=1" splits at its "&" into {x} & {=1}, while "\\&" stays whole inside a single brace
    // group.
    EXPECT_EQ(Pile(0, {"x&=1", "y\\&z"}, true)->GenerateLatex(ams),
              "\\begin{aligned}\n{x} & {=1}\\\\\n{y\\&z}\n\\end{aligned}");
    // The widest line gives the column count; an empty line writes nothing and a leading "&" does not cut.
    EXPECT_EQ(Pile(2, {"a&b&c", "", "&d"}, true)->GenerateLatex({}),
              "\\begin{array}{rrr}\n{a} & {b} & {c}\\\\\n\\\\\n{&d}\n\\end{array}");

    auto pile = Pile(0, {"a", "b"}, true);
    // With marks, each cell starts and ends with <maligngroup/>.
    EXPECT_EQ(ml_mathml_of(*pile),
              "<mtable><mtr><mtd columnalign=\"left\"><maligngroup/><mi>a</mi><maligngroup/>"
              "</mtd></mtr><mtr><mtd columnalign=\"left\"><maligngroup/><mi>b</mi>"
              "<maligngroup/></mtd></mtr></mtable>");
}

TEST_F(MatrixTest, MatrixInsideAnAlignedPileLineKeepsItsColumns) {
    // The matrix's own "&" separators are not alignment points of the pile's line.
    auto pile = std::make_unique<CMlMultiLine>(0, 0, 2);
    auto* first = static_cast<CMlTemplate*>(pile->GetLine(0));
    first->AddChild(std::make_unique<Text>("x&="));
    first->AddChild(Matrix(2, 2, {"a", "b", "c", "d"}));
    // The "&" inside braces is not a split point; only the one before "r" splits the line.
    static_cast<CMlTemplate*>(pile->GetLine(1))->AddChild(std::make_unique<Text>("{p&q}&r"));
    pile->has_alignment_mark = true;
    latex_export_options_t ams;
    ams.flavour = 1;
    // The matrix's own "&" separators stay inside the second group of line one.
    EXPECT_EQ(pile->GenerateLatex(ams),
              "\\begin{aligned}\n{x} & {=\\begin{array}{cc}{a}&{b}\\\\{c}&{d}\\end{array}}\\\\\n{{p&q}} & {r}\n"
              "\\end{aligned}");
}

TEST_F(MatrixTest, PileLinesFromChildrenAddedByAParser) {
    // With a line count of 0, the pile starts with no lines.
    CMlMultiLine pile(0, 1, 0);
    EXPECT_EQ(pile.GetLineCount(), 0);
    for (const char* text : {"a", "b", "c"})
        pile.AddChild(std::make_unique<CMlBox>())->AddChild(std::make_unique<Text>(text));
    // Boxes added as children are not counted as lines until UpdateLines runs, so the output is
    // empty.
    EXPECT_EQ(pile.GenerateMathematica({}), "");
    // UpdateLines rebuilds the line list from the children, giving three lines.
    pile.UpdateLines();
    EXPECT_EQ(pile.GetLineCount(), 3);
    // Index 3 is past the last line, so GetLine gives null.
    EXPECT_EQ(pile.GetLine(3), nullptr);
    EXPECT_EQ(pile.GenerateMathematica({}), "a,b,c");
    EXPECT_EQ(pile.GenerateQvf({}), "\\M(0,1){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}}");
    EXPECT_EQ(pile.GenerateMathSpeech({}), "table 3 by 1 row 1 column 1 a row 2 column 1 b row 3 column 1 c,");
}

}  // namespace
