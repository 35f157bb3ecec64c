#include "core/base/myblock_pool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "support/address_sanitizer.h"

namespace {

// Every block filled with a byte of its own: overlapping blocks or a pool writing into a block it
// handed out show as a wrong byte.
void fill(void* block, std::size_t size, unsigned char byte) { std::memset(block, byte, size); }

bool holds(const void* block, std::size_t size, unsigned char byte) {
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + size, [byte](unsigned char c) { return c == byte; });
}

TEST(BlockPool, BlocksAreAlignedDistinctAndKeepTheirBytes) {
    for (std::size_t size : {std::size_t{1}, std::size_t{24}, std::size_t{64}, std::size_t{336}, std::size_t{500}}) {
        myblock_pool pool(size);
        EXPECT_EQ(pool.block_size() % 16, 0u);
        EXPECT_GE(pool.block_size(), size);
        std::vector<void*> blocks;
        for (int i = 0; i < 20000; ++i) {
            void* b = pool.allocate();
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
            fill(b, pool.block_size(), static_cast<unsigned char>(i));
            blocks.push_back(b);
        }
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size()) << size;
        EXPECT_EQ(pool.live_blocks(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ASSERT_TRUE(holds(blocks[i], pool.block_size(), static_cast<unsigned char>(i))) << size << " " << i;
        for (void* b : blocks) pool.release(b);
        EXPECT_EQ(pool.live_blocks(), 0u);
    }
}

TEST(BlockPool, FreedBlocksAreHandedOutBeforeNewOnes) {
    myblock_pool pool(100);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(pool.allocate());
    pool.release(blocks[3]);
    pool.release(blocks[7]);
    const std::set<void*> again = {pool.allocate(), pool.allocate()};
    EXPECT_EQ(again, (std::set<void*>{blocks[3], blocks[7]}));
    EXPECT_EQ(pool.slab_count(), 1u);
    for (void* b : blocks) pool.release(b);
}

// A burst of blocks over many slabs, then all freed: every slab but the one in use and one spare goes
// back to the system, and the next burst reuses what was kept.
TEST(BlockPool, EmptySlabsGoBackButOne) {
    myblock_pool pool(336);
    const std::size_t per_slab = myblock_pool::slab_bytes / pool.block_size();
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < 5 * per_slab; ++i) blocks.push_back(pool.allocate());
    EXPECT_GE(pool.slab_count(), 5u);
    for (void* b : blocks) pool.release(b);
    EXPECT_LE(pool.slab_count(), 2u);
    blocks.clear();
    for (std::size_t i = 0; i < per_slab / 2; ++i) blocks.push_back(pool.allocate());
    EXPECT_LE(pool.slab_count(), 2u);
    for (void* b : blocks) pool.release(b);
}

TEST(BlockPool, AsManyEmptySlabsKeptAsAsked) {
    for (std::size_t kept : {std::size_t{1}, std::size_t{3}}) {
        myblock_pool::set_kept_slabs(kept);
        myblock_pool pool(336);
        const std::size_t per_slab = myblock_pool::slab_bytes / pool.block_size();
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < 6 * per_slab; ++i) blocks.push_back(pool.allocate());
        const std::size_t grown = pool.slab_count();
        for (void* b : blocks) pool.release(b);
        EXPECT_EQ(pool.slab_count(), kept + 1) << "the slab in use and the kept ones";
        // The next burst takes the kept slabs before asking the system for more.
        blocks.clear();
        for (std::size_t i = 0; i < 6 * per_slab; ++i) blocks.push_back(pool.allocate());
        EXPECT_EQ(pool.slab_count(), grown);
        for (void* b : blocks) pool.release(b);
    }
    myblock_pool::set_kept_slabs(1);
}

// Blocks freed in a random order and taken again, as an editor frees and makes nodes: the count of
// slabs stays that of the most blocks ever live, and no block's bytes change under it.
TEST(BlockPool, ChurnReusesFreedBlocksAndKeepsContents) {
    myblock_pool pool(64);
    std::mt19937 rng(5);
    std::vector<std::pair<void*, unsigned char>> live;
    std::size_t most = 0;
    for (int round = 0; round < 200000; ++round) {
        if (live.empty() || rng() % 3 != 0) {
            void* b = pool.allocate();
            const auto byte = static_cast<unsigned char>(rng());
            fill(b, pool.block_size(), byte);
            live.emplace_back(b, byte);
        } else {
            const std::size_t k = rng() % live.size();
            ASSERT_TRUE(holds(live[k].first, pool.block_size(), live[k].second)) << round;
            pool.release(live[k].first);
            live[k] = live.back();
            live.pop_back();
        }
        most = std::max(most, live.size());
    }
    const std::size_t per_slab = myblock_pool::slab_bytes / pool.block_size();
    EXPECT_LE(pool.slab_count(), most / per_slab + 2);
    for (const auto& [b, byte] : live) {
        ASSERT_TRUE(holds(b, pool.block_size(), byte));
        pool.release(b);
    }
    EXPECT_EQ(pool.live_blocks(), 0u);
}

// The process-wide pools serve every size up to the largest class, and larger sizes from the heap.
TEST(BlockPool, SizeClassesServeEverySize) {
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (std::size_t size = 1; size <= mypool_largest_block + 64; size += 7) {
        void* b = mypool_allocate(size);
        ASSERT_NE(b, nullptr);
        fill(b, size, static_cast<unsigned char>(size));
        blocks.emplace_back(b, size);
    }
    for (const auto& [b, size] : blocks) {
        EXPECT_TRUE(holds(b, size, static_cast<unsigned char>(size))) << size;
        mypool_release(b, size);
    }
}

// A slab given back to the system carries no marks of its freed blocks: the sanitizer would take
// whatever is mapped at those addresses next (a font file, a library's memory) for freed blocks.
TEST(BlockPool, SlabsGoBackToTheSystemUnmarked) {
#ifndef QV_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the address sanitizer marks freed blocks";
#else
    void* slab_start = nullptr;
    {
        myblock_pool pool(64);
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i) blocks.push_back(pool.allocate());
        slab_start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(blocks[0]) &
                                             ~(std::uintptr_t{myblock_pool::slab_bytes} - 1));
        for (void* b : blocks) pool.release(b);
    }
    void* again = mmap(slab_start, myblock_pool::slab_bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (again == MAP_FAILED) GTEST_SKIP() << "the addresses were taken again";
    EXPECT_EQ(__asan_region_is_poisoned(again, myblock_pool::slab_bytes), nullptr);
    munmap(again, myblock_pool::slab_bytes);
#endif
}

}  // namespace
