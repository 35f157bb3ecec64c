// What the template classes tell the row spacing about how they meet their neighbours: a prime
// after the content, a frame of plain lines, a curved closing fence.
#include <gtest/gtest.h>

#include <memory>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fences/ctempl_fences.h"

namespace {

using node_ptr = std::unique_ptr<ceq, decltype(&ceq_free_tree)>;
node_ptr owned(ceq* node) { return node_ptr(node, &ceq_free_tree); }

ceqn_row_gap_traits traits_of(const ceq* node) {
    const ceqn_element* element = ceqn_element_for_node(node);
    EXPECT_NE(element, nullptr);
    return element != nullptr ? element->row_gap_traits(node) : ceqn_row_gap_traits{};
}

constexpr int k_prime = 5;

TEST(RowGapTraits, OnlyAnAccentAfterTheContentSetsWhatFollowsOffAsAPrime) {
    EXPECT_TRUE(traits_of(owned(ctempl_right_accent::new_node(k_prime)).get()).prime_after);
    EXPECT_FALSE(traits_of(owned(ctempl_left_accent::new_node(k_prime)).get()).prime_after);
    EXPECT_FALSE(traits_of(owned(ctempl_upper_accent::new_node(k_prime)).get()).prime_after);
}

// Frame types 0 to 6 are sides of the box, drawn as plain lines; the others are figures.
TEST(RowGapTraits, BoxesFramedByPlainLinesMeetWithoutAGap) {
    for (int type = 0; type < frame_type_count; ++type) {
        const node_ptr box = owned(ctempl_box::new_node(type));
        ASSERT_NE(box, nullptr) << type;
        EXPECT_EQ(traits_of(box.get()).plain_frame, type <= 6) << type;
        EXPECT_FALSE(traits_of(box.get()).prime_after) << type;
    }
}

TEST(RowGapTraits, AFenceClosingWithAParenthesisBraceOrAngleIsCurved) {
    struct row {
        const char* name;
        ceq* fence;
        bool curved;
    };
    const row rows[] = {
        {"( )", ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rparen), true},
        {"[ }", ctempl_left_right::new_node(cvariable_code_lbracket, cvariable_code_rbrace), true},
        {"( ]", ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rbracket), false},
        {"right >", ctempl_right::new_node(cvariable_code_rangle), true},
        {"right |", ctempl_right::new_node(cvariable_code_vertical_line), false},
        // A left fence closes nothing, whatever its delimiter.
        {"left )", ctempl_left::new_node(cvariable_code_rparen), false},
    };
    for (const row& r : rows) {
        const node_ptr fence = owned(r.fence);
        ASSERT_NE(fence, nullptr) << r.name;
        EXPECT_EQ(traits_of(fence.get()).curved_closing, r.curved) << r.name;
    }
}

}  // namespace
