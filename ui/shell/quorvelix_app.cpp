#include "ui/shell/quorvelix_app.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

#include "app/commands/view_activation.h"
#include "app/document/active_document.h"
#include "app/document/doc_open.h"
#include "app/document/doc_save.h"
#include "app/document/run_mode.h"
#include "app/shell/help_pages.h"
#include "app/shell/recent_files.h"
#include "app/shell/shell_registration.h"
#include "app/shell/tips.h"
#include "app/values/program_helpers.h"
#include "core/model/ceqn_program_values.h"
#include "core/model/ceqn_scale.h"
#include "export/options/impexp_options.h"
#include "platform/system/system.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/impexp_sheet_dialog.h"
#include "ui/platform/qt_ui_services.h"
#include "ui/view/equation_view.h"

namespace qv::ui {

namespace {

constexpr const char* k_application_name = "Quorvelix Pro";
// How long a second start waits for the running editor's answer before it looks again whether that
// editor is still there.
constexpr int k_handover_wait_ms = 5000;
// How long a second start tries to reach the running editor: attempts of this many milliseconds.
constexpr int k_handover_connect_ms = 1000;
constexpr int k_handover_connect_attempts = 10;
// The running editor's answers to a port handed over: a session window listens on it; someone
// else holds it; no session was opened for it.
constexpr const char* k_handover_reply = "ok\n";
constexpr const char* k_handover_port_taken = "taken\n";
constexpr const char* k_handover_refused = "refused\n";
// How often a start looks again for the host-mode editor while that one is still starting.
constexpr int k_handover_retry_ms = 100;

// Who serves the plug-in under a hand-over name: the start that holds the name's lock, for as long
// as it runs (the system lets go of the lock when it ends, however it ends).
enum class host_lock {
    ours,       // this start serves
    elsewhere,  // another editor serves, or is starting to
    unusable,   // no lock can be made here: whether anyone listens decides alone
};

host_lock take_host_lock(const std::string& name, qv::platform::file_lock& lock) {
    const std::filesystem::path path = host_lock_path(name);
    if (path.empty()) return host_lock::unusable;
    // The file stays once made: of two starts that both find it missing, the later finds it made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (lock.try_lock(path)) {
            case qv::platform::file_lock::status::locked:
                return host_lock::ours;
            case qv::platform::file_lock::status::held_elsewhere:
                return host_lock::elsewhere;
            case qv::platform::file_lock::status::failed:
                return host_lock::unusable;
            case qv::platform::file_lock::status::missing: {
                bool exists = false;
                if (lock.create(path, exists)) return host_lock::ours;
                if (!exists) return host_lock::unusable;
                break;
            }
        }
    }
    return host_lock::unusable;
}

QByteArray resource_bytes(const char* name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tell(const std::string& text, qv::platform::message_icon icon = qv::platform::message_icon::error) {
    qv::platform::message_box(text, k_application_name, qv::platform::message_buttons::ok, icon);
}

// The services in use, with the main frame shown before any message box.
class show_before_messages final : public qv::platform::ui_services {
public:
    show_before_messages(qv::platform::ui_services& next, std::function<void()> show)
        : m_next(next), m_show(std::move(show)) {}
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        if (m_show) std::exchange(m_show, nullptr)();
        return m_next.message_box(request);
    }
    void beep(qv::platform::message_icon sound) override { m_next.beep(sound); }
    std::uint32_t tick_count() override { return m_next.tick_count(); }
    unsigned caret_blink_time() override { return m_next.caret_blink_time(); }
    bool is_key_down(qv::platform::modifier_key key) override { return m_next.is_key_down(key); }

private:
    qv::platform::ui_services& m_next;
    std::function<void()> m_show;
};

// A port handed over by a second start: its decimal digits and a newline, within the plug-in's range.
bool parse_handover_port(const QByteArray& line, int& port) {
    const QByteArray digits = line.trimmed();
    if (digits.isEmpty() || digits.size() > 6) return false;
    bool ok = false;
    port = digits.toInt(&ok);
    return ok && port >= qv::app::k_host_port_first && port <= qv::app::k_host_port_last;
}

