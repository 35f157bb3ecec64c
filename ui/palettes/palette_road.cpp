/*
 * Carries a chosen palette cell from its grid into the document. The (kind, button, cell) record
 * is encoded as 12 bytes of drag data, and the cell is inserted through the active document's
 * template or symbol command. Requests the palettes make of the main frame are passed to whatever
 * frame set_palette_frame registered. That frame pointer and a replaceable drag runner are the
 * shared state: until a frame is set, every frame request does nothing or reports false. Until a
 * runner is set, drags run the modal QDrag loop.
 */
#include "ui/palettes/palette_road.h"

#include <QDrag>
#include <QToolTip>

#include "app/document/active_document.h"
#include "editing/palette/palette_cell_names.h"
#include "ui/palettes/palette_geometry.h"
#include "ui/palettes/user_item_palette.h"
#include "ui/view/equation_view.h"

namespace qv::ui {

namespace {

// The frame registered by set_palette_frame. It is null until then, and every function here that
// needs it checks for null first.
palette_frame* g_frame = nullptr;
// Being a function-local static, the runner exists on first use whatever the order of static
// initialisation. While it is empty, drags use the real QDrag loop.
drag_runner& current_runner() {
    static drag_runner runner;
    return runner;
}

// Appends the four bytes lowest first, whatever the host's byte order. For example, 258 becomes 02
// 01 00 00 and -1 becomes ff ff ff ff.
void put32(QByteArray& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xffu));
}

// Reads four bytes starting at `at`, lowest first; the caller must already know that at + 4 bytes
// exist. Each byte passes through unsigned char so that a byte such as 0xff is not sign-extended
// over the higher bits.
std::int32_t get32(const QByteArray& in, int at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

// Kind, button and cell land at offsets 0, 4 and 8, which is exactly where decode_palette_item
// reads them back.
QByteArray encode_palette_item(const palette_item_record& item) {
    QByteArray out;
    out.reserve(k_palette_item_bytes);
    put32(out, item.kind);
    put32(out, item.button);
    put32(out, item.cell);
    return out;
}

bool decode_palette_item(const QMimeData* data, palette_item_record& item) {
    if (data == nullptr || !data->hasFormat(k_palette_item_mime)) return false;
    const QByteArray bytes = data->data(k_palette_item_mime);
    // This exact-size check is what lets the get32 calls below read offsets 0 to 11 unchecked. On
    // every false return `item` is left untouched.
    if (bytes.size() != k_palette_item_bytes) return false;
    item = {get32(bytes, 0), get32(bytes, 4), get32(bytes, 8)};
    return true;
}

palette_frame* get_palette_frame() { return g_frame; }
void set_palette_frame(palette_frame* frame) { g_frame = frame; }

// Forwards the bits to the registered frame; before a frame is set it does nothing.
void get_frame_bar(unsigned bits) {
    if (g_frame != nullptr) g_frame->close_palette_popups(bits);
}

void finish_palette_edit(qv::app::CQuorvelixDoc& doc) {
    // The palettes reach the equation past its view: the view is told, or the frame would go on
    // showing the equation as it was before (no mark of the change, Undo grey, the bars stale).
    if (auto* bridge = dynamic_cast<view_bridge*>(doc.GetFirstView())) bridge->finish_edit();
}

bool insert_palette_cell(int kind, int button, int cell, unsigned modifiers) {
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    qv::app::document_view* view = doc != nullptr ? doc->GetFirstView() : nullptr;
    // Both a document and its first view are required, because the view is what takes the focus
    // afterwards. Kinds other than 0 and 1 return false before anything is finished or closed.
    if (doc == nullptr || view == nullptr) return false;
    bool inserted = false;
    if (kind == 0) {
        inserted = doc->cmd_template(button, cell, modifiers);
    } else if (kind == 1) {
        inserted = doc->cmd_symbol(button, cell, modifiers);
    } else {
        return false;
    }
    // A refused cell was told to the user by the editor; the window is brought up to date anyway.
    finish_palette_edit(*doc);
    // All three bits: both bars' popups and the user-item strip's insertion mark are closed,
    // whether or not the cell was inserted.
    get_frame_bar(k_frame_bar_all);
    // Typing goes on in the equation, not in the palette that was pressed.
    if (auto* bridge = dynamic_cast<view_bridge*>(view)) bridge->take_focus();
    return inserted;
}

void show_palette_cell_tip(QWidget* grid, const QPoint& global, int kind, int button, int cell, const QRect& rect) {
    // Only kind 0 or 1 with a non-negative cell is looked up. Anything else yields an empty tip,
    // and an empty tip hides any tip already showing.
    const std::string tip =
        cell >= 0 && (kind == 0 || kind == 1) ? palette_cell_tip(family_of_kind(kind), button, cell) : std::string();
    if (tip.empty()) {
        QToolTip::hideText();
        return;
    }
    // Passing the cell's rectangle keeps the tip up only while the pointer stays inside that cell.
    QToolTip::showText(global, QString::fromStdString(tip), grid, rect);
}

bool add_user_item(int kind, int button, int cell) {
    CUserItemPalette* strip = g_frame != nullptr ? g_frame->user_items() : nullptr;
    if (strip == nullptr) return false;
    // The strip is refreshed and every popup closed after the add, as after an insertion.
    strip->AddItem(kind, button, cell);
    get_frame_bar(k_frame_bar_all);
    return true;
}

drag_runner set_drag_runner(drag_runner runner) {
    // The current runner is moved out before the new one goes in, so the caller gets it back and
    // can restore it later, for example a test putting back the empty runner.
    drag_runner previous = std::move(current_runner());
    current_runner() = std::move(runner);
    return previous;
}

bool start_item_drag(QWidget* source, int kind, int button, int cell) {
    if (source == nullptr) return false;
    auto* data = new QMimeData;
    data->setData(k_palette_item_mime, encode_palette_item({kind, button, cell}));
    // A runner only borrows the data for the length of the call, because it is deleted right
    // after; a runner must copy anything it keeps.
    if (current_runner()) {
        current_runner()(source, data);
        delete data;
        return true;
    }
    // Without a runner, QDrag takes ownership of the data and exec blocks until the drop ends.
    // Copy is the default action offered.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    return true;
}

// Takes the same path as start_item_drag, but carries the QVF text under the equation format; an
// empty text starts nothing.
bool start_equation_drag(QWidget* source, const std::string& qvf) {
    if (source == nullptr || qvf.empty()) return false;
    auto* data = new QMimeData;
    data->setData(k_mime_equation, QByteArray::fromStdString(qvf));
    if (current_runner()) {
        current_runner()(source, data);
        delete data;
        return true;
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    return true;
}

}  // namespace qv::ui
