// The application object: decides once per process how the editor runs, installs the settings of
// the run mode and the windowing services, makes the document template and the main frame, and
// opens the command line's document. In host mode a second start hands its port to the editor that
// already runs and ends; the first one opens a session window for every port handed to it.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/autosave/auto_recovery.h"
#include "app/document/doc_template.h"
#include "app/shell/app_settings.h"
#include "app/shell/command_line.h"
#include "app/shell/file_open.h"
#include "app/shell/update_check.h"
#include "platform/settings/settings.h"
#include "platform/system/file_lock.h"
#include "platform/ui_services/ui_services.h"
#include "ui/dialogs/qt_document_dialogs.h"
#include "ui/dialogs/save_dialog.h"
#include "ui/frame/child_frame_indesign.h"
#include "ui/frame/main_frame.h"
#include "ui/platform/qt_clipboard.h"

namespace qv::ui {

// The zoom of a new window when "Zoom" is not stored.
inline constexpr int k_default_view_zoom = 300;

struct app_options {
    // Makes the settings store of a registry root (the user's files unless a test gives others).
    std::function<std::unique_ptr<qv::platform::profile_store>(std::string root)> make_profile =
        qv::platform::make_user_profile;
    // The local name the host-mode editor is found by (one per user).
    std::string handover_name;
    // Installs the Qt windowing services; tests keep their scripted ones.
    bool install_ui_services = true;
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // Asked where to save a document without a native file; empty: cancelled.
    std::function<std::string(qv::app::CQuorvelixDoc&)> ask_save_path;
    // Asked which file to open and with which filter of the open dialog (its place in the list); nullopt: cancelled.
    struct open_file_choice {
        std::string path;
        int filter_index = qv::app::k_open_filter_all_files;
    };
    std::function<std::optional<open_file_choice>()> ask_open_file;
    // The update check's bounds (tests shorten them).
    long update_connect_timeout_ms = 10'000;
    long update_timeout_ms = 20'000;
    // Shows the tip of the day at start-up unless the user switched it off (tests and pictures of
    // the window leave it out).
    bool tips_at_startup = true;
    // The autosave's clock and periods (tests fake the clock or shorten the periods).
    qv::app::autosave_timing autosave;
    // Opens a local page (the Help menu's) in the desktop's browser; tests record the request.
    std::function<bool(const std::string& page)> open_page;
    // Test hook of the end-to-end tests: typed into every host session's equation, which then goes
    // back at once. Unset, the user edits.
    std::optional<std::string> host_scripted_edit;
};

// What InitInstance decided.
enum class start_result {
    run,     // a window is up: run the event loop
    done,    // the run's work is done without a window (registration, hand-over)
    failed,  // the start failed; the user was told why
    // A host-mode start whose session port someone else took after the plug-in found it free: the
    // plug-in starts the editor again on another port.
    port_taken,
};

// The open dialog's filters as the desktop's file dialog takes them, in order: an entry's place is its
// filter index (the first takes every equation file).
QStringList open_dialog_filters();

// The per-user name of the host-mode editor's hand-over point.
std::string default_handover_name();

// The file whose lock the host-mode editor of a hand-over name holds while it runs (empty where the
// user has no runtime folder).
std::filesystem::path host_lock_path(const std::string& handover_name);

class CQuorvelixApp final : public QObject {
    Q_OBJECT
public:
    explicit CQuorvelixApp(app_options options = {});
    ~CQuorvelixApp() override;

    start_result InitInstance(const std::vector<std::string>& args);
    // After the event loop (also after a failed start): stops an update check still under way and
    // writes the import/export options.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame; }
    qv::app::CQuorvelixDocTemplate& Template() { return *m_template; }
    const qv::app::application_settings& Settings() const { return m_settings; }
    qv::platform::profile_store& Profile() { return qv::platform::profile(); }
    qv::app::run_mode Mode() const { return m_mode; }
    // The ports of the host sessions opened, in order.
    const std::vector<int>& HostSessions() const { return m_sessions; }

    // A new document in its own window, or the file opened into one; null when none was made.
    qv::app::CQuorvelixDoc* OpenDocumentFile(const std::string* path);
    // A host session's window for the plug-in's port; `heard` is told whether it listens there as
    // soon as that is known (before a box about it waits for the user), and not at all when no
    // window was made.
    qv::app::CQuorvelixDoc* OnHostNewSession(int port,
                                             const std::function<void(CChildFrameInDesign::listen_result)>& heard);
    // Closes every document window, each with its save question; false when one refused, or when a
    // session window's equation is still on its way back to the plug-in. Such a window closes once
    // its equation has arrived, and the close then goes on (the frame's too, when `frame_closing`)
    // as the last of those sends ends, unless a window stayed with its equation.
    bool CloseAllDocuments(bool frame_closing = false);
    CChildFrame* FrameOf(const qv::app::CQuorvelixDoc* doc) const;
    // The autosave records of the documents; null before the main frame exists.
    qv::app::auto_recovery_service* AutoRecovery() const { return m_autosave.get(); }
    // The autosave timer's tick (its QTimer calls it; tests call it with a fake clock).
    void OnAutoSaveTimer();

