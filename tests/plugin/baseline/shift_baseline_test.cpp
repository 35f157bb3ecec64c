// Aligning an inline equation, the Shift Baseline dialog's fields, Default and OK, and the
// rewriting of the baseline mark, linked and embedded.
#include <gtest/gtest.h>

#include "plugin/baseline/shift_baseline.h"
#include "plugin/placing/equation_items.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

class ShiftBaseline : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        context_.prefs.embed = false;
        eps_ = dir_ / "eq.eps";
        write_file_bytes(eps_, small_equation_eps(17.594, 11.375));
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd");
        story_ = host_.story_of({doc_, frame_});
        item_ = host_.add_inline_graphic(doc_, frame_, 2, eps_);
        host_.select({doc_, {item_}, std::nullopt});
    }
    plugin_context context_{host_};
    std::filesystem::path eps_;
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0, item_ = 0;
};

TEST_F(ShiftBaseline, AligningGivesTheShiftOfBaselineLessHeight) {
    ASSERT_TRUE(align_inline_equation(context_));
    EXPECT_NEAR(*host_.baseline_shift({doc_, item_}), -6.219, 1e-9);
    EXPECT_EQ(host_.document(doc_).undo_steps.back(), "Shift Baseline");
    // The dialog then shows h + s, which for an aligned equation is b.
    shift_baseline_dialog dialog;
    ASSERT_TRUE(dialog.initialize(context_));
    EXPECT_EQ(dialog.shift, "11.375");
    EXPECT_EQ(dialog.default_baseline, "11.375 pt");
    EXPECT_EQ(dialog.height, "17.594 pt");
    EXPECT_EQ(dialog.width, "30 pt");
    EXPECT_FALSE(dialog.show_baseline);
}

TEST_F(ShiftBaseline, OkAppliesTheShiftAndRewritesTheMarkOnlyWhenItChanged) {
    struct row {
        const char* what;
        std::string shift;
        bool show;
        double expected_shift;
        char expected_mark;
    };
    const row rows[] = {
        {"shift only", "20", false, 20 - 17.594, '0'},
        {"mark on", "17.594", true, 0, '1'},
        {"mark off again", "10", false, 10 - 17.594, '0'},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string before = read_file_bytes(eps_);
        shift_baseline_dialog dialog;
        ASSERT_TRUE(dialog.initialize(context_));
        dialog.shift = r.shift;
        dialog.show_baseline = r.show;
        ASSERT_TRUE(dialog.apply(context_));
        EXPECT_NEAR(*host_.baseline_shift({doc_, item_}), r.expected_shift, 1e-9);
        const std::string after = read_file_bytes(eps_);
        EXPECT_EQ(after.find(std::string("/SHOWBSLINE ") + r.expected_mark) != std::string::npos, true);
        if (r.show == (before.find("/SHOWBSLINE 1") != std::string::npos)) {
            EXPECT_EQ(after, before);
        }
    }
    // Default puts the equation's own baseline back into the field.
    shift_baseline_dialog dialog;
    ASSERT_TRUE(dialog.initialize(context_));
    dialog.shift = "99";
    dialog.restore_default(context_);
    EXPECT_EQ(dialog.shift, "11.375");
}

TEST_F(ShiftBaseline, MixedShiftsLeaveTheDialogEmptyAndOkChangesNothing) {
    // A text range over the equation's anchor and a character shifted otherwise.
    ASSERT_TRUE(host_.set_text_baseline_shift(doc_, {story_, 3, 4}, 2));
    host_.select({doc_, {}, text_range{story_, 2, 4}});
    shift_baseline_dialog dialog;
    EXPECT_FALSE(dialog.initialize(context_));
    EXPECT_FALSE(dialog.filled);
    EXPECT_TRUE(dialog.shift.empty());
    dialog.shift = "5";
    EXPECT_FALSE(dialog.apply(context_));
    EXPECT_FALSE(align_inline_equation(context_));
    EXPECT_EQ(host_.baseline_shift({doc_, item_}), 0);
    EXPECT_EQ(host_.text_baseline_shifts(doc_, {story_, 3, 4}), std::vector<double>{2});
    // Nothing selected.
    host_.select({doc_, {}, std::nullopt});
    EXPECT_FALSE(dialog.initialize(context_));
}

TEST_F(ShiftBaseline, AnEmbeddedEquationIsWrittenOutRewrittenAndEmbeddedAgain) {
    context_.prefs.embed = true;
    const auto graphic = equation_graphic(host_, {doc_, item_});
    ASSERT_TRUE(graphic);
    ASSERT_TRUE(host_.embed_link(*graphic));
    // The file on disk is older and shorter than the document's copy: the copy goes out whole.
    write_file_bytes(eps_, "%!PS\r");
    ASSERT_TRUE(rewrite_equation_baseline(context_, {doc_, item_}, true));
    EXPECT_EQ(read_file_bytes(eps_), small_equation_eps(17.594, 11.375, '1'));
    EXPECT_TRUE(host_.link(*graphic)->embedded);
    EXPECT_EQ(host_.document(doc_).items.at(graphic->item).embedded_data, small_equation_eps(17.594, 11.375, '1'));
    // An equation file without the mark is left as it is.
    write_file_bytes(eps_, "%!PS\r%%BoundingBox: 0 0 1 1\r%%QVFDataBegin\r%% 01\r%%QVFDataEnd\r");
    ASSERT_TRUE(host_.unembed_link(*graphic));
    EXPECT_FALSE(rewrite_equation_baseline(context_, {doc_, item_}, true));
}

}  // namespace
