#include "export/eps/eps_native.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t little_endian(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

bool eps_postscript_text(byte_source& source, std::string& text) {
    text.clear();
    const std::uint64_t size = source.size();
    unsigned char magic[sizeof k_dos_eps_magic] = {};
    const bool is_dos = size >= sizeof magic && source.read(0, magic, sizeof magic) &&
                        std::memcmp(magic, k_dos_eps_magic, sizeof magic) == 0;
    if (!is_dos) {
        return source.read_string(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, k_eps_plain_search_bytes)),
                                  text);
    }
    unsigned char header[k_dos_eps_header_bytes];
    if (!source.read(0, header, sizeof header)) return false;
    const std::uint64_t offset = little_endian(header + 4);
    const std::uint64_t length = little_endian(header + 8);
    // The header comes from the file: a section it places beyond the file's end is damage.
    if (offset > size || length > size - offset) return false;
    return source.read_string(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, k_eps_dos_search_bytes)),
                              text);
}
