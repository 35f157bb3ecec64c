/*
 * Finds the native comment in metafile bytes and takes the packed block out of it.
 * metafile_native_comment walks the comment records through the platform reader and keeps the last
 * one whose signature is followed by a length that fits. With a native_search it also records the
 * block's file offset, or a sentence saying why none was found. metafile_native_block then checks
 * that a comment's stated length matches its size exactly.
 */
#include "export/metafile/metafile_native.h"

#include <cstdint>
#include <string>

#include "platform/metafile/metafile_reader.h"

namespace {

// Reads four bytes, lowest first; the caller must make sure at + 4 is within b. The bytes 2C 01 00
// 00 give 300.
std::uint32_t little_endian(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

bool metafile_native_comment(std::string_view file, std::string& comment) {
    return metafile_native_comment(file, comment, nullptr);
}

bool metafile_native_comment(std::string_view file, std::string& comment, native_search* search) {
    comment.clear();
    bool found = false;
    // Where a comment's data stands in the file; npos for one of a metafile carried in pieces.
    const auto offset_in_file = [&](std::string_view data) {
        const auto at = reinterpret_cast<std::uintptr_t>(data.data());
        const auto start = reinterpret_cast<std::uintptr_t>(file.data());
        return at >= start && at - start <= file.size() ? static_cast<std::size_t>(at - start) : std::string::npos;
    };
    std::string overlong;
    const bool is_metafile = qv::platform::for_each_metafile_comment(file, [&](std::string_view data) {
        const std::size_t at = data.find(k_metafile_native_signature);
        // Returning true goes on to the next comment: this one lacks the signature or the room for
        // the 4-byte length.
        if (at == std::string_view::npos || data.size() - at < k_metafile_native_head) return true;
        const std::uint64_t length = little_endian(data, at + k_metafile_native_signature.size());
        const std::size_t in_file = offset_in_file(data);
        // Example: a 30-byte comment with the signature at 0 leaves 30 - 13 = 17 bytes, so a
        // stated length of 20 stops the walk with the overlong message.
        if (length > data.size() - at - k_metafile_native_head) {
            overlong = "its comment with the equation data" +
                       (in_file == std::string::npos ? std::string() : " at byte " + std::to_string(in_file + at)) +
                       " claims " + std::to_string(length) + " bytes of packed data, more than the " +
                       std::to_string(data.size() - at - k_metafile_native_head) + " it holds";
            return false;
        }
        // Each fitting comment overwrites the previous one, so the last one wins.
        comment.assign(data.substr(at, k_metafile_native_head + static_cast<std::size_t>(length)));
        found = true;
        if (search != nullptr) {
            search->place = native_data_place();
            // Byte 0 of the block maps to the file offset just past the signature and the length.
            if (in_file != std::string::npos) search->place.add_run(0, in_file + at + k_metafile_native_head);
        }
        return true;
    });
    // Callers never get a comment unless the bytes are a metafile and a block was found.
    if (!is_metafile || !found) comment.clear();
    if (search != nullptr && !(is_metafile && found)) {
        search->place = native_data_place();
        // A raw search of the whole file tells a damaged record chain apart from a file that has
        // no native data at all.
        const std::size_t signature = file.find(k_metafile_native_signature);
        if (!is_metafile) {
            // Nothing is said of bytes that are no metafile: they may be another reader's, tried first.
        } else if (!overlong.empty()) {
            search->missing = overlong;
        } else if (signature != std::string_view::npos) {
            // The signature is there, but in no comment the walk of the records reached: a record before it, or
            // its own, runs past the end.
            search->missing = "its equation data at byte " + std::to_string(signature) +
                              " lies in no comment record that reads whole: the file is cut short or damaged";
        } else {
            search->missing =
                "it holds no equation data: no comment holding \"" + std::string(k_metafile_native_signature) + "\"";
        }
    }
    return is_metafile && found;
}

std::string_view metafile_native_block(std::string_view comment) {
    if (comment.size() < k_metafile_native_head || !comment.starts_with(k_metafile_native_signature)) return {};
    // A comment of 13 + 300 bytes must state exactly 300; any other length gives an empty block.
    const std::uint64_t length = little_endian(comment, k_metafile_native_signature.size());
    if (length != comment.size() - k_metafile_native_head) return {};
    return comment.substr(k_metafile_native_head);
}
