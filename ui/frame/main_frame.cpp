#include "ui/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "app/clips/clip_files.h"
#include "app/commands/frame_commands.h"
#include "app/commands/keymap.h"
#include "app/commands/menu_layout.h"
#include "app/commands/style_bar.h"
#include "app/commands/view_commands.h"
#include "app/shell/help_pages.h"
#include "app/shell/recent_files.h"
#include "core/model/ceqn_scale.h"
#include "ui/bars/clips_bar.h"
#include "ui/bars/color_list_bar.h"
#include "ui/bars/nudge_bar.h"
#include "ui/bars/size_bar.h"
#include "ui/dialogs/convert_dialog.h"
#include "ui/dialogs/tips_dialog.h"
#include "ui/palettes/palette_bars.h"
#include "ui/platform/first_frame.h"

namespace qv::ui {

namespace {

using qv::app::frame_bar;
using qv::app::frame_bar_keys_of;

constexpr int k_tip_of_the_day_command = 32903;
// The main tool bar's buttons that show and hide windows, after the document's commands.
constexpr qv::app::toolbar_tip k_window_buttons[] = {
    {qv::app::frame_cmd::clips_window, "Show/Hide Clips window"},
    {qv::app::frame_cmd::user_item_bar, "Show/Hide User defined toolbar"},
    {qv::app::frame_cmd::color_window, "Show/Hide Color window"},
    {qv::app::frame_cmd::nudge_window, "Show/Hide Nudge window"},
    {qv::app::frame_cmd::hide_detached_palettes, "Show/Hide All detached floating Palette windows"},
};
// Status bar panes: the style name, the zoom box and the third pane.
constexpr int k_style_pane_width = 100;
constexpr int k_zoom_pane_width = 55;
constexpr int k_zoom_box_points = 8;
constexpr int k_third_pane_width = 55;

// The creation sizes of the bars (pixels); the palettes inside them come with the palette windows, and
// the colour window makes itself its own size.
struct bar_size {
    frame_bar bar;
    int width, height;
};
constexpr bar_size k_bar_sizes[] = {
    {frame_bar::size, 200, 60},   {frame_bar::nudge, 120, 60},     {frame_bar::template_bar, 560, 44},
    {frame_bar::symbol, 560, 44}, {frame_bar::user_item, 560, 60},
};
constexpr int k_tab_bar_width = 600;
// The least size a bar beside the equations takes from the frame.
constexpr int k_beside_least_side = 40;
constexpr int k_tab_bar_height = 75;
// The least size of a document window.
constexpr int k_child_least_width = 320;
constexpr int k_child_least_height = 200;
// Room a new window leaves right of and below its equation, so that the equation does not touch
// the window's edge.
constexpr int k_child_fit_room = 32;
// The clips bar's least size: its palette's 165 pixels.
constexpr int k_clips_least_side = 165;

// Where floating windows may stand: the desktop less a strip on the right and at the bottom, so
// that a bar saved on a screen that is gone comes back where it can be reached.
QRect screen_limits() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    return QRect(QPoint(desktop.left(), desktop.top() + 5),
                 QPoint(desktop.left() + desktop.width() - 50, desktop.top() + desktop.height() - 75));
}

bool docks(frame_bar bar) { return !frame_bar_keys_of(bar).floating_key.empty(); }
// The bars beside the equations stand one under the other in this order.
constexpr frame_bar k_beside_order[] = {frame_bar::nudge, frame_bar::size, frame_bar::color};

}  // namespace

QPoint clamp_to_screen(int x, int y) {
    const QRect limits = screen_limits();
    return {std::clamp(x, limits.left(), std::max(limits.left(), limits.right())),
            std::clamp(y, limits.top(), std::max(limits.top(), limits.bottom()))};
}

