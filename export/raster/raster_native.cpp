/*
 * Places native data in BMP, JPEG, GIF and PNG pictures and finds it again. Each embedder copies
 * the source and splices a carrier in before the format's closing bytes, which it puts back after.
 * Each extractor takes the first occurrence of its signature, checks that the bytes just before it
 * form the carrier's head, derives the data's length and hands off to read_carrier_data, which
 * bounds the length against the limit and the file size. The overloads without `search` pass null;
 * with it, failures fill `missing` or `damage` and successes record where the data runs lie in the
 * file.
 */
#include "export/raster/raster_native.h"

#include <algorithm>
#include <cstdint>

#include "core/pack/crc32.h"
#include "export/native/native_block.h"

namespace {

// The bytes of a carrier's data, read when they lie in the file and are not too many.
bool read_data(byte_source& source, std::uint64_t offset, std::uint64_t length, std::string& data) {
    // Checked before the cast, so the length cannot be truncated to size_t.
    if (length > k_native_text_max_bytes) return false;
    return source.read_string(offset, static_cast<std::size_t>(length), data);
}

// The `count` bytes before `position`, when there are that many.
bool read_before(byte_source& source, std::uint64_t position, std::size_t count, unsigned char* out) {
    // The position >= count test keeps position - count from wrapping below zero.
    return position >= count && source.read(position - count, out, count);
}

std::uint32_t big_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    // Bytes 01 2C with bytes = 2 give 0x012C = 300.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// The data of a chain of sub-blocks as the writer makes them: every sub-block 255 bytes but the
// last, then the terminator, all inside the file. False for any other chain; with `search`, where each
// sub-block's data lies, or where the chain runs past the file's end.
bool read_sub_blocks(byte_source& source, std::uint64_t at, std::string& data, native_search* search) {
    // Kept because `at` has already moved past a full sub-block when the next one shows it was not
    // full, and the message names the one at fault.
    std::uint64_t last = at;  // the size byte of the sub-block read last
    for (;;) {
        unsigned char size = 0;
        // Tells a file that ends at a size byte from one that ends inside a sub-block's data.
        const auto cut_short = [&] {
            if (search == nullptr) return false;
            if (at >= source.size()) {
                search->damage = "its equation data's sub-blocks end with the file at byte " +
                                 std::to_string(source.size()) + ", before their terminator: the file is cut short";
            } else {
                search->damage = "its equation data's sub-block at byte " + std::to_string(at) +
                                 " runs past the end of the file at byte " + std::to_string(source.size()) +
                                 ": the file is cut short";
            }
            return false;
        };
        if (!source.read(at, &size, 1)) return cut_short();
        // A terminator straight away gives false, so the GIF finder can try the unsplit form.
        if (size == 0) return !data.empty();
        // Checked only when another sub-block follows, so only the last may be short: after 255 +
        // 100 bytes, a further nonzero size byte leaves 355 % 255 = 100 and fails.
        if (!data.empty() && data.size() % k_gif_sub_block != 0) {
            if (search != nullptr) {
                search->damage = "its equation data's sub-block at byte " + std::to_string(last) + " holds " +
                                 std::to_string(data.size() % k_gif_sub_block) + " bytes, where every sub-block but " +
                                 "the last holds " + std::to_string(k_gif_sub_block);
            }
            return false;
        }
        last = at;
        // Caps the total gathered so far, not just this piece.
        if (data.size() + size > k_native_text_max_bytes) return false;
        std::string piece;
        if (!source.read_string(at + 1, size, piece)) return cut_short();
        // Maps the piece's offset in the gathered data to its offset in the file.
        if (search != nullptr) search->place.add_run(data.size(), at + 1);
        data += piece;
        at += 1 + size;
    }
}

// What a finder says of a carrier it did not find.
bool none(native_search* search, std::string_view carrier) {
    if (search != nullptr) search->missing = "it holds no equation data: no " + std::string(carrier);
    return false;
}

// The carrier's `length` bytes of data at `data_at`, read, or false with why not: more than a carrier is read
// for, or past the end of the file. `carrier` names it and where it starts.
bool read_carrier_data(byte_source& source, std::uint64_t data_at, std::uint64_t length, std::string& data,
                       native_search* search, const std::string& carrier) {
    if (length > k_native_text_max_bytes) {
        if (search != nullptr) {
            search->missing = carrier + " claims " + std::to_string(length) +
                              " bytes of equation data, more than the " + std::to_string(k_native_text_max_bytes) +
                              " an equation is read from";
        }
        return false;
    }
    // data_at is compared first so that size - data_at cannot wrap; this avoids data_at + length
    // overflowing.
    if (data_at > source.size() || length > source.size() - data_at) {
        if (search != nullptr) {
            search->missing = carrier + " claims " + std::to_string(length) + " bytes of equation data from byte " +
                              std::to_string(data_at) + ", past the end of the file at byte " +
                              std::to_string(source.size()) + ": the file is cut short";
        }
        return false;
    }
    if (!read_data(source, data_at, length, data)) return false;
    // The data is one run: data offset 0 lies at data_at.
    if (search != nullptr) search->place.add_run(0, data_at);
    return true;
}

void append_big_endian(std::string& out, std::uint32_t v, int bytes) {
    // Most significant byte first: v = 0x1234 with bytes = 2 appends 12 34.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool embed_native_bmp(std::string_view source, std::string_view data, std::string& out) {
    out.clear();
    out.reserve(source.size() + k_bmp_native_signature.size() + data.size());
    out.append(source).append(k_bmp_native_signature).append(data);
    return true;
}

bool embed_native_jpeg(std::string_view source, std::string_view data, std::string& out) {
    out.clear();
    // The limit keeps data.size() + 12 within the two-byte length field.
    if (source.size() < 2 || data.size() > k_jpeg_native_max_data) return false;
    // The last two bytes are taken to be the end-of-image marker; they are put back last.
    out.append(source.substr(0, source.size() - 2));
    out += "\xFF\xFE";
    // The 12 are the two length bytes, the signature's nine bytes and the closing 00.
    append_big_endian(out, static_cast<std::uint32_t>(data.size() + 12), 2);
    out.append(k_jpeg_native_signature).append(data);
    out.push_back('\0');
    out.append(source.substr(source.size() - 2));
    return true;
}

bool embed_native_gif(std::string_view source, std::string_view data, std::string& out) {
    out.clear();
    // The source must end with a block terminator 00 and the trailer 3B.
    if (source.size() < 2 || source.substr(source.size() - 2) != std::string_view("\0\x3B", 2)) return false;
    out.append(source.substr(0, source.size() - 2));
    out.append(std::string_view("\0\x21\xFF\x0B", 4)).append(k_gif_native_signature);
    // Empty data writes no sub-block at all.
    for (std::size_t at = 0; at < data.size(); at += k_gif_sub_block) {
        const std::size_t piece = std::min(k_gif_sub_block, data.size() - at);
        // A piece is at most 255, so it fits the one size byte.
        out.push_back(static_cast<char>(piece));
        out.append(data.substr(at, piece));
    }
    // The source's block terminator ends the extension; its trailer ends the file.
    out.append(source.substr(source.size() - 2));
    return true;
}

bool embed_native_png(std::string_view source, std::string_view data, std::string& out) {
    out.clear();
    constexpr std::size_t k_iend_bytes = 12;
    // The source is taken to end with a 12-byte IEND chunk (length, type, CRC, no data); a PNG
    // chunk length may not exceed 2^31 - 1.
    if (source.size() < k_iend_bytes || data.size() > 0x7FFFFFFF - 10) return false;
    out.append(source.substr(0, source.size() - k_iend_bytes));
    // The chunk length counts the keyword, its 00 separator and the data: 100 data bytes give 110.
    append_big_endian(out, static_cast<std::uint32_t>(data.size() + 10), 4);
    // The CRC covers the type and the chunk data but not the length, so it starts here.
    const std::size_t type_at = out.size();
    out += "tEXt";
    out.append(k_png_native_keyword);
    out.push_back('\0');
    out.append(data);
    // Covers everything appended since type_at.
    append_big_endian(out, crc32_update(0, out.data() + type_at, out.size() - type_at), 4);
    out.append(source.substr(source.size() - k_iend_bytes));
    return true;
}

bool extract_native_bmp(byte_source& source, std::string& data) { return extract_native_bmp(source, data, nullptr); }
bool extract_native_jpeg(byte_source& source, std::string& data) { return extract_native_jpeg(source, data, nullptr); }
bool extract_native_gif(byte_source& source, std::string& data) { return extract_native_gif(source, data, nullptr); }
bool extract_native_png(byte_source& source, std::string& data) { return extract_native_png(source, data, nullptr); }

bool extract_native_bmp(byte_source& source, std::string& data, native_search* search) {
    data.clear();
    std::uint64_t at = 0;
    // Searching from 0 takes the first occurrence anywhere in the file.
    if (!find_signature(source, k_bmp_native_signature, 0, at))
        return none(search, "\"" + std::string(k_bmp_native_signature) + "\" after the picture");
    const std::uint64_t start = at + k_bmp_native_signature.size();
    // The data runs to the end of the file, so its length is what lies after the signature.
    return read_carrier_data(source, start, source.size() - start, data, search,
                             "its \"" + std::string(k_bmp_native_signature) + "\" at byte " + std::to_string(at));
}

bool extract_native_jpeg(byte_source& source, std::string& data, native_search* search) {
    data.clear();
    const std::string carrier = "comment segment \"" + std::string(k_jpeg_native_signature) + "\"";
    std::uint64_t at = 0;
    if (!find_signature(source, k_jpeg_native_signature, 0, at)) return none(search, carrier);
    unsigned char head[4];
    // The four bytes before the signature must be the comment marker FF FE and the two-byte
    // length.
    if (!read_before(source, at, sizeof head, head) || head[0] != 0xFF || head[1] != 0xFE) return none(search, carrier);
    // The segment length counts its two length bytes and the signature besides the data.
    constexpr std::uint32_t k_length_overhead = 2 + k_jpeg_native_signature.size();
    // For 100 data bytes the embedder stores 112; less 11 leaves 101, the data and its closing 00.
    const std::uint32_t length = big_endian(head + 2, 2);
    const std::string segment = "its " + carrier + " at byte " + std::to_string(at - sizeof head);
    // Without this, length - k_length_overhead would wrap to a huge unsigned value.
    if (length < k_length_overhead) {
        if (search != nullptr)
            search->missing = segment + " gives a length of " + std::to_string(length) + ", too short for itself";
        return false;
    }
    return read_carrier_data(source, at + k_jpeg_native_signature.size(), length - k_length_overhead, data, search,
                             segment);
}

bool extract_native_gif(byte_source& source, std::string& data, native_search* search) {
    data.clear();
    const std::string carrier = "application extension \"" + std::string(k_gif_native_signature) + "\"";
    std::uint64_t at = 0;
    if (!find_signature(source, k_gif_native_signature, 0, at)) return none(search, carrier);
    unsigned char head[4];
    constexpr unsigned char k_extension_head[4] = {0x00, 0x21, 0xFF, 0x0B};
    // The four bytes before the signature are the 00 and the extension head 21 FF 0B.
    if (!read_before(source, at, sizeof head, head)) return none(search, carrier);
    for (std::size_t i = 0; i < sizeof head; ++i) {
        if (head[i] != k_extension_head[i]) return none(search, carrier);
    }
    const std::uint64_t start = at + k_gif_native_signature.size();
    // The split chain is tried first; any failure falls through to the unsplit form.
    if (read_sub_blocks(source, start, data, search)) return true;
    // An unsplit extension: one size byte, the data, then the file's last byte (the trailer).
    data.clear();
    // Drops runs recorded by the failed chain attempt.
    if (search != nullptr) search->place = native_data_place();
    // Needs at least the size byte and the trailer after the signature.
    if (source.size() < start + 2) {
        if (search != nullptr) {
            // at - 3 is the 21 that opens the extension, past the 00 before it.
            search->missing =
                "its " + carrier + " at byte " + std::to_string(at - 3) + " ends with the file: the file is cut short";
        }
        return false;
    }
    // Skips the size byte and leaves out the trailer: with size 1000 and start 900, 98 bytes are
    // read from byte 901.
    return read_carrier_data(source, start + 1, source.size() - start - 2, data, search,
                             "its " + carrier + " at byte " + std::to_string(at - 3));
}

bool extract_native_png(byte_source& source, std::string& data, native_search* search) {
    data.clear();
    const std::string carrier = "\"tEXt\" chunk with the keyword \"" + std::string(k_png_native_keyword) + "\"";
    std::uint64_t at = 0;
    if (!find_signature(source, k_png_native_keyword, 0, at)) return none(search, carrier);
    unsigned char head[8];
    // The eight bytes before the keyword are the chunk's four-byte length and its type "tEXt".
    if (!read_before(source, at, sizeof head, head) || std::string_view(reinterpret_cast<char*>(head + 4), 4) != "tEXt")
        return none(search, carrier);
    // The chunk length counts the keyword and its separator besides the data.
    constexpr std::uint32_t k_length_overhead = k_png_native_keyword.size() + 1;
    // For 50 data bytes the embedder stores 60; less the 10 of keyword and separator leaves 50.
    const std::uint32_t length = big_endian(head, 4);
    const std::string chunk = "its " + carrier + " at byte " + std::to_string(at - sizeof head);
    if (length < k_length_overhead) {
        if (search != nullptr)
            search->missing = chunk + " gives a length of " + std::to_string(length) + ", too short for its keyword";
        return false;
    }
    // The data starts after the keyword and its 00 separator.
    return read_carrier_data(source, at + k_length_overhead, length - k_length_overhead, data, search, chunk);
}
