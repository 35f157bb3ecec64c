// The screen painter: incremental paints against full ones, the caret and the selection drawn by
// inversion, and the reuse rules that decide what is kept, copied or drawn again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_element.h"
#include "layout/element_table.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/ui_services/ui_services.h"
#include "support/ink_box.h"
#include "support/scripted_ui.h"

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::pixel_rect;
using qv::platform::region;
using qv::platform::rgb_color;
using qv::test::copy_of;

namespace {

// A leaf that paints its extent in a colour made from its code, and counts how often it was drawn:
// exact pixels, so that kept and copied parts can be compared with drawn ones.
class block_element : public ceqn_element {
public:
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
    void draw(qv::platform::draw_context* dc, glyph_painter*, ceq* node) const override {
        ++draws;
        myrect r = node->extent;
        r.offset(node->box.left, node->box.top);
        const auto c = static_cast<std::uint8_t>(node->code);
        dc->fill_rect(to_pixel_rect(r),
                      {qv::platform::brush_style::solid, rgb_color{c, static_cast<std::uint8_t>(255 - c), 40}});
        // A diagonal, so that a picture shifted by a pixel does not pass for the same one.
        qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, qv::platform::rgb_black});
        dc->move_to({r.left, r.top});
        dc->line_to({r.right, r.bottom});
    }
    mutable int draws = 0;
};

block_element block;

constexpr int k_width = 160;
constexpr int k_height = 60;

ceq* new_block(int left, int width, int code) {
    ceq* n = ceq_new(ceq_kind_char, 0, code);
    n->box.set(left, 10, left + width, 40);
    n->extent.set(0, 0, width, 30);
    n->baseline = 24;
    return n;
}

// A root box holding blocks side by side, painted by an on-screen painter.
struct scene {
    ceqn eqn;
    ceqn_paint_state state;
    ceqn_draw painter;
    std::vector<ceq*> blocks;

    explicit scene(std::initializer_list<std::pair<int, int>> spans) : scene(std::vector<std::pair<int, int>>(spans)) {}
    explicit scene(const std::vector<std::pair<int, int>>& spans) {
        eqn.scale = 100;
        eqn.bounds.set(0, 0, k_width, k_height);
        ceq* root = ceq_new_box(0, 0);
        int code = 20;
        for (auto [left, width] : spans) {
            blocks.push_back(new_block(left, width, code));
            code += 60;
        }
        for (std::size_t i = 1; i < blocks.size(); ++i) ceq_append_siblings(blocks[0], blocks[i]);
        ceq_set_children(root, blocks[0]);
        root->box.set(0, 0, k_width - 10, 50);
        root->extent.set(0, 0, k_width - 10, 50);
        eqn.set_root(root);
        painter.eqn = &eqn;
        painter.state = &state;
        EXPECT_TRUE(painter.resize_buffers(nullptr));
    }
    const bitmap& picture() const { return *painter.work_bitmap; }
};

class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ceqn_register_kind_element(ceq_kind_char, &block);
        block.draws = 0;
    }
    void TearDown() override {
        ceqn_clear_element_registry();
        qv_layout_register_elements();
        ceqn_program() = ceqn_program_values{};
    }
};