CMainFrame::CMainFrame(qv::platform::profile_store& store, bool host_mode, main_frame_hooks hooks, QWidget* parent,
                       frame_kind kind)
    : QMainWindow(parent), m_store(store), m_hooks(std::move(hooks)), m_kind(kind), m_mdi(new QMdiArea) {
    if (m_kind == frame_kind::single_window) host_mode = false;
    setObjectName("CMainFrame");
    setWindowTitle(host_mode                             ? k_host_main_frame_title
                   : m_kind == frame_kind::single_window ? k_plugin_frame_title
                                                         : k_main_frame_title);
    setCentralWidget(m_mdi);
    m_mdi->setViewMode(QMdiArea::SubWindowView);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* file_new = file->addAction(tr("&New"), QKeySequence::New, this, [this] {
        if (m_hooks.file_new) m_hooks.file_new();
    });
    // Ctrl+Shift+N opens a new window as Ctrl+N does.
    file_new->setShortcuts({QKeySequence::New, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    QAction* file_open = file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        if (m_hooks.file_open) m_hooks.file_open();
    });
    // Ctrl+W on every desktop (the platform's own list may name Ctrl+F4 alone).
    file->addAction(tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), m_mdi, &QMdiArea::closeActiveSubWindow);
    // Each window asks its own save question; a Cancel stops the closing there.
    QAction* close_all = file->addAction(tr("C&lose All"), this, [this] {
        if (m_hooks.close_all_documents) m_hooks.close_all_documents(false);
    });
    close_all->setObjectName("CloseAll");
    // Many files into another format at once, with a log; not in the frame that edits one equation
    // for another program.
    QAction* file_convert = file->addAction(tr("Con&vert..."), this, [this] { run_convert_dialog(this, &m_store); });
    file_convert->setObjectName("FileConvert");
    file_convert->setEnabled(m_kind == frame_kind::multiple_documents);
    QAction* file_end = file->addSeparator();
    QAction* options =
        file->addAction(tr("Import/Export Options..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this, [this] {
            if (m_hooks.import_export_options) m_hooks.import_export_options();
        });
    options->setObjectName("ImportExportOptions");
    file->addSeparator();
    m_file_menu = file;
    m_recent_end = file->addSeparator();
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* window = new QMenu(tr("&Window"), this);
    BuildDocumentMenus(file, file_end);
    menuBar()->addMenu(window);
    if (m_kind == frame_kind::multiple_documents) {
        window->addAction(tr("&Cascade"), m_mdi, &QMdiArea::cascadeSubWindows);
        window->addAction(tr("&Tile"), m_mdi, &QMdiArea::tileSubWindows);
    }
    BuildFrameMenus(window);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName("HelpMenu");
    // Our own pages, shipped with the program and opened in the desktop's browser.
    for (const qv::app::help_page& page : qv::app::help_pages()) {
        const int id = page.id;
        help->addAction(tr(page.label), this,
                        [this, id] {
                            if (m_hooks.help_page) m_hooks.help_page(id);
                        })
            ->setObjectName(QString("help_page_%1").arg(id));
    }
    help->addSeparator();
    help->addAction(tr("Check for Update..."), this,
                    [this] {
                        if (m_hooks.check_update) m_hooks.check_update();
                    })
        ->setObjectName("CheckForUpdate");
    help->addSeparator();
    help->addAction(tr("&About Quorvelix..."), this,
                    [this] {
                        if (m_hooks.about) m_hooks.about();
                    })
        ->setObjectName("About");
    help->addSeparator();
    QAction* tips = help->addAction(tr("Ti&p of the day..."), this, &CMainFrame::OnTipOfTheDay);
    tips->setObjectName(QString("frame_command_%1").arg(k_tip_of_the_day_command));
    // The frame that edits one equation for another program offers no tips.
    tips->setEnabled(m_kind == frame_kind::multiple_documents);

    // The main tool bar sits in a bar like the others, so that it floats and docks as they do.
    auto* tools = new CEditBar;
    m_edit_bar = tools;
    tools->setWindowTitle(tr("Main Toolbar"));
    tools->setObjectName("MainToolbar");
    file_open->setIcon(edit_bar_icon(k_open_file_button));
    file_open->setToolTip(tr("Open File"));
    file_open->setObjectName("OpenFile");
    file_new->setObjectName("NewFile");
    tools->addAction(file_open);
    // The Open button's arrow lists the recent files.
    m_recent_menu = new QMenu(tr("Recent File"), this);
    m_recent_menu->setObjectName("RecentFiles");
    if (auto* open_button = qobject_cast<QToolButton*>(tools->widgetForAction(file_open))) {
        open_button->setMenu(m_recent_menu);
        open_button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    SetRecentFiles({});
    AddCommandButtons(tools);
    tools->AddBoxes();
    m_bars[static_cast<std::size_t>(frame_bar::edit)] = new QDockWidget(tr("Main Toolbar"), this);
    Bar(frame_bar::edit)->setWidget(tools);

    m_style_pane = new QLabel;
    m_style_pane->setMinimumWidth(k_style_pane_width);
    statusBar()->addWidget(m_style_pane);
    auto* zoom = new CStatusCombo;
    QFont zoom_font(QStringLiteral("Sans Serif"));
    zoom_font.setPointSize(k_zoom_box_points);
    zoom->setFont(zoom_font);
    m_zoom_box = zoom;
    m_zoom_box->setObjectName("ZoomBox");
    for (const char* entry : k_zoom_entries) m_zoom_box->addItem(entry);
    m_zoom_box->setCurrentIndex(k_zoom_entry_selected);
    m_zoom_box->setMinimumWidth(k_zoom_pane_width);
    statusBar()->addPermanentWidget(m_zoom_box);
    auto* third = new QLabel;
    third->setMinimumWidth(k_third_pane_width);
    statusBar()->addPermanentWidget(third);

    CreateLengthBars();
    CreateBars();
    m_palettes = std::make_unique<palette_bars>(*this, m_store);
    // The nudge and size bars grow with the palettes.
    m_nudge_bar->SetScale(m_palettes->Scale());
    m_size_bar->SetScale(m_palettes->Scale());
    m_restored = qv::app::read_frame_bars(m_store);
    RestoreBarState(m_restored);
    m_palettes->Detached().Restore();
    ConnectStyleBar();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
    connect(m_zoom_box, &QComboBox::activated, this, [this](int index) {
        CQuorvelixView* view = ActiveView();
        const std::optional<int> rate = ceqn_parse_zoom(m_zoom_box->itemText(index).remove('%').toStdString());
        if (view == nullptr || view->GetDocument() == nullptr || !rate) return;
        qv::app::command_context context{*view->GetDocument(), view->Services()};
        qv::app::set_zoom(context, *rate);
        UpdateCommandStates();
    });
    // A menu closed with Escape leaves the menu bar holding the keyboard, where the next letter
    // would open another menu: once no menu is open any more, the keys belong to the equation again.
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            connect(menu, &QMenu::aboutToHide, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    if (QApplication::activePopupWidget() != nullptr || !menuBar()->hasFocus()) return;
                    // Escape is how the menu bar itself lets go of the keyboard.
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(menuBar(), &escape);
                    FocusView();
                });
            });
        }
    }
    UpdateCommandStates();
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    if (m_file_menu == nullptr || m_recent_menu == nullptr) return;
    for (QAction* item : m_recent_items) {
        m_file_menu->removeAction(item);
        item->deleteLater();
    }
    m_recent_items.clear();
    m_recent_menu->clear();
    // The frame that edits one equation for another program opens no files.
    if (m_kind != frame_kind::multiple_documents) return;
    const auto add = [this](const QString& text, const std::string* path) {
        QAction* item = new QAction(text, m_file_menu);
        if (path == nullptr) {
            item->setEnabled(false);
        } else {
            connect(item, &QAction::triggered, this, [this, chosen = *path] {
                if (m_hooks.open_recent) m_hooks.open_recent(chosen);
            });
        }
        m_file_menu->insertAction(m_recent_end, item);
        m_recent_menu->addAction(item);
        m_recent_items.push_back(item);
    };
    if (paths.empty()) add(tr(qv::app::k_recent_files_empty_text), nullptr);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        add(QString::fromStdString(qv::app::recent_files::menu_text(i, paths[i])), &paths[i]);
    }
}

