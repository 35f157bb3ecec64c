#include "layout/paint/equation_render.h"

#include <algorithm>
#include <new>

#include "core/base/failure_codes.h"
#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_layout.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/memory_dc.h"

bool read_equation_text(const char* data, std::size_t length, ceqn& eqn, std::uint32_t& failure,
                        std::size_t* stopped_at, std::string* reason) {
    failure = 0;
    if (stopped_at != nullptr) *stopped_at = 0;
    if (reason != nullptr) reason->clear();
    if (data == nullptr || length > k_render_max_qvf_bytes) {
        failure = fail_malformed_qvf;
        return false;
    }
    // Making the reader and taking its settings over allocate as well: running out of memory there
    // is the same failure as in the read itself.
    try {
        const ceqn_thread_reader reader;
        ceq* root = nullptr;
        {
            mybufferinputstream in(data, static_cast<std::uint32_t>(length));
            root = reader->read(&in, 0);
            if (stopped_at != nullptr) *stopped_at = in.position();
        }
        if (root == nullptr) {
            failure = reader->failure != 0 ? reader->failure : fail_malformed_qvf;
            if (reason != nullptr) *reason = reader->failure_reason;
            return false;
        }
        try {
            reader->apply_settings(eqn, true);
        } catch (...) {
            ceq_free_tree(root);
            throw;
        }
        ceq_free_tree(eqn.root);
        eqn.set_root(root);
        return true;
    } catch (std::uint32_t code) {
        failure = code;
    } catch (const std::bad_alloc&) {
        failure = fail_out_of_memory;
    }
    return false;
}

