// The main frame's bar commands (the Window menu, the palette sizes, the detached palettes) and its
// style and status bars, which follow the active equation and apply what the user picks in them.
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/commands/command_ids.h"
#include "app/commands/frame_commands.h"
#include "app/commands/style_bar.h"
#include "app/commands/style_commands.h"
#include "app/commands/style_sets.h"
#include "app/commands/view_commands.h"
#include "app/values/value_helpers.h"
#include "core/base/cunit.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"
#include "ui/bars/nudge_bar.h"
#include "ui/bars/size_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/palettes/palette_bars.h"

namespace qv::ui {

namespace {

using qv::app::frame_bar;
namespace frame_cmd = qv::app::frame_cmd;

}  // namespace

// ------------------------------------------------------------------------------ frame commands

void CMainFrame::BuildFrameMenus(QMenu* window) {
    // Makes a menu entry named "frame_command_<id>" that runs RunFrameCommand with its id, and
    // records it in m_frame_actions so FrameAction and UpdateFrameCommandStates can find it later;
    // a repeated id replaces the earlier entry in the map.
    auto add = [this](QMenu* menu, int id, const char* text) {
        QAction* action = menu->addAction(tr(text));
        action->setObjectName(QString("frame_command_%1").arg(id));
        connect(action, &QAction::triggered, this, [this, id] { RunFrameCommand(id); });
        m_frame_actions[id] = action;
        return action;
    };
    window->addSeparator();
    for (const qv::app::window_menu_item& item : qv::app::window_menu_items()) {
        // An item with id 0 stands for a separator, not a command.
        if (item.id == 0) {
            window->addSeparator();
        } else {
            add(window, item.id, item.text);
        }
    }
    // Qt calls slots in the order they were connected, so the check states are refreshed before
    // the window list is rebuilt.
    connect(window, &QMenu::aboutToShow, this, &CMainFrame::UpdateFrameCommandStates);
    // This must be set before UpdateWindowList runs, because that method does nothing while the
    // pointer is null.
    m_window_menu = window;
    connect(window, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowList);

    QMenu* view = nullptr;
    // The View menu is found by its translated title, and the last match wins; without it no
    // palette-size menu is built, and FrameAction then returns null for those ids, which
    // UpdateFrameCommandStates skips.
    for (QAction* top : menuBar()->actions()) {
        if (top->menu() != nullptr && top->text() == tr("&View")) view = top->menu();
    }
    if (view == nullptr) return;
    view->addSeparator();
    QMenu* sizes = view->addMenu(tr(qv::app::k_palette_size_menu));
    for (const qv::app::palette_size_item& item : qv::app::palette_size_items()) {
        // A separator goes in before the palette_window_100 entry, splitting the sizes into two
        // groups.
        if (item.id == frame_cmd::palette_window_100) sizes->addSeparator();
        add(sizes, item.id, item.text);
    }
    connect(sizes, &QMenu::aboutToShow, this, &CMainFrame::UpdateFrameCommandStates);
}

// Rebuilds the equation list at the end of the Window menu each time it opens; the old entries are
// removed and deleted later through the event loop rather than at once.
void CMainFrame::UpdateWindowList() {
    if (m_window_menu == nullptr) return;
    for (QAction* old : m_window_list) {
        m_window_menu->removeAction(old);
        old->deleteLater();
    }
    m_window_list.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty()) return;
    m_window_list.push_back(m_window_menu->addSeparator());
    // Each open equation by its title, the active one checked; the first nine with their digit.
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title = window->windowTitle();
        // Takes out Qt's "[*]" modified marker and doubles each '&' so a title's ampersand shows
        // as text instead of becoming a shortcut.
        title.remove(QStringLiteral("[*]"));
        title.replace('&', "&&");
        // For example, window 3 titled "Sum" gives "&3 Sum" (Alt+3 picks it), while window 10
        // gives "10 Sum" with no shortcut.
        const QString text =
            number <= 9 ? QString("&%1 %2").arg(number).arg(title) : QString("%1 %2").arg(number).arg(title);
        QAction* action = m_window_menu->addAction(text);
        action->setObjectName(QString("window_%1").arg(number));
        action->setCheckable(true);
        action->setChecked(window == m_mdi->activeSubWindow());
        // A QPointer turns null when the subwindow is destroyed, so a window closed between
        // opening the menu and clicking the entry is skipped.
        QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target != nullptr) m_mdi->setActiveSubWindow(target);
        });
        m_window_list.push_back(action);
    }
}