// Whether two names given for files name the same one, a relative name taken from the folder the
// editor runs in.
bool same_file_name(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec_a, ec_b;
    const std::filesystem::path pa = std::filesystem::absolute(a, ec_a), pb = std::filesystem::absolute(b, ec_b);
    return !ec_a && !ec_b && pa.lexically_normal() == pb.lexically_normal();
}

}  // namespace

QStringList open_dialog_filters() {
    QStringList names;
    for (const qv::app::save_filter& f : qv::app::open_filters(::impexp_options().GetOptions())) {
        QString patterns = QString::fromStdString(f.patterns);
        patterns.replace(';', ' ');
        names << QString("%1 (%2)").arg(QString::fromStdString(f.description), patterns);
    }
    return names;
}

std::filesystem::path host_lock_path(const std::string& handover_name) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    std::string file = handover_name;
    for (char& c : file)
        if (c == '/') c = '_';
    return std::filesystem::path(folder.toStdString()) / (file + ".lock");
}

std::string default_handover_name() { return "quorvelix-host-editor-" + std::to_string(::getuid()); }

CQuorvelixApp::CQuorvelixApp(app_options options) : m_options(std::move(options)) {
    if (m_options.handover_name.empty()) m_options.handover_name = default_handover_name();
}

CQuorvelixApp::~CQuorvelixApp() {
    StopUpdateCheck();
    if (m_frame != nullptr) {
        qv::app::set_saved_file_listener(nullptr);
        qv::app::set_saved_document_listener(nullptr);
    }
    // Only a start that made documents made one of them the active one.
    if (m_template != nullptr) qv::app::set_active_document(nullptr);
    delete m_frame.data();
    m_manager.reset();
    m_template.reset();
    if (m_handover != nullptr) m_handover->close();
    // The next host-mode start finds the name free at once.
    if (m_host_lock.held()) m_host_lock.remove();
    if (m_installed_clipboard != nullptr) {
        qv::app::set_save_prompter(m_previous_save_prompter);
        qv::app::set_document_dialogs(m_previous_dialogs);
        set_palette_dialogs(m_previous_palette_dialogs);
    }
}

void CQuorvelixApp::InstallWindowServices() {
    if (m_installed_clipboard != nullptr) return;
    m_installed_clipboard = std::make_unique<qv::app::scoped_clipboard>(m_clipboard);
    m_previous_save_prompter = qv::app::get_save_prompter();
    qv::app::set_save_prompter(&m_save_prompter);
    m_dialogs = std::make_unique<qt_document_dialogs>(m_settings);
    m_previous_dialogs = qv::app::get_document_dialogs();
    qv::app::set_document_dialogs(m_dialogs.get());
    m_previous_palette_dialogs = palette_dialogs();
    set_palette_dialogs(m_dialogs.get());
}

void CQuorvelixApp::InstallProfile(std::string_view root) {
    m_installed_profile = std::make_unique<qv::platform::scoped_profile>(m_options.make_profile(std::string(root)));
}

void CQuorvelixApp::LoadSettings() {
    m_settings = qv::app::load_application_settings(Profile(), ceqn_program(), m_options.now());
    ::impexp_options().Load(Profile());
}

void CQuorvelixApp::SaveImportExportOptions() {
    // Only a start that installed the run mode's settings has options of its own to write.
    if (m_installed_profile != nullptr && !::impexp_options().Save(Profile()))
        std::fprintf(stderr, "%s: the import/export options could not be saved\n", k_application_name);
}

int CQuorvelixApp::ExitInstance() {
    StopUpdateCheck();
    SaveImportExportOptions();
    return 0;
}

int CQuorvelixApp::ViewZoom() {
    const int zoom = Profile().get_int(qv::platform::k_section_settings, "Zoom", k_default_view_zoom);
    return ceqn_zoom_in_range(zoom) ? zoom : k_default_view_zoom;
}

