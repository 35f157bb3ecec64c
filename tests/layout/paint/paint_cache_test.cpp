// The painter's records of its nodes: a record is found by its node wherever the table has grown
// to, stays where it is while others are made, and is forgotten only with its node (prune) or the
// whole table (clear). A loop's record_finder answers as find_record() does, also when it finds a
// record from the one before it as the siblings change around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "layout/paint/paint_cache.h"

namespace {

constexpr int k_children = 600;

// A box with many letters: more records than the table's first size holds.
class PaintCache : public ::testing::Test {
protected:
    PaintCache() {
        root = ceq_new_box(0, 0);
        ceq* first = nullptr;
        for (int i = 0; i < k_children; ++i) {
            ceq* n = new ceq(ceq_kind_char, 0, 'a' + i % 26);
            if (first == nullptr)
                first = ceq_set_children(root, n);
            else
                ceq_append_siblings(first, n);
            children.push_back(n);
        }
    }
    ~PaintCache() override { ceq_free_tree(root); }

    // Records every child with a box of its own, answering where each record lies.
    std::vector<painted_node*> record_all() {
        std::vector<painted_node*> at;
        for (int i = 0; i < k_children; ++i) {
            painted_node& r = cache.of(children[static_cast<std::size_t>(i)]);
            r.box.set(i, 2 * i, i + 5, 2 * i + 7);
            at.push_back(&r);
        }
        return at;
    }
    // All but every sixth child leave the tree; answers those that stay.
    std::vector<ceq*> keep_every_sixth() {
        std::vector<ceq*> kept;
        for (int i = 0; i < k_children; ++i) {
            ceq* n = children[static_cast<std::size_t>(i)];
            if (i % 6 == 0)
                kept.push_back(n);
            else
                ceq_delete(n);
        }
        return kept;
    }

    ceq* root = nullptr;
    std::vector<ceq*> children;
    paint_cache cache;
};

TEST_F(PaintCache, RecordsAreFoundWhereTheyWereMadeAsTheTableGrows) {
    const std::vector<painted_node*> at = record_all();
    ASSERT_EQ(cache.size(), static_cast<std::size_t>(k_children));
    const paint_cache::record_finder finder = cache.finder();
    for (int i = 0; i < k_children; ++i) {
        const ceq* n = children[static_cast<std::size_t>(i)];
        const painted_node* expected = at[static_cast<std::size_t>(i)];
        EXPECT_EQ(cache.find_record(n), expected) << "child " << i;
        EXPECT_EQ(finder.find(n), expected) << "child " << i;
        EXPECT_EQ(&cache.of(n), expected) << "child " << i;
        EXPECT_EQ(expected->box.left, i) << "child " << i;
        EXPECT_EQ(expected->box.bottom, 2 * i + 7) << "child " << i;
    }
    EXPECT_EQ(cache.size(), static_cast<std::size_t>(k_children)) << "asking again makes no record";
    // A node never painted has none.
    EXPECT_EQ(cache.find_record(root), nullptr);
    EXPECT_EQ(finder.find(root), nullptr);
    EXPECT_TRUE(cache.peek(root).box.equals(myrect()));
    EXPECT_FALSE(cache.holds(root));
}

TEST_F(PaintCache, AClearedOrEmptyTableFindsNothing) {
    EXPECT_EQ(cache.finder().find(children[0]), nullptr);
    EXPECT_EQ(cache.find_record(children[0]), nullptr);
    record_all();
    cache.set_holds(children[3], true);
    EXPECT_TRUE(cache.holds(children[3]));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    for (const ceq* n : children) {
        EXPECT_EQ(cache.find_record(n), nullptr);
        EXPECT_EQ(cache.finder().find(n), nullptr);
    }
    EXPECT_FALSE(cache.holds(children[3]));
    // Made again, a record starts empty.
    EXPECT_TRUE(cache.of(children[3]).box.equals(myrect()));
    EXPECT_EQ(cache.finder().find(children[3]), cache.find_record(children[3]));
}

TEST_F(PaintCache, PruningForgetsOnlyTheRecordsOfNodesGone) {
    record_all();
    const std::vector<ceq*> kept = keep_every_sixth();
    cache.prune(root);
    EXPECT_EQ(cache.size(), kept.size());
    const paint_cache::record_finder finder = cache.finder();
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int i = static_cast<int>(6 * k);
        const painted_node* r = cache.find_record(kept[k]);
        ASSERT_NE(r, nullptr) << "child " << i;
        EXPECT_EQ(finder.find(kept[k]), r) << "child " << i;
        EXPECT_EQ(r->box.left, i) << "child " << i;
        EXPECT_EQ(r->box.top, 2 * i) << "child " << i;
    }
    children = kept;
}

