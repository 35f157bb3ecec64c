// A drawing context that records what is drawn as figures for a metafile instead of painting
// pixels: every fill becomes a set of polygons in one colour, every stroke a set of polylines of a
// width and colour, glyphs become their outlines filled. Curves are flattened finely enough for the
// metafile's own units (metafile_writer.h), so that a metafile played at a larger size still shows
// smooth outlines.
//
// Coordinates are recorded in device pixels as doubles (window origin applied): fills on pixel
// edges, one-pixel strokes through pixel centres, as the raster context paints them. Only the copy
// mix mode draws: inverting marks (caret, selection) belong to the screen, not to a picture. Block
// copies have no pixels to copy here and record nothing.
#pragma once

#include <vector>

#include "platform/draw/draw_context.h"

namespace qv::platform {

struct metafile_point {
    double x = 0;
    double y = 0;
};

struct metafile_figure {
    enum class kind : unsigned char { fill, stroke };
    kind what = kind::fill;
    rgb_color color;
    double width = 1;  // strokes, in pixels
    fill_mode mode = fill_mode::winding;
    std::vector<std::vector<metafile_point>> parts;
};

class metafile_recorder final : public draw_context {
public:
    metafile_recorder() = default;
    explicit metafile_recorder(std::shared_ptr<font_service> fonts) : draw_context(std::move(fonts)) {}

    const std::vector<metafile_figure>& figures() const { return figures_; }
    std::vector<metafile_figure> take_figures() { return std::move(figures_); }

    void line_to(pixel_point p) override;
    void polyline(std::span<const pixel_point> points) override;
    void rectangle(const pixel_rect& r) override;
    void ellipse(const pixel_rect& r) override;
    void round_rect(const pixel_rect& r, int corner_w, int corner_h) override;
    void polygon(std::span<const pixel_point> points, fill_mode mode) override;
    void fill_path(const draw_path& path, fill_mode mode) override;
    void stroke_path(const draw_path& path) override;
    void stroke_and_fill_path(const draw_path& path, fill_mode mode) override;
    void fill_path_smooth(const draw_path& path, fill_mode mode) override;
    void stroke_path_smooth(const draw_path& path, double width) override;
    void fill_rect(const pixel_rect& r, const brush& b) override;
    void fill_region(const region& rgn, const brush& b) override;
    void text_out(int x, int baseline_y, std::u16string_view codes) override;
    void draw_glyph(std::uint16_t code, const glyph_transform& t) override;
    void draw_glyph_in_rect(std::uint16_t code, const pixel_rect& target) override;
    void bit_blt(pixel_point dest, int width, int height, const memory_dc& source, pixel_point from,
                 blit_op op = blit_op::copy) override;

private:
    bool drawing() const { return current_rop2() == rop2::copy_pen; }
    // The path in device pixels, curves flattened; `centre` moves it onto pixel centres.
    std::vector<std::vector<metafile_point>> flatten(const draw_path& path, bool centre) const;
    void add_fill(const draw_path& path, fill_mode mode, rgb_color color);
    void add_stroke(const draw_path& path, double width, rgb_color color, bool centre);
    // Outline with the pen, fill with the brush.
    void shape(const draw_path& path, fill_mode mode);
    void glyph(const glyph_outline& outline, const glyph_transform& t);

    std::vector<metafile_figure> figures_;
};

}  // namespace qv::platform