start_result CQuorvelixApp::InitInstance(const std::vector<std::string>& args) {
    if (m_options.install_ui_services) {
        m_services = std::make_unique<qt_ui_services>();
        m_installed_services = std::make_unique<qv::platform::scoped_ui_services>(*m_services);
    }
    const qv::app::command_line cl = qv::app::parse_command_line(args);
    m_mode = cl.mode;
    if (!cl.ok()) {
        tell(cl.error);
        return start_result::failed;
    }
    switch (cl.mode) {
        case qv::app::run_mode::host:
            return InitHostMode(cl);
        case qv::app::run_mode::registration:
            InstallProfile(qv::platform::k_profile_root);
            return Register();
        case qv::app::run_mode::embedded:
            // There is no object embedding on this system: no container can ask for an equation.
            InstallProfile(qv::platform::k_profile_root);
            qv::app::set_embedded_mode();
            LoadSettings();
            std::fprintf(stderr, "%s: embedding in other applications is not available on this system\n",
                         k_application_name);
            return start_result::done;
        case qv::app::run_mode::normal:
            break;
    }
    return InitNormalMode(cl);
}

start_result CQuorvelixApp::Register() {
    const auto data_home = qv::app::xdg_data_home([](const char* name) { return std::getenv(name); });
    if (!data_home) {
        tell("The file types cannot be registered: the user's data folder is unknown (HOME is not set).");
        return start_result::failed;
    }
    qv::app::desktop_files files;
    files.desktop_entry = resource_bytes(":/desktop/quorvelix-editor.desktop").toStdString();
    files.mime_types = resource_bytes(":/desktop/quorvelix.xml").toStdString();
    files.icon = resource_bytes(":/desktop/quorvelix-editor.svg").toStdString();
    const auto result =
        qv::app::register_shell_types(files, QCoreApplication::applicationFilePath().toStdString(), *data_home);
    for (const auto& written : result.written) std::printf("registered: %s\n", written.c_str());
    if (!result.ok) {
        tell("The file types were not fully registered: " + result.error, qv::platform::message_icon::warning);
        return start_result::failed;
    }
    return start_result::done;
}

start_result CQuorvelixApp::InitNormalMode(const qv::app::command_line& cl) {
    InstallProfile(qv::platform::k_profile_root);
    m_template = std::make_unique<qv::app::CQuorvelixDocTemplate>(
        [](qv::app::CQuorvelixDoc&) { return std::make_unique<view_bridge>(); });
    m_manager = std::make_unique<qv::app::CMyDocManager>(m_template.get());
    LoadSettings();
    // Due every 30 days while it is on; with no server set there is nothing to ask.
    if (qv::app::update_check_due(m_settings, m_options.now()) && !qv::app::update_server_setting(Profile()).empty()) {
        OnCheckUpdate(true);
        m_settings.last_check_update = m_options.now();
        Profile().write_string(qv::platform::k_section_settings, qv::app::k_last_check_update_key,
                               qv::app::format_last_check_update(m_settings.last_check_update));
    }
    CreateMainFrame(false);
    // Placed first, so that the documents' windows are sized within the frame's real area, and shown
    // once they are open and laid out, so that the first frame on the screen shows them painted.
    m_frame->PlaceFrame();
    {
        // A message while they open (a file that cannot be read, an import's losses) shows the
        // frame first: the box stands over the editor's window, not alone on the desktop.
        show_before_messages show_first(qv::platform::ui(), [this] { m_frame->ActivateFrame(); });
        const qv::platform::scoped_ui_services installed(show_first);
        // Before the command line's file, so that the file's window ends up the active one.
        std::vector<qv::app::CQuorvelixDoc*> recovered;
        if (m_settings.check_auto_recover != 0) recovered = RecoverAutoSavedDocuments();
        // Each file named opens in its own window, the last one named ends up the active one. A file
        // that came back with the changes it had is that window: opened again from the disk, the older
        // copy would stand beside it under the same name.
        bool any_opened = false;
        for (const std::string& file : cl.files) {
            const auto same = std::find_if(
                recovered.begin(), recovered.end(),
                [&file](const qv::app::CQuorvelixDoc* doc) { return same_file_name(doc->GetPathName(), file); });
            if (same != recovered.end()) {
                m_frame->MdiArea()->setActiveSubWindow(FrameOf(*same));
                qv::app::set_active_document(*same);
                any_opened = true;
                continue;
            }
            any_opened = OpenDocumentFile(&file) != nullptr || any_opened;
        }
        // The equations that came back are what the user works on: no empty one is added beside them.
        if (cl.files.empty() && recovered.empty() && OpenDocumentFile(nullptr) == nullptr) return start_result::failed;
        // Files none of which can be read still leave the editor with an empty equation.
        if (!cl.files.empty() && !any_opened) OpenDocumentFile(nullptr);
    }
    if (!m_frame->isVisible()) m_frame->ActivateFrame();
    if (m_options.tips_at_startup && qv::app::tips_at_startup(Profile())) m_frame->OnTipOfTheDay();
    return start_result::run;
}

