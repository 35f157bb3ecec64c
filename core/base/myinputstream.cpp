/*
 * Implements the cursor over a caller's buffer. open points it at the bytes, and each read first
 * checks for a buffer, then for remaining data, throwing before the position moves. Every advance
 * is clamped to size_ − position_, so the position never passes the size.
 */
#include "core/base/myinputstream.h"

#include <algorithm>
#include <cstring>

#include "core/base/failure_codes.h"

mybufferinputstream::mybufferinputstream(const void* data, std::uint32_t size) {
    reset();
    open(data, size);
}

mybufferinputstream::~mybufferinputstream() { mybufferinputstream::close(); }

void mybufferinputstream::open(const void* data, std::uint32_t size) {
    if (data == nullptr) throw fail_no_stream_buffer;
    buffer_ = static_cast<const char*>(data);
    size_ = size;
    position_ = 0;
}

void mybufferinputstream::reset() {
    buffer_ = nullptr;
    size_ = 0;
    position_ = 0;
}

void mybufferinputstream::close() { reset(); }

void mybufferinputstream::require_buffer() const {
    if (buffer_ == nullptr) throw fail_no_stream_buffer;
}

void mybufferinputstream::require_data() const {
    require_buffer();
    if (position_ >= size_) throw fail_end_of_data;
}

void mybufferinputstream::rewind() {
    require_buffer();
    position_ = 0;
}

// Cannot wrap, since the position never exceeds size_.
std::uint32_t mybufferinputstream::available() const { return buffer_ == nullptr ? 0 : size_ - position_; }

char mybufferinputstream::read_byte() {
    // peek_byte throws at the end, so the position only moves after a byte was there.
    const char c = peek_byte();
    ++position_;
    return c;
}

char mybufferinputstream::peek_byte() const {
    require_data();
    return buffer_[position_];
}

std::uint32_t mybufferinputstream::read(void* dst, std::uint32_t len) {
    require_buffer();
    // A null dst or len 0 answers 0 even at the end; any other read at the end throws
    // fail_end_of_data.
    if (dst == nullptr || len == 0) return 0;
    require_data();
    // For example, with size 10, position 7 and len 5, three bytes are copied and the position
    // becomes 10.
    const std::uint32_t n = std::min(len, size_ - position_);
    std::memcpy(dst, buffer_ + position_, n);
    position_ += n;
    return n;
}

void mybufferinputstream::skip(std::uint32_t n) {
    // Even n = 0 throws at the end of the data.
    require_data();
    position_ += std::min(n, size_ - position_);
}
