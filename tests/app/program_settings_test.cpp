/*
 * Checks load_program_settings, which reads integer settings from a profile store's settings
 * section into ceqn_program_values and also sets the global font quality, and the toggle and set
 * calls that write a flag to the values and the store together. k_flag_cases pairs each key with
 * its fallback and a member pointer to the field it fills, so a single loop can preset, load and
 * check every flag. Font quality is global state read back through font_quality(), so each test
 * checks it only after its own load or set call.
 */
#include "app/program_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base/myfont.h"

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

// Builds a memory-backed store holding only the given integers; an empty list gives a store in
// which every read falls back to its default.
std::unique_ptr<qv::platform::profile_store> store_with(std::initializer_list<std::pair<const char*, int>> values) {
    auto store = qv::platform::make_memory_profile();
    for (const auto& [key, value] : values) store->write_int(k_section_settings, key, value);
    return store;
}

// The integer settings of "QVSetting" with their defaults, and where each one lands.
struct flag_case {
    const char* key;
    int fallback;
    // Pointer to member, so values.*field reaches the same int in any ceqn_program_values.
    int ceqn_program_values::*field;
};
constexpr flag_case k_flag_cases[] = {
    {"Western", 1, &ceqn_program_values::western},
    {"SInsBaseLine", 0, &ceqn_program_values::show_root_baseline},
    {"AlertDiffFormat", 0, &ceqn_program_values::alert_diff_format},
    {"CheckMissingFont", 1, &ceqn_program_values::check_missing_font},
    {"AutoStyle_Function", 1, &ceqn_program_values::auto_style_function},
    {"AutoStyle_Variable", 1, &ceqn_program_values::auto_style_variable},
    {"AutoStyle_Number", 1, &ceqn_program_values::auto_style_number},
    {"SBound", 0, &ceqn_program_values::show_bounds},
    {"SBaseLine", 0, &ceqn_program_values::show_baseline},
    {"SCenterLine", 0, &ceqn_program_values::show_center_line},
    {"SMBaseLine", 0, &ceqn_program_values::show_multiline_baseline},
    {"SMCenterLine", 0, &ceqn_program_values::show_multiline_center_line},
    {"SNestingLevel", 0, &ceqn_program_values::show_nesting_level},
    {"SNudgedParts", 0, &ceqn_program_values::show_nudged_parts},
    {"SColorInGray", 0, &ceqn_program_values::color_in_gray},
    {"ralign", 0, &ceqn_program_values::template_valign_setting},
    {"KeepSelection", 1, &ceqn_program_values::keep_selection},
    {"Space2", 5, &ceqn_program_values::space2},
    {"SpaceShift", 6, &ceqn_program_values::space_shift},
    {"GoogleEqTooLong", 1, &ceqn_program_values::google_eq_too_long},
};
// Differs from every fallback in the table (0, 1, 5 and 6), so a field the loader skipped keeps 7
// instead of passing by chance.
constexpr int k_not_loaded = 7;

TEST(ProgramSettings, DefaultsWhenNothingIsStored) {
    auto store = store_with({});
    ceqn_program_values values;
    for (const auto& c : k_flag_cases) values.*c.field = k_not_loaded;
    // Starts font quality at 9, so the expected 2 can only come from the load writing its default.
    set_font_quality(9);
    load_program_settings(*store, values);
    for (const auto& c : k_flag_cases) EXPECT_EQ(values.*c.field, c.fallback) << c.key;
    EXPECT_EQ(values.check_older, 1);
    EXPECT_EQ(values.check_newer, 1);
    EXPECT_EQ(font_quality(), 2);
    EXPECT_EQ(values.caret_underline, 1);
}

TEST(ProgramSettings, StoredValuesReachTheCoreValues) {
    auto store = store_with({{"AntiAliasingOFF", 3}});
    // 1 - fallback turns 0 into 1, 1 into 0, 5 into -4 and 6 into -5; each stored value differs
    // from its fallback, so only an actual read can produce it.
    for (const auto& c : k_flag_cases) store->write_int(k_section_settings, c.key, 1 - c.fallback);
    ceqn_program_values values;
    load_program_settings(*store, values);
    for (const auto& c : k_flag_cases) EXPECT_EQ(values.*c.field, 1 - c.fallback) << c.key;
    EXPECT_EQ(font_quality(), 3);
}

// 1000 does not fit in a byte, so the loader ignores it and uses the default quality 2.
TEST(ProgramSettings, AFontQualityOutsideAByteFallsBackToTheDefault) {
    auto store = store_with({{"AntiAliasingOFF", 1000}});
    ceqn_program_values values;
    load_program_settings(*store, values);
    EXPECT_EQ(font_quality(), 2);
}

// Each toggle returns the new value and writes it to both places: a stored 0 becomes 1, then 1
// becomes 0.
TEST(ProgramSettings, TogglesWriteThroughAndKeepValueAndStoreTogether) {
    auto store = store_with({});
    ceqn_program_values values;
    load_program_settings(*store, values);
    EXPECT_EQ(program_flag_key(program_flag::show_nesting_level), "SNestingLevel");
    EXPECT_EQ(toggle_program_flag(*store, values, program_flag::show_nesting_level), 1);
    EXPECT_EQ(values.show_nesting_level, 1);
    EXPECT_EQ(store->get_int(k_section_settings, "SNestingLevel", -1), 1);
    EXPECT_EQ(toggle_program_flag(*store, values, program_flag::show_nesting_level), 0);
    EXPECT_EQ(store->get_int(k_section_settings, "SNestingLevel", -1), 0);

    EXPECT_TRUE(set_program_flag(*store, values, program_flag::western, 0));
    EXPECT_EQ(values.western, 0);
    EXPECT_EQ(store->get_int(k_section_settings, "Western", -1), 0);

    // Turning anti-aliasing off stores 3 and sets quality 3; turning it back on stores 2.
    EXPECT_TRUE(set_antialiasing_off(*store, true));
    EXPECT_EQ(font_quality(), 3);
    EXPECT_EQ(store->get_int(k_section_settings, "AntiAliasingOFF", -1), 3);
    EXPECT_TRUE(set_antialiasing_off(*store, false));
    EXPECT_EQ(store->get_int(k_section_settings, "AntiAliasingOFF", -1), 2);

    // What was written is what the next start-up loads.
    ceqn_program_values reloaded;
    // Reload from the same store: Western is 0 and the stored 2 gives quality 2.
    load_program_settings(*store, reloaded);
    EXPECT_EQ(reloaded.western, 0);
    EXPECT_EQ(font_quality(), 2);
}

// The same values object is loaded twice, so the stored 4 must overwrite the 2 that the first load
// put there.
TEST(ProgramSettingsSizeUnit, TheUnitOfShownSizesIsLoadedWithItsDefault) {
    ceqn_program_values values;
    values.size_unit = k_not_loaded;
    load_program_settings(*store_with({}), values);
    EXPECT_EQ(values.size_unit, 2);
    load_program_settings(*store_with({{"SizeUnit", 4}}), values);
    EXPECT_EQ(values.size_unit, 4);
}

}  // namespace
