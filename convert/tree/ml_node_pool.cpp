#include "convert/tree/ml_node_pool.h"

#include <array>
#include <cstdint>
#include <new>

#include "core/base/address_sanitizer.h"

namespace {

constexpr std::size_t kSizeClasses = kCmlNodePoolLargestSize / kCmlNodePoolSizeStep;
static_assert(kCmlNodePoolSizeStep % alignof(std::max_align_t) == 0);

// A kept block holds the link to the next one of its size where the node stood.
struct FreeBlock {
    FreeBlock* next;
};
static_assert(sizeof(FreeBlock) <= kCmlNodePoolSizeStep);

bool IsKeptSize(std::size_t size) { return size != 0 && size <= kCmlNodePoolLargestSize; }
std::size_t SizeClass(std::size_t size) { return (size - 1) / kCmlNodePoolSizeStep; }
std::size_t ClassBytes(std::size_t size_class) { return (size_class + 1) * kCmlNodePoolSizeStep; }

// A block kept is closed to the address sanitizer past its link, so that a node used after it was dropped is still
// reported.
void CloseBlock([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#ifdef QV_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + kCmlNodePoolSizeStep, bytes - kCmlNodePoolSizeStep);
#endif
}
void OpenBlock([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#ifdef QV_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
}

// Set when the thread's pool has gone at the thread's end: a node dropped after it (held by something that
// outlives it) goes straight back to the heap.
thread_local bool t_pool_gone = false;

struct NodePool {
    std::array<FreeBlock*, kSizeClasses> heads{};
    std::array<std::size_t, kSizeClasses> counts{};

    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() {
        for (std::size_t c = 0; c < kSizeClasses; ++c) {
            while (FreeBlock* block = heads[c]) {
                heads[c] = block->next;
                OpenBlock(block, ClassBytes(c));
                ::operator delete(block);
            }
        }
        t_pool_gone = true;
    }
};

thread_local NodePool t_pool;

}  // namespace

void* cml_node_allocate(std::size_t size) {
    if (!IsKeptSize(size)) return ::operator new(size);
    const std::size_t c = SizeClass(size);
    if (!t_pool_gone) {
        NodePool& pool = t_pool;
        if (FreeBlock* block = pool.heads[c]) {
            pool.heads[c] = block->next;
            --pool.counts[c];
            OpenBlock(block, ClassBytes(c));
            return block;
        }
    }
    return ::operator new(ClassBytes(c));
}

void cml_node_release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (!IsKeptSize(size) || t_pool_gone) {
        ::operator delete(block);
        return;
    }
    NodePool& pool = t_pool;
    const std::size_t c = SizeClass(size);
    if (pool.counts[c] >= kCmlNodePoolBlocksPerSize) {
        ::operator delete(block);
        return;
    }
    pool.heads[c] = new (block) FreeBlock{pool.heads[c]};
    ++pool.counts[c];
    CloseBlock(block, ClassBytes(c));
}

std::size_t cml_node_pool_kept() {
    if (t_pool_gone) return 0;
    std::size_t kept = 0;
    for (const std::size_t count : t_pool.counts) kept += count;
    return kept;
}

std::size_t cml_node_pool_kept(std::size_t size) {
    if (t_pool_gone || !IsKeptSize(size)) return 0;
    return t_pool.counts[SizeClass(size)];
}
