/*
 * Exercises the equation model. A new equation copies the built-in tables, or, once a settings
 * reader is installed, takes what that reader fills from the settings file in the style-set
 * folder; out-of-table choices then fall back and Variable font names are rewritten by slot. Other
 * tests cover size lookup under the gap flag, table bounds, the shared table, tree deletion and
 * glyph outlines of any length.
 */
#include "core/model/ceqn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model_test_support.h"

namespace {

// Null data reads as empty text, so an empty name compares equal to "".
std::string text_of(const mystring& s) { return std::string(s.data() != nullptr ? s.data() : "", s.length()); }

class CeqnTest : public ::testing::Test {
protected:
    // Uninstalls the reader so that one test's reader never reaches a later test; folder_'s
    // destructor then restores the program values.
    void TearDown() override { ceqn_set_default_settings_reader(nullptr); }

    void write_settings_file(const std::string& content) {
        std::ofstream out(folder_.folder() / ceqn_default_settings_file, std::ios::binary);
        out << content;
    }

    model_test::scoped_styleset_folder folder_;
};

// Checks an equation against every built-in table entry by entry, with no tree and the factory sum
// and integral choices 2 and 1.
void expect_builtin(ceqn& eq) {
    EXPECT_EQ(eq.root, nullptr);
    EXPECT_EQ(eq.sum_choice(), 2);
    EXPECT_EQ(eq.int_choice(), 1);
    EXPECT_EQ(eq.background_color, 0);
    for (int i = 0; i < ceqn_style_count; ++i) {
        EXPECT_TRUE(mystring_equal(eq.styles[i].name, ceqn_default_style(i)->name)) << i;
        EXPECT_EQ(eq.styles[i].value, ceqn_default_style(i)->value) << i;
    }
    for (int i = 0; i < ceqn_size_count; ++i) {
        EXPECT_EQ(eq.sizes[i].unit, ceqn_default_size(i)->unit) << i;
        EXPECT_EQ(eq.sizes[i].value, ceqn_default_size(i)->value) << i;
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(eq.spacings[i].unit, ceqn_default_spacing(i)->unit) << i;
        EXPECT_EQ(eq.spacings[i].value, ceqn_default_spacing(i)->value) << i;
    }
    for (int i = 0; i < ceqn_font_slot_count; ++i) {
        EXPECT_EQ(text_of(eq.font_names[i]), ceqn_default_font_name(i)) << i;
    }
    for (int r = 0; r < ceqn_gap_rows; ++r) {
        for (int c = 0; c < ceqn_gap_columns; ++c) EXPECT_EQ(eq.gap[r][c], ceqn_default_gap(r, c)) << r << "," << c;
    }
    EXPECT_TRUE(eq.arrow_left.same_as(*ceqn_default_arrow_left()));
    EXPECT_TRUE(eq.arrow_right.same_as(*ceqn_default_arrow_right()));
}

TEST_F(CeqnTest, NewEquationTakesTheBuiltInTablesWithoutASettingsFile) {
    ceqn eq;
    expect_builtin(eq);
    // The table holds the single Normal Text colour, and next_id is 128.
    ASSERT_EQ(eq.colors.count(), 1u);
    color_unit_t u{};
    ASSERT_TRUE(eq.colors.get(0, &u));
    EXPECT_STREQ(u.name, "Normal Text");
    EXPECT_EQ(eq.colors.next_id, 128);
    EXPECT_TRUE(eq.nudges.is_empty());
    EXPECT_EQ(eq.scale, 0u);
    EXPECT_EQ(eq.title.length(), 0u);
}

TEST_F(CeqnTest, TheUsersDefaultColourReplacesNormalText) {
    // Changes the program-wide default colour, which the fixture restores when the test ends; it
    // replaces Normal Text as the one colour, found by its id 200.
    color_unit_t& user = ceqn_program().default_color;
    user.id = 200;
    color_unit_set_name(user, "House Blue");
    user.space = color_space_rgb;
    ceqn eq;
    ASSERT_EQ(eq.colors.count(), 1u);
    color_unit_t u{};
    ASSERT_TRUE(eq.find_color(200, &u));
    EXPECT_STREQ(u.name, "House Blue");
}

TEST_F(CeqnTest, SettingsFileIsIgnoredUntilAReaderIsInstalled) {
    // With no reader installed, the file's contents play no part, so even this text leaves every
    // built-in value.
    write_settings_file("\\SETTING{...}");
    ceqn eq;
    expect_builtin(eq);
}

// A stand-in for the QVF reader: takes "<sum> <int> <size0> <font13>" from the file.
void fake_reader(ceqn& eq, const char* data, std::size_t length) {
    // The data need not end in a null byte, so it is copied before sscanf reads it.
    const std::string text(data, length);
    int sum = 0, integral = 0;
    float size = 0;
    char font[300] = {};
    // %299s leaves the 300th byte for the terminator; with fewer than four fields the equation
    // stays untouched.
    if (std::sscanf(text.c_str(), "%d %d %f %299s", &sum, &integral, &size, font) != 4) return;  // damaged
    eq.set_sum_choice(sum);
    eq.set_int_choice(integral);
    eq.sizes[0].value = size;
    // The same name goes into slot 13, a Variable slot, and into slot 3, which is not one, so the
    // test shows that the rename follows the reader and depends on the slot.
    eq.font_names[13] = font;
    eq.font_names[3] = font;
}

TEST_F(CeqnTest, SettingsFileFillsWhatItHoldsAndFixesVariableFontNames) {
    ceqn_set_default_settings_reader(fake_reader);
    write_settings_file("4 3 10 QVVariableF");
    ceqn eq;
    EXPECT_EQ(eq.sum_choice(), 4);
    EXPECT_EQ(eq.int_choice(), 3);
    EXPECT_EQ(eq.sizes[0].value, 10.0f);
    EXPECT_EQ(text_of(eq.font_names[13]), "QVVariableB");
    EXPECT_EQ(text_of(eq.font_names[3]), "QVVariableF");  // not a Variable slot
    EXPECT_EQ(eq.spacings[7].value, 0.35f);               // not in the file: built-in
    EXPECT_EQ(eq.colors.count(), 1u);
}

TEST_F(CeqnTest, ChoicesOutsideTheirTablesBecomeTheFactoryChoices) {
    ceqn_set_default_settings_reader(fake_reader);
    // Sum 9 and integral 4 both fall outside their tables, so the file yields the factory choices
    // 2 and 1.
    write_settings_file("9 4 10 x");
    ceqn eq;
    EXPECT_EQ(eq.sum_choice(), 2);
    EXPECT_EQ(eq.int_choice(), 1);
    const struct {
        int set, sum, integral;
    } cases[] = {{6, 6, 1}, {1, 1, 1}, {0, 2, 1}, {-1, 2, 1}, {7, 2, 1}, {3, 3, 3}, {4, 4, 1}};
    for (const auto& c : cases) {
        eq.set_sum_choice(c.set);
        eq.set_int_choice(c.set);
        EXPECT_EQ(eq.sum_choice(), c.sum) << c.set;
        EXPECT_EQ(eq.int_choice(), c.integral) << c.set;
    }
}

// Text that sscanf cannot read, and a file one byte over ceqn_default_settings_max_bytes, each
// leave the built-in values.
TEST_F(CeqnTest, DamagedOrOversizedFilesLeaveTheBuiltInValues) {
    ceqn_set_default_settings_reader(fake_reader);
    write_settings_file("garbage");
    {
        ceqn eq;
        expect_builtin(eq);
    }
    write_settings_file(std::string(ceqn_default_settings_max_bytes + 1, '1'));
    {
        ceqn eq;
        expect_builtin(eq);
    }
}

TEST_F(CeqnTest, FixVariableFontNameWorksOnNamesOfAnyLength) {
    // An F right after Variable becomes A in slot 12, B in 13 and 29, C in 46 and D in 47. Slots
    // 11 and 16 keep the F, an A stays, an empty name stays empty, and the surrounding text is
    // kept.
    const struct {
        const char* name;
        int slot;
        const char* fixed;
    } cases[] = {
        {"QVVariableF", 12, "QVVariableA"},         {"QVVariableF", 29, "QVVariableB"},
        {"QVa VariableF S", 46, "QVa VariableC S"}, {"QVVariableF", 47, "QVVariableD"},
        {"QVVariableF", 11, "QVVariableF"},         {"QVVariableF", 16, "QVVariableF"},
        {"QVVariableA", 13, "QVVariableA"},         {"", 12, ""},
    };
    for (const auto& c : cases) {
        mystring name(c.name);
        ceqn_fix_variable_font_name(name, c.slot);
        EXPECT_EQ(text_of(name), c.fixed) << c.name << " in slot " << c.slot;
    }
    // A name from a file may be longer than any buffer: it is fixed in place, not cut.
    std::string long_name(150, 'x');
    // The F sits at index 150 + 8 = 158, with 100 more bytes after it, 259 in all; the expected
    // text differs only there, where slot 13 puts B.
    long_name += "VariableF";
    long_name += std::string(100, 'y');
    mystring name(long_name.c_str());
    ceqn_fix_variable_font_name(name, 13);
    long_name[150 + 8] = 'B';
    EXPECT_EQ(text_of(name), long_name);
}

TEST_F(CeqnTest, IntegralSizesFollowTheGapFlag) {
    ceqn eq;
    for (int level = 0; level < ceqn_size_count; ++level) eq.sizes[level].value = static_cast<float>(level * 10);
    // Sizes are level * 10. Without the flag, size_unit maps levels 8 and 9 to levels 3 and 4 (30
    // and 40) and leaves 10 alone, while size_unit_raw takes level 8 as given.
    EXPECT_EQ(eq.size_unit(8)->value, 30.0f);
    EXPECT_EQ(eq.size_unit(9)->value, 40.0f);
    EXPECT_EQ(eq.size_unit(10)->value, 100.0f);
    EXPECT_EQ(eq.size_unit_raw(8)->value, 80.0f);
    // Setting the integral-sizes bit in the gap flag cell makes levels 8 and 9 use their own
    // entries.
    eq.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] |= ceqn_gap_flag_integral_sizes;
    EXPECT_EQ(eq.size_unit(8)->value, 80.0f);
    EXPECT_EQ(eq.size_unit(9)->value, 90.0f);
    // These indices lie outside their tables and give null, while 139 is still a spacing index.
    EXPECT_EQ(eq.size_unit(11), nullptr);
    EXPECT_EQ(eq.spacing_unit(140), nullptr);
    EXPECT_EQ(eq.style_entry(33), nullptr);
    EXPECT_EQ(eq.font_name_slot(-1), nullptr);
    EXPECT_EQ(eq.spacing_unit(139), &eq.spacings[139]);
}