CMainFrame::~CMainFrame() {
    if (get_clips_bar() == m_clips_bar) {
        set_clips_bar(nullptr);
        qv::app::set_clip_receiver(nullptr);
    }
    // The windows inside outlive the frame's members for a moment: they must not call back.
    QObject::disconnect(m_mdi, nullptr, this, nullptr);
    for (CFlatComboBox* box : {m_edit_bar->SizeBox(), m_edit_bar->StyleSetBox()}) {
        box->dropped_down = nullptr;
        box->closed_up = nullptr;
    }
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window); child != nullptr && child->View() != nullptr) {
            child->View()->commands_changed = nullptr;
            child->View()->zoom_shown = nullptr;
            child->View()->wheel_offered = nullptr;
        }
    }
}

void CMainFrame::CreateBars() {
    const qv::app::frame_bars_state stored = qv::app::read_frame_bars(m_store);
    for (std::size_t i = 0; i < qv::app::k_frame_bar_count; ++i) {
        const auto bar = static_cast<frame_bar>(i);
        if (m_bars[i] == nullptr) {
            m_bars[i] = new QDockWidget(tr(frame_bar_keys_of(bar).caption), this);
            QWidget* inside = nullptr;
            if (bar == frame_bar::color) {
                m_color_bar =
                    new CColorListDialogBar([this] { return ActiveDocument(); }, [this] { UpdateCommandStates(); });
                // Docked beside the equations the bar keeps its own size while the frame has room,
                // and scrolls rather than holding the frame larger when the frame is made small.
                auto* scroller = new QScrollArea;
                scroller->setObjectName("ColorBarScroller");
                scroller->setFrameShape(QFrame::NoFrame);
                scroller->setWidget(m_color_bar);
                scroller->setMinimumSize(k_beside_least_side, k_beside_least_side);
                inside = scroller;
            } else if (bar == frame_bar::clips) {
                m_clips_bar = new CMacroItemDialogBar;
                set_clips_bar(m_clips_bar);
                qv::app::set_clip_receiver([this](const std::string& qvf) {
                    if (m_clips_bar == nullptr) return;
                    Bar(frame_bar::clips)->show();
                    m_clips_bar->Palette()->AddClip(qvf);
                });
                inside = m_clips_bar;
            } else {
                inside = new QWidget;
            }
            for (const auto& s : k_bar_sizes) {
                if (s.bar == bar) inside->setFixedSize(s.width, s.height);
            }
            if (bar == frame_bar::clips) {
                inside->setMinimumSize(k_clips_least_side, k_clips_least_side);
                inside->resize(std::max(stored.clips_width, k_clips_least_side),
                               std::max(stored.clips_height, k_clips_least_side));
            }
            m_bars[i]->setWidget(inside);
        }
        m_bars[i]->setObjectName(frame_bar_keys_of(bar).caption);
        if (qv::app::frame_bar_docks_beside(bar)) {
            m_bars[i]->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
            m_bars[i]->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                   QDockWidget::DockWidgetFloatable);
            // Floated by its button, a bar left the room beside the equations at the size it had there
            // (the colour window 618 by 103 pixels, cut, at palette size 200): it takes its own, whole
            // on the screen. One the mouse holds (dragged out) goes where the mouse takes it.
            QDockWidget* dock = m_bars[i];
            connect(dock, &QDockWidget::topLevelChanged, this, [dock](bool floating) {
                if (!floating || QGuiApplication::mouseButtons() != Qt::NoButton) return;
                dock->adjustSize();
                PlaceWholeOnScreen(*dock, dock->frameGeometry().topLeft());
            });
        } else if (docks(bar)) {
            m_bars[i]->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
            m_bars[i]->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                   QDockWidget::DockWidgetFloatable);
        } else {
            m_bars[i]->setAllowedAreas(Qt::NoDockWidgetArea);
            m_bars[i]->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                   QDockWidget::DockWidgetFloatable);
        }
    }
    m_tab_bar = new QDockWidget(tr("Tab"), this);
    m_tab_bar->setObjectName("Tab");
    auto* tab_inside = new QWidget;
    tab_inside->setFixedSize(k_tab_bar_width, k_tab_bar_height);
    m_tab_bar->setWidget(tab_inside);
    m_tab_bar->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    m_tab_bar->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
}

