#include "core/base/myblock_pool.h"

#include <sys/mman.h>

#include <array>
#include <new>

#include "core/base/address_sanitizer.h"

namespace {

constexpr std::size_t block_alignment = 16;
std::size_t kept_slabs = 1;
// A freed block holds the link to the next free one in its first bytes; the rest of it is marked
// unusable for the address sanitizer until it is handed out again.
constexpr std::size_t link_bytes = sizeof(void*);

void poison(void* block, std::size_t size) {
#ifdef QV_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + link_bytes, size - link_bytes);
#else
    static_cast<void>(block);
    static_cast<void>(size);
#endif
}

void unpoison(void* block, std::size_t size) {
#ifdef QV_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
    static_cast<void>(block);
    static_cast<void>(size);
#endif
}

}  // namespace

// The head of a slab, at the start of its aligned span; the blocks follow it.
struct myblock_pool::slab {
    myblock_pool* pool;
    void* free_list;    // blocks given back, linked through their first bytes
    std::size_t fresh;  // blocks never handed out start here
    std::size_t live;   // blocks handed out and not given back
    slab* next_partial;
    slab* prev_partial;
    bool in_partial;

    char* block(std::size_t i) { return reinterpret_cast<char*>(this) + first_block_offset() + i * pool->block_size_; }
    static constexpr std::size_t first_block_offset() {
        return (sizeof(slab) + block_alignment - 1) / block_alignment * block_alignment;
    }
};

myblock_pool::myblock_pool(std::size_t block_size)
    : block_size_((block_size + block_alignment - 1) / block_alignment * block_alignment) {
    if (block_size_ < link_bytes) block_size_ = block_alignment;
    blocks_per_slab_ = (slab_bytes - slab::first_block_offset()) / block_size_;
}

void myblock_pool::set_kept_slabs(std::size_t count) { kept_slabs = count > 0 ? count : 1; }

myblock_pool::~myblock_pool() {
    // Blocks still handed out keep their slab: whoever holds them may still use them.
    while (spare_ != nullptr) {
        slab* s = spare_;
        spare_ = s->next_partial;
        drop_slab(s);
    }
    if (current_ != nullptr && current_->live == 0) drop_slab(current_);
    while (partial_ != nullptr && partial_->live == 0) {
        slab* s = partial_;
        unlink_partial(s);
        drop_slab(s);
    }
}

myblock_pool::slab* myblock_pool::new_slab() {
    if (spare_ != nullptr) {
        slab* s = spare_;
        spare_ = s->next_partial;
        s->next_partial = nullptr;
        --spare_count_;
        return s;
    }
    // Reserve twice the span and keep the aligned part, so that a block finds its slab by masking.
    const std::size_t reserve = 2 * slab_bytes;
    void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + slab_bytes - 1) & ~(std::uintptr_t{slab_bytes} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + reserve;
    if (end > aligned + slab_bytes) munmap(reinterpret_cast<void*>(aligned + slab_bytes), end - (aligned + slab_bytes));
    // Only the first slab stays on small pages: a small equation should not cost a huge page.
    if (slabs_ > 0) madvise(reinterpret_cast<void*>(aligned), slab_bytes, MADV_HUGEPAGE);
    auto* s = new (reinterpret_cast<void*>(aligned)) slab{this, nullptr, 0, 0, nullptr, nullptr, false};
    ++slabs_;
    return s;
}

void myblock_pool::drop_slab(slab* s) {
    --slabs_;
    // The sanitizer's marks outlive the mapping: unmarked first, or whatever the system maps at
    // these addresses next (a font file, another library's memory) reads as freed blocks.
    unpoison(s, slab_bytes);
    munmap(s, slab_bytes);
}

void myblock_pool::unlink_partial(slab* s) {
    if (s->prev_partial != nullptr) {
        s->prev_partial->next_partial = s->next_partial;
    } else {
        partial_ = s->next_partial;
    }
    if (s->next_partial != nullptr) s->next_partial->prev_partial = s->prev_partial;
    s->next_partial = s->prev_partial = nullptr;
    s->in_partial = false;
}

void* myblock_pool::allocate() {
    if (current_ == nullptr || (current_->free_list == nullptr && current_->fresh == blocks_per_slab_)) {
        if (partial_ != nullptr) {
            slab* s = partial_;
            unlink_partial(s);
            current_ = s;
        } else {
            current_ = new_slab();
        }
    }
    slab* s = current_;
    void* block;
    if (s->free_list != nullptr) {
        block = s->free_list;
        unpoison(block, block_size_);
        s->free_list = *static_cast<void**>(block);
    } else {
        block = s->block(s->fresh++);
        unpoison(block, block_size_);
    }
    ++s->live;
    ++live_;
    return block;
}

void myblock_pool::release(void* block) {
    if (block == nullptr) return;
    auto* s = reinterpret_cast<slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{slab_bytes} - 1));
    *static_cast<void**>(block) = s->free_list;
    s->free_list = block;
    poison(block, block_size_);
    --s->live;
    --live_;
    if (s == current_) return;
    if (s->live == 0) {
        // Empty: a few are kept back for the next burst of blocks, any other goes back to the system.
        if (s->in_partial) unlink_partial(s);
        if (spare_count_ < kept_slabs) {
            s->free_list = nullptr;
            s->fresh = 0;
            s->next_partial = spare_;
            spare_ = s;
            ++spare_count_;
        } else {
            drop_slab(s);
        }
        return;
    }
    if (!s->in_partial) {
        s->next_partial = partial_;
        s->prev_partial = nullptr;
        if (partial_ != nullptr) partial_->prev_partial = s;
        partial_ = s;
        s->in_partial = true;
    }
}

namespace {

constexpr std::size_t size_classes = mypool_largest_block / block_alignment;

// Never destroyed: blocks of static objects may be given back after every static here is gone.
std::array<myblock_pool*, size_classes> pools{};

#ifndef QV_ADDRESS_SANITIZER
myblock_pool& pool_for(std::size_t size) {
    const std::size_t k = (size + block_alignment - 1) / block_alignment - 1;
    if (pools[k] == nullptr) pools[k] = new myblock_pool((k + 1) * block_alignment);
    return *pools[k];
}
#endif

}  // namespace

void* mypool_allocate(std::size_t size) {
#ifndef QV_ADDRESS_SANITIZER
    if (size > 0 && size <= mypool_largest_block) return pool_for(size).allocate();
#endif
    return ::operator new(size);
}

void mypool_set_kept_slabs(std::size_t count) { myblock_pool::set_kept_slabs(count); }

void mypool_release(void* block, [[maybe_unused]] std::size_t size) {
    if (block == nullptr) return;
#ifndef QV_ADDRESS_SANITIZER
    if (size > 0 && size <= mypool_largest_block) return pool_for(size).release(block);
#endif
    // Unsized: clang declares the sized form only with -fsized-deallocation.
    ::operator delete(block);
}

std::size_t mypool_bytes_in_use() {
    std::size_t bytes = 0;
    for (const myblock_pool* pool : pools)
        if (pool != nullptr) bytes += pool->live_blocks() * pool->block_size();
    return bytes;
}