TEST_F(CeqnTest, SharedTableLivesWhileAnyEquationDoes) {
    // The count must start at zero. The table is made by the first equation, freed with the last,
    // and made again by the next one.
    ASSERT_EQ(ceqn::living_count(), 0);
    EXPECT_FALSE(ceqn::table_exists());
    auto first = std::make_unique<ceqn>();
    auto second = std::make_unique<ceqn>();
    EXPECT_EQ(ceqn::living_count(), 2);
    EXPECT_TRUE(ceqn::table_exists());
    first.reset();
    EXPECT_TRUE(ceqn::table_exists());
    second.reset();
    EXPECT_FALSE(ceqn::table_exists());
    ceqn third;
    EXPECT_TRUE(ceqn::table_exists());
}

TEST_F(CeqnTest, DestroyingAnEquationFreesItsTree) {
    model_test::counted_node::deleted = 0;
    {
        ceqn eq;
        auto* root = new model_test::counted_node(ceq_kind_box);
        root->info = new cinfo_box;
        ceq_set_children(root, new model_test::counted_node(ceq_kind_char, 0, 'a'));
        // The equation takes the tree, so leaving the block deletes the box and its one character
        // child.
        eq.set_root(root);
    }
    EXPECT_EQ(model_test::counted_node::deleted, 2);
}

}  // namespace

