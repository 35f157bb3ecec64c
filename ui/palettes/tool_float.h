// The detached palettes: the cell grid of one palette button torn off into a small floating window
// of its own, which stays beside the equation so that a group used often is one click away. A click
// on a cell inserts it, Alt and click adds it to the user-item strip, a drag offers it as a palette
// item record, exactly as in the button's popup. The main frame owns 36 of them (one per template
// and symbol button), makes each at its first tear-off, scales them and brings back those that were
// open when the program last closed.
#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>

#include "app/shell/detached_palettes.h"
#include "platform/settings/settings.h"
#include "ui/palettes/palette_drawing.h"
#include "ui/palettes/palette_geometry.h"

namespace qv::ui {

// The grid inside a detached palette.
class CToolFloat final : public QWidget {
    Q_OBJECT
public:
    CToolFloat(int kind, int button, QWidget* parent = nullptr);

    int Kind() const { return m_kind; }
    int Button() const { return m_button; }
    void SetScale(int percent);
    int Scale() const { return m_scale; }
    // (0, 0, trunc(W s), trunc(H s)) for the grid picture of W x H pixels at scale 100.
    QRect GetGridRect() const;
    // The cell under a point of the window, -1 when none; a cell's frame.
    int CellAt(QPoint p) const;
    QRect CellRect(int cell) const;
    QRect HotCell() const { return m_hot; }
    QSize sizeHint() const override { return GetGridRect().size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A cell's tip: its name and shortcut.
    bool event(QEvent* event) override;

private:
    cell_grid Grid() const;

    CTransparentBitmap m_picture;
    bool m_cell_down = false;
    QPoint m_press;
    bool m_dragging = false;
    int m_kind;
    int m_button;
    QRect m_hot;
    QRect m_sunken;
    int m_scale = 100;
};

// The floating window around one grid. It floats from its creation on and docks nowhere.
class CFloatDialogBar final : public QDockWidget {
    Q_OBJECT
public:
    explicit CFloatDialogBar(QWidget* parent = nullptr);

    // Makes the grid of (kind, button) inside; false, and nothing made, for a button without one.
    bool Create(QMainWindow* frame, int kind, int button, const QString& caption);
    bool Created() const { return m_float != nullptr; }
    // The size in percent; taken at creation when set before.
    void SetScale(int percent);
    int Scale() const { return m_scale; }
    CToolFloat* Grid() const { return m_float; }

private:
    void FitToGrid();

    CToolFloat* m_float = nullptr;
    int m_scale = 100;
};

// The frame's 36 detached palettes, in the order of detached_palette_rows().
class detached_palettes {
public:
    detached_palettes(QMainWindow& frame, qv::platform::profile_store& store);
    ~detached_palettes();
    detached_palettes(const detached_palettes&) = delete;
    detached_palettes& operator=(const detached_palettes&) = delete;

    // Shows palette `index` floating with its top-left at `at` (screen), making it at its first
    // opening; an open palette moves to the new point.
    void Open(int index, QPoint at);
    // The tear-off of a palette button.
    void OpenFor(int kind, int button, QPoint at);
    // Opens those that were open at the last close, where they stood (kept on the desktop).
    void Restore();
    // Writes which are open and where: a palette hidden with the others counts as open.
    void Save();
    void Show();
    void Hide();
    // "Hide all Detached Palettes": hides them, or shows them again while they are hidden.
    void ToggleHidden();
    // "Close all Detached Palettes": every window goes; the next opening makes a new one.
    void CloseAll();
    bool HiddenFlag() const { return m_hidden; }
    bool OpenedFlag() const { return m_opened; }
    bool HideEnabled() const;
    bool CloseEnabled() const { return m_opened; }

    // The scale of every palette, made or not.
    void SetScale(int percent);
    // The View menu's choice: stored as "PaletteIconWin", the palettes hidden, scaled and shown
    // again (also those hidden with the others; the hidden flag stays as it was).
    void ChangeScale(int percent);
    int Scale() const { return m_scale; }

    // Palette `index`; null while it was never made.
    CFloatDialogBar* Palette(int index) const;
    // How many windows are made (shown or hidden).
    int MadeCount() const;

private:
    QMainWindow& m_frame;
    qv::platform::profile_store& m_store;
    std::array<CFloatDialogBar*, qv::app::k_detached_palette_count> m_bars{};
    int m_scale = 100;
    bool m_hidden = false;
    bool m_opened = false;
};

}  // namespace qv::ui
