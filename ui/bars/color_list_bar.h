// The "Color" window: the user's application-wide colours on the left, the active equation's
// colours on the right, each in a scrolling list of rows (name, swatch, model mark), with the
// buttons that make, rename, delete and apply colours and the arrows that copy a colour from one
// list to the other. The lists' logic is app/commands/color_lists; this is its window.
#pragma once

#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "app/commands/color_lists.h"
#include "app/commands/color_naming.h"

namespace qv::app {
class CQuorvelixDoc;
}

namespace qv::ui {

class CColorList final : public QWidget {
    Q_OBJECT
public:
    explicit CColorList(QWidget* parent = nullptr);
    qv::app::color_list_model& Model() { return m_model; }
    const qv::app::color_list_model& Model() const { return m_model; }
    // Repaints after the tables changed.
    void Refresh();
    // The row rectangles of the visible rows.
    QRect RowRect(int row) const;
    int RowAt(QPoint at) const;
    QScrollBar* ScrollBar() const { return m_scroll; }
    // Asked before each paint, so that the rows never come from a table that is gone.
    std::function<void()> before_paint;
    // A click (`double_click` false) or a double click that selected an entry, with its kind.
    std::function<void(std::uint32_t kind, bool double_click)> selected;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Click(QPoint at, bool double_click);
    void UpdateScrollBar();
    int RowsThatFit() const;

    qv::app::color_list_model m_model;
    QScrollBar* m_scroll;
    bool m_updating_scroll = false;
};

// The bar's commands, by their ids.
enum color_bar_button { color_new, color_delete, color_reassign, color_apply, color_box_back, color_full_back };

class CColorListDialogBar final : public QWidget {
    Q_OBJECT
public:
    // `active_document` names the document the bar works on (null: none); `changed` is called after
    // a command changed it.
    CColorListDialogBar(std::function<qv::app::CQuorvelixDoc*()> active_document, std::function<void()> changed,
                        QWidget* parent = nullptr);
    ~CColorListDialogBar() override;

    CColorList* ApplicationList() const { return m_app_list; }
    CColorList* DocumentList() const { return m_doc_list; }
    QPushButton* Button(color_bar_button b) const { return m_buttons[static_cast<std::size_t>(b)]; }
    ceqn_color_table& ApplicationColors() { return m_app_table; }
    // The message of the last load of "UserDefaultColor" (empty when it was read whole).
    const std::string& LoadMessage() const { return m_load_message; }

    // The document list shows this equation's colours (null: none).
    void ShowDocumentColors(ceqn_color_table* table);
    // The host's swatches shown after the document's colours (null: none), with their kind.
    void ReplaceDocumentColors(const ceqn_color_table* table, std::uint32_t mask);
    void RedrawLists();
    void EnableColorButton(bool enable);
    void SetCurrentColor(std::int32_t color_id, std::int32_t back_id);
    // Reads the active document's state into the bar (its colours, the selection's colour).
    void FollowDocument();
    // Writes the user's colours; a failure is told to the user.
    bool SaveApplicationColors();
    // The same when they changed since they were last written.
    void SaveChangedColors() {
        if (m_dirty) SaveApplicationColors();
    }
    void RunCommand(color_bar_button b);
    // Wheel notches (delta / 120) at a screen point: the list under the point scrolls by them.
    // True when a list scrolled or the point lies in the bar, so that nothing else scrolls too.
    bool WheelScroll(int notches, QPoint global);
    // The copy arrows: document to application, application to document.
    bool ArrowOn(bool to_application) const { return to_application ? m_arrow_to_app : m_arrow_to_doc; }
    QPolygon Arrow(bool to_application) const;
    // Opens the colour naming dialog; tests replace it (false: cancelled).
    std::function<bool(qv::app::color_naming&)> ask_color;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void LoadApplicationColors();
    // The document list follows the active document (none: no table) before anything reads it.
    void FollowDocumentTable();
    void OnListClick(bool application, std::uint32_t kind, bool double_click);
    void SelectCurrentColor(std::int32_t id);
    void UpdateArrows();
    void UpdateButtons();
    void OnNew();
    void OnDelete();
    void OnReAssign();
    void OnApply();
    void OnBoxBackground();
    void OnFullBackground();
    bool ChosenId(std::int32_t& id);

    std::function<qv::app::CQuorvelixDoc*()> m_active;
    std::function<void()> m_changed;
    ceqn_color_table m_app_table;
    CColorList* m_app_list;
    CColorList* m_doc_list;
    std::array<QPushButton*, 6> m_buttons{};
    bool m_arrow_to_app = false;
    bool m_arrow_to_doc = false;
    bool m_pressed_in_arrow = false;
    std::int32_t m_current = qv::app::k_no_current_color;
    std::int32_t m_current_back = qv::app::k_no_current_color;
    std::time_t m_last_click = 0;
    std::string m_load_message;
    // The user's colours changed since they were last written (a first start counts).
    bool m_dirty = false;
};

}  // namespace qv::ui
