/*
 * Checks color_naming, the editable form of a colour. The tests cover the values in each mode, how
 * they convert when the mode changes, automatic names, the web colour list, and conversion to and
 * from color_unit_t records. Each test starts from rgb(), which fills the three RGB values of a
 * fresh color_naming_new. It then calls the free functions in sequence and reads the values array
 * and fields back.
 */
#include "app/commands/color_naming.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace qv::app;

// Copies only the first n values, since how many count depends on the mode: three for RGB and web,
// four for CMYK, two for grey.
std::vector<unsigned> values_of(const color_naming& s, int n) { return {s.values, s.values + n}; }

color_naming rgb(unsigned r, unsigned g, unsigned b) {
    color_naming s = color_naming_new();
    s.values[0] = r;
    s.values[1] = g;
    s.values[2] = b;
    return s;
}

// Switching modes shows the same colour in the other mode's values, and back.
TEST(ColorNaming, ModeChangesConvertTheValues) {
    struct mode_case {
        unsigned r, g, b;
        int mode;
        std::vector<unsigned> shown;
    };
    // Example in CMYK for 0,51,255: cyan 100, magenta 100 × (1 − 51/255) = 80, yellow 0, black 0.
    // Red in grey has brightness 0.30 × 255 = 76.5 out of 255, which is 30%, so black is 70.
    const mode_case cases[] = {
        {255, 0, 0, color_mode_cmyk, {0, 100, 100, 0}},
        {0, 0, 0, color_mode_cmyk, {0, 0, 0, 100}},
        {255, 255, 255, color_mode_cmyk, {0, 0, 0, 0}},
        {0, 51, 255, color_mode_cmyk, {100, 80, 0, 0}},
        // Grey: black, then brightness = 0.30 R + 0.59 G + 0.11 B.
        {255, 0, 0, color_mode_gray, {70, 30}},
        {255, 255, 255, color_mode_gray, {0, 100}},
        {0, 255, 255, color_mode_web, {0, 255, 255}},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << " mode " << c.mode);
        color_naming s = rgb(c.r, c.g, c.b);
        change_color_mode(s, c.mode);
        EXPECT_EQ(values_of(s, static_cast<int>(c.shown.size())), c.shown);
        // Only the CMYK cases are converted back, and the RGB values must come back exactly
        // through the percentages.
        if (c.mode == color_mode_cmyk) {
            change_color_mode(s, color_mode_rgb);
            EXPECT_EQ(values_of(s, 3), (std::vector<unsigned>{c.r, c.g, c.b}));
        }
    }
}

TEST(ColorNaming, RecordsComeAndGoScaled) {
    color_naming s = rgb(255, 0, 0);
    change_color_mode(s, color_mode_cmyk);
    s.name = "Signal";
    set_spot(s, 1);
    s.overprint = 2;
    color_unit_t record{};
    record.id = 140;
    record.percent = 1.0f;
    // color_naming_to_record keeps the record's id and writes the rest. Spot 1 is stored as flag 2
    // and overprint 2 as option 3.
    color_naming_to_record(s, record);
    EXPECT_EQ(record.id, 140);
    EXPECT_STREQ(record.name, "Signal");
    EXPECT_EQ(record.space, color_space_cmyk);
    EXPECT_EQ(record.flag, 2);
    EXPECT_EQ(record.option, 3);
    // CMYK percentages scale to 16 bits, so 100% becomes 65535.
    EXPECT_EQ(std::vector<int>(record.components, record.components + 4), (std::vector<int>{0, 65535, 65535, 0}));
    EXPECT_EQ(record.rgb, 0x0000FFu);  // red in the low byte

    // Reading the record back restores the mode, both designations and the percentages as they
    // were set.
    const color_naming again = color_naming_of(record);
    EXPECT_EQ(again.mode, color_mode_cmyk);
    EXPECT_EQ(again.spot, 1);
    EXPECT_EQ(again.overprint, 2);
    EXPECT_EQ(values_of(again, 4), (std::vector<unsigned>{0, 100, 100, 0}));

    // Grey keeps no designation; its value is the black percentage.
    color_naming grey = rgb(0, 0, 0);
    change_color_mode(grey, color_mode_gray);
    // A black value of 25 sets the brightness in values[1] to 75.
    ASSERT_TRUE(set_color_value(grey, 0, 25));
    EXPECT_EQ(grey.values[1], 75u);
    color_naming_to_record(grey, record);
    EXPECT_EQ(record.flag, 0);
    // Grey stores brightness: 75% of 65535 is 49151, and 75% of 255 is 191, which is 0xBF in each
    // byte of rgb.
    EXPECT_EQ(record.components[0], 49151);
    EXPECT_EQ(record.rgb, 0xBFBFBFu);
}

