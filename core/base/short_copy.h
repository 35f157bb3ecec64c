// Copying the short pieces writers put together a few bytes at a time (names, numbers, tags).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies count bytes (Word's size <= count <= twice it) as two words that overlap in the middle.
template <typename Word>
[[gnu::always_inline]] inline void copy_both_ends(char* to, const char* from, std::size_t count) {
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + count - sizeof(Word), sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + count - sizeof(Word), &tail, sizeof(Word));
}

// Copies count bytes, reading and writing those only. Most pieces are a few bytes long, and two
// overlapping word copies cost less than a call; longer ones go to memcpy.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memcpy(to, from, count);
        return;
    }
    if (count >= 8) {
        copy_both_ends<std::uint64_t>(to, from, count);
    } else if (count >= 4) {
        copy_both_ends<std::uint32_t>(to, from, count);
    } else if (count != 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}