// Returns null for an id that has no registered entry, for example a palette size when there was
// no View menu.
QAction* CMainFrame::FrameAction(int id) const {
    const auto it = m_frame_actions.find(id);
    return it != m_frame_actions.end() ? it->second : nullptr;
}

// The id is tried in three stages: a bar toggle from the Window menu, then a palette size, then
// the remaining commands; each of the first two returns once it has handled the id.
void CMainFrame::RunFrameCommand(int id) {
    detached_palettes& detached = m_palettes->Detached();
    for (const qv::app::window_menu_item& item : qv::app::window_menu_items()) {
        if (item.id != id || !item.bar) continue;
        QDockWidget* dock = Bar(*item.bar);
        // Toggles the bar: a hidden bar is shown and a shown one is hidden.
        dock->setVisible(dock->isHidden());
        UpdateFrameCommandStates();
        return;
    }
    for (const qv::app::palette_size_item& item : qv::app::palette_size_items()) {
        if (item.id != id) continue;
        // Entries flagged window scale only the detached palettes; the others scale the main
        // palettes and both length bars together.
        if (item.window) {
            detached.ChangeScale(item.percent);
        } else {
            const int was = m_palettes->Scale();
            // The size is remembered only in the normal state, so a maximized or full-screen
            // geometry is never stored as the size for a scale.
            if (windowState() == Qt::WindowNoState) m_size_at_scale[was] = size();
            m_palettes->SetScale(item.percent);
            m_nudge_bar->SetScale(item.percent);
            m_size_bar->SetScale(item.percent);
            FitLengthBars(true);
            // Back at a size it had before, the window takes the size it had then: larger bars may
            // have made it grow, and it does not stay grown once they are small again.
            const auto before = m_size_at_scale.find(item.percent);
            // The size is restored only when shrinking, for a scale seen before, and in the normal
            // state. For example, at 100 percent the frame is 800x600, at 150 it grows, and back
            // at 100 it returns to 800x600, or to minimumSizeHint if that is larger.
            if (item.percent < was && before != m_size_at_scale.end() && windowState() == Qt::WindowNoState) {
                resize(before->second.expandedTo(minimumSizeHint()));
            }
            // Once the frame has laid itself out at its size, the bars take theirs within it.
            QTimer::singleShot(0, this, [this] { FitLengthBars(false); });
        }
        update();
        UpdateFrameCommandStates();
        return;
    }
    switch (id) {
        case frame_cmd::reset_bar_locations:
            OnResetBarLocations();
            break;
        case frame_cmd::hide_detached_palettes:
            // Each detached-palette command runs only while its own Enabled test allows it, the
            // same test that greys out its menu entry.
            if (detached.HideEnabled()) detached.ToggleHidden();
            break;
        case frame_cmd::close_detached_palettes:
            if (detached.CloseEnabled()) detached.CloseAll();
            break;
        case frame_cmd::status_bar:
            statusBar()->setVisible(statusBar()->isHidden());
            break;
        case frame_cmd::tab_bar:
            m_tab_bar->setVisible(m_tab_bar->isHidden());
            break;
        default:
            break;
    }
    UpdateFrameCommandStates();
}

