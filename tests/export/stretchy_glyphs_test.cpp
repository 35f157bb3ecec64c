// The placement of glyph pieces every picture writer shares: a run of extenders ends even when the
// extender glyph would not advance toward the end of its gap, and a delimiter just tall enough for
// its end pieces has exactly the one last extender.
#include "export/body/stretchy_glyphs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"

namespace {

// Symbol-table pieces of the tall left parenthesis and of the wide over-brace, and a glyph whose ink
// sits low on its baseline (so a run of it as an extender would climb instead of descend).
constexpr int k_paren_top = 369, k_paren_ext = 368, k_paren_bottom = 367;
constexpr int k_brace_left = 357, k_brace_right = 354;
constexpr int k_low_dots = 246;
constexpr std::size_t k_bounded_run = 4096 + 3;

struct recorded_piece {
    std::uint16_t code;
    int x, baseline;
};

class recording_sink final : public stretchy_glyph_sink {
public:
    void piece(const mychar& c, int x, int baseline) override { pieces.push_back({c.code, x, baseline}); }
    void glyph_in_box(const myrect&, std::string_view, std::int32_t, float, std::uint8_t) override {}
    void node_glyph(const ceq&, double, double, unsigned) override {}
    void ellipse(const myrect&, double) override {}
    void fill_rect(double, double, double, double) override {}
    std::vector<recorded_piece> pieces;
};

ceq* stretchy_node(int baseline) {
    ceq* n = ceq_new(ceq_kind_stretchy, 3, 0);
    n->baseline = baseline;
    return n;
}

TEST(StretchyGlyphs, ExtenderRunsThatCannotAdvanceStillEnd) {
    ceqn eqn;
    eqn.scale = 3200;
    ceq* node = stretchy_node(50);
    myrect tall;
    tall.set(10, 10, 200, 40000);
    recording_sink vertical;
    place_vertical_pieces(eqn, tall, node, k_paren_top, k_low_dots, k_paren_bottom, vertical);
    EXPECT_GE(vertical.pieces.size(), 3u);
    EXPECT_LE(vertical.pieces.size(), k_bounded_run);
    // Every extender lies below the one before it.
    for (std::size_t i = 3; i < vertical.pieces.size(); ++i)
        EXPECT_GT(vertical.pieces[i].baseline, vertical.pieces[i - 1].baseline) << i;

    myrect wide;
    wide.set(10, 10, 40000, 100);
    recording_sink horizontal;
    place_horizontal_pieces(eqn, wide, node, k_brace_left, k_low_dots, k_brace_right, horizontal);
    EXPECT_GE(horizontal.pieces.size(), 3u);
    EXPECT_LE(horizontal.pieces.size(), k_bounded_run);
    for (std::size_t i = 3; i < horizontal.pieces.size(); ++i)
        EXPECT_GT(horizontal.pieces[i].x, horizontal.pieces[i - 1].x) << i;
    delete node;
}

TEST(StretchyGlyphs, TheEndPiecesComeFirstAndTheLastExtenderEndsAtTheBottomPiece) {
    ceqn eqn;
    eqn.scale = 3200;
    ceq* node = stretchy_node(0);
    myrect box;
    box.set(0, 0, 300, 3000);
    recording_sink sink;
    place_vertical_pieces(eqn, box, node, k_paren_top, k_paren_ext, k_paren_bottom, sink);
    ASSERT_GE(sink.pieces.size(), 3u);
    const std::uint16_t top_code = sink.pieces[0].code, bottom_code = sink.pieces[1].code;
    EXPECT_NE(top_code, bottom_code);
    EXPECT_LT(sink.pieces[0].baseline, sink.pieces[1].baseline);
    for (std::size_t i = 2; i < sink.pieces.size(); ++i) {
        EXPECT_NE(sink.pieces[i].code, top_code);
        EXPECT_EQ(sink.pieces[i].x, sink.pieces[0].x);
    }
    delete node;
}

}  // namespace
