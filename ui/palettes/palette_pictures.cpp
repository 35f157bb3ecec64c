#include "ui/palettes/palette_pictures.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <string_view>

#include "core/model/ceqn_scale.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/palette/palette_handlers.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

using qv::platform::rgb_color;

// The zoom a cell's equation is painted at, per percent of palette scale: symbols and letters come
// out at about the size of a line of text; larger constructs are painted smaller until they fit.
constexpr int k_cell_zoom_per_scale = 100;
constexpr int k_least_cell_zoom = 12;
// A button's picture is painted larger than its cell, up to the button's size.
constexpr int k_button_enlarged = 140;
// Room around the layout while painting, so that strokes that reach past their boxes are kept.
constexpr int k_paint_room = 24;

// The dialogs a few cells open answer at once with what they were opened with (the picture shows
// the cell's own frame or matrix), or the frame dialog with the frame type a picture is made of.
class answering_dialogs final : public ceqn_palette_dialogs {
public:
    answering_dialogs() = default;
    explicit answering_dialogs(int frame_type) : m_frame_type(frame_type) {}
    bool choose_frame(int initial_type, bool, ceqn_frame_choice& choice) override {
        choice.frame_type = m_frame_type >= 0 ? m_frame_type : initial_type;
        choice.change_current = false;
        return true;
    }
    bool choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) override {
        choice = {columns, rows, 1, 0};
        return true;
    }
    void open_shape_preferences() override {}

private:
    int m_frame_type = -1;
};

class scoped_dialogs {
public:
    explicit scoped_dialogs(ceqn_palette_dialogs* d) : m_previous(palette_dialogs()) { set_palette_dialogs(d); }
    ~scoped_dialogs() { set_palette_dialogs(m_previous); }
    scoped_dialogs(const scoped_dialogs&) = delete;
    scoped_dialogs& operator=(const scoped_dialogs&) = delete;

private:
    ceqn_palette_dialogs* m_previous;
};

bool choose(ceqn_editor& e, int kind, int group, int item) {
    return kind == k_palette_kind_symbol ? e.cmd_symbol(group, item) : e.cmd_template(group, item);
}

// Cells that work on what stands before the caret (scripts, accents, strike-through, powers) are
// shown on an "x", as a person sees them used.
bool shown_after_x(int kind, int group, palette_action action) {
    if (kind == k_palette_kind_template && group == group_sbspscript) return true;
    switch (action) {
        case palette_action::accent:
        case palette_action::remove_accents:
        case palette_action::strike:
        case palette_action::power:
            return true;
        default:
            return false;
    }
}

// How much larger than a line of text a group's cells are painted: spaces, phantoms and alignment
// marks show only their thin marks, which need the room.
int zoom_percent_of(int kind, int group) {
    if (kind != k_palette_kind_template) return 100;
    switch (group) {
        case group_space:
        case group_align:
            return 250;
        case group_phantom:
            return 150;
        default:
            return 100;
    }
}

// The scratch editor holding what the cell inserts.
std::unique_ptr<ceqn_editor> equation_of(int kind, int group, int item) {
    const palette_group* g = palette_group_at(family_of_kind(kind), group);
    if (g == nullptr || item < 0 || static_cast<std::size_t>(item) >= g->items.size()) return nullptr;
    const palette_action action = g->items[static_cast<std::size_t>(item)].action;
    if (action == palette_action::empty) return nullptr;
    // Made before the quiet services: the program's first editor tells the user of missing fonts.
    auto e = std::make_unique<ceqn_editor>();
    // Nobody is asked or warned while pictures are made.
    qv::platform::headless_ui_services quiet;
    qv::platform::scoped_ui_services installed(quiet);
    answering_dialogs answers;
    scoped_dialogs dialogs(&answers);
    if (shown_after_x(kind, group, action)) {
        if (!e->cmd_char('x')) return nullptr;
        // Taking the accents off a plain "x" changes nothing: the cell shows the plain letter.
        if (choose(*e, kind, group, item) || action == palette_action::remove_accents) return e;
        return nullptr;
    }
    if (choose(*e, kind, group, item)) return e;
    e = std::make_unique<ceqn_editor>();
    if (e->cmd_char('x') && choose(*e, kind, group, item)) return e;
    return nullptr;
}

