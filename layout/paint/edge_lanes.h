#pragma once
// A rectangle's edges (left, top, right, bottom) as the four lanes of one vector, so that a row's
// rectangles are compared, united and moved four edges at once (GCC vector extensions, which compile
// for any target). Sums wrap (they are taken unsigned): a caller takes their results only where it
// knows that none wrapped.

#include <cstdint>

#include "core/base/myrect.h"
#include "platform/draw/pixel_rect.h"

namespace edge_lanes_of {

using edge_lanes = std::int32_t __attribute__((vector_size(16)));
using wrapping_lanes = std::uint32_t __attribute__((vector_size(16)));
using lane_pairs = std::uint64_t __attribute__((vector_size(16)));

// Read in one load (edge by edge, the compiler may read them one by one when it reads one of them too).
[[gnu::always_inline]] inline edge_lanes edges_of(const myrect& r) {
    static_assert(sizeof(edge_lanes) == 4 * sizeof r.left);
    edge_lanes e;
    __builtin_memcpy(&e, &r.left, sizeof e);
    return e;
}
[[gnu::always_inline]] inline edge_lanes edges_of(const qv::platform::pixel_rect& r) {
    static_assert(sizeof(edge_lanes) == sizeof r);
    edge_lanes e;
    __builtin_memcpy(&e, &r, sizeof e);
    return e;
}
[[gnu::always_inline]] inline qv::platform::pixel_rect rect_of(edge_lanes e) { return {e[0], e[1], e[2], e[3]}; }
// Written in one store.
[[gnu::always_inline]] inline void set_edges(myrect& r, edge_lanes e) { __builtin_memcpy(&r.left, &e, sizeof e); }
[[gnu::always_inline]] inline edge_lanes plus(edge_lanes a, edge_lanes b) {
    return reinterpret_cast<edge_lanes>(reinterpret_cast<wrapping_lanes>(a) + reinterpret_cast<wrapping_lanes>(b));
}
[[gnu::always_inline]] inline edge_lanes minus(edge_lanes a, edge_lanes b) {
    return reinterpret_cast<edge_lanes>(reinterpret_cast<wrapping_lanes>(a) - reinterpret_cast<wrapping_lanes>(b));
}
[[gnu::always_inline]] inline bool all_zero(edge_lanes e) {
    const lane_pairs pairs = reinterpret_cast<lane_pairs>(e);
    return (pairs[0] | pairs[1]) == 0;
}
// a == b, asked of two edges at a time (read as two pairs from memory, which is cheaper than a
// vector's compare when the answer is wanted in a register).
[[gnu::always_inline]] inline bool same_edges(const qv::platform::pixel_rect& a, const qv::platform::pixel_rect& b) {
    static_assert(sizeof a == 2 * sizeof(std::uint64_t));
    std::uint64_t a_pairs[2], b_pairs[2];
    __builtin_memcpy(a_pairs, &a, sizeof a);
    __builtin_memcpy(b_pairs, &b, sizeof b);
    return ((a_pairs[0] ^ b_pairs[0]) | (a_pairs[1] ^ b_pairs[1])) == 0;
}
// A point (the first two lanes) as a rectangle's move: it goes to both corners.
[[gnu::always_inline]] inline edge_lanes corner_twice(edge_lanes e) {
    return __builtin_shufflevector(e, e, 0, 1, 0, 1);
}

}  // namespace edge_lanes_of
