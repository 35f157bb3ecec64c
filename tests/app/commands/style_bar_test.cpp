/*
 * Checks the style bar's helpers table by table. It covers the text a size takes in the size box
 * for each measuring unit, the preset size list per unit and the value given for an index outside
 * it, and the style codes and pane texts a style index yields. It also covers the font box's shown
 * name, the zoom presets and the commands behind the style box entries. Each test feeds rows of
 * inputs to one helper and compares the exact result, so the rows also serve as worked examples of
 * the conversions. No test shares state with another.
 */
#include "app/commands/style_bar.h"

#include <gtest/gtest.h>

#include "app/commands/command_ids.h"
#include "core/base/cunit.h"

namespace {

using namespace qv::app;

// The size box's text for a size in points, per unit (base size 12 pt).
TEST(StyleBar, SizeTextsPerUnit) {
    // One row: a size in points, the unit to show it in, whether picas must be plain decimals, and
    // the exact text expected. A size of 0 stands for a size that differs across the selection and
    // must give an empty box.
    struct size_case {
        float points;
        int unit;
        bool plain_picas;
        const char* text;
    };
    // The metric rows follow from 72 points to the inch and 25.4 mm to the inch: 12 × 25.4 / 72 =
    // 4.2333, shown to three decimals as 4.233 mm. The q text is four times the millimetre figure
    // (16.933). In picas, 12 points make one pica, so 18 points read 1p6, and 12.5 points, not
    // whole, fall back to 1.042 pc.
    const size_case cases[] = {
        {12, cunit::unit_point, false, "12 pt"},
        {10.5f, cunit::unit_point, false, "10.5 pt"},
        {9.25f, cunit::unit_point, false, "9.25 pt"},
        {12, cunit::unit_q, false, "16.933 q"},
        {12, cunit::unit_mm, false, "4.233 mm"},
        {14.17325f, cunit::unit_mm, false, "5 mm"},
        {12, cunit::unit_inch, false, "0.167 in"},
        {18, cunit::unit_inch, false, "0.25 in"},
        // Picas in the pica-and-point form where whole points make it exact.
        {12, cunit::unit_pica, false, "1p0"},
        {18, cunit::unit_pica, false, "1p6"},
        {13, cunit::unit_pica, false, "1p1"},
        {12.5f, cunit::unit_pica, false, "1.042 pc"},
        // The single-window frame's form: always decimal picas.
        {18, cunit::unit_pica, true, "1.5 pc"},
        {12, cunit::unit_pica, true, "1 pc"},
        // Not uniform over the selection: the box is empty.
        {0, cunit::unit_point, false, ""},
        {0, cunit::unit_pica, false, ""},
    };
    // The base size 12 is passed for every row. The streamed points and unit name the failing row.
    for (const size_case& c : cases) {
        EXPECT_EQ(point_size_text(c.points, c.unit, 12.0f, c.plain_picas), c.text)
            << c.points << " pt in unit " << c.unit;
    }
}

TEST(StyleBar, SizeListPerUnit) {
    // Each unit has ten preset entries in its own spelling, plus the one value size_box_value
    // returns for any index outside them.
    struct list_case {
        int unit;
        std::array<const char*, 10> entries;
        float outside;  // the value of an index outside the list
    };
    const list_case cases[] = {
        {cunit::unit_point, {"6 pt", "7 pt", "8 pt", "9 pt", "10 pt", "11 pt", "12 pt", "14 pt", "18 pt", "24 pt"}, 12},
        {cunit::unit_q, {"7 q", "9 q", "10 q", "11 q", "12 q", "13 q", "14 q", "15 q", "16 q", "24 q"}, 14},
        {cunit::unit_mm, {"2 mm", "2.5 mm", "3 mm", "3.5 mm", "4 mm", "4.5 mm", "5 mm", "6 mm", "7 mm", "8 mm"}, 5},
        {cunit::unit_inch,
         {"0.075 in", "0.1 in", "0.125 in", "0.15 in", "0.175 in", "0.2 in", "0.225 in", "0.25 in", "0.3 in",
          "0.35 in"},
         0.2f},
        {cunit::unit_pica, {"0p6", "0p7", "0p8", "0p9", "0p10", "0p11", "1p0", "1p2", "1p6", "2p0"}, 1},
    };
    for (const list_case& c : cases) {
        const auto entries = size_box_entries(c.unit);
        for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i], c.entries[i]) << c.unit << " " << i;
        // Both -1 and 10 lie just outside indexes 0..9, so both must give the unit's fallback
        // value rather than a list value.
        EXPECT_FLOAT_EQ(size_box_value(-1, c.unit), c.outside) << c.unit;
        EXPECT_FLOAT_EQ(size_box_value(10, c.unit), c.outside) << c.unit;
    }
    // The last valid index, 9, still reads from the list: 0.35 inch, not the 0.2 fallback.
    EXPECT_FLOAT_EQ(size_box_value(9, cunit::unit_inch), 0.35f);
}