int differing_pixels(const bitmap& a, const bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The edit a layout pass leaves behind: the first block grows (so it is drawn again) and the blocks
// after it move right by the growth (they stay valid, so their pixels can be copied).
void grow_first_block(scene& s, int growth) {
    ceq* first = s.blocks[0];
    first->box.right += growth;
    first->extent.right += growth;
    first->code += 7;
    first->mark_changed();
    for (std::size_t i = 1; i < s.blocks.size(); ++i) s.blocks[i]->box.offset(growth, 0);
    s.eqn.root->box.right += growth;
    s.eqn.root->extent.right += growth;
}

TEST_F(PainterTest, IncrementalPaintAfterAnEditEqualsAFullPaintAndRedrawsOnlyWhatChanged) {
    scene edited({{5, 20}, {40, 25}, {80, 30}});
    ASSERT_EQ(edited.painter.paint(), 100);
    EXPECT_EQ(block.draws, 3);
    grow_first_block(edited, 6);
    block.draws = 0;
    ASSERT_EQ(edited.painter.paint(), 100);
    // The grown block is drawn; the moved ones are copied from the previous picture.
    EXPECT_EQ(block.draws, 1);

    scene fresh({{5, 26}, {46, 25}, {86, 30}});
    fresh.blocks[0]->code = edited.blocks[0]->code;
    ASSERT_EQ(fresh.painter.paint(), 100);
    EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
}

// Unchanged blocks side by side, every other one moved a pixel right, so that each block's pixels
// meet those of a neighbour going another way: none can be kept or copied, and every one is drawn
// again, more of them than the painter notes for a small edit. The picture is a fresh paint's.
TEST_F(PainterTest, ManyUnchangedBlocksDrawnAgainInOnePaintLeaveAFreshPaintsPicture) {
    constexpr int k_blocks = 40;
    constexpr int k_block_width = 3;
    const auto spans = [&](int odd_shift) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < k_blocks; ++i) out.emplace_back(5 + k_block_width * i + (i % 2) * odd_shift, k_block_width);
        return out;
    };
    scene edited(spans(0));
    ASSERT_EQ(edited.painter.paint(), 100);
    // As a layout pass leaves it: the blocks moved, their row marked changed.
    for (int i = 1; i < k_blocks; i += 2) edited.blocks[static_cast<std::size_t>(i)]->box.offset(1, 0);
    edited.eqn.root->mark_changed();
    block.draws = 0;
    ASSERT_EQ(edited.painter.paint(), 100);
    EXPECT_EQ(block.draws, k_blocks);

    scene fresh(spans(1));
    ASSERT_EQ(fresh.painter.paint(), 100);
    EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
    // And back: each block where it was at first.
    for (int i = 1; i < k_blocks; i += 2) edited.blocks[static_cast<std::size_t>(i)]->box.offset(-1, 0);
    edited.eqn.root->mark_changed();
    ASSERT_EQ(edited.painter.paint(), 100);
    scene first(spans(0));
    ASSERT_EQ(first.painter.paint(), 100);
    EXPECT_EQ(differing_pixels(edited.picture(), first.picture()), 0);
}

// A paint leaves the previous picture behind only where it changed the work picture, and whitens only
// what is not white yet: after every paint the previous picture, caught up where it is behind, must
// be the work picture, and that a fresh paint of the same tree, whatever was drawn on the work
// picture between paints.
TEST_F(PainterTest, AfterEveryPaintThePreviousPictureCaughtUpIsTheWorkPictureAndMatchesAFreshPaint) {
    scene edited({{5, 20}, {40, 25}, {80, 30}});
    auto expect_agreement = [&](std::initializer_list<std::pair<int, int>> spans, int first_code, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
        scene fresh(spans);
        fresh.blocks[0]->code = first_code;
        ASSERT_EQ(fresh.painter.paint(), 100);
        EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
    };
    ASSERT_EQ(edited.painter.paint(), 100);
    expect_agreement({{5, 20}, {40, 25}, {80, 30}}, 20, "first paint");

    grow_first_block(edited, 6);
    ASSERT_EQ(edited.painter.paint(), 100);
    expect_agreement({{5, 26}, {46, 25}, {86, 30}}, 27, "moved blocks copied");

    // Something drawn on the work picture between paints, over a block that is then moved and
    // copied, and where nothing is: the next paint must erase or cover it, and the previous picture
    // must follow.
    const qv::platform::brush black{qv::platform::brush_style::solid, qv::platform::rgb_black};
    edited.painter.work_dc->fill_rect({90, 12, 100, 30}, black);
    edited.painter.work_dc->fill_rect({140, 45, 155, 55}, black);
    grow_first_block(edited, 4);
    ASSERT_EQ(edited.painter.paint(), 100);
    expect_agreement({{5, 30}, {50, 25}, {90, 30}}, 34, "drawn on between paints");

    // The last block leaves the picture: its old pixels must be whitened although they were white
    // at no erase before.
    edited.blocks[2]->box.offset(0, 500);
    edited.eqn.root->mark_changed();
    ASSERT_EQ(edited.painter.paint(), 100);
    scene fresh({{5, 30}, {50, 25}});
    fresh.blocks[0]->code = edited.blocks[0]->code;
    fresh.blocks[1]->code = edited.blocks[1]->code;
    ASSERT_EQ(fresh.painter.paint(), 100);
    EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
    EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
}