// Returns early until the palettes exist. Each entry is re-enabled and made checkable or not on
// every call, and its check mark is set only when checkable.
void CMainFrame::UpdateFrameCommandStates() {
    if (m_palettes == nullptr) return;
    const detached_palettes& detached = m_palettes->Detached();
    auto set = [this](int id, bool enabled, bool checkable, bool checked) {
        QAction* action = FrameAction(id);
        if (action == nullptr) return;
        action->setEnabled(enabled);
        action->setCheckable(checkable);
        if (checkable) action->setChecked(checked);
    };
    for (const qv::app::window_menu_item& item : qv::app::window_menu_items()) {
        if (item.bar) set(item.id, true, true, !Bar(*item.bar)->isHidden());
    }
    set(frame_cmd::status_bar, true, true, !statusBar()->isHidden());
    set(frame_cmd::reset_bar_locations, true, false, false);
    set(frame_cmd::hide_detached_palettes, detached.HideEnabled(), true, detached.HiddenFlag());
    set(frame_cmd::close_detached_palettes, detached.CloseEnabled(), false, false);
    for (const qv::app::palette_size_item& item : qv::app::palette_size_items()) {
        // The main and detached palettes each have their own scale, so within each group only the
        // entry whose percent matches that scale is checked.
        const int scale = item.window ? detached.Scale() : m_palettes->Scale();
        set(item.id, true, true, scale == item.percent);
    }
}

void CMainFrame::OnResetBarLocations() {
    // Floating bars come back to where a first start puts them; docked ones stay docked.
    for (const qv::app::bar_reset_position& p : qv::app::bar_reset_positions()) {
        QDockWidget* dock = Bar(p.bar);
        // These bars are only redocked if they float; a bar already docked stays where it is,
        // whatever its area.
        if (qv::app::frame_bar_docks_beside(p.bar)) {
            // A first start docks these on the right.
            if (dock->isFloating()) {
                dock->setFloating(false);
                addDockWidget(Qt::RightDockWidgetArea, dock);
            }
            continue;
        }
        // Some entries apply only to a floating bar and leave a docked one alone.
        if (p.only_while_floating && !dock->isFloating()) continue;
        // Visibility is read before the bar is floated and moved, and put back afterwards, so a
        // reset neither shows a hidden bar nor hides a shown one.
        const bool shown = !dock->isHidden();
        dock->setFloating(true);
        dock->move(p.x, p.y);
        dock->setVisible(shown);
    }
}

// ------------------------------------------------------------------------- style and status bars

void CMainFrame::CreateLengthBars() {
    // Each bar asks for the document through a callback at the moment it needs it, so it follows
    // the active equation without being re-pointed when the view changes.
    m_nudge_bar = new CNudgeDialogBar;
    m_size_bar = new CSizeInfoDialogBar;
    m_nudge_bar->document = [this] { return ActiveDocument(); };
    m_size_bar->document = [this] { return ActiveDocument(); };
    // A nudge moves the selection: the view shows it, the size bar measures it anew.
    m_nudge_bar->changed = [this] {
        if (CQuorvelixView* view = ActiveView()) view->update();
        UpdateCommandStates();
    };
    // Each bar is wrapped in a dock titled with its caption and stored in m_bars at its frame_bar
    // value.
    const std::pair<frame_bar, QWidget*> bars[] = {{frame_bar::nudge, m_nudge_bar}, {frame_bar::size, m_size_bar}};
    for (const auto& [bar, inside] : bars) {
        auto* dock = new QDockWidget(tr(qv::app::frame_bar_keys_of(bar).caption), this);
        dock->setWidget(inside);
        m_bars[static_cast<std::size_t>(bar)] = dock;
    }
}

