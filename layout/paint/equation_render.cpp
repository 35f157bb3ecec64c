#include "layout/paint/equation_render.h"

#include <algorithm>
#include <new>

#include "core/base/failure_codes.h"
#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/memory_dc.h"

bool read_equation_text(const char* data, std::size_t length, ceqn& eqn, std::uint32_t& failure,
                        std::size_t* stopped_at) {
    failure = 0;
    if (stopped_at != nullptr) *stopped_at = 0;
    if (data == nullptr || length > k_render_max_qvf_bytes) {
        failure = fail_malformed_qvf;
        return false;
    }
    // Making the reader and taking its settings over allocate as well: running out of memory there
    // is the same failure as in the read itself.
    try {
        ceqn_import_mgr reader;
        ceq* root = nullptr;
        {
            mybufferinputstream in(data, static_cast<std::uint32_t>(length));
            root = reader.read(&in, 0);
            if (stopped_at != nullptr) *stopped_at = in.position();
        }
        if (root == nullptr) {
            failure = reader.failure != 0 ? reader.failure : fail_malformed_qvf;
            return false;
        }
        try {
            reader.apply_settings(eqn, true);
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

bool render_equation(ceqn& eqn, int zoom, qv::platform::bitmap& out) {
    out = qv::platform::bitmap();
    if (zoom < k_render_min_zoom || zoom > k_render_max_zoom || eqn.root == nullptr) return false;
    eqn.scale = static_cast<std::uint32_t>(zoom);
    eqn.invalidate_node_forced(eqn.root);

    // The picture holds the root's box, its ink and every nudged part.
    myrect box, extent;
    eqn.total_bounds(box, extent);
    const ceq* root = eqn.root;
    const int left = std::min({box.left, root->box.left + root->extent.left});
    const int top = std::min({box.top, root->box.top + root->extent.top});
    const int right = std::max({box.right, root->box.left + root->extent.right});
    const int bottom = std::max({box.bottom, root->box.top + root->extent.bottom});
    const long long width = static_cast<long long>(right) - left + 2 * k_render_margin;
    const long long height = static_cast<long long>(bottom) - top + 2 * k_render_margin;
    if (width < 1 || height < 1 || width > qv::platform::max_bitmap_side || height > qv::platform::max_bitmap_side ||
        width * height > k_render_max_pixels)
        return false;

    qv::platform::bitmap picture(static_cast<int>(width), static_cast<int>(height));
    if (!picture.is_valid()) return false;
    picture.fill(qv::platform::rgb_white);
    qv::platform::memory_dc dc;
    dc.select_bitmap(&picture);
    ceqn_draw painter;
    painter.eqn = &eqn;
    // The root's box goes where its top-left lands inside the margin.
    myrect target;
    target.set(k_render_margin - left, k_render_margin - top, k_render_margin - left + static_cast<int>(width),
               k_render_margin - top + static_cast<int>(height));
    painter.draw_equation_plain(&dc, target);
    dc.select_bitmap(nullptr);
    out = std::move(picture);
    return true;
}
