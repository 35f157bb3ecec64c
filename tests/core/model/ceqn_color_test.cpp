/*
 * Tests the colour table, the colour conversions and the merging of pasted colours into an
 * equation. Table tests cover id assignment from 128 and refusal of duplicates. They also check
 * lookup, replacement and removal, and check that lookup by id agrees with a search of the list
 * through random and length-crossing changes. The conversion tests pin RGB, CMYK and grey
 * arithmetic to worked values and check the standard colours. The merge tests paste a colour table
 * with some nodes into a ceqn, checking how clashing names get numbered, how node colour ids are
 * rewritten and how ids are collected and replaced through a tree. MergeTest keeps a
 * scoped_styleset_folder for each test so changes to program settings are undone.
 */
#include "core/model/ceqn_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model_test_support.h"

namespace {

// Builds an RGB colour with percent 1 and option 1, the values the standard colours carry; the id
// stays 0 unless a test sets it.
color_unit_t rgb_colour(const char* name, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    color_unit_t u{};
    color_unit_set_name(u, name);
    u.space = color_space_rgb;
    u.components[0] = r;
    u.components[1] = g;
    u.components[2] = b;
    u.percent = 1.0f;
    u.option = 1;
    return u;
}

// A missing id marks the test failed without stopping it, and a zeroed colour is returned.
color_unit_t colour_of(const ceqn_color_table& t, std::int32_t id) {
    color_unit_t u{};
    EXPECT_TRUE(t.find_id(id, &u, nullptr)) << id;
    return u;
}

TEST(ColorTable, AddedColoursTakeFreshIdsFrom128) {
    ceqn_color_table t;
    EXPECT_EQ(t.next_id, 128);
    std::int32_t id = 0;
    ASSERT_TRUE(t.add(rgb_colour("one", 1, 2, 3), &id));
    EXPECT_EQ(id, 128);
    ASSERT_TRUE(t.add(rgb_colour("two", 1, 2, 4), &id));
    EXPECT_EQ(id, 129);

    // With 129 already taken through add_with_id, add hands out 128 and then skips to 130;
    // add_with_id refuses an id already in the table.
    ceqn_color_table u;
    color_unit_t taken = rgb_colour("taken", 9, 9, 9);
    taken.id = 129;
    ASSERT_TRUE(u.add_with_id(taken));
    ASSERT_TRUE(u.add(rgb_colour("one", 1, 2, 3), &id));
    EXPECT_EQ(id, 128);
    ASSERT_TRUE(u.add(rgb_colour("two", 1, 2, 4), &id));
    EXPECT_EQ(id, 130);
    EXPECT_FALSE(u.add_with_id(taken));
    EXPECT_EQ(u.count(), 3u);
}

TEST(ColorTable, RefusesTheSameNameWithTheSameComponents) {
    ceqn_color_table t;
    // The standard colours are nine entries with ids 0 to 8.
    ASSERT_TRUE(t.add_standard_colors());
    EXPECT_EQ(t.count(), 9u);
    std::int32_t id = -1;
    // A colour is refused when an entry has the same name, compared without case, and the same
    // components; a new blue under the same name is accepted and gets 128.
    EXPECT_FALSE(t.add(rgb_colour("RGB-Red", 65535, 0, 0), &id));
    EXPECT_FALSE(t.add(rgb_colour("rgb-RED", 65535, 0, 0), &id));  // names compare without case
    EXPECT_TRUE(t.add(rgb_colour("RGB-Red", 0, 0, 65535), &id));
    EXPECT_EQ(id, 128);
    EXPECT_FALSE(t.add_standard_colors());  // ids 0-8 are taken now
}

TEST(ColorTable, FindReplaceAndRemove) {
    ceqn_color_table t;
    t.add_standard_colors();
    color_unit_t u{};
    std::uint32_t index = 0;
    // After add_standard_colors each id equals its index, so id 4 is at index 4; get at index 9 is
    // past the end.
    ASSERT_TRUE(t.find_id(4, &u, &index));
    EXPECT_STREQ(u.name, "RGB-Blue");
    EXPECT_EQ(index, 4u);
    EXPECT_FALSE(t.find_id(99, &u, &index));
    EXPECT_FALSE(t.get(9, &u));

    u.components[0] = 123;
    // replace finds the entry by u's id, 4 here, and overwrites it.
    EXPECT_TRUE(t.replace(u));
    EXPECT_EQ(colour_of(t, 4).components[0], 123);
    color_unit_t stranger = u;
    stranger.id = 77;
    EXPECT_TRUE(t.replace(stranger));  // no such id: nothing changes
    EXPECT_EQ(t.count(), 9u);

    // Removing id 4 twice fails the second time; remove_at(0) drops the entry holding id 0,
    // leaving 9 - 2 = 7.
    EXPECT_TRUE(t.remove_id(4));
    EXPECT_FALSE(t.find_id(4, nullptr, nullptr));
    EXPECT_FALSE(t.remove_id(4));
    EXPECT_TRUE(t.remove_at(0));
    EXPECT_FALSE(t.find_id(0, nullptr, nullptr));
    EXPECT_EQ(t.count(), 7u);
}

// Colours are found by id through an index of the table; whatever changed the table, the answer
// must be the first entry with that id, as a search of the list gives it.
TEST(ColorTable, FindingByIdAgreesWithTheListThroughEveryChange) {
    ceqn_color_table t;
    // The fixed seed makes each step repeat between runs. Ids from 126 to 137, names c0 to c8 and
    // red values 0 to 2 keep clashes frequent.
    std::mt19937 rng(27);
    const auto some_id = [&] { return static_cast<std::int32_t>(126 + rng() % 12); };
    for (int step = 0; step < 3000; ++step) {
        // Draws 0-5 use add_with_id, 6-9 add, 10-12 set_at, 13-14 remove_at, 15-16 remove_id,
        // 17-18 replace, and 19 clears the table one time in ten; on an empty table the set_at and
        // remove_at draws fall through to remove_id.
        const unsigned op = rng() % 20;
        const std::string name = "c" + std::to_string(rng() % 9);
        color_unit_t c = rgb_colour(name.c_str(), static_cast<std::uint16_t>(rng() % 3), 0, 0);
        c.id = some_id();
        if (op < 6) {
            t.add_with_id(c);
        } else if (op < 10) {
            std::int32_t id = 0;
            t.add(c, &id);
        } else if (op < 13 && t.count() > 0) {
            t.set_at(static_cast<std::uint32_t>(rng() % t.count()), c);
        } else if (op < 15 && t.count() > 0) {
            t.remove_at(static_cast<std::uint32_t>(rng() % t.count()));
        } else if (op < 17) {
            t.remove_id(c.id);
        } else if (op < 19) {
            t.replace(c);
        } else if (rng() % 10 == 0) {
            t.remove_all();
        }
        // Every id from 120 to 149 is checked against a linear search for its first entry; both
        // presence and the index must agree.
        for (std::int32_t id = 120; id < 150; ++id) {
            std::int32_t expected = -1;
            for (std::uint32_t i = 0; i < t.count() && expected < 0; ++i) {
                color_unit_t e{};
                ASSERT_TRUE(t.get(i, &e));
                if (e.id == id) expected = static_cast<std::int32_t>(i);
            }
            color_unit_t found{};
            std::uint32_t at = 0;
            ASSERT_EQ(t.find_id(id, &found, &at), expected >= 0) << "step " << step << ", id " << id;
            if (expected < 0) continue;
            ASSERT_EQ(at, static_cast<std::uint32_t>(expected)) << "step " << step << ", id " << id;
            EXPECT_EQ(found.id, id);
        }
    }
}

// Short lists are looked through and long ones indexed: the same answers on both sides of the
// length where one gives way to the other, growing and shrinking, with ids repeated.
TEST(ColorTable, FindingByIdAgreesOnBothSidesOfTheScannedLength) {
    ceqn_color_table t;
    // Growing to three times scanned_colors crosses the length where searching gives way to the
    // index.
    const std::uint32_t most = 3 * ceqn_color_table::scanned_colors;
    const auto check = [&](const char* phase) {
        // Ids run two past the last one used, so ids never present are checked too.
        for (std::int32_t id = 0; id < static_cast<std::int32_t>(most) + 2; ++id) {
            std::int32_t expected = -1;
            for (std::uint32_t i = 0; i < t.count() && expected < 0; ++i) {
                color_unit_t e{};
                ASSERT_TRUE(t.get(i, &e));
                if (e.id == id) expected = static_cast<std::int32_t>(i);
            }
            std::uint32_t at = 0;
            ASSERT_EQ(t.find_id(id, nullptr, &at), expected >= 0)
                << phase << ", " << t.count() << " colours, id " << id;
            if (expected >= 0) {
                EXPECT_EQ(at, static_cast<std::uint32_t>(expected)) << phase << ", id " << id;
            }
        }
    };
    for (std::uint32_t n = 0; n < most; ++n) {
        color_unit_t c = rgb_colour(("c" + std::to_string(n)).c_str(), static_cast<std::uint16_t>(n), 0, 0);
        c.id = static_cast<std::int32_t>(n);
        ASSERT_TRUE(t.add_with_id(c));
        check("growing");
        // Every third colour also takes the id of the one before it: the first of the two counts.
        if (n % 3 == 2) {
            // For n = 2 the entry at index 2 takes id 1, so id 1 must still report index 1 and id
            // 2 is then not found.
            c.id = static_cast<std::int32_t>(n - 1);
            ASSERT_TRUE(t.set_at(n, c));
            check("renumbered");
        }
    }
    // Removing from the middle shrinks the table back across the threshold. At each count
    // divisible by 5 an entry with id equal to the count is appended and removed; when that id is
    // still present, add_with_id refuses it and nothing is removed.
    while (t.count() > 0) {
        ASSERT_TRUE(t.remove_at(t.count() / 2));
        check("shrinking");
        color_unit_t again = rgb_colour("again", 1, 2, 3);
        again.id = static_cast<std::int32_t>(t.count());
        if (t.count() % 5 == 0 && t.add_with_id(again)) {
            check("appended while shrinking");
            ASSERT_TRUE(t.remove_at(t.count() - 1));
        }
    }
}

TEST(ColorTable, MatchTestsCombine) {
    ceqn_color_table t;
    t.add_standard_colors();
    std::int32_t id = -1;
    const struct {
        color_unit_t probe;
        std::uint32_t flags;
        bool found;
        std::int32_t id;
    } cases[] = {
        {rgb_colour("rgb-green", 0, 65535, 0), color_match_name | color_match_rgb, true, 3},
        {rgb_colour("RGB-Green", 0, 65534, 0), color_match_name | color_match_rgb, false, 0},
        {rgb_colour("anything", 0, 0, 65535), color_match_rgb, true, 4},
        {color_standard(5), color_match_cmyk, true, 5},
        {color_standard(8), color_match_gray, true, 8},
        {color_standard(8), color_match_name | color_match_rgb, false, 0},
        {color_standard(2), color_match_other_id_same_name, false, 0},
    };
    for (const auto& c : cases) {
        id = -1;
        EXPECT_EQ(t.find_match(c.probe, &id, c.flags), c.found) << c.probe.name << " " << std::hex << c.flags;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.probe.name;
        }
    }
    // color_match_other_id_same_name passes over an entry with the probe's own id: standard 2
    // alone is not found, but under id 50 it finds id 2.
    color_unit_t renamed = color_standard(2);
    renamed.id = 50;
    EXPECT_TRUE(t.find_match(renamed, &id, color_match_other_id_same_name));
    EXPECT_EQ(id, 2);
}

