// The runs a paint reuses: a run copied is found by its first node, each of its nodes takes its own
// pixels and those of the nodes after it, and a run split where some nodes may be copied ahead and
// others not becomes runs of its own, each taking only its own nodes' pixels.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/model/ceq.h"
#include "layout/paint/reuse_runs.h"

using qv::platform::pixel_rect;

namespace {

// Four glyphs in a row, each reaching a pixel into the next, with one piece of ink each.
class ReuseRuns : public ::testing::Test {
protected:
    ReuseRuns() {
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(std::make_unique<ceq>(ceq_kind_char, 0, 'a' + i));
            members.push_back({nodes.back().get(),
                               {10 * i, 0, 10 * i + 11, 12},
                               static_cast<std::size_t>(i),
                               static_cast<std::size_t>(i + 1)});
        }
    }
    std::vector<std::unique_ptr<ceq>> nodes;
    std::vector<reuse_runs::member> members;
    reuse_runs runs;
};

TEST_F(ReuseRuns, EachNodeTakesItsPixelsAndThoseAfterIt) {
    runs.add_copy({5, 0}, true, members);
    runs.finish();
    const reuse_runs::copy_run* run = runs.copy_at(nodes[0].get());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(runs.copy_at(nodes[1].get()), nullptr) << "a run is found by its first node only";
    ASSERT_EQ(runs.size_of(*run), 4u);
    EXPECT_EQ(runs.reach_from(*run, 0), (pixel_rect{0, 0, 41, 12}));
    EXPECT_EQ(runs.reach_from(*run, 2), (pixel_rect{20, 0, 41, 12}));
    EXPECT_EQ(runs.place_of(*run, 3), (pixel_rect{35, 0, 46, 12}));
    EXPECT_EQ(runs.pieces_of(*run, 1), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_FALSE(run->ahead);
}

TEST_F(ReuseRuns, ARunSplitsWhereItsNodesStopGoingAhead) {
    runs.add_copy({5, 0}, true, members);
    // The second node lands near something drawn this paint (the place, moved back by the run's
    // shift, meets its pixels only: its neighbours' reach ends, and starts, on the place's edges).
    runs.finish([](const pixel_rect& whole, pixel_shift shift, std::vector<pixel_rect>& near) {
        EXPECT_EQ(whole, (pixel_rect{0, 0, 41, 12}));
        EXPECT_EQ(shift, (pixel_shift{5, 0}));
        near.push_back({11, 4, 20, 6});
    });
    struct part {
        int first;
        std::size_t size;
        bool ahead;
        pixel_rect takes;
        std::pair<std::size_t, std::size_t> pieces;
    };
    const part parts[] = {
        {0, 1, true, {0, 0, 11, 12}, {0, 1}},
        {1, 1, false, {10, 0, 21, 12}, {1, 2}},
        {2, 2, true, {20, 0, 41, 12}, {2, 4}},
    };
    for (const part& p : parts) {
        const reuse_runs::copy_run* run = runs.copy_at(nodes[p.first].get());
        ASSERT_NE(run, nullptr) << "part from node " << p.first;
        EXPECT_EQ(runs.size_of(*run), p.size) << "part from node " << p.first;
        EXPECT_EQ(run->ahead, p.ahead) << "part from node " << p.first;
        EXPECT_EQ(runs.reach_from(*run, 0), p.takes) << "part from node " << p.first;
        EXPECT_EQ(runs.pieces_of(*run, 0), p.pieces) << "part from node " << p.first;
    }
    // A walk that cannot copy a part from its first node copies the rest from the next: only its own.
    const reuse_runs::copy_run* last_part = runs.copy_at(nodes[2].get());
    ASSERT_NE(last_part, nullptr);
    EXPECT_EQ(runs.reach_from(*last_part, 1), (pixel_rect{30, 0, 41, 12}));
    int ahead = 0;
    runs.for_each_ahead([&](reuse_runs::copy_run&) { ++ahead; });
    EXPECT_EQ(ahead, 2);
}

// A run may name its nodes in a list the plan keeps rather than in the runs' own: it answers as a
// run of the runs' own would, beside one, and its parts once split name theirs in the same list.
TEST_F(ReuseRuns, ARunNamingItsNodesInAnotherListAnswersAsOneOfItsOwn) {
    const std::vector<reuse_runs::member> row = members;
    std::vector<std::unique_ptr<ceq>> others;
    std::vector<reuse_runs::member> own;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<ceq>(ceq_kind_char, 0, 'x'));
        own.push_back({others.back().get(),
                       {100 + 10 * i, 0, 111 + 10 * i, 12},
                       static_cast<std::size_t>(10 + i),
                       static_cast<std::size_t>(11 + i)});
    }
    runs.add_copy_of({5, 0}, true, {0, 0, 41, 12}, row, 0, 4);
    runs.add_copy({0, 3}, true, own);
    const reuse_runs::copy_run* named = runs.copy_at(nodes[0].get());
    const reuse_runs::copy_run* owned = runs.copy_at(others[0].get());
    ASSERT_NE(named, nullptr);
    ASSERT_NE(owned, nullptr);
    // Asked in turn, what each node takes with those after it is each run's own.
    EXPECT_EQ(runs.reach_from(*owned, 1), (pixel_rect{110, 0, 131, 12}));
    EXPECT_EQ(runs.reach_from(*named, 2), (pixel_rect{20, 0, 41, 12}));
    EXPECT_EQ(runs.reach_from(*owned, 2), (pixel_rect{120, 0, 131, 12}));
    EXPECT_EQ(runs.reach_from(*named, 1), (pixel_rect{10, 0, 41, 12}));
    EXPECT_EQ(runs.member_of(*named, 3).node, nodes[3].get());
    EXPECT_EQ(runs.pieces_of(*named, 1), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_EQ(runs.pieces_of(*owned, 1), (std::pair<std::size_t, std::size_t>{11, 13}));

    // Split where its second node meets what is drawn, its parts still name their nodes in the list.
    runs.finish([](const pixel_rect&, pixel_shift, std::vector<pixel_rect>& near) { near.push_back({11, 4, 20, 6}); });
    const reuse_runs::copy_run* after = runs.copy_at(nodes[2].get());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(runs.size_of(*after), 2u);
    EXPECT_EQ(runs.member_of(*after, 1).node, nodes[3].get());
    EXPECT_EQ(runs.reach_from(*after, 0), (pixel_rect{20, 0, 41, 12}));
    EXPECT_EQ(runs.reach_from(*after, 1), (pixel_rect{30, 0, 41, 12}));
    EXPECT_EQ(runs.reach_from(*owned, 1), (pixel_rect{110, 0, 131, 12}));
}