// The erase whitens what the last paint drew less what this one keeps: around a few kept blocks in
// a few rectangles, around many in a region. Every other block changes colour and narrows (its old
// pixels on the right must go), so each block kept is a place of its own, and the blocks stand at
// three heights, so that each cuts what is around it into more pieces. Either way the picture is a
// fresh paint's.
TEST_F(PainterTest, TheEraseAroundFewOrManyKeptBlocksLeavesAFreshPaintsPicture) {
    for (const int count : {4, 30}) {
        SCOPED_TRACE(count);
        const int pitch = 145 / count;
        std::vector<std::pair<int, int>> spans;
        for (int i = 0; i < count; ++i) spans.emplace_back(2 + i * pitch, pitch - 2);
        const auto staggered = [&](scene& s) {
            for (std::size_t i = 0; i < s.blocks.size(); ++i) s.blocks[i]->box.offset(0, static_cast<int>(i % 3));
        };
        const auto edit = [&](scene& s) {
            for (std::size_t i = 0; i < s.blocks.size(); i += 2) {
                ceq* changed = s.blocks[i];
                changed->code += 7;
                changed->box.right -= 1;
                changed->extent.right -= 1;
                changed->mark_changed();
            }
            s.eqn.root->mark_changed();
        };
        scene edited(spans);
        staggered(edited);
        ASSERT_EQ(edited.painter.paint(), 100);
        edit(edited);
        block.draws = 0;
        ASSERT_EQ(edited.painter.paint(), 100);
        // Only the changed blocks were drawn: the others were kept, each where it was.
        EXPECT_EQ(block.draws, (count + 1) / 2);

        scene fresh(spans);
        staggered(fresh);
        edit(fresh);
        ASSERT_EQ(fresh.painter.paint(), 100);
        EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
        EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
    }
}

// Blocks set close, each reaching a column into the next one's place: when the first one changes
// and narrows, the second must be drawn again (its place held the first one's old pixels), and the
// blocks after it move with it. They are copied, and where the second one is drawn over the place
// they were copied to, the pixels there must still be theirs (in a fresh paint they are drawn after
// it): the picture is a fresh paint's, with only the two blocks drawn (not the whole picture
// painted afresh).
TEST_F(PainterTest, BlocksCopiedPastANeighbourDrawnAgainKeepThePaintOrder) {
    scene edited({{5, 21}, {25, 20}, {44, 20}, {63, 20}});
    ASSERT_EQ(edited.painter.paint(), 100);
    constexpr int k_narrowing = 3;
    ceq* first = edited.blocks[0];
    first->box.right -= k_narrowing;
    first->extent.right -= k_narrowing;
    first->code += 7;
    first->mark_changed();
    for (std::size_t i = 1; i < edited.blocks.size(); ++i) edited.blocks[i]->box.offset(-k_narrowing, 0);
    // As a layout pass leaves it: the row marked changed.
    edited.eqn.root->mark_changed();
    block.draws = 0;
    ASSERT_EQ(edited.painter.paint(), 100);
    EXPECT_EQ(block.draws, 2);

    scene fresh({{5, 18}, {22, 20}, {41, 20}, {60, 20}});
    fresh.blocks[0]->code = first->code;
    ASSERT_EQ(fresh.painter.paint(), 100);
    EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
    EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
}

TEST_F(PainterTest, UnchangedNodesStrictlyInsideThePictureAreKeptAndNotDrawnAgain) {
    scene s({{5, 20}, {40, 25}});
    s.painter.paint();
    const bitmap before = copy_of(s.picture());
    block.draws = 0;
    s.painter.paint();
    EXPECT_EQ(block.draws, 0);
    EXPECT_EQ(differing_pixels(before, s.picture()), 0);
}

