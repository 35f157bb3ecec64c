#include "platform/metafile/metafile_writer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/metafile/metafile_reader.h"

namespace qv::platform {

namespace {

void add16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void add32(std::string& out, std::uint32_t v) {
    add16(out, v);
    add16(out, v >> 16);
}
void set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Units per pixel for a picture: fine, but within 16-bit coordinates when `short_coordinates`.
int units_per_pixel(const metafile_picture& p, bool short_coordinates) {
    if (!short_coordinates) return k_metafile_units_per_pixel;
    const int side = std::max({p.width, p.height, 1});
    return std::clamp(SHRT_MAX / (side + 2), 1, k_metafile_units_per_pixel);
}

std::int32_t unit(double pixels, int scale) { return static_cast<std::int32_t>(std::lround(pixels * scale)); }

// Enhanced-metafile record types and constants written here.
constexpr std::uint32_t k_emr_polypolygon = 8;
constexpr std::uint32_t k_emr_polyline = 4;
constexpr std::uint32_t k_emr_setwindowextex = 9;
constexpr std::uint32_t k_emr_setwindoworgex = 10;
constexpr std::uint32_t k_emr_setviewportextex = 11;
constexpr std::uint32_t k_emr_setviewportorgex = 12;
constexpr std::uint32_t k_emr_setmapmode = 17;
constexpr std::uint32_t k_emr_setbkmode = 18;
constexpr std::uint32_t k_emr_setpolyfillmode = 19;
constexpr std::uint32_t k_emr_selectobject = 37;
constexpr std::uint32_t k_emr_beginpath = 59;
constexpr std::uint32_t k_emr_endpath = 60;
constexpr std::uint32_t k_emr_fillpath = 62;
constexpr std::uint32_t k_emr_createpen = 38;
constexpr std::uint32_t k_emr_createbrushindirect = 39;
constexpr std::uint32_t k_emr_deleteobject = 40;
constexpr std::uint32_t k_emr_header_bytes = 108;
constexpr std::uint32_t k_mm_anisotropic = 8;
constexpr std::uint32_t k_transparent = 1;
constexpr std::uint32_t k_alternate = 1;
constexpr std::uint32_t k_winding = 2;
constexpr std::uint32_t k_null_pen = 0x80000008;
constexpr std::uint32_t k_null_brush = 0x80000005;
// Pen styles: solid with round ends and joins; the null pen.
constexpr std::uint32_t k_ps_solid = 0;
constexpr std::uint32_t k_ps_null = 5;
constexpr std::uint32_t k_bs_solid = 0;
constexpr std::uint32_t k_bs_null = 1;
// The reference device the header names: a 1920 x 1080 screen at 96 dots per inch.
constexpr int k_device_width = 1920;
constexpr int k_device_height = 1080;

class emf_builder {
public:
    void record(std::uint32_t type, const std::string& params) {
        add32(out_, type);
        add32(out_, static_cast<std::uint32_t>(8 + params.size()));
        out_ += params;
        ++records_;
    }
    std::string& bytes() { return out_; }
    std::uint32_t records() const { return records_; }

private:
    std::string out_;
    std::uint32_t records_ = 0;
};

std::string params(std::initializer_list<std::uint32_t> values) {
    std::string p;
    for (std::uint32_t v : values) add32(p, v);
    return p;
}

void emf_figure(emf_builder& b, const metafile_figure& f, int scale) {
    const std::uint32_t colour = f.color.ref();
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    std::string points;
    std::string counts;
    std::uint32_t total = 0;
    for (const auto& part : f.parts) {
        add32(counts, static_cast<std::uint32_t>(part.size()));
        total += static_cast<std::uint32_t>(part.size());
        for (const metafile_point& p : part) {
            const std::int32_t x = unit(p.x, scale), y = unit(p.y, scale);
            add32(points, static_cast<std::uint32_t>(x));
            add32(points, static_cast<std::uint32_t>(y));
            left = std::min(left, x / scale);
            right = std::max(right, x / scale + 1);
            top = std::min(top, y / scale);
            bottom = std::max(bottom, y / scale + 1);
        }
    }
    const std::string bounds = params({static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                       static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom)});
    if (f.what == metafile_figure::kind::fill) {
        // A pen of the null style made for the fill (not the stock one, which not every player honours).
        b.record(k_emr_createbrushindirect, params({1, k_bs_solid, colour, 0}));
        b.record(k_emr_createpen, params({2, k_ps_null, 0, 0, 0}));
        b.record(k_emr_selectobject, params({1}));
        b.record(k_emr_selectobject, params({2}));
        b.record(k_emr_setpolyfillmode, params({f.mode == fill_mode::winding ? k_winding : k_alternate}));
        // Filled as a path: a fill of a path is never outlined, whatever pen a player takes.
        b.record(k_emr_beginpath, "");
        b.record(k_emr_polypolygon,
                 bounds + params({static_cast<std::uint32_t>(f.parts.size()), total}) + counts + points);
        b.record(k_emr_endpath, "");
        b.record(k_emr_fillpath, bounds);
        b.record(k_emr_selectobject, params({k_null_brush}));
        b.record(k_emr_selectobject, params({k_null_pen}));
        b.record(k_emr_deleteobject, params({1}));
        b.record(k_emr_deleteobject, params({2}));
        return;
    }
    const auto width = static_cast<std::uint32_t>(std::max(1L, std::lround(f.width * scale)));
    b.record(k_emr_createpen, params({1, k_ps_solid, width, 0, colour}));
    b.record(k_emr_selectobject, params({1}));
    b.record(k_emr_selectobject, params({k_null_brush}));
    for (const auto& part : f.parts) {
        std::string p = bounds;
        add32(p, static_cast<std::uint32_t>(part.size()));
        for (const metafile_point& q : part) {
            add32(p, static_cast<std::uint32_t>(unit(q.x, scale)));
            add32(p, static_cast<std::uint32_t>(unit(q.y, scale)));
        }
        b.record(k_emr_polyline, p);
    }
    b.record(k_emr_selectobject, params({k_null_pen}));
    b.record(k_emr_deleteobject, params({1}));
}

void background_figure(const metafile_picture& p, std::vector<metafile_figure>& figures) {
    if (!p.background) return;
    metafile_figure f;
    f.color = *p.background;
    f.parts.push_back({{0, 0}, {double(p.width), 0}, {double(p.width), double(p.height)}, {0, double(p.height)}});
    figures.push_back(std::move(f));
}

// Windows-metafile functions written here.
constexpr std::uint16_t k_meta_setwindoworg = 0x020B;
constexpr std::uint16_t k_meta_setwindowext = 0x020C;
constexpr std::uint16_t k_meta_setmapmode = 0x0103;
constexpr std::uint16_t k_meta_setpolyfillmode = 0x0106;
constexpr std::uint16_t k_meta_createbrushindirect = 0x02FC;
constexpr std::uint16_t k_meta_createpenindirect = 0x02FA;
constexpr std::uint16_t k_meta_selectobject = 0x012D;
constexpr std::uint16_t k_meta_deleteobject = 0x01F0;
constexpr std::uint16_t k_meta_polygon = 0x0324;
constexpr std::uint16_t k_meta_polyline = 0x0325;
constexpr std::uint32_t k_wmf_max_points = 0x3FF0;

class wmf_builder {
public:
    void record(std::uint16_t function, const std::string& params) {
        const std::size_t words = 3 + params.size() / 2;
        add32(out_, static_cast<std::uint32_t>(words));
        add16(out_, function);
        out_ += params;
        largest_ = std::max(largest_, words);
    }
    std::string& bytes() { return out_; }
    std::size_t largest() const { return largest_; }

private:
    std::string out_;
    std::size_t largest_ = 0;
};

std::string words(std::initializer_list<int> values) {
    std::string p;
    for (int v : values) add16(p, static_cast<std::uint32_t>(v));
    return p;
}

// The parts from `first` on, as many as fit in `limit` points (a first part alone too long is cut),
// threaded into one outline: the first part closed on its start, then each further part reached by
// a cut from that start, closed, and left by the same cut back. `first` moves past the parts taken.
std::vector<metafile_point> threaded_parts(const std::vector<std::vector<metafile_point>>& parts, std::size_t& first,
                                           std::size_t limit) {
    std::vector<metafile_point> out;
    for (; first < parts.size(); ++first) {
        const std::vector<metafile_point>& part = parts[first];
        if (part.empty()) continue;
        const bool closed = part.back().x == part.front().x && part.back().y == part.front().y;
        if (out.empty()) {
            out.assign(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(std::min(part.size(), limit - 1)));
            if (!closed || out.size() < part.size()) out.push_back(part.front());
            continue;
        }
        if (out.size() + part.size() + 2 > limit) break;
        const metafile_point anchor = out.front();
        out.insert(out.end(), part.begin(), part.end());
        if (!closed) out.push_back(part.front());
        out.push_back(anchor);
    }
    return out;
}

std::int16_t short_unit(double pixels, int scale) {
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(pixels * scale), SHRT_MIN, SHRT_MAX));
}

