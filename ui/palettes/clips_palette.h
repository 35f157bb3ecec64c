// The clips palette: the clips of one clip set as cells of a scrolling grid, each a picture of its
// equation with its name below. A double click (or the context menu) inserts a clip into the active
// equation; a clip is dragged out into an equation, or within the palette to a new place; an
// equation dropped on the palette, or the document's "Make a Clip", adds one. Clips are renamed in
// place, deleted and sorted; the clip files and their order are the clip set's (app/clips).
#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/clips/clip_files.h"

namespace qv::ui {

// The cell's geometry at scale 100: a cell of 114 x 104 pixels on a pitch of 115 x 105, the first
// at (11, 11); the picture of 110 x 85 at (2, 2) inside it, the equation within its 86 x 61 middle.
inline constexpr int k_clip_cell_width = 114;
inline constexpr int k_clip_cell_height = 104;
inline constexpr int k_clip_pitch_x = 115;
inline constexpr int k_clip_pitch_y = 105;
inline constexpr int k_clip_cell_origin = 11;
inline constexpr int k_clip_picture_width = 110;
inline constexpr int k_clip_picture_height = 85;
inline constexpr int k_clip_equation_width = 86;
inline constexpr int k_clip_equation_height = 61;
inline constexpr int k_clip_equation_inset = 12;
// The zoom a clip's equation is drawn at before it is made to fit.
inline constexpr int k_clip_preview_zoom = 300;

// A clip's cell picture: its equation painted by our own painter, at most 86 x 61 pixels (times
// `ratio` for a screen of that pixel ratio), centred in the middle of a white 110 x 85 picture.
// The equation is painted again at a smaller zoom when it does not fit, never scaled as pixels
// unless even the smallest zoom is too large. An unreadable text gives the empty picture.
QImage clip_preview(const std::string& qvf, double ratio = 1.0);

// Rows and columns of cells for a client area (the last row may be partly visible); at least one
// column, so that a narrow palette still shows its clips.
int clip_rows_for(int client_height);
int clip_columns_for(int client_width);
// A name as its cell shows it: whole when every shorter prefix fits in 98 pixels, else the longest
// prefix that with "..." is narrower than 99 pixels; empty when not even one character fits.
QString clip_shown_name(const QString& name, const QFontMetrics& metrics);

class CMacroPalette final : public QWidget {
    Q_OBJECT
public:
    explicit CMacroPalette(QWidget* parent = nullptr);
    ~CMacroPalette() override;

    // Shows another clip set ("": the default one), writing the order of the one left first.
    void SelectFolder(const std::string& name);
    const std::string& FolderName() const { return m_set.folder_name(); }
    // Reads the current clip set again from its folder.
    void LoadClips();
    // Writes the current set's order; a failure is told to the user.
    bool SaveClipList();
    // Adds a clip of QVF text at the clip under `at` (client coordinates), else at the end; `name`
    // for a clip read from its file. Answers its index, -1 when the text is no equation.
    int AddClip(const std::string& text, std::optional<std::string> name = std::nullopt,
                std::optional<QPoint> at = std::nullopt);
    // Inserts a clip into the active equation; false without an active document or when the editor
    // refused it.
    bool InsertClip(int index);
    bool RenameClip(int index, const QString& name);
    bool DeleteClip(int index);
    void SortClips(bool descending);
    void ToggleSort() { SortClips(!m_set.descending()); }
    // Moves the dragged clip before the clip under `at`, or to the end.
    void MoveDraggedClip(QPoint at);
    void ScrollRows(int rows);
    void SelectIndex(int index);
    void SelectLast();
    // Opens the rename field on the selected clip; CommitRename takes what it holds.
    void BeginRename();
    void CommitRename();
    void CancelRename();

    int Count() const { return m_set.count(); }
    bool Descending() const { return m_set.descending(); }
    const qv::app::clip_set& Clips() const { return m_set; }
    int Selected() const { return m_selected; }
    int FirstRow() const { return m_first_row; }
    int FirstIndex() const { return m_first_row * m_columns; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int Marker() const { return m_marker; }
    bool Renaming() const { return m_renaming; }
    QLineEdit* RenameEdit() const { return m_edit; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    // The client area the cells lie in (the window less its scroll bar), and a visible cell's
    // rectangle by its number on screen; the clip under a point (-1: none).
    QRect ClientArea() const;
    QRect CellRect(int cell) const;
    int ClipAt(QPoint p);
    // Lays the cells out for the current size (painting does so too).
    void Layout();

Q_SIGNALS:
    // The number of clips changed (a clip added or deleted, another set shown).
    void CountChanged();
    // The clips were sorted.
    void SortChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Reset();
    void DragOut();
    bool DragOver(QDragMoveEvent* event);
    void AutoScroll(QPoint p);
    const QImage& Preview(int index);
    void CopyToClipboard(int index);

    qv::app::clip_set m_set;
    std::map<std::pair<std::string, int>, QImage> m_previews;  // by text and pixel ratio percent
    std::vector<QRect> m_cells;
    int m_rows = 0;
    int m_columns = 1;
    int m_first_row = 0;
    int m_selected = -1;
    bool m_renaming = false;
    int m_renamed = -1;
    bool m_pressed = false;
    QPoint m_press;
    bool m_dragging_self = false;
    int m_dragged = -1;
    int m_marker = -1;
    std::uint32_t m_last_scroll = 0;
    QLineEdit* m_edit;
    QScrollBar* m_scroll;
};

}  // namespace qv::ui
