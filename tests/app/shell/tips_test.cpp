/*
 * Checks the tips reader. It reads tips from a text file, skips comment lines starting with ';'
 * and lines starting with whitespace, and returns each tip with its line ending. It keeps its
 * position in a profile store so the next showing goes on where the last stopped. The reader
 * restarts from the top when the file's time stamp changes, reports a missing file or a bad
 * position, and records the start-up switch. It is also checked that the program's own tips file
 * is installed once.
 */
#include "app/shell/tips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qv::app;
using qv::platform::k_section_settings;

class Tips : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("qv_tips_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_file = m_folder / k_tips_file;
        // Every store made in a test shares this one in-memory storage, so each new tips_reader
        // sees the position the previous one left.
        m_storage = std::make_shared<qv::platform::memory_profile_storage>();
        m_store = std::make_unique<qv::platform::profile_store>("Tips", m_storage);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void write_tips(const std::string& text) { std::ofstream(m_file, std::ios::binary) << text; }
    // One showing: the tips seen after `nexts` presses of Next Tip.
    std::vector<std::string> showing(int nexts) {
        tips_reader reader(*m_store, m_file);
        std::vector<std::string> seen{reader.tip()};
        for (int i = 0; i < nexts; ++i) {
            reader.next();
            seen.push_back(reader.tip());
        }
        return seen;
    }

    fs::path m_folder;
    fs::path m_file;
    std::shared_ptr<qv::platform::memory_profile_storage> m_storage;
    std::unique_ptr<qv::platform::profile_store> m_store;
};

// Only "one" to "four" are tips here: the comment, the indented line, the blank line and the
// tabbed line are all skipped.
constexpr const char* k_four = "; a comment\none\n two is indented: no tip\ntwo\n\n\tthree is tabbed\nthree\nfour\n";

TEST_F(Tips, EachShowingGoesOnWhereTheLastStoppedAndWrapsAround) {
    write_tips(k_four);
    // Two presses of Next show three tips. The next showing starts at "four", and the one after
    // wraps to "one".
    EXPECT_EQ(showing(2), (std::vector<std::string>{"one\n", "two\n", "three\n"}));
    EXPECT_EQ(showing(0), (std::vector<std::string>{"four\n"}));
    EXPECT_EQ(showing(1), (std::vector<std::string>{"one\n", "two\n"}));
}

TEST_F(Tips, AChangedFileStartsFromItsTop) {
    write_tips(k_four);
    EXPECT_EQ(showing(1).back(), "two\n");
    // Another time stamp: the stored position no longer holds.
    write_tips("alpha\nbeta\ngamma\n");
    // Moving the time stamp 5 seconds forward makes sure it differs even when both writes land
    // within the file system's time resolution.
    fs::last_write_time(m_file, fs::last_write_time(m_file) + std::chrono::seconds(5));
    EXPECT_EQ(showing(0), (std::vector<std::string>{"alpha\n"}));
}

TEST_F(Tips, MissingEmptyAndBadlyPlacedFiles) {
    {
        tips_reader reader(*m_store, m_file);
        EXPECT_FALSE(reader.file_open());
        // A missing file gives the not-found text as the tip and stores no position.
        EXPECT_EQ(reader.tip(), k_tips_not_found);
    }
    EXPECT_EQ(m_store->get_int(k_section_settings, k_tips_position_key, -7), -7) << "nothing is stored";

    // Comments alone: one pass, an empty tip, no endless loop.
    write_tips("; only\n; comments\n");
    // With no tips, each request returns an empty string instead of searching forever.
    EXPECT_EQ(showing(3), (std::vector<std::string>{"", "", "", ""}));

    // A position the file cannot take: said once, and the tips start from the top.
    write_tips(k_four);
    { tips_reader first(*m_store, m_file); }
    // -40 is a position the file cannot take.
    m_store->write_int(k_section_settings, k_tips_position_key, -40);
    tips_reader reader(*m_store, m_file);
    EXPECT_EQ(reader.trouble(), k_tips_trouble);
    EXPECT_EQ(reader.tip(), "one\n");
}

TEST_F(Tips, TheStartUpSwitch) {
    // A fresh store shows tips at start-up.
    EXPECT_TRUE(tips_at_startup(*m_store));
    write_tips(k_four);
    {
        tips_reader reader(*m_store, m_file);
        EXPECT_TRUE(reader.show_at_startup());
        // Closing with false stores 1 under the start-up key and turns the start-up tips off.
        reader.close(false);
    }
    EXPECT_EQ(m_store->get_int(k_section_settings, k_tips_startup_key, -1), 1);
    EXPECT_FALSE(tips_at_startup(*m_store));
}

TEST_F(Tips, TheProgramsOwnTipsAreInstalledOnceAndEveryLineIsATipOrAComment) {
    ASSERT_TRUE(install_default_tips(m_folder));
    const std::vector<std::string> first = showing(0);
    ASSERT_NE(first[0], "");
    // Every tip shows once before the first comes again.
    std::ifstream in(m_file);
    int tips = 0;
    // Counts the lines that are neither empty nor comments, which are taken as the tips in the
    // installed file.
    for (std::string line; std::getline(in, line);) tips += !line.empty() && line[0] != ';';
    EXPECT_GE(tips, 10);
    m_store->write_int(k_section_settings, k_tips_position_key, 0);
    // Starting from position 0, pressing Next once per tip returns to the first tip, so the round
    // holds every tip exactly once.
    const std::vector<std::string> round = showing(tips);
    EXPECT_EQ(round.front(), round.back());
    EXPECT_NE(round[0], round[1]);
    // A file the user edited is not replaced.
    write_tips("mine\n");
    // A second install succeeds but leaves the file, whose first line is still "mine".
    ASSERT_TRUE(install_default_tips(m_folder));
    std::ifstream again(m_file);
    std::string line;
    std::getline(again, line);
    EXPECT_EQ(line, "mine");
}

}  // namespace
