// The editor's main window: the document windows in a multiple-document area, the main tool bar,
// the status bar with its zoom box, and the bars of the palettes, docked or floating where they
// stood when the window last closed. Placement and bar layout are read once when the frame is
// made and written once when it closes.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/commands/command_ids.h"
#include "app/commands/menu_layout.h"
#include "app/host/host_link_server.h"
#include "app/shell/frame_state.h"
#include "platform/settings/settings.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/edit_bar.h"

namespace qv::ui {

class palette_bars;
class CColorListDialogBar;
class CNudgeDialogBar;
class CSizeInfoDialogBar;
class CMacroItemDialogBar;

inline constexpr const char* k_main_frame_title = "Quorvelix Pro v7.7";
// The frame that opens an equation for the page-layout plug-in says whom it works for.
inline constexpr const char* k_plugin_frame_title = "Quorvelix Pro v7.7 for InDesign";
inline constexpr const char* k_host_main_frame_title = "From InDesign Document: ";
// Save's item in host mode.
inline constexpr const char* k_host_update_label = "&Update";
// The zoom box's entries; the tenth is the slot for any other zoom.
inline constexpr const char* k_zoom_entries[] = {"100%", "150%", "200%",  "300%",  "400%",
                                                 "600%", "800%", "1600%", "3200%", "300%"};
inline constexpr int k_zoom_entry_selected = 3;

// A point where a floating window can be reached: kept inside the desktop, less a strip on the right
// and at the bottom.
QPoint clamp_to_screen(int x, int y);

// The frame holds many document windows, or exactly one document filling it (the frame in which
// another program's request opens an equation).
enum class frame_kind { multiple_documents, single_window };
inline constexpr qv::app::frame_rect k_single_window_rect = {10, 10, 800, 600};

// What the frame asks of the application.
struct main_frame_hooks {
    std::function<void()> file_new;
    std::function<void()> file_open;
    // A file of the recent-file list, chosen in the File menu or the Open button's list.
    std::function<void(const std::string& path)> open_recent;
    std::function<void()> import_export_options;
    std::function<void()> about;
    std::function<void()> check_update;
    // One of the Help menu's pages (by its command id) in the desktop's browser.
    std::function<void(int)> help_page;
    // Asked before the frame closes (`frame_closing`) and by Close All: every document may close
    // (each asked in turn).
    std::function<bool(bool frame_closing)> close_all_documents;
    // The program's own settings written as the frame closes, with the frame's in one replacement.
    std::function<void()> write_settings;
    // The single window's changed equation goes back to the program that asked for it.
    std::function<void(qv::app::CQuorvelixDoc&)> update_container;
    // Host mode's Update (in place of Save): the active session's equation goes back to the plug-in.
    std::function<void()> host_update;
};

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(qv::platform::profile_store& store, bool host_mode, main_frame_hooks hooks, QWidget* parent = nullptr,
               frame_kind kind = frame_kind::multiple_documents);
    frame_kind Kind() const { return m_kind; }
    ~CMainFrame() override;

    // Sizes and places the window as stored, without showing it (only the first call reads the
    // placement); documents added after it are sized within the frame's real area.
    void PlaceFrame();
    // Shows the window with the stored placement, placing it first if that was not done.
    void ActivateFrame();
    // Adds a document window.
    CChildFrame* AddChild(qv::app::CQuorvelixDoc* doc, int zoom, child_frame_hooks hooks);
    // Adds a document window made by the caller (a session window); the frame takes it.
    CChildFrame* AddChildFrame(CChildFrame* child);
    QMdiArea* MdiArea() const { return m_mdi; }
    QDockWidget* Bar(qv::app::frame_bar bar) const { return m_bars[static_cast<std::size_t>(bar)]; }
    QDockWidget* TabBar() const { return m_tab_bar; }
    QComboBox* ZoomBox() const { return m_zoom_box; }
    QLabel* StylePane() const { return m_style_pane; }
    // The colour window's contents.
    CColorListDialogBar* ColorBar() const { return m_color_bar; }
    // Shows the tip of the day (the Help menu's command).
    void OnTipOfTheDay();
    // The palettes in the template, symbol, user-item and tab bars.
    palette_bars* Palettes() const { return m_palettes.get(); }
    // The bar layout as it stands (what the close writes).
    qv::app::frame_bars_state BarState() const;
    // The placement as it stands.
    qv::app::window_placement Placement() const;

    // The document commands' menu items and tool bar buttons, built from the command map.
    QAction* CommandAction(int id) const;
    // Host mode's File menu: Save becomes Update (the equation goes back to the plug-in and the
    // window closes), Save As gives way to Save a Copy.
    void SetHostModeMenu();
    // The number of the next session window for a layout document's name: 1, 2, ... per name.
    int NextSessionNumber(const std::string& document_name) {
        return m_session_titles.NextSessionNumber(document_name);
    }
    // The view of the active document window; null without one.
    CQuorvelixView* ActiveView() const;
    // Every command item enabled, checked and named as the active document's update handlers say.
    void UpdateCommandStates();

