#include "platform/system/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using qv::platform::replace_file;
using qv::platform::replace_file_with;

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv_replace_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Nothing but the named files is left in the folder: no temporary file survives.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }
    fs::path folder;
};

TEST_F(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    const fs::path target = folder / "a.qvf";
    ASSERT_TRUE(replace_file(target, "first"));
    EXPECT_EQ(read(target), "first");
    ::chmod(target.c_str(), 0640);
    const auto result = replace_file(target, std::string("second\0with a zero", 17));
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(read(target), std::string("second\0with a zero", 17));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFile, AFailingWriterLeavesTheOldFileAndNoTemporary) {
    const fs::path target = folder / "b.eps";
    ASSERT_TRUE(replace_file(target, "old contents"));
    const auto result = replace_file_with(target, [](const fs::path& temporary, std::string& reason) {
        std::ofstream(temporary) << "half of it";
        reason = "the picture is too large";
        return false;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "cannot write " + target.string() + ": the picture is too large");
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFile, AWriterThatSucceedsTakesTheName) {
    const fs::path target = folder / "c.pdf";
    ASSERT_TRUE(replace_file(target, "old"));
    const auto result = replace_file_with(target, [&](const fs::path& temporary, std::string&) {
        EXPECT_EQ(temporary.parent_path(), folder);
        EXPECT_TRUE(fs::exists(temporary));
        std::ofstream(temporary, std::ios::binary) << "new";
        return true;
    });
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFile, FailuresAreReportedWithTheReason) {
    const fs::path missing = folder / "no such folder" / "d.qvf";
    const auto result = replace_file(missing, "x");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_NE(result.message.find(missing.string()), std::string::npos);
    EXPECT_FALSE(replace_file(folder / "", "x"));
    // A folder that cannot take a new file: the old file stays (root ignores the permission bits).
    if (::geteuid() != 0) {
        const fs::path target = folder / "e.qvf";
        ASSERT_TRUE(replace_file(target, "kept"));
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        const auto refused = replace_file(target, "lost?");
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.error, EACCES);
        EXPECT_EQ(read(target), "kept");
        EXPECT_EQ(entries(), 1u);
    }
}

}  // namespace
