/*
 * Measures and draws an OLE server item's picture of the document's equation. Measure lays the
 * equation out at the copy rate inside a scoped_presentation_state, which clears screen-only marks
 * and afterwards restores the scale and marks. It turns the root box into ole_presentation numbers
 * padded by the scale on every side. OnDraw takes those numbers, writes a metafile comment
 * carrying the depth and sets the mapping. It then either lays the equation out again for a vector
 * draw or copies a rendered bitmap's non-white pixels.
 */
#include "app/ole/srvr_item.h"

#include "app/document/quorvelix_doc.h"
#include "core/model/ceqn_scale.h"
#include "layout/paint/equation_render.h"

namespace qv::app {

namespace {

constexpr int k_content_extent_width = 529;
constexpr int k_content_extent_height = 317;

int trunc_int(double v) { return static_cast<int>(v); }

// Lays the document's equation out at a rate and restores nothing: the caller's
// scoped_presentation_state does.
void lay_out_at(CQuorvelixDoc& doc, int rate) {
    // Every node is marked for a new layout and unmarked as laid out before the scale is set, so
    // no node keeps a size from an earlier rate.
    doc.set_flag_recursive(doc.root, CEQ_FRESH | CEQ_NEEDS_LAYOUT, true);
    doc.set_flag_recursive(doc.root, CEQ_LAID_OUT, false);
    ceqn_set_scale(doc, static_cast<std::uint32_t>(rate));
}

// Keeps the document's scale and screen marks for one draw and puts them back, laid out again at
// the scale (the marks do not change the layout).
class scoped_presentation_state {
public:
    explicit scoped_presentation_state(CQuorvelixDoc& doc)
        : m_doc(doc), m_scale(doc), m_marks(doc.draw_invisible_marks), m_slots(doc.show_empty_slots) {
        // Screen marks are cleared for the draw, so the picture shows only the equation.
        doc.draw_invisible_marks = 0;
        doc.show_empty_slots = 0;
    }
    ~scoped_presentation_state() {
        m_doc.draw_invisible_marks = m_marks;
        m_doc.show_empty_slots = m_slots;
    }
    scoped_presentation_state(const scoped_presentation_state&) = delete;
    scoped_presentation_state& operator=(const scoped_presentation_state&) = delete;

private:
    CQuorvelixDoc& m_doc;
    ceqn_scoped_scale m_scale;
    std::uint8_t m_marks;
    std::uint8_t m_slots;
};

bool is_white(qv::platform::rgb_color c) { return c.red == 255 && c.green == 255 && c.blue == 255; }

}  // namespace

std::array<std::uint8_t, k_metafile_comment_bytes> metafile_comment(std::uint16_t depth) {
    std::array<std::uint8_t, k_metafile_comment_bytes> record{'M', 'a', 't', 'h', 'T', 'y', 'p', 'e', 0, 0, 0, 0};
    // The depth goes in low byte first: 0x0130 puts 0x30 at index 10 and 0x01 at index 11.
    record[10] = static_cast<std::uint8_t>(depth & 0xFF);
    record[11] = static_cast<std::uint8_t>(depth >> 8);
    return record;
}

ole_presentation presentation_numbers(double s, int height, int width, int baseline, int window_height,
                                      int window_width) {
    ole_presentation p;
    p.s = s;
    // The scale pads each side by s, truncated toward zero. Example: with s = 1.5, height 40 and
    // baseline 30, the height is trunc(43) = 43, the baseline trunc(31.5) = 31, the origin
    // trunc(-1.5) = -1 and the depth 16 × (43 − 31) = 192.
    p.baseline = trunc_int(baseline + s);
    p.height = trunc_int(height + 2 * s);
    p.width = trunc_int(width + 2 * s);
    p.window_height = trunc_int(window_height + 2 * s);
    p.window_width = trunc_int(window_width + 2 * s);
    p.origin = trunc_int(-s);
    p.depth = static_cast<std::uint16_t>(16 * (p.height - p.baseline));
    return p;
}

bool CQuorvelixSrvrItem::OnGetExtent(int aspect, int& width, int& height) const {
    if (aspect != k_aspect_content) return false;
    width = k_content_extent_width;
    height = k_content_extent_height;
    return true;
}

bool CQuorvelixSrvrItem::Measure(int copy_rate, ole_presentation& out) {
    // A rate of zero or less gives no numbers.
    if (m_doc.root == nullptr || copy_rate <= 0) return false;
    scoped_presentation_state keep(m_doc);
    // copy_rate is a percentage: 150 gives s = 1.5.
    const double s = copy_rate / 100.0;
    lay_out_at(m_doc, copy_rate);
    const int height = m_doc.root->box.height();
    const int width = m_doc.root->box.width();
    const int baseline = m_doc.root->baseline;
    // Lays the equation out again at the rate recovered from s; this layout supplies the window
    // numbers.
    lay_out_at(m_doc, trunc_int(s * 100));
    out = presentation_numbers(s, height, width, baseline, m_doc.root->box.height(), m_doc.root->box.width());
    return true;
}

bool CQuorvelixSrvrItem::WriteMetafileComment(presentation_dc& dc, std::uint16_t depth) {
    const auto record = metafile_comment(depth);
    return dc.comment(record.data(), record.size());
}

bool CQuorvelixSrvrItem::OnDraw(presentation_dc& dc, int copy_rate, bool bitmap, ole_presentation* extent) {
    if (m_doc.GetFirstView() == nullptr) return false;
    ole_presentation p;
    if (!Measure(copy_rate, p)) return false;
    // A refused comment leaves the picture without it; the equation is still drawn.
    WriteMetafileComment(dc, p.depth);
    dc.set_mapping(p.origin, p.origin, p.window_width, p.window_height, p.width, p.height);
    // extent receives the numbers before drawing, whether or not the draw then succeeds.
    if (extent != nullptr) *extent = p;
    if (bitmap) return DrawBitmap(dc, copy_rate, p.window_width, p.window_height);
    // The vector path lays the equation out again under a kept state of its own, because Measure's
    // state has already been restored.
    scoped_presentation_state keep(m_doc);
    lay_out_at(m_doc, trunc_int(p.s * 100));
    return dc.draw_equation(m_doc);
}

bool CQuorvelixSrvrItem::DrawBitmap(presentation_dc& dc, int copy_rate, int width, int height) {
    if (m_doc.root == nullptr || width <= 0 || height <= 0) return false;
    qv::platform::bitmap picture;
    {
        scoped_presentation_state keep(m_doc);
        // The state is restored when the block closes, before any pixel is copied.
        if (!render_equation(m_doc, copy_rate, picture)) return false;
    }
    // Copies only the area that both the request and the rendered picture cover.
    const int w = width < picture.width() ? width : picture.width();
    const int h = height < picture.height() ? height : picture.height();
    for (int row = 0; row < h; ++row) {
        // Rows are visited from the bottom up, but each pixel keeps its own (x, y).
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            const qv::platform::rgb_color c = picture.pixel(x, y);
            // White pixels are skipped, so the dc's background stays there.
            if (!is_white(c)) dc.set_pixel(x, y, c);
        }
    }
    return true;
}

}  // namespace qv::app
