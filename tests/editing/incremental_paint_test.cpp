// The screen painter behind the editor: after every edit the picture painted incrementally (nodes
// kept where they were, moved ones copied from the previous picture, only the changed ones drawn)
// must be the picture a full repaint of the same tree gives, pixel for pixel; and an edit must leave
// the nodes it did not touch to be kept, or painting costs as much as a full repaint.
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "core/services/ceqn_element.h"
#include "editing/editor_fixture.h"
#include "layout/elements/spaces/elem_space.h"
#include "layout/paint/ceqn_draw.h"
#include "support/ink_box.h"
#include "support/repaint.h"

using qv::platform::bitmap;
using qv::platform::rgb_color;
using qv::test::copy_of;

namespace {

constexpr int k_width = 260;
constexpr int k_height = 140;
constexpr rgb_color k_marker{1, 2, 3};

// The picture a fresh painter gives with every node drawn, the editor's painted state left as the
// incremental painter had it.
bitmap full_repaint(ceqn_editor& e) {
    bitmap out;
    EXPECT_TRUE(qv::test::full_repaint(e, out));
    return out;
}

using qv::test::picture_difference;

// What the random edits start from: rows, spaces, accents, a fraction over a square root, a matrix
// in brackets, lines of a multi-line box, an nth root and a right-to-left root, a fence pair.
const char* const k_seed_contents[] = {
    "\\B{\\C(abc)\\SP(5)\\C(xyz)\\S(187)\\C(12)}",
    "\\B{\\A(2,2){\\C(x)}\\S(378)\\A(2,8){\\C(y)}\\S(187)\\A(1,5){\\C(f)}\\C(\\()\\A(2,3){\\C(a)}\\C(\\))}",
    "\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(2)\\C(a)}\\B{\\S(291)\\C(b)\\S(379)\\T(11,0){\\B{\\C(b)\\C[,,1,,,,,,,](2)"
    "\\S(291)\\C(4)\\C(ac)}\\V(0)}}\\V(23)}}",
    "\\B{\\C(A)\\S(187)\\T(0,2){\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}}"
    "\\V(5)\\V(6)}}",
    "\\M(1,0){\\B{\\C(a)}\\B{\\C(xyz)}\\B{\\C(b)}}",
    "\\B{\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}\\S(379)\\T(61,0){\\B{\\C(w)}\\V(62)}}",
    "\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}",
};

// The keys of the random edits; typing is the most common, as at a keyboard.
const char* const k_steps[] = {
    "type a", "type x",     "type f",      "type 7", "type +",    "type =", "type \\s", "type (",
    "return", "delete",     "backspace",   "left",   "right",     "up",     "down",     "home",
    "end",    "shift+left", "shift+right", "tab",    "shift+tab", "undo",   "redo",     "type wide",
};

// A pixel put straight into the picture, past the painter, over the ink of a node: it stays as long
// as the painter keeps that node, and goes when the node is erased or drawn again.
qv::platform::pixel_point marker_spot(const ceqn_editor& e, const ceq* node) {
    myrect pos, ext;
    e.absolute_boxes(node, pos, ext);
    return {pos.left + (ext.left + ext.right) / 2 - e.origin.x, pos.top + (ext.top + ext.bottom) / 2 - e.origin.y};
}

// An editor over one seed equation with an on-screen painter that has painted it once.
class IncrementalPaint : public editing_test::fixture {
protected:
    // The picture's top-left corner at (corner, corner).
    void start(const char* content, int corner = 0) {
        // Laid out with the fonts it is painted with: the made-up fonts' metrics would not match the
        // real glyphs' ink, which the painter keeps and copies by the nodes' extents.
        the_vm.set_display_dc(nullptr);
        load(content);
        editor->bounds.set(corner, corner, corner + k_width, corner + k_height);
        painter.eqn = editor.get();
        painter.state = editor.get();
        ASSERT_TRUE(painter.resize_buffers(nullptr));
        ASSERT_NE(painter.paint(), 0);
    }
    void TearDown() override {
        painter.release_buffers();
        editing_test::fixture::TearDown();
    }
    // Puts the marker over `node`, runs `keys` and paints: the node must keep its pixels (the marker
    // stays, where the node still is), and the picture, the marker aside, is a full repaint's.
    void expect_kept_through(const ceq* node, const char* keys) {
        const qv::platform::pixel_point at = marker_spot(*editor, node);
        painter.work_bitmap->set_pixel(at.x, at.y, k_marker);
        qv::test::run_key_script(*editor, keys);
        ASSERT_NE(painter.paint(), 0);
        ASSERT_EQ(marker_spot(*editor, node), at);
        EXPECT_EQ(painter.work_bitmap->pixel(at.x, at.y), k_marker);
        const bitmap full = full_repaint(*editor);
        painter.work_bitmap->set_pixel(at.x, at.y, full.pixel(at.x, at.y));
        EXPECT_EQ(picture_difference(*painter.work_bitmap, full), "");
    }
    ceqn_draw painter;
};

struct edit_case {
    const char* content;
    const char* keys;
};

class IncrementalPaintKeeps : public IncrementalPaint, public ::testing::WithParamInterface<edit_case> {};

// An edit away from a node leaves the node's pixels alone: Delete and Backspace at the end of a
// row, and Backspace in a fraction's denominator, keep the row's first node (and whatever is in
// its pixels) instead of erasing and drawing it again.
TEST_P(IncrementalPaintKeeps, TheFirstNodeOfTheRow) {
    start(GetParam().content);
    expect_kept_through(editor->root->first_child, GetParam().keys);
}

const edit_case k_edits_away[] = {
    {"\\B{\\C(12)\\SP(5)\\C(34)\\SP(5)\\C(56)}", "end\nbackspace"},
    {"\\B{\\C(12)\\SP(5)\\C(34)\\SP(5)\\C(56)}", "end\nleft\ndelete"},
    {"\\B{\\C(1)\\S(187)\\T(6){\\B{\\C(23)}\\B{\\C(4)}\\V(23)}}", "goto /2/0:2\nbackspace"},
    // In the middle of a long row of letters, which is kept as one stretch up to the letters next to
    // the edit, and of italic letters whose ink reaches over their neighbours'.
    {"\\B{\\C(abcdefghijklmnopqrstuvwxyz)}", "goto /:13\nbackspace"},
    {"\\B{\\C(fffffffffffffffff)}", "goto /:8\ntype x"},
};
INSTANTIATE_TEST_SUITE_P(EditsAway, IncrementalPaintKeeps, ::testing::ValuesIn(k_edits_away),
                         [](const auto& info) { return "edit" + std::to_string(info.index); });

// Letters copied along when an edit moved them keep their pixels at the next edit, away from them:
// the painter's records say where they went (else it would take them for moved again, find none of
// their ink there and draw them afresh, the marker over one of them going). Also when the row they
// are in moved too: a fraction put into a long numerator, centred over its denominator, moves the
// letters after it along the row and the row within the fraction.
TEST_F(IncrementalPaint, LettersCopiedAlongAreKeptAtTheNextEdit) {
    struct copied_along {
        const char* content;
        const char* keys;
        // One of the letters the keys move along: child indices from the root, before the keys.
        std::initializer_list<int> path;
    };
    const copied_along cases[] = {
        {"\\B{\\C(1)\\SP(5)\\C(abcdef)\\SP(5)\\C(2)}", "goto /:1\ntype 3", {5}},
        {"\\B{\\C(ab)\\T(6){\\B{\\C(cdefghijkl)}\\B{\\C(m)}\\V(23)}\\C(nopqr)}",
         "goto /2/0:3\npalette fraction 0",
         {2, 0, 6}},
    };
    for (const copied_along& c : cases) {
        SCOPED_TRACE(c.content);
        start(c.content);
        const ceq* moved_along = editor->root;
        for (int i : c.path) moved_along = qv::test::nth_child(moved_along, i);
        ASSERT_NE(moved_along, nullptr);
        const qv::platform::pixel_point was = marker_spot(*editor, moved_along);
        qv::test::run_key_script(*editor, c.keys);
        ASSERT_NE(painter.paint(), 0);
        ASSERT_NE(marker_spot(*editor, moved_along), was);
        expect_kept_through(moved_along, "end\nbackspace");
    }
}

// A space beside a letter typed keeps its pixels: neither the blank margin around the glyph of the
// letter moved along nor the space's own blank edge ties it to that letter.
TEST_F(IncrementalPaint, ASpaceBesideALetterTypedKeepsItsPixels) {
    start("\\B{\\C(ab)\\SP(5)\\C(cd)}");
    expect_kept_through(qv::test::nth_child(editor->root, 2), "goto /:3\ntype w");
}

// The picture widened, nothing may be copied from the last one: a letter on its edge, kept there
// only as a copy to where it is, is drawn again (the marker over it goes), and the picture is a
// full repaint's.
TEST_F(IncrementalPaint, AWiderPictureDrawsAgainTheLetterOnItsEdge) {
    start("\\B{\\C(abcdefgh)}");
    const ceq* first = editor->root->first_child;
    myrect pos, ext;
    editor->absolute_boxes(first, pos, ext);
    ASSERT_EQ(pos.left - editor->origin.x, 0) << "the first letter on the picture's left edge";
    const qv::platform::pixel_point at = marker_spot(*editor, first);
    painter.work_bitmap->set_pixel(at.x, at.y, k_marker);
    editor->bounds.set(0, 0, k_width + 40, k_height);
    ASSERT_TRUE(painter.resize_buffers(nullptr));
    ASSERT_NE(painter.paint(), 0);
    EXPECT_NE(painter.work_bitmap->pixel(at.x, at.y), k_marker);
    EXPECT_EQ(picture_difference(*painter.work_bitmap, full_repaint(*editor)), "");
}

// A row's letters are gathered as one stretch four edges at once, with sums that wrap, where their
// numbers are small; a row whose picture lies far from the origin (its corner near the int range's
// end) is left to the rules node by node. Either way its letters away from an edit keep their pixels
// and the picture is a full repaint's.
TEST_F(IncrementalPaint, ARowKeepsItsLettersWhereverItsPictureLies) {
    for (const int corner : {-(1 << 29), 1 << 20, (1 << 28) - k_width, 1 << 28, 1 << 30, INT32_MAX - 2 * k_width}) {
        SCOPED_TRACE(corner);
        start("\\B{\\C(abcdef)\\SP(5)\\C(123)}", corner);
        expect_kept_through(editor->root->first_child, "goto /:3\ntype f");
        if (HasFatalFailure()) return;
        expect_kept_through(qv::test::nth_child(editor->root, 1), "end\nbackspace");
        if (HasFatalFailure()) return;
    }
}

class IncrementalPaintAfterKeys : public IncrementalPaint, public ::testing::WithParamInterface<edit_case> {};

// Nodes an undo puts back have no pixels on screen any more (they were erased when they left),
// wherever their old marks say they were painted: they are drawn again.
TEST_P(IncrementalPaintAfterKeys, EqualsAFullRepaintAfterEveryKey) {
    start(GetParam().content);
    std::istringstream keys(GetParam().keys);
    std::string step, script;
    while (std::getline(keys, step)) {
        script += step + "\n";
        qv::test::run_key_script(*editor, step);
        ASSERT_NE(painter.paint(), 0);
        ASSERT_EQ(picture_difference(*painter.work_bitmap, full_repaint(*editor)), "") << "after the keys\n" << script;
    }
}

// A centred fence moves its content row's baseline to the row's middle once the row is placed. A
// minus typed at the end of that row stands higher on its baseline than the letters: the letters
// must come down to the row's new baseline, as a layout from scratch puts them.
TEST_F(IncrementalPaint, LettersFollowATallerSignIntoACentredFence) {
    start("\\B{\\C(a)\\T(6){\\B{\\C(2)}\\B{\\C(n)\\T(0,2){\\B{\\C(caa)}\\V(3)\\V(4)}}\\V(23)}}");
    qv::test::run_key_script(*editor, "goto /1/1/1/0:3\ntype -");
    ASSERT_NE(painter.paint(), 0);
    const auto [incremental, afresh] = layout_and_layout_afresh();
    EXPECT_EQ(incremental, afresh);
}

// Left scripts are set against their base, the letter after them: typing the letter that completes
// a function name restyles the letters before it, the base among them, and the scripts must be set
// again against its new shape (upright, with its own script weights), as a layout from scratch sets
// them.
TEST_F(IncrementalPaint, LeftScriptsFollowTheirBaseIntoAFunctionName) {
    const edit_case cases[] = {
        {"\\B{\\T(18){\\B{\\C(1)}\\B{\\C(22)}}\\C(R)}", "end\ntype e"},
        {"\\B{\\T(18){\\B{\\S(339)}\\B{\\S(294)}}\\C(R)\\C(2)}", "goto /:2\ntype e"},
        {"\\B{\\C(x)\\T(18){\\B{\\C(1)}\\B{\\C(22)}}\\C(si)}", "end\ntype n"},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.content);
        start(c.content);
        qv::test::run_key_script(*editor, c.keys);
        ASSERT_NE(painter.paint(), 0);
        EXPECT_EQ(picture_difference(*painter.work_bitmap, full_repaint(*editor)), "");
        const auto [incremental, afresh] = layout_and_layout_afresh();
        EXPECT_EQ(incremental, afresh);
    }
}

