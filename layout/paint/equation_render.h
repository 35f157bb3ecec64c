#pragma once
// An equation as a picture: read from QVF text, laid out at a zoom and painted on white, without
// editing marks. The command-line program renders files with it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "platform/draw/bitmap.h"

// White border around the ink, in pixels.
inline constexpr int k_render_margin = 4;
// Largest picture made (pixels; 4 bytes each).
inline constexpr long long k_render_max_pixels = 1LL << 26;
// Largest QVF text read for rendering.
inline constexpr std::size_t k_render_max_qvf_bytes = 64u << 20;

// Reads QVF text into an equation (its settings and tree). False with the reader's failure code
// (or 2 for text too long) when the text cannot be read; then stopped_at, when given, receives the
// offset the reader had come to, and reason what the reader said was wrong (empty when it said
// nothing more than its code).
bool read_equation_text(const char* data, std::size_t length, ceqn& eqn, std::uint32_t& failure,
                        std::size_t* stopped_at = nullptr, std::string* reason = nullptr);

// Why an equation was not rendered.
enum class render_refusal {
    none,
    zoom_out_of_range,
    no_equation,
    beyond_coordinates,  // its layout leaves the coordinate range (too wide or too tall to lay out)
    picture_too_large,   // laid out, but its picture would pass the largest one made
};
// The reason in the user's words.
const char* render_refusal_text(render_refusal why);

// How large a refused picture would have been, in pixels (64 bits: it may be past any picture).
struct render_size {
    long long width = 0;
    long long height = 0;
};
// The reason in the user's words, with the size and the limit for a picture too large.
std::string render_refusal_text(render_refusal why, const render_size& size);

// Lays the equation out at `zoom` percent (within the zoom range of ceqn_scale.h) and paints it
// into `out`, sized to its ink and boxes with a margin. False (out left empty, the reason in `why`
// when given) for a zoom outside the range, an equation without root, an equation whose layout
// leaves the coordinate range (refused before anything is drawn) or a picture too large to make.
// `frame`, when given, receives the rectangle of layout coordinates the picture covers (its pixel
// (0, 0) is the frame's top-left), for drawing the same picture through another context. The
// equation stays laid out at the zoom: a caller that shows it at its own keeps that with a
// ceqn_scoped_scale. `max_side` bounds each side of the picture further (a format that holds
// smaller pictures than the largest made): what the layout alone shows to pass it is refused before
// anything is painted. For a picture too large, `refused`, when given, receives the size it would
// have had (from the layout alone when it was refused before painting).
bool render_equation(ceqn& eqn, int zoom, qv::platform::bitmap& out, render_refusal* why = nullptr,
                     myrect* frame = nullptr, int max_side = qv::platform::max_bitmap_side,
                     render_size* refused = nullptr);
