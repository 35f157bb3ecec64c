// The peer of the on-screen benchmarks: a bare Qt main window with a menu bar, a tool bar and a status
// bar, as plain as Qt makes one, at the size the benchmark asks for. With "--text-field" its middle is
// a Qt text field holding the keyboard, the peer of the editor's key latency; without, its middle is
// an empty white widget, the peer of the editor's start.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>
#include <cstdio>
#include <string>

namespace {

constexpr const char* k_size_option = "--size=";

void add_menu(QMainWindow& window, QToolBar& bar, const char* title, std::initializer_list<const char*> items) {
    QMenu* menu = window.menuBar()->addMenu(title);
    for (const char* item : items) bar.addAction(menu->addAction(item));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    int width = 800, height = 600;
    bool text_field = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--text-field") {
            text_field = true;
        } else if (arg.rfind(k_size_option, 0) == 0 &&
                   std::sscanf(arg.c_str() + std::char_traits<char>::length(k_size_option), "%dx%d", &width, &height) ==
                       2) {
        } else {
            std::fprintf(stderr, "bare_window: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    QMainWindow window;
    window.setWindowTitle("Bare window");
    QToolBar* bar = window.addToolBar("Standard");
    add_menu(window, *bar, "&File", {"&New", "&Open...", "&Save", "Save &As...", "E&xit"});
    add_menu(window, *bar, "&Edit", {"&Undo", "Cu&t", "&Copy", "&Paste"});
    add_menu(window, *bar, "&View", {"&Zoom In", "Zoom &Out"});
    add_menu(window, *bar, "&Help", {"&About"});
    window.statusBar()->showMessage("Ready");
    if (text_field) {
        auto* field = new QLineEdit("x^2 + y^2 = z^2");
        window.setCentralWidget(field);
        field->setFocus();
    } else {
        auto* middle = new QWidget;
        middle->setAutoFillBackground(true);
        middle->setPalette(QPalette(Qt::white));
        window.setCentralWidget(middle);
    }
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
