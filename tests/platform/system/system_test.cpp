#include "platform/system/system.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_services/ui_services.h"
#include "support/scripted_ui.h"

namespace {

using namespace qv::platform;

class SystemFolders : public ::testing::Test {
protected:
    void SetUp() override {
        base_ =
            std::filesystem::temp_directory_path() / ("qv_system_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
        set_user_data_base_folder(base_);
    }
    void TearDown() override {
        set_user_data_base_folder({});
        std::error_code ec;
        std::filesystem::permissions(base_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(base_, ec);
    }
    std::filesystem::path base_;
};

TEST_F(SystemFolders, UserDataAndStyleSetFoldersAreMadeOnDemand) {
    std::string data;
    ASSERT_TRUE(get_user_data_folder(data));
    EXPECT_EQ(data, (base_ / "Quorvelix User Data v7").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(data));

    std::string styles;
    ASSERT_TRUE(get_stylesets_folder(styles));
    EXPECT_EQ(styles, data + "StyleSets/");
    EXPECT_TRUE(std::filesystem::is_directory(styles));
    // A second call finds them.
    ASSERT_TRUE(get_stylesets_folder(styles));
    EXPECT_EQ(styles, data + "StyleSets/");
}

TEST_F(SystemFolders, TheUsersOwnStyleSetFolderWhenItExists) {
    const auto own = base_ / "mine";
    std::filesystem::create_directories(own);
    std::string styles;
    ASSERT_TRUE(get_stylesets_folder(styles, own.string()));
    EXPECT_EQ(styles, own.string() + "/");
    ASSERT_TRUE(get_stylesets_folder(styles, own.string() + "/"));
    EXPECT_EQ(styles, own.string() + "/");

    // Missing, or too short to be a folder: the user-data style sets.
    for (const std::string& choice : {(base_ / "missing").string(), std::string("C:"), std::string("/")}) {
        ASSERT_TRUE(get_stylesets_folder(styles, choice)) << choice;
        EXPECT_EQ(styles, (base_ / "Quorvelix User Data v7" / "StyleSets").string() + "/") << choice;
    }
}

TEST_F(SystemFolders, FailureIsReportedOncePerRun) {
    // A file where the user-data folder's parent should be makes every folder call fail (a
    // permission test would not fail for root).
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_.parent_path());
    { std::ofstream(base_.string()) << "not a folder"; }
    qv::test::scripted_ui_services ui_script;
    scoped_ui_services scope(ui_script);
    std::string out = "old";
    EXPECT_FALSE(get_user_data_folder(out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(get_stylesets_folder(out));
    EXPECT_FALSE(get_user_data_folder(out));
    ASSERT_EQ(ui_script.messages().size(), 1u);
    EXPECT_EQ(ui_script.messages()[0].request.text, std::string(k_user_data_folder_message));
    std::filesystem::remove(base_);
}

TEST_F(SystemFolders, ProgramSubfoldersAreMadeInTheUserDataFolder) {
    std::string data;
    ASSERT_TRUE(get_user_data_folder(data));
    const struct {
        bool (*get)(std::string&);
        const char* name;
    } cases[] = {
        {get_color_folder, "Color/"}, {get_temporary_folder, "Temporary/"}, {get_autorecovery_folder, "AutoRecovery/"}};
    for (const auto& c : cases) {
        std::string folder;
        ASSERT_TRUE(c.get(folder)) << c.name;
        EXPECT_EQ(folder, data + c.name);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    std::string clips;
    ASSERT_TRUE(get_clips_folder(clips));
    EXPECT_EQ(clips, data + "Clips/");
    std::string greek;
    ASSERT_TRUE(get_clips_folder(greek, "Greek"));
    EXPECT_EQ(greek, data + "Clips/Greek/");
    std::string other;
    ASSERT_TRUE(get_clips_folder(other, "Set Theory"));
    std::vector<std::string> names = list_clip_folders();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Greek", "Set Theory"}));
}

// A clip folder's name is one folder name: it cannot lead out of "Clips/".
TEST_F(SystemFolders, AClipFolderNameIsASingleName) {
    for (const char* name : {"..", ".", "../outside", "a/b", "/abs"}) {
        std::string folder = "stale";
        EXPECT_FALSE(get_clips_folder(folder, name)) << name;
        EXPECT_TRUE(folder.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(base_ / "outside"));
}

TEST(SystemEnvironment, DataHomeThenHomeThenNothing) {
    const auto lookup = [](std::map<std::string, std::string> env) {
        return [env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
    };
    EXPECT_EQ(user_data_base_folder(lookup({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}})),
              std::filesystem::path("/data"));
    EXPECT_EQ(user_data_base_folder(lookup({{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}})),
              std::filesystem::path("/home/u/.local/share"));
    EXPECT_EQ(user_data_base_folder(lookup({{"HOME", ""}})), std::nullopt);
    EXPECT_EQ(user_data_base_folder(lookup({})), std::nullopt);
}

TEST(SystemValues, DateStampFormat) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(format_date_mdy(t), "1, 5, 2026, 07:03:09");
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    EXPECT_EQ(format_date_mdy(t), "12, 31, 2026, 23:03:09");
    EXPECT_FALSE(format_current_date().empty());
}

TEST(SystemValues, RoundToIntRoundsNegativeHalvesTowardZero) {
    const struct {
        float x;
        int expected;
    } cases[] = {{2.5f, 3}, {-2.5f, -2}, {2.49f, 2},       {-2.6f, -2},       {-3.5f, -3},
                 {0.0f, 0}, {-0.4f, 0},  {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;
}

TEST(SystemValues, TruncToIntSaturatesAtTheIntRangeAndMapsNaNToZero) {
    const struct {
        double v;
        int expected;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {-0.5, 0},
                 {2147483646.5, INT_MAX - 1},
                 {2147483647.0, INT_MAX},
                 {2147483648.0, INT_MAX},
                 {-2147483648.0, INT_MIN},
                 {-2147483648.9, INT_MIN},
                 {-2147483647.5, INT_MIN + 1},
                 {1e10, INT_MAX},
                 {-1e40, INT_MIN},
                 {HUGE_VAL, INT_MAX},
                 {-HUGE_VAL, INT_MIN},
                 {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(trunc_to_int(c.v), c.expected) << c.v;
    // A float point size far out of range, as layout computes it.
    EXPECT_EQ(trunc_to_int(8e10f), INT_MAX);
    EXPECT_EQ(round_to_int(INFINITY), INT_MAX);
    EXPECT_EQ(round_to_int(-INFINITY), INT_MIN);
}

TEST(SystemValues, WindowsC1CodesMapBothWays) {
    const struct {
        int code, value;
    } pairs[] = {{128, 8364}, {130, 8218}, {131, 402}, {138, 352}, {150, 8211}, {153, 8482}, {159, 376}};
    for (const auto& p : pairs) {
        EXPECT_EQ(map_c1_char(p.code), p.value) << p.code;
        EXPECT_EQ(unmap_c1_char(p.value), p.code) << p.value;
    }
    for (int undefined : {129, 141, 143, 144, 157}) EXPECT_EQ(map_c1_char(undefined), 0) << undefined;
    for (int plain : {65, 127, 160, 255, 300}) EXPECT_EQ(map_c1_char(plain), plain);
    for (int kept : {65, 0, 160, 233, 255, 0x4E00}) EXPECT_EQ(unmap_c1_char(kept), kept);
}

TEST(SystemValues, CompareNocaseInPlace) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"RGB-Red", "rgb-red", 0},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {nullptr, "", 0},
        {"a", nullptr, 1},
        {"\xC4", "\xE4", -1},  // only A-Z fold
        {"[", "a", -1},        // '[' (0x5B) sorts before 'a' once 'A' folds
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_nocase(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
    const std::string long_a(100000, 'Q');
    const std::string long_b(100000, 'q');
    EXPECT_EQ(compare_nocase(long_a.c_str(), long_b.c_str()), 0);
}

}  // namespace
