// Copying the short pieces writers put together a few bytes at a time (names, numbers, tags).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies count bytes, reading and writing those only. Most pieces are a few bytes long, and two
// overlapping word copies cost less than a call; longer ones go to memcpy.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memcpy(to, from, count);
        return;
    }
    if (count >= 8) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count != 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}
