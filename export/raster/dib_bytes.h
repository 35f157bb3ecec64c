// Little-endian numbers in the bytes of a picture file, read within bounds and appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dib_bytes {

inline std::uint32_t le16(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
inline std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

inline void add8(std::string& out, std::uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
inline void add16(std::string& out, std::uint32_t v) {
    add8(out, v);
    add8(out, v >> 8);
}
inline void add32(std::string& out, std::uint32_t v) {
    add16(out, v);
    add16(out, v >> 16);
}

// Whether `count` bytes from `at` lie inside `size` bytes.
inline bool inside(std::uint64_t size, std::uint64_t at, std::uint64_t count) {
    return at <= size && count <= size - at;
}

}  // namespace dib_bytes
