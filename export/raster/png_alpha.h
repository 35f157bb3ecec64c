// Transparency of exported PNG pictures: an equation is drawn black on white, and the picture's
// background is made transparent before the native data goes in. Normally every pixel gets an
// alpha from its lightness (anti-aliased edges stay smooth on any background, coloured ink stays
// opaque) and the resolution is stamped in a pHYs chunk; where that rewrite fails, pure white is
// declared the transparent colour instead. Both work on the PNG's bytes in memory and keep the
// palette (and its transparency) of a palette image.
#pragma once

#include <array>
#include <span>
#include <string>

#include "platform/draw/bitmap.h"

// Resolutions (dots per inch) stamped into a picture; others stamp none.
inline constexpr int k_png_min_resolution = 36;
inline constexpr int k_png_max_resolution = 1200;
inline constexpr int k_png_default_resolution = 72;

// The alpha a pixel of that colour gets: black and dark grey opaque, white transparent, light and
// near greys partly transparent (255 less their lightness: the share of black ink over white that
// they are), colours opaque.
int png_alpha_from_luminance(int red, int green, int blue);
// Pixels per metre for a resolution in dots per inch of a picture drawn at `zoom` percent (the
// resolution is that of the equation at 100 %: drawn at 200 % it has twice the pixels an inch); 0
// when the resolution lies outside the stamped range.
int png_pixels_per_metre(int dpi, int zoom = 100);

// Rewrites `png` with RGB pixels given an alpha channel from their luminance (RGBA pixels get
// theirs recomputed; palette and grey images keep their pixels) and, for a resolution in range, a
// pHYs chunk for a picture drawn at `zoom` percent. A pixel made partly transparent is the ink's
// black with the alpha of its coverage (255 less its lightness), so that it shows over white as
// drawn and leaves no light fringe on a dark background. False (and `png` unchanged) when the
// bytes cannot be read or written as PNG.
bool make_png_alpha_from_luminance(std::string& png, int dpi, int zoom = 100);
// A pixel of a picture drawn on white, as red, green, blue and alpha over a transparent ground: a
// pixel that is one of `inks` laid over white with some coverage is that ink with the coverage as
// its alpha (an anti-aliased edge of black ink is black, partly transparent: never an opaque grey
// that shows as a light rim on a dark page); white is transparent; a pixel that is no ink over
// white (where two inks, or an ink and the equation's own background, meet) stays opaque as drawn.
// Black is an ink whatever `inks` holds.
std::array<unsigned char, 4> png_ink_pixel(qv::platform::rgb_color pixel,
                                           std::span<const qv::platform::rgb_color> inks);
// The PNG of a drawn picture with each pixel as png_ink_pixel gives it, straight from its pixels
// (without encoding and decoding a 24-bit PNG first: at the largest zooms those took most of an
// export's time), and a pHYs chunk as the rewrite above stamps it. False when the picture cannot
// be encoded.
bool png_with_ink_alpha(const qv::platform::bitmap& picture, std::span<const qv::platform::rgb_color> inks, int dpi,
                        int zoom, std::string& out);

// Rewrites `png` with white declared transparent in the tRNS form of its colour type. False (and
// `png` unchanged) for bytes that are no PNG or an image that has an alpha channel already.
bool make_png_white_transparent(std::string& png);
