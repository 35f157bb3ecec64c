// The document text as the SVG writer appends it. A picture is thousands of short pieces (names,
// quotes, numbers of a few digits), so they are copied through a cursor straight into the storage of
// the caller's string, lengthened a step at a time (its capacity doubling when it is short); the
// string takes its final length at finish(). A literal's length is known where it is appended, so
// its copy needs no length and no call.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/short_copy.h"

// Copies of a kept part of an element (the start of a glyph's text, its style, an outline's id),
// a few dozen characters: up to 64 in wide copies that meet or overlap in the middle, without a call.
inline void svg_copy_kept(char* to, const char* from, std::size_t n) {
    if (n <= 16) {
        copy_short(to, from, n);
    } else if (n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n <= 64) {
        std::memcpy(to, from, 32);
        std::memcpy(to + n - 32, from + n - 32, 32);
    } else {
        std::memcpy(to, from, n);
    }
}

class svg_out_buffer {
public:
    // Writes into `target`, cleared first; its capacity is used as it is (reserve beforehand).
    explicit svg_out_buffer(std::string& target);
    ~svg_out_buffer() { finish(); }
    svg_out_buffer(const svg_out_buffer&) = delete;
    svg_out_buffer& operator=(const svg_out_buffer&) = delete;

    // Room for at least `n` more characters at the cursor, returned; commit() says how far they
    // were written.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cur_) < n) grow(n);
        return cur_;
    }
    void commit(char* end) { cur_ = end; }

    svg_out_buffer& append(std::string_view s) {
        copy_short(room(s.size()), s.data(), s.size());
        cur_ += s.size();
        return *this;
    }
    // A string literal: `N - 1` characters (its terminating zero is not written).
    template <std::size_t N>
    svg_out_buffer& append(const char (&literal)[N]) {
        std::memcpy(room(N - 1), literal, N - 1);
        cur_ += N - 1;
        return *this;
    }
    svg_out_buffer& append(const char* first, const char* last) {
        return append(std::string_view(first, static_cast<std::size_t>(last - first)));
    }
    svg_out_buffer& append(std::size_t count, char c) {
        std::memset(room(count), c, count);
        cur_ += count;
        return *this;
    }
    void push_back(char c) {
        *room(1) = c;
        ++cur_;
    }

    // Takes back the last `n` characters written (no more than were).
    void drop_back(std::size_t n) { cur_ -= n; }

    std::size_t size() const { return static_cast<std::size_t>(cur_ - begin_); }
    // The characters written so far.
    std::string_view view() const { return {begin_, size()}; }

    // Gives the string the length written; nothing more may be appended afterwards.
    void finish();

private:
    void grow(std::size_t n);

    std::string* target_;
    char* begin_ = nullptr;
    char* cur_ = nullptr;
    char* end_ = nullptr;
};
