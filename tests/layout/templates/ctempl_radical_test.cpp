// Radicals: the items of the four codes written, read and written again; the position they always
// write; size levels; where the index goes; layouts that settle on the first pass.
#include "layout/templates/roots/ctempl_radical.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/cunit.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/qvf_test_support.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "platform/system/system.h"

namespace {

using namespace qvf_test;

// Wraps one item as the only child of the content box in a minimal document whose information
// block names version 5.6.0 and whose setting block is empty, so that each test can supply only
// the item.
std::string with_content(const std::string& box) {
    return "\\INFORMATION{\\VERSION(5,6,0)}\\SETTING{}\\CONTENT{\\B{" + box + "}}";
}

// Cuts the written text down to its content block so that a failure message shows the item and not
// the header; it gives an empty string when no content block was written.
std::string content_of(const std::string& written) {
    const std::size_t at = written.find("\\CONTENT");
    return at == std::string::npos ? std::string() : written.substr(at);
}

class RadicalText : public QvfFixture {};

TEST_F(RadicalText, EachCodeIsWrittenReadAndWrittenAgainByteIdentical) {
    struct row {
        std::string read;
        std::string written;
    };
    // Each row pairs the text read with the text expected back; in the second row the extra
    // parameter 9 is dropped when written.
    const std::vector<row> rows = {
        {"\\T(11,0){\\B{\\C(x)}\\V(0)}", "\\T(11,0){\\B{\\C(x)}\\V(0)}"},
        {"\\T(11,2,9){\\B{}\\V(0)}", "\\T(11,2){\\B{}\\V(0)}"},
        {"\\T(12,1){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}", "\\T(12,1){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}"},
        {"\\T(61,0){\\B{\\C(w)}\\V(62)}", "\\T(61,0){\\B{\\C(w)}\\V(62)}"},
        {"\\T(62,2){\\B{\\C(w)}\\B{\\C(n)}\\V(62)}", "\\T(62,2){\\B{\\C(w)}\\B{\\C(n)}\\V(62)}"},
        {"\\T(12,0){\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{}\\V(0)}",
         "\\T(12,0){\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{}\\V(0)}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.read);
        const std::string once = round_trip(with_content(r.read));
        // Searches for the item wrapped in its box anywhere in the output, so the test does not
        // depend on how the header is written back.
        EXPECT_NE(once.find("\\B{" + r.written + "}"), std::string::npos) << content_of(once);
        // Reading and writing the first output again must change nothing.
        EXPECT_EQ(round_trip(once), once);
    }
}

TEST_F(RadicalText, MalformedItemsFailWithCode2) {
    // Each item breaks one rule: a missing second parameter, a box too many or too few, a missing
    // sign, a character or no brace where a box belongs, or one sign too many.
    for (const char* item :
         {"\\T(11){\\B{\\C(x)}\\V(0)}", "\\T(61){\\B{}\\V(62)}", "\\T(12,0){\\B{}\\V(0)}", "\\T(11,0){\\B{}}",
          "\\T(11,0){\\C(x)\\V(0)}", "\\T(11,0)\\B{}\\V(0)", "\\T(62,0){\\B{}\\B{}\\V(62)\\V(62)}"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(failure_of(with_content(item)), fail_malformed_qvf);
    }
}

TEST_F(RadicalText, ANewRadicalWritesItsPosition) {
    ceqn eqn;
    // Factory-made nodes have had nothing read into them, yet the expected text still carries the
    // position parameter 0.
    for (auto [node, want] : {std::pair<ceq*, const char*>{ctempl_sqrt::new_node(), "\\T(11,0){\\B{}\\V(0)}"},
                              {ctempl_rroot_of::new_node(), "\\T(62,0){\\B{}\\B{}\\V(62)}"}}) {
        ceq* root = ceq_new_box(0, 0);
        // The node is hung under a throwaway box so that write_children writes it as a child;
        // freeing that box also frees the node.
        ceq_set_children(root, node);
        mystring out;
        ceqn_export_mgr::write_children(&eqn, &out, root);
        EXPECT_EQ(text_of(out), want);
        ceq_free_tree(root);
    }
}

class RadicalLayout : public layout_test::fixture {
protected:
    // Replaces the fixture's equation root with the parsed document, freeing the old tree first,
    // and returns the template, which is the content box's first child.
    ceq* read(const std::string& item) {
        const std::string text = with_content(item);
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* r = reader.read(&in, 0);
        EXPECT_NE(r, nullptr) << "failure " << reader.failure;
        ceq_free_tree(eqn->root);
        eqn->set_root(r);
        return r->first_child;
    }
    std::string dump() { return ceqn_layout_dump(eqn->root); }
};

TEST_F(RadicalLayout, SizeLevelsReachTheRadicandTheIndexAndTheSign) {
    ceq* node = ctempl_root_of::new_node();
    ctempl_root_of::instance.set_size_level(node, 0);
    node->size_level = 0;
    // After the template's own level is reset to 0, applying level 3 must reach the radicand and
    // the sign unchanged and the index at the script level of 3.
    ceq_apply_size_level(node, 3);
    EXPECT_EQ(node->first_child->size_level, 3);
    EXPECT_EQ(node->first_child->next->size_level, script_size_level(3));
    EXPECT_EQ(node->first_child->next->next->size_level, 3);
    ceq_free_tree(node);
}

TEST_F(RadicalLayout, AFirstLayoutIsTheSettledOne) {
    // The tail's width grows with the radical's height; taken from the previous layout's height,
    // a first layout (height 0) would set the index elsewhere than every later one.
    for (const char* item : {"\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}", "\\T(62,1){\\B{\\C(x)}\\B{\\C(3)}\\V(62)}",
                             "\\T(12,2){\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}}\\B{\\C(n)}\\V(0)}",
                             "\\T(11,1){\\B{\\C(y)}\\V(0)}", "\\T(61,2){\\B{}\\V(62)}"}) {
        SCOPED_TRACE(item);
        read(item);
        // A forced layout followed by a second forced layout, and then an incremental one after
        // the radicand is marked dirty, must all produce the same dump.
        eqn->invalidate_node_forced(eqn->root);
        const std::string first = dump();
        eqn->invalidate_node_forced(eqn->root);
        EXPECT_EQ(dump(), first);
        eqn->mark_dirty_upwards(eqn->root->first_child->first_child);
        eqn->invalidate_node(eqn->root);
        EXPECT_EQ(dump(), first);
    }
}

TEST_F(RadicalLayout, TheIndexEndsShortOfTheTailOrPushesTheRadicalRight) {
    // A one-character index stays left of the sign, while the six-character one is wide enough to
    // push the sign and radicand to the right.
    for (const char* index : {"3", "abcdef"}) {
        SCOPED_TRACE(index);
        ceq* node = read(std::string("\\T(12,0){\\B{\\C(x)}\\B{\\C(") + index + ")}\\V(0)}");
        eqn->invalidate_node_forced(eqn->root);
        const ceq* radicand = node->first_child;
        const ceq* ix = radicand->next;
        const ceq* sign = ix->next;
        // Whichever moved, the leftmost child starts at the template's left edge.
        EXPECT_EQ(std::min(ix->box.left, sign->box.left), 0);
        // The template itself also starts at the left edge, at 0.
        EXPECT_EQ(node->box.left, 0);
        // The index's ink stands over the sign's top part, clear of the radicand's baseline.
        EXPECT_LT(ix->box.top + ix->extent.bottom, sign->box.top + sign->baseline);
    }
}

TEST_F(RadicalLayout, WithoutATailTheIndexGapIsNotScaled) {
    // Tail widths of 0 leave nothing to scale the horizontal gap by: it stays as set.
    eqn->spacings[spacing_radical_tail_end_width].value = 0.0f;
    // With both tail widths set to 0, the index gap must come out as the plain 10 percent spacing.
    eqn->spacings[spacing_radical_tail_width].value = 0.0f;
    eqn->spacings[spacing_script_horizontal_gap] = cunit(cunit::unit_percent, 10.0f);
    ceq* node = read("\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}");
    eqn->invalidate_node_forced(eqn->root);
    const ceq* ix = node->first_child->next;
    const ceq* sign = ix->next;
    const int hgap =
        qv::platform::round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_script_horizontal_gap], 12.0f));
    EXPECT_EQ(hgap, 38);
    EXPECT_EQ(ix->box.left, 0);
    // The index sits at 0, and the sign begins exactly one index width plus that gap to its right.
    EXPECT_EQ(sign->box.left, ix->box.width() + hgap);
}

}  // namespace
