// libpng over bytes in memory: a reader over a string and a writer that appends to one, each
// owning its structures. Errors long-jump to the caller's setjmp(png_jmpbuf(png)) with the
// library's text in `error`; warnings are dropped.
#pragma once

#include <string>
#include <string_view>

#include <png.h>

struct png_reader {
    explicit png_reader(std::string_view bytes);
    ~png_reader();
    png_reader(const png_reader&) = delete;
    png_reader& operator=(const png_reader&) = delete;
    bool ok() const { return png != nullptr && info != nullptr; }

    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string_view bytes;
    std::size_t at = 0;
    std::string error;
};

struct png_writer {
    png_writer();
    ~png_writer();
    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;
    bool ok() const { return png != nullptr && info != nullptr; }

    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string bytes;
    std::string error;
};