TEST(ColorConversions, RgbCmykAndGrey) {
    const struct {
        std::uint16_t rgb[3];
        std::uint16_t cmyk[4];
    } cases[] = {
        {{65535, 0, 0}, {0, 65535, 65535, 0}},
        {{0, 0, 0}, {0, 0, 0, 65535}},
        {{65535, 65535, 65535}, {0, 0, 0, 0}},
        {{32768, 16384, 0}, {0, 16384, 32768, 32767}},
    };
    // Each ink is the largest RGB component less that component and K is 65535 less the largest:
    // for 32768, 16384, 0 that gives 0, 16384, 32768 and 32767.
    for (const auto& c : cases) {
        std::uint16_t cmyk[4];
        color_rgb_to_cmyk(c.rgb, cmyk);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cmyk[i], c.cmyk[i]) << c.rgb[0] << "," << c.rgb[1] << " #" << i;
    }
    const std::uint16_t cyan[4] = {65535, 0, 0, 0};
    std::uint16_t rgb[3];
    color_cmyk_to_rgb(cyan, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 65535);
    EXPECT_EQ(rgb[2], 65535);
    const std::uint16_t heavy[4] = {40000, 0, 0, 40000};  // C + K above 1 stays at 0
    color_cmyk_to_rgb(heavy, rgb);
    EXPECT_EQ(rgb[0], 0);
    // Each channel is 65535 less its ink and K, floored at 0: red would be 65535 - 40000 - 40000
    // and stays 0, green is 65535 - 0 - 40000.
    EXPECT_EQ(rgb[1], 65535 - 40000);

    int r, g, b;
    // Results are on a 0-255 scale: Gray=50, 32767 of 65535, comes out as 127.
    color_unit_rgb(color_standard(6), &r, &g, &b);  // CMYK-Magenta
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    color_unit_rgb(color_standard(8), &r, &g, &b);  // Gray=50
    EXPECT_EQ(r, 127);
    EXPECT_EQ(b, 127);

    int c, m, y, k;
    // Percentages of ink: pure red needs full magenta and yellow, and Gray=50 only half of K.
    color_unit_cmyk_percent(color_standard(2), &c, &m, &y, &k);  // RGB-Red
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(k, 0);
    color_unit_cmyk_percent(color_standard(8), &c, &m, &y, &k);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(k, 50);

    const struct {
        int standard;
        int black, luminance;
    } greys[] = {{1, 0, 100}, {8, 50, 50}, {0, 100, 0}, {2, 70, 30}, {3, 41, 59}, {5, 30, 70}};
    for (const auto& gcase : greys) {
        int black = -1, luminance = -1;
        color_unit_gray_percent(color_standard(gcase.standard), &black, &luminance);
        EXPECT_EQ(luminance, gcase.luminance) << color_standard(gcase.standard).name;
        EXPECT_EQ(black, gcase.black) << color_standard(gcase.standard).name;
    }
}

