/*
 * Builds DOS binary EPS files: a header made of the magic bytes and seven little-endian 32-bit
 * fields, followed by the metafile, the TIFF and the PostScript. `eps_write_dos_binary` reads an
 * EPS and its previews from disk and replaces the file, while `eps_with_tiff_preview` works in
 * memory with a preview drawn by `eps_tiff_preview`. That preview takes its extent from
 * `eps_bounding_box`, which lays the equation out for export. `eps_dos_binary` checks the section
 * lengths against the 32-bit fields before the header casts them.
 */
#include "export/eps/eps_dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "export/body/export_layout.h"
#include "export/body/picture_bounds.h"
#include "export/eps/eps_native.h"
#include "export/raster/dib_image.h"
#include "layout/paint/equation_render.h"
#include "platform/system/replace_file.h"

namespace {

constexpr std::uint32_t k_no_checksum = 0xFFFFFFFFu;
constexpr double k_eps_preview_min_scale = 2.0;
// Sections larger than the header's fields hold cannot go into a DOS binary EPS.
constexpr std::uint64_t k_max_section = std::numeric_limits<std::uint32_t>::max() - k_dos_eps_header_bytes;

// Gives nothing for a null path, a file that cannot be opened or a failed read.
std::optional<std::string> read_file(const char* path) {
    if (path == nullptr) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Writes the value least significant byte first: 0x01020304 becomes 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string eps_dos_header(std::uint32_t postscript_length, std::uint32_t metafile_length, std::uint32_t tiff_length) {
    std::string h(reinterpret_cast<const char*>(k_dos_eps_magic), sizeof k_dos_eps_magic);
    const auto header = static_cast<std::uint32_t>(k_dos_eps_header_bytes);
    // The PostScript comes last, so its offset is the header plus both previews. With no metafile
    // and a 1000-byte TIFF, it is the header size plus 1000.
    put_u32(h, header + metafile_length + tiff_length);
    put_u32(h, postscript_length);
    // A preview that is not there has offset 0 as well as length 0: readers take a non-zero offset
    // for a section to read.
    put_u32(h, metafile_length == 0 ? 0 : header);
    put_u32(h, metafile_length);
    put_u32(h, tiff_length == 0 ? 0 : header + metafile_length);
    put_u32(h, tiff_length);
    put_u32(h, k_no_checksum);
    return h;
}

bool eps_write_dos_binary(const char* eps_path, const char* metafile_path, const char* tiff_path) {
    const std::optional<std::string> postscript = read_file(eps_path);
    if (!postscript) return false;
    // A metafile, when one is named, is the only preview read (a metafile that cannot be read
    // leaves out both).
    const std::optional<std::string> metafile = read_file(metafile_path);
    // The TIFF path is read only when no metafile path is given.
    const std::optional<std::string> tiff = metafile_path == nullptr ? read_file(tiff_path) : std::nullopt;
    const std::optional<std::string> file =
        eps_dos_binary(*postscript, metafile ? *metafile : std::string_view(), tiff ? *tiff : std::string_view());
    return file && qv::platform::replace_file(eps_path, *file).ok;
}

std::optional<std::string> eps_dos_binary(std::string_view postscript, std::string_view metafile,
                                          std::string_view tiff) {
    // The second test is written as a subtraction so that adding the three lengths together cannot
    // overflow.
    if (postscript.size() > k_max_section || metafile.size() + tiff.size() > k_max_section - postscript.size())
        return std::nullopt;
    std::string file =
        eps_dos_header(static_cast<std::uint32_t>(postscript.size()), static_cast<std::uint32_t>(metafile.size()),
                       static_cast<std::uint32_t>(tiff.size()));
    file.reserve(file.size() + metafile.size() + tiff.size() + postscript.size());
    file += metafile;
    file += tiff;
    file += postscript;
    return file;
}

bool eps_tiff_preview(ceqn& eqn, int export_rate, std::string& tiff, std::string& error) {
    tiff.clear();
    myrect box;
    eps_bounding_box(eqn, box);
    // The preview is drawn at the export rate, but never below 200 %: at 100 % an equation's
    // scripts are a few pixels high.
    const double scale = std::max(export_rate / 100.0, k_eps_preview_min_scale);
    const int zoom = static_cast<int>(std::lround(scale * 100));
    const long width = std::lround((box.right - box.left) * scale);
    const long height = std::lround((box.bottom - box.top) * scale);
    qv::platform::bitmap drawn;
    render_refusal why = render_refusal::none;
    myrect frame;
    bool ok = false;
    {
        const ceqn_scoped_scale keep(eqn);
        // The pixel cap is checked before rendering, and `&&` skips the render when the size test
        // fails. The scale guard is held only for the render call.
        ok = width > 0 && height > 0 && width * height <= k_render_max_pixels &&
             render_equation(eqn, zoom, drawn, &why, &frame);
    }
    if (!ok) {
        error = why != render_refusal::none ? render_refusal_text(why) : "the preview would be too large";
        return false;
    }
    // The render covers the ink with a margin; the preview covers the bounding box, whose corner
    // lies at the box's corner in points times the scale in the render's pixels.
    qv::platform::bitmap preview(static_cast<int>(width), static_cast<int>(height));
    preview.fill(qv::platform::rgb_white);
    // `dx` and `dy` move render pixels onto the preview. For example, with `frame.left` = 10,
    // `box.left` = -2 and scale 2, dx = 10 - (-4) = 14, so render column 0 lands in preview column
    // 14. Pixels that fall outside the preview are dropped.
    const long dx = frame.left - std::lround(box.left * scale), dy = frame.top - std::lround(box.top * scale);
    for (int y = 0; y < drawn.height(); ++y) {
        const long py = y + dy;
        if (py < 0 || py >= height) continue;
        for (int x = 0; x < drawn.width(); ++x) {
            const long px = x + dx;
            if (px >= 0 && px < width) preview.set_pixel(static_cast<int>(px), static_cast<int>(py), drawn.pixel(x, y));
        }
    }
    CDibImage image(preview, -1);
    if (!image.Save(tiff, dib_tiff)) {
        error = image.GetError();
        return false;
    }
    return true;
}

std::optional<std::string> eps_with_tiff_preview(ceqn& eqn, std::string_view postscript, int export_rate) {
    std::string tiff, error;
    // A preview that cannot be drawn leaves `tiff` empty, so the header gets zero offset and
    // length for it; the error text is dropped.
    if (!eps_tiff_preview(eqn, export_rate, tiff, error)) tiff.clear();
    return eps_dos_binary(postscript, {}, tiff);
}

void eps_bounding_box(ceqn& eqn, myrect& out) {
    // The reset means an equation without a root answers an empty rectangle.
    out = myrect();
    scoped_export_layout layout(eqn);
    if (eqn.root == nullptr) return;
    const picture_margins m = picture_margins_of(eqn);
    const myrect& b = eqn.root->box;
    // The root's box coordinates are multiplied by 1/32 before the margins are applied. For
    // example, a left edge of 100 and a margin of 1 give floor(3.125 - 1) = 2, and a right edge of
    // 330 with a margin of 1 gives ceil(10.3125 + 1) = 12.
    constexpr float k = 1.0f / 32.0f;
    out.set(static_cast<int>(std::floor(static_cast<float>(b.left) * k - m.left)),
            static_cast<int>(std::floor(static_cast<float>(b.top) * k - m.top)),
            static_cast<int>(std::ceil(static_cast<float>(b.right) * k + m.right)),
            static_cast<int>(std::ceil(static_cast<float>(b.bottom) * k + m.bottom)));
}