// The shown size selects its list entry: 12 pt in picas reads as the entry of 1 pica.
TEST(StyleBar, ASizeShownInPicasMatchesItsListEntry) {
    // Index 6 of the pica list is 1p0 and index 8 is 1p6, so the texts for 12 and 18 points equal
    // those entries and can select them. The plain-picas form 1.5 pc matches no entry.
    EXPECT_EQ(point_size_text(12, cunit::unit_pica, 12.0f), size_box_entries(cunit::unit_pica)[6]);
    EXPECT_EQ(point_size_text(18, cunit::unit_pica, 12.0f), size_box_entries(cunit::unit_pica)[8]);
    EXPECT_NE(point_size_text(18, cunit::unit_pica, 12.0f, true), size_box_entries(cunit::unit_pica)[8]);
}

TEST(StyleBar, StyleCodesAndPaneTexts) {
    // A style index, whether it is uniform over the selection, the code expected (-1 for none) and
    // the pane text of that code; every pane text starts with a tab.
    struct style_case {
        int style_index;
        bool uniform;
        int code;  // -1: the pane stays as it is
        const char* text;
    };
    // Non-uniform input changes only some indexes: index 0 then gives code 19, Multi Styles, while
    // index 3 keeps code 3. Indexes 33, 35 and 37 map to 20, 22 and 24, and 11, 32 and 38 give no
    // code.
    const style_case cases[] = {
        {0, true, 0, "\tMath Default"}, {0, false, 19, "\tMulti Styles"}, {1, true, 1, "\tFunction"},
        {3, false, 3, "\tL.C. Greek"},  {10, true, 10, "\tOperator"},     {33, true, 20, "\tBlackboard Bold"},
        {35, true, 22, "\tFraktur"},    {37, true, 24, "\tMonospace"},    {11, true, -1, nullptr},
        {32, true, -1, nullptr},        {38, true, -1, nullptr},
    };
    for (const style_case& c : cases) {
        const std::optional<int> code = style_code_of(c.style_index, c.uniform);
        if (c.code < 0) {
            EXPECT_FALSE(code) << c.style_index;
            continue;
        }
        // ASSERT ends this row before an empty optional could be dereferenced.
        ASSERT_TRUE(code) << c.style_index;
        EXPECT_EQ(*code, c.code);
        EXPECT_STREQ(style_pane_text(*code), c.text);
    }
    // The face codes select style-box entries and have no pane text.
    for (int code = 11; code <= 18; ++code) EXPECT_EQ(style_pane_text(code), nullptr) << code;
}

TEST(StyleBar, TheFontBoxNamesTheProgramsFacesByTheirStyle) {
    struct font_case {
        const char* font;
        std::optional<int> style_code;
        const char* shown;
    };
    // A program face is shown by its style's name, or as empty text when there is no style code.
    // Any other family is shown by its own name, and an empty family name shows nothing.
    const font_case cases[] = {
        {"REVizeruvOdi", 0, "Math Default"},
        {"VAVizovarUvoZavez", 3, "L.C. Greek"},
        {"REVizeruvOdi", 2, "Variable"},
        {"REVizeruvOdi", 19, "Multi Styles"},
        {"REVizeruvOdi", std::nullopt, ""},
        // A face the person chose keeps its family name, whatever the style.
        {"DejaVu Sans", 2, "DejaVu Sans"},
        {"Times New Roman", 7, "Times New Roman"},
        {"", 0, ""},
    };
    for (const font_case& c : cases) EXPECT_EQ(font_box_text(c.font, c.style_code), c.shown) << c.font;
    EXPECT_TRUE(is_program_face("QVRelation"));
    EXPECT_FALSE(is_program_face("Liberation Serif"));
}

TEST(StyleBar, ZoomEntries) {
    // The nine presets map to entry indexes 0 through 8 in this order. Any other percentage,
    // including 0 and values just beside a preset, has no entry.
    const int presets[] = {100, 150, 200, 300, 400, 600, 800, 1600, 3200};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(zoom_entry_of(presets[i]), i);
    for (int other : {250, 99, 0, 3201, 125}) EXPECT_FALSE(zoom_entry_of(other)) << other;
    // A zoom without an entry is still shown as its number followed by a percent sign.
    EXPECT_EQ(zoom_text(250), "250%");
}

TEST(StyleBar, StyleBoxEntriesRunTheirCommands) {
    namespace cmd = qv::app::cmd;
    // The twelve entries run eight style commands and then four face commands. The entry's name
    // from k_style_box_entries labels a failure.
    const int expected[] = {cmd::style_math_default, cmd::style_function, cmd::style_variable, cmd::style_vector,
                            cmd::style_number,       cmd::style_text,     cmd::style_user1,    cmd::style_user2,
                            cmd::face_plain,         cmd::face_bold,      cmd::face_italic,    cmd::face_bold_italic};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(style_box_command(i), expected[i]) << k_style_box_entries[i];
    // Indexes outside 0..11 fall back to the plain face command rather than failing.
    EXPECT_EQ(style_box_command(-1), cmd::face_plain);
    EXPECT_EQ(style_box_command(12), cmd::face_plain);
}

}  // namespace