const edit_case k_edits_back[] = {
    // A selection replaced by a Return, brought back by Undo.
    {"\\B{\\C(abc)\\S(187)\\C(xyz)}", "end\nshift+left\nshift+left\nreturn\nundo"},
    // A selection replaced by typing, brought back by Undo.
    {"\\B{\\C(abc)\\S(187)\\C(xyz)}", "end\nshift+left\nshift+left\ntype 7\nundo"},
    // Deleted nodes brought back by Undo.
    {"\\B{\\C(abc)\\S(187)\\C(xyz)}", "end\nshift+left\nshift+left\ndelete\nundo"},
    // An alignment mark brought back by Undo: it takes no room, so the letter after it stays where
    // it is, and the mark's triangle, drawn first, lies under that letter.
    {"\\B{\\C(x)\\SP(5)\\C(y)&\\C(z)}", "goto /:3\nshift+right\ndelete\nundo"},
    // Italic letters closing up after a Backspace: one is copied, its neighbour (which moved the same
    // way) drawn, and the edges they share must not get two coats.
    {k_seed_contents[2],
     "tab\ntype (\nshift+right\ntype wide\nhome\nshift+left\nup\nright\ntype (\ntype x\ntype (\nundo\n"
     "type x\ntype x\nleft\nleft\ntype (\nbackspace"},
    // A root whose sign the picture's left edge cut moves right: it is drawn, not copied short.
    {k_seed_contents[5],
     "shift+left\nright\nreturn\nleft\ntype +\ntab\ntab\ntype wide\ndelete\ndelete\ntype wide\nup\nundo\n"
     "shift+right\ntype f\ntype f\ndown\ntype a\nhome\ndelete\nhome\nleft\ntype +"},
    // Fence signs drawn again inside a template whose lower lines went out of the picture.
    {k_seed_contents[6],
     "type \\s\ntab\nright\ntype \\s\ntype wide\nshift+left\nredo\nshift+left\nreturn\ntype x\nreturn\n"
     "return\nshift+right\nshift+right\ntype 7"},
    // A template on the picture's top edge, unmoved, next to a space drawn again.
    {k_seed_contents[6],
     "type 7\nup\nshift+tab\nend\nup\ntype =\ntype 7\nend\nredo\nshift+right\nend\ntype a\ntype \\s\nend\n"
     "type f\ntype f\nundo\nredo\nreturn\ntype +\ntype 7\nredo\nup\nhome\ntype \\s\ntype +\ndelete\nreturn\n"
     "backspace\ntype \\s"},
    // A fraction moved along by letters typed before it, over whose new place the last letter's ink
    // reaches: it is drawn again, its numerator copied, and the fraction bar (drawn afresh every
    // paint) drawn over the soft edge the copy brought of it must not give that edge a second coat.
    {"\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(2)\\C(a)}\\B{\\S(291)\\C(b)\\S(379)\\T(11,0){\\B{\\C(b)\\T(17){\\B{"
     "\\C(2)}}\\S(291)\\C(4)\\C(ac)}\\V(0)}}\\V(23)}}",
     "right\ndelete\ntype x\ntype y\ntype a\ntype d\ntype f\nredo\nshift+left\ntype h\nundo\nundo\nundo\nredo\n"
     "redo"},
};
// A box holding a nudged letter (drawn afresh every paint) moves back when the letter typed in the
// other script box is undone: the box is not copied with the nudged letter's old pixels, which the
// letter drawn again would lie over, its soft edges taking a second coat.
const edit_case k_edits_around_nudges[] = {
    {"\\B{\\C(ax)\\T(18){\\B{\\S(339)}\\B{\\C(xs)}}\\C(R)}",
     "goto /2/1:2\nshift+left\nnudge-down\ngoto /2/0:0\ntype g\nundo"},
};
INSTANTIATE_TEST_SUITE_P(EditsAroundNudges, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_edits_around_nudges),
                         [](const auto& info) { return "edit" + std::to_string(info.index); });

