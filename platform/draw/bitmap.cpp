/*
 * Wraps a cairo RGB24 image surface so that drawing code can write pixels directly and cairo can
 * draw into the same buffer. The constructor caches the buffer pointer, the row step in pixels and
 * the size. Two flags keep the two writers in step: surface() sets handed_to_cairo_ so that the
 * next direct access flushes first, and mark_dirty sets written_past_cairo_ so that surface()
 * marks the surface dirty before cairo draws again. resize builds a replacement and moves it in,
 * while crop re-points the bitmap at a sub-surface that keeps the whole alive.
 */
#include "platform/draw/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv::platform {

namespace {

cairo_surface_t* make_surface(int width, int height) {
    // cairo reports failure through an error-status surface rather than null, so a bad surface is
    // destroyed and null is returned instead.
    if (width < 1 || height < 1 || width > max_bitmap_side || height > max_bitmap_side) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace

bitmap::bitmap(int width, int height) : surface_(make_surface(width, height)) {
    if (surface_) {
        // An image surface keeps its buffer for life.
        pixels_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
        // The stride is in bytes, and dividing by four gives pixels per row for row(). For
        // example, a stride of 400 bytes gives a step of 100 pixels.
        step_ = static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(surface_)) /
                static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
        width_ = width;
        height_ = height;
    }
}

bitmap::~bitmap() {
    if (surface_) cairo_surface_destroy(surface_);
}

// The source is left empty (null surface, zero size), so its destructor frees nothing.
bitmap::bitmap(bitmap&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      step_(std::exchange(other.step_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      handed_to_cairo_(other.handed_to_cairo_.exchange(false)),
      written_past_cairo_(other.written_past_cairo_.exchange(false)) {}

bitmap& bitmap::operator=(bitmap&& other) noexcept {
    // Without this check a self-move would destroy the surface it then keeps.
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        pixels_ = std::exchange(other.pixels_, nullptr);
        step_ = std::exchange(other.step_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        handed_to_cairo_ = other.handed_to_cairo_.exchange(false);
        written_past_cairo_ = other.written_past_cairo_.exchange(false);
    }
    return *this;
}

bool bitmap::resize(int width, int height, rgb_color fill_color) {
    // The replacement is built and filled first, so a failure leaves this bitmap untouched and
    // pixels outside the shared area take the fill colour.
    bitmap next(width, height);
    if (!next.is_valid()) return false;
    next.fill(fill_color);
    flush();
    // Only the overlap is copied. Resizing 100x50 to 80x60 copies 80 pixels of each of 50 rows,
    // and rows 50 to 59 keep the fill.
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y) std::memcpy(next.row(y), row(y), static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    next.mark_dirty();
    *this = std::move(next);
    return true;
}

namespace {

// The key under which a part made by crop holds the surface whose memory it draws in.
cairo_user_data_key_t whole_surface_key;

void release_whole_surface(void* whole) { cairo_surface_destroy(static_cast<cairo_surface_t*>(whole)); }

}  // namespace

bool bitmap::crop(const pixel_rect& area) {
    // The area must lie within bounds(), whose right and bottom are the width and height.
    if (!surface_ || area.is_empty() || area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_)
        return false;
    if (area == bounds()) return true;
    flush();
    // The part starts inside the whole's memory and keeps its stride. With step 100, top 10 and
    // left 5, it begins 1005 pixels in.
    std::uint32_t* first = row(area.top) + area.left;
    const int stride = static_cast<int>(step_ * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)));
    cairo_surface_t* part = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(first), CAIRO_FORMAT_RGB24, area.width(), area.height(), stride);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return false;
    }
    // The part draws in the whole's memory: the whole goes when the part does.
    if (cairo_surface_set_user_data(part, &whole_surface_key, surface_, release_whole_surface) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return false;
    }
    // Pixels written past cairo are already in memory, and the new surface has seen none of them.
    surface_ = part;
    pixels_ = first;
    width_ = area.width();
    height_ = area.height();
    handed_to_cairo_.store(false, std::memory_order_relaxed);
    written_past_cairo_.store(false, std::memory_order_relaxed);
    return true;
}

// Each flag is read before it is exchanged: most calls find it clear, and an exchange is a locked
// instruction, which waits for every store before it (a block copy's rows) to land first.
cairo_surface_t* bitmap::surface() const {
    if (surface_ == nullptr) return nullptr;
    if (written_past_cairo_.load(std::memory_order_relaxed) &&
        written_past_cairo_.exchange(false, std::memory_order_relaxed))
        cairo_surface_mark_dirty(surface_);
    handed_to_cairo_.store(true, std::memory_order_relaxed);
    return surface_;
}

void bitmap::flush() const {
    // The exchange lets only one of several concurrent callers flush.
    if (surface_ != nullptr && handed_to_cairo_.load(std::memory_order_relaxed) &&
        handed_to_cairo_.exchange(false, std::memory_order_relaxed))
        cairo_surface_flush(surface_);
}

rgb_color bitmap::pixel(int x, int y) const {
    // Out-of-range reads answer black without flushing.
    if (!bounds().contains(x, y)) return rgb_black;
    flush();
    return rgb_color::from_pixel(row(y)[x]);
}

void bitmap::set_pixel(int x, int y, rgb_color c) {
    if (!bounds().contains(x, y)) return;
    flush();
    row(y)[x] = c.pixel();
    mark_dirty();
}

void bitmap::fill(rgb_color c) {
    if (!surface_) return;
    flush();
    // Rows are filled one by one because the step may exceed the width, for example after a crop.
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, c.pixel());
    mark_dirty();
}

bool bitmap::write_png(const std::filesystem::path& file) const {
    if (!surface_) return false;
    flush();
    // surface() rather than surface_, so that pending direct writes are marked dirty before cairo
    // reads them.
    return cairo_surface_write_to_png(surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool bitmap::encode_png(std::string& bytes) const {
    bytes.clear();
    if (!surface_) return false;
    flush();
    // An exception must not unwind through cairo's C frames, so a failed append becomes
    // CAIRO_STATUS_NO_MEMORY, which stops the write.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        try {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        } catch (...) {
            return CAIRO_STATUS_NO_MEMORY;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface(), append, &bytes) == CAIRO_STATUS_SUCCESS) return true;
    // A failed encode leaves no partial output.
    bytes.clear();
    return false;
}

}  // namespace qv::platform
