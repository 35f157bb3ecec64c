#include "export/raster/raster_native.h"

#include <cstdint>

#include "export/native/native_block.h"

namespace {

// The bytes of a carrier's data, read when they lie in the file and are not too many.
bool read_data(byte_source& source, std::uint64_t offset, std::uint64_t length, std::string& data) {
    if (length > k_native_text_max_bytes) return false;
    return source.read_string(offset, static_cast<std::size_t>(length), data);
}

// The `count` bytes before `position`, when there are that many.
bool read_before(byte_source& source, std::uint64_t position, std::size_t count, unsigned char* out) {
    return position >= count && source.read(position - count, out, count);
}

std::uint32_t big_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

bool extract_native_bmp(byte_source& source, std::string& data) {
    data.clear();
    std::uint64_t at = 0;
    if (!find_signature(source, k_bmp_native_signature, 0, at)) return false;
    const std::uint64_t start = at + k_bmp_native_signature.size();
    return read_data(source, start, source.size() - start, data);
}

bool extract_native_jpeg(byte_source& source, std::string& data) {
    data.clear();
    std::uint64_t at = 0;
    if (!find_signature(source, k_jpeg_native_signature, 0, at)) return false;
    unsigned char head[4];
    if (!read_before(source, at, sizeof head, head) || head[0] != 0xFF || head[1] != 0xFE) return false;
    // The segment length counts its two length bytes and the signature besides the data.
    constexpr std::uint32_t k_length_overhead = 2 + k_jpeg_native_signature.size();
    const std::uint32_t length = big_endian(head + 2, 2);
    if (length < k_length_overhead) return false;
    return read_data(source, at + k_jpeg_native_signature.size(), length - k_length_overhead, data);
}

bool extract_native_gif(byte_source& source, std::string& data) {
    data.clear();
    std::uint64_t at = 0;
    if (!find_signature(source, k_gif_native_signature, 0, at)) return false;
    unsigned char head[4];
    constexpr unsigned char k_extension_head[4] = {0x00, 0x21, 0xFF, 0x0B};
    if (!read_before(source, at, sizeof head, head)) return false;
    for (std::size_t i = 0; i < sizeof head; ++i) {
        if (head[i] != k_extension_head[i]) return false;
    }
    // After the identifier: one size byte, the data, then the file's last byte (the trailer).
    const std::uint64_t start = at + k_gif_native_signature.size() + 1;
    if (source.size() < start + 1) return false;
    return read_data(source, start, source.size() - start - 1, data);
}

bool extract_native_png(byte_source& source, std::string& data) {
    data.clear();
    std::uint64_t at = 0;
    if (!find_signature(source, k_png_native_keyword, 0, at)) return false;
    unsigned char head[8];
    if (!read_before(source, at, sizeof head, head) || std::string_view(reinterpret_cast<char*>(head + 4), 4) != "tEXt")
        return false;
    // The chunk length counts the keyword and its separator besides the data.
    constexpr std::uint32_t k_length_overhead = k_png_native_keyword.size() + 1;
    const std::uint32_t length = big_endian(head, 4);
    if (length < k_length_overhead) return false;
    return read_data(source, at + k_length_overhead, length - k_length_overhead, data);
}