TEST(ColorConversions, StandardColoursAndGreyDisplay) {
    const char* names[] = {"Normal Text", "White",        "RGB-Red",     "RGB-Green", "RGB-Blue",
                           "CMYK-Cyan",   "CMYK-Magenta", "CMYK-Yellow", "Gray=50"};
    // The rgb word holds red in its low byte and blue in its high byte, so RGB-Red is 0x0000FF.
    const std::uint32_t rgbs[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000,
                                  0xFFFF00, 0xFF00FF, 0x00FFFF, 0x7F7F7F};
    for (int i = 0; i < color_standard_count; ++i) {
        EXPECT_EQ(color_standard(i).id, i);
        EXPECT_STREQ(color_standard(i).name, names[i]);
        EXPECT_EQ(color_standard(i).rgb, rgbs[i]) << names[i];
        EXPECT_EQ(color_standard(i).percent, 1.0f);
        EXPECT_EQ(color_standard(i).option, 1);
    }
    EXPECT_EQ(color_standard(2).flag, 1);
    EXPECT_EQ(color_standard(8).flag, 0);
    EXPECT_EQ(color_standard(8).components[0], 32767);

    // Red, at its 30 per cent weight, turns into 0x4C in each byte.
    EXPECT_EQ(to_gray_color(0x0000FF), 0x4C4C4Cu);
    model_test::scoped_styleset_folder restore;
    // display_color passes colours through unchanged unless the program's color_in_gray is set.
    ceqn_program().color_in_gray = 0;
    EXPECT_EQ(display_color(0x0000FF), 0x0000FFu);
    ceqn_program().color_in_gray = 1;
    EXPECT_EQ(display_color(0x0000FF), 0x4C4C4Cu);
}

