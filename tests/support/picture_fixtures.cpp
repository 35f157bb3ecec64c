#include "support/picture_fixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// jpeglib.h expects FILE and size_t to be declared first.
#include <jpeglib.h>

namespace qv::test {

namespace {

void put_le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
void png_flush(png_structp) {}

std::string write_png(std::string_view keyword, std::string_view text, bool with_text) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end_info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        png_destroy_info_struct(png, &end_info);
        throw std::runtime_error("libpng failed");
    }
    png_set_write_fn(png, &out, png_append, png_flush);
    constexpr int k_side = 4;
    png_set_IHDR(png, info, k_side, k_side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(k_side * 3, 0xFF);
    for (int y = 0; y < k_side; ++y) png_write_row(png, row.data());
    std::string key(keyword);
    std::string value(text);
    png_text chunk{};
    if (with_text) {
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = key.data();
        chunk.text = value.data();
        chunk.text_length = value.size();
        // In the end info, so that the chunk follows the image data as the program places it.
        png_set_text(png, end_info, &chunk, 1);
    }
    png_write_end(png, end_info);
    png_destroy_info_struct(png, &end_info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<jpeg_failure*>(info->err)->jump, 1); }

void append_emf_record(std::string& out, std::uint32_t type, std::string_view data) {
    put_le(out, type, 4);
    put_le(out, 8 + data.size(), 4);
    out.append(data);
}

// The header record of an enhanced metafile; its size and record count are set at the end.
std::string emf_header() {
    std::string h;
    put_le(h, 1, 4);                                             // EMR_HEADER
    put_le(h, 88, 4);                                            // record size
    for (int i = 0; i < 4; ++i) put_le(h, i < 2 ? 0 : 10, 4);    // bounds
    for (int i = 0; i < 4; ++i) put_le(h, i < 2 ? 0 : 1000, 4);  // frame
    put_le(h, 0x464D4520, 4);                                    // " EMF"
    put_le(h, 0x10000, 4);                                       // version
    put_le(h, 0, 4);                                             // bytes (set later)
    put_le(h, 0, 4);                                             // records (set later)
    put_le(h, 1, 2);                                             // handles
    put_le(h, 0, 2);                                             // reserved
    put_le(h, 0, 4);                                             // description length
    put_le(h, 0, 4);                                             // description offset
    put_le(h, 0, 4);                                             // palette entries
    put_le(h, 1920, 4);                                          // device pixels
    put_le(h, 1080, 4);
    put_le(h, 508, 4);  // device millimetres
    put_le(h, 286, 4);
    return h;
}

void set_le(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void append_wmf_escape(std::string& out, std::string_view data) {
    std::string params;
    put_le(params, 15, 2);  // MFCOMMENT
    put_le(params, data.size(), 2);
    params.append(data);
    if (params.size() % 2 != 0) params.push_back('\0');
    put_le(out, (6 + params.size()) / 2, 4);
    put_le(out, 0x0626, 2);  // META_ESCAPE
    out.append(params);
}

std::string wmf_from_escapes(const std::vector<std::string>& escapes, bool placeable) {
    std::string out;
    if (placeable) {
        put_le(out, 0x9AC6CDD7, 4);
        put_le(out, 0, 2);  // handle
        put_le(out, 0, 2);  // left, top, right, bottom
        put_le(out, 0, 2);
        put_le(out, 1440, 2);
        put_le(out, 720, 2);
        put_le(out, 1440, 2);  // units per inch
        put_le(out, 0, 4);     // reserved
        put_le(out, 0, 2);     // checksum (not checked by readers of comments)
    }
    const std::size_t header_at = out.size();
    put_le(out, 2, 2);       // disk metafile
    put_le(out, 9, 2);       // header words
    put_le(out, 0x0300, 2);  // version
    put_le(out, 0, 4);       // size in words (set later)
    put_le(out, 0, 2);       // objects
    put_le(out, 0, 4);       // largest record
    put_le(out, 0, 2);       // members
    for (const std::string& e : escapes) append_wmf_escape(out, e);
    put_le(out, 3, 4);  // META_EOF
    put_le(out, 0, 2);
    set_le(out, header_at + 6, static_cast<std::uint32_t>((out.size() - header_at) / 2));
    return out;
}

}  // namespace

std::string png_with_text(std::string_view keyword, std::string_view text) { return write_png(keyword, text, true); }
std::string plain_png() { return write_png("", "", false); }

std::string jpeg_with_comment(std::string_view comment) {
    jpeg_compress_struct info{};
    jpeg_failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("libjpeg failed");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    constexpr int k_side = 8;
    info.image_width = k_side;
    info.image_height = k_side;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(comment.size()));
    std::vector<JSAMPLE> row(k_side, 200);
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < k_side; ++y) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string plain_gif() {
    // GIF89a, a 1 x 1 screen with a two-colour table, one image of LZW code size 2, the trailer.
    static const unsigned char k_gif[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return std::string(reinterpret_cast<const char*>(k_gif), sizeof k_gif);
}

std::string gif_with_application_data(std::string_view identifier, std::string_view data) {
    std::string gif = plain_gif();
    std::string extension("\x00\x21\xFF\x0B", 4);
    extension.append(identifier);
    extension.push_back('\xFF');
    extension.append(data);
    gif.insert(gif.size() - 2, extension);
    return gif;
}

std::string bmp_with_trailer(std::string_view trailer) {
    std::string bmp = "BM";
    put_le(bmp, 14 + 40 + 4, 4);  // file size
    put_le(bmp, 0, 4);
    put_le(bmp, 14 + 40, 4);  // pixel data offset
    put_le(bmp, 40, 4);       // info header size
    put_le(bmp, 1, 4);        // width
    put_le(bmp, 1, 4);        // height
    put_le(bmp, 1, 2);        // planes
    put_le(bmp, 24, 2);       // bits per pixel
    put_le(bmp, 0, 4);        // no compression
    put_le(bmp, 4, 4);        // image size
    put_le(bmp, 2835, 4);
    put_le(bmp, 2835, 4);
    put_le(bmp, 0, 4);
    put_le(bmp, 0, 4);
    bmp.append("\xFF\xFF\xFF\x00", 4);  // one white pixel, the row padded to four bytes
    bmp.append(trailer);
    return bmp;
}

std::string comment_lines(std::string_view characters, std::string_view line_end) {
    std::string out = "%%QVFDataBegin";
    for (std::size_t i = 0; i < characters.size(); i += 100) {
        out.append(line_end).append("%% ").append(characters.substr(i, 100));
    }
    out.append(line_end).append("%%QVFDataEnd");
    return out;
}

std::string eps_with_block(std::string_view characters, std::string_view line_end) {
    std::string eps;
    for (const char* line : {"%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0.000 0.000 20.000 10.000",
                             "%%Creator: test fixture", "%%LanguageLevel: 2"}) {
        eps.append(line).append(line_end);
    }
    eps.append(comment_lines(characters, line_end)).append(line_end);
    for (const char* line : {"%%EndComments", "newpath 0 0 moveto 20 10 lineto stroke", "showpage"}) {
        eps.append(line).append(line_end);
    }
    return eps;
}

std::string dos_eps(std::string_view postscript, std::size_t preview_bytes) {
    std::string out("\xC5\xD0\xD3\xC6", 4);
    put_le(out, 32 + preview_bytes, 4);  // PostScript offset
    put_le(out, postscript.size(), 4);   // PostScript length
    put_le(out, 32, 4);                  // metafile offset
    put_le(out, 0, 4);                   // metafile length
    put_le(out, 32, 4);                  // TIFF offset
    put_le(out, preview_bytes, 4);       // TIFF length
    put_le(out, 0xFFFFFFFF, 4);          // no checksum
    out.append(preview_bytes, 'T');
    out.append(postscript);
    return out;
}

std::string pdf_with_appended(std::string_view appended) {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out, 72, 36);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, 10, 10, 40, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    out.append(appended);
    return out;
}

