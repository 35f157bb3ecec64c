#pragma once
// What the consumer tests of the picture writers compare: the program's own screen render of the
// export layout (scale 3200, one pixel per 1/32 point, averaged down to 400 %), pictures shrunk to
// 100 %, and the count of pixels that differ beyond the render tolerance (a pixel differs when a
// channel is off by more than 64; at most 2 in 1000 may differ).

#include <optional>
#include <string>
#include <vector>

#include "core/base/myrect.h"
#include "platform/draw/bitmap.h"

class ceq;
class ceqn;

namespace qv::test {

inline constexpr int k_screen_units_per_point = 32;
inline constexpr int k_screen_pixels_per_point = 4;  // 400 %
inline constexpr int k_screen_supersample = k_screen_units_per_point / k_screen_pixels_per_point;
inline constexpr int k_screen_channel_tolerance = 64;
inline constexpr int k_screen_max_differing_permille = 2;

// The rectangle (layout units, absolute) a comparison looks at: the drawing's bounds with a margin of
// eight pixels, its origin on whole pixels of 400 %.
struct screen_frame {
    int left = 0, top = 0;      // layout units at pixel (0, 0)
    int width = 0, height = 0;  // pixels at 400 %
};
screen_frame screen_frame_of(const ceqn& eqn);

// Our screen render of the equation's current layout over the frame, at 400 %.
qv::platform::bitmap screen_picture(ceqn& eqn, const screen_frame& f);

// The boxes (absolute layout units, grown by two points) of the stretchy symbols of these codes, which
// a writer leaves out.
std::vector<myrect> stretchy_boxes(const ceqn& eqn, const std::vector<int>& codes);
// Paints the boxes white in a picture of the frame.
void blank(qv::platform::bitmap& b, const screen_frame& f, const std::vector<myrect>& rects);

// A PNG file a consumer drew, as a bitmap; nothing when it cannot be read.
std::optional<qv::platform::bitmap> read_png_picture(const std::string& path);
// A white picture of the size with `from` put at (x, y) in it; what falls outside is cut off.
qv::platform::bitmap placed_on_white(const qv::platform::bitmap& from, int width, int height, int x = 0, int y = 0);

// Every block of factor x factor pixels averaged into one.
qv::platform::bitmap shrink(const qv::platform::bitmap& b, int factor);

struct picture_comparison {
    int differing = 0;
    int inked_ours = 0;
    int inked_theirs = 0;
    int pixels = 0;
    bool within_tolerance() const { return differing * 1000 <= k_screen_max_differing_permille * pixels; }
};
// Compares two pictures of one size; `difference` (when given) shows differing pixels red and our ink grey.
picture_comparison compare_pictures(const qv::platform::bitmap& ours, const qv::platform::bitmap& theirs,
                                    qv::platform::bitmap* difference);

}  // namespace qv::test
