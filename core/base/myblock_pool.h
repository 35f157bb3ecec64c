#pragma once
// Blocks of one size carved from large slabs, for objects made by the hundred thousand (the nodes
// of a large equation). A block costs no header, blocks made one after another lie side by side,
// and a slab that grew past the first is backed by huge pages where the system offers them, so a
// large read touches a few large pages instead of many small ones. Freed blocks are reused first;
// a slab whose blocks are all free goes back to the system, but for a few kept for the next burst
// (one by default; see mypool_set_kept_slabs).
// Not thread-safe: like the nodes it serves, a pool belongs to one thread.
//
// The nodes and their records take their blocks from process-wide pools, one per size class,
// through mypool_allocate and mypool_release; under the address sanitizer these are the ordinary
// heap, so that a node used after it was freed, or never freed, is reported as one.

#include <cstddef>
#include <cstdint>

class myblock_pool {
public:
    // Blocks of block_size bytes (rounded up to 16), 16-byte aligned.
    explicit myblock_pool(std::size_t block_size);
    ~myblock_pool();
    myblock_pool(const myblock_pool&) = delete;
    myblock_pool& operator=(const myblock_pool&) = delete;

    // A block; throws std::bad_alloc when the system has no memory.
    void* allocate();
    // Gives back a block this pool made (null: nothing).
    void release(void* block);

    std::size_t block_size() const { return block_size_; }
    std::size_t live_blocks() const { return live_; }
    std::size_t slab_count() const { return slabs_; }

    // Address span of each slab (a power of two; slabs are aligned to it).
    static constexpr std::size_t slab_bytes = std::size_t{2} << 20;
    // Empty slabs every pool keeps rather than giving them back (at least one).
    static void set_kept_slabs(std::size_t count);

private:
    struct slab;
    slab* new_slab();
    void drop_slab(slab* s);
    void unlink_partial(slab* s);

    std::size_t block_size_;
    std::size_t blocks_per_slab_;
    slab* current_ = nullptr;  // where blocks are taken from
    slab* partial_ = nullptr;  // other slabs with free blocks
    slab* spare_ = nullptr;    // empty slabs kept back, linked through next_partial
    std::size_t spare_count_ = 0;
    std::size_t live_ = 0;
    std::size_t slabs_ = 0;
};

// Sizes up to this one get blocks of a process-wide pool (one pool per multiple of 16 bytes).
inline constexpr std::size_t mypool_largest_block = 512;
// A block of at least size bytes: from the pool of its size class, or from operator new when the
// size is larger than mypool_largest_block. Throws std::bad_alloc.
void* mypool_allocate(std::size_t size);
// Gives back a block of mypool_allocate made with the same size.
void mypool_release(void* block, std::size_t size);
// How many empty slabs each pool keeps for the next burst instead of giving them back; a program that
// reads one large equation after another may keep its memory, as a benchmark does to time the
// reader rather than the system's first touch of fresh memory.
void mypool_set_kept_slabs(std::size_t count);
// Bytes of the blocks the process-wide pools have handed out and not had back.
std::size_t mypool_bytes_in_use();
