// The user-item palette: a strip of the user's favourite palette cells. Cells come in from any
// grid by Alt and click or by dropping a dragged cell, are reordered by dragging inside the strip,
// inserted by a click and deleted through the context menu or by Alt and click. The list is kept in
// "UserItemList.qvd" in the user-data folder.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/replace_file.h"
#include "ui/palettes/palette_road.h"

namespace qv::ui {

inline constexpr const char* k_user_item_file = "UserItemList.qvd";
inline constexpr const char* k_delete_item_question = "Do you really want to delete this item?";
// The number that ends the list in the file.
inline constexpr int k_user_item_end = 123;

// The file's text: three lines per item (kind, button, cell, each ended by CR LF), then "123".
std::string user_item_text(const std::vector<palette_item_record>& items);
// The items of a file's text, read three lines at a time to its end; lines that are no numbers
// count as 0, a triple starting with 123 is the end mark and skipped, equal items are kept once.
std::vector<palette_item_record> parse_user_items(std::string_view text);

class CUserItemPalette final : public QWidget {
    Q_OBJECT
public:
    explicit CUserItemPalette(QWidget* parent = nullptr);
    ~CUserItemPalette() override;

    void SetScale(int percent);
    int Scale() const { return m_scale; }
    void AddItem(int kind, int button, int cell);
    void MoveItem(int kind, int button, int cell);
    void ClearMark();
    void ScrollBy(int places);
    // Reads the list from the user-data folder (or the folder given for it); a missing or
    // unreadable file gives an empty list.
    void LoadItemList();
    // Writes the list to the file; the old file stays whole when the write fails.
    qv::platform::file_write_result SaveItemList() const;
    // Where the list file lives (the user-data folder unless set).
    void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    std::filesystem::path ItemFile() const;
    bool DeleteItemAtMouse();

    const std::vector<palette_item_record>& Items() const { return m_items; }
    int First() const { return m_first; }
    int Mark() const { return m_mark; }
    int VisibleCount();
    // The place of visible place j (client coordinates), after the places were computed for the
    // window's size.
    QRect Slot(int j);
    // The item under a point, -1 when none.
    int ItemAt(QPoint p);
    QScrollBar* ScrollBar() const { return m_scroll; }
    // The area the places are computed in (the window less its scroll bar).
    QRect PlaceArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ComputeSlots();
    void LimitFirst();
    int PlaceAt(QPoint p);
    bool DragOver(QDragMoveEvent* event);
    void DeleteItem(int index);

    std::vector<palette_item_record> m_items;
    int m_first = 0;
    std::vector<QRect> m_slots;
    QRect m_slots_for;
    bool m_pressed = false;
    QPoint m_press;
    bool m_dragging = false;
    QRect m_hot;
    QRect m_sunken;
    QPoint m_last_mouse;
    int m_mark = -1;
    int m_drag_source = -1;
    QRect m_left_zone;
    QRect m_right_zone;
    std::uint32_t m_last_scroll = 0;
    int m_scale = 100;
    std::filesystem::path m_folder;
    QScrollBar* m_scroll;
};

}  // namespace qv::ui