void wmf_figure(wmf_builder& b, const metafile_figure& f, int scale) {
    const std::uint32_t colour = f.color.ref();
    std::string brush, pen;
    if (f.what == metafile_figure::kind::fill) {
        add16(brush, k_bs_solid);
        add32(brush, colour);
        add16(brush, 0);
        pen = words({static_cast<int>(k_ps_null), 0, 0});
        add32(pen, 0);
    } else {
        add16(brush, k_bs_null);
        add32(brush, 0);
        add16(brush, 0);
        const int width = static_cast<int>(std::clamp<long>(std::lround(f.width * scale), 1, SHRT_MAX));
        pen = words({static_cast<int>(k_ps_solid), width, 0});
        add32(pen, colour);
    }
    // The two objects take the table's slots 0 and 1, and give them back after the figure.
    b.record(k_meta_createbrushindirect, brush);
    b.record(k_meta_createpenindirect, pen);
    b.record(k_meta_selectobject, words({0}));
    b.record(k_meta_selectobject, words({1}));
    if (f.what == metafile_figure::kind::fill) {
        b.record(k_meta_setpolyfillmode,
                 words({static_cast<int>(f.mode == fill_mode::winding ? k_winding : k_alternate)}));
        // Each record one polygon: the parts of a set, holes and all, threaded on zero-width cuts
        // from the first part's start, each cut walked there and back so that it adds nothing to
        // either fill mode. Players that join a polygon set's parts into one outline (libwmf) then
        // draw the holes of a glyph, which as separate parts they fill over.
        std::size_t first = 0;
        while (first < f.parts.size()) {
            const std::vector<metafile_point> threaded = threaded_parts(f.parts, first, k_wmf_max_points);
            if (threaded.empty()) continue;
            std::string p = words({static_cast<int>(threaded.size())});
            for (const metafile_point& q : threaded) {
                add16(p, static_cast<std::uint16_t>(short_unit(q.x, scale)));
                add16(p, static_cast<std::uint16_t>(short_unit(q.y, scale)));
            }
            b.record(k_meta_polygon, p);
        }
    } else {
        // Each line walked there and back: some players (libwmf's SVG) fill a polyline's inside as
        // a polygon's, which a line that encloses nothing leaves empty; the pen covers its path
        // twice with the same colour.
        constexpr std::size_t piece = (k_wmf_max_points - 1) / 2;
        for (const auto& part : f.parts) {
            for (std::size_t from = 0; from + 1 < part.size(); from += piece) {
                const std::size_t to = std::min(from + piece, part.size() - 1);
                std::string p = words({static_cast<int>(2 * (to - from) + 1)});
                const auto add = [&](const metafile_point& q) {
                    add16(p, static_cast<std::uint16_t>(short_unit(q.x, scale)));
                    add16(p, static_cast<std::uint16_t>(short_unit(q.y, scale)));
                };
                for (std::size_t k = from; k <= to; ++k) add(part[k]);
                for (std::size_t k = to; k-- > from;) add(part[k]);
                b.record(k_meta_polyline, p);
            }
        }
    }
    b.record(k_meta_deleteobject, words({0}));
    b.record(k_meta_deleteobject, words({1}));
}

}  // namespace

