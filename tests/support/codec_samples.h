// Inputs and zlib helpers shared by the codec tests, benchmarks and fuzz targets. zlib is the
// independent peer here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace codec_samples {

using bytes = std::vector<unsigned char>;

struct sample {
    const char* name;
    bytes data;
};

bytes from_string(const std::string& s);
bytes random_bytes(std::size_t n, std::uint32_t seed);

// Equation text as the editor writes it: backslash keywords, numbers, lines ending in CR alone.
bytes qvf_text(std::size_t at_least, std::uint32_t seed);

// Empty, tiny, text, random, run-heavy and window-edge inputs, each named.
std::vector<sample> samples();

// zlib's raw inflate (window bits -15). Returns false unless the stream ends properly.
bool zlib_inflate_raw(const unsigned char* in, std::size_t n, bytes& out, std::size_t* used = nullptr);
bytes zlib_deflate_raw(const bytes& in, int level, int strategy = Z_DEFAULT_STRATEGY);

inline std::uint32_t read_u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace codec_samples
