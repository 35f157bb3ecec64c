#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/owner_tags.h"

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

// A new file gets what the process's file-creation mask allows, and writing it leaves the mask alone, even for a
// moment: files another thread creates meanwhile (the autosave writes on a thread of its own) keep the mask too.
TEST_F(ReplaceFile, ANewFileGetsWhatTheMaskAllowsAndTheMaskStaysForEveryThread) {
    const mode_t saved = ::umask(027);
    const auto mode_of = [](const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    ASSERT_TRUE(replace_file(folder / "one.qvf", "x"));
    EXPECT_EQ(mode_of(folder / "one.qvf"), 0640u);
    const std::vector<qv::platform::file_contents> set = {{folder / "two.qvf", "x"}, {folder / "three.qvf", "y"}};
    ASSERT_TRUE(qv::platform::replace_files(set));
    EXPECT_EQ(mode_of(folder / "two.qvf"), 0640u);
    EXPECT_EQ(mode_of(folder / "three.qvf"), 0640u);

    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int i = 0; i < 150; ++i) (void)replace_file(folder / ("new" + std::to_string(i) + ".qvf"), "x");
        writing = false;
    });
    int created = 0;
    bool kept = true;
    while (writing && kept) {
        const fs::path path = folder / ("mine" + std::to_string(created++));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) ::close(fd);
        kept = mode_of(path) == 0640u;
        fs::remove(path);
    }
    writer.join();
    EXPECT_TRUE(kept) << "a file created while another thread wrote got no mask";
    EXPECT_EQ(::umask(saved), 027u);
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

// A write killed half way leaves its temporary; the next write to the same target removes it, and
// leaves the temporaries of writers that still run or may run elsewhere, and names that are not a temporary's.
TEST_F(ReplaceFile, AWriteRemovesTheTemporariesOfKilledWriters) {
    const fs::path target = folder / "target.svg";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The child stops inside its write, its temporary half written, until it is killed.
        ::close(ready[0]);
        (void)replace_file_with(target, [&](const fs::path& temporary, std::string&) {
            std::ofstream(temporary, std::ios::binary) << "half of it";
            (void)!::write(ready[1], "x", 1);
            for (;;) ::pause();
            return true;
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    const std::string prefix = qv::platform::temporary_name_prefix(target);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(prefix + std::to_string(writer) + "-", 0), 0u) << left[0];

    // Beside it: a temporary of this process (its writer runs), one whose id is this process's but
    // whose start time is another's (the id was used again), one of that id and start on another machine or in
    // another PID namespace (whose processes cannot be told from here), one named in the older form that does not
    // say its place, and a name in no temporary's form.
    const std::string own = prefix + qv::platform::temporary_owner_tag() + "abcdef";
    const std::string reused = prefix + qv::test::owner_tag(::getpid(), 1) + "abcdef";
    const std::string elsewhere =
        prefix + qv::test::owner_tag(::getpid(), 1, qv::test::another_owner_place()) + "abcdef";
    const std::string older = prefix + std::to_string(::getpid()) + "-1.abcdef";
    const std::string foreign = prefix + "abcdef";
    for (const std::string& name : {own, reused, elsewhere, older, foreign}) std::ofstream(folder / name) << "x";

    ASSERT_TRUE(replace_file(target, "whole"));
    EXPECT_EQ(read(target), "whole");
    EXPECT_FALSE(fs::exists(folder / left[0]));
    EXPECT_FALSE(fs::exists(folder / reused));
    for (const std::string& name : {own, elsewhere, older, foreign}) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(entries(), 5u);
    // Another target's temporaries are not this write's business.
    const fs::path other = folder / "other.svg";
    const std::string others = qv::platform::temporary_name_prefix(other) + qv::test::owner_tag(writer, 1) + "abcdef";
    std::ofstream(folder / others) << "x";
    ASSERT_TRUE(replace_file(target, "again"));
    EXPECT_TRUE(fs::exists(folder / others));
}

// A writer in another PID namespace (a container, a sandbox sharing the folder) keeps its temporary while a writer
// here replaces the same file: its id means another process here (there it is 1, here the system's first process),
// and a write here took its temporary away, so that its own write failed. Both writes complete, the later last.
TEST_F(ReplaceFile, AWriterInAnotherPidNamespaceKeepsItsTemporary) {
    const fs::path target = folder / "shared.qvf";
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        // The new namespace gets its own /proc, as a container has it; the mount stays in a mount namespace of its own.
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        const pid_t inner = ::fork();
        if (inner == 0) {
            if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) ::_exit(77);
            const auto written = replace_file_with(target, [&](const fs::path& temporary, std::string&) {
                std::ofstream(temporary, std::ios::binary) << "theirs";
                char byte = 0;
                return ::write(ready[1], "x", 1) == 1 && ::read(go[0], &byte, 1) == 1;
            });
            ::_exit(written ? 0 : 1);
        }
        int status = 0;
        if (inner < 0 || ::waitpid(inner, &status, 0) != inner) ::_exit(1);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    const bool writing = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!writing) {
        ::close(go[1]);
        int status = 0;
        ::waitpid(outer, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 77) << status;
        GTEST_SKIP() << "no second PID namespace can be made here";
    }
    const auto ours = replace_file(target, "ours");
    EXPECT_TRUE(ours) << ours.message;
    EXPECT_EQ(read(target), "ours");
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(outer, &status, 0), outer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read(target), "theirs");
    EXPECT_EQ(entries(), 1u);
}

