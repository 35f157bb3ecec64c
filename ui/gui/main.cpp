// quorvelix-editor: the equation editor's window. Besides the editor's own switches it takes
// "--screenshot=FILE": once the main window has painted, a picture of it is saved to FILE and the
// editor closes (for looking at the window where there is no screen to look at).
#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <string>
#include <vector>

#include "layout/startup.h"
#include "ui/shell/quorvelix_app.h"

namespace {

constexpr std::string_view k_screenshot_option = "--screenshot=";
// How long the window is given to lay out and paint before the picture is taken.
constexpr int k_screenshot_delay_ms = 700;

const char* k_equation_filter = "Quorvelix equations (*.qvf);;All files (*)";

}  // namespace

int main(int argc, char** argv) {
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
    options.ask_open_path = [] {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), "Open", QString(), k_equation_filter)
            .toStdString();
    };
    options.ask_save_path = [](qv::app::CQuorvelixDoc& doc) {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), "Save As",
                                            QString::fromStdString(doc.GetTitle()) + ".qvf", k_equation_filter)
            .toStdString();
    };
    // A picture of the main window is taken without the tip of the day over it.
    options.tips_at_startup = screenshot.empty();
    qv::ui::CQuorvelixApp app(std::move(options));
    switch (app.InitInstance(args)) {
        case qv::ui::start_result::done:
            return 0;
        case qv::ui::start_result::failed:
            return 1;
        case qv::ui::start_result::run:
            break;
    }
    if (!screenshot.empty()) {
        QTimer::singleShot(k_screenshot_delay_ms, &app, [&app, screenshot] {
            qv::ui::CMainFrame* frame = app.MainFrame();
            if (frame == nullptr) {
                QApplication::exit(1);
                return;
            }
            const QPixmap picture = frame->screen()->grabWindow(frame->winId());
            const bool saved = picture.save(QString::fromStdString(screenshot), "PNG");
            std::printf("%s: %s (%d x %d)\n", saved ? "screenshot" : "screenshot failed", screenshot.c_str(),
                        picture.width(), picture.height());
            frame->close();
            if (!saved) QApplication::exit(1);
        });
    }
    return QApplication::exec();
}
