#include "app/program_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/myfont.h"

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

std::unique_ptr<qv::platform::profile_store> store_with(std::initializer_list<std::pair<const char*, int>> values) {
    auto store = qv::platform::make_memory_profile();
    for (const auto& [key, value] : values) store->write_int(k_section_settings, key, value);
    return store;
}

TEST(ProgramSettings, DefaultsWhenNothingIsStored) {
    auto store = store_with({});
    ceqn_program_values values;
    values.western = 7;
    values.check_missing_font = 0;
    set_font_quality(9);
    load_program_settings(*store, values);
    EXPECT_EQ(values.western, 1);
    EXPECT_EQ(values.show_root_baseline, 0);
    EXPECT_EQ(values.alert_diff_format, 0);
    EXPECT_EQ(values.check_older, 1);
    EXPECT_EQ(values.check_newer, 1);
    EXPECT_EQ(values.check_missing_font, 1);
    EXPECT_EQ(values.auto_style_function, 1);
    EXPECT_EQ(values.auto_style_variable, 1);
    EXPECT_EQ(values.auto_style_number, 1);
    EXPECT_EQ(values.show_bounds, 0);
    EXPECT_EQ(values.show_nudged_parts, 0);
    EXPECT_EQ(values.color_in_gray, 0);
    EXPECT_EQ(font_quality(), 2);
    EXPECT_EQ(values.caret_underline, 1);
}

TEST(ProgramSettings, StoredValuesReachTheCoreValues) {
    auto store = store_with({{"Western", 0},
                             {"SInsBaseLine", 1},
                             {"AlertDiffFormat", 1},
                             {"CheckMissingFont", 0},
                             {"AutoStyle_Variable", 0},
                             {"SBound", 1},
                             {"SMCenterLine", 1},
                             {"SColorInGray", 1},
                             {"AntiAliasingOFF", 3}});
    ceqn_program_values values;
    load_program_settings(*store, values);
    EXPECT_EQ(values.western, 0);
    EXPECT_EQ(values.show_root_baseline, 1);
    EXPECT_EQ(values.alert_diff_format, 1);
    EXPECT_EQ(values.check_missing_font, 0);
    EXPECT_EQ(values.auto_style_variable, 0);
    EXPECT_EQ(values.auto_style_function, 1);
    EXPECT_EQ(values.show_bounds, 1);
    EXPECT_EQ(values.show_multiline_center_line, 1);
    EXPECT_EQ(values.color_in_gray, 1);
    EXPECT_EQ(font_quality(), 3);
}

TEST(ProgramSettings, AFontQualityOutsideAByteFallsBackToTheDefault) {
    auto store = store_with({{"AntiAliasingOFF", 1000}});
    ceqn_program_values values;
    load_program_settings(*store, values);
    EXPECT_EQ(font_quality(), 2);
}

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

    EXPECT_TRUE(set_antialiasing_off(*store, true));
    EXPECT_EQ(font_quality(), 3);
    EXPECT_EQ(store->get_int(k_section_settings, "AntiAliasingOFF", -1), 3);
    EXPECT_TRUE(set_antialiasing_off(*store, false));
    EXPECT_EQ(store->get_int(k_section_settings, "AntiAliasingOFF", -1), 2);

    // What was written is what the next start-up loads.
    ceqn_program_values reloaded;
    load_program_settings(*store, reloaded);
    EXPECT_EQ(reloaded.western, 0);
    EXPECT_EQ(font_quality(), 2);
}

}  // namespace
