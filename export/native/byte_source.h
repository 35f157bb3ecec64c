// Random-access bytes of a picture: a file read piece by piece, or bytes already in memory. The
// native-data finders search through one of these, so that a large picture is never read whole
// and the same finder serves files, the clipboard and the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class byte_source {
public:
    virtual ~byte_source() = default;
    virtual std::uint64_t size() const = 0;
    // Copies `count` bytes from `offset`; false (out unspecified) when they are not all there or
    // cannot be read.
    virtual bool read(std::uint64_t offset, void* out, std::size_t count) = 0;

    // `count` bytes from `offset` as a string; false when they cannot all be read.
    bool read_string(std::uint64_t offset, std::size_t count, std::string& out);
};

class memory_byte_source final : public byte_source {
public:
    explicit memory_byte_source(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, void* out, std::size_t count) override;

private:
    std::string_view bytes_;
};

// A regular file opened for reading; `error` tells why when it is not open.
class file_byte_source final : public byte_source {
public:
    explicit file_byte_source(const std::filesystem::path& path);
    ~file_byte_source() override;
    file_byte_source(const file_byte_source&) = delete;
    file_byte_source& operator=(const file_byte_source&) = delete;

    bool is_open() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* out, std::size_t count) override;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

// The first position at or after `from` where `signature` occurs, reading windows of 8192 bytes
// that overlap by the signature's length less one, so that no position is skipped. False when it
// does not occur or a read fails.
bool find_signature(byte_source& source, std::string_view signature, std::uint64_t from, std::uint64_t& position);