std::string write_emf(const metafile_picture& picture) {
    const int scale = units_per_pixel(picture, false);
    const int width = std::max(picture.width, 1), height = std::max(picture.height, 1);
    emf_builder b;
    // The header, completed at the end with the sizes.
    std::string header = params({0, 0, static_cast<std::uint32_t>(width - 1), static_cast<std::uint32_t>(height - 1)});
    const auto hundredths = [](int pixels) {
        return static_cast<std::uint32_t>(std::lround(pixels * 2540.0 / k_metafile_dpi));
    };
    header += params({0, 0, hundredths(width) - 1, hundredths(height) - 1});
    header += params({k_emf_signature, 0x10000, 0, 0});
    add16(header, 3);  // handles: the table's slot 0 and the two objects made at a time
    add16(header, 0);
    header += params({0, 0, 0, k_device_width, k_device_height,
                      static_cast<std::uint32_t>(std::lround(k_device_width * 25.4 / k_metafile_dpi)),
                      static_cast<std::uint32_t>(std::lround(k_device_height * 25.4 / k_metafile_dpi)), 0, 0, 0,
                      static_cast<std::uint32_t>(std::lround(k_device_width * 25400.0 / k_metafile_dpi)),
                      static_cast<std::uint32_t>(std::lround(k_device_height * 25400.0 / k_metafile_dpi))});
    b.record(k_emr_header, header);
    b.record(k_emr_setmapmode, params({k_mm_anisotropic}));
    b.record(k_emr_setwindoworgex, params({0, 0}));
    b.record(k_emr_setwindowextex,
             params({static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)}));
    b.record(k_emr_setviewportorgex, params({0, 0}));
    b.record(k_emr_setviewportextex, params({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}));
    b.record(k_emr_setbkmode, params({k_transparent}));
    std::vector<metafile_figure> under;
    background_figure(picture, under);
    for (const metafile_figure& f : under) emf_figure(b, f, scale);
    for (const metafile_figure& f : picture.figures) emf_figure(b, f, scale);
    for (const std::string& comment : picture.comments) {
        std::string p;
        add32(p, static_cast<std::uint32_t>(comment.size()));
        p += comment;
        p.append((4 - comment.size() % 4) % 4, '\0');
        b.record(k_emr_gdicomment, p);
    }
    // EOF: no palette entries, their offset, and the record's size again.
    b.record(k_emr_eof, params({0, 16, 20}));
    std::string& out = b.bytes();
    set32(out, 4, k_emr_header_bytes);
    set32(out, 48, static_cast<std::uint32_t>(out.size()));
    set32(out, 52, b.records());
    return std::move(out);
}