// Temporaries a writer names itself for many targets of one folder, with a suffix of its own: one listing removes those
// of every target whose writers no longer run, and leaves a running writer's, one of another machine or namespace, one
// in the older form, other suffixes, names that are not hidden and folders alone.
TEST_F(ReplaceFile, StaleTemporariesOfEveryTargetEndingInASuffixAreRemoved) {
    const std::string dead = qv::test::owner_tag(::getpid(), 1);  // this id, another start: killed
    const std::string running = qv::platform::temporary_owner_tag();
    const std::string elsewhere = qv::test::owner_tag(::getpid(), 1, qv::test::another_owner_place());
    const std::string older = std::to_string(::getpid()) + "-1.";
    const std::vector<std::string> stale = {".a.svg." + dead + "part", ".b.c.png." + dead + "part"};
    const std::vector<std::string> kept = {".a.svg." + running + "part",
                                           ".a.svg." + elsewhere + "part",
                                           ".a.svg." + older + "part",
                                           ".a.svg." + dead + "other",
                                           "a.svg." + dead + "part",
                                           ".part",
                                           "..part"};
    for (const std::string& name : stale) std::ofstream(folder / name) << "half";
    for (const std::string& name : kept) std::ofstream(folder / name) << "x";
    fs::create_directories(folder / (".d.svg." + dead + "part"));
    EXPECT_EQ(qv::platform::remove_stale_temporaries_ending(folder, ".part"), 2);
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::is_directory(folder / (".d.svg." + dead + "part")));
}

// A set of files written together: every file whole under its name, a replaced file's mode kept, the temporaries
// killed writers left for the set's names cleared (another name's left alone), and nothing else in the folder.
TEST_F(ReplaceFile, ASetTakesItsNamesWholeAndClearsItsNamesStaleTemporaries) {
    const fs::path first = folder / "eq.qvf";
    const fs::path second = folder / "eq-2.qvf";
    const fs::path third = folder / "eq-3.qvf";
    ASSERT_TRUE(replace_file(second, "old second"));
    ::chmod(second.c_str(), 0640);
    const std::string dead_tag = qv::test::owner_tag(::getpid(), 1) + "abcdef";  // this id, another start: killed
    const std::string stale = qv::platform::temporary_name_prefix(third) + dead_tag;
    const std::string others = qv::platform::temporary_name_prefix(folder / "other.qvf") + dead_tag;
    for (const std::string& name : {stale, others}) std::ofstream(folder / name) << "half";

    const std::string big(1 << 20, 'x');
    const std::vector<qv::platform::file_contents> set = {
        {first, "first"}, {second, std::string_view("second\0zero", 11)}, {third, big}};
    const auto result = qv::platform::replace_files(set);
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(read(first), "first");
    EXPECT_EQ(read(second), std::string("second\0zero", 11));
    EXPECT_EQ(read(third), big);
    struct stat st {};
    ASSERT_EQ(::stat(second.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(folder / stale));
    EXPECT_TRUE(fs::exists(folder / others));
    EXPECT_EQ(entries(), 4u);
}

// A set that cannot be written whole changes nothing: the file written before the failing one keeps its old
// contents, and no temporary is left; the failure names the file and the reason.
TEST_F(ReplaceFile, ASetThatFailsLeavesEveryTargetAsItWas) {
    const fs::path kept = folder / "a.qvf";
    ASSERT_TRUE(replace_file(kept, "old"));
    const fs::path missing = folder / "no such folder" / "b.qvf";
    const std::vector<qv::platform::file_contents> set = {{kept, "new"}, {missing, "x"}};
    const auto result = qv::platform::replace_files(set);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_NE(result.message.find(missing.string()), std::string::npos) << result.message;
    EXPECT_EQ(read(kept), "old");
    EXPECT_EQ(entries(), 1u);
    const std::vector<qv::platform::file_contents> unnamed = {{kept, "new"}, {folder / "", "x"}};
    EXPECT_FALSE(qv::platform::replace_files(unnamed));
    EXPECT_EQ(read(kept), "old");
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