class MergeTest : public ::testing::Test {
protected:
    model_test::scoped_styleset_folder folder_;
};

TEST_F(MergeTest, PastedColourWithAUsedNameIsAddedUnderANumberedName) {
    ceqn eq;
    std::int32_t ours = 0;
    // The default "Normal Text" is already there, so these two make three entries.
    ASSERT_TRUE(eq.colors.add(rgb_colour("Accent", 100, 200, 300), &ours));  // id 128
    ASSERT_TRUE(eq.colors.add(rgb_colour("Accent - 2", 1, 1, 1), &ours));    // id 129

    ceqn_color_table pasted;
    // "accent" matches ours at 128 by name, ignoring case, and by components, so it keeps 128;
    // "Accent" at 129 has other components and must come in under a new name.
    color_unit_t same = rgb_colour("accent", 100, 200, 300);
    same.id = 128;
    color_unit_t other = rgb_colour("Accent", 7, 7, 7);
    other.id = 129;
    ASSERT_TRUE(pasted.add_with_id(same));
    ASSERT_TRUE(pasted.add_with_id(other));

    // Pasted content: one character in each pasted colour, one in a colour its list lacks.
    ceq* box = ceq_new_box(0, 0);
    ceq* a = ceq_new(ceq_kind_char, 0, 'a');
    ceq* b = ceq_new(ceq_kind_char, 0, 'b');
    ceq* c = ceq_new(ceq_kind_char, 0, 'c');
    a->color = 128;
    b->color = 129;
    c->color = 5;
    ceq_set_children(box, a);
    ceq_insert_after(a, b);
    ceq_insert_after(b, c);

    // c's colour 5 is not in the pasted table and is left as it was; b is rewritten to the new
    // entry's id, 130.
    eq.merge_colors(pasted, box);
    EXPECT_EQ(a->color, 128);  // the same colour here
    EXPECT_EQ(c->color, 5);
    ASSERT_EQ(eq.colors.count(), 4u);
    const color_unit_t added = colour_of(eq.colors, b->color);
    EXPECT_STREQ(added.name, "Accent - 3");  // " - 2" is taken too
    EXPECT_EQ(added.components[0], 7);
    EXPECT_EQ(b->color, 130);
    ceq_free_tree(box);
}

