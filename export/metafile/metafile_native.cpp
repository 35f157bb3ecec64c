#include "export/metafile/metafile_native.h"

#include <cstdint>

#include "platform/metafile/metafile_reader.h"

namespace {

std::uint32_t little_endian(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

bool metafile_native_comment(std::string_view file, std::string& comment) {
    comment.clear();
    bool found = false;
    const bool is_metafile = qv::platform::for_each_metafile_comment(file, [&](std::string_view data) {
        const std::size_t at = data.find(k_metafile_native_signature);
        if (at == std::string_view::npos || data.size() - at < k_metafile_native_head) return true;
        const std::uint64_t length = little_endian(data, at + k_metafile_native_signature.size());
        if (length > data.size() - at - k_metafile_native_head) return false;
        comment.assign(data.substr(at, k_metafile_native_head + static_cast<std::size_t>(length)));
        found = true;
        return true;
    });
    if (!is_metafile || !found) comment.clear();
    return is_metafile && found;
}

std::string_view metafile_native_block(std::string_view comment) {
    if (comment.size() < k_metafile_native_head || !comment.starts_with(k_metafile_native_signature)) return {};
    const std::uint64_t length = little_endian(comment, k_metafile_native_signature.size());
    if (length != comment.size() - k_metafile_native_head) return {};
    return comment.substr(k_metafile_native_head);
}
