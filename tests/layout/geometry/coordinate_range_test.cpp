// Layout coordinates are ints: equations too wide or too tall for them stop at the coordinate limit
// and are refused before anything is drawn, and template values at the ends of the int range are
// bounded where the layout uses them, while the text keeps them as they were written.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/base/myinputstream.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/services/ceqn_layout.h"
#include "layout/layout_fixture.h"
#include "layout/paint/equation_render.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "layout/templates/scripts/ctempl_scripts.h"
#include "support/environment.h"

namespace {

class CoordinateRange : public layout_test::fixture {
protected:
    void SetUp() override {
        layout_test::fixture::SetUp();
        saved_check_ = ceqn_set_font_check(qv::test::every_font_installed);
    }
    void TearDown() override {
        ceqn_set_font_check(saved_check_);
        ceqn_missing_fonts().clear();
        layout_test::fixture::TearDown();
    }

    void read_row(const std::string& items) {
        read_equation("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + items + "}}", true);
    }

    // Every node's box, extent and baseline, in tree order.
    std::string geometry() const {
        std::string out;
        dump(eqn->root, out);
        return out;
    }
    std::string written() const {
        mystring text;
        ceqn_export_mgr::write_equation(eqn.get(), &text);
        return std::string(text.data(), text.length());
    }

private:
    static void dump(const ceq* n, std::string& out) {
        for (const int v : {n->box.left, n->box.top, n->box.right, n->box.bottom, n->extent.left, n->extent.top,
                            n->extent.right, n->extent.bottom, n->baseline})
            out += std::to_string(v) + " ";
        out += "\n";
        for (const ceq* c = n->first_child; c != nullptr; c = c->next) dump(c, out);
    }

    ceqn_font_check saved_check_ = nullptr;
};

// A row of 160,000 capitals at 1000 pt and 30,000 lines at 3000 pt passed the int range: the first
// laid out as a root 0 units wide whose ink ran from -2147481792 to 2147472800.
TEST_F(CoordinateRange, AnEquationBeyondTheCoordinateRangeStopsAtTheLimitAndIsNotDrawn) {
    struct huge_case {
        const char* what;
        std::string text;
    };
    const std::string head = "\\INFORMATION{}\\SETTING{\\sz(0,2,";
    const huge_case cases[] = {
        {"a row of 160,000 capitals at 1000 pt", head + "1000)}\\CONTENT{\\B{\\C(" + std::string(160000, 'M') + ")}}"},
        {"30,000 lines at 3000 pt",
         [&] {
             std::string lines;
             for (int i = 0; i < 30000; ++i) lines += "\\B{\\C(x)}";
             return head + "3000)}\\CONTENT{\\M(0,0){" + lines + "}}";
         }()},
        {"a fraction of two long rows in a row", head + "1000)}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(" +
                                                     std::string(60000, 'M') + ")}\\B{\\C(" + std::string(60000, 'W') +
                                                     ")}\\V(23)}\\C(" + std::string(60000, 'M') + ")}}"},
    };
    for (const huge_case& c : cases) {
        SCOPED_TRACE(c.what);
        read_equation(c.text, true);
        eqn->invalidate_node_forced(eqn->root);
        const ceq* root = eqn->root;
        EXPECT_FALSE(ceqn_layout_fits(root));
        // The root reaches the limit on the side the content grows to and never wraps around.
        EXPECT_GT(root->box.width(), 0);
        EXPECT_GT(root->box.height(), 0);
        EXPECT_TRUE(root->box.width() == ceqn_coordinate_limit || root->box.height() == ceqn_coordinate_limit)
            << root->box.width() << " x " << root->box.height();
        EXPECT_GE(root->extent.left, -ceqn_coordinate_limit);
        EXPECT_LE(root->extent.right, ceqn_coordinate_limit);
        EXPECT_LE(root->extent.top, root->extent.bottom);

        qv::platform::bitmap picture;
        render_refusal why = render_refusal::none;
        EXPECT_FALSE(render_equation(*eqn, ceqn_zoom_most, picture, &why));
        EXPECT_EQ(why, render_refusal::beyond_coordinates);
        EXPECT_FALSE(picture.is_valid());
        EXPECT_STREQ(render_refusal_text(why), "the equation is too wide or too tall to lay out at this zoom");
    }
}