TEST_F(MergeTest, ASecondColourOfAUsedNameBecomesNameDash2) {
    ceqn eq;
    std::int32_t id = 0;
    ASSERT_TRUE(eq.colors.add(rgb_colour("Ink", 1, 2, 3), &id));
    ceqn_color_table pasted;
    color_unit_t foreign = rgb_colour("Ink", 3, 2, 1);
    // Same name and same id, other components: the pasted colour is added as "Ink - 2" with the
    // next fresh id, 129.
    foreign.id = 128;  // the same id as ours, but another colour
    ASSERT_TRUE(pasted.add_with_id(foreign));
    ceq* c = ceq_new(ceq_kind_char, 0, 'x');
    c->color = 128;
    eq.merge_colors(pasted, c);
    EXPECT_EQ(c->color, 129);
    EXPECT_STREQ(colour_of(eq.colors, 129).name, "Ink - 2");
    EXPECT_STREQ(colour_of(eq.colors, 128).name, "Ink");
    // The pasted list now names the id the colour has here.
    color_unit_t updated{};
    ASSERT_TRUE(pasted.get(0, &updated));
    EXPECT_EQ(updated.id, 129);
    ceq_free_tree(c);
}

// A text of another notation brings its own "Normal Text", black in RGB, where the equation's is grey: the first
// paste adds it as "Normal Text - 2", and every later paste of it takes that entry rather than adding one more.
TEST_F(MergeTest, PastingAColourAgainTakesTheNumberedEntryItsFirstPasteAdded) {
    ceqn eq;  // its colour table holds the default "Normal Text", grey
    ASSERT_EQ(eq.colors.count(), 1u);
    ASSERT_NE(colour_of(eq.colors, 0).space, color_space_rgb);
    std::int32_t first_id = -1;
    // Three pastes of the same black must all land on the one entry the first paste added.
    for (int paste = 0; paste < 3; ++paste) {
        ceqn_color_table pasted;
        color_unit_t black = rgb_colour("Normal Text", 0, 0, 0);
        black.id = 0;
        ASSERT_TRUE(pasted.add_with_id(black));
        ceq* c = ceq_new(ceq_kind_char, 0, 'x');  // colour 0 of the pasted list
        eq.merge_colors(pasted, c);
        if (paste == 0) first_id = c->color;
        EXPECT_EQ(c->color, first_id) << "paste " << paste;
        EXPECT_EQ(eq.colors.count(), 2u) << "paste " << paste;
        EXPECT_STREQ(colour_of(eq.colors, c->color).name, "Normal Text - 2");
        ceq_free_tree(c);
    }
    // The pasted black never takes id 0, which stays the equation's grey default.
    EXPECT_NE(first_id, 0);
    // A numbered name held by another colour is still passed over: that colour comes in under the next number.
    ceqn_color_table pasted;
    color_unit_t red = rgb_colour("Normal Text", 65535, 0, 0);
    red.id = 0;
    ASSERT_TRUE(pasted.add_with_id(red));
    ceq* c = ceq_new(ceq_kind_char, 0, 'x');
    eq.merge_colors(pasted, c);
    EXPECT_STREQ(colour_of(eq.colors, c->color).name, "Normal Text - 3");
    EXPECT_EQ(eq.colors.count(), 3u);
    ceq_free_tree(c);
}