// Goes down the children as a loop over a row does, each record found from the one before it, and
// checks each against a look-up in the table.
void expect_found_after_as_looked_up(const paint_cache& cache, const std::vector<ceq*>& row, const char* when) {
    const paint_cache::record_finder finder = cache.finder();
    painted_node* before = cache.find_record(row.front());
    for (std::size_t i = 1; i < row.size(); ++i) {
        painted_node* found = before != nullptr ? finder.find_after(*before, row[i]) : cache.find_record(row[i]);
        ASSERT_EQ(found, cache.find_record(row[i])) << when << ", child " << i;
        before = found;
    }
}

TEST_F(PaintCache, ARecordFoundFromTheOneBeforeIsTheRecordLookedUp) {
    record_all();
    const std::size_t made = cache.size();
    expect_found_after_as_looked_up(cache, children, "first loop");
    expect_found_after_as_looked_up(cache, children, "second loop");
    EXPECT_EQ(cache.size(), made) << "finding makes no record";

    // The row changes: its halves trade places, every seventh child is new (never painted, then
    // painted), and every eleventh leaves it.
    std::vector<ceq*> row(children.begin() + k_children / 2, children.end());
    row.insert(row.end(), children.begin(), children.begin() + k_children / 2);
    std::vector<ceq*> changed;
    std::vector<ceq*> fresh;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i % 11 == 5) continue;
        if (i % 7 == 3) {
            fresh.push_back(new ceq(ceq_kind_char, 0, 'z'));
            changed.push_back(fresh.back());
        }
        changed.push_back(row[i]);
    }
    expect_found_after_as_looked_up(cache, changed, "changed, new ones unpainted");
    for (ceq* n : changed) cache.of(n);
    expect_found_after_as_looked_up(cache, changed, "changed, new ones painted");
    expect_found_after_as_looked_up(cache, children, "back in the first order");

    // Pruned (two children in three leave the tree, and the new ones were never in it), the records
    // move: none may be found where it was.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (i % 3 != 0) ceq_delete(children[i]);
    for (ceq* n : fresh) delete n;
    std::vector<ceq*> living;
    for (ceq* n = root->first_child; n != nullptr; n = n->next) living.push_back(n);
    cache.prune(root);
    ASSERT_EQ(cache.size(), living.size());
    expect_found_after_as_looked_up(cache, living, "pruned");
    cache.clear();
    for (ceq* n : living) cache.of(n);
    std::reverse(living.begin(), living.end());
    expect_found_after_as_looked_up(cache, living, "cleared and made again");
    children = living;
}

// Pruning makes the living records again in the room the table had: records made afterwards (more
// than the living ones filled) are found, and stay where they were made, as in a table never pruned.
TEST_F(PaintCache, RecordsMadeAfterPruningAreFoundWhereTheyWereMade) {
    record_all();
    const std::vector<ceq*> kept = keep_every_sixth();
    cache.prune(root);
    ASSERT_EQ(cache.size(), kept.size());
    constexpr int k_more = 700;
    std::vector<ceq*> more;
    std::vector<painted_node*> at;
    for (int i = 0; i < k_more; ++i) {
        ceq* n = new ceq(ceq_kind_char, 0, 'a' + i % 26);
        ceq_append_siblings(kept.front(), n);
        more.push_back(n);
        painted_node& r = cache.of(n);
        r.box.set(-i, 3 * i, 1, 3 * i + 2);
        at.push_back(&r);
    }
    EXPECT_EQ(cache.size(), kept.size() + k_more);
    const paint_cache::record_finder finder = cache.finder();
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const painted_node* r = cache.find_record(kept[k]);
        ASSERT_NE(r, nullptr) << "kept child " << 6 * k;
        EXPECT_EQ(finder.find(kept[k]), r) << "kept child " << 6 * k;
        EXPECT_EQ(r->box.left, static_cast<int>(6 * k)) << "kept child " << 6 * k;
    }
    for (int i = 0; i < k_more; ++i) {
        const ceq* n = more[static_cast<std::size_t>(i)];
        EXPECT_EQ(cache.find_record(n), at[static_cast<std::size_t>(i)]) << "new child " << i;
        EXPECT_EQ(finder.find(n), at[static_cast<std::size_t>(i)]) << "new child " << i;
        EXPECT_EQ(at[static_cast<std::size_t>(i)]->box.top, 3 * i) << "new child " << i;
    }
    children = kept;
    children.insert(children.end(), more.begin(), more.end());
}

}  // namespace
