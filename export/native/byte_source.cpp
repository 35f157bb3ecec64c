/*
 * Implements the byte sources. read_string works on top of the virtual read, and the memory source
 * makes a bounds-checked copy. The file source reads with pread at explicit offsets, so it keeps
 * no shared file position. find_signature scans any source in fixed windows that overlap, so the
 * whole source is never held at once.
 */
#include "export/native/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

bool byte_source::read_string(std::uint64_t offset, std::size_t count, std::string& out) {
    out.resize(count);
    // Reading zero bytes succeeds wherever the offset is within the source, including exactly at
    // its end.
    if (count == 0) return offset <= size();
    if (!read(offset, out.data(), count)) {
        out.clear();
        return false;
    }
    return true;
}

bool memory_byte_source::read(std::uint64_t offset, void* out, std::size_t count) {
    // The count is compared with the remaining size, so offset + count can never overflow.
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count != 0) std::memcpy(out, bytes_.data() + offset, count);
    return true;
}

file_byte_source::file_byte_source(const std::filesystem::path& path) {
    // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer; fstat then
    // refuses it as not regular.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    const bool stated = ::fstat(fd_, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        if (!stated)
            error_ = std::strerror(errno);
        else
            error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // The size is taken once at open, and read refuses anything past it even if the file grows.
    size_ = static_cast<std::uint64_t>(st.st_size);
}

file_byte_source::~file_byte_source() {
    if (fd_ >= 0) ::close(fd_);
}

bool file_byte_source::read(std::uint64_t offset, void* out, std::size_t count) {
    if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
    auto* p = static_cast<char*>(out);
    while (count > 0) {
        const ssize_t got = ::pread(fd_, p, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // A return of zero means the file ended before the size taken at open, so the read fails.
        if (got <= 0) return false;
        p += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool find_signature(byte_source& source, std::string_view signature, std::uint64_t from, std::uint64_t& position) {
    constexpr std::size_t k_window = 8192;
    const std::size_t s = signature.size();
    const std::uint64_t total = source.size();
    // A signature longer than a window could never be found whole inside one window.
    if (s == 0 || s > k_window || from > total) return false;
    std::vector<char> window(k_window);
    for (std::uint64_t start = from; total - start >= s;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(k_window, total - start));
        if (!source.read(start, window.data(), length)) return false;
        const std::string_view view(window.data(), length);
        const std::size_t at = view.find(signature);
        if (at != std::string_view::npos) {
            position = start + at;
            return true;
        }
        // The window reached the end of the source, so there is nothing more to read.
        if (start + length == total) break;
        // The next window starts s - 1 bytes before this one ended. With a 9-byte signature,
        // windows start at 0 and then 8184, so a match straddling byte 8192 is found whole in the
        // second window.
        start += length - (s - 1);
    }
    return false;
}
