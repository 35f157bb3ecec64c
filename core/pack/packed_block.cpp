/*
 * Builds and checks packed blocks. pack_block writes the magic bytes and the length field, then
 * lets deflate_raw stream its output into a packed_sink over a C-heap array. It appends the CRC-32
 * of the input and trims the array to the block plus one zero byte. unpack_block reads the same
 * fields back in order (magic, bounded length field, deflate stream through inflate_raw, CRC) and
 * reports the first check that fails through unpack_failure. Both return a calloc'd packed_buffer
 * for free_packed_buffer, and each failure path frees the array and holder before returning null.
 */
#include "core/pack/packed_block.h"

#include <cstdlib>
#include <cstring>

#include "core/pack/crc32.h"
#include "core/pack/deflate.h"
#include "core/pack/inflate.h"

namespace {

constexpr unsigned char packed_magic[2] = {0x1F, 0x8B};
constexpr size_t packed_header_size = 6;   // magic and length field
constexpr size_t packed_trailer_size = 4;  // CRC
// The one zero byte kept beyond the reported size of every returned array.
constexpr size_t spare_bytes = 1;

// Little-endian, lowest byte first: 0x00000102 becomes the bytes 02 01 00 00.
void put_u32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get_u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Zero-filled, so the holder's bytes pointer starts null until a finished array is stored in it.
packed_buffer* new_holder() { return static_cast<packed_buffer*>(std::calloc(1, sizeof(packed_buffer))); }

// Appends the compressed stream to a C-heap array that is sized for the whole input up front and grows
// to exactly the size needed when the data does not shrink.
class packed_sink final : public mydeflate_sink {
public:
    packed_sink(char* bytes, size_t size, size_t capacity) : bytes_(bytes), size_(size), capacity_(capacity) {}
    void write(const unsigned char* p, size_t count) override {
        // Grows only when the reserved room is short, and then to exactly size_ + count. A failed
        // realloc throws, and pack_block's catch then frees the array that bytes() still points
        // to.
        if (count > capacity_ - size_) {
            void* grown = std::realloc(bytes_, size_ + count);
            if (!grown) throw 1u;
            bytes_ = static_cast<char*>(grown);
            capacity_ = size_ + count;
        }
        std::memcpy(bytes_ + size_, p, count);
        size_ += count;
    }
    char* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    char* bytes_;
    size_t size_;
    size_t capacity_;
};

}  // namespace

packed_buffer* pack_block(const void* data, uint32_t length, uint32_t* out_size) {
    return pack_block(data, length, out_size, 0);
}

packed_buffer* pack_block(const void* data, uint32_t length, uint32_t* out_size, size_t repeat_from) {
    *out_size = 0;
    // length + 10 must stay within the field's bound; the check subtracts from the bound rather
    // than adding to length, so the sum cannot wrap.
    if (length > packed_block_max_length - packed_length_bias) return nullptr;
    packed_buffer* result = new_holder();
    if (!result) return nullptr;
    // Header (6) + data + trailer (4) + spare (1): room for the whole block as long as the stream
    // is no longer than the data. For 100 bytes this is 111.
    const size_t capacity = size_t{length} + packed_length_bias + spare_bytes;
    // Sized once for the whole stream; every byte used is written before it is read.
    char* bytes = static_cast<char*>(std::malloc(capacity));
    if (!bytes) {
        std::free(result);
        return nullptr;
    }
    std::memcpy(bytes, packed_magic, sizeof packed_magic);
    put_u32(bytes + sizeof packed_magic, length + packed_length_bias);
    // The sink starts writing just past the six header bytes already in the array.
    packed_sink sink(bytes, packed_header_size, capacity);
    try {
        deflate_raw(data, length, sink, repeat_from);
        char trailer[packed_trailer_size];
        put_u32(trailer, crc32_update(0, data, length));
        sink.write(reinterpret_cast<const unsigned char*>(trailer), sizeof trailer);
    } catch (...) {
        // sink.bytes(), not bytes: a realloc inside write may have moved the array.
        std::free(sink.bytes());
        std::free(result);
        return nullptr;
    }
    const size_t size = sink.size();
    // Trims to the block plus the spare byte. On failure the old array is still valid and is freed
    // here.
    char* exact = static_cast<char*>(std::realloc(sink.bytes(), size + spare_bytes));
    if (!exact) {
        std::free(sink.bytes());
        std::free(result);
        return nullptr;
    }
    exact[size] = 0;
    result->bytes = exact;
    *out_size = static_cast<uint32_t>(size);
    return result;
}

