#include "export/eps/eps_dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "core/model/ceqn.h"
#include "export/body/export_layout.h"
#include "export/body/picture_bounds.h"
#include "export/eps/eps_native.h"
#include "platform/system/replace_file.h"

namespace {

constexpr std::uint32_t k_no_checksum = 0xFFFFFFFFu;
// Sections larger than the header's fields hold cannot go into a DOS binary EPS.
constexpr std::uint64_t k_max_section = std::numeric_limits<std::uint32_t>::max() - k_dos_eps_header_bytes;

std::optional<std::string> read_file(const char* path) {
    if (path == nullptr) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string eps_dos_header(std::uint32_t postscript_length, std::uint32_t metafile_length, std::uint32_t tiff_length) {
    std::string h(reinterpret_cast<const char*>(k_dos_eps_magic), sizeof k_dos_eps_magic);
    const auto header = static_cast<std::uint32_t>(k_dos_eps_header_bytes);
    put_u32(h, header + metafile_length + tiff_length);
    put_u32(h, postscript_length);
    put_u32(h, header);
    put_u32(h, metafile_length);
    put_u32(h, header + metafile_length);
    put_u32(h, tiff_length);
    put_u32(h, k_no_checksum);
    return h;
}

bool eps_write_dos_binary(const char* eps_path, const char* metafile_path, const char* tiff_path) {
    const std::optional<std::string> postscript = read_file(eps_path);
    if (!postscript) return false;
    // A metafile, when one is named, is the only preview read (a metafile that cannot be read
    // leaves out both).
    const std::optional<std::string> metafile = read_file(metafile_path);
    const std::optional<std::string> tiff = metafile_path == nullptr ? read_file(tiff_path) : std::nullopt;
    const std::string no_preview;
    const std::string& m = metafile ? *metafile : no_preview;
    const std::string& t = tiff ? *tiff : no_preview;
    if (postscript->size() > k_max_section || m.size() + t.size() > k_max_section - postscript->size()) return false;

    std::string file = eps_dos_header(static_cast<std::uint32_t>(postscript->size()),
                                      static_cast<std::uint32_t>(m.size()), static_cast<std::uint32_t>(t.size()));
    file.reserve(file.size() + m.size() + t.size() + postscript->size());
    file += m;
    file += t;
    file += *postscript;
    return qv::platform::replace_file(eps_path, file).ok;
}

void eps_bounding_box(ceqn& eqn, myrect& out) {
    out = myrect();
    scoped_export_layout layout(eqn);
    if (eqn.root == nullptr) return;
    const picture_margins m = picture_margins_of(eqn);
    const myrect& b = eqn.root->box;
    constexpr float k = 1.0f / 32.0f;
    out.set(static_cast<int>(std::floor(static_cast<float>(b.left) * k - m.left)),
            static_cast<int>(std::floor(static_cast<float>(b.top) * k - m.top)),
            static_cast<int>(std::ceil(static_cast<float>(b.right) * k + m.right)),
            static_cast<int>(std::ceil(static_cast<float>(b.bottom) * k + m.bottom)));
}
