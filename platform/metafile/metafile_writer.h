// Writing recorded figures (metafile_recorder.h) as an enhanced metafile or as a placeable Windows
// metafile, with comments of the caller's. Both play at the picture's size in pixels at 96 dots
// per inch; inside, coordinates are finer than pixels (a pixel is k_metafile_units_per_pixel
// units, fewer where a Windows metafile's 16-bit coordinates would not reach across the picture).
//
// Every figure is written with its own pen or brush, made, selected, used and deleted: filled
// figures as one polygon set without outline, strokes as polylines with round ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/metafile/metafile_recorder.h"

namespace qv::platform {

inline constexpr int k_metafile_units_per_pixel = 16;
inline constexpr int k_metafile_dpi = 96;
// The largest comment a Windows metafile's escape holds.
inline constexpr std::size_t k_wmf_max_comment = 0xFFFF;

struct metafile_picture {
    int width = 0;                        // pixels
    int height = 0;                       // pixels
    std::optional<rgb_color> background;  // filled under the figures when given
    std::vector<metafile_figure> figures;
    // Written after the drawing, in order.
    std::vector<std::string> comments;
};

// The bytes of an enhanced metafile.
std::string write_emf(const metafile_picture& picture);
// The bytes of a placeable Windows metafile; nothing when a comment is longer than an escape holds
// or the picture is empty.
std::optional<std::string> write_wmf(const metafile_picture& picture);

}  // namespace qv::platform
