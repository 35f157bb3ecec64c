/*
 * Turns an equation into the bytes of a picture file: it draws the equation into a bitmap, encodes
 * that bitmap through CDibImage, and for BMP, JPEG, GIF and PNG embeds the equation's packed QVF
 * text. EMF and WMF take a separate path that writes the metafile from the equation itself, with
 * the packed text. The path is write_equation_picture_file, then write_equation_picture, which
 * renders with the equation's scale restored afterwards, then write_drawn_picture, which packs and
 * wraps the native text and dispatches by format to export_* or to encode directly. Failures come
 * back as false with a reason in error, and only a complete picture reaches the file.
 */
#include "export/raster/equation_picture.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/base/mystring.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/metafile/metafile_export.h"
#include "export/native/native_block.h"
#include "export/raster/dib_image.h"
#include "export/raster/png_alpha.h"
#include "export/raster/raster_native.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/paint/equation_render.h"

namespace {

// One row of the table that maps extensions to formats both ways.
struct format_row {
    std::string_view name;
    picture_format format;
};
// Looked up in order, so the first name of a format is its extension: jpeg gives "jpg" and tiff
// gives "tif".
constexpr format_row k_format_names[] = {
    {"bmp", picture_format::bmp},   {"jpg", picture_format::jpeg}, {"jpeg", picture_format::jpeg},
    {"gif", picture_format::gif},   {"png", picture_format::png},  {"tif", picture_format::tiff},
    {"tiff", picture_format::tiff}, {"ico", picture_format::ico},  {"emf", picture_format::emf},
    {"wmf", picture_format::wmf},
};

// The widest and highest picture an icon holds (its directory gives each side in one byte).
constexpr int k_icon_max_side = 255;

// The codec's own refusal says only that it cannot; the user needs the limit and the size drawn.
std::string icon_limit_text(const std::string& drawn) {
    return "Can't save this image as icon: an icon holds at most " + std::to_string(k_icon_max_side) + " x " +
           std::to_string(k_icon_max_side) + " pixels, and the equation at this zoom is " + drawn +
           " (a smaller zoom draws it smaller)";
}

// JPEG pictures of equations are written at the best quality: the ink is thin and sharp.
constexpr int k_jpeg_export_quality = 100;

// The image class's own JPEG quality, and the zoom at which a pixel is a point.
constexpr int k_codec_jpeg_quality = 75;
// Zoom in percent at which drawn_resolution gives the screen resolution unchanged.
constexpr double k_full_zoom = 100.0;

// Encodes the picture through the image class at `bits` (-1: 24 bits), declaring `dpi`.
bool encode(const qv::platform::bitmap& picture, int bits, int type, std::string& out, std::string& error,
            int quality = k_codec_jpeg_quality, double dpi = k_dib_screen_resolution) {
    // bits of -1 asks for 24 bits. Quality and dpi are set for every type, whichever the type
    // uses.
    CDibImage image(picture, bits);
    if (!image.IsValid()) {
        error = "the picture cannot be made";
        return false;
    }
    image.SetJpegQuality(quality);
    image.SetResolution(dpi);
    if (!image.Save(out, type)) {
        error = image.GetError();
        return false;
    }
    return true;
}

// Passes ok through unchanged and leaves error untouched on success. This lets each export chain
// encoding and embedding with &&.
bool carried(bool ok, std::string& error, const char* why) {
    if (!ok) error = why;
    return ok;
}

}  // namespace

std::optional<picture_format> picture_format_named(std::string_view extension) {
    // Lowercased, so "PNG" and "Png" match. A leading dot is not stripped, so ".png" gives
    // nullopt.
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const format_row& row : k_format_names) {
        if (row.name == lower) return row.format;
    }
    return std::nullopt;
}

const char* picture_format_extension(picture_format format) {
    for (const format_row& row : k_format_names) {
        // The names are string literals, so data() is null-terminated.
        if (row.format == format) return row.name.data();
    }
    return "";
}

bool picture_format_carries_native(picture_format format) {
    // EMF and WMF also count as carriers: their native text goes in through write_native_metafile.
    return format != picture_format::tiff && format != picture_format::ico;
}