start_result CQuorvelixApp::InitHostMode(const qv::app::command_line& cl) {
    const QString name = QString::fromStdString(m_options.handover_name);
    // One editor serves the plug-in: the start holding the name's lock. Without the lock, two starts
    // at the same moment each found nobody listening and each listened, the later taking the name from
    // the earlier, which ran on where no later start could reach it.
    host_lock lock = take_host_lock(m_options.handover_name, m_host_lock);
    QElapsedTimer waited;
    waited.start();
    while (lock != host_lock::ours) {
        QLocalSocket running;
        running.connectToServer(name);
        if (running.waitForConnected(k_handover_connect_ms)) {
            // Another host-mode editor runs: it opens the session, this start ends once it says how
            // that went (the plug-in waits for this start to end, then connects). An editor busy with
            // other work answers late, not never; one that goes away unanswering took nothing.
            running.write(QByteArray::number(cl.port) + "\n");
            running.flush();
            while (!running.canReadLine() && running.state() == QLocalSocket::ConnectedState)
                running.waitForReadyRead(k_handover_wait_ms);
            if (running.canReadLine()) {
                const QByteArray reply = running.readLine();
                if (reply == k_handover_reply) return start_result::done;
                if (reply == k_handover_port_taken) {
                    std::fprintf(stderr, "%s: port %d is taken\n", k_application_name, cl.port);
                    return start_result::port_taken;
                }
                std::fprintf(stderr, "%s: the running editor did not take port %d\n", k_application_name, cl.port);
                return start_result::failed;
            }
            // Whoever serves next is asked afresh.
            waited.restart();
            lock = take_host_lock(m_options.handover_name, m_host_lock);
            if (lock == host_lock::ours) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(k_handover_retry_ms));
            continue;
        }
        // An editor busy with a session (its dialogue runs on its one thread) answers late, not never:
        // its name is not taken over, or it would lose its sessions.
        const bool busy = running.error() == QLocalSocket::SocketTimeoutError;
        if (!busy) {
            // Without a lock only a name nobody listens on is taken over. With one, its holder is still
            // starting, or has just ended and let go of it.
            if (lock == host_lock::unusable) break;
            lock = take_host_lock(m_options.handover_name, m_host_lock);
            if (lock == host_lock::ours) break;
        }
        if (waited.elapsed() >= qint64{k_handover_connect_ms} * k_handover_connect_attempts) {
            std::fprintf(stderr, "%s: the running editor does not answer; port %d was not handed over\n",
                         k_application_name, cl.port);
            return start_result::failed;
        }
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(k_handover_retry_ms));
    }
    qv::app::set_host_mode();
    qv::app::set_host_port(cl.port);
    InstallProfile(qv::platform::k_host_profile_root);
    // A name left behind by an editor that ended without closing it is taken over.
    QLocalServer::removeServer(name);
    m_handover = new QLocalServer(this);
    m_handover->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_handover->listen(name)) {
        tell("The editor cannot wait for the plug-in's requests: " + m_handover->errorString().toStdString());
        return start_result::failed;
    }
    connect(m_handover, &QLocalServer::newConnection, this, &CQuorvelixApp::AcceptHandover);
    m_template = std::make_unique<qv::app::CQuorvelixDocTemplate>(
        [](qv::app::CQuorvelixDoc&) { return std::make_unique<view_bridge>(); });
    m_manager = std::make_unique<qv::app::CMyDocManagerInDesign>(m_template.get(), m_host_untitled);
    LoadSettings();
    CreateMainFrame(true);
    m_frame->SetHostModeMenu();
    m_frame->ActivateFrame();
    // A start whose first session cannot listen serves nobody: it ends, saying whether another
    // port is worth a start.
    std::optional<CChildFrameInDesign::listen_result> heard;
    OnHostNewSession(cl.port, [&heard](CChildFrameInDesign::listen_result result) { heard = result; });
    if (heard == CChildFrameInDesign::listen_result::listening) return start_result::run;
    return heard == CChildFrameInDesign::listen_result::port_taken ? start_result::port_taken : start_result::failed;
}