namespace {

// How much room the first painting leaves around the layout: the margin, a pixel for every this
// many percent of zoom, and a few pixels more; doubled while ink still reaches its edge.
constexpr int k_render_room_per_pixel = 50;
constexpr int k_render_least_room = 4;
constexpr int k_render_room_attempts = 3;

using qv::platform::rgb_color;

// A rectangle of picture pixels in 64 bits, for sizes that may not fit a picture.
struct pixel_box {
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    long long width() const { return right - left; }
    long long height() const { return bottom - top; }
    pixel_box united(const pixel_box& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    pixel_box moved(long long dx, long long dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

bool fits(const pixel_box& b, int max_side) {
    const long long side = std::min(max_side, qv::platform::max_bitmap_side);
    return b.width() >= 1 && b.height() >= 1 && b.width() <= side && b.height() <= side &&
           b.width() * b.height() <= k_render_max_pixels;
}

// Paints the equation into a new picture covering `area` of the layout's coordinates, on its
// background; false when the picture cannot be made.
bool paint(ceqn& eqn, const pixel_box& area, rgb_color background, qv::platform::bitmap& out) {
    qv::platform::bitmap picture(static_cast<int>(area.width()), static_cast<int>(area.height()));
    if (!picture.is_valid()) return false;
    picture.fill(background);
    qv::platform::memory_dc dc;
    dc.select_bitmap(&picture);
    ceqn_draw painter;
    painter.eqn = &eqn;
    // The root's box goes where its top-left lands in the picture.
    myrect target;
    target.set(static_cast<int>(-area.left), static_cast<int>(-area.top), static_cast<int>(-area.left + area.width()),
               static_cast<int>(-area.top + area.height()));
    painter.draw_equation_plain(&dc, target);
    dc.select_bitmap(nullptr);
    out = std::move(picture);
    return true;
}

// The pixels of the picture that are not its background.
pixel_box ink_of(const qv::platform::bitmap& picture, rgb_color background) {
    pixel_box ink{picture.width(), picture.height(), 0, 0};
    picture.flush();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (rgb_color::from_pixel(row[x]) == background) continue;
            ink.left = std::min<long long>(ink.left, x);
            ink.right = std::max<long long>(ink.right, x + 1);
            ink.top = std::min<long long>(ink.top, y);
            ink.bottom = std::max<long long>(ink.bottom, y + 1);
        }
    }
    return ink;
}

}  // namespace

const char* render_refusal_text(render_refusal why) {
    switch (why) {
        case render_refusal::none:
            return "rendered";
        case render_refusal::zoom_out_of_range:
            return "the zoom is outside the range a picture is made at";
        case render_refusal::no_equation:
            return "there is no equation to draw";
        case render_refusal::beyond_coordinates:
            return "the equation is too wide or too tall to lay out at this zoom";
        case render_refusal::picture_too_large:
            return "the picture would be larger than the largest one made";
    }
    return "unknown reason";
}

std::string render_refusal_text(render_refusal why, const render_size& size) {
    if (why != render_refusal::picture_too_large || size.width <= 0 || size.height <= 0)
        return render_refusal_text(why);
    return "the picture would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels, more than the largest picture made (" + std::to_string(k_render_max_pixels) + " pixels, at most " +
           std::to_string(qv::platform::max_bitmap_side) + " on a side); a smaller zoom draws it smaller";
}

bool render_equation(ceqn& eqn, int zoom, qv::platform::bitmap& out, render_refusal* why, myrect* frame, int max_side,
                     render_size* refused) {
    render_refusal ignored = render_refusal::none;
    render_refusal& reason = why != nullptr ? *why : ignored;
    reason = render_refusal::none;
    if (refused != nullptr) *refused = {};
    const auto refuse = [&](const pixel_box& size) {
        reason = render_refusal::picture_too_large;
        if (refused != nullptr) *refused = {size.width(), size.height()};
    };
    out = qv::platform::bitmap();
    if (!ceqn_zoom_in_range(zoom)) {
        reason = render_refusal::zoom_out_of_range;
        return false;
    }
    if (eqn.root == nullptr) {
        reason = render_refusal::no_equation;
        return false;
    }
    ceqn_set_scale(eqn, static_cast<std::uint32_t>(zoom));
    // A layout that stopped at the coordinate limit has no true picture.
    if (!ceqn_layout_fits(eqn.root)) {
        reason = render_refusal::beyond_coordinates;
        return false;
    }

    // The picture holds the root's box, its ink and every nudged part.
    myrect box, extent;
    eqn.total_bounds(box, extent);
    const ceq* root = eqn.root;
    const int left = std::min({box.left, root->box.left + root->extent.left});
    const int top = std::min({box.top, root->box.top + root->extent.top});
    const int right = std::max({box.right, root->box.left + root->extent.right});
    const int bottom = std::max({box.bottom, root->box.top + root->extent.bottom});
    rgb_color background = qv::platform::rgb_white;
    if (static_cast<std::uint32_t>(eqn.background_color) > 1) ceqn_paint_color(&eqn, eqn.background_color, background);

    // Strokes and smoothed edges may reach a little past the boxes and extents of the layout, the
    // more the larger the zoom: the equation is painted once with room around it, and the picture
    // then holds whatever ink that painting put down, with the margin around it.
    pixel_box want{left, top, right, bottom};
    const auto framed_of = [](const pixel_box& b) {
        return pixel_box{b.left - k_render_margin, b.top - k_render_margin, b.right + k_render_margin,
                         b.bottom + k_render_margin};
    };
    // What the layout alone already makes too large is refused before anything is painted: painting
    // it first costs seconds and hundreds of megabytes at the largest zooms.
    if (!fits(framed_of(want), max_side)) {
        refuse(framed_of(want));
        return false;
    }
    qv::platform::bitmap scratch;
    pixel_box scratch_box;
    int room = k_render_margin + zoom / k_render_room_per_pixel + k_render_least_room;
    for (int attempt = 0; attempt < k_render_room_attempts; ++attempt) {
        scratch_box = {left - room, top - room, right + room, bottom + room};
        if (!fits(scratch_box, qv::platform::max_bitmap_side) || !paint(eqn, scratch_box, background, scratch)) {
            scratch = qv::platform::bitmap();
            break;
        }
        const pixel_box ink = ink_of(scratch, background);
        if (ink.empty()) break;
        const bool at_edge =
            ink.left == 0 || ink.top == 0 || ink.right == scratch.width() || ink.bottom == scratch.height();
        if (at_edge && attempt + 1 < k_render_room_attempts) {
            room *= 2;
            continue;
        }
        want = want.united(ink.moved(scratch_box.left, scratch_box.top));
        break;
    }
    const pixel_box framed = framed_of(want);
    if (!fits(framed, max_side)) {
        refuse(framed);
        return false;
    }
    qv::platform::bitmap picture;
    if (scratch.is_valid() && framed.left >= scratch_box.left && framed.top >= scratch_box.top &&
        framed.right <= scratch_box.right && framed.bottom <= scratch_box.bottom) {
        // The first painting holds the whole frame: cut to it, it is the picture, without painting
        // again or copying (at the largest zooms a second picture took a quarter of a gigabyte more
        // and a quarter of the time).
        const pixel_box part = framed.moved(-scratch_box.left, -scratch_box.top);
        if (!scratch.crop({static_cast<int>(part.left), static_cast<int>(part.top), static_cast<int>(part.right),
                           static_cast<int>(part.bottom)})) {
            refuse(framed);
            return false;
        }
        picture = std::move(scratch);
    } else {
        // Painting again needs the room of the first painting: it goes first.
        scratch = qv::platform::bitmap();
        if (!paint(eqn, framed, background, picture)) {
            refuse(framed);
            return false;
        }
    }
    out = std::move(picture);
    if (frame != nullptr) {
        frame->set(static_cast<int>(framed.left), static_cast<int>(framed.top), static_cast<int>(framed.right),
                   static_cast<int>(framed.bottom));
    }
    return true;
}
