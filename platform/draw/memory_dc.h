// A device context that draws into a bitmap in memory: the off-screen picture of the screen painter
// and the target of every raster export. Drawing without a bitmap selected does nothing.
//
// Cairo has no mix modes, so everything drawn with the pen or the brush is first turned into the set
// of pixels it covers (without anti-aliasing, like the display driver) and then mixed pixel by pixel;
// one-pixel lines are stepped here so that their pixels, end points and dots are exact. Glyphs are
// filled by cairo from the font service's outlines. Fills and block copies whose result does not
// depend on the pixels already there (a plain colour, a straight copy) are left to cairo as well.
//
// Every drawing call records the device pixels it may have changed, so that a painter keeping a copy
// of the picture can bring only those up to date.
#pragma once

#include "platform/draw/dirty_area.h"
#include "platform/draw/draw_context.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace qv::platform {

// Most bytes of glyph masks one context keeps for text_out (a glyph of up to 512 x 512 pixels takes
// a quarter of a megabyte).
inline constexpr std::size_t max_cached_glyph_bytes = std::size_t{16} << 20;

class memory_dc final : public draw_context {
public:
    memory_dc();
    explicit memory_dc(std::shared_ptr<font_service> fonts);
    ~memory_dc() override;
    memory_dc(const memory_dc&) = delete;
    memory_dc& operator=(const memory_dc&) = delete;

    // Selects the bitmap to draw into (not owned; it must outlive its selection) and answers the one
    // selected before.
    bitmap* select_bitmap(bitmap* b);
    bitmap* selected_bitmap() const { return bitmap_; }
    // Bytes of the glyph masks kept for text_out.
    std::size_t cached_glyph_bytes() const;

    // Device pixels that drawing calls may have changed since the bitmap was selected or since the
    // last take_drawn_area, which also starts the record afresh.
    const dirty_area& drawn_area() const { return drawn_; }
    // Takes the record into `into` (emptied first), whose storage the record goes on in: taken every
    // paint, the area is then never allocated again.
    void take_drawn_area(dirty_area& into);
    // Whether drawing calls keep the record of drawn_area (they do unless told otherwise): a picture
    // whose record no one reads is spared keeping it. The reach of take_drawn_bounds and the count
    // of drawing_calls are kept either way.
    void keep_drawn_area(bool keep) {
        keeps_drawn_area_ = keep;
        if (!keep) drawn_.clear();
    }
    // The smallest rectangle of device pixels covering what drawing calls since the last
    // take_drawn_bounds (which also starts it afresh) would have changed on a bitmap without edges:
    // what one node's drawing touches, also where the picture cut it.
    pixel_rect take_drawn_bounds() { return std::exchange(drawn_bounds_, pixel_rect{}); }
    // Drawing calls made so far that may have changed pixels: two readings differ when something
    // was drawn in between.
    std::uint64_t drawing_calls() const { return drawing_calls_; }

    void move_to(pixel_point p) override;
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
    // Each rectangle in turn as fill_rect fills it, in one go: a painter's erase around the places it
    // reuses is a few rectangles, each of which would otherwise be set up on its own.
    void fill_rects(std::span<const pixel_rect> rects, const brush& b);
    void fill_region(const region& rgn, const brush& b) override;
    void text_out(int x, int baseline_y, std::u16string_view codes) override;
    void draw_glyph(std::uint16_t code, const glyph_transform& t) override;
    void draw_glyph_in_rect(std::uint16_t code, const pixel_rect& target) override;
    void bit_blt(pixel_point dest, int width, int height, const memory_dc& source, pixel_point from,
                 blit_op op = blit_op::copy) override;

private:
    // Outline with the pen and fill with the brush: `fill` in pixel edges, `outline` through pixel
    // centres. Pixels under the outline are painted by the pen only.
    void draw_shape(const draw_path* fill, fill_mode mode, const draw_path* outline, bool fill_with_brush);
    // A thin pen's closed outline of a rectangle (corners clockwise from the top left, the first
    // repeated), drawn side by side as draw_shape would draw it; false when the points are not one.
    bool outline_rectangle(std::span<const pixel_point> points);
    void glyph_fill(const std::vector<std::pair<const glyph_outline*, glyph_transform>>& glyphs);
    // Fills (width 0) or strokes the path anti-aliased in `color`.
    void smooth_shape(const draw_path& path, fill_mode mode, double width, rgb_color color);
    // Brush fill of disjoint device rectangles within the bitmap.
    void fill_device_rects(std::span<const pixel_rect> parts, const brush& b);
    // Notes device pixels about to change (cut to the bitmap).
    void record(const pixel_rect& device);
    // Notes where a drawing call reaches, also past the bitmap's edges (for take_drawn_bounds).
    void note_reach(const pixel_rect& device);

    // Glyphs of text_out sit on whole pixels, so each is rasterized once per font and code and then
    // only masked onto the picture.
    struct glyph_cache;
    std::unique_ptr<glyph_cache> glyphs_;

    bitmap* bitmap_ = nullptr;
    dirty_area drawn_;
    pixel_rect drawn_bounds_;
    std::uint64_t drawing_calls_ = 0;
    bool keeps_drawn_area_ = true;
    int dot_phase_ = 0;  // position in the dot pattern, carried from one line to the next
};

}  // namespace qv::platform
