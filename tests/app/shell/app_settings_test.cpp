/*
 * Checks load_application_settings, which reads the shell's settings from a profile store and
 * loads the model's share into a ceqn_program_values as well, and update_check_due, which decides
 * from the last update check whether another one is due. The last check is stored as local-time
 * text like "12/31/2014 23:59:59", so the fixture pins TZ to UTC for each test and restores the
 * caller's zone afterwards. The current time is passed in as k_now, so no result depends on the
 * clock.
 */
#include "app/shell/app_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

// Local times are read in a fixed zone so that the dates below mean the same on every machine.
class AppSettings : public ::testing::Test {
protected:
    // Saves the caller's TZ for TearDown; tzset makes the C library reread TZ, which setenv alone
    // does not do.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) m_saved_tz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // An empty saved string means TZ was unset or empty, so it is removed instead of being set
        // to an empty value.
        if (m_saved_tz.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", m_saved_tz.c_str(), 1);
        }
        tzset();
    }
    std::string m_saved_tz;
    ceqn_program_values m_values;
};

// A fixed instant in seconds since the epoch; 86400 below is the number of seconds in a day.
constexpr std::time_t k_now = 1'700'000'000;

TEST_F(AppSettings, FirstStartTakesTheDefaultsAndMakesNoUpdateCheck) {
    auto store = qv::platform::make_memory_profile();
    const application_settings s = load_application_settings(*store, m_values, k_now);
    EXPECT_EQ(s.palette_icon_list, 100);
    EXPECT_EQ(s.palette_icon_win, 100);
    EXPECT_EQ(s.auto_check_update, 1);
    EXPECT_EQ(s.auto_save_when_suspended, 0);
    EXPECT_EQ(s.check_auto_recover, 0);
    EXPECT_EQ(s.startup, 0);
    // With no stored last check it is taken as now, so no check is due at once, but one is due 30
    // days later.
    EXPECT_EQ(s.last_check_update, k_now);
    EXPECT_FALSE(update_check_due(s, k_now));
    EXPECT_TRUE(update_check_due(s, k_now + 30 * 86400));
    EXPECT_TRUE(s.caret_shown);
    EXPECT_TRUE(s.application_key_shortcuts);
    EXPECT_FALSE(s.detached_palettes_hidden);
    EXPECT_FALSE(s.palette_detached_since_start);
    // The model's share is loaded with it.
    EXPECT_EQ(m_values.auto_style_function, 1);
    EXPECT_EQ(m_values.show_bounds, 0);
    EXPECT_EQ(m_values.check_older, 1);
    EXPECT_EQ(m_values.check_newer, 1);
}

TEST_F(AppSettings, StoredValuesAreRead) {
    auto store = qv::platform::make_memory_profile();
    store->write_int(k_section_settings, "PaletteIconList", 200);
    store->write_int(k_section_settings, "PaletteIconWin", 150);
    store->write_int(k_section_settings, "AutoCheckUpdate2", 0);
    store->write_int(k_section_settings, "AutoSaveWhenSuspended", 1);
    store->write_int(k_section_settings, "CheckAutoRecover2", 1);
    store->write_int(k_section_settings, "StartUp", 1);
    store->write_int(k_section_settings, "SBound", 1);
    const application_settings s = load_application_settings(*store, m_values, k_now);
    EXPECT_EQ(s.palette_icon_list, 200);
    EXPECT_EQ(s.palette_icon_win, 150);
    EXPECT_EQ(s.auto_check_update, 0);
    EXPECT_EQ(s.auto_save_when_suspended, 1);
    EXPECT_EQ(s.check_auto_recover, 1);
    EXPECT_EQ(s.startup, 1);
    EXPECT_EQ(m_values.show_bounds, 1);
    // With automatic checking off, no check is due even a year after the last one.
    EXPECT_FALSE(update_check_due(s, k_now + 365 * 86400));
}

// 2014-12-31 23:59:59 plus 30 days is 2015-01-30 23:59:59: a check is due exactly then and not one
// second earlier. Formatting gives back the stored text.
TEST_F(AppSettings, UpdateCheckIsDueThirtyDaysAfterTheLast) {
    auto store = qv::platform::make_memory_profile();
    store->write_string(k_section_settings, "LastCheckUpdate2", "12/31/2014 23:59:59");
    const application_settings s = load_application_settings(*store, m_values, k_now);
    const std::time_t last = *parse_last_check_update("12/31/2014 23:59:59");
    EXPECT_EQ(s.last_check_update, last);
    EXPECT_EQ(format_last_check_update(last), "12/31/2014 23:59:59");
    const std::time_t due = *parse_last_check_update("01/30/2015 23:59:59");
    EXPECT_TRUE(update_check_due(s, due));
    EXPECT_FALSE(update_check_due(s, due - 1));
}

TEST_F(AppSettings, UnreadableLastCheckBecomesNow) {
    // The texts are empty, a word, a date without a time, month 13, hour 24, and an oversized
    // year; each one falls back to now.
    for (const char* text :
         {"", "yesterday", "12/31/2014", "13/01/2015 00:00:00", "12/31/2014 24:00:00", "12/31/99999999999 1:2:3"}) {
        auto store = qv::platform::make_memory_profile();
        store->write_string(k_section_settings, "LastCheckUpdate2", text);
        EXPECT_EQ(load_application_settings(*store, m_values, k_now).last_check_update, k_now) << text;
    }
}

TEST_F(AppSettings, PaletteScalesOtherThanTheThreeSizesAreTakenAsFullSize) {
    // 0, -5, 99 and 300 all become 100, while the 200 and 150 stored in the earlier test are kept.
    for (int stored : {0, -5, 99, 300}) {
        auto store = qv::platform::make_memory_profile();
        store->write_int(k_section_settings, "PaletteIconList", stored);
        EXPECT_EQ(load_application_settings(*store, m_values, k_now).palette_icon_list, 100) << stored;
    }
}

// Both stores share one storage under different roots; a value written under the host root is not
// seen through the normal root.
TEST_F(AppSettings, HostModeKeepsItsOwnSettings) {
    auto storage = std::make_shared<qv::platform::memory_profile_storage>();
    qv::platform::profile_store normal(std::string(qv::platform::k_profile_root), storage);
    qv::platform::profile_store host(std::string(qv::platform::k_host_profile_root), storage);
    host.write_int(k_section_settings, "SBound", 1);
    load_application_settings(normal, m_values, k_now);
    EXPECT_EQ(m_values.show_bounds, 0);
    load_application_settings(host, m_values, k_now);
    EXPECT_EQ(m_values.show_bounds, 1);
}

}  // namespace