namespace {

// Walks point_at until it returns null, so it gathers only the points actually held, which can be
// fewer than count.
std::vector<mypoint> points_of(const ceqn_glyph& g) {
    std::vector<mypoint> out;
    for (std::uint32_t i = 0; g.point_at(i) != nullptr; ++i) out.push_back(*g.point_at(i));
    return out;
}

bool same_points(const std::vector<mypoint>& a, const std::vector<mypoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].equals(b[i])) return false;
    }
    return true;
}

}  // namespace

// Outlines of any length are held, copied and compared alike, whether they fit in the glyph or not,
// and a copy changes with each outline it is given in turn.
TEST(CeqnGlyph, OutlinesOfEveryLengthCopyAndCompare) {
    std::vector<std::vector<mypoint>> outlines;
    for (std::uint32_t n : {0u, 1u, 5u, 8u, 9u, 40u}) {
        std::vector<mypoint> points;
        for (std::uint32_t i = 0; i < n; ++i) points.emplace_back(static_cast<int>(3 * i), static_cast<int>(100 - i));
        outlines.push_back(points);
    }
    ceqn_glyph copy;
    // Ascending and then descending lengths make the one copy take outlines both longer and
    // shorter than the one it already holds.
    for (const auto& from : {outlines, std::vector<std::vector<mypoint>>(outlines.rbegin(), outlines.rend())}) {
        for (const auto& points : from) {
            SCOPED_TRACE(points.size());
            ceqn_glyph g;
            g.set_points(static_cast<std::uint32_t>(points.size()), points.data(), 33, 120, 80);
            EXPECT_EQ(g.count, points.size());
            EXPECT_TRUE(same_points(points_of(g), points));
            copy.assign(g);
            EXPECT_TRUE(copy.same_as(g));
            EXPECT_TRUE(same_points(points_of(copy), points));
            EXPECT_EQ(copy.value, 33);
            EXPECT_EQ(copy.length, 120);
            EXPECT_EQ(copy.height, 80);
            if (!points.empty()) {
                // A copy's points are its own.
                copy.point_at(0)->x += 1;
                // Changing the copy breaks same_as and leaves the source as it was; assigning
                // again restores equality.
                EXPECT_FALSE(copy.same_as(g));
                EXPECT_EQ(g.point_at(0)->x, points[0].x);
                copy.assign(g);
                EXPECT_TRUE(copy.same_as(g));
            }
        }
    }
}

// A count beyond the points held is kept as given, and copied with only the points there are.
TEST(CeqnGlyph, ACountBeyondThePointsHeldFindsNoMissingPoint) {
    const mypoint points[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
    for (std::uint32_t held : {5u, 9u}) {
        ceqn_glyph g;
        g.set_points(held, points, 33, 120, 80);
        // Raising count three past the points held: no arrowhead is usable, and a copy keeps the
        // raised count but only the held points.
        g.count = held + 3;
        EXPECT_FALSE(g.usable_arrowhead());
        EXPECT_EQ(g.point_at(held), nullptr);
        ceqn_glyph copy;
        copy.assign(g);
        EXPECT_EQ(copy.count, held + 3);
        EXPECT_EQ(points_of(copy).size(), held);
        EXPECT_FALSE(copy.usable_arrowhead());
    }
}