// Called with true when the palette scale changes, and again with false once the frame has laid
// itself out.
void CMainFrame::FitLengthBars(bool floating_too) {
    // The bars take their new size, smaller as well as larger: a docked bar keeps the room the dock
    // gave it unless asked, a floating one its window's size.
    QList<QDockWidget*> docked;
    QList<int> heights;
    for (const frame_bar bar : {frame_bar::nudge, frame_bar::size}) {
        QDockWidget* dock = Bar(bar);
        if (dock == nullptr || dock->widget() == nullptr) continue;
        // The contents are resized and their layout activated first, so that the sizeHint read
        // below already reflects the new scale.
        dock->widget()->adjustSize();
        dock->widget()->updateGeometry();
        if (dock->layout() != nullptr) dock->layout()->activate();
        if (dock->isFloating()) {
            if (floating_too) dock->resize(dock->sizeHint());
            continue;
        }
        docked.push_back(dock);
        // The heights list runs parallel to docked, as resizeDocks requires.
        heights.push_back(dock->sizeHint().height());
    }
    // The frame's own layout takes the bars' new sizes (and least sizes) before it places them.
    if (layout() != nullptr) layout()->activate();
    if (!docked.isEmpty()) resizeDocks(docked, heights, Qt::Vertical);
    // The bars beside the equations share one width on their side: that of the widest at the
    // palettes' size, as at a first start. Left alone, the room stayed as wide as larger palettes had
    // made it.
    for (const Qt::DockWidgetArea side : {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea}) {
        QList<QDockWidget*> beside;
        int width = 0;
        // Walks every frame bar by casting each index from 0 to k_frame_bar_count − 1 to
        // frame_bar.
        for (std::size_t i = 0; i < qv::app::k_frame_bar_count; ++i) {
            const auto bar = static_cast<frame_bar>(i);
            if (!qv::app::frame_bar_docks_beside(bar)) continue;
            QDockWidget* dock = Bar(bar);
            // Floating, hidden or missing bars, and bars on the other side, do not count toward
            // the shared width.
            if (dock == nullptr || dock->isFloating() || dock->isHidden() || dockWidgetArea(dock) != side) continue;
            beside.push_back(dock);
            width = std::max(width, dock->sizeHint().width());
        }
        // Every bar on that side gets the widest hint; for example, hints of 180 and 220 make both
        // bars 220 wide.
        if (!beside.isEmpty()) resizeDocks(beside, QList<int>(beside.size(), width), Qt::Horizontal);
    }
}

// Both bars are told, even when no equation is active and the document is null.
void CMainFrame::UpdateLengthBars() {
    if (m_nudge_bar == nullptr || m_size_bar == nullptr) return;
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    m_nudge_bar->UpdateFromDocument(doc);
    m_size_bar->UpdateFromDocument(doc);
}