    // File Open: the open dialog, the reader its filter or the name selects, one window per equation.
    void OnFileOpen();
    // A file of the recent-file list, opened by its kind; one that is gone or that nothing could read
    // leaves the list.
    void OpenRecentFile(const std::string& path);
    // Help, About: the About box, modal.
    void OnAppAbout();
    // The update check, off the GUI thread; its answer is shown when it arrives. Silent: the start's
    // automatic check, which tells nothing when the program is up to date.
    void OnCheckUpdate(bool silent);
    void OnHelpCheckUpdate() { OnCheckUpdate(false); }
    // The Help menu's page `id` (app/shell/help_pages.h), written into the user-data folder and
    // opened in the desktop's browser.
    void OnHelpPage(int id);
    bool UpdateCheckRunning() const { return m_update_thread.joinable(); }
    // File, Import/Export Options: the sheet over the program's options.
    void OnImportExportOptions();

Q_SIGNALS:
    void hostSessionOpened(int port);
    // The update check's answer was shown (or, silent and up to date, not).
    void updateCheckFinished(int result);

private:
    void SaveImportExportOptions();
    start_result InitHostMode(const qv::app::command_line& cl);
    start_result InitNormalMode(const qv::app::command_line& cl);
    start_result Register();
    void InstallProfile(std::string_view root);
    void LoadSettings();
    void CreateMainFrame(bool host_mode);
    // The desktop's clipboard and the window's dialogs, for the commands of every document.
    void InstallWindowServices();
    child_frame_hooks ChildHooks();
    session_hooks SessionHooks();
    void AcceptHandover();
    // A session window's send ended (`closing`: its window closes).
    void OnSessionEnded(bool closing);
    // The documents opened from what an editor that ended without closing them left behind.
    std::vector<qv::app::CQuorvelixDoc*> RecoverAutoSavedDocuments();
    int ViewZoom();
    // Windows for the documents a multi-equation file added to the template beside `first`.
    void ShowAddedDocuments();
    // Tells once, in one notice, what the readers could not keep of the equations opened from a file (the
    // template's documents from `first` on); nothing when they kept everything.
    void TellImportLosses(std::size_t first);
    // File Open's reading of a chosen file; false when it was open already or nothing could read it
    // (`failed` tells which).
    bool OpenChosenFile(const std::string& path, int filter_index, bool& failed);
    // The file goes to the top of the recent-file list, which the menus then show.
    void RememberRecentFile(const std::string& path);
    void FinishUpdateCheck(const qv::app::http_reply& reply, bool silent);
    void StopUpdateCheck();

    app_options m_options;
    qv::app::run_mode m_mode = qv::app::run_mode::normal;
    std::unique_ptr<qv::platform::ui_services> m_services;
    std::unique_ptr<qv::platform::scoped_ui_services> m_installed_services;
    std::unique_ptr<qv::platform::scoped_profile> m_installed_profile;
    qt_clipboard m_clipboard;
    std::unique_ptr<qv::app::scoped_clipboard> m_installed_clipboard;
    qt_save_prompter m_save_prompter;
    qv::app::save_prompter* m_previous_save_prompter = nullptr;
    std::unique_ptr<qt_document_dialogs> m_dialogs;
    qv::app::document_dialogs* m_previous_dialogs = nullptr;
    ceqn_palette_dialogs* m_previous_palette_dialogs = nullptr;
    qv::app::application_settings m_settings;
    std::unique_ptr<qv::app::CQuorvelixDocTemplate> m_template;
    std::unique_ptr<qv::app::CMyDocManager> m_manager;
    int m_host_untitled = 0;
    std::unique_ptr<qv::app::auto_recovery_service> m_autosave;
    QPointer<CMainFrame> m_frame;
    QTimer* m_autosave_timer = nullptr;
    QLocalServer* m_handover = nullptr;
    // Held for the whole run by the host-mode editor, the one later starts hand their ports over to.
    qv::platform::file_lock m_host_lock;
    std::vector<int> m_sessions;
    // What CloseAllDocuments goes on with once the sends it waits for have ended.
    enum class pending_close { none, documents, frame };
    pending_close m_close_after_sends = pending_close::none;
    std::thread m_update_thread;
    std::atomic<bool> m_update_cancel = false;
};

}  // namespace qv::ui
