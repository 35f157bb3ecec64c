/*
 * Implements the pack-check command: it reads one input, packs it with pack_block, unpacks the
 * block with unpack_block and compares the two. Both buffers are held in packed_ptr, so
 * free_packed_buffer runs on every return path. The unpacked size must be the input length plus
 * packed_length_bias, the data must match and the bytes past them must be zero. Any mismatch is
 * reported on standard error with status 1.
 */
#include "pack_check_job.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/pack/packed_block.h"
#include "tool_io.h"

namespace {

struct packed_buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};
using packed_ptr = std::unique_ptr<packed_buffer, packed_buffer_deleter>;

// Packs the input, unpacks the block again and checks that the data and the ten trailing zero bytes
// come back.
int run(const tool_args& args) {
    const std::string& name = args.operands[0];
    const std::string label = input_label(name);
    std::vector<char> bytes;
    // The read limit leaves room for packed_length_bias, so that length + packed_length_bias below
    // stays within packed_block_max_length.
    if (!read_input(name, packed_block_max_length - packed_length_bias, bytes)) return k_status_failed;
    const auto length = static_cast<uint32_t>(bytes.size());
    uint32_t packed_size = 0;
    packed_ptr packed(pack_block(bytes.data(), length, &packed_size));
    if (!packed) {
        tool_error("packing %s failed", label.c_str());
        return k_status_failed;
    }
    // An empty input reports ratio 0 instead of dividing by zero; 1000 bytes packed to 250 print
    // ratio 0.250.
    const double ratio = length ? static_cast<double>(packed_size) / length : 0.0;
    std::printf("%s: %u bytes, packed %u bytes, ratio %.3f\n", label.c_str(), length, packed_size, ratio);

    uint32_t unpacked_size = 0;
    packed_ptr unpacked(unpack_block(packed->bytes, packed_size, &unpacked_size));
    if (!unpacked) {
        tool_error("unpacking the block of %s failed", label.c_str());
        return k_status_failed;
    }
    if (unpacked_size != length + packed_length_bias) {
        tool_error("unpacked size %u, expected %u", unpacked_size, length + packed_length_bias);
        return k_status_failed;
    }
    // The comparison is skipped for an empty input, where bytes.data() may be null.
    if (length && std::memcmp(unpacked->bytes, bytes.data(), length) != 0) {
        tool_error("unpacked data differ from %s", label.c_str());
        return k_status_failed;
    }
    for (uint32_t i = length; i < unpacked_size; ++i) {
        if (unpacked->bytes[i] != 0) {
            tool_error("byte %u after the data is not zero", i);
            return k_status_failed;
        }
    }
    std::printf("round trip ok\n");
    // A failed flush of standard output turns success into status 1, so a full disk or closed pipe
    // is not reported as done.
    return std::fflush(stdout) == 0 ? k_status_done : k_status_failed;
}

}  // namespace

const tool_command k_pack_check_command = {
    "pack-check", "FILE", 1, 1, {}, "pack a file with the program's own deflate and unpack it again", nullptr, run,
};
