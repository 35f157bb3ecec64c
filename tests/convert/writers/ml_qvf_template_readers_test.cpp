// The template readers of the writers' QVF-text parser: which node each template becomes, which box each slot
// goes to, what each reader refuses, and the matrix's cells, alignments and rules.
#include "convert/writers/ml_qvf_parser.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class QvfTemplateReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    // The tree read from the content under the sample settings, without the root line; "FAILED" and the error
    // when the parser refused it.
    std::string Read(const std::string& content, const std::string& creator = ml_sample_creator()) {
        if (!parser.ReadQvf(ml_sample_qvf(content, creator)))
            return "FAILED " + std::to_string(CMlError::GetInstance().GetCode()) + " " +
                   CMlError::GetInstance().GetMessage();
        const std::string dump = ml_dump_tree(*parser.GetRoot());
        return dump.substr(dump.find('\n') + 1);
    }

    CMlQvfParser parser{"CMlQvfLtx", 0};
};

// A character as the dump shows it, indented under the box of a template's slot.
std::string Slot(const std::string& c) { return "    CMlBox\n      CMlBox\n        CMlCharacter \"" + c + "\"\n"; }
const std::string kEmpty = "    CMlBox\n";

// The dump without the characters' formatting, which the element readers' own tests check.
std::string Plain(std::string dump) {
    for (std::size_t at = dump.find(" {"); at != std::string::npos; at = dump.find(" {", at)) {
        const std::size_t end = dump.find('}', at);
        dump.erase(at, end + 1 - at);
    }
    return dump;
}