std::optional<std::string> write_wmf(const metafile_picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    for (const std::string& comment : picture.comments) {
        if (comment.size() > k_wmf_max_comment - 4) return std::nullopt;
    }
    const int scale = units_per_pixel(picture, true);
    wmf_builder b;
    b.record(k_meta_setmapmode, words({static_cast<int>(k_mm_anisotropic)}));
    b.record(k_meta_setwindoworg, words({0, 0}));
    b.record(k_meta_setwindowext, words({picture.height * scale, picture.width * scale}));
    // The background mode stays opaque: the figures are solid fills and solid lines, which it does
    // not touch, and libwmf draws every fill half transparent under the transparent mode.
    std::vector<metafile_figure> under;
    background_figure(picture, under);
    for (const metafile_figure& f : under) wmf_figure(b, f, scale);
    for (const metafile_figure& f : picture.figures) wmf_figure(b, f, scale);
    for (const std::string& comment : picture.comments) {
        std::string p = words({k_escape_mfcomment, static_cast<int>(comment.size())});
        p += comment;
        if (p.size() % 2 != 0) p.push_back('\0');
        b.record(k_meta_escape, p);
    }
    b.record(k_meta_eof, "");

    std::string out;
    add32(out, k_placeable_wmf_key);
    add16(out, 0);
    add16(out, 0);
    add16(out, 0);
    add16(out, static_cast<std::uint32_t>(picture.width * scale));
    add16(out, static_cast<std::uint32_t>(picture.height * scale));
    add16(out, static_cast<std::uint32_t>(k_metafile_dpi * scale));
    add32(out, 0);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(out[i]) |
                                               static_cast<unsigned char>(out[i + 1]) << 8);
    add16(out, checksum);
    const std::string& records = b.bytes();
    add16(out, 1);
    add16(out, 9);
    add16(out, 0x0300);
    add32(out, static_cast<std::uint32_t>((18 + records.size()) / 2));
    add16(out, 2);
    add32(out, static_cast<std::uint32_t>(b.largest()));
    add16(out, 0);
    out += records;
    return out;
}

}  // namespace qv::platform