TEST(ColorNaming, ValuesAboveTheModesLimitAreRefused) {
    color_naming s = rgb(10, 20, 30);
    // 300 is above RGB's limit of 255, and the refused value leaves all three values as they were.
    EXPECT_FALSE(set_color_value(s, 0, 300));
    EXPECT_EQ(values_of(s, 3), (std::vector<unsigned>{10, 20, 30}));
    EXPECT_TRUE(set_color_value(s, 0, 255));
    change_color_mode(s, color_mode_cmyk);
    // In CMYK the limit is 100.
    EXPECT_FALSE(set_color_value(s, 3, 101));
    EXPECT_TRUE(set_color_value(s, 3, 100));
}

TEST(ColorNaming, AutomaticNamesFollowTheValuesAndGiveBackTheTypedName) {
    color_naming s = rgb(255, 0, 0);
    s.name = "Mine";
    // With automatic naming on, the name is rebuilt from the values and the mode, and "SPOT" is
    // added while the colour is a spot colour. Grey drops the designation, and red becomes
    // "Gray=70" from its 70% black. Turning automatic naming off brings back the typed name.
    set_auto_name(s, true);
    EXPECT_EQ(s.name, "R=255 G=0 B=0");
    set_spot(s, 1);
    EXPECT_EQ(s.name, "SPOT R=255 G=0 B=0");
    change_color_mode(s, color_mode_cmyk);
    EXPECT_EQ(s.name, "SPOT C=0 M=100 Y=100 K=0");
    change_color_mode(s, color_mode_web);
    EXPECT_EQ(s.name, "SPOT Web #FF0000");
    change_color_mode(s, color_mode_gray);
    EXPECT_EQ(s.name, "Gray=70");
    set_auto_name(s, false);
    EXPECT_EQ(s.name, "Mine");
}

TEST(ColorNaming, TheWebListNamesTheColourAndItsTwin) {
    const auto list = web_colors();
    // 147 entries numbered from 1, each with its own name. web_index holds that number, so its
    // entry is list[web_index - 1], and 0 stands for a custom colour.
    ASSERT_EQ(list.size(), 147u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].number, static_cast<int>(i) + 1);
        names.insert(list[i].name);
    }
    EXPECT_EQ(names.size(), 147u);
    EXPECT_EQ(list.front().name, "AliceBlue");
    EXPECT_EQ(list.back().name, "YellowGreen");

    color_naming s = rgb(0, 0, 0);
    change_color_mode(s, color_mode_web);
    ASSERT_TRUE(set_color_value(s, 1, 255));
    ASSERT_TRUE(set_color_value(s, 2, 255));
    EXPECT_EQ(list[s.web_index - 1].name, "Aqua");
    // The note names both entries that share a value, split over two lines. A value without such a
    // twin gets an empty note.
    EXPECT_EQ(web_color_note(0, 255, 255), "(Aqua =\n Cyan)");
    EXPECT_EQ(web_color_note(255, 0, 0), "");
    // Cyan picked by the user stays Cyan.
    int cyan = 0;
    for (const web_color& c : list) {
        if (c.name == "Cyan") cyan = c.number;
    }
    // Picking by number keeps the chosen entry, even though Aqua has the same values and comes
    // first.
    pick_web_color(s, cyan);
    EXPECT_EQ(s.web_index, cyan);
    // A value with no name is the custom entry.
    ASSERT_TRUE(set_color_value(s, 0, 1));
    EXPECT_EQ(s.web_index, 0);
}

}  // namespace