TEST_F(QvfTemplateReaderTest, EachTemplateBecomesItsNodeWithItsSlotsInTheirBoxes) {
    const std::string a = "\\B{\\C(a)}";
    const std::string b = "\\B{\\C(b)}";
    const std::string c = "\\B{\\C(c)}";
    struct Case {
        const char* name;
        std::string content;
        std::string tree;
    };
    const Case cases[] = {
        {"both fences", "\\T(0){" + a + "\\V(3)\\V(4)}", "  CMlFence kind=0 left=3 right=4\n" + Slot("a")},
        {"left fence only", "\\T(1){" + a + "\\V(7)}", "  CMlFence kind=1 left=7 right=-1\n" + Slot("a")},
        {"right fence only: any keyword names a fence", "\\T(2){" + a + "\\S(14)}",
         "  CMlFence kind=2 left=-1 right=14\n" + Slot("a")},
        {"brace over, label above", "\\T(3){" + a + b + "\\V(15)}",
         "  CMlUpperLowerHorizontal placement=3 code=15\n" + Slot("a") + Slot("b")},
        {"bar between", "\\T(5){" + a + b + "\\V(22)}", "  CMlMid separator=22\n" + Slot("a") + Slot("b")},
        {"vertical fraction: denominator first, its bar the third command", "\\T(6){" + a + b + "\\V(23)}",
         "  CMlFraction kind=6 bar=23\n" + Slot("b") + Slot("a")},
        {"diagonal fraction: numerator first", "\\T(8){" + a + b + "\\V(21)}",
         "  CMlFraction kind=8 bar=-1\n" + Slot("a") + Slot("b")},
        {"division: one box", "\\T(13){" + a + "\\V(32)}", "  CMlFraction kind=13 bar=-1\n" + Slot("a")},
        {"quotient division: divisor first", "\\T(14){" + a + b + "\\V(32)}",
         "  CMlFraction kind=14 bar=-1\n" + Slot("b") + Slot("a")},
        {"buildrel from Windows: relation first", "\\T(52){" + a + b + "}",
         "  CMlFraction kind=52 bar=-1\n" + Slot("a") + Slot("b")},
        {"square root: the index stays empty", "\\T(11){" + a + "\\V(0)}", "  CMlRoot kind=11\n" + Slot("a") + kEmpty},
        {"root with index", "\\T(12){" + a + b + "\\V(0)}", "  CMlRoot kind=12\n" + Slot("a") + Slot("b")},
        {"over-script: base and upper", "\\T(23){" + a + b + "}",
         "  CMlScript code=23\n" + Slot("a") + kEmpty + Slot("b")},
        {"under-script: base and lower", "\\T(22){" + a + b + "}",
         "  CMlScript code=22\n" + Slot("a") + Slot("b") + kEmpty},
        {"both scripts", "\\T(24){" + a + b + c + "}", "  CMlScript code=24\n" + Slot("a") + Slot("b") + Slot("c")},
        {"sum with a lower limit: the upper stays empty", "\\T(36){" + a + b + "\\L(5,0)}",
         "  CMlSum code=36 symbol=5\n" + Slot("a") + kEmpty + Slot("b")},
        {"sum with both limits", "\\T(37){" + a + b + c + "\\L(450,1)}",
         "  CMlSum code=37 symbol=450\n" + Slot("a") + Slot("c") + Slot("b")},
        {"integral sign element", "\\T(32){" + a + b + c + "\\I(0,2)}",
         "  CMlIntegral code=32 form=1 kind=0 count=2\n" + Slot("a") + Slot("c") + Slot("b")},
        {"stretchy integral sign", "\\T(32){" + a + b + c + "\\V(1,1)}",
         "  CMlIntegral code=32 form=0 kind=1 count=1\n" + Slot("a") + Slot("c") + Slot("b")},
        {"integral without limits", "\\T(30){" + a + "\\I(1,1)}",
         "  CMlIntegral code=30 form=1 kind=1 count=1\n" + Slot("a") + kEmpty + kEmpty},
        {"long arrow with both texts", "\\T(40){" + a + b + "\\V(30)}",
         "  CMlLongArrow code=40 symbol=30\n" + Slot("a") + Slot("b")},
        {"long arrow, text under", "\\T(41){" + a + "\\V(30)}",
         "  CMlLongArrow code=41 symbol=30\n" + Slot("a") + kEmpty},
        {"long arrow, text over", "\\T(42){" + a + "\\V(29)}",
         "  CMlLongArrow code=42 symbol=29\n" + kEmpty + Slot("a")},
        {"over-decoration", "\\T(46){" + a + "\\V(23)}", "  CMlUnderOver template=46 code=23\n" + Slot("a")},
        {"accent template", "\\T(49){" + a + "\\A(2,7)}", "  CMlAccent kind=2 code=7 template=-1\n" + Slot("a")},
        {"accent template of kind 4: a line through", "\\T(48){" + a + "\\A(4,7)}",
         "  CMlThrough strike=7 variation=7\n" + Slot("a")},
        {"wide symbol", "\\T(53){" + a + "\\VS(523)}", "  CMlWide symbol=523\n" + Slot("a")},
        {"negation", "\\T(56){" + a + "\\V(21)}", "  CMlThrough strike=21 variation=-1\n" + Slot("a")},
        {"frame: the second parameter is its code", "\\T(57){" + a + "\\V(3,9)}", "  CMlTempBox frame=9\n" + Slot("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Plain(Read(c.content)), c.tree);
        EXPECT_TRUE(CMlWarning::GetInstance().GetRecords().empty());
    }
}

TEST_F(QvfTemplateReaderTest, BuildrelFromALaterMacFileReadsItsRelationSecond) {
    const std::string content = "\\T(52){\\B{\\C(a)}\\B{\\C(b)}}";
    EXPECT_EQ(Plain(Read(content, "Quorvelix Pro Mac v5.60")),
              "  CMlFraction kind=52 bar=-1\n" + Slot("b") + Slot("a"));
    EXPECT_EQ(Plain(Read(content, "Quorvelix Pro Mac v5.00")),
              "  CMlFraction kind=52 bar=-1\n" + Slot("a") + Slot("b"));
}

TEST_F(QvfTemplateReaderTest, RefusalsName) {
    const std::string a = "\\B{\\C(a)}";
    struct Case {
        const char* name;
        std::string content;
        const char* error;
    };
    const Case cases[] = {
        {"both fences, one given", "\\T(0){" + a + "\\V(3)}", "3 CMlQvfLtx::ReadFence"},
        {"a fence without parameters", "\\T(1){" + a + "#}", "3 CMlQvfLtx::ReadFence"},
        {"brace sign not stretchy", "\\T(3){" + a + a + "\\S(15)}", "3 CMlQvfLtx::ReadUpperLowerHorizontal"},
        {"bar sign without parameters", "\\T(5){" + a + a + "\\V()}", "3 CMlQvfLtx::ReadMid"},
        {"division with one command", "\\T(13){" + a + "}", "3 CMlQvfLtx::ReadFraction"},
        {"root with index, one command", "\\T(12){" + a + "}", "3 CMlQvfLtx::ReadRoot"},
        {"under-over script, two commands", "\\T(21){" + a + a + "}", "3 CMlQvfLtx::ReadScript"},
        {"sum whose sign is stretchy", "\\T(35){" + a + "\\V(450,1)}", "3 CMlQvfLtx::ReadSum"},
        {"sum sign with one parameter", "\\T(35){" + a + "\\L(450)}", "3 CMlQvfLtx::ReadSum"},
        {"integral sign of a symbol", "\\T(30){" + a + "\\S(1,1)}", "3 CMlQvfLtx::ReadIntegral"},
        {"integral with its limit but no sign", "\\T(31){" + a + a + "}", "3 CMlQvfLtx::ReadIntegral"},
        {"long arrow without its arrow", "\\T(40){" + a + a + "}", "3 CMlQvfLtx::ReadLongArrow"},
        {"under-decoration sign not stretchy", "\\T(45){" + a + "\\S(23)}", "3 CMlQvfLtx::ReadUnderOver"},
        {"accent with one parameter", "\\T(49){" + a + "\\A(2)}", "3 CMlQvfLtx::ReadAccent2"},
        {"wide symbol written stretchy", "\\T(53){" + a + "\\V(523)}", "3 CMlQvfLtx::ReadWide"},
        {"negation without its line", "\\T(56){" + a + "}", "3 CMlQvfLtx::ReadNegate"},
        {"frame with one parameter", "\\T(57){" + a + "\\V(3)}", "3 CMlQvfLtx::ReadTempBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), std::string("FAILED ") + c.error);
    }
}

// A slot that fails leaves its template in the tree with what was read before it.
TEST_F(QvfTemplateReaderTest, AFailingSlotKeepsTheNodeAndWhatWasRead) {
    ASSERT_FALSE(parser.ReadQvf(ml_sample_qvf("\\T(8){\\B{\\C(a)}\\B{\\T(13){\\B{}}}\\V(21)}")));
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfLtx::ReadFraction");
    EXPECT_EQ(Plain(ml_dump_tree(*parser.GetRoot())),
              "CMlTopEquation\n  CMlFraction kind=8 bar=-1\n" + Slot("a") + "    CMlBox\n      CMlBox\n");
}

// ---------------------------------------------------------------------------------------------------------------
// Matrices

struct Flags {
    int horizontal;
    int vertical;
    int below;
    int right;
    bool operator==(const Flags&) const = default;
};

class QvfMatrixReaderTest : public QvfTemplateReaderTest {
protected:
    // The format of every cell, row by row, of the one matrix the content holds.
    std::vector<Flags> Formats(const std::string& content, const std::string& creator = ml_sample_creator()) {
        std::vector<Flags> formats;
        if (!parser.ReadQvf(ml_sample_qvf(content, creator))) return formats;
        const auto* matrix = dynamic_cast<const CMlMatrix*>(parser.GetRoot()->GetChild(0));
        if (matrix == nullptr) return formats;
        for (int r = 0; r < matrix->rows; ++r) {
            for (int k = 0; k < matrix->columns; ++k) {
                const CMlMatrix::CellFormat* f = matrix->GetCellFormat(r, k);
                formats.push_back({f->horizontal, f->vertical, f->line_below, f->line_right});
            }
        }
        return formats;
    }
};

const std::string kColumns2x2 = "\\R(2,1){\\B{\\C(a)}\\B{\\C(c)}}\\R(2,1){\\B{\\C(b)}\\B{\\C(d)}}";

// A cell as the dump shows it: its place and alignments, then its box.
std::string Cell(int row, int column, int horizontal, int vertical, const std::string& c) {
    return "    cell " + std::to_string(row) + "," + std::to_string(column) +
           " horizontal=" + std::to_string(horizontal) + " vertical=" + std::to_string(vertical) +
           "\n      CMlBox\n        CMlBox\n          CMlCharacter \"" + c + "\"\n";
}

TEST_F(QvfMatrixReaderTest, CellsGoToTheirBoxes) {
    EXPECT_EQ(Plain(Read("\\T(47,2,2,1,0){" + kColumns2x2 + "}")), "  CMlMatrix 2x2 vertical=1 horizontal=0\n" +
                                                                       Cell(0, 0, 2, 1, "a") + Cell(0, 1, 2, 1, "b") +
                                                                       Cell(1, 0, 2, 1, "c") + Cell(1, 1, 2, 1, "d"));
    // Cells past the row count are not read.
    EXPECT_EQ(Plain(Read("\\T(47,1,1,0,0){\\R(0,0){\\B{\\C(a)}\\B{\\C(z)}}}")),
              "  CMlMatrix 1x1 vertical=0 horizontal=0\n" + Cell(0, 0, 0, 0, "a"));
    // No column: the node alone.
    EXPECT_EQ(Read("\\T(47,2,0,0,0){}"), "  CMlMatrix 2x0 vertical=0 horizontal=0\n");
}

TEST_F(QvfMatrixReaderTest, ColumnAlignmentsAndRules) {
    // A rule under row 0 across both columns; only the first rule of an index counts.
    const std::string rules = "\\HL(1,0,0,1)\\HL(1,0,5,5)\\VL(1,0,1,1)";
    EXPECT_EQ(Formats("\\T(47,2,2,0,0){" + rules + kColumns2x2 + "}"),
              (std::vector<Flags>{{2, 1, 1, 0}, {2, 1, 1, 0}, {2, 1, 0, 1}, {2, 1, 0, 0}}));
    // A Mac file from version 5.1.0 on writes the vertical alignment first.
    EXPECT_EQ(Formats("\\T(47,1,1,0,0){\\R(2,1){\\B{}}}", "Quorvelix Pro Mac v5.60"),
              (std::vector<Flags>{{1, 2, 0, 0}}));
    EXPECT_EQ(Formats("\\T(47,1,1,0,0){\\R(2,1){\\B{}}}", "Quorvelix Pro Mac v5.00"),
              (std::vector<Flags>{{2, 1, 0, 0}}));
}

// A matrix in a cell reads rules of its own; the outer matrix keeps its own.
TEST_F(QvfMatrixReaderTest, ANestedMatrixLeavesTheOuterRulesAlone) {
    const std::string inner = "\\B{\\T(47,1,1,0,0){\\VL(1,0,0,0)\\R(0,0){\\B{}}}}";
    EXPECT_EQ(Formats("\\T(47,2,1,0,0){\\HL(1,1,0,0)\\R(0,0){" + inner + "\\B{}}}"),
              (std::vector<Flags>{{0, 0, 0, 0}, {0, 0, 1, 0}}));
}

TEST_F(QvfMatrixReaderTest, RefusalsComeBeforeAnyCellIsMade) {
    struct Case {
        const char* name;
        std::string content;
        const char* error;
    };
    const Case cases[] = {
        {"fewer commands than columns", "\\T(47,1,3,0,0){\\R(0,0){\\B{}}\\R(0,0){\\B{}}}", "3 CMlQvfLtx::ReadMatrix"},
        {"a negative column count", "\\T(47,1,-1,0,0){\\R(0,0){\\B{}}}", "3 CMlQvfLtx::ReadMatrix"},
        {"a column that is not one", "\\T(47,1,1,0,0){\\B{}}", "3 CMlQvfLtx::ReadMatrix"},
        {"a column with one parameter", "\\T(47,1,1,0,0){\\R(0){\\B{}}}", "3 CMlQvfLtx::ReadMatrix"},
        {"fewer cells than rows", "\\T(47,3,1,0,0){\\R(0,0){\\B{}\\B{}}}", "3 CMlQvfLtx::ReadMatrix"},
        {"a negative row count", "\\T(47,-1,1,0,0){\\R(0,0){\\B{}}}", "3 CMlQvfLtx::ReadMatrix"},
        {"rules after the columns ran out", "\\T(47,1,1,0,0){\\HL(1,0,0,0)}", "3 CMlQvfLtx::ReadMatrix"},
        {"a rule of three numbers", "\\T(47,1,1,0,0){\\HL(1,0,0)\\R(0,0){\\B{}}}", "3 SetMatrixLine"},
        // The row count alone would have made this matrix's cells before its column was looked at.
        {"more rows than the editor's matrices have", "\\T(47,2000000000,1,0,0){\\R(0,0){\\B{}}}",
         "3 CMlQvfLtx::ReadMatrix"},
        {"more columns than the editor's matrices have", "\\T(47,1,32,0,0){" + std::string(32 * 12, '#') + "}",
         "3 CMlQvfLtx::ReadMatrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.content), std::string("FAILED ") + c.error);
        // Nothing was made of a refused matrix.
        EXPECT_EQ(parser.GetRoot()->GetChildCount(), 0u);
    }
    // The largest the editor has reads.
    std::string column = "\\R(0,0){" + std::string(31, '#') + "}";
    std::string columns;
    for (int k = 0; k < 31; ++k) columns += column;
    EXPECT_EQ(Read("\\T(47,31,31,0,0){" + columns + "}").rfind("  CMlMatrix 31x31 vertical=0 horizontal=0\n", 0), 0u);
}

}  // namespace

namespace {

// "\M" holds the pile's line alignment first (0 left, 1 centre, 2 right) and keeps a second number, as the
// editor writes and reads it: the parser takes the first as the horizontal alignment, and every pile a reader
// makes writes its horizontal alignment there, so that a right-aligned array opens right-aligned.
TEST_F(QvfTemplateReaderTest, PileAlignmentsStandAsTheEditorWritesThem) {
    EXPECT_EQ(Plain(Read("\\M(2,1){\\B{\\C(a)}}")).substr(0, 47), "  CMlMultiLine lines=1 vertical=1 horizontal=2\n");
    CMlMultiLine pile(/*horizontal*/ 2, /*vertical*/ 1, 1);
    EXPECT_EQ(pile.GenerateQvf({}).substr(0, 7), "\\M(2,1)");
    struct Case {
        const char* latex;
        const char* pile;
    };
    const Case cases[] = {{"\\begin{array}{l} a\\\\ b \\end{array}", "\\M(0,"},
                          {"\\begin{array}{c} a\\\\ b \\end{array}", "\\M(1,"},
                          {"\\begin{array}{r} a\\\\ b \\end{array}", "\\M(2,"}};
    for (const Case& c : cases) {
        cml_import_settings_t settings;
        settings.version = 774;
        settings.math_index = 1;
        std::string qvf;
        bool plain = false;
        std::string plain_text;
        ASSERT_TRUE(cml_latex_to_qvf(c.latex, qvf, settings, plain, plain_text)) << c.latex;
        EXPECT_NE(qvf.find(c.pile), std::string::npos) << c.latex << "\n" << qvf;
    }
}

}  // namespace