TEST_F(PainterTest, AZoomChangeDisablesCopyingButNotKeeping) {
    scene s({{5, 20}, {40, 25}, {80, 30}});
    s.painter.paint();
    grow_first_block(s, 4);
    s.eqn.scale = 200;  // the blocks' own boxes are what a layout at the new zoom left
    block.draws = 0;
    s.painter.paint();
    EXPECT_EQ(block.draws, 3);  // the moved blocks can no longer be copied
    s.painter.paint();
    // Painted at the new zoom, the picture may give moved blocks their pixels again.
    grow_first_block(s, 3);
    block.draws = 0;
    s.painter.paint();
    EXPECT_EQ(block.draws, 1);
}

TEST_F(PainterTest, NudgedNodesAreAlwaysDrawnDisplacedByTheRoundedScaledNudge) {
    struct row {
        std::uint32_t scale;
        int nudge;
        int shift;
    };
    for (const row& r : {row{3200, 32, 32}, row{300, 32, 3}, row{100, 16, 1}, row{100, -16, -1}}) {
        EXPECT_EQ(nudge_to_layout(r.nudge, r.scale), r.shift) << r.scale << " " << r.nudge;
    }
    scene s({{5, 20}, {40, 25}});
    s.blocks[1]->nudge.set(96, 0);  // 3 pixels at 100 %
    s.painter.paint();
    const bitmap first = copy_of(s.picture());
    block.draws = 0;
    // An edit elsewhere in the row leaves the row to be walked again (an unchanged row is copied whole).
    s.eqn.root->mark_changed();
    s.painter.paint();
    EXPECT_EQ(block.draws, 1);  // the nudged block again, the other one kept
    EXPECT_EQ(differing_pixels(first, s.picture()), 0);
    // Its diagonal starts three pixels right of its box.
    EXPECT_EQ(s.picture().pixel(43, 10), qv::platform::rgb_black);
    EXPECT_NE(s.picture().pixel(40, 10), qv::platform::rgb_black);
}

// A nudge moves its node by the same amount in the equation's bounds and on the screen. Halves
// round away from zero, so a nudge to the left mirrors the same nudge to the right.
TEST_F(PainterTest, BoundsAndPaintingDisplaceANudgedNodeAlike) {
    struct row {
        std::uint32_t scale;
        int nudge;
        int shift;
    };
    const row rows[] = {
        {100, 16, 1}, {100, -16, -1}, {100, 48, 2}, {100, -48, -2}, {100, -80, -3}, {100, -96, -3},
        {100, -8, 0}, {100, -24, -1}, {300, 16, 2}, {300, -16, -2}, {50, -32, -1},  {3200, -32, -32},
    };
    for (const row& r : rows) {
        EXPECT_EQ(nudge_to_layout(r.nudge, r.scale), r.shift) << r.scale << " " << r.nudge;
        scene s({{5, 20}, {40, 25}});
        s.eqn.scale = r.scale;
        ceq* nudged = s.blocks[1];
        nudged->nudge.set(r.nudge, r.nudge);
        myrect box;
        myrect ext;
        s.eqn.absolute_boxes_nudged(nudged, box, ext);
        EXPECT_EQ(box.left, 40 + r.shift) << r.scale << " " << r.nudge;
        EXPECT_EQ(box.top, 10 + r.shift) << r.scale << " " << r.nudge;
        if (r.scale != 100) continue;  // the blocks are drawn at their layout size
        nudged->nudge.set(r.nudge, 0);
        s.painter.paint();
        // The block's diagonal starts at its displaced left edge.
        EXPECT_EQ(s.picture().pixel(40 + r.shift, 10), qv::platform::rgb_black) << r.nudge;
        EXPECT_NE(s.picture().pixel(39 + r.shift, 10), qv::platform::rgb_black) << r.nudge;
    }
}

TEST_F(PainterTest, WithTheNestingDisplayNothingIsReusedAndBoxesGetGreyBackgrounds) {
    ceqn_program().show_nesting_level = 1;
    scene s({{5, 20}});
    s.painter.paint();
    block.draws = 0;
    s.painter.paint();
    EXPECT_EQ(block.draws, 1);
    EXPECT_EQ(s.picture().pixel(140, 45), (rgb_color{192, 192, 192}));
}

