// The matrix: its item written, read and written again; text that names a grid it does not hold
// or rules outside it refused; the rule lines as painted extra children; layouts that repeat.
#include "layout/templates/matrix/ctempl_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/ceq_walk.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/qvf_test_support.h"

namespace {

using namespace qvf_test;

// Wraps a matrix item straight into the content's box, so a written item is found as "\B{"
// followed by the item.
std::string with_content(const std::string& box) {
    return "\\INFORMATION{\\VERSION(5,6,0)}\\SETTING{}\\CONTENT{\\B{" + box + "}}";
}

// Used only in failure messages; an empty result when "\CONTENT" is missing only shortens the
// message.
std::string content_of(const std::string& written) {
    const std::size_t at = written.find("\\CONTENT");
    return at == std::string::npos ? std::string() : written.substr(at);
}

// Each \R is one column of two cells: the first column holds a and c, the second b and d.
const std::string k_two_by_two = "\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}";

class MatrixText : public QvfFixture {};

// The first two parameters are rows and columns. A sixth parameter of 1, 2 or 3 is kept, but 7 is
// written as no sixth parameter at all. Rules are written horizontal first, then vertical, then
// the columns, whatever order they were read in. A rule at the same place as an earlier one
// replaces it.
TEST_F(MatrixText, IsWrittenReadAndWrittenAgainByteIdentical) {
    struct row {
        const char* what;
        std::string read;
        std::string written;
    };
    const std::string one = "\\R(1,0){\\B{\\C(a)}}";
    const std::vector<row> rows = {
        {"1 x 1, flags 0: five parameters", "\\T(47,1,1,0,1){" + one + "}", "\\T(47,1,1,0,1){" + one + "}"},
        {"same width only: sixth is 2", "\\T(47,1,1,0,1,2){" + one + "}", "\\T(47,1,1,0,1,2){" + one + "}"},
        {"second flag", "\\T(47,1,1,0,1,1){" + one + "}", "\\T(47,1,1,0,1,1){" + one + "}"},
        {"both flags", "\\T(47,1,1,0,1,3){" + one + "}", "\\T(47,1,1,0,1,3){" + one + "}"},
        {"other flags set neither", "\\T(47,1,1,0,1,7){" + one + "}", "\\T(47,1,1,0,1){" + one + "}"},
        {"rules, one coloured", "\\T(47,2,2,0,1){\\HL(23,0,0,1,2)\\VL(22,0,0,1)" + k_two_by_two + "}",
         "\\T(47,2,2,0,1){\\HL(23,0,0,1,2)\\VL(22,0,0,1)" + k_two_by_two + "}"},
        {"rules written horizontal first", "\\T(47,2,2,0,1){\\VL(22,0,1,1)" + k_two_by_two + "\\HL(23,0,1,1)}",
         "\\T(47,2,2,0,1){\\HL(23,0,1,1)\\VL(22,0,1,1)" + k_two_by_two + "}"},
        {"a span's end beyond the last column is kept", "\\T(47,2,2,0,1){\\HL(23,0,1,30)" + k_two_by_two + "}",
         "\\T(47,2,2,0,1){\\HL(23,0,1,30)" + k_two_by_two + "}"},
        {"blanks between items", "\\T(47,2,2,0,1){ \\HL(23,0,0,1) " + k_two_by_two + " }",
         "\\T(47,2,2,0,1){\\HL(23,0,0,1)" + k_two_by_two + "}"},
        {"a later rule at the same place replaces the first",
         "\\T(47,2,2,0,1){\\HL(23,0,0,0)\\HL(23,0,1,1)" + k_two_by_two + "}",
         "\\T(47,2,2,0,1){\\HL(23,0,1,1)" + k_two_by_two + "}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string once = round_trip(with_content(r.read));
        EXPECT_NE(once.find("\\B{" + r.written + "}"), std::string::npos) << content_of(once);
        // The first output must read back and write out byte-identical.
        EXPECT_EQ(round_trip(once), once);
    }
}

// Counts of 0 or 32 are outside the grid the record holds. A horizontal rule must lie above the
// last row and a vertical one before the last column. A span must start inside the grid and must
// not end before it starts. A rule needs four numbers, and a rule read before the columns still
// fails when the grid proves short.
TEST_F(MatrixText, AGridItDoesNotHoldOrARuleOutsideItIsRefused) {
    struct row {
        const char* what;
        std::string item;
    };
    const std::vector<row> rows = {
        {"no rows", "\\T(47,0,2,0,1){" + k_two_by_two + "}"},
        {"32 rows", "\\T(47,32,2,0,1){" + k_two_by_two + "}"},
        {"32 columns", "\\T(47,2,32,0,1){" + k_two_by_two + "}"},
        {"negative columns", "\\T(47,2,-1,0,1){" + k_two_by_two + "}"},
        {"fewer columns than named", "\\T(47,2,3,0,1){" + k_two_by_two + "}"},
        {"more columns than named", "\\T(47,2,1,0,1){" + k_two_by_two + "}"},
        {"a column with a cell too few", "\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}}\\R(1,0){\\B{}\\B{}}}"},
        {"a column with a cell too many", "\\T(47,1,2,0,1){\\R(1,0){\\B{\\C(a)}}\\R(1,0){\\B{}\\B{}}}"},
        {"horizontal rule under the last row", "\\T(47,2,2,0,1){\\HL(23,1,0,1)" + k_two_by_two + "}"},
        {"horizontal rule at 31", "\\T(47,2,2,0,1){\\HL(23,31,0,1)" + k_two_by_two + "}"},
        {"negative rule index", "\\T(47,2,2,0,1){\\HL(23,-1,0,1)" + k_two_by_two + "}"},
        {"vertical rule after the last column", "\\T(47,2,2,0,1){\\VL(22,1,0,1)" + k_two_by_two + "}"},
        {"span from beyond the last column", "\\T(47,2,2,0,1){\\HL(23,0,2,3)" + k_two_by_two + "}"},
        {"span from beyond the last row", "\\T(47,2,2,0,1){\\VL(22,0,5,9)" + k_two_by_two + "}"},
        {"negative span start", "\\T(47,2,2,0,1){\\VL(22,0,-1,1)" + k_two_by_two + "}"},
        {"span ending before it starts", "\\T(47,2,2,0,1){\\HL(23,0,1,0)" + k_two_by_two + "}"},
        {"rule with three numbers", "\\T(47,2,2,0,1){\\HL(23,0,0)" + k_two_by_two + "}"},
        {"rule number without digits", "\\T(47,2,2,0,1){\\HL(23,x,0,1)" + k_two_by_two + "}"},
        {"a rule read before the grid proves short",
         "\\T(47,2,2,0,1){\\HL(23,0,0,1)\\VL(22,0,0,1)\\R(1,0){\\B{}\\B{}}}"},
        {"empty body", "\\T(47,1,1,0,1){}"},
        {"another keyword", "\\T(47,1,1,0,1){\\B{}}"},
        {"no brace", "\\T(47,1,1,0,1)\\R(1,0){\\B{}}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(failure_of(with_content(r.item)), fail_malformed_qvf);
    }
    // A body left open reads to the end of the data, so it reports end of data instead of
    // malformed text.
    EXPECT_EQ(failure_of(with_content("\\T(47,1,1,0,1){\\R(1,0){\\B{}}")), fail_end_of_data);
    // The largest grid the record holds is read.
    std::string columns;
    // The loop builds ctempl_matrix_max_size columns of that many cells, while the header names 31
    // by 31. The read passes only if the two agree. Rules at index 29 spanning 0 to 30 lie inside
    // that grid.
    for (int c = 0; c < ctempl_matrix_max_size; ++c) {
        columns += "\\R(1,0){";
        for (int r = 0; r < ctempl_matrix_max_size; ++r) columns += "\\B{}";
        columns += "}";
    }
    EXPECT_EQ(failure_of(with_content("\\T(47,31,31,0,1){\\HL(23,29,0,30)\\VL(22,29,0,30)" + columns + "}")), 0u);
}

class MatrixLayout : public layout_test::fixture {
protected:
    // Replaces the fixture's tree with the one read from the item and returns its root box. A
    // failed read is only reported, so the root is then null.
    ceq* read(const std::string& item) {
        const std::string text = with_content(item);
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* r = reader.read(&in, 0);
        EXPECT_NE(r, nullptr) << "failure " << reader.failure;
        // The old tree is freed before set_root, so each read replaces the one before.
        ceq_free_tree(eqn->root);
        eqn->set_root(r);
        return r;
    }
    std::string dump() { return ceqn_layout_dump(eqn->root); }
};

TEST_F(MatrixLayout, RulesArePaintedExtraChildrenOwnedByTheRecord) {
    ceq* r = read("\\T(47,2,2,0,1){\\HL(23,0,0,1)\\VL(22,0,0,1)" + k_two_by_two + "}");
    ceq* matrix = r->first_child;
    std::vector<ceq*> painted;
    ceq_for_each_child(matrix, ceq_walk::painted, [&](ceq* c) { painted.push_back(c); });
    // Four painted children: the two columns come first, then the horizontal and vertical rule.
    ASSERT_EQ(painted.size(), 4u);
    const cinfo_matrix* m = ctempl_matrix::record_of(matrix);
    // The rule nodes the record hands out are the same nodes the walk visits, and their parent is
    // the matrix.
    EXPECT_EQ(painted[2], m->hline_node(0));
    EXPECT_EQ(painted[3], m->vline_node(0));
    EXPECT_EQ(painted[2]->subkind, cvariable_code_horizontal_line);
    EXPECT_EQ(painted[3]->subkind, cvariable_code_vertical_line);
    EXPECT_EQ(painted[2]->parent, matrix);
    // The entry box is the first cell of the first column.
    EXPECT_EQ(ctempl_matrix::instance.entry_box(matrix), matrix->first_child->first_child);
}

TEST_F(MatrixLayout, LayingOutAgainGivesTheSameBoxes) {
    for (const char* item : {"\\T(47,2,2,0,1){\\HL(23,0,0,1)\\VL(22,0,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}"
                             "\\R(1,0){\\B{\\C(bb)}\\B{\\C(d)}}}",
                             "\\T(47,3,2,2,2,2){\\VL(22,0,0,1)\\R(2,2){\\B{\\C(a)}\\B{\\C(g)}\\B{}}"
                             "\\R(2,2){\\B{\\C(bb)}\\B{\\C(y)}\\B{\\C(1)}}}"}) {
        SCOPED_TRACE(item);
        read(item);
        eqn->invalidate_node_forced(eqn->root);
        const std::string first = dump();
        eqn->invalidate_node_forced(eqn->root);
        EXPECT_EQ(dump(), first);
        // The incremental pass over a matrix whose cells did not change keeps them too.
        eqn->mark_dirty_upwards(eqn->root->first_child->first_child->first_child);
        eqn->invalidate_node(eqn->root);
        EXPECT_EQ(dump(), first);
    }
}

TEST_F(MatrixLayout, NewNodesKeepTheirGridWithinTheRecordAndRulesWithinTheGrid) {
    // The arguments are columns first: 40 columns is brought down to the largest count, and 0 rows
    // up to the smallest.
    ceq* matrix = ctempl_matrix::new_node(40, 0, 1, 0);
    const cinfo_matrix* m = ctempl_matrix::record_of(matrix);
    EXPECT_EQ(m->columns, ctempl_matrix_max_size);
    EXPECT_EQ(m->rows, ctempl_matrix_min_size);
    EXPECT_EQ(ceq_sibling_count(matrix->first_child), ctempl_matrix_max_size);
    // Each column holds as many cells as there are rows, one here.
    EXPECT_EQ(ceq_sibling_count(matrix->first_child->first_child), 1);
    ceq_free_tree(matrix);

    // Two columns and three rows. A horizontal rule may sit at 0 or 1 and a vertical one only at
    // 0. A span may end beyond the grid, as 1 to 9 does, but must start inside it.
    matrix = ctempl_matrix::new_node(2, 3, 1, 0);
    EXPECT_TRUE(ctempl_matrix::add_rule(matrix, true, 1, 0, 1));
    EXPECT_TRUE(ctempl_matrix::add_rule(matrix, false, 0, 1, 9));
    EXPECT_FALSE(ctempl_matrix::add_rule(matrix, true, 2, 0, 1));   // under the last row
    EXPECT_FALSE(ctempl_matrix::add_rule(matrix, false, 1, 0, 1));  // after the last column
    EXPECT_FALSE(ctempl_matrix::add_rule(matrix, true, 0, 2, 2));   // from beyond the last column
    EXPECT_NE(ctempl_matrix::record_of(matrix)->hline_node(1), nullptr);
    // Only the horizontal rule at index 1 was added, so index 0 stays empty.
    EXPECT_EQ(ctempl_matrix::record_of(matrix)->hline_node(0), nullptr);
    ceq_free_tree(matrix);
}

}  // namespace