TEST_F(CoordinateRange, AnOrdinaryEquationFits) {
    read_row("\\C(x)\\S(187)\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}");
    eqn->invalidate_node_forced(eqn->root);
    EXPECT_TRUE(ceqn_layout_fits(eqn->root));
    EXPECT_TRUE(ceqn_layout_fits(nullptr));
}

// Fence height levels and script shifts at the ends of the int range overflowed the layout's
// arithmetic. Each lays out as the same item with the value at its bound, and is written back as it
// was read.
TEST_F(CoordinateRange, TemplateValuesAreBoundedWhereTheLayoutUsesThemAndWrittenBackAsRead) {
    struct value_case {
        const char* what;
        std::string (*items)(long long value);
        long long limit;
    };
    const value_case cases[] = {
        {"left fence, balanced", [](long long v) { return "\\T(1,0," + std::to_string(v) + "){\\B{\\C(a)}\\V(3)}"; },
         fence_level_limit},
        {"left fence, centred", [](long long v) { return "\\T(1,2," + std::to_string(v) + "){\\B{\\C(a)}\\V(3)}"; },
         fence_level_limit},
        {"fence pair, semi-fixed",
         [](long long v) { return "\\T(0,3," + std::to_string(v) + "){\\B{\\C(a)}\\V(3)\\V(4)}"; }, fence_level_limit},
        {"left fence, fixed", [](long long v) { return "\\T(1,5," + std::to_string(v) + "){\\B{\\C(a)}\\V(3)}"; },
         fence_level_limit},
        {"mid bar, balanced, in a row",
         [](long long v) { return "\\T(5,0," + std::to_string(v) + "){\\B{\\C(a)}\\B{\\C(b)}\\V(22)}\\C(x)"; },
         fence_level_limit},
        {"mid bar, fixed",
         [](long long v) { return "\\T(5,5," + std::to_string(v) + "){\\B{\\C(a)}\\B{\\C(b)}\\V(22)}"; },
         fence_level_limit},
        {"superscript, shifted", [](long long v) { return "\\C(x)\\T(17,5," + std::to_string(v) + "){\\B{\\C(2)}}"; },
         ctempl_script_shift_limit},
        {"subscript, shifted", [](long long v) { return "\\C(x)\\T(16,5," + std::to_string(v) + "){\\B{\\C(2)}}"; },
         ctempl_script_shift_limit},
        {"both scripts, shifted",
         [](long long v) { return "\\C(x)\\T(15,5," + std::to_string(v) + "){\\B{\\C(i)}\\B{\\C(2)}}"; },
         ctempl_script_shift_limit},
        {"left scripts, shifted",
         [](long long v) { return "\\T(18,5," + std::to_string(v) + "){\\B{\\C(i)}\\B{\\C(2)}}\\C(x)"; },
         ctempl_script_shift_limit},
    };
    for (const value_case& c : cases) {
        for (const long long v : {static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN)}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
            const long long bound = v < 0 ? -c.limit : c.limit;
            read_row(c.items(bound));
            eqn->invalidate_node_forced(eqn->root);
            const std::string at_bound = geometry();

            read_row(c.items(v));
            eqn->invalidate_node_forced(eqn->root);
            EXPECT_TRUE(ceqn_layout_fits(eqn->root));
            EXPECT_EQ(geometry(), at_bound);
            const std::string text = written();
            EXPECT_NE(text.find(c.items(v)), std::string::npos) << text;
        }
    }
}

}  // namespace
