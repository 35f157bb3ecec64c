// The device context the painters draw through: selected pen, brush, mix mode, text colour, font and
// window origin, and the drawing operations the editor uses. A drawing context is also a measuring
// one (display_dc): text metrics and glyph metrics come from the selected font, from the same font
// service that paints the glyphs, so that painted ink agrees with measured boxes.
//
// Coordinates are logical pixels; logical (x, y) lands on device pixel (x - origin.x, y - origin.y).
// Everything drawn with the pen or the brush is mixed with the pixels under the current mix mode;
// text and glyphs are painted in the text colour over the pixels (transparent background), block
// copies replace them. Within one call each pixel is painted at most once, so that a figure drawn
// twice in an inverting mode leaves the picture as it was.
#pragma once

#include "platform/draw/bitmap.h"
#include "platform/draw/draw_path.h"
#include "platform/draw/pixel_rect.h"
#include "platform/draw/region.h"
#include "platform/draw/rop2.h"
#include "platform/fonts/display_dc.h"

#include <span>
#include <string_view>
#include <utility>

namespace qv::platform {

enum class pen_style : std::uint8_t { solid, dot, null };

// Width 0 or 1 is one pixel. A dotted pen paints runs of dot_run pixels on and dot_run off along the
// line; wider dotted pens draw solid. Wide pens have round ends and joins.
struct pen {
    pen_style style = pen_style::solid;
    int width = 0;
    rgb_color color = rgb_black;
    bool operator==(const pen&) const = default;
};
inline constexpr int dot_run = 3;

enum class brush_style : std::uint8_t { solid, null };

struct brush {
    brush_style style = brush_style::solid;
    rgb_color color = rgb_white;
    bool operator==(const brush&) const = default;
};

enum class fill_mode : std::uint8_t { alternate, winding };

// Block copies: the source replaces the destination, or is combined with it bit by bit.
enum class blit_op : std::uint8_t { copy, and_source, or_source, xor_source };

// How a glyph outline (pixels, y up from the baseline) is placed: device x = offset_x + scale_x * gx,
// y = offset_y - scale_y * gy, in logical pixels.
struct glyph_transform {
    double scale_x = 1;
    double scale_y = 1;
    double offset_x = 0;
    double offset_y = 0;
};

class memory_dc;

class draw_context : public display_dc {
public:
    draw_context() = default;
    explicit draw_context(std::shared_ptr<font_service> fonts) : display_dc(std::move(fonts)) {}

    // Each setter answers the value it replaced, for putting it back. (Inline: every element sets a
    // pen or a frame around each drawing, and a call then costs more than the setting.)
    pen select_pen(const pen& p) { return std::exchange(pen_, p); }
    brush select_brush(const brush& b) { return std::exchange(brush_, b); }
    rop2 set_rop2(rop2 mode) { return std::exchange(rop_, mode); }
    rgb_color set_text_color(rgb_color c) { return std::exchange(text_color_, c); }
    pixel_point set_window_origin(pixel_point origin) { return std::exchange(origin_, origin); }
    const pen& current_pen() const { return pen_; }
    const brush& current_brush() const { return brush_; }
    rop2 current_rop2() const { return rop_; }
    rgb_color text_color() const { return text_color_; }
    pixel_point window_origin() const { return origin_; }
    pixel_point current_position() const { return position_; }

    // Lines leave out their last pixel: a line from (0, 0) to (4, 0) paints x 0 to 3.
    virtual void move_to(pixel_point p);
    virtual void line_to(pixel_point p) = 0;
    virtual void polyline(std::span<const pixel_point> points) = 0;

    // Outlined with the pen and filled with the brush. A rectangle covers (left, top) up to but not
    // including (right, bottom); an ellipse and a rounded rectangle fit the same pixels.
    virtual void rectangle(const pixel_rect& r) = 0;
    virtual void ellipse(const pixel_rect& r) = 0;
    virtual void round_rect(const pixel_rect& r, int corner_w, int corner_h) = 0;
    virtual void polygon(std::span<const pixel_point> points, fill_mode mode) = 0;
    virtual void fill_path(const draw_path& path, fill_mode mode) = 0;
    virtual void stroke_path(const draw_path& path) = 0;
    virtual void stroke_and_fill_path(const draw_path& path, fill_mode mode) = 0;

    // Shapes at their exact, fractional place and size, anti-aliased as glyphs are (partly covered
    // pixels take part of the colour) and painted over the pixels as glyphs are, whatever the mix
    // mode: rules and lines that stand beside glyphs. The path's coordinates are pixel edges. The
    // brush colour fills the path; the pen colour strokes it `width` pixels wide, with round ends
    // and joins.
    virtual void fill_path_smooth(const draw_path& path, fill_mode mode) = 0;
    virtual void stroke_path_smooth(const draw_path& path, double width) = 0;

    // Brush fills (no outline), under the mix mode.
    virtual void fill_rect(const pixel_rect& r, const brush& b) = 0;
    virtual void fill_region(const region& rgn, const brush& b) = 0;

    // Glyphs of the selected font, anti-aliased unless its quality asks for non-antialiased output.
    // text_out paints the codes (8-bit or double-byte, as the font service measures them) from x
    // along the baseline, each one's cell increment after the one before.
    virtual void text_out(int x, int baseline_y, std::u16string_view codes) = 0;
    virtual void draw_glyph(std::uint16_t code, const glyph_transform& t) = 0;
    // The glyph stretched so that its ink exactly fills `target`; nothing for a glyph without ink.
    virtual void draw_glyph_in_rect(std::uint16_t code, const pixel_rect& target) = 0;

    virtual void bit_blt(pixel_point dest, int width, int height, const memory_dc& source, pixel_point from,
                         blit_op op = blit_op::copy) = 0;

protected:
    pixel_point position_;

private:
    pen pen_;
    brush brush_;
    rop2 rop_ = rop2::copy_pen;
    rgb_color text_color_ = rgb_black;
    pixel_point origin_;
};

// Font quality of a request that asks for glyphs without anti-aliasing.
inline constexpr std::uint8_t nonantialiased_quality = 3;

// A selection of a pen, a brush or a mix mode for the length of a scope.
class scoped_pen {
public:
    scoped_pen(draw_context& dc, const pen& p) : dc_(dc), previous_(dc.select_pen(p)) {}
    ~scoped_pen() { dc_.select_pen(previous_); }
    scoped_pen(const scoped_pen&) = delete;
    scoped_pen& operator=(const scoped_pen&) = delete;

private:
    draw_context& dc_;
    pen previous_;
};

class scoped_brush {
public:
    scoped_brush(draw_context& dc, const brush& b) : dc_(dc), previous_(dc.select_brush(b)) {}
    ~scoped_brush() { dc_.select_brush(previous_); }
    scoped_brush(const scoped_brush&) = delete;
    scoped_brush& operator=(const scoped_brush&) = delete;

private:
    draw_context& dc_;
    brush previous_;
};

class scoped_rop2 {
public:
    scoped_rop2(draw_context& dc, rop2 mode) : dc_(dc), previous_(dc.set_rop2(mode)) {}
    ~scoped_rop2() { dc_.set_rop2(previous_); }
    scoped_rop2(const scoped_rop2&) = delete;
    scoped_rop2& operator=(const scoped_rop2&) = delete;

private:
    draw_context& dc_;
    rop2 previous_;
};

}  // namespace qv::platform