TEST_F(ReuseRuns, RunsWhoseNodesDidNotClaimTheirInkNeverGoAhead) {
    runs.add_copy({5, 0}, false, members);
    runs.add_kept(nodes[0].get(), nodes[3].get(), true);
    // Nothing drawn is near.
    runs.finish([](const pixel_rect&, pixel_shift, std::vector<pixel_rect>&) {});
    const reuse_runs::copy_run* run = runs.copy_at(nodes[0].get());
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->ahead);
    EXPECT_EQ(runs.size_of(*run), 4u);
    const reuse_runs::kept_run* kept = runs.kept_at(nodes[0].get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->last, nodes[3].get());
    EXPECT_TRUE(kept->on_edge);
    runs.clear();
    EXPECT_EQ(runs.copy_at(nodes[0].get()), nullptr);
    EXPECT_EQ(runs.kept_at(nodes[0].get()), nullptr);
}

// A paint may reuse many runs: past a few, each is still found by its first node, whether copied,
// split off another (here every third run, where its second node meets what is drawn) or kept.
TEST(ReuseRunsMany, EachIsFoundByItsFirstNode) {
    constexpr int k_runs = 12;
    std::vector<std::unique_ptr<ceq>> nodes;
    std::vector<reuse_runs::member> row;
    for (int i = 0; i < 2 * k_runs; ++i) {
        nodes.push_back(std::make_unique<ceq>(ceq_kind_char, 0, 'a' + i % 26));
        row.push_back({nodes.back().get(),
                       {10 * i, 0, 10 * i + 11, 12},
                       static_cast<std::size_t>(i),
                       static_cast<std::size_t>(i + 1)});
    }
    std::vector<std::unique_ptr<ceq>> kept_nodes;
    reuse_runs runs;
    for (int r = 0; r < k_runs; ++r) {
        runs.add_copy_of({5, 0}, true, {20 * r, 0, 20 * r + 21, 12}, row, 2 * r, 2 * r + 2);
        kept_nodes.push_back(std::make_unique<ceq>(ceq_kind_char, 0, 'k'));
        runs.add_kept(kept_nodes.back().get(), kept_nodes.back().get(), r % 2 == 0);
    }
    runs.finish([](const pixel_rect& whole, pixel_shift, std::vector<pixel_rect>& near) {
        if (whole.left % 60 == 0) near.push_back({whole.left + 11, 4, whole.left + 20, 6});
    });
    int copies = 0;
    runs.for_each_copy([&](const reuse_runs::copy_run&) { ++copies; });
    EXPECT_EQ(copies, k_runs + k_runs / 3);
    for (int i = 0; i < 2 * k_runs; ++i) {
        const int r = i / 2;
        const bool split = r % 3 == 0;
        const reuse_runs::copy_run* run = runs.copy_at(nodes[static_cast<std::size_t>(i)].get());
        if (i % 2 == 1 && !split) {
            EXPECT_EQ(run, nullptr) << "node " << i << " begins no run";
            continue;
        }
        ASSERT_NE(run, nullptr) << "node " << i;
        EXPECT_EQ(runs.member_of(*run, 0).node, nodes[static_cast<std::size_t>(i)].get()) << "node " << i;
        EXPECT_EQ(runs.size_of(*run), split ? 1u : 2u) << "node " << i;
        EXPECT_EQ(run->ahead, !split || i % 2 == 0) << "node " << i;
        const pixel_rect takes =
            split ? pixel_rect{10 * i, 0, 10 * i + 11, 12} : pixel_rect{20 * r, 0, 20 * r + 21, 12};
        EXPECT_EQ(runs.reach_from(*run, 0), takes) << "node " << i;
    }
    for (int r = 0; r < k_runs; ++r) {
        const reuse_runs::kept_run* kept = runs.kept_at(kept_nodes[static_cast<std::size_t>(r)].get());
        ASSERT_NE(kept, nullptr) << "kept run " << r;
        EXPECT_EQ(kept->on_edge, r % 2 == 0) << "kept run " << r;
    }
    EXPECT_EQ(runs.kept_at(nodes[0].get()), nullptr);
    runs.clear();
    EXPECT_EQ(runs.copy_at(nodes[0].get()), nullptr);
    EXPECT_EQ(runs.kept_at(kept_nodes[0].get()), nullptr);
}

}  // namespace