TEST_F(PainterTest, PaintDoesNothingWithoutBuffersOrRoot) {
    ceqn eqn;
    eqn.scale = 100;
    ceqn_draw painter;
    painter.eqn = &eqn;
    EXPECT_EQ(painter.paint(), 0);
    eqn.bounds.set(0, 0, 10, 10);
    ASSERT_TRUE(painter.resize_buffers(nullptr));
    EXPECT_EQ(painter.paint(), 100);  // an empty equation paints white
    eqn.bounds.set(0, 0, 0, 10);
    EXPECT_FALSE(painter.resize_buffers(nullptr));
    EXPECT_EQ(painter.buffers_ready, 0);
    EXPECT_EQ(painter.paint(), 0);
    EXPECT_EQ(painter.blit_to(nullptr, 0, 0), 0);
}

TEST_F(PainterTest, ResizingKeepsTheSharedPartOfThePictureAndWhitensTheRest) {
    scene s({{5, 20}});
    s.painter.paint();
    const rgb_color inside = s.picture().pixel(10, 20);
    s.eqn.bounds.set(0, 0, k_width + 20, k_height + 10);
    ASSERT_TRUE(s.painter.resize_buffers(nullptr));
    EXPECT_EQ(s.picture().width(), k_width + 20);
    EXPECT_EQ(s.picture().pixel(10, 20), inside);
    EXPECT_EQ(s.picture().pixel(k_width + 10, 5), qv::platform::rgb_white);
}

TEST_F(PainterTest, CopyToWindowWhitensTheMarginsAndShowsThePictureThreePixelsIn) {
    scene s({{0, 20}});
    s.eqn.root->box.set(0, 0, 40, 50);
    s.blocks[0]->box.set(0, 0, 20, 30);
    s.painter.paint();
    bitmap window_bitmap(k_width + 10, k_height + 10);
    window_bitmap.fill(rgb_color{9, 9, 9});
    memory_dc window;
    window.select_bitmap(&window_bitmap);
    window.set_window_origin({-k_window_margin, -k_window_margin});
    EXPECT_EQ(s.painter.copy_to_window(&window), 1);
    EXPECT_EQ(window_bitmap.pixel(0, 0), qv::platform::rgb_white);
    EXPECT_EQ(window_bitmap.pixel(k_window_margin, k_window_margin), s.picture().pixel(0, 0));
    EXPECT_EQ(window_bitmap.pixel(k_width + 5, k_height + 5), (rgb_color{9, 9, 9}));
}

// ---------------------------------------------------------------------------------------------
// Caret and selection

TEST_F(PainterTest, TheCaretDrawnTwiceRestoresThePixels) {
    for (int underline : {1, 0}) {
        ceqn_program().caret_underline = underline;
        scene s({{5, 20}, {40, 25}});
        s.painter.paint();
        const bitmap before = copy_of(s.picture());
        s.state.caret_box_rect.set(0, 0, 100, 50);
        s.state.caret_rect.set(30, 10, 30, 40);
        memory_dc* dc = s.painter.work_dc.get();
        s.painter.show_caret(dc);
        EXPECT_EQ(s.state.caret_drawn, 1);
        EXPECT_GT(differing_pixels(before, s.picture()), 25);
        s.painter.hide_caret(dc);
        EXPECT_EQ(s.state.caret_drawn, 0);
        EXPECT_EQ(differing_pixels(before, s.picture()), 0) << underline;
    }
}

TEST_F(PainterTest, TheCaretPenGrowsWithTheZoom) {
    struct row {
        std::uint32_t scale;
        int width;
    };
    ceqn_program().caret_underline = 0;
    for (const row& r : {row{299, 1}, row{300, 2}, row{799, 2}, row{800, 3}}) {
        scene s({{5, 20}});
        s.eqn.scale = r.scale;
        s.painter.paint();
        const bitmap before = copy_of(s.picture());
        s.painter.xor_caret(
            s.painter.work_dc.get(), myrect(),
            [] {
                myrect c;
                c.set(100, 10, 100, 40);
                return c;
            }(),
            0);
        int changed_in_row = 0;
        for (int x = 90; x < 110; ++x) changed_in_row += s.picture().pixel(x, 20) != before.pixel(x, 20);
        EXPECT_EQ(changed_in_row, r.width) << r.scale;
    }
}

