/*
 * Finds the PostScript text in which an EPS file's native block is searched. A file that starts
 * with the DOS binary EPS magic is followed through its 32-byte header to its PostScript section;
 * any other file is read from byte 0. Either text is cut to its search length. The three-argument
 * overload also fills `search` with where the text starts and what span was searched, or with why
 * there is no text.
 */
#include "export/eps/eps_native.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Reads four bytes as a little-endian 32-bit value, the byte order of the DOS binary EPS header;
// bytes 20 00 00 00 give 32.
std::uint32_t little_endian(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

bool eps_postscript_text(byte_source& source, std::string& text) { return eps_postscript_text(source, text, nullptr); }

bool eps_postscript_text(byte_source& source, std::string& text, native_search* search) {
    text.clear();
    const std::uint64_t size = source.size();
    unsigned char magic[sizeof k_dos_eps_magic] = {};
    // A file shorter than the magic, or one whose first read fails, is treated as plain EPS rather
    // than as an error.
    const bool is_dos = size >= sizeof magic && source.read(0, magic, sizeof magic) &&
                        std::memcmp(magic, k_dos_eps_magic, sizeof magic) == 0;
    if (!is_dos) {
        if (search != nullptr) search->searched = "in its first " + std::to_string(k_eps_plain_search_bytes) + " bytes";
        // A plain file of 300 bytes yields all 300; one of 1 MB yields only its first 102400.
        return source.read_string(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, k_eps_plain_search_bytes)),
                                  text);
    }
    unsigned char header[k_dos_eps_header_bytes];
    // The magic matched but the 32-byte header did not fit, so the file ends inside it.
    if (!source.read(0, header, sizeof header)) {
        if (search != nullptr)
            search->missing = "it ends at byte " + std::to_string(size) + ", inside the header of a DOS binary EPS";
        return false;
    }
    // The section's offset is at header bytes 4 to 7 and its length at bytes 8 to 11.
    const std::uint64_t offset = little_endian(header + 4);
    const std::uint64_t length = little_endian(header + 8);
    // The header comes from the file: a section it places beyond the file's end is damage.
    if (offset > size || length > size - offset) {
        if (search != nullptr) {
            search->missing = "its DOS binary EPS header places the " + std::to_string(length) +
                              " bytes of its PostScript at byte " + std::to_string(offset) +
                              ", past the end of the file at byte " + std::to_string(size) +
                              ": the file is cut short or damaged";
        }
        return false;
    }
    if (search != nullptr) {
        search->text_offset = offset;
        search->searched = "in the first " + std::to_string(k_eps_dos_search_bytes) +
                           " bytes of its PostScript section (from byte " + std::to_string(offset) + ")";
    }
    return source.read_string(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, k_eps_dos_search_bytes)),
                              text);
}
