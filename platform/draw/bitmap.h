// A 32-bit RGB picture in memory (the bitmap a memory device context draws into), over a cairo image
// surface. Pixels are read and written as plain RGB; the fourth byte is unused.
#pragma once

#include "platform/draw/pixel_rect.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace qv::platform {

struct rgb_color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const rgb_color&) const = default;

    // The colour as the editor stores it: red in the low byte, then green, then blue.
    static constexpr rgb_color from_ref(std::uint32_t ref) {
        return {static_cast<std::uint8_t>(ref), static_cast<std::uint8_t>(ref >> 8),
                static_cast<std::uint8_t>(ref >> 16)};
    }
    constexpr std::uint32_t ref() const { return red | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16); }
    // As the pixel buffer holds it (0x00RRGGBB).
    constexpr std::uint32_t pixel() const { return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue; }
    static constexpr rgb_color from_pixel(std::uint32_t p) {
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
    }
};

inline constexpr rgb_color rgb_black{0, 0, 0};
inline constexpr rgb_color rgb_white{255, 255, 255};

// Largest side of a bitmap (what cairo's image surfaces accept).
inline constexpr int max_bitmap_side = 32767;

class bitmap {
public:
    // An empty bitmap (no pixels); drawing into it does nothing.
    bitmap() = default;
    // A width x height bitmap, all black; empty when a side is not in 1..max_bitmap_side or memory is short.
    bitmap(int width, int height);
    ~bitmap();
    bitmap(bitmap&& other) noexcept;
    bitmap& operator=(bitmap&& other) noexcept;
    bitmap(const bitmap&) = delete;
    bitmap& operator=(const bitmap&) = delete;

    bool is_valid() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    pixel_rect bounds() const { return {0, 0, width_, height_}; }

    // New size keeping the pixels the old and new sizes share; the rest becomes `fill`. False (and the
    // bitmap unchanged) when the new size cannot be made.
    bool resize(int width, int height, rgb_color fill = rgb_white);

    // Keeps only the part `area` of the picture, in place: the part's pixels stay where they are (its
    // rows keep the whole picture's row step) and the memory of the whole stays with it, so a
    // picture painted larger than it turns out to need is cut to size without a second picture.
    // False (and the bitmap unchanged) for an empty area or one reaching outside the picture.
    bool crop(const pixel_rect& area);

    // Outside the bitmap: black, and writes are ignored.
    rgb_color pixel(int x, int y) const;
    void set_pixel(int x, int y, rgb_color c);
    void fill(rgb_color c);

    bool write_png(const std::filesystem::path& file) const;
    // The picture as the bytes of a PNG file (replacing `bytes`); false when it cannot be encoded.
    bool encode_png(std::string& bytes) const;

    // Raw rows for the drawing code: 0x00RRGGBB per pixel, row_step() pixels apart. Call mark_dirty
    // after writing through them and flush before reading after cairo drew.
    std::uint32_t* row(int y) { return pixels_ + y * step_; }
    const std::uint32_t* row(int y) const { return pixels_ + y * step_; }
    // How many pixels apart the rows are, for a walk down a block that asks for its first row only.
    std::ptrdiff_t row_step() const { return step_; }
    // The surface for drawing through cairo, which is first told of pixels written past it.
    cairo_surface_t* surface() const;
    // Makes what cairo drew since it was handed the surface readable through row().
    void flush() const;
    // Notes pixels written through row(); cairo learns of them before it next gets the surface.
    void mark_dirty() { written_past_cairo_.store(true, std::memory_order_relaxed); }

private:
    // A drawing call costs little more than these calls into cairo would, so they are made only
    // when cairo has something to do: a flush after cairo drew, a dirty mark before it draws again.
    // Atomic, so that readers of one picture on several threads may each flush it.
    cairo_surface_t* surface_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::ptrdiff_t step_ = 0;
    int width_ = 0;
    int height_ = 0;
    mutable std::atomic<bool> handed_to_cairo_ = false;
    mutable std::atomic<bool> written_past_cairo_ = false;
};

}  // namespace qv::platform
