// The size bar's texts: the equation's width, height and baseline and its picture margins in each
// unit of the bar's list, picas as whole picas and points.
#include "app/commands/size_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/document/quorvelix_doc.h"
#include "core/base/cunit.h"
#include "support/key_script.h"
#include "support/scripted_ui.h"

namespace {

using namespace qv::app;

// Entries 0 to 4 of the bar's list give points, Q, millimetres, inches and picas in that order;
// any entry outside that range falls back to points.
TEST(SizeBar, ListEntriesAreTheUnitsFromPointsOn) {
    const int units[] = {cunit::unit_point, cunit::unit_q, cunit::unit_mm, cunit::unit_inch, cunit::unit_pica};
    for (int entry = 0; entry < 5; ++entry) EXPECT_EQ(size_bar_unit(entry), units[entry]) << entry;
    EXPECT_EQ(size_bar_unit(-1), cunit::unit_point);
    EXPECT_EQ(size_bar_unit(5), cunit::unit_point);
}

// Trailing zeros are dropped, so 12 pt shows "12" and 72 pt at three decimals shows "1". Picas
// round to whole points first: 42.4 becomes 42, which is 3p6, and 42.6 becomes 43, which is 3p7. A
// negative length puts the sign before the whole split, so -18 shows "-1p6".
TEST(SizeBar, LengthsInEveryUnit) {
    struct length {
        float points;
        int unit;
        int decimals;
        const char* text;
    };
    const length cases[] = {
        {12, cunit::unit_point, 2, "12"},
        {12, cunit::unit_q, 2, "16.93"},
        {12, cunit::unit_mm, 2, "4.23"},
        {12, cunit::unit_mm, 3, "4.233"},
        {12, cunit::unit_inch, 2, "0.17"},
        {72, cunit::unit_inch, 3, "1"},
        {10.125f, cunit::unit_point, 2, "10.13"},
        // Picas: whole points, "picas p points".
        {42.4f, cunit::unit_pica, 2, "3p6"},
        {42.6f, cunit::unit_pica, 2, "3p7"},
        {12, cunit::unit_pica, 3, "1p0"},
        {5, cunit::unit_pica, 3, "0p5"},
        {0, cunit::unit_pica, 2, "0p0"},
        {-18, cunit::unit_pica, 3, "-1p6"},
        // A length that is no number shows nothing rather than a made-up value.
        {std::numeric_limits<float>::infinity(), cunit::unit_point, 2, ""},
        {std::numeric_limits<float>::quiet_NaN(), cunit::unit_pica, 2, ""},
    };
    for (const length& c : cases) {
        EXPECT_EQ(size_bar_text(c.points, c.unit, c.decimals, 12.0f), c.text) << c.points << " pt, unit " << c.unit;
    }
}

// The members are declared in this order so that the scripted services are installed before the
// document is built and removed only after it is destroyed.
class SizeBarDocument : public ::testing::Test {
protected:
    qv::test::scripted_ui_services ui_services;
    qv::platform::scoped_ui_services installed{ui_services};
    CQuorvelixDoc doc;
};

TEST_F(SizeBarDocument, TheFieldsFollowTheUnit) {
    // Without a document every text is left at its default.
    EXPECT_EQ(size_bar_texts_of(nullptr, cunit::unit_point), size_bar_texts{});
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x+y)}}", error)) << error;
    doc.invalidate_node_forced(doc.root);
    const size_bar_texts points = size_bar_texts_of(&doc, cunit::unit_point);
    for (const std::string& text : points) EXPECT_FALSE(text.empty());
    const double width = std::stod(points[0]);
    const double height = std::stod(points[1]);
    EXPECT_GT(width, 5.0);
    EXPECT_GT(height, 5.0);
    // Field 2 is the baseline. It must be positive and no greater than the height in field 1.
    EXPECT_GT(std::stod(points[2]), 0.0);
    EXPECT_LE(std::stod(points[2]), height);
    // The same lengths in the other units.
    const size_bar_texts mm = size_bar_texts_of(&doc, cunit::unit_mm);
    EXPECT_NEAR(std::stod(mm[0]), width / 2.834646, 0.01);
    const size_bar_texts inch = size_bar_texts_of(&doc, cunit::unit_inch);
    EXPECT_NEAR(std::stod(inch[1]), height / 72.0, 0.01);
    const size_bar_texts q = size_bar_texts_of(&doc, cunit::unit_q);
    EXPECT_NEAR(std::stod(q[0]), width / 0.708661, 0.01);
    const size_bar_texts pica = size_bar_texts_of(&doc, cunit::unit_pica);
    // The pica text is checked against the width rounded half up to whole points, then split into
    // twelves.
    const int whole = static_cast<int>(std::floor(width + 0.5));
    EXPECT_EQ(pica[0], std::to_string(whole / 12) + "p" + std::to_string(whole % 12));
    // The margins are the picture margins' settings.
    for (int i = 0; i < 4; ++i) {
        // Settings 57 to 60 are set to 6, 12, 18 and 24 pt. They come back in order as fields 3 to
        // 6.
        cunit* margin = doc.spacing_unit(57 + i);
        ASSERT_NE(margin, nullptr);
        *margin = cunit(cunit::unit_point, 6.0f * (i + 1));
    }
    const size_bar_texts margins = size_bar_texts_of(&doc, cunit::unit_point);
    EXPECT_EQ(margins[3], "6");
    EXPECT_EQ(margins[4], "12");
    EXPECT_EQ(margins[5], "18");
    EXPECT_EQ(margins[6], "24");
    // In picas, 6 pt is "0p6" and 24 pt is "2p0".
    const size_bar_texts margins_pica = size_bar_texts_of(&doc, cunit::unit_pica);
    EXPECT_EQ(margins_pica[3], "0p6");
    EXPECT_EQ(margins_pica[6], "2p0");
    // In millimetres, 18 / 2.834646 = 6.35.
    EXPECT_EQ(size_bar_texts_of(&doc, cunit::unit_mm)[5], "6.35");
}

}  // namespace