void CMainFrame::RestoreBarState(const qv::app::frame_bars_state& state) {
    // Docked bars stand one under the other on their side, the main tool bar first.
    const frame_bar docking_order[] = {frame_bar::edit, frame_bar::template_bar, frame_bar::symbol,
                                       frame_bar::user_item};
    QDockWidget* last_top = nullptr;
    QDockWidget* last_bottom = nullptr;
    for (frame_bar bar : docking_order) {
        QDockWidget* dock = Bar(bar);
        const bool bottom = state[bar].side == qv::app::k_dock_side_bottom;
        QDockWidget*& last = bottom ? last_bottom : last_top;
        if (last == nullptr) {
            addDockWidget(bottom ? Qt::BottomDockWidgetArea : Qt::TopDockWidgetArea, dock);
        } else {
            splitDockWidget(last, dock, Qt::Vertical);
        }
        last = dock;
    }
    // The colour, size and nudge bars stand on the right, beside the equations, clear of the tool bars.
    QDockWidget* last_beside = nullptr;
    for (frame_bar bar : k_beside_order) {
        QDockWidget* dock = Bar(bar);
        if (last_beside == nullptr) {
            addDockWidget(Qt::RightDockWidgetArea, dock);
        } else {
            splitDockWidget(last_beside, dock, Qt::Vertical);
        }
        last_beside = dock;
    }
    addDockWidget(Qt::TopDockWidgetArea, m_tab_bar);
    m_tab_bar->hide();
    for (std::size_t i = 0; i < qv::app::k_frame_bar_count; ++i) {
        const auto bar = static_cast<frame_bar>(i);
        QDockWidget* dock = m_bars[i];
        const qv::app::frame_bar_state& s = state[bar];
        if (!docks(bar)) addDockWidget(Qt::RightDockWidgetArea, dock);
        if (s.floating) {
            dock->setFloating(true);
            dock->adjustSize();
            PlaceWholeOnScreen(*dock, clamp_to_screen(s.x, s.y));
        }
        dock->setVisible(s.shown && qv::app::frame_bar_has_contents(bar));
        // Nor does the frame's own list of bars offer an empty one.
        dock->toggleViewAction()->setVisible(qv::app::frame_bar_has_contents(bar));
    }
}