// What a frame picture's box holds: two letters, wider than tall, so that a circle and an ellipse
// differ.
constexpr std::string_view k_framed_letters = "ab";

// The scratch editor holding a box template of `frame_type` around the letters: the box cell that
// asks the frame dialog, answered with that type.
std::unique_ptr<ceqn_editor> frame_equation_of(int frame_type) {
    const palette_group* g = palette_group_at(palette_family::templates, group_box);
    if (g == nullptr) return nullptr;
    const auto asks = std::find_if(g->items.begin(), g->items.end(),
                                   [](const palette_item& i) { return i.action == palette_action::frame_dialog; });
    if (asks == g->items.end()) return nullptr;
    auto e = std::make_unique<ceqn_editor>();
    qv::platform::headless_ui_services quiet;
    qv::platform::scoped_ui_services installed(quiet);
    answering_dialogs answers(frame_type);
    scoped_dialogs dialogs(&answers);
    if (!e->cmd_template(group_box, static_cast<int>(asks - g->items.begin()))) return nullptr;
    for (const char c : k_framed_letters) {
        if (!e->cmd_char(c)) return nullptr;
    }
    return e;
}

struct ink_box {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

ink_box ink_of(const qv::platform::bitmap& picture) {
    ink_box ink{picture.width(), picture.height(), 0, 0};
    picture.flush();
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (rgb_color::from_pixel(row[x]) == qv::platform::rgb_white) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    return ink;
}

// The editor's equation painted at `zoom` with its slot boxes and marks, cropped to its ink.
QImage paint_at(ceqn_editor& e, int zoom) {
    e.caret_on = 0;
    ceqn_set_scale(e, static_cast<std::uint32_t>(zoom));
    myrect box, extent;
    e.total_bounds(box, extent);
    const ceq* root = e.root;
    const int left = std::min(box.left, root->box.left + root->extent.left) - k_paint_room;
    const int top = std::min(box.top, root->box.top + root->extent.top) - k_paint_room;
    const int right = std::max(box.right, root->box.left + root->extent.right) + k_paint_room;
    const int bottom = std::max(box.bottom, root->box.top + root->extent.bottom) + k_paint_room;
    qv::platform::bitmap picture(right - left, bottom - top);
    if (!picture.is_valid()) return {};
    picture.fill(qv::platform::rgb_white);
    {
        qv::platform::memory_dc dc;
        dc.select_bitmap(&picture);
        ceqn_draw painter;
        painter.eqn = &e;
        painter.state = &e;
        myrect target;
        target.set(-left, -top, right - left - left, bottom - top - top);
        painter.draw_equation_plain(&dc, target);
        dc.select_bitmap(nullptr);
    }
    const ink_box ink = ink_of(picture);
    if (ink.empty()) return {};
    QImage out(ink.right - ink.left, ink.bottom - ink.top, QImage::Format_RGB32);
    for (int y = ink.top; y < ink.bottom; ++y) {
        const std::uint32_t* row = picture.row(y);
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y - ink.top));
        for (int x = ink.left; x < ink.right; ++x) to[x - ink.left] = 0xff000000u | (row[x] & 0x00ffffffu);
    }
    return out;
}

void draw_centred(QPainter& p, const QImage& picture, const QRect& area) {
    if (picture.isNull()) return;
    p.drawImage(
        QPoint(area.left() + (area.width() - picture.width()) / 2, area.top() + (area.height() - picture.height()) / 2),
        picture);
}

}  // namespace

int cell_picture_side(int pitch) { return std::max(1, pitch - 3); }

palette_pictures& palette_pictures::shared() {
    static palette_pictures pictures;
    return pictures;
}

