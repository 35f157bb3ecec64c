// The application-wide preferences: what the dialog opens with, what OK writes and sets in use,
// and the update check that turning it on makes due at once.
#include "app/shell/preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/base/myfont.h"

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

class Preferences : public ::testing::Test {
protected:
    // The font quality is a setting for the whole process that write_preferences changes, so it is
    // saved here and restored in TearDown. TZ is forced to UTC so the text of a formatted check
    // time does not depend on the machine's zone.
    void SetUp() override {
        m_quality = font_quality();
        setenv("TZ", "UTC", 1);
        tzset();
        m_settings = load_application_settings(*m_store, m_values, k_now);
    }
    void TearDown() override { set_font_quality(m_quality); }
    // A fixed "now" makes every time derived below exact.
    static constexpr std::time_t k_now = 1'700'000'000;
    std::unique_ptr<qv::platform::profile_store> m_store = qv::platform::make_memory_profile();
    ceqn_program_values m_values;
    application_settings m_settings;
    std::uint8_t m_quality = 0;
};

TEST_F(Preferences, AStoredZoomOffTheListShows300) {
    // 250 and -5 are not on the zoom list and show as 300; 1600 and 100 are on it and show as
    // stored.
    for (const auto& [stored, shown] : {std::pair{250, 300}, {1600, 1600}, {100, 100}, {-5, 300}}) {
        m_store->write_int(k_section_settings, "Zoom", stored);
        EXPECT_EQ(read_preferences(*m_store, m_values, m_settings).zoom, shown) << stored;
    }
}

TEST_F(Preferences, OkWritesEveryValueAndSetsItInUse) {
    application_preferences p = read_preferences(*m_store, m_values, m_settings);
    p.zoom = 150;
    p.antialiasing_off = true;
    p.western = false;
    p.keep_selection = false;
    p.confirm_item_delete = false;
    p.alert_diff_format = true;
    p.check_missing_font = false;
    p.auto_save_when_suspended = true;
    p.auto_recover = true;
    write_preferences(*m_store, m_values, m_settings, p, k_now);
    // Turning antialiasing off is stored as 3, and confirm_item_delete is stored under "Check".
    // The update check, left as it was read, is written as 1.
    const std::pair<const char*, int> stored[] = {
        {"Zoom", 150},
        {"AntiAliasingOFF", 3},
        {"Western", 0},
        {"KeepSelection", 0},
        {"Check", 0},
        {"AlertDiffFormat", 1},
        {"CheckMissingFont", 0},
        {"AutoSaveWhenSuspended", 1},
        {"CheckAutoRecover2", 1},
        {"AutoCheckUpdate2", 1},
    };
    for (const auto& [key, value] : stored) EXPECT_EQ(m_store->get_int(k_section_settings, key, -1), value) << key;
    EXPECT_EQ(m_values.western, 0);
    EXPECT_EQ(m_values.keep_selection, 0);
    EXPECT_EQ(m_settings.auto_save_when_suspended, 1);
    // The antialiasing choice is also put in use at once as font quality 3.
    EXPECT_EQ(font_quality(), 3);
    // Read back, the dialog shows what was written.
    EXPECT_EQ(read_preferences(*m_store, m_values, m_settings), p);
}

TEST_F(Preferences, TurningTheUpdateCheckOnMakesItDueAtOnce) {
    application_preferences p = read_preferences(*m_store, m_values, m_settings);
    p.auto_check_update = false;
    write_preferences(*m_store, m_values, m_settings, p, k_now);
    const std::string before = m_store->get_string(k_section_settings, k_last_check_update_key, "");
    p.auto_check_update = true;
    write_preferences(*m_store, m_values, m_settings, p, k_now);
    // Turning the check on dates the last check 30 days back: 1,700,000,000 − 2,592,000 =
    // 1,697,408,000, which makes a check due at once.
    EXPECT_EQ(m_settings.last_check_update, k_now - 30 * 86400);
    EXPECT_EQ(m_store->get_string(k_section_settings, k_last_check_update_key, ""),
              format_last_check_update(k_now - 30 * 86400));
    EXPECT_TRUE(update_check_due(m_settings, k_now));
    // Left on, no new time is written.
    write_preferences(*m_store, m_values, m_settings, p, k_now + 1000);
    // A later save with the check still on leaves the date alone.
    EXPECT_EQ(m_settings.last_check_update, k_now - 30 * 86400);
    EXPECT_NE(before, m_store->get_string(k_section_settings, k_last_check_update_key, ""));
}

}  // namespace

namespace {

TEST(Notice, IsShownUntilOkWithDoNotShowAgain) {
    using namespace qv::app;
    auto store = qv::platform::make_memory_profile();
    struct answer {
        bool ok, do_not_show;
        bool wanted_after;
    };
    // Shown at first; Cancel writes nothing; OK with the box clear keeps it; OK with it checked ends it.
    EXPECT_TRUE(notice_wanted(*store, k_notice_bitmap_ole));
    // Cancel with the box checked changes nothing, and OK with the box clear keeps the notice.
    // Only OK with the box checked stops it.
    for (const answer& a : {answer{false, true, true}, answer{true, false, true}, answer{true, true, false}}) {
        notice_answered(*store, k_notice_bitmap_ole, a.ok, a.do_not_show);
        EXPECT_EQ(notice_wanted(*store, k_notice_bitmap_ole), a.wanted_after) << a.ok << a.do_not_show;
    }
    // Stopping a notice stores 0 under that notice's own key.
    EXPECT_EQ(store->get_int(k_section_settings, k_notice_bitmap_ole, -1), 0);
    // Another topic keeps its own key.
    EXPECT_TRUE(notice_wanted(*store, k_notice_font_ole));
    // The other topic's key was never written, so the default of -1 comes back.
    EXPECT_EQ(store->get_int(k_section_settings, k_notice_font_ole, -1), -1);
}

}  // namespace