// Long rows of italic letters edited in the middle: the stretches of letters before and after the
// edit meet ink going another way next to it, and are taken apart there.
const edit_case k_edits_in_stretches[] = {
    {"\\B{\\C(fffffffffffff)\\SP(5)\\C(fffffffff)}", "goto /:6\ntype wide\nbackspace\nundo\nleft\ntype f\nundo"},
    {"\\B{\\C(fjfjfjfjfjfjfj)}", "goto /:7\ntype (\ntype x\nundo\nundo\nshift+right\nshift+right\ndelete\nundo"},
    // A letter with an accent among plain ones, moved along with them: its accent's ink goes with it.
    {"\\B{\\C(abc)\\C[,,1,,,,,,,](d)\\C(efgh)}", "home\ntype x\ntype y\nundo\nend\ntype z\nbackspace\nhome\ndelete"},
};
INSTANTIATE_TEST_SUITE_P(EditsInStretches, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_edits_in_stretches),
                         [](const auto& info) { return "edit" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(EditsUndone, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_edits_back),
                         [](const auto& info) { return "edit" + std::to_string(info.index); });

// Palette cells put into a long row, where the unchanged letters before and after the insertion
// move as two runs (down, and down and sideways), and into what the cells themselves made.
const char* const k_long_row = "\\B{\\C(abcdefgh)\\SP(5)\\C(ijklmnop)\\SP(5)\\C(qrstuvwx)}";
const edit_case k_palette_insertions[] = {
    // At the start, in the middle and at the end of the row.
    {k_long_row, "home\npalette fraction 0\nundo\nredo"},
    {k_long_row, "goto /:9\npalette fraction 0\ntype 7\nundo\nundo"},
    {k_long_row, "end\npalette fraction 0\nundo"},
    // Into the empty slots a fraction leaves, then a root into its denominator.
    {k_long_row, "goto /:4\npalette fraction 0\npalette lgreek 0\ntab\npalette root 0\ntype 2\nundo\nundo"},
    // Inside a fraction that was there, between its numerator's letters and at its denominator's end.
    {"\\B{\\C(ab)\\T(6){\\B{\\C(cdefg)}\\B{\\C(hi)}\\V(23)}\\C(jklmn)}",
     "goto /2/0:2\npalette fraction 0\nundo\ngoto /2/1:2\npalette fence 0\ntype x\nundo\nundo"},
    // Into a long numerator, centred over a short denominator: the letters after the insertion move
    // along their row while the row itself moves within the fraction, and the keys after it find
    // those letters where the paint noted them.
    {"\\B{\\C(ab)\\T(6){\\B{\\C(cdefghijkl)}\\B{\\C(m)}\\V(23)}\\C(nopqr)}",
     "goto /2/0:3\ntype x\npalette fraction 0\ntype 7\nundo\nundo\ntype y\nundo\nundo"},
    // Over a selection, which the cell takes in.
    {k_long_row,
     "goto /:3\nshift+right\nshift+right\nshift+right\npalette fraction 0\nundo\nshift+left\n"
     "palette root 0\nundo"},
};
// A matrix whose rows stand on their ink bottoms: a letter reaching below the others, typed into a
// cell of the second column, makes that row deeper, so the cells of the first column in that row
// come down while the column (its other rows kept in place) keeps its box. The first column's
// pixels must not be kept as they were.
const char* const k_ink_bottom_matrix =
    "\\B{\\T(47,3,2,2,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}\\B{\\C(e)}}"
    "\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}\\B{\\C(f)}}}}";