// The previous picture is left behind where a paint changed the work picture. The painter's caret
// and selection, drawn between paints over such places, must not cost the next paint its copies:
// the previous picture takes those places first, and the blocks under them are copied from it. What
// else draws on the work picture there leaves neither picture holding the last paint: everything is
// drawn again.
TEST_F(PainterTest, TheCaretAndSelectionDrawnBetweenPaintsOverChangedPlacesLeaveTheCopiesToTheNextPaint) {
    qv::test::scripted_ui_services clock;
    qv::platform::scoped_ui_services use(clock);
    for (const bool painter_draws : {true, false}) {
        SCOPED_TRACE(painter_draws ? "caret and selection" : "drawn by someone else");
        scene edited({{5, 20}, {40, 25}, {80, 30}});
        ASSERT_EQ(edited.painter.paint(), 100);
        grow_first_block(edited, 6);
        ASSERT_EQ(edited.painter.paint(), 100);
        // Over the second and third blocks, which were copied to where they are now.
        const pixel_rect over_second{55, 15, 58, 35}, over_third{100, 20, 110, 30};
        const auto behind = edited.painter.previous_picture_behind();
        for (const pixel_rect& over : {over_second, over_third})
            ASSERT_TRUE(std::any_of(behind.begin(), behind.end(), [&](const pixel_rect& r) { return r.meets(over); }));
        memory_dc* dc = edited.painter.work_dc.get();
        if (painter_draws) {
            edited.state.caret_rect.set(56, 15, 56, 35);
            edited.painter.show_caret(dc);
            edited.painter.invert_selection_region(dc, region(over_third));
        } else {
            const qv::platform::brush black{qv::platform::brush_style::solid, qv::platform::rgb_black};
            dc->fill_rect(over_second, black);
            dc->fill_rect(over_third, black);
        }
        block.draws = 0;
        grow_first_block(edited, 4);
        ASSERT_EQ(edited.painter.paint(), 100);
        EXPECT_EQ(block.draws, painter_draws ? 1 : 3);
        scene fresh({{5, 30}, {50, 25}, {90, 30}});
        fresh.blocks[0]->code = edited.blocks[0]->code;
        ASSERT_EQ(fresh.painter.paint(), 100);
        EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
        EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
    }
}

TEST_F(PainterTest, WithoutTheUnderlineTheCaretGoesAfterOneBlinkAndStaysOff) {
    qv::test::scripted_ui_services clock;
    qv::platform::scoped_ui_services use(clock);
    ceqn_program().caret_underline = 0;
    scene s({{5, 20}});
    s.painter.paint();
    s.state.caret_rect.set(30, 10, 30, 40);
    memory_dc* dc = s.painter.work_dc.get();
    s.painter.show_caret(dc);
    clock.advance(qv::platform::k_default_caret_blink_ms);
    s.painter.blink_caret(dc);
    EXPECT_EQ(s.state.caret_drawn, 0);
    clock.advance(qv::platform::k_default_caret_blink_ms);
    s.painter.blink_caret(dc);
    EXPECT_EQ(s.state.caret_drawn, 0);
    ceqn_program().caret_underline = 1;
    clock.advance(qv::platform::k_default_caret_blink_ms);
    s.painter.blink_caret(dc);
    EXPECT_EQ(s.state.caret_drawn, 1);  // blinking toggles it back on
}

