// quorvelix-editor: the equation editor's window. Besides the editor's own switches it takes
// "--screenshot=FILE": once the first equation has painted, a picture of the main window is saved to FILE,
// the time from the start to that paint is printed, and the editor closes (for looking at the window where
// there is no screen to look at, and for timing a start as a person meets it).
//
// The end-to-end tests of the host link start the editor as the plug-in does and steer it through
// the environment: QV_TEST_HOST_EDIT (text typed into every session's equation, which then goes back
// at once), QV_TEST_MESSAGE_LOG (message boxes take their default answer and their texts are appended
// to that file) and QV_HOST_HANDOVER_NAME (the hand-over point, so that a test's editor is apart from
// the user's).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/startup.h"
#include "platform/net/host_link.h"
#include "platform/ui_services/ui_services.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/shell/quorvelix_app.h"

namespace {

constexpr std::string_view k_screenshot_option = "--screenshot=";

// Calls `then` once, after the first paint of an equation view has been handled: the equation a person
// waits for is on the screen. It watches every event of the program until then, and none after.
class first_equation_paint final : public QObject {
public:
    explicit first_equation_paint(std::function<void()> then) : m_then(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view paints into its viewport.
        if (event->type() == QEvent::Paint && watched->parent() != nullptr &&
            watched->parent()->inherits("qv::ui::CQuorvelixView")) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, m_then);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

const char* k_equation_filter = "Quorvelix equations (*.qvf);;All files (*)";

// The message boxes of a test run: the default answer, and the text in the log.
class logged_ui_services final : public qv::platform::headless_ui_services {
public:
    explicit logged_ui_services(std::string path) : m_path(std::move(path)) {}
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        std::ofstream(m_path, std::ios::app) << request.text << "\n";
        return headless_ui_services::message_box(request);
    }

private:
    std::string m_path;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Quorvelix Pro");
    QApplication::setDesktopFileName("quorvelix-editor");
    qv_startup({.user_default_settings = true});

    std::vector<std::string> args;
    std::string screenshot;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string arg = arguments[i].toStdString();
        if (arg.rfind(k_screenshot_option, 0) == 0) {
            screenshot = arg.substr(k_screenshot_option.size());
        } else {
            args.push_back(arg);
        }
    }

    qv::ui::app_options options;
    options.ask_open_file = []() -> std::optional<qv::ui::app_options::open_file_choice> {
        const QStringList filters = qv::ui::open_dialog_filters();
        qv::ui::CKSFileDialog dialog(true, QString(), QString(), filters.join(";;"), QApplication::activeWindow());
        dialog.setWindowTitle("Open");
        dialog.SetParentWnd(QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted || dialog.PathName().isEmpty()) return std::nullopt;
        return qv::ui::app_options::open_file_choice{dialog.PathName().toStdString(),
                                                     static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
    };
    options.ask_save_path = [](qv::app::CQuorvelixDoc& doc) {
        qv::ui::CKSFileDialog dialog(false, QString(), QString::fromStdString(doc.GetTitle()) + ".qvf",
                                     k_equation_filter, QApplication::activeWindow());
        dialog.setWindowTitle("Save As");
        dialog.SetParentWnd(QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return std::string();
        return dialog.PathName().toStdString();
    };
    if (const char* edit = std::getenv("QV_TEST_HOST_EDIT")) options.host_scripted_edit = std::string(edit);
    if (const char* name = std::getenv("QV_HOST_HANDOVER_NAME"); name != nullptr && *name != '\0')
        options.handover_name = name;
    std::unique_ptr<logged_ui_services> logged;
    std::unique_ptr<qv::platform::scoped_ui_services> installed_log;
    if (const char* log = std::getenv("QV_TEST_MESSAGE_LOG"); log != nullptr && *log != '\0') {
        logged = std::make_unique<logged_ui_services>(log);
        installed_log = std::make_unique<qv::platform::scoped_ui_services>(*logged);
        options.install_ui_services = false;
    }
    // A picture of the main window, and a session a test scripts, go without the tip of the day over them.
    options.tips_at_startup = screenshot.empty() && !options.host_scripted_edit;
    qv::ui::CQuorvelixApp app(std::move(options));
    switch (app.InitInstance(args)) {
        case qv::ui::start_result::done:
            app.ExitInstance();
            return 0;
        case qv::ui::start_result::failed:
            app.ExitInstance();
            return 1;
        case qv::ui::start_result::port_taken:
            // The plug-in that started this editor tries another port.
            app.ExitInstance();
            return qv::platform::net::k_editor_status_port_taken;
        case qv::ui::start_result::run:
            break;
    }
    std::unique_ptr<first_equation_paint> watch;
    if (!screenshot.empty()) {
        watch = std::make_unique<first_equation_paint>([&app, &started, screenshot] {
            const qint64 painted_ms = started.elapsed();
            qv::ui::CMainFrame* frame = app.MainFrame();
            if (frame == nullptr) {
                QApplication::exit(1);
                return;
            }
            const QPixmap picture = frame->screen()->grabWindow(frame->winId());
            const bool saved = picture.save(QString::fromStdString(screenshot), "PNG");
            std::printf("first equation painted after %lld ms\n%s: %s (%d x %d)\n", static_cast<long long>(painted_ms),
                        saved ? "screenshot" : "screenshot failed", screenshot.c_str(), picture.width(),
                        picture.height());
            frame->close();
            if (!saved) QApplication::exit(1);
        });
        qt.installEventFilter(watch.get());
    }
    const int status = QApplication::exec();
    app.ExitInstance();
    return status;
}
