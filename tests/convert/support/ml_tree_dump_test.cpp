// The test dumper of converter trees: one line per node with its class, fields and own formatting.
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/accents/ml_wide.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_phantom.h"
#include "convert/tree/boxes/ml_slot.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_comment.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one tree that holds nearly every node class. Each expected line checks how the dumper
// prints that class's own fields, and the indentation checks the nesting depth.
TEST(MlTreeDump, EveryNodeClassWithItsFieldsAndFormatting) {
    CMlTopEquation root;
    root.attribute.present = true;
    // The size is printed with its unit appended, as "size=10.5pt".
    root.attribute.size = 10.5;
    root.attribute.size_unit = "pt";
    root.attribute.face = 1;
    // The three arguments come back as lines=2 vertical=1 horizontal=2, and each line dumps as a
    // CMlBox.
    CMlMultiLine* pile = root.AddChild(std::make_unique<CMlMultiLine>(2, 1, 2));
    pile->has_alignment_mark = true;
    auto* line = static_cast<CMlTemplate*>(pile->GetLine(0));
    // The text holds a quote, a backslash and the two UTF-8 bytes of é. The dump escapes the quote
    // and backslash and prints each non-ASCII byte as \xHH.
    CMlCharacter* word = line->AddChild(std::make_unique<CMlCharacter>("a\"b\\\xC3\xA9", 1, 4));
    word->attribute.present = true;
    word->attribute.nudge_x = 22;
    word->attribute.nudge_y = -11;
    // Printed in hex as "#336699"; nudge_x and nudge_y are joined as "nudge=22,-11".
    word->attribute.color = 0x336699;
    word->attribute.color_index = 129;
    word->attribute.font_name = "Times";
    word->attribute.font_number = 3;
    word->attribute.style = 33;
    line->AddChild(std::make_unique<CMlSymbol>(401, 5));
    // Dumps as "U+00E9", padded to four hex digits.
    line->AddChild(std::make_unique<CMlUnicode>(0xE9, 0));
    line->AddChild(std::make_unique<CMlSpace>(6));
    line->AddChild(std::make_unique<CMlAlign>());
    line->AddChild(std::make_unique<CMlComment>("note"));
    auto* second = static_cast<CMlTemplate*>(pile->GetLine(1));
    // Dumps as "code=59" with an empty CMlBox child, even though the test adds none.
    second->AddChild(std::make_unique<CMlSlot>(59));
    second->AddChild(std::make_unique<CMlPhantom>());
    // Only the text is printed for a character with class and variant 0 and no attribute present.
    second->AddChild(std::make_unique<CMlTempBox>(6))->box->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
    // The -1 given here appears in the dump as "strike=36".
    second->AddChild(std::make_unique<CMlThrough>(-1, 17));
    // Each cell gets its own line, one level deeper than the matrix, followed by its box.
    second->AddChild(std::make_unique<CMlMatrix>(1, 1, 0, 1));
    // The dumper has no class name for a bare CMlBase, so it prints "node kind=" followed by the
    // kind code.
    second->AddChild(std::make_unique<CMlBase>(CML_KIND_FRACTION));
    EXPECT_EQ(ml_dump_tree(root),
              "CMlTopEquation {size=10.5pt face=1}\n"
              "  CMlMultiLine lines=2 vertical=1 horizontal=2 mark\n"
              "    CMlBox\n"
              "      CMlCharacter \"a\\\"b\\\\\\xC3\\xA9\" class=1 variant=4 {nudge=22,-11 "
              "color=#336699 color_index=129 font=\"Times\" font_number=3 style=33}\n"
              "      CMlSymbol 401 variant=5\n"
              "      CMlUnicode U+00E9\n"
              "      CMlSpace 6 width=\"1em\"\n"
              "      CMlAlign\n"
              "      CMlComment \"note\"\n"
              "    CMlBox\n"
              "      CMlSlot code=59\n"
              "        CMlBox\n"
              "      CMlPhantom\n"
              "      CMlTempBox frame=6\n"
              "        CMlBox\n"
              "          CMlCharacter \"x\"\n"
              "      CMlThrough strike=36 variation=17\n"
              "        CMlBox\n"
              "      CMlMatrix 1x1 vertical=0 horizontal=1\n"
              "        cell 0,0 horizontal=1 vertical=0\n"
              "          CMlBox\n"
              "      node kind=12\n");
}

// The number of child boxes differs by node: fraction kind 13 shows one and kind 6 two, while the
// upper-lower node shows two.
TEST(MlTreeDump, FractionAndAccentNodes) {
    CMlBox row;
    row.AddChild(std::make_unique<CMlFraction>(13, -1));
    row.AddChild(std::make_unique<CMlFraction>(6, 25));
    row.AddChild(std::make_unique<CMlAccent>(2, 12, -1));
    row.AddChild(std::make_unique<CMlWide>(525));
    row.AddChild(std::make_unique<CMlUpperLowerHorizontal>(4, 16));
    EXPECT_EQ(ml_dump_tree(row),
              "CMlBox\n"
              "  CMlFraction kind=13 bar=-1\n"
              "    CMlBox\n"
              "  CMlFraction kind=6 bar=25\n"
              "    CMlBox\n"
              "    CMlBox\n"
              "  CMlAccent kind=2 code=12 template=-1\n"
              "    CMlBox\n"
              "  CMlWide symbol=525\n"
              "    CMlBox\n"
              "  CMlUpperLowerHorizontal placement=4 code=16\n"
              "    CMlBox\n"
              "    CMlBox\n");
}

// An attribute that is not present prints nothing, and one present but unchanged prints "{}".
// Changing only the unit is enough to show the size, with a new attribute's size of -1.
TEST(MlTreeDump, AttributesShowOnlyWhatDiffersFromANewOne) {
    CMlAttribute attribute;
    EXPECT_EQ(ml_dump_attribute(attribute), "");
    attribute.present = true;
    EXPECT_EQ(ml_dump_attribute(attribute), "{}");
    attribute.size_unit = "%";
    EXPECT_EQ(ml_dump_attribute(attribute), "{size=-1%}");
}

}  // namespace