void CQuorvelixApp::AcceptHandover() {
    while (QLocalSocket* peer = m_handover->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                // A peer that sends no line within reason is dropped.
                if (peer->bytesAvailable() > 16) peer->disconnectFromServer();
                return;
            }
            // The start that handed the port over waits for the answer, and the plug-in for that
            // start's end: the answer goes as soon as the window knows whether it listens, before a
            // box about it waits for the user. The start may be gone by the time that box closes.
            const QPointer<QLocalSocket> asking(peer);
            bool answered = false;
            const auto answer = [&asking, &answered](const char* reply) {
                answered = true;
                if (asking.isNull()) return;
                asking->write(reply);
                asking->flush();
            };
            int port = 0;
            if (parse_handover_port(peer->readLine(), port)) {
                OnHostNewSession(port, [&answer](CChildFrameInDesign::listen_result result) {
                    using listen_result = CChildFrameInDesign::listen_result;
                    answer(result == listen_result::listening    ? k_handover_reply
                           : result == listen_result::port_taken ? k_handover_port_taken
                                                                 : k_handover_refused);
                });
                if (m_frame != nullptr) {
                    m_frame->raise();
                    m_frame->activateWindow();
                }
            }
            if (!answered) answer(k_handover_refused);
            if (!asking.isNull()) asking->disconnectFromServer();
        });
    }
}

void CQuorvelixApp::CreateMainFrame(bool host_mode) {
    InstallWindowServices();
    main_frame_hooks hooks;
    hooks.file_new = [this] { OpenDocumentFile(nullptr); };
    hooks.file_open = [this] { OnFileOpen(); };
    hooks.open_recent = [this](const std::string& path) { OpenRecentFile(path); };
    hooks.about = [this] { OnAppAbout(); };
    hooks.check_update = [this] { OnHelpCheckUpdate(); };
    hooks.help_page = [this](int id) { OnHelpPage(id); };
    hooks.import_export_options = [this] { OnImportExportOptions(); };
    hooks.close_all_documents = [this](bool frame_closing) { return CloseAllDocuments(frame_closing); };
    // Written again at exit, where an unchanged set leaves the file alone.
    hooks.write_settings = [this] { SaveImportExportOptions(); };
    hooks.host_update = [this] {
        if (m_frame == nullptr) return;
        if (auto* session = qobject_cast<CChildFrameInDesign*>(m_frame->MdiArea()->activeSubWindow()))
            session->OnUpdate();
    };
    m_frame = new CMainFrame(Profile(), host_mode, std::move(hooks));
    m_autosave = std::make_unique<qv::app::auto_recovery_service>(
        m_options.autosave, [this] { return qv::app::get_check_auto_recover(Profile()) != 0; });
    // The timer goes with the frame.
    m_autosave_timer = new QTimer(m_frame);
    connect(m_autosave_timer, &QTimer::timeout, this, &CQuorvelixApp::OnAutoSaveTimer);
    m_autosave_timer->start(m_options.autosave.timer_ms);
    m_frame->setWindowIcon(QIcon(":/desktop/quorvelix-editor.svg"));
    m_frame->SetRecentFiles(qv::app::recent_files(Profile()).paths());
    // A file saved under a name comes to the top of the list, as one opened does.
    qv::app::set_saved_file_listener([this](const std::string& path) { RememberRecentFile(path); });
    // A saved document's recovery copy goes with the save: a crash before the next tick must not bring the older
    // equation back under the saved file's name.
    qv::app::set_saved_document_listener([this](qv::app::CQuorvelixDoc& doc) {
        if (m_autosave != nullptr) m_autosave->DocumentSaved(&doc);
    });
    connect(m_frame->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // The window that was active loses the user's attention: a changed native file saves itself.
        if (qv::app::CQuorvelixDoc* previous = qv::app::get_active_document())
            qv::app::save_on_deactivation(*previous, m_settings.auto_save_when_suspended != 0);
        auto* child = qobject_cast<CChildFrame*>(window);
        qv::app::set_active_document(child != nullptr ? child->GetActiveDocument() : nullptr);
    });
}

