// The boxes that come up by themselves when the editor starts, as the X server shows them: the editor
// runs as its own process on a virtual X server, and its boxes are read back from the root window's
// pixels (what a monitor shows, with every window over and under them), never grabbed from a widget.
// A box whose inside stays unpainted shows there as the black of the screen under it.
#include <poll.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/color_lists.h"
#include "ui/frame/main_frame.h"
#include "ui_fixture.h"

// Last: Xlib's macros (None, Bool, KeyPress...) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr const char* k_inner_switch = "QV_START_BOXES_ON_X";
// How long a start may take to map the box, on a loaded machine under the sanitizers.
constexpr auto k_map_deadline = std::chrono::seconds(90);
// The picture is judged once the screen has stopped changing: two readings this far apart alike.
constexpr auto k_quiet = std::chrono::milliseconds(2000);
constexpr auto k_reading_gap = std::chrono::milliseconds(100);
// A box that never stops changing is judged as it is after this long.
constexpr auto k_settle_deadline = std::chrono::seconds(30);

// The screen's pixels of a rectangle of the root window, 0x00RRGGBB.
struct screen_area {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int px, int py) const { return pixels[static_cast<std::size_t>(py) * width + px]; }
    bool operator==(const screen_area& o) const = default;
};

int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

// What a reading of a box holds: the share of the screen's black (nothing painted), of white (the
// tip's page), of the light grey of Qt's windows, and the dark pixels of text.
struct look {
    double black = 0, white = 0, window_grey = 0;
    long ink = 0;
};

look look_of(const screen_area& a) {
    look l;
    long black = 0, white = 0, grey = 0;
    for (std::uint32_t p : a.pixels) {
        const int r = red(p), g = green(p), b = blue(p);
        if (p == 0) {
            ++black;
        } else if (r == 255 && g == 255 && b == 255) {
            ++white;
        } else if (std::abs(r - g) <= 4 && std::abs(g - b) <= 4 && r >= 220 && r < 255) {
            ++grey;
        } else if (r < 100 && g < 100 && b < 100) {
            ++l.ink;
        }
    }
    const double all = static_cast<double>(a.pixels.size());
    l.black = static_cast<double>(black) / all;
    l.white = static_cast<double>(white) / all;
    l.window_grey = static_cast<double>(grey) / all;
    return l;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

class x_screen {
public:
    x_screen() : m_display(XOpenDisplay(nullptr)) {
        if (m_display == nullptr) return;
        m_root = DefaultRootWindow(m_display);
        m_net_wm_name = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8_string = XInternAtom(m_display, "UTF8_STRING", False);
        // A window of the editor may go while it is looked at.
        XSetErrorHandler(ignore_x_errors);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~x_screen() {
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    x_screen(const x_screen&) = delete;
    x_screen& operator=(const x_screen&) = delete;

    bool open() const { return m_display != nullptr; }

    // The first top-level window mapped from now on whose title is `title`, or nothing by `deadline`.
    std::optional<Window> wait_for_map(const std::string& title, clock_type::time_point deadline) {
        while (clock_type::now() < deadline) {
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == MapNotify && !e.xmap.override_redirect && title_of(e.xmap.window) == title)
                    return e.xmap.window;
            }
            // A window mapped before the watch began is found by looking.
            if (auto shown = find_viewable(title)) return shown;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, 100);
        }
        return std::nullopt;
    }

    std::optional<Window> find_viewable(const std::string& title) {
        Window root_back = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, m_root, &root_back, &parent, &children, &count) == 0) return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_display, children[i], &a) != 0 && a.map_state == IsViewable &&
                title_of(children[i]) == title)
                found = children[i];
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // The window's rectangle on the screen; nothing when it is gone.
    std::optional<screen_area> place_of(Window w) {
        XWindowAttributes a;
        if (XGetWindowAttributes(m_display, w, &a) == 0 || a.map_state != IsViewable) return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(m_display, w, m_root, 0, 0, &x, &y, &child)) return std::nullopt;
        return screen_area{x, y, a.width, a.height, {}};
    }

    // The screen's pixels of `area`, read from the root window.
    bool read(screen_area& area) {
        XImage* image = XGetImage(m_display, m_root, area.x, area.y, static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        area.pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x)
                area.pixels[static_cast<std::size_t>(y) * area.width + x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
        XDestroyImage(image);
        return true;
    }

    // The window's pixels once the screen there has stopped changing (or as they are at the deadline).
    std::optional<screen_area> settled(Window w) {
        const auto deadline = clock_type::now() + k_settle_deadline;
        std::optional<screen_area> last;
        auto last_change = clock_type::now();
        while (clock_type::now() < deadline) {
            auto now = place_of(w);
            if (!now || !read(*now)) return last;
            if (!last || !(*last == *now)) {
                last = std::move(now);
                last_change = clock_type::now();
            } else if (clock_type::now() - last_change >= k_quiet) {
                break;
            }
            std::this_thread::sleep_for(k_reading_gap);
        }
        return last;
    }

private:
    // The title as the desktop shows it: the UTF-8 name, else the older one (Qt leaves the older one
    // empty for a window titled with the program's name alone).
    std::string title_of(Window w) {
        std::string title;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, m_net_wm_name, 0, 1024, False, m_utf8_string, &type, &format, &count,
                               &left, &data) == Success &&
            data != nullptr) {
            if (type == m_utf8_string && format == 8) title.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        if (!title.empty()) return title;
        XTextProperty name{};
        if (XGetWMName(m_display, w, &name) != 0 && name.value != nullptr) {
            title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
            XFree(name.value);
        }
        return title;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_net_wm_name = 0;
    Atom m_utf8_string = 0;
};

