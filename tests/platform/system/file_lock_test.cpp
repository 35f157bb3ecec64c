#include "platform/system/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using qv::platform::file_lock;
using status = qv::platform::file_lock::status;

class FileLock : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv_lock_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(FileLock, ANameIsTakenOnceAndItsLockHeldUntilReleasedOrRemoved) {
    const fs::path name = folder / "a.lock";
    file_lock owner;
    bool exists = true;
    ASSERT_TRUE(owner.create(name, exists));
    EXPECT_FALSE(exists);
    file_lock second;
    EXPECT_FALSE(second.create(name, exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(second.try_lock(name), status::held_elsewhere);
    EXPECT_FALSE(second.held());

    owner.release();
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(second.try_lock(name), status::locked);
    second.remove();
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(second.try_lock(name), status::missing);
    // A lock moved to another owner stays held.
    ASSERT_TRUE(owner.create(name, exists));
    file_lock moved = std::move(owner);
    EXPECT_FALSE(owner.held());
    EXPECT_EQ(second.try_lock(name), status::held_elsewhere);
}

TEST_F(FileLock, AKilledHoldersLockIsFree) {
    const fs::path name = folder / "b.lock";
    const std::string text = name.string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls between fork and the end.
        const int fd = ::open(text.c_str(), O_RDWR | O_CREAT, 0600);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        (void)!::write(ready[1], locked ? "1" : "0", 1);
        for (;;) ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, '1');
    file_lock lock;
    EXPECT_EQ(lock.try_lock(name), status::held_elsewhere);
    ::kill(child, SIGKILL);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    EXPECT_EQ(lock.try_lock(name), status::locked);
}

}  // namespace