child_frame_hooks CQuorvelixApp::ChildHooks() {
    child_frame_hooks hooks;
    hooks.ask_save_path = m_options.ask_save_path;
    hooks.closed = [this](qv::app::CQuorvelixDoc* doc) {
        if (qv::app::get_active_document() == doc) qv::app::set_active_document(nullptr);
        if (m_autosave != nullptr) m_autosave->Detach(doc);
        if (m_template != nullptr) m_template->CloseDocument(doc);
    };
    return hooks;
}

qv::app::CQuorvelixDoc* CQuorvelixApp::OpenDocumentFile(const std::string* path) {
    if (m_template == nullptr || m_frame == nullptr) return nullptr;
    const std::size_t first = m_template->Documents().size();
    qv::app::CQuorvelixDoc* doc = path == nullptr ? m_manager->OnFileNew() : m_template->OpenDocumentFile(path);
    if (doc == nullptr) return nullptr;
    if (m_autosave != nullptr) m_autosave->Attach(doc);
    CChildFrame* child = m_frame->AddChild(doc, ViewZoom(), ChildHooks());
    if (auto* bridge = dynamic_cast<view_bridge*>(doc->GetFirstView())) bridge->attach(child->View());
    qv::app::set_active_document(doc);
    if (path != nullptr) {
        if (doc->LastOpenResult() != qv::app::open_result::failed) RememberRecentFile(*path);
        ShowAddedDocuments();
        TellImportLosses(first);
    }
    return doc;
}

void CQuorvelixApp::TellImportLosses(std::size_t first) {
    const std::vector<qv::app::CQuorvelixDoc*> docs = m_template->Documents();
    const std::vector<const qv::app::CQuorvelixDoc*> opened(docs.begin() + static_cast<std::ptrdiff_t>(first),
                                                            docs.end());
    const std::string notice = qv::app::import_losses_notice(opened);
    if (!notice.empty()) tell(notice, qv::platform::message_icon::warning);
}

void CQuorvelixApp::ShowAddedDocuments() {
    if (m_template == nullptr || m_frame == nullptr) return;
    for (qv::app::CQuorvelixDoc* doc : m_template->Documents()) {
        if (FrameOf(doc) != nullptr) continue;
        if (m_autosave != nullptr) m_autosave->Attach(doc);
        CChildFrame* child = m_frame->AddChild(doc, ViewZoom(), ChildHooks());
        if (auto* bridge = dynamic_cast<view_bridge*>(doc->GetFirstView())) bridge->attach(child->View());
        qv::app::set_active_document(doc);
    }
}

void CQuorvelixApp::OnFileOpen() {
    if (!m_options.ask_open_file || m_template == nullptr || m_frame == nullptr) return;
    const std::optional<app_options::open_file_choice> chosen = m_options.ask_open_file();
    if (!chosen || chosen->path.empty()) return;
    bool failed = false;
    OpenChosenFile(chosen->path, chosen->filter_index, failed);
}

void CQuorvelixApp::OpenRecentFile(const std::string& path) {
    if (m_template == nullptr || m_frame == nullptr) return;
    bool failed = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        // Opening a name that is gone would make a new empty file under it.
        tell("The file " + path + " cannot be opened: it is not there any more.", qv::platform::message_icon::warning);
        failed = true;
    } else {
        OpenChosenFile(path, qv::app::k_open_filter_all_equations, failed);
    }
    if (!failed) return;
    qv::app::recent_files recent(Profile());
    recent.remove(path);
    m_frame->SetRecentFiles(recent.paths());
}

void CQuorvelixApp::RememberRecentFile(const std::string& path) {
    qv::app::recent_files recent(Profile());
    recent.add(path);
    if (m_frame != nullptr) m_frame->SetRecentFiles(recent.paths());
}

