/*
 * Binds libpng to memory: a reader pulls bytes from a string view through its `at` cursor, a
 * writer appends output to a string, and both use a handler that stores the library's message in
 * `error` and long-jumps, so every libpng call must follow a setjmp on png_jmpbuf.
 */
#include "export/raster/png_memory.h"

#include <cstring>

namespace {

void on_error(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr) *text = message;
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<png_reader*>(png_get_io_ptr(png));
    // Compared with the bytes left rather than at + count, so a huge count cannot wrap; png_error
    // does not return here.
    if (count > r->bytes.size() - r->at) png_error(png, "Read past the end of the PNG data");
    std::memcpy(out, r->bytes.data() + r->at, count);
    r->at += count;
}

void write_bytes(png_structp png, png_bytep data, png_size_t count) {
    auto* w = static_cast<png_writer*>(png_get_io_ptr(png));
    w->bytes.append(reinterpret_cast<const char*>(data), count);
}
void flush_bytes(png_structp) {}

}  // namespace

png_reader::png_reader(std::string_view b) : bytes(b) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (png == nullptr) return;
    info = png_create_info_struct(png);
    png_set_read_fn(png, this, read_bytes);
}

png_reader::~png_reader() {
    // info is null when its creation failed, and only the read struct is freed then.
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
}

png_writer::png_writer() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (png == nullptr) return;
    info = png_create_info_struct(png);
    png_set_write_fn(png, this, write_bytes, flush_bytes);
}

png_writer::~png_writer() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
}
