// Room for the nodes of converter trees and their longer lists of children. A conversion makes a few dozen
// nodes, of a dozen sizes, and drops them all together when its tree goes; the heap's own caches keep only a
// handful of blocks of a size, and the rest of each tree's blocks went back to it the slow way and came out again
// the same for the next tree. The blocks a tree leaves are kept here instead, by size, for the next tree made on
// the same thread.
#pragma once

#include <cstddef>

// Each thread keeps at most this many blocks of each size; a block dropped past it goes back to the heap, and so
// does every block of a size above the largest kept. A block dropped on another thread than the one that made it
// is kept by the thread that drops it. The largest node, a fence with its two delimiters' formats, is kept.
inline constexpr std::size_t kCmlNodePoolBlocksPerSize = 256;
inline constexpr std::size_t kCmlNodePoolSizeStep = 16;
inline constexpr std::size_t kCmlNodePoolLargestSize = 640;

// A block of at least size bytes, aligned for any node; throws std::bad_alloc as operator new does.
void* cml_node_allocate(std::size_t size);
// Gives back a block from cml_node_allocate with the same size.
void cml_node_release(void* block, std::size_t size) noexcept;
// The blocks this thread keeps now, of every size, and of the size class that holds blocks of size bytes.
std::size_t cml_node_pool_kept();
std::size_t cml_node_pool_kept(std::size_t size);