TEST_F(MergeTest, NumberedNameOfALongNameFitsItsBuffer) {
    ceqn eq;
    // 63 characters, so adding " - 2" cannot simply be appended.
    const std::string long_name(63, 'n');
    std::int32_t id = 0;
    ASSERT_TRUE(eq.colors.add(rgb_colour(long_name.c_str(), 1, 2, 3), &id));
    ceqn_color_table pasted;
    color_unit_t foreign = rgb_colour(long_name.c_str(), 9, 9, 9);
    foreign.id = 130;
    ASSERT_TRUE(pasted.add_with_id(foreign));
    ceq* c = ceq_new(ceq_kind_char, 0, 'x');
    c->color = 130;

    eq.merge_colors(pasted, c);
    const color_unit_t added = colour_of(eq.colors, c->color);
    EXPECT_EQ(std::strlen(added.name), 63u);
    // The base is cut to 59 characters so that, with the 4 of " - 2", the name stays at 63.
    EXPECT_EQ(std::string(added.name), long_name.substr(0, 59) + " - 2");
    EXPECT_EQ(added.components[0], 9);
    ceq_free_tree(c);
}

TEST_F(MergeTest, PlainPasteKeepsTheDefaultColour) {
    ceqn eq;
    ceqn_color_table pasted;
    // The pasted default matches the equation's own, so nothing is added and colour 0 stays.
    pasted.add_default_color();
    ceq* c = ceq_new(ceq_kind_char, 0, 'x');  // colour 0
    eq.merge_colors(pasted, c);
    EXPECT_EQ(c->color, 0);
    EXPECT_EQ(eq.colors.count(), 1u);
    ceq_free_tree(c);
}

TEST_F(MergeTest, RecolouringReachesAccentsRulesAndBackgrounds) {
    ceq* box = ceq_new_box(0, 0);
    box->back_color = 7;
    ceq* c = ceq_new(ceq_kind_char, 0, 'x');
    c->info = new cinfo_char;
    ceq* accent = ceq_new(ceq_kind_accent, 2, 0);
    accent->color = 7;
    ceq_attach_accent_2(c, accent);
    ceq* matrix = ceq_new(ceq_kind_template, ctempl_code_matrix, 0);
    auto* m = new cinfo_matrix;
    matrix->info = m;
    m->rows = 2;
    m->columns = 1;
    ceq* rule = ceq_new(ceq_kind_stretchy, 23, 0);
    rule->color = 7;
    m->set_hline(0, 0, 1, rule);
    ceq* framed = ceq_new(ceq_kind_template, 57, 0);
    ceq* inside = ceq_new_box(0, 0);
    ceq* frame = ceq_new(ceq_kind_stretchy, 38, 0);
    frame->back_color = 9;
    ceq_set_children(framed, inside);
    ceq_insert_after(inside, frame);
    ceq_set_children(box, c);
    ceq_insert_after(c, matrix);
    ceq_insert_after(matrix, framed);

    // The ids come from the character's default 0, the accent, the matrix rule and the box
    // background (7), and the frame background (9); the sorted result shows each id once.
    myarray<unsigned long> ids;
    ceq_collect_color_ids(box, ids);
    std::vector<unsigned long> got;
    for (std::uint32_t i = 0; i < ids.count(); ++i) {
        unsigned long v = 0;
        ids.get(i, &v);
        got.push_back(v);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<unsigned long>{0, 7, 9}));

    // Replacing 7 reaches the background, the accent and the rule held in the matrix record.
    ceq_replace_color_id(box, 7, 140);
    EXPECT_EQ(box->back_color, 140);
    EXPECT_EQ(accent->color, 140);
    EXPECT_EQ(rule->color, 140);
    ceq_free_tree(box);
}

TEST_F(MergeTest, TemporaryMarksToggle) {
    // Toggling sets the top byte to 0xFF around 129 = 0x81, and toggling again gives back 129.
    EXPECT_EQ(static_cast<std::uint32_t>(color_toggle_temporary_id(129)), 0xFF000081u);
    EXPECT_EQ(color_toggle_temporary_id(color_toggle_temporary_id(129)), 129);
}

TEST_F(MergeTest, SetColorTableCopiesOrFallsBackToTheDefault) {
    ceqn eq;
    ceqn_color_table empty;
    std::int32_t id = 0;
    eq.colors.add(rgb_colour("x", 1, 1, 1), &id);
    // An empty table leaves only the default "Normal Text" at id 0; a full one is copied with all
    // nine entries.
    eq.set_color_table(empty);
    ASSERT_EQ(eq.colors.count(), 1u);
    EXPECT_STREQ(colour_of(eq.colors, 0).name, "Normal Text");

    ceqn_color_table full;
    full.add_standard_colors();
    eq.set_color_table(full);
    EXPECT_EQ(eq.colors.count(), 9u);
    color_unit_t u{};
    EXPECT_TRUE(eq.find_color(8, &u));
    EXPECT_STREQ(u.name, "Gray=50");
}

}  // namespace