void CMainFrame::PlaceWholeOnScreen(QWidget& window, QPoint at) {
    // A bar stored low on the screen (its corner within reach, as clamp_to_screen keeps it) would
    // hang below the screen's foot: it moves up, at its own size, to stand whole on the screen.
    const QScreen* place = QGuiApplication::screenAt(at);
    if (place == nullptr) place = QGuiApplication::primaryScreen();
    const QSize size = window.frameGeometry().size();
    if (place == nullptr) {
        window.move(at);
        return;
    }
    const QRect area = place->availableGeometry();
    const qv::app::frame_rect fitted =
        qv::app::fit_within({at.x(), at.y(), at.x() + size.width(), at.y() + size.height()},
                            {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    // Larger than the screen only where the screen is smaller than the bar.
    if (fitted.width() != size.width() || fitted.height() != size.height())
        window.resize(window.size() - size + QSize(fitted.width(), fitted.height()));
    window.move(fitted.left, fitted.top);
}

qv::app::frame_bars_state CMainFrame::BarState() const {
    qv::app::frame_bars_state state = m_restored;
    for (std::size_t i = 0; i < qv::app::k_frame_bar_count; ++i) {
        const auto bar = static_cast<frame_bar>(i);
        // A bar kept hidden for want of contents keeps what was stored for it.
        if (!qv::app::frame_bar_has_contents(bar)) continue;
        const QDockWidget* dock = m_bars[i];
        qv::app::frame_bar_state& s = state[bar];
        s.floating = dock->isFloating();
        const QPoint at = s.floating ? dock->frameGeometry().topLeft() : dock->mapToGlobal(QPoint(0, 0));
        s.x = at.x();
        s.y = at.y();
        s.shown = !dock->isHidden();
        if (!s.floating && docks(bar)) {
            s.side = dockWidgetArea(const_cast<QDockWidget*>(dock)) == Qt::BottomDockWidgetArea
                         ? qv::app::k_dock_side_bottom
                         : qv::app::k_dock_side_top;
        }
    }
    const QWidget* clips = Bar(frame_bar::clips);
    state.clips_width = clips->width();
    state.clips_height = clips->height();
    return state;
}

qv::app::window_placement CMainFrame::Placement() const {
    qv::app::window_placement p;
    // The window's place is where its frame (title bar included) stands; its size is the inside's,
    // which is what the next start gives it back.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QPoint frame_offset = geometry().topLeft() - frameGeometry().topLeft();
    const QPoint at = normal.topLeft() - frame_offset;
    p.normal = {at.x(), at.y(), at.x() + normal.width(), at.y() + normal.height()};
    const Qt::WindowStates states = windowState();
    p.minimized = states.testFlag(Qt::WindowMinimized);
    p.maximized = states.testFlag(Qt::WindowMaximized);
    return p;
}

void CMainFrame::PlaceFrame() {
    if (m_placed) return;
    m_placed = true;
    const qv::app::window_placement p = qv::app::read_window_placement(
        m_store, m_kind == frame_kind::single_window ? k_single_window_rect : qv::app::k_default_frame_rect);
    // Whatever was stored (another screen, a title bar above the top), the window opens whole on
    // this screen: its frame at the stored corner, its inside of the stored size.
    // The corner is given as the frame's, so that the window manager puts the title bar there and
    // not above it; the frame's borders count when the window is fitted, where they are known
    // before the window is shown.
    winId();
    QWindow* native = windowHandle();
    const QMargins borders = native != nullptr ? native->frameMargins() : QMargins();
    qv::app::frame_rect inside = p.normal;
    // At the first start the window is made tall enough for the bars beside the equations to show
    // whole (the colour window's buttons among them), as far as the screen allows.
    if (m_kind == frame_kind::multiple_documents && p == qv::app::window_placement{}) {
        inside.bottom = std::max(inside.bottom, inside.top + sizeHint().height());
    }
    const qv::app::frame_rect outer =
        qv::app::fit_within({inside.left, inside.top, inside.right + borders.left() + borders.right(),
                             inside.bottom + borders.top() + borders.bottom()},
                            WorkArea());
    resize(outer.width() - borders.left() - borders.right(), outer.height() - borders.top() - borders.bottom());
    if (native != nullptr) {
        native->setFramePosition(QPoint(outer.left, outer.top));
    } else {
        move(outer.left, outer.top);
    }
    m_placement = p;
    // The equations' area takes its size now, so that document windows added before the frame is
    // shown are sized within it.
    if (layout() != nullptr) layout()->activate();
}

void CMainFrame::ActivateFrame() {
    if (!m_first_activation) {
        show();
        return;
    }
    m_first_activation = false;
    PlaceFrame();
    const qv::app::window_placement& p = m_placement;
    QWindow* native = windowHandle();
    // Floating bars and torn-off grids brought back before the main window was on the screen were
    // taken by the window manager for windows of their own, and it stacked the main window over them.
    // Shown again once it is there, they are its own windows and stay above it.
    const std::vector<QDockWidget*> floating = HideFloatingBars();
    // Each window shows painted from the moment it appears: its picture, made now with the documents
    // already in it, is what the window system fills it with until it has painted itself. The
    // pictures are made before any window is shown, so that the windows appear together.
    for (QDockWidget* dock : floating) show_painted_at_once(*dock);
    const bool normal = !p.minimized && !p.maximized;
    if (normal) {
        // The window manager's frame is known once the window is shown on the screen: then the
        // title bar and the borders go inside the work area too.
        if (native != nullptr) native->installEventFilter(this);
        m_fit_when_exposed = true;
        // The nudge and size bars keep their own height; the room left beside the equations goes to
        // the colour window. The window is shown at the size it has now: they are fitted to it before
        // its picture is made.
        FitLengthBars(false);
        show_painted_at_once(*this);
    }
    {
        // The main window and its floating bars appear in one instant, not the bars a moment later.
        const shown_together together;
        if (p.minimized) {
            // Shown minimized without taking the focus; restored maximized when it was.
            setAttribute(Qt::WA_ShowWithoutActivating);
            setWindowState(p.maximized ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized);
            show();
            setAttribute(Qt::WA_ShowWithoutActivating, false);
        } else if (p.maximized) {
            showMaximized();
        } else {
            showNormal();
        }
        for (QDockWidget* dock : floating) dock->show();
    }
    // Minimized or maximized, the window's size is the window system's: the bars are fitted to it
    // once it is shown.
    if (!normal) QTimer::singleShot(0, this, [this] { FitLengthBars(false); });
}

std::vector<QDockWidget*> CMainFrame::HideFloatingBars() {
    std::vector<QDockWidget*> hidden;
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        if (!dock->isFloating() || dock->isHidden()) continue;
        dock->hide();
        hidden.push_back(dock);
    }
    return hidden;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (m_fit_when_exposed && watched == windowHandle() && event->type() == QEvent::Expose && isVisible()) {
        m_fit_when_exposed = false;
        QTimer::singleShot(0, this, [this] { KeepWholeOnScreen(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

qv::app::frame_rect CMainFrame::WorkArea() const {
    const QScreen* place = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect area = place != nullptr ? place->availableGeometry() : QRect(0, 0, 1024, 768);
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void CMainFrame::KeepWholeOnScreen() {
    if (windowState() != Qt::WindowNoState) return;
    const QRect outer = frameGeometry();
    const QSize decoration = outer.size() - geometry().size();
    const qv::app::frame_rect fitted =
        qv::app::fit_within({outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1}, WorkArea());
    if (fitted == qv::app::frame_rect{outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1}) return;
    resize(fitted.width() - decoration.width(), fitted.height() - decoration.height());
    move(fitted.left, fitted.top);
}

CChildFrame* CMainFrame::AddChild(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks) {
    return AddChildFrame(new CChildFrame(doc, zoom, std::move(hooks)));
}

CChildFrame* CMainFrame::AddChildFrame(CChildFrame* child) {
    ConnectView(child->View());
    child->setWindowIcon(windowIcon());
    m_mdi->addSubWindow(child);
    // The window's own menu would take Ctrl+W from File Close, and Qt then runs neither: File Close
    // is the one that closes the active window.
    if (QMenu* system = child->systemMenu()) {
        for (QAction* action : system->actions()) action->setShortcuts({});
    }
    if (m_kind == frame_kind::single_window) {
        // The one document fills the frame, and the frame's title names it.
        child->setWindowFlags(Qt::FramelessWindowHint);
        child->showMaximized();
        setWindowTitle(child->windowTitle().remove(QStringLiteral("[*]")) + " - " + k_plugin_frame_title);
        m_mdi->setActiveSubWindow(child);
        return child;
    }
    // The window fits its equation where the area allows, and is never smaller than a small window.
    // The area's inside, as its view shows it (it has no scroll bars); known before the frame is shown.
    const QSize area = m_mdi->contentsRect().size();
    const QSize wanted = (child->sizeHint() + QSize(k_child_fit_room, k_child_fit_room))
                             .expandedTo(QSize(k_child_least_width, k_child_least_height));
    child->resize(wanted.boundedTo(area.expandedTo(QSize(k_child_least_width, k_child_least_height))));
    child->show();
    m_mdi->setActiveSubWindow(child);
    return child;
}

void CMainFrame::SaveBarState() { qv::app::write_frame_bars(m_store, BarState()); }

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Placement and bars are written first: a close that a question then refuses has written them.
    // Closing writes some forty values (one per detached palette among them): held and stored in
    // one replacement of the settings file, not one each.
    {
        qv::platform::profile_write_batch batch(m_store);
        qv::app::write_window_placement(m_store, Placement());
        SaveBarState();
        m_palettes->Detached().Save();
        if (m_hooks.write_settings) m_hooks.write_settings();
    }
    if (m_color_bar != nullptr) m_color_bar->SaveChangedColors();
    if (m_kind == frame_kind::single_window) {
        // The equation goes back to the program that asked for it: closing never asks to save.
        for (QMdiSubWindow* window : m_mdi->subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(window);
            qv::app::CQuorvelixDoc* doc = child != nullptr ? child->GetActiveDocument() : nullptr;
            if (doc == nullptr) continue;
            if (doc->IsModified() && m_hooks.update_container) m_hooks.update_container(*doc);
            doc->MarkNotModified();
        }
    }
    if (m_hooks.close_all_documents && !m_hooks.close_all_documents(true)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The document commands: menus and tool bar buttons built from the command map, run on the active
// document's view, their states asked of its update handlers.

namespace {

// The menu text without its chord, and the command's shortcut: the chord its menu names in the keymap.
QString command_label(const char* text) { return QString::fromUtf8(text).section('\t', 0, 0); }
QKeySequence command_shortcut(int id) {
    const qv::app::key_chord chord = qv::app::menu_chord(id);
    if (chord.key == 0) return {};
    return QKeySequence::fromString(QString::fromStdString(qv::app::chord_text(chord)), QKeySequence::PortableText);
}

}  // namespace

QAction* CMainFrame::CommandAction(int id) const {
    const auto it = m_command_actions.find(id);
    return it != m_command_actions.end() ? it->second : nullptr;
}

CQuorvelixView* CMainFrame::ActiveView() const {
    auto* child = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow());
    if (child == nullptr && !m_mdi->subWindowList().isEmpty())
        child = qobject_cast<CChildFrame*>(m_mdi->currentSubWindow());
    return child != nullptr ? child->View() : nullptr;
}

void CMainFrame::AddCommandItems(QMenu* menu, std::span<const qv::app::menu_item> items, QAction* before) {
    std::vector<QMenu*> stack{menu};
    for (const qv::app::menu_item& item : items) {
        switch (item.kind) {
            case qv::app::menu_item::separator:
                if (stack.size() == 1 && before != nullptr) {
                    menu->insertSeparator(before);
                } else {
                    stack.back()->addSeparator();
                }
                break;
            case qv::app::menu_item::submenu:
                stack.push_back(stack.back()->addMenu(tr(item.title)));
                break;
            case qv::app::menu_item::end_submenu:
                stack.pop_back();
                break;
            case qv::app::menu_item::command: {
                const qv::app::command_entry* entry = qv::app::find_command(item.id);
                if (entry == nullptr) break;
                QAction*& action = m_command_actions[item.id];
                if (action == nullptr) {
                    action = new QAction(command_label(entry->text), this);
                    action->setShortcut(command_shortcut(item.id));
                    action->setObjectName(QString("command_%1").arg(item.id));
                    const int id = item.id;
                    connect(action, &QAction::triggered, this, [this, id] {
                        if (m_host_menu && id == qv::app::cmd::save) {
                            if (m_hooks.host_update) m_hooks.host_update();
                            return;
                        }
                        if (CQuorvelixView* view = ActiveView()) view->RunCommand(id);
                        UpdateCommandStates();
                    });
                }
                if (stack.size() == 1 && before != nullptr) {
                    menu->insertAction(before, action);
                } else {
                    stack.back()->addAction(action);
                }
                break;
            }
        }
    }
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::BuildDocumentMenus(QMenu* file, QAction* file_end) {
    const auto menus = qv::app::document_menus();
    for (const qv::app::menu_description& m : menus) {
        if (std::string_view(m.title) == "&File") {
            file->insertSeparator(file_end);
            AddCommandItems(file, m.items, file_end);
            continue;
        }
        AddCommandItems(menuBar()->addMenu(tr(m.title)), m.items);
    }
}

void CMainFrame::AddCommandButtons(QToolBar* tools) {
    for (const int id : qv::app::main_toolbar_commands()) {
        if (id == 0) {
            tools->addSeparator();
        } else if (QAction* action = CommandAction(id)) {
            action->setIcon(edit_bar_icon(id));
            tools->addAction(action);
        }
    }
    for (const qv::app::toolbar_tip& tip : qv::app::main_toolbar_tips()) {
        if (QAction* action = CommandAction(tip.id)) action->setToolTip(tr(tip.tip));
    }
    // The frame's own window buttons (a bar with nothing in it yet has none).
    tools->addSeparator();
    for (const qv::app::toolbar_tip& tip : k_window_buttons) {
        QAction* action = FrameAction(tip.id);
        if (action == nullptr) continue;
        action->setIcon(edit_bar_icon(tip.id));
        action->setToolTip(tr(tip.tip));
        tools->addAction(action);
    }
    if (m_kind == frame_kind::single_window) {
        QAction* update = tools->addAction(edit_bar_icon(k_update_equation_button), tr("Update equation"));
        update->setObjectName("UpdateEquation");
        update->setToolTip(tr("Update equation"));
        connect(update, &QAction::triggered, this, [this] {
            qv::app::CQuorvelixDoc* doc = ActiveDocument();
            if (doc != nullptr && m_hooks.update_container) m_hooks.update_container(*doc);
        });
    }
}

void CMainFrame::ConnectView(CQuorvelixView* view) {
    if (view == nullptr) return;
    view->commands_changed = [this] { UpdateCommandStates(); };
    view->zoom_shown = [this](int percent) { ShowZoom(percent); };
    view->wheel_offered = [this](int notches, QPoint global) {
        if (m_color_bar != nullptr && m_color_bar->WheelScroll(notches, global)) return true;
        CUserItemDialogBar* user = m_palettes != nullptr ? m_palettes->UserItemBar() : nullptr;
        return user != nullptr && user->isVisible() && user->OnWheel(notches, global);
    };
    ShowZoom(view->Zoom());
}

void CMainFrame::ShowZoom(int percent) {
    if (const std::optional<int> entry = qv::app::zoom_entry_of(percent)) {
        m_zoom_box->setCurrentIndex(*entry);
        return;
    }
    // Any other zoom takes the place of the free entry.
    while (m_zoom_box->count() > qv::app::k_zoom_free_entry) m_zoom_box->removeItem(qv::app::k_zoom_free_entry);
    m_zoom_box->addItem(QString::fromStdString(qv::app::zoom_text(percent)));
    m_zoom_box->setCurrentIndex(qv::app::k_zoom_free_entry);
}

void CMainFrame::UpdateCommandStates() {
    CQuorvelixView* view = ActiveView();
    // A save gives the document a new name: its window shows it.
    if (auto* child = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow())) child->UpdateTitle();
    for (const auto& [id, action] : m_command_actions) {
        if (view == nullptr || view->GetDocument() == nullptr) {
            action->setEnabled(false);
            continue;
        }
        const qv::app::command_ui ui = view->UpdateCommand(id);
        action->setEnabled(ui.enabled);
        action->setCheckable(ui.checkable);
        if (ui.checkable) action->setChecked(ui.checked);
        const qv::app::command_entry* entry = qv::app::find_command(id);
        QString text = ui.text.empty() ? command_label(entry->text) : command_label(ui.text.c_str());
        if (m_host_menu && id == qv::app::cmd::save) text = tr(k_host_update_label);
        if (m_host_menu && id == qv::app::cmd::save_as) action->setVisible(false);
        if (action->text() != text) action->setText(text);
    }
    UpdateFrameCommandStates();
    UpdateStyleBar();
    if (m_color_bar != nullptr) m_color_bar->FollowDocument();
    UpdateLengthBars();
}

void CMainFrame::OnTipOfTheDay() {
    auto* dialog = new CTipsDlgQV(m_store, tips_file(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void CMainFrame::SetHostModeMenu() {
    m_host_menu = true;
    if (QAction* update = CommandAction(qv::app::cmd::save)) update->setText(tr(k_host_update_label));
    if (QAction* save_as = CommandAction(qv::app::cmd::save_as)) save_as->setVisible(false);
}

}  // namespace qv::ui