bool CQuorvelixApp::OpenChosenFile(const std::string& path, int filter_index, bool& failed) {
    failed = false;
    const impexp_options_t options = ::impexp_options().GetOptions();
    std::vector<std::string> titles;
    for (const qv::app::CQuorvelixDoc* doc : m_template->Documents()) titles.push_back(doc->GetTitle());
    if (qv::app::is_open_already(titles, path, filter_index, options)) {
        tell(qv::app::k_file_open_already_message, qv::platform::message_icon::warning);
        return false;
    }
    const qv::app::open_choice choice = qv::app::open_choice_for(path, filter_index, options);
    const std::size_t first = m_template->Documents().size();
    qv::app::CQuorvelixDoc* doc = m_template->OpenDocumentFile(choice.path, choice.branch);
    failed = doc == nullptr;
    if (doc == nullptr) return false;
    // A file nothing could read was told about by its reader; no empty window stands for it.
    if (doc->LastOpenResult() == qv::app::open_result::failed) {
        m_template->CloseDocument(doc);
        failed = true;
        return false;
    }
    RememberRecentFile(choice.path);
    // The first equation's window first, then one for each further equation of the file, in order.
    if (m_autosave != nullptr) m_autosave->Attach(doc);
    CChildFrame* child = m_frame->AddChild(doc, ViewZoom(), ChildHooks());
    if (auto* bridge = dynamic_cast<view_bridge*>(doc->GetFirstView())) bridge->attach(child->View());
    qv::app::set_active_document(doc);
    ShowAddedDocuments();
    TellImportLosses(first);
    return true;
}

void CQuorvelixApp::OnAppAbout() {
    CAboutDlg about(m_frame);
    about.exec();
}

void CQuorvelixApp::OnHelpPage(int id) {
    std::string folder;
    std::string error;
    std::filesystem::path page;
    if (qv::platform::get_user_data_folder(folder)) {
        page = qv::app::write_help_pages(std::filesystem::path(folder) / qv::app::k_help_folder_name, id, error);
    } else {
        error = "there is no user-data folder";
    }
    if (page.empty()) {
        tell("The help page could not be written: " + error);
        return;
    }
    // Whether a browser took it is not told: the desktop reports a missing one itself.
    if (m_options.open_page) {
        m_options.open_page(page.string());
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    }
}

void CQuorvelixApp::OnImportExportOptions() {
    CImportExportSheet sheet(::impexp_options(), Profile(), m_frame);
    sheet.exec();
}

void CQuorvelixApp::OnCheckUpdate(bool silent) {
    // One check at a time: a second request while one runs waits for its answer.
    if (UpdateCheckRunning()) return;
    qv::app::update_request request;
    request.server = qv::app::update_server_setting(Profile());
    if (request.server.empty()) {
        if (!silent)
            qv::platform::message_box(qv::app::k_update_no_server_message, qv::app::update_caption(),
                                      qv::platform::message_buttons::ok, qv::platform::message_icon::information);
        Q_EMIT updateCheckFinished(static_cast<int>(qv::app::fetch_result::no_answer));
        return;
    }
    request.connect_timeout_ms = m_options.update_connect_timeout_ms;
    request.timeout_ms = m_options.update_timeout_ms;
    request.cancel = &m_update_cancel;
    m_update_cancel = false;
    // The transfer blocks for up to its time-out: it runs on a thread of its own and hands the reply
    // back to this one, where the answer is read and shown.
    m_update_thread = std::thread([this, request, silent] {
        qv::app::http_reply reply = qv::app::http_get_document(request, qv::app::k_update_document_path);
        QMetaObject::invokeMethod(
            this, [this, reply = std::move(reply), silent] { FinishUpdateCheck(reply, silent); }, Qt::QueuedConnection);
    });
}

void CQuorvelixApp::FinishUpdateCheck(const qv::app::http_reply& reply, bool silent) {
    if (m_update_thread.joinable()) m_update_thread.join();
    // A check stopped by the program's end says nothing.
    if (m_update_cancel) return;
    qv::app::version_info info;
    const qv::app::fetch_result result = qv::app::read_reply(reply, info);
    if (!reply.error.empty()) std::fprintf(stderr, "%s: update check: %s\n", k_application_name, reply.error.c_str());
    if (const std::optional<std::string> text = qv::app::update_message(result, info, silent))
        qv::platform::message_box(*text, qv::app::update_caption(), qv::platform::message_buttons::ok,
                                  qv::platform::message_icon::information);
    Q_EMIT updateCheckFinished(static_cast<int>(result));
}

void CQuorvelixApp::StopUpdateCheck() {
    if (!m_update_thread.joinable()) return;
    m_update_cancel = true;
    m_update_thread.join();
}

void CQuorvelixApp::OnAutoSaveTimer() {
    if (m_autosave != nullptr) m_autosave->OnTimer();
}

