// A session's body takes turns with the host: it runs only inside the host's turns, gives control
// back at each yield, is resumed only once its yield's time has passed, and a stop ends its waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "plugin/session/idle_task_thread.h"

namespace qv::plugin {
namespace {

using std::chrono::milliseconds;

TEST(IdleTaskThread, TheBodyRunsOnlyInTheHostsTurnsAndWhenItsYieldIsDue) {
    std::string log;
    idle_task_thread thread([&] {
        log += "1";
        thread.Yield(0);
        log += "2";
        thread.Yield(200);
        log += "3";
    });
    const auto task = thread.task();
    EXPECT_EQ(log, "");  // nothing runs before the host's first turn
    ASSERT_TRUE(task->run());
    EXPECT_EQ(log, "1");
    const auto wait = task->run();
    ASSERT_TRUE(wait);
    EXPECT_EQ(log, "12");
    EXPECT_GT(*wait, milliseconds(100));
    // A turn before the yield is due leaves the body where it is.
    ASSERT_TRUE(task->run());
    EXPECT_EQ(log, "12");
    std::this_thread::sleep_for(*wait + milliseconds(20));
    EXPECT_FALSE(task->run());
    EXPECT_EQ(log, "123");
    EXPECT_TRUE(thread.finished());
    EXPECT_FALSE(task->run());
}

TEST(IdleTaskThread, AStopEndsTheBodysWaitsAndItIsRunToItsEnd) {
    int yields = 0;
    bool ended = false;
    const auto started = std::chrono::steady_clock::now();
    {
        idle_task_thread thread([&] {
            while (!thread.stopping()) {
                ++yields;
                thread.Yield(60 * 60 * 1000);
            }
            ended = true;
        });
        ASSERT_TRUE(thread.task()->run());
        EXPECT_EQ(yields, 1);
    }  // destroyed: asked to stop and finished
    EXPECT_TRUE(ended);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(IdleTaskThread, ABodyStoppedBeforeItsFirstTurnNeverRuns) {
    bool ran = false;
    idle_task_thread thread([&] { ran = true; });
    const auto task = thread.task();
    thread.request_stop();
    EXPECT_FALSE(task->run());
    thread.finish();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(thread.finished());
}

}  // namespace
}  // namespace qv::plugin