const edit_case k_edits_in_matrices[] = {
    {k_ink_bottom_matrix, "goto /0/1/0:1\ntype y\nundo"},
    {k_ink_bottom_matrix, "goto /0/1/1:1\ntype g\ntype j\nundo"},
};
INSTANTIATE_TEST_SUITE_P(EditsInMatrices, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_edits_in_matrices),
                         [](const auto& info) { return "edit" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(PaletteInsertions, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_palette_insertions),
                         [](const auto& info) { return "insertion" + std::to_string(info.index); });

// Clips put in at the caret: two lines in their own size and colour, one part nudged, go into the
// middle of a row, which they split into the clip's lines around its head and tail.
const edit_case k_clip_insertions[] = {
    {"\\B{}", "clip two_lines_nudged_magenta.qvf"},
    {"\\B{\\C(ab)}", "goto /:1\nclip two_lines_nudged_magenta.qvf"},
    {k_long_row, "goto /:9\nclip two_lines_nudged_magenta.qvf\nundo\nredo"},
    {k_seed_contents[1], "end\nclip two_lines_nudged_magenta.qvf\ntype x"},
    // At the window's zooms.
    {"\\B{}", "zoom 200\nclip two_lines_nudged_magenta.qvf"},
    {"\\B{}", "zoom 300\nclip two_lines_nudged_magenta.qvf"},
    // Into a row typed just before, between its letters.
    {"\\B{}", "zoom 300\ntype ab\nleft\nclip two_lines_nudged_magenta.qvf"},
    {"\\B{\\C(ab)}", "zoom 150\ngoto /:1\nclip two_lines_nudged_magenta.qvf"},
};
INSTANTIATE_TEST_SUITE_P(ClipInsertions, IncrementalPaintAfterKeys, ::testing::ValuesIn(k_clip_insertions),
                         [](const auto& info) { return "clip" + std::to_string(info.index); });