std::vector<qv::app::CQuorvelixDoc*> CQuorvelixApp::RecoverAutoSavedDocuments() {
    std::vector<qv::app::CQuorvelixDoc*> recovered;
    if (m_autosave == nullptr) return recovered;
    m_autosave->RecoverAutoSavedDocuments([this, &recovered] {
        qv::app::CQuorvelixDoc* doc = OpenDocumentFile(nullptr);
        if (doc != nullptr) recovered.push_back(doc);
        return doc;
    });
    // The windows show the titles the recovered documents were given.
    for (qv::app::CQuorvelixDoc* doc : recovered) {
        if (CChildFrame* child = FrameOf(doc)) child->UpdateTitle();
    }
    return recovered;
}

session_hooks CQuorvelixApp::SessionHooks() {
    session_hooks hooks;
    hooks.next_session_number = [this](const std::string& name) {
        return m_frame != nullptr ? m_frame->NextSessionNumber(name) : 1;
    };
    hooks.style_set_folder = [] {
        std::string folder;
        return qv::platform::get_stylesets_folder(folder) ? folder : std::string();
    };
    hooks.settings = &Profile();
    hooks.scripted_edit = m_options.host_scripted_edit;
    return hooks;
}

qv::app::CQuorvelixDoc* CQuorvelixApp::OnHostNewSession(
    int port, const std::function<void(CChildFrameInDesign::listen_result)>& heard) {
    if (m_manager == nullptr || m_frame == nullptr) return nullptr;
    qv::app::CQuorvelixDoc* doc = m_manager->OnFileNew();
    if (doc == nullptr) return nullptr;
    // Session windows do not use up the numbers of the user's own new equations.
    --m_host_untitled;
    if (m_autosave != nullptr) m_autosave->Attach(doc);
    auto* child = new CChildFrameInDesign(doc, ViewZoom(), ChildHooks(), SessionHooks());
    connect(child, &CChildFrameInDesign::sessionEnded, this, &CQuorvelixApp::OnSessionEnded);
    m_frame->AddChildFrame(child);
    if (auto* bridge = dynamic_cast<view_bridge*>(doc->GetFirstView())) bridge->attach(child->View());
    qv::app::set_active_document(doc);
    m_frame->raise();
    m_frame->activateWindow();
    // A port that cannot be taken leaves the window without a listener, after its box.
    child->Listen(port, heard);
    m_sessions.push_back(port);
    Q_EMIT hostSessionOpened(port);
    return doc;
}

CChildFrame* CQuorvelixApp::FrameOf(const qv::app::CQuorvelixDoc* doc) const {
    if (m_frame == nullptr) return nullptr;
    for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(window);
        if (child != nullptr && child->GetActiveDocument() == doc) return child;
    }
    return nullptr;
}

bool CQuorvelixApp::CloseAllDocuments(bool frame_closing) {
    m_close_after_sends = pending_close::none;
    if (m_frame == nullptr) return true;
    bool sending = false;
    for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList()) {
        if (window->close()) continue;
        // A session window whose equation is on its way back closes by itself once it has arrived;
        // the windows after it are asked meanwhile.
        auto* session = qobject_cast<CChildFrameInDesign*>(window);
        if (session != nullptr && session->Sending()) {
            sending = true;
            continue;
        }
        return false;
    }
    // Nothing quits or goes on before those sends have ended.
    if (sending) m_close_after_sends = frame_closing ? pending_close::frame : pending_close::documents;
    return !sending;
}

void CQuorvelixApp::OnSessionEnded(bool closing) {
    if (m_close_after_sends == pending_close::none || m_frame == nullptr) return;
    if (!closing) {
        // A window stays with its equation (the user was told why): the close stops there.
        m_close_after_sends = pending_close::none;
        return;
    }
    for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList()) {
        auto* session = qobject_cast<CChildFrameInDesign*>(window);
        if (session != nullptr && session->Sending()) return;
    }
    const pending_close then = std::exchange(m_close_after_sends, pending_close::none);
    // From the event loop, once the window that ended has gone.
    QTimer::singleShot(0, this, [this, then] {
        if (m_frame == nullptr) return;
        if (then == pending_close::frame) {
            m_frame->close();
        } else {
            CloseAllDocuments(false);
        }
    });
}

}  // namespace qv::ui