TEST_F(PainterTest, AGrowingSelectionInvertsOnlyTheAddedArea) {
    scene s({{5, 20}, {40, 25}, {80, 30}});
    s.painter.paint();
    const bitmap before = copy_of(s.picture());
    ceq* root = s.eqn.root;
    s.state.selection_active = 1;
    s.state.selection_start_box = s.state.selection_end_box = root;
    s.state.selection_end_node = s.blocks[0];
    memory_dc* dc = s.painter.work_dc.get();
    s.painter.draw_selection(dc);
    EXPECT_NE(s.picture().pixel(10, 20), before.pixel(10, 20));
    EXPECT_EQ(s.picture().pixel(50, 20), before.pixel(50, 20));

    s.state.selection_end_node = s.blocks[1];
    s.painter.draw_selection(dc);
    auto inverted = [](rgb_color c) {
        return rgb_color{static_cast<std::uint8_t>(~c.red), static_cast<std::uint8_t>(~c.green),
                         static_cast<std::uint8_t>(~c.blue)};
    };
    // The first block stays inverted once (not inverted back), the second is now inverted too.
    EXPECT_EQ(s.picture().pixel(10, 20), inverted(before.pixel(10, 20)));
    EXPECT_EQ(s.picture().pixel(50, 20), inverted(before.pixel(50, 20)));
    EXPECT_EQ(s.picture().pixel(100, 20), before.pixel(100, 20));

    // Taking the highlight off restores the picture.
    s.painter.hide_caret(dc);
    EXPECT_EQ(differing_pixels(before, s.picture()), 0);
}

TEST_F(PainterTest, ANarrowSelectedSlotBelowFullZoomIsWidenedWithoutDividingByZero) {
    // At 50 % the scale over 100 is not a whole number; the slot is 1 pixel wide, below 4 x 0.5.
    scene s({{5, 20}});
    s.eqn.scale = 50;
    s.painter.paint();
    const bitmap before = copy_of(s.picture());
    ceq* templ = ceq_new(ceq_kind_template, 16, 0);
    ceq* slot = ceq_new_box(0, 0);
    ceq_set_children(templ, slot);
    templ->box.set(60, 10, 80, 40);
    slot->box.set(5, 0, 6, 20);
    slot->extent.set(0, 0, 1, 20);
    ceq_append_siblings(s.blocks[0], templ);
    s.state.selection_active = 1;
    s.state.caret_after = slot;
    s.painter.draw_selection(s.painter.work_dc.get());
    // Pixels 64, 65 and 66 (the slot at 65 and one on either side).
    for (int x = 63; x <= 67; ++x) EXPECT_EQ(s.picture().pixel(x, 20) != before.pixel(x, 20), x >= 64 && x <= 66) << x;
}

// A box that names extra children of each role and logs what it paints around its children; its
// blocks log their codes as they are drawn.
class logged_block : public block_element {
public:
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override {
        block_element::draw(dc, painter, node);
        log->push_back(node->code);
    }
    std::vector<int>* log = nullptr;
};

constexpr int k_under = -1;
constexpr int k_over = -2;

class decorated_box : public ceqn_element {
public:
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
    void visit_extra_children(ceq*, const ceq_extra_visitor& visit) const override {
        visit(drawn, ceq_extra_role::painted);
        visit(by_owner, ceq_extra_role::painted_by_owner);
        visit(hidden, ceq_extra_role::unpainted);
    }
    void draw_under_children(qv::platform::draw_context*, glyph_painter*, ceq*) const override {
        log->push_back(k_under);
    }
    void draw_over_children(qv::platform::draw_context*, glyph_painter*, ceq*) const override {
        log->push_back(k_over);
    }
    ceq* drawn = nullptr;
    ceq* by_owner = nullptr;
    ceq* hidden = nullptr;
    std::vector<int>* log = nullptr;
};

TEST_F(PainterTest, BothWalksPaintUnderTheChildrenThenTheChildrenAndTheExtrasDrawnLikeThemThenOver) {
    std::vector<int> log;
    logged_block logged;
    logged.log = &log;
    ceqn_register_kind_element(ceq_kind_char, &logged);
    const std::unique_ptr<ceq> drawn(new_block(110, 10, 5));
    const std::unique_ptr<ceq> by_owner(new_block(125, 10, 6));
    const std::unique_ptr<ceq> hidden(new_block(140, 5, 7));
    decorated_box box;
    box.drawn = drawn.get();
    box.by_owner = by_owner.get();
    box.hidden = hidden.get();
    box.log = &log;
    ceqn_register_kind_element(ceq_kind_box, &box);

    scene s({{5, 20}, {40, 25}});
    const std::vector<int> expected{k_under, 20, 80, 5, k_over};
    ASSERT_EQ(s.painter.paint(), 100);
    EXPECT_EQ(log, expected);
    // The extra child drawn like a child stands where it is in the root's frame; the others are not
    // drawn at all.
    EXPECT_EQ(s.picture().pixel(118, 15), (rgb_color{5, 250, 40}));
    EXPECT_EQ(s.picture().pixel(133, 15), (rgb_color{255, 255, 255}));

    log.clear();
    bitmap plain(k_width, k_height);
    memory_dc dc;
    dc.select_bitmap(&plain);
    s.painter.draw_equation_plain(&dc, s.eqn.bounds);
    EXPECT_EQ(log, expected);
}