// What changes a node's look without changing what it is made of: its style, size, face and font,
// over a part of a long row, and the zoom between edits; each undone and done again. The letters
// around the change keep their pixels or move as runs; the changed ones must not be kept as they were.
const edit_case k_attribute_changes[] = {
    {k_long_row, "goto /:3\nshift+right\nshift+right\nstyle 33\nundo\nredo"},
    {k_long_row, "goto /:9\nshift+right\nshift+right\nshift+right\nsize 1\nundo\nredo\nundo"},
    {k_long_row, "home\nshift+right\nface 3 1\nend\ntype z\nundo\nundo"},
    {k_long_row, "goto /:2\nshift+right\nshift+right\nfont Courier New\nundo\nredo"},
    {k_long_row, "goto /:10\nshift+right\npoint-size 17\nundo"},
    // The zoom between edits: the next edit paints over a picture at another scale.
    {k_long_row, "goto /:6\ntype x\nzoom 200\nbackspace\nzoom 100\ntype y\nundo\nundo"},
    {k_long_row, "goto /:3\nshift+right\nsize 1\nzoom 150\nundo\nzoom 100\nredo"},
};
class IncrementalPaintAfterChanges : public IncrementalPaint, public ::testing::WithParamInterface<edit_case> {};

// Every step takes effect (a change the editor refused would leave nothing to compare), and each
// picture painted after it is a full repaint's.
TEST_P(IncrementalPaintAfterChanges, EqualsAFullRepaintAfterEveryChange) {
    start(GetParam().content);
    std::istringstream keys(GetParam().keys);
    std::string step, script, error;
    while (std::getline(keys, step)) {
        script += step + "\n";
        ASSERT_TRUE(qv::test::run_key_step(*editor, step, error)) << step << ": " << error;
        ASSERT_NE(painter.paint(), 0);
        ASSERT_EQ(picture_difference(*painter.work_bitmap, full_repaint(*editor)), "") << "after the keys\n" << script;
    }
}
INSTANTIATE_TEST_SUITE_P(AttributeChanges, IncrementalPaintAfterChanges, ::testing::ValuesIn(k_attribute_changes),
                         [](const auto& info) { return "change" + std::to_string(info.index); });