namespace {

// The editor's equation painted to fit a square of `side` pixels, starting at `zoom`: painted again
// at the zoom that fits when too large, never scaled as pixels but as the last resort.
QImage fitted(ceqn_editor& e, int zoom, int side) {
    QImage picture = paint_at(e, zoom);
    for (int attempt = 0; attempt < 4 && !picture.isNull() && (picture.width() > side || picture.height() > side);
         ++attempt) {
        const double fit =
            std::min(static_cast<double>(side) / picture.width(), static_cast<double>(side) / picture.height());
        const int smaller = std::max(k_least_cell_zoom, static_cast<int>(zoom * fit * (1.0 - 0.04 * attempt)));
        picture = paint_at(e, smaller);
    }
    if (!picture.isNull() && (picture.width() > side || picture.height() > side)) {
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// The zoom at which a cell's equation fills a square of `side` pixels: `percent` of a line of text,
// `enlarged` percent of that.
int cell_zoom(int side, int percent, int enlarged) {
    return std::max(k_least_cell_zoom,
                    side * k_cell_zoom_per_scale / cell_picture_side(k_cell_pitch) * percent / 100 * enlarged / 100);
}

}  // namespace

QImage palette_pictures::cell(int kind, int group, int item, int side, int enlarged) {
    const auto key = std::make_tuple(kind, group, item, side, enlarged);
    if (auto found = m_cells.find(key); found != m_cells.end()) return found->second;
    QImage picture;
    if (auto e = equation_of(kind, group, item); e != nullptr && side > 0) {
        picture = fitted(*e, cell_zoom(side, zoom_percent_of(kind, group), enlarged), side);
    }
    m_cells.emplace(key, picture);
    return picture;
}

QImage palette_pictures::frame(int frame_type, int side) {
    const auto key = std::make_pair(frame_type, side);
    if (auto found = m_frames.find(key); found != m_frames.end()) return found->second;
    QImage picture;
    if (auto e = frame_equation_of(frame_type); e != nullptr && side > 0)
        picture = fitted(*e, cell_zoom(side, 100, 100), side);
    m_frames.emplace(key, picture);
    return picture;
}

const QImage& palette_pictures::grid(int kind, int group, int scale) {
    const auto key = std::make_tuple(kind, group, scale);
    if (auto found = m_grids.find(key); found != m_grids.end()) return found->second;
    const QSize base = grid_picture_size(kind, group);
    const double s = scale / 100.0;
    QImage picture(std::max(1, static_cast<int>(base.width() * s)), std::max(1, static_cast<int>(base.height() * s)),
                   QImage::Format_RGB32);
    picture.fill(k_picture_face);
    const cell_grid g(base, scale);
    const palette_group* cells = palette_group_at(family_of_kind(kind), group);
    {
        QPainter p(&picture);
        for (int row = 0; row < g.rows; ++row) {
            for (int column = 0; column < g.columns; ++column) {
                // Cell k's frame in the popup lies 3 right and 2 down of the picture's origin.
                const QRect cell(1 + column * g.pitch + 1, 1 + row * g.pitch + 1, g.pitch - 1, g.pitch - 1);
                p.fillRect(cell, k_picture_cell);
                const int k = row * g.columns + column;
                if (cells != nullptr && static_cast<std::size_t>(k) < cells->items.size()) {
                    draw_centred(p, this->cell(kind, group, k, cell_picture_side(g.pitch)), cell);
                }
            }
        }
        p.setPen(k_picture_rule);
        for (int column = 0; column <= g.columns; ++column) {
            const int x = 1 + column * g.pitch;
            p.drawLine(x, 1, x, 1 + g.rows * g.pitch);
        }
        for (int row = 0; row <= g.rows; ++row) {
            const int y = 1 + row * g.pitch;
            p.drawLine(1, y, 1 + g.columns * g.pitch, y);
        }
    }
    return m_grids.emplace(key, picture).first->second;
}

int palette_pictures::button_item(int kind, int group) {
    // The cell each button shows: the group's most typical one.
    static constexpr int template_items[k_palette_group_count] = {0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0};
    static constexpr int symbol_items[k_palette_group_count] = {23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (group < 0 || group >= k_palette_group_count) return 0;
    return kind == k_palette_kind_symbol ? symbol_items[group] : template_items[group];
}

const QImage& palette_pictures::button(int kind, int group, int scale) {
    const auto key = std::make_tuple(kind, group, scale);
    if (auto found = m_buttons.find(key); found != m_buttons.end()) return found->second;
    const int side = std::max(1, round_to_int(k_button_picture_side * scale / 100.0));
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(k_picture_face);
    {
        QPainter p(&picture);
        const QRect inner(2, 2, side - 4, side - 4);
        p.fillRect(inner, k_picture_cell);
        draw_centred(p, cell(kind, group, button_item(kind, group), side - 6, k_button_enlarged), inner);
    }
    return m_buttons.emplace(key, picture).first->second;
}

}  // namespace qv::ui