TEST_F(PainterTest, ABoxWithChildrenIsFilledWithItsBackgroundUnderThemInBothWalks) {
    qv_layout_register_elements();  // the box element paints the background
    ceqn_register_kind_element(ceq_kind_char, &block);
    scene s({{5, 20}, {40, 25}});
    s.eqn.colors.add_standard_colors();  // the default colour is there already
    s.eqn.root->back_color = 3;
    rgb_color background;
    ASSERT_TRUE(ceqn_paint_color(&s.eqn, 3, background));
    ASSERT_NE(background.pixel(), (rgb_color{255, 255, 255}).pixel());
    ASSERT_EQ(s.painter.paint(), 100);
    EXPECT_EQ(s.picture().pixel(30, 45), background);                   // between and below the blocks
    EXPECT_EQ(s.picture().pixel(12, 30), (rgb_color{20, 235, 40}));     // the block over it
    EXPECT_EQ(s.picture().pixel(155, 45), (rgb_color{255, 255, 255}));  // outside the box

    bitmap plain(k_width, k_height);
    plain.fill(rgb_color{255, 255, 255});
    memory_dc dc;
    dc.select_bitmap(&plain);
    s.painter.draw_equation_plain(&dc, s.eqn.bounds);
    EXPECT_EQ(differing_pixels(plain, s.picture()), 0);
}

// A background painted under kept nodes must not hide them: the equation's colour goes around them,
// and a box that fills its background is drawn again with all its children over the fill. The last
// block changes (as typing into it would leave it), its box is marked; the first two stay.
TEST_F(PainterTest, KeptNodesStayVisibleOverABackgroundPaintedAgain) {
    qv_layout_register_elements();  // the box element paints the background
    ceqn_register_kind_element(ceq_kind_char, &block);
    struct row {
        const char* what;
        bool equation_colour;
        bool box_colour;
    };
    for (const row& r : {row{"equation", true, false}, row{"box", false, true}, row{"both", true, true}}) {
        SCOPED_TRACE(r.what);
        auto colour = [&](scene& s) {
            s.eqn.colors.add_standard_colors();
            if (r.equation_colour) s.eqn.background_color = 3;
            if (r.box_colour) s.eqn.root->back_color = 3;
        };
        scene edited({{5, 20}, {40, 25}, {80, 30}});
        colour(edited);
        rgb_color background;
        ASSERT_TRUE(ceqn_paint_color(&edited.eqn, 3, background));
        ASSERT_NE(background, qv::platform::rgb_white);
        ASSERT_EQ(edited.painter.paint(), 100);
        edited.blocks[2]->code += 7;
        edited.blocks[2]->mark_changed();
        edited.eqn.root->mark_changed();
        ASSERT_EQ(edited.painter.paint(), 100);
        // Nothing changed at all: everything is kept.
        ASSERT_EQ(edited.painter.paint(), 100);

        scene fresh({{5, 20}, {40, 25}, {80, 30}});
        colour(fresh);
        fresh.blocks[2]->code = edited.blocks[2]->code;
        ASSERT_EQ(fresh.painter.paint(), 100);
        EXPECT_EQ(differing_pixels(edited.picture(), fresh.picture()), 0);
        EXPECT_EQ(differing_pixels(qv::test::previous_picture_caught_up(edited.painter), edited.picture()), 0);
        EXPECT_EQ(edited.picture().pixel(12, 30), (rgb_color{20, 235, 40}));  // the first block
        EXPECT_EQ(edited.picture().pixel(30, 45), background);                // between and below them
    }
}

}  // namespace
