#pragma once
// Byte streams the readers parse from. mybufferinputstream is a cursor over a caller's buffer,
// which it neither copies nor frees; the caller keeps the bytes alive and unchanged meanwhile.
// Failures throw fail_no_stream_buffer (no buffer: never opened, or closed) and fail_end_of_data
// as unsigned 32-bit integers; a failed operation leaves the position where it was.

#include <cstdint>

class myinputstream {
public:
    myinputstream() = default;
    myinputstream(const myinputstream&) = delete;
    myinputstream& operator=(const myinputstream&) = delete;

    virtual void reset() = 0;
    virtual void close() = 0;
    virtual void rewind() = 0;
    virtual std::uint32_t available() const = 0;
    virtual char read_byte() = 0;
    virtual char peek_byte() const = 0;
    // Copies up to len bytes to dst and answers how many.
    virtual std::uint32_t read(void* dst, std::uint32_t len) = 0;
    virtual void skip(std::uint32_t n) = 0;
    virtual ~myinputstream() = default;
};

class mybufferinputstream : public myinputstream {
public:
    // Throws fail_no_stream_buffer for null data; a zero size is accepted.
    mybufferinputstream(const void* data, std::uint32_t size);
    ~mybufferinputstream() override;

    void open(const void* data, std::uint32_t size);

    void reset() override;
    void close() override;
    void rewind() override;
    // 0 when there is no buffer.
    std::uint32_t available() const override;
    char read_byte() override;
    char peek_byte() const override;
    // 0 for a null dst or len 0 (once a buffer is present).
    std::uint32_t read(void* dst, std::uint32_t len) override;
    // Advances by n, stopping at the end.
    void skip(std::uint32_t n) override;

    std::uint32_t position() const { return position_; }
    // For a reader that walks the bytes itself: the caller's bytes (null when there is no buffer)
    // and the position, which the reader moves as it takes bytes, never past size().
    const char* data() const { return buffer_; }
    std::uint32_t& reader_position() { return position_; }
    std::uint32_t size() const { return size_; }

private:
    void require_buffer() const;
    void require_data() const;

    const char* buffer_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
};