packed_buffer* unpack_block(const void* data, uint32_t length, uint32_t* out_size) {
    return unpack_block(data, length, out_size, nullptr);
}

packed_buffer* unpack_block(const void* data, uint32_t length, uint32_t* out_size, unpack_failure* failure) {
    *out_size = 0;
    unpack_failure found;
    const auto refuse = [&](unpack_fault fault, size_t at) -> packed_buffer* {
        found.fault = fault;
        found.at = at;
        if (failure) *failure = found;
        return nullptr;
    };
    const auto* in = static_cast<const unsigned char*>(data);
    // Compares only as many magic bytes as the block has. A one-byte block with a wrong first byte
    // reports no_magic at 0; a one-byte block with a right one reports too_short at 1.
    for (size_t i = 0; i < sizeof packed_magic && i < length; ++i)
        if (in[i] != packed_magic[i]) return refuse(unpack_fault::no_magic, i);
    if (length < packed_header_size) return refuse(unpack_fault::too_short, length);
    const uint32_t field = get_u32(in + sizeof packed_magic);
    // The field comes from outside: bound it before it sizes anything.
    if (field < packed_length_bias || field > packed_block_max_length) {
        // Recorded for the caller although the block is refused; a field below 10 reports 0.
        found.length_field = field < packed_length_bias ? 0 : field - packed_length_bias;
        return refuse(unpack_fault::length_field, sizeof packed_magic);
    }
    const size_t data_length = field - packed_length_bias;
    // Room for the data, the ten bias bytes and the spare byte. A field of 15 gives 5 data bytes
    // and a final size of 16.
    const size_t final_size = size_t{field} + spare_bytes;
    found.length_field = static_cast<uint32_t>(data_length);

    packed_buffer* result = new_holder();
    if (!result) return refuse(unpack_fault::no_memory, 0);
    inflate_output out;
    size_t consumed = 0;
    bool inflated = false;
    bool memory = false;
    // Output is capped at data_length, so a longer stream fails, and the array at final_size. Any
    // exception from decoding is counted as no_memory.
    try {
        inflated =
            inflate_raw(in + packed_header_size, length - packed_header_size, data_length, final_size, out, consumed);
    } catch (...) {
        memory = true;
    }
    found.unpacked = out.size;
    // Where the CRC should start: just after the last input byte the stream used.
    const size_t crc_at = packed_header_size + consumed;
    unpack_fault fault = unpack_fault::none;
    size_t at = 0;
    // The checks run in order and the first failure wins: memory, stream, length, CRC presence,
    // then CRC value.
    if (memory) {
        fault = unpack_fault::no_memory;
    } else if (!inflated) {
        fault = unpack_fault::broken_stream;
        at = crc_at;
    } else if (out.size != data_length) {
        fault = unpack_fault::wrong_length;
        at = crc_at;
    } else if (length < crc_at + packed_trailer_size) {
        fault = unpack_fault::no_check_sum;
        at = crc_at;
    } else if (get_u32(in + crc_at) != crc32_update(0, out.bytes, out.size)) {
        fault = unpack_fault::wrong_check_sum;
        at = crc_at;
    } else if (out.capacity != final_size) {
        // When out.bytes is still null, realloc acts as malloc, so a block of empty data still
        // gets its array here.
        void* exact = std::realloc(out.bytes, final_size);
        if (exact) {
            out.bytes = static_cast<unsigned char*>(exact);
        } else {
            fault = unpack_fault::no_memory;
        }
    }
    if (fault != unpack_fault::none) {
        std::free(out.bytes);
        std::free(result);
        return refuse(fault, at);
    }
    // Zeroes the ten bias bytes and the spare byte. For 5 data bytes, this covers bytes 5 to 15.
    std::memset(out.bytes + out.size, 0, final_size - out.size);
    result->bytes = reinterpret_cast<char*>(out.bytes);
    *out_size = field;
    return result;
}

void free_packed_buffer(packed_buffer* buffer) {
    if (!buffer) return;
    std::free(buffer->bytes);
    std::free(buffer);
}