// One start of the editor: what is in the user's folders before it, and the box that comes up.
struct start_case {
    const char* name;
    // The user's data and settings before the start (the folders the editor takes them from).
    std::function<void(const fs::path& data_home, const fs::path& config_home)> prepare;
    const char* box_title;
    double least_white;        // the tip's page is white...
    double least_window_grey;  // ...a message box grey, as Qt's windows are
    bool main_window_shown;    // the main window is on the screen behind the box
};

class StartBoxes : public qv::test::ui_test {
protected:
    QProcessEnvironment editor_environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A first start on this screen: settings and data folders of its own.
        env.insert("HOME", QString::fromStdString((m_folder / "home").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_folder / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((m_folder / "data").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.string()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("QV_TESTING");
        const auto suppressions = m_folder / "editor_lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libfontconfig\n";
        env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
        return env;
    }
};

const start_case k_start_cases[] = {
    // A first start: the tip of the day over the main window, its page white with the tip on it.
    {"first start", [](const fs::path&, const fs::path&) {}, "Tip of the Day", 0.35, 0.05, true},
    // A damaged colour file is told before the main window comes up, in a message box of its own.
    {"damaged colour file",
     [](const fs::path& data_home, const fs::path&) {
         const fs::path colours = data_home / "Quorvelix User Data v7" / "Color";
         fs::create_directories(colours);
         std::ofstream(colours / qv::app::k_user_default_color_file, std::ios::binary)
             << std::string("\x01\x02 not a colour list \xff\xfe", 24);
     },
     "Color", 0.0, 0.5, false},
    // A data folder that cannot be made (a file stands where it goes) is told first, in a box titled
    // with the program's name.
    {"data folder that cannot be made",
     [](const fs::path& data_home, const fs::path&) {
         std::ofstream(data_home, std::ios::binary) << "a file, not a folder";
     },
     "Quorvelix Pro", 0.0, 0.5, false},
    // With recovery on, an autosaved equation that cannot be read is asked about once the main window
    // is up and before the start goes on: the question over the main window, both painted.
    {"unreadable autosaved equation",
     [](const fs::path& data_home, const fs::path& config_home) {
         const fs::path recovery = data_home / "Quorvelix User Data v7" / "AutoRecovery";
         fs::create_directories(recovery);
         std::ofstream(recovery / "Equation-1.qvf", std::ios::binary) << "not an equation";
         qv::platform::profile_store store(
             std::string(qv::platform::k_profile_root),
             std::make_shared<qv::platform::file_profile_storage>(config_home / "Quorvelix"));
         store.write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 1);
     },
     "Quorvelix Pro", 0.0, 0.5, true},
};

TEST_F(StartBoxes, EveryBoxShownAtStartIsPaintedOnTheScreenAndSoIsTheWindowBehindIt) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch,
                                 "StartBoxes.EveryBoxShownAtStartIsPaintedOnTheScreenAndSoIsTheWindowBehindIt");
        return;
    }
    for (const start_case& c : k_start_cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder / "home");
        fs::remove_all(m_folder / "config");
        fs::remove_all(m_folder / "data");
        fs::create_directories(m_folder / "home");
        c.prepare(m_folder / "data", m_folder / "config");

        x_screen screen;
        ASSERT_TRUE(screen.open()) << "no X display";
        QProcess editor;
        editor.setProcessEnvironment(editor_environment());
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.start(QV_EDITOR_PATH, {});
        ASSERT_TRUE(editor.waitForStarted(10000));

        const std::optional<Window> box = screen.wait_for_map(c.box_title, clock_type::now() + k_map_deadline);
        ASSERT_TRUE(box.has_value()) << "no \"" << c.box_title << "\" box came up";
        const std::optional<screen_area> shown = screen.settled(*box);
        ASSERT_TRUE(shown.has_value());
        const look l = look_of(*shown);
        EXPECT_LT(l.black, 0.05) << "the box is not painted on the screen";
        EXPECT_GE(l.white, c.least_white);
        EXPECT_GE(l.window_grey, c.least_window_grey);
        // Its text: enough dark pixels for a line or two, far from a box filled with black.
        EXPECT_GT(l.ink, 150);
        EXPECT_LT(l.ink, static_cast<long>(shown->pixels.size() / 4));

        if (c.main_window_shown) {
            const std::optional<Window> main = screen.find_viewable(qv::ui::k_main_frame_title);
            ASSERT_TRUE(main.has_value());
            std::optional<screen_area> behind = screen.place_of(*main);
            ASSERT_TRUE(behind.has_value());
            ASSERT_TRUE(screen.read(*behind));
            // Its menu bar, across the whole width: Qt's grey with the menus' names on it.
            screen_area menu_bar{behind->x, behind->y, behind->width, 20, {}};
            ASSERT_TRUE(screen.read(menu_bar));
            const look bar = look_of(menu_bar);
            EXPECT_LT(bar.black, 0.05) << "the main window's menu bar is not painted";
            EXPECT_GT(bar.window_grey, 0.6);
            EXPECT_LT(look_of(*behind).black, 0.05) << "the main window is not painted on the screen";
        }
        editor.kill();
        editor.waitForFinished(10000);
    }
}

}  // namespace