std::string svg_with_comment(std::string_view text, bool nested) {
    const std::string comment = "<!--QVFDATA" + std::string(text) + "-->";
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20pt\" height=\"10pt\" viewBox=\"0 0 20 10\">\n";
    svg += nested ? "<g>" + comment + "</g>\n" : comment + "\n";
    svg += "<rect x=\"1\" y=\"1\" width=\"18\" height=\"8\" fill=\"black\"/>\n</svg>\n";
    return svg;
}

std::string metafile_native_comment_data(std::string_view block) {
    std::string out = "Quorvelix";
    put_le(out, block.size(), 4);
    out.append(block);
    return out;
}

std::string emf_with_comments(std::initializer_list<std::string_view> comments) {
    std::string emf = emf_header();
    std::uint32_t records = 1;
    for (std::string_view c : comments) {
        std::string data;
        put_le(data, c.size(), 4);
        data.append(c);
        while (data.size() % 4 != 0) data.push_back('\0');
        append_emf_record(emf, 70, data);
        ++records;
    }
    std::string eof;
    put_le(eof, 0, 4);
    put_le(eof, 16, 4);
    put_le(eof, 20, 4);
    append_emf_record(emf, 14, eof);
    ++records;
    set_le(emf, 48, static_cast<std::uint32_t>(emf.size()));
    set_le(emf, 52, records);
    return emf;
}

std::string wmf_with_comments(std::initializer_list<std::string_view> comments, bool placeable) {
    std::vector<std::string> escapes;
    for (std::string_view c : comments) escapes.emplace_back(c);
    return wmf_from_escapes(escapes, placeable);
}

std::string wmf_carrying_emf(std::string_view emf, std::size_t piece) {
    std::vector<std::string> escapes;
    const std::size_t count = (emf.size() + piece - 1) / piece;
    for (std::size_t at = 0; at < emf.size(); at += piece) {
        const std::string_view part = emf.substr(at, piece);
        std::string e;
        put_le(e, 0x43464D57, 4);  // "WMFC"
        put_le(e, 1, 4);           // an enhanced metafile
        put_le(e, 0x10000, 4);     // version
        put_le(e, 0, 2);           // checksum
        put_le(e, 0, 4);           // flags
        put_le(e, count, 4);
        put_le(e, part.size(), 4);
        put_le(e, emf.size() - at - part.size(), 4);
        put_le(e, emf.size(), 4);
        e.append(part);
        escapes.push_back(std::move(e));
    }
    return wmf_from_escapes(escapes, true);
}

}  // namespace qv::test