    // The recent-file list shown in the File menu (before Exit) and in the Open button's list, the
    // latest first; without files both show "Recent File", disabled.
    void SetRecentFiles(const std::vector<std::string>& paths);
    // The Open button's list of recent files.
    QMenu* RecentFilesMenu() const { return m_recent_menu; }
    // The File menu's recent-file items, in order.
    const std::vector<QAction*>& RecentFileItems() const { return m_recent_items; }

    // The frame's own commands (Window menu, palette sizes): their items, and running one.
    QAction* FrameAction(int id) const;
    void RunFrameCommand(int id);
    void UpdateFrameCommandStates();

    // The style bar and the status bar follow the active equation's caret and selection.
    CEditBar* EditBar() const { return m_edit_bar; }
    CNudgeDialogBar* NudgeBar() const { return m_nudge_bar; }
    CSizeInfoDialogBar* SizeBar() const { return m_size_bar; }
    CMacroItemDialogBar* ClipsBar() const { return m_clips_bar; }
    void UpdateStyleBar();
    // The nudge and size bars follow the active document.
    void UpdateLengthBars();
    // Shows a zoom in the zoom box (a preset's entry, else the free tenth entry) and gives the
    // keyboard back to the equation.
    void SetZoomCombo(int percent);
    void ShowStyleName(int code);
    // Selects the font's entry; a name that is not an entry (`listed` false: never one) is shown
    // without selecting any.
    void SelectFontName(const std::string& name, bool listed = true);
    void ShowPointSize(float points);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document commands (kept apart from the frame's own menus and bars).
    // Items of a menu: added at its end, or (at its top level) before `before`.
    void AddCommandItems(QMenu* menu, std::span<const qv::app::menu_item> items, QAction* before = nullptr);
    void BuildDocumentMenus(QMenu* file, QAction* file_end);
    void AddCommandButtons(QToolBar* tools);
    void ConnectView(CQuorvelixView* view);
    void ShowZoom(int percent);

    void BuildFrameMenus(QMenu* window);
    // The Window menu ends with the open equations, to bring one forward.
    void UpdateWindowList();
    void ConnectStyleBar();
    void OnStyleBoxChange(int index);
    void OnFontBoxChange(int index);
    void OnSizeBoxChange(int index);
    void OnSizeBoxDropDown();
    void OnSizeBoxEnter();
    void OnStyleSetDropDown();
    void OnStyleSetCloseUp();
    void ApplyStyleSetEntry();
    void OnResetBarLocations();
    // The active window's document; null without one.
    qv::app::CQuorvelixDoc* ActiveDocument() const;
    void FocusView();

    // The screen's area for windows (less panels and docks), and the frame moved and made
    // smaller, title bar and borders included, to lie whole within it.
    qv::app::frame_rect WorkArea() const;
    void KeepWholeOnScreen();
    // Hides the visible floating bars, to be shown again above the main window; returns them.
    std::vector<QDockWidget*> HideFloatingBars();

    void CreateBars();
    void CreateLengthBars();
    // The nudge and size bars brought to their height beside the equations, and floating ones (when
    // `floating_too`, after a change of scale) to their size; the bars beside the equations to the
    // width of the widest.
    void FitLengthBars(bool floating_too);
    void RestoreBarState(const qv::app::frame_bars_state& state);
    // A floating bar's window put with its corner at `at`, or as near as lets it stand whole within
    // the screen's area for windows at its size.
    static void PlaceWholeOnScreen(QWidget& window, QPoint at);
    void SaveBarState();

    qv::platform::profile_store& m_store;
    main_frame_hooks m_hooks;
    frame_kind m_kind;
    QMdiArea* m_mdi;
    std::array<QDockWidget*, qv::app::k_frame_bar_count> m_bars{};
    QDockWidget* m_tab_bar = nullptr;
    QComboBox* m_zoom_box = nullptr;
    QLabel* m_style_pane = nullptr;
    bool m_first_activation = true;
    bool m_placed = false;
    qv::app::window_placement m_placement;  // as read at the first placement
    bool m_fit_when_exposed = false;
    qv::app::frame_bars_state m_restored;  // sides of bars that float keep their stored side
    std::unique_ptr<palette_bars> m_palettes;
    std::map<int, QAction*> m_command_actions;
    bool m_host_menu = false;
    qv::app::session_title_table m_session_titles;
    std::map<int, QAction*> m_frame_actions;
    CEditBar* m_edit_bar = nullptr;
    CColorListDialogBar* m_color_bar = nullptr;
    CNudgeDialogBar* m_nudge_bar = nullptr;
    CSizeInfoDialogBar* m_size_bar = nullptr;
    CMacroItemDialogBar* m_clips_bar = nullptr;
    QMenu* m_window_menu = nullptr;
    std::vector<QAction*> m_window_list;
    QMenu* m_file_menu = nullptr;
    // The File menu's recent files stand before this separator (the one above Exit).
    QAction* m_recent_end = nullptr;
    std::vector<QAction*> m_recent_items;
    QMenu* m_recent_menu = nullptr;
    // The window's size at each palette size it was left at.
    std::map<int, QSize> m_size_at_scale;
};

}  // namespace qv::ui
