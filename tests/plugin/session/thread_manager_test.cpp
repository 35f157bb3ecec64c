#include "plugin/session/thread_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::plugin {
namespace {

// Counts its releases and uninstalls, to see when the registry lets go of it.
struct counted_task final : session_task {
    explicit counted_task(int& released, int& uninstalled) : released(released), uninstalled(uninstalled) {}
    ~counted_task() override { ++released; }
    void UninstallTask() override { ++uninstalled; }
    int& released;
    int& uninstalled;
};

class ThreadManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<session_task> task() { return std::make_unique<counted_task>(released_, uninstalled_); }
    std::vector<std::string> alerts_;
    ThreadManager manager_{[this](std::string_view key) { alerts_.emplace_back(key); }};
    int released_ = 0;
    int uninstalled_ = 0;
};

TEST_F(ThreadManagerTest, TheLastSlotWarnsAndTheOneAfterItIsRefused) {
    for (int i = 0; i < k_max_sessions - 1; ++i) ASSERT_EQ(manager_.addThread(task(), 4), i);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(manager_.addThread(task(), 4), k_max_sessions - 1);
    EXPECT_EQ(alerts_, std::vector<std::string>{k_alert_max_sessions});
    EXPECT_EQ(manager_.addThread(task(), 4), -1);
    // The refused session was not kept.
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(manager_.activeCount(), k_max_sessions);
}

TEST_F(ThreadManagerTest, AFinishedSessionsSlotIsReusedAndItsObjectReleasedThen) {
    auto first = task();
    session_task* first_object = first.get();
    ASSERT_EQ(manager_.addThread(std::move(first), 4, {1, 7}), 0);
    ASSERT_EQ(manager_.addThread(task(), 1), 1);
    EXPECT_TRUE(manager_.isEditing({1, 7}));
    manager_.removeThread(first_object);
    EXPECT_FALSE(manager_.isEditing({1, 7}));
    // Kept until the slot is taken again.
    EXPECT_EQ(released_, 0);
    EXPECT_EQ(manager_.getMode(first_object), 4);
    EXPECT_EQ(manager_.addThread(task(), 5), 0);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(uninstalled_, 1);
    EXPECT_EQ(manager_.getMode(first_object), -1);
}

TEST_F(ThreadManagerTest, LookupsOfAnUnknownSessionSayItIsNotRegistered) {
    counted_task stranger(released_, uninstalled_);
    std::string text = "kept";
    page_item_ref target{3, 4};
    EXPECT_EQ(manager_.getMode(&stranger), -1);
    EXPECT_EQ(manager_.getPort(&stranger), -1);
    EXPECT_FALSE(manager_.getText(&stranger, text));
    EXPECT_FALSE(manager_.getUIDRef(&stranger, target));
    EXPECT_FALSE(manager_.setPort(&stranger, 10025));
    EXPECT_EQ(text, "kept");
}

TEST_F(ThreadManagerTest, APortIsHeldByOneSessionAndCanBeChosenAgainOnceGivenBack) {
    auto a = task();
    auto b = task();
    session_task* pa = a.get();
    session_task* pb = b.get();
    manager_.addTextThread(std::move(a), 7, "x^2", {9, 9});
    manager_.addThread(std::move(b), 4);
    ASSERT_TRUE(manager_.setPort(pa, 10030));
    EXPECT_TRUE(manager_.isPortUsed(10030));
    EXPECT_FALSE(manager_.setPort(pb, 10030));
    std::string text;
    ASSERT_TRUE(manager_.getText(pa, text));
    EXPECT_EQ(text, "x^2");
    manager_.removeThread(pa);
    EXPECT_FALSE(manager_.isPortUsed(10030));
    EXPECT_TRUE(manager_.setPort(pb, 10030));
    EXPECT_EQ(manager_.getPort(pb), 10030);
}

TEST_F(ThreadManagerTest, StoppingAndReleasingAll) {
    manager_.addThread(task(), 1);
    manager_.addThread(task(), 2);
    manager_.stopAll();
    EXPECT_EQ(manager_.activeCount(), 0);
    EXPECT_EQ(uninstalled_, 2);
    EXPECT_EQ(released_, 0);
    manager_.releaseAll();
    EXPECT_EQ(released_, 2);
    manager_.addThread(task(), 3);
    manager_.clearFlags();
    EXPECT_EQ(manager_.activeCount(), 0);
}

}  // namespace
}  // namespace qv::plugin
