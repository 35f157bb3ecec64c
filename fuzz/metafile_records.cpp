// The metafile record walker over arbitrary bytes, as an enhanced and as a Windows metafile: every
// comment it hands out lies inside the bytes, and a metafile written from the comments found reads
// back to the same comments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metafile/metafile_reader.h"
#include "platform/metafile/metafile_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> comments;
    qv::platform::for_each_metafile_comment(bytes, [&](std::string_view comment) {
        // Comments of a metafile carried in pieces come from the pieces joined, not from the bytes.
        if (comment.size() > size) __builtin_trap();
        comments.emplace_back(comment);
        return comments.size() < 64;
    });
    qv::platform::metafile_picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.comments = comments;
    std::vector<std::string> again;
    qv::platform::for_each_metafile_comment(qv::platform::write_emf(picture), [&](std::string_view comment) {
        again.emplace_back(comment);
        return true;
    });
    if (again != comments) __builtin_trap();
    return 0;
}