// After a clip the tree is laid out as a layout from scratch lays it out: the clip's lines, in
// their own size, placed one under the other and each along its row (not left where the reader
// made them).
TEST_F(IncrementalPaint, AClipIsLaidOutAsALayoutFromScratchLaysItOut) {
    for (const edit_case& c : k_clip_insertions) {
        SCOPED_TRACE(c.keys);
        start(c.content);
        qv::test::run_key_script(*editor, c.keys);
        ASSERT_NE(painter.paint(), 0);
        const auto [incremental, afresh] = layout_and_layout_afresh();
        EXPECT_EQ(incremental, afresh);
    }
}

// A space that also strokes a long red line to its right, across the nodes after it: ink far out
// of its box, which no estimate of where a node draws foresees.
class space_with_long_stroke : public celem_space {
public:
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override {
        celem_space::draw(dc, painter, node);
        constexpr int k_stroke_length = 80;
        const int y = (node->box.top + node->box.bottom) / 2;
        qv::platform::scoped_pen red(*dc, qv::platform::pen{qv::platform::pen_style::solid, 2, rgb_color{230, 0, 0}});
        dc->move_to({node->box.left, y});
        dc->line_to({node->box.left + k_stroke_length, y});
    }
};

// The letters after a space typed move right and are copied before anything is drawn; the new space
// then strokes over them. In a full repaint the letters come after the space and lie over its
// stroke: the incremental picture must too, whatever the painter expected the space to draw.
TEST_F(IncrementalPaint, InkDrawnUnderLettersCopiedAheadLiesUnderThem) {
    const space_with_long_stroke stroking;
    const ceqn_element* plain = ceqn_element_for_kind(ceq_kind_space);
    ceqn_register_kind_element(ceq_kind_space, &stroking);
    start("\\B{\\C(abcdefghij)}");
    qv::test::run_key_script(*editor, "goto /:1\ntype \\s");
    const bool painted = painter.paint() != 0;
    const bitmap incremental = copy_of(*painter.work_bitmap);
    const bitmap full = full_repaint(*editor);
    ceqn_register_kind_element(ceq_kind_space, plain);
    ASSERT_TRUE(painted);
    ASSERT_EQ(content(), "{\\B{\\C(a)\\SP(5)\\C(bcdefghij)}}") << "the space typed";
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) differing += incremental.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

