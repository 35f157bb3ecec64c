// The tool palette: a row of picture buttons, one per palette group, each opening a popup grid of
// the group's cells under it. A cell chosen in the grid is inserted at the active document's caret;
// with Alt held it goes to the user-item strip instead; dragged out of the grid it travels as a
// palette item record. The template and symbol palettes are its two kinds.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/palettes/palette_drawing.h"
#include "ui/palettes/palette_geometry.h"

namespace qv::ui {

// The cell grid of one button, shown under it.
class CToolPopup final : public QWidget {
    Q_OBJECT
public:
    explicit CToolPopup(QWidget* owner);

    void SetScale(int percent) { m_scale = percent; }
    void SetSource(int kind, int button);
    int SourceKind() const { return m_kind; }
    int SourceButton() const { return m_button; }
    // Shows the grid with its top left at (x, y + 2) of the screen; one that would pass the bottom of
    // the screen goes above `above` (the top of its button) where there is room, else up to the top.
    void ShowAt(int x, int y, const CTransparentBitmap* grid, int above = -1);
    // The cell under a point of the popup, -1 when none.
    int CellAt(QPoint p) const;
    // A cell's highlight frame.
    QRect CellRect(int cell) const;
    cell_grid Grid() const;
    void ShowCellKeys();
    bool DragCell(int cell);
    const CTransparentBitmap* Picture() const { return m_grid; }
    QRect HotCell() const { return m_hot; }

    // The mouse, also as the palette passes it on while its button is held.
    void HandleMove(QPoint p);
    void HandlePress(QPoint p);
    void HandleRelease(QPoint p, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A cell's tip: its name and shortcut.
    bool event(QEvent* event) override;

private:
    const CTransparentBitmap* m_grid = nullptr;
    bool m_cell_down = false;
    QPoint m_press;
    bool m_dragging = false;
    int m_kind = -1;
    int m_button = -1;
    QRect m_hot;
    QRect m_sunken;
    int m_scale = 100;
    bool m_show_keys = false;
};

class CToolPalette : public QWidget {
    Q_OBJECT
public:
    explicit CToolPalette(QWidget* parent = nullptr);
    ~CToolPalette() override;

    void SetKind(int kind) { m_kind = kind; }
    int Kind() const { return m_kind; }
    // Appends the button of palette group `group`.
    void AddTool(int group);
    int ButtonCount() const { return static_cast<int>(m_groups.size()); }
    // How many buttons a row of a client `client_width` wide holds, and the rows the buttons take.
    int ButtonsPerRow(int client_width) const;
    int RowsFor(int client_width) const;
    void SetScale(int percent);
    int Scale() const { return m_scale; }
    // Opens the popup at a point as the mouse does and shows the cells' keys; true when it switched.
    bool SwitchPopupAt(QPoint p);
    void ClosePopup();
    bool PopupOpen() const { return m_popup_open; }
    int CurrentButton() const { return m_current; }
    CToolPopup* Popup() const { return m_popup; }
    // Button i's rectangle (client coordinates).
    QRect ButtonRect(int i);
    const CTransparentBitmap& ButtonPicture(int i) const { return m_button_pictures[static_cast<std::size_t>(i)]; }
    const CTransparentBitmap& GridPicture(int i) const { return m_grid_pictures[static_cast<std::size_t>(i)]; }
    // Draws one key character at the bottom right of each button (until the popup closes).
    void ShowButtonKeys(const std::string& keys);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The buttons' tips; and, while a grid is open, Escape, a press elsewhere or a dialog close it.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    int ButtonAt(QPoint p);
    bool OpenAt(QPoint p);
    bool InPopup(QPointF global) const;
    void LoadPictures();

    std::vector<int> m_groups;
    std::vector<CTransparentBitmap> m_button_pictures;
    std::vector<CTransparentBitmap> m_grid_pictures;
    std::vector<QRect> m_rects;
    CToolPopup* m_popup;
    bool m_layout_valid = false;
    bool m_popup_open = false;
    std::uint32_t m_popup_time = 0;
    int m_current = -1;
    int m_kind = -1;
    QRect m_hot;
    QRect m_sunken;
    int m_scale = 100;
    std::string m_keys;

protected:
    // The right button: the derived palettes tear the grid off.
    int m_right_pressed = -1;
};

// The palette of the 18 template groups (kind 0) and of the 18 symbol groups (kind 1).
class CTemplatePalette final : public CToolPalette {
    Q_OBJECT
public:
    explicit CTemplatePalette(QWidget* parent = nullptr);
};
class CSymbolPalette final : public CToolPalette {
    Q_OBJECT
public:
    explicit CSymbolPalette(QWidget* parent = nullptr);
};

}  // namespace qv::ui