namespace {

// The resolution of a picture drawn at the zoom: as many more pixels an inch make the equation's
// own size.
double drawn_resolution(const picture_options& options) { return k_dib_screen_resolution * options.zoom / k_full_zoom; }

}  // namespace

bool export_bmp(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                std::string& out, std::string& error) {
    std::string plain;
    // Encodes a plain BMP first, then embeds the native data into a copy written to out. Either
    // step failing leaves its own reason.
    return encode(picture, -1, dib_bmp, plain, error, k_codec_jpeg_quality, drawn_resolution(options)) &&
           carried(embed_native_bmp(plain, data, out), error, "the native data cannot be placed in the BMP picture");
}

bool export_jpeg(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                 std::string& out, std::string& error) {
    // Checked before encoding, so an oversized equation costs no JPEG encoding.
    if (data.size() > k_jpeg_native_max_data) {
        error = "the equation is too large for the native data of a JPEG picture";
        return false;
    }
    std::string plain;
    return encode(picture, -1, dib_jpeg, plain, error, k_jpeg_export_quality, drawn_resolution(options)) &&
           carried(embed_native_jpeg(plain, data, out), error, "the native data cannot be placed in the JPEG picture");
}

bool export_gif(const qv::platform::bitmap& picture, std::string_view data, std::string& out, std::string& error) {
    std::string plain;
    // GIF is encoded at 8 bits with the default quality and resolution.
    return encode(picture, 8, dib_gif, plain, error) &&
           carried(embed_native_gif(plain, data, out), error, "the native data cannot be placed in the GIF picture");
}

bool export_png(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                std::span<const qv::platform::rgb_color> inks, std::string& out, std::string& error) {
    std::string plain;
    // The background made transparent as the picture is encoded (at the largest zooms, encoding it
    // first and rewriting the PNG took most of an export's time); where that fails, the 24-bit
    // picture rewritten with white declared transparent.
    const bool transparent =
        !options.png_white_background && png_with_ink_alpha(picture, inks, options.png_resolution, options.zoom, plain);
    // If the transparent encoder fails, or is skipped, a plain 24-bit PNG is encoded instead.
    if (!transparent && !encode(picture, -1, dib_png, plain, error)) return false;
    // Only the fallback needs this rewrite, and only when transparency was asked for. A failed
    // rewrite aborts instead of silently keeping the white.
    if (!transparent && !options.png_white_background && !make_png_white_transparent(plain)) {
        error = "the PNG picture's background cannot be made transparent";
        return false;
    }
    return carried(embed_native_png(plain, data, out), error, "the native data cannot be placed in the PNG picture");
}

namespace {

// The equation's QVF text packed for a picture to carry; nullopt with the reason.
std::optional<std::string> packed_equation(ceqn& eqn, std::string& error) {
    mystring text;
    if (!ceqn_export_mgr::write_equation(&eqn, &text)) {
        error = "the equation cannot be written as QVF text";
        return std::nullopt;
    }
    std::optional<std::string> packed =
        pack_native_text(std::string_view(text.data() != nullptr ? text.data() : "", text.length()));
    if (!packed) error = "the equation's QVF text cannot be packed";
    return packed;
}

bool is_metafile(picture_format format) { return format == picture_format::emf || format == picture_format::wmf; }

}  // namespace

std::vector<qv::platform::rgb_color> equation_inks(const ceqn& eqn) {
    // Black is always the first ink. Colour-list entries that cannot be read or resolved are
    // skipped, and duplicates are kept once.
    std::vector<qv::platform::rgb_color> inks = {qv::platform::rgb_black};
    for (std::uint32_t i = 0; i < eqn.colors.count(); ++i) {
        color_unit_t entry{};
        qv::platform::rgb_color ink;
        if (eqn.colors.get(i, &entry) && ceqn_paint_color(&eqn, entry.id, ink) &&
            std::find(inks.begin(), inks.end(), ink) == inks.end())
            inks.push_back(ink);
    }
    return inks;
}