class IncrementalPaintAfterRandomEdits : public IncrementalPaint,
                                         public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(IncrementalPaintAfterRandomEdits, EqualsAFullRepaintAfterEveryKey) {
    const auto [content, run] = GetParam();
    start(content);
    // The keys are printed on a mismatch, so that they can be replayed as a key script.
    std::mt19937 random(static_cast<std::uint32_t>(run) * 7919u +
                        static_cast<std::uint32_t>(std::string(content).size()));
    std::string script;
    for (int i = 0; i < 40; ++i) {
        const std::string step = k_steps[random() % std::size(k_steps)];
        script += step + "\n";
        qv::test::run_key_script(*editor, step);
        ASSERT_NE(painter.paint(), 0);
        const bitmap incremental = copy_of(*painter.work_bitmap);
        ASSERT_EQ(picture_difference(incremental, full_repaint(*editor)), "") << "after the keys\n" << script;
        ASSERT_EQ(picture_difference(qv::test::previous_picture_caught_up(painter), incremental), "")
            << "previous picture, after the keys\n"
            << script;
    }
}

// A palette cell inserted where the caret is, then undone: a fraction or a root makes its row
// taller, so every node of the row moves (those after the caret sideways too) and runs of them are
// copied.
const char* const k_caret_places[] = {"home", "home\nright", "end", "end\nleft\nleft"};
const char* const k_palette_cells[] = {"palette fraction 0", "palette root 0", "palette fence 0", "palette lgreek 0"};

class IncrementalPaintAfterPaletteCells
    : public IncrementalPaint,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*, const char*>> {};

TEST_P(IncrementalPaintAfterPaletteCells, EqualsAFullRepaintAfterInsertingAndUndoing) {
    const auto [content_text, place, cell] = GetParam();
    start(content_text);
    const auto step_and_compare = [&](const char* step) {
        qv::test::run_key_script(*editor, step);
        ASSERT_NE(painter.paint(), 0);
        const bitmap incremental = copy_of(*painter.work_bitmap);
        ASSERT_EQ(picture_difference(incremental, full_repaint(*editor)), "") << "after " << step;
        ASSERT_EQ(picture_difference(qv::test::previous_picture_caught_up(painter), incremental), "")
            << "previous picture, after " << step;
    };
    step_and_compare(place);
    const std::string before = content();
    step_and_compare(cell);
    EXPECT_NE(content(), before) << "the cell inserted";
    step_and_compare("undo");
    EXPECT_EQ(content(), before) << "the insertion undone";
}

INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalPaintAfterPaletteCells,
                         ::testing::Combine(::testing::ValuesIn(k_seed_contents), ::testing::ValuesIn(k_caret_places),
                                            ::testing::ValuesIn(k_palette_cells)),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalPaintAfterRandomEdits,
                         ::testing::Combine(::testing::ValuesIn(k_seed_contents), ::testing::Range(1, 7)),
                         [](const auto& info) {
                             return "seed" + std::to_string(info.index / 6) + "_run" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