// Null when no view is active.
qv::app::CQuorvelixDoc* CMainFrame::ActiveDocument() const {
    CQuorvelixView* view = ActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

void CMainFrame::FocusView() {
    if (CQuorvelixView* view = ActiveView()) view->setFocus();
}

// QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so UpdateStyleBar
// setting the boxes never runs these handlers.
void CMainFrame::ConnectStyleBar() {
    CEditBar* bar = m_edit_bar;
    connect(bar->StyleBox(), &QComboBox::activated, this, &CMainFrame::OnStyleBoxChange);
    connect(bar->FontBox(), &QComboBox::activated, this, &CMainFrame::OnFontBoxChange);
    connect(bar->SizeBox(), &QComboBox::activated, this, &CMainFrame::OnSizeBoxChange);
    bar->SizeBox()->dropped_down = [this] { OnSizeBoxDropDown(); };
    // Enter on the size box is caught only when the box is editable and so has a line edit.
    if (QLineEdit* edit = bar->SizeBox()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &CMainFrame::OnSizeBoxEnter);
    // Opening the style-set box fills it with the sets on disk; closing it applies the choice.
    bar->StyleSetBox()->dropped_down = [this] { OnStyleSetDropDown(); };
    bar->StyleSetBox()->closed_up = [this] { OnStyleSetCloseUp(); };
}

void CMainFrame::UpdateStyleBar() {
    if (m_edit_bar == nullptr) return;
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    // With no document the bar keeps showing whatever it showed last.
    if (doc == nullptr) return;
    // The single window shows the typing attributes as they stand.
    const qv::app::style_bar_values v = qv::app::style_bar_values_of(*doc, m_kind == frame_kind::single_window);
    // The style name and style entry are optional and change the bar only when present.
    if (v.style_code) ShowStyleName(*v.style_code);
    if (v.style_box_entry) m_edit_bar->StyleBox()->setCurrentIndex(*v.style_box_entry);
    ShowPointSize(v.point_size);
    // The program's own faces are not in the list: their style names them.
    SelectFontName(v.font_text, !qv::app::is_program_face(v.font_name));
    if (CQuorvelixView* view = ActiveView()) ShowZoom(view->Zoom());
}

// In the multiple-document frame the keyboard goes back to the equation after a zoom is picked.
void CMainFrame::SetZoomCombo(int percent) {
    ShowZoom(percent);
    if (m_kind == frame_kind::multiple_documents) FocusView();
}

void CMainFrame::ShowStyleName(int code) {
    // A code with no pane text leaves the pane unchanged.
    if (const char* text = qv::app::style_pane_text(code)) m_style_pane->setText(QString::fromUtf8(text).trimmed());
}

void CMainFrame::SelectFontName(const std::string& name, bool listed) {
    // An empty name becomes two spaces, so the search below looks for that text; trimmed, it
    // leaves an empty placeholder.
    const QString wanted = QString::fromStdString(name.empty() ? std::string("  ") : name);
    QComboBox* box = m_edit_bar->FontBox();
    // The first entry whose text starts with the name, ignoring case, is chosen; for example
    // "times" selects "Times New Roman" if that entry comes first. When listed is false, no search
    // is made.
    for (int i = 0; listed && i < box->count(); ++i) {
        if (box->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // A font this system does not have (or the style that brings the program's own) is named, in
    // the box's own colour, but no other font's entry is selected for it.
    QPalette palette = box->palette();
    // The placeholder is given the normal text colour, so the unlisted name does not look greyed
    // out.
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    box->setPalette(palette);
    box->setPlaceholderText(wanted.trimmed());
    // Index −1 clears the selection, and that is what lets the placeholder show.
    box->setCurrentIndex(-1);
    // A box that takes typing shows the name as its text.
    if (box->isEditable()) box->setEditText(wanted.trimmed());
}

void CMainFrame::ShowPointSize(float points) {
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) return;
    QComboBox* box = m_edit_bar->SizeBox();
    const QString text = QString::fromStdString(
        qv::app::point_size_text(points, doc->size_unit, doc->base_size_pt(), m_kind == frame_kind::single_window));
    // Empty text selects nothing; otherwise the first entry starting with the text is chosen, and
    // the edit text is then set to the exact text so a longer entry does not replace it.
    const int entry = text.isEmpty() ? -1 : box->findText(text, Qt::MatchStartsWith);
    box->setCurrentIndex(entry);
    box->setEditText(text);
}

void CMainFrame::OnStyleBoxChange(int index) {
    CQuorvelixView* view = ActiveView();
    if (view == nullptr || view->GetDocument() == nullptr) return;
    // The box index is turned into a style command, which runs on the active view.
    view->RunCommand(qv::app::style_box_command(index));
    FocusView();
    UpdateCommandStates();
}

void CMainFrame::OnFontBoxChange(int index) {
    // The name is read from the chosen entry before focus moves, then applied to the active
    // document.
    const QString name = m_edit_bar->FontBox()->itemText(index);
    FocusView();
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) return;
    qv::app::ApplyFontName(*doc, name.toStdString());
    UpdateCommandStates();
}

void CMainFrame::OnSizeBoxDropDown() {
    QComboBox* box = m_edit_bar->SizeBox();
    // The list is rebuilt on each drop-down in the document's size unit; with no document it holds
    // a single blank entry.
    box->clear();
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) {
        box->addItem(" ");
        return;
    }
    for (const std::string& entry : qv::app::size_box_entries(doc->size_unit))
        box->addItem(QString::fromStdString(entry));
    // The typing attributes are refreshed first, so the size shown is the one that will be used
    // for typing.
    doc->update_typing_attributes();
    ShowPointSize(doc->typing_point_size);
}

void CMainFrame::OnSizeBoxChange(int index) {
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) return;
    const int unit = doc->size_unit;
    // The entry's value is in the document's unit and is turned into points through cunit before
    // being applied.
    const float points = cunit(unit, qv::app::size_box_value(index, unit)).to_points(0.0f);
    qv::app::ApplyPointSize(*doc, points, false);
    FocusView();
    UpdateCommandStates();
}