bool write_drawn_picture(ceqn& eqn, const qv::platform::bitmap& picture, picture_format format,
                         const picture_options& options, std::string& bytes, std::string& error) {
    // Outputs are cleared first, so a failure never leaves bytes or a message from an earlier
    // call.
    bytes.clear();
    error.clear();
    if (is_metafile(format)) {
        error = "a metafile is drawn from the equation, not from a picture";
        return false;
    }
    const std::optional<std::string> packed = packed_equation(eqn, error);
    if (!packed) return false;
    // The raster carriers get the packed text wrapped as a native block. Metafiles take the packed
    // text itself.
    const std::string wrapped = encode_native_block(packed->data(), packed->size());
    switch (format) {
        case picture_format::bmp:
            return export_bmp(picture, wrapped, options, bytes, error);
        case picture_format::jpeg:
            return export_jpeg(picture, wrapped, options, bytes, error);
        case picture_format::gif:
            return export_gif(picture, wrapped, bytes, error);
        case picture_format::png:
            return export_png(picture, wrapped, options, equation_inks(eqn), bytes, error);
        case picture_format::tiff:
            // TIFF carries no native data, so the picture is only encoded, at the drawn
            // resolution.
            return encode(picture, -1, dib_tiff, bytes, error, k_codec_jpeg_quality, drawn_resolution(options));
        case picture_format::ico:
            // Rechecked here because a caller may pass a picture drawn elsewhere, not by
            // write_equation_picture's capped render.
            if (picture.width() > k_icon_max_side || picture.height() > k_icon_max_side) {
                error = icon_limit_text(std::to_string(picture.width()) + " x " + std::to_string(picture.height()));
                return false;
            }
            // Icons are encoded at 8 bits.
            return encode(picture, 8, dib_ico, bytes, error);
        case picture_format::emf:
        case picture_format::wmf:
            // Metafiles were refused at the top, so these fall through to the generic error only
            // if they somehow reach the switch.
            break;
    }
    error = "unknown picture format";
    return false;
}

bool write_equation_picture(ceqn& eqn, picture_format format, const picture_options& options, std::string& bytes,
                            std::string& error) {
    bytes.clear();
    error.clear();
    if (is_metafile(format)) {
        const std::optional<std::string> packed = packed_equation(eqn, error);
        if (!packed) return false;
        // The metafile is written from the equation at the zoom, with the packed (not
        // block-wrapped) text.
        return write_native_metafile(eqn, options.zoom,
                                     format == picture_format::emf ? metafile_kind::enhanced : metafile_kind::windows,
                                     *packed, bytes, error);
    }
    qv::platform::bitmap picture;
    render_refusal why = render_refusal::none;
    render_size refused;
    // An icon's limit is known before drawing: a picture larger is refused without being drawn.
    const bool icon = format == picture_format::ico;
    bool drawn = false;
    {
        // The scope ends right after drawing, so the equation's scale is put back before the
        // native text is written from it.
        const ceqn_scoped_scale keep(eqn);
        // Icons are drawn with a 255-pixel limit, so too large an equation is refused by the
        // renderer before a full bitmap is made.
        drawn = render_equation(eqn, options.zoom, picture, &why, nullptr,
                                icon ? k_icon_max_side : qv::platform::max_bitmap_side, &refused);
    }
    if (!drawn) {
        // Only an icon refused for size gets the icon message. Other refusals use the renderer's
        // own text with the size it refused.
        error = icon && why == render_refusal::picture_too_large ? icon_limit_text("larger")
                                                                 : render_refusal_text(why, refused);
        return false;
    }
    return write_drawn_picture(eqn, picture, format, options, bytes, error);
}

qv::platform::file_write_result write_equation_picture_file(ceqn& eqn, picture_format format,
                                                            const picture_options& options,
                                                            const std::filesystem::path& path) {
    std::string bytes;
    std::string error;
    // On failure nothing is written, and the message names the path. On success replace_file
    // receives the complete bytes at once.
    if (!write_equation_picture(eqn, format, options, bytes, error)) {
        qv::platform::file_write_result failed;
        failed.message = "cannot write " + path.string() + ": " + error;
        return failed;
    }
    return qv::platform::replace_file(path, bytes);
}