void CMainFrame::OnSizeBoxEnter() {
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) return;
    const std::string text = m_edit_bar->SizeBox()->currentText().toStdString();
    // Typed text is parsed as a length in the document's size unit, then turned into points like a
    // list choice.
    const auto value = static_cast<float>(qv::app::parse_length_text(text));
    const float points = cunit(doc->size_unit, value).to_points(0.0f);
    qv::app::ApplyPointSize(*doc, points, false);
    FocusView();
    UpdateCommandStates();
}

void CMainFrame::OnStyleSetDropDown() {
    std::string folder;
    // Without a style-set folder the list is left as it was.
    if (!qv::platform::get_stylesets_folder(folder)) return;
    QComboBox* box = m_edit_bar->StyleSetBox();
    // The first k_style_set_entries.size() entries are fixed; everything after them is the
    // folder's sets and is listed again on each open.
    const int fixed = static_cast<int>(qv::app::k_style_set_entries.size());
    while (box->count() > fixed) box->removeItem(fixed);
    for (const std::string& name : qv::app::list_style_sets(folder)) box->addItem(QString::fromStdString(name));
}

void CMainFrame::OnStyleSetCloseUp() {
    // The choice is applied before the listed sets are removed, while currentText still names the
    // chosen set.
    ApplyStyleSetEntry();
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder)) return;
    QComboBox* box = m_edit_bar->StyleSetBox();
    const int fixed = static_cast<int>(qv::app::k_style_set_entries.size());
    const int chosen = box->currentIndex();
    while (box->count() > fixed) box->removeItem(fixed);
    // A chosen named set no longer has an entry once the list is trimmed, so the box goes back to
    // the first entry.
    if (chosen >= fixed) box->setCurrentIndex(0);
}

void CMainFrame::ApplyStyleSetEntry() {
    CQuorvelixView* view = ActiveView();
    qv::app::CQuorvelixDoc* doc = ActiveDocument();
    if (doc == nullptr) return;
    QComboBox* box = m_edit_bar->StyleSetBox();
    const int index = box->currentIndex();
    const QString text = box->currentText();
    const auto& fixed = qv::app::k_style_set_entries;
    // Nothing is applied for the first entry, for no selection, or for text equal to the first
    // fixed entry.
    if (index <= 0 || text == fixed[0]) return;
    // The fifth fixed entry does nothing except put the box back to the first entry.
    if (text == fixed[4]) {
        box->setCurrentIndex(0);
        return;
    }
    // The dialog entry opens the style-set command on the view and resets the box.
    if (index == qv::app::k_style_set_dialog_entry) {
        view->RunCommand(qv::app::cmd::style_set);
        box->setCurrentIndex(0);
        return;
    }
    // The third fixed entry loads the built-in defaults and refreshes the view.
    if (text == fixed[2]) {
        doc->set_builtin_defaults();
        view->RunCommand(qv::app::cmd::refresh);
    } else {
        // "Default Setting" stays shown; a named set is applied once and the box goes back to the user's own.
        std::string folder;
        if (qv::platform::get_stylesets_folder(folder)) {
            // The second fixed entry reads the default settings file in the style-set folder; any
            // other text names a set file in that folder.
            const std::filesystem::path file = text == fixed[1]
                                                   ? std::filesystem::path(folder) / ceqn_default_settings_file
                                                   : qv::app::style_set_file(folder, text.toStdString());
            std::string problem;
            // On success the view is refreshed; on failure the reason apply_style_set_file gave is
            // shown in a warning box.
            if (qv::app::apply_style_set_file(*doc, file, &problem))
                view->RunCommand(qv::app::cmd::refresh);
            else
                qv::platform::message_box(problem, "StyleSet", qv::platform::message_buttons::ok,
                                          qv::platform::message_icon::warning);
        }
        // Only the second fixed entry stays shown; any other choice goes back to the first entry.
        if (text != fixed[1]) box->setCurrentIndex(0);
    }
    // The command states are refreshed whether or not the file could be applied.
    UpdateCommandStates();
}

}  // namespace qv::ui
