// The editor on a real X server, as a person meets it, against a bare Qt program measured the same way
// in the same run (bench/ui/bare_window.cpp). Run it under Xvfb with a 24-bit screen:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/bench_on_screen
// Both sides are whole processes watched from outside through X: the same clock, the same warm-up
// (one run of each side that is not counted), and runs in A B B A order so that a busy machine slows
// both alike.
//
// BM_StartToPaintedWindow: from starting the process to the first frame on the screen that shows
// the window as it settles (the editor: its menus, bars and the example's equation; the peer: a
// QMainWindow with menus, a tool bar and a status bar, at the editor's size). Every frame is read
// back from the server when the window is mapped and whenever it reports damage; the frames before
// the painted one are unpainted frames a person saw (a black or empty window). Counters: medians of
// both, their ratio, the time to the main window's map (the program's own start) and the unpainted
// frames and milliseconds seen after it.
//
// BM_KeyToChangedPixels: a key sent with XTest (a letter, then Backspace to take it out again) to the
// editor holding a 200-node equation and to a QMainWindow around a Qt text field, each timed from the
// key to the damage report that brings the changed pixels (a caret's blink, a change one or two
// pixels wide, is told apart and not counted). Both programs run side by side, the one measured
// raised and holding the keyboard. Counters: median and worst of each and the ratio of the medians.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/document/quorvelix_doc.h"
#include "app/shell/tips.h"
#include "bench/ui/mixed_equation.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/startup.h"
#include "platform/settings/settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

const std::string k_example = std::string(QV_SOURCE_DIR) + "/examples/quadratic.qvf";
constexpr int k_start_pairs = 6;                            // A B B A: 12 starts of each side
constexpr auto k_settle = std::chrono::milliseconds(1500);  // a start is watched this long after the map
constexpr int k_key_blocks = 4;                             // A B B A blocks of presses
constexpr int k_presses_per_block = 60;                     // letters and Backspaces alternately
constexpr auto k_key_gap = std::chrono::milliseconds(25);
constexpr auto k_key_timeout = std::chrono::milliseconds(500);
constexpr int k_most_missed_in_a_row = 5;  // a side that shows nothing for this many keys is given up
// Pixels a frame may differ from the settled one and still count as painted (the caret's blink, a
// button enabled once the commands' states are known).
constexpr double k_painted_tolerance = 0.005;
// A change this narrow is a caret's blink, not a key's effect.
constexpr int k_caret_width = 3;

double ms_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the X server

// A window that went away (a program closing, a window replaced) takes its damage watch with it: the
// errors that follow are expected, and a frame that cannot be read is simply not counted.
int g_x_errors = 0;
int note_x_error(Display*, XErrorEvent*) {
    ++g_x_errors;
    return 0;
}

struct screen {
    Display* display = nullptr;
    Window root = 0;
    int damage_event = 0;
    std::string error;

    screen() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            error = "no X display: run under xvfb-run -a -s \"-screen 0 1600x1200x24\"";
            return;
        }
        root = DefaultRootWindow(display);
        XSetErrorHandler(note_x_error);
        int damage_error = 0, major = 0, minor = 0, xtest_event = 0, xtest_error = 0;
        if (!XDamageQueryExtension(display, &damage_event, &damage_error)) error = "the X server has no DAMAGE";
        if (!XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor))
            error = "the X server has no XTEST";
        if (DefaultDepth(display, DefaultScreen(display)) != 24)
            error = "the screen is not 24 bits deep: run under xvfb-run -s \"-screen 0 1600x1200x24\"";
        XSelectInput(display, root, SubstructureNotifyMask);
    }
    ~screen() {
        if (display != nullptr) XCloseDisplay(display);
    }
    screen(const screen&) = delete;
    screen& operator=(const screen&) = delete;

    // The next event, or nothing when none came before `deadline`.
    std::optional<XEvent> next_event(clock_type::time_point deadline) const {
        while (XPending(display) == 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()) + 1);
        }
        XEvent e;
        XNextEvent(display, &e);
        return e;
    }
};

// A window's pixels as the screen shows them (0x00RRGGBB).
struct frame {
    clock_type::time_point at;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

bool grab(const screen& s, Window w, frame& out) {
    XWindowAttributes a;
    if (XGetWindowAttributes(s.display, w, &a) == 0 || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(s.display, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    out.width = a.width;
    out.height = a.height;
    out.pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    for (int y = 0; y < a.height; ++y) {
        const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        if (image->bits_per_pixel == 32) {
            std::memcpy(&out.pixels[static_cast<std::size_t>(y) * a.width], row, static_cast<std::size_t>(a.width) * 4);
        } else {
            for (int x = 0; x < a.width; ++x)
                out.pixels[static_cast<std::size_t>(y) * a.width + x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    for (auto& p : out.pixels) p &= 0xFFFFFFu;
    return true;
}

struct difference {
    std::size_t count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // bounds of the changed pixels, inclusive
    int width() const { return right - left + 1; }
};

difference compare(const frame& a, const frame& b) {
    difference d;
    if (a.width != b.width || a.height != b.height) {
        d.count = std::max(a.pixels.size(), b.pixels.size());
        d.right = std::max(a.width, b.width) - 1;
        d.bottom = std::max(a.height, b.height) - 1;
        return d;
    }
    d.left = a.width;
    d.top = a.height;
    for (int y = 0; y < a.height; ++y) {
        const std::uint32_t* pa = &a.pixels[static_cast<std::size_t>(y) * a.width];
        const std::uint32_t* pb = &b.pixels[static_cast<std::size_t>(y) * a.width];
        if (std::memcmp(pa, pb, static_cast<std::size_t>(a.width) * 4) == 0) continue;
        for (int x = 0; x < a.width; ++x) {
            if (pa[x] == pb[x]) continue;
            ++d.count;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

// ---- the programs

// A folder of its own for the editor's settings and data, so that the user's are not touched and no
// tip of the day comes up over the window.
struct sandbox {
    fs::path folder;
    sandbox() {
        folder = fs::temp_directory_path() / ("qv_bench_on_screen_" + std::to_string(getpid()));
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "data");
        qv::platform::profile_store store(
            std::string(qv::platform::k_profile_root),
            std::make_shared<qv::platform::file_profile_storage>(folder / "config" / "Quorvelix"));
        store.write_int(qv::platform::k_section_settings, qv::app::k_tips_startup_key, 1);
    }
    ~sandbox() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

class process {
public:
    process() = default;
    process(const process&) = delete;
    process& operator=(const process&) = delete;
    ~process() { stop(); }

    bool start(const std::vector<std::string>& args, const sandbox& box) {
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0 ||
                entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("QV_TESTING=", 0) == 0)
                continue;
            env_text.push_back(entry);
        }
        env_text.push_back("XDG_CONFIG_HOME=" + (box.folder / "config").string());
        env_text.push_back("XDG_DATA_HOME=" + (box.folder / "data").string());
        env_text.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) m_pid = 0;
        return spawned == 0;
    }
    void stop() {
        if (m_pid == 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

// The largest top-level window mapped from now on (the editor's floating panels come up beside its
// main window), once the program has mapped its windows and settled.
std::optional<Window> wait_for_main_window(const screen& s, clock_type::time_point deadline) {
    std::optional<Window> largest;
    long largest_area = 0;
    while (auto e = s.next_event(deadline)) {
        if (e->type != MapNotify || e->xmap.override_redirect) continue;
        XWindowAttributes a;
        if (XGetWindowAttributes(s.display, e->xmap.window, &a) == 0) continue;
        if (!largest) deadline = clock_type::now() + k_settle;
        if (static_cast<long>(a.width) * a.height > largest_area) {
            largest = e->xmap.window;
            largest_area = static_cast<long>(a.width) * a.height;
        }
    }
    return largest;
}

void drain_events(const screen& s) {
    XSync(s.display, False);
    while (XPending(s.display) > 0) {
        XEvent e;
        XNextEvent(s.display, &e);
    }
}

// ---- the start

struct start_result {
    bool ok = false;
    double painted_ms = 0;     // from the start of the process to the first painted frame
    double mapped_ms = 0;      // from the start of the process to the map of its main window
    double unpainted_ms = 0;   // from the map to the first painted frame
    int unpainted_frames = 0;  // frames seen between them
    int width = 0, height = 0;
};

// The frames of one top-level window, read when it was mapped and at every damage it reported.
struct watched_frames {
    Window window = 0;
    Damage damage = 0;
    clock_type::time_point mapped;
    std::vector<frame> frames;
};

start_result start_once(screen& s, const sandbox& box, const std::vector<std::string>& args) {
    start_result r;
    drain_events(s);
    process p;
    const auto started = clock_type::now();
    if (!p.start(args, box)) return r;
    // Every window the program maps is watched (the editor's floating panels come up beside its main
    // window); the main window is the largest of them.
    std::vector<watched_frames> windows;
    auto deadline = started + std::chrono::seconds(20);
    auto read_frame = [&](watched_frames& w, clock_type::time_point at) {
        frame f;
        f.at = at;
        if (!grab(s, w.window, f)) return;
        if (w.frames.empty() || compare(w.frames.back(), f).count > 0) w.frames.push_back(std::move(f));
    };
    while (auto e = s.next_event(deadline)) {
        const auto at = clock_type::now();
        if (e->type == MapNotify && !e->xmap.override_redirect) {
            XWindowAttributes a;
            if (XGetWindowAttributes(s.display, e->xmap.window, &a) == 0 || a.width < 100 || a.height < 100) continue;
            if (windows.empty()) deadline = at + k_settle;
            watched_frames& w = windows.emplace_back();
            w.window = e->xmap.window;
            w.mapped = at;
            w.damage = XDamageCreate(s.display, w.window, XDamageReportNonEmpty);
            read_frame(w, at);
        } else if (e->type == s.damage_event + XDamageNotify) {
            const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&*e);
            for (auto& w : windows) {
                if (w.window != d->drawable) continue;
                XDamageSubtract(s.display, w.damage, None, None);
                read_frame(w, at);
            }
        }
    }
    for (auto& w : windows) XDamageDestroy(s.display, w.damage);
    p.stop();
    const auto main = std::max_element(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
        const auto area = [](const watched_frames& w) {
            return w.frames.empty() ? std::size_t{0} : w.frames.back().pixels.size();
        };
        return area(a) < area(b);
    });
    if (main == windows.end() || main->frames.empty()) return r;
    const std::vector<frame>& frames = main->frames;
    const frame& settled = frames.back();
    const auto tolerance = static_cast<std::size_t>(k_painted_tolerance * static_cast<double>(settled.pixels.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (compare(frames[i], settled).count > tolerance) continue;
        r.ok = true;
        r.painted_ms = ms_between(started, frames[i].at);
        r.mapped_ms = ms_between(started, main->mapped);
        r.unpainted_ms = ms_between(main->mapped, frames[i].at);
        r.unpainted_frames = static_cast<int>(i);
        r.width = settled.width;
        r.height = settled.height;
        break;
    }
    return r;
}

void BM_StartToPaintedWindow(benchmark::State& state) {
#if defined(QV_EDITOR_PATH) && defined(QV_BARE_WINDOW_PATH)
    screen s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    sandbox box;
    const std::vector<std::string> editor = {QV_EDITOR_PATH, k_example};
    // The warm-up of both sides; the peer takes the editor's size from it.
    const start_result first = start_once(s, box, editor);
    if (!first.ok) {
        state.SkipWithError("the editor's window did not paint");
        return;
    }
    const std::vector<std::string> bare = {
        QV_BARE_WINDOW_PATH, "--size=" + std::to_string(first.width) + "x" + std::to_string(first.height)};
    if (!start_once(s, box, bare).ok) {
        state.SkipWithError("the bare window did not paint");
        return;
    }
    std::vector<double> editor_ms, bare_ms, editor_mapped, bare_mapped, editor_unpainted, bare_unpainted;
    int editor_frames = 0, bare_frames = 0, failed = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < k_start_pairs; ++pair) {
            for (int side : {pair % 2, 1 - pair % 2}) {
                const start_result r = start_once(s, box, side == 0 ? editor : bare);
                if (!r.ok) {
                    ++failed;
                    continue;
                }
                (side == 0 ? editor_ms : bare_ms).push_back(r.painted_ms);
                (side == 0 ? editor_mapped : bare_mapped).push_back(r.mapped_ms);
                (side == 0 ? editor_unpainted : bare_unpainted).push_back(r.unpainted_ms);
                (side == 0 ? editor_frames : bare_frames) += r.unpainted_frames;
            }
        }
    }
    if (editor_ms.empty() || bare_ms.empty() || failed > k_start_pairs) {
        state.SkipWithError("too many starts did not paint");
        return;
    }
    state.counters["editor_starts"] = static_cast<double>(editor_ms.size());
    state.counters["bare_starts"] = static_cast<double>(bare_ms.size());
    state.counters["editor_ms"] = median(editor_ms);
    state.counters["bare_ms"] = median(bare_ms);
    state.counters["ratio"] = median(editor_ms) / median(bare_ms);
    state.counters["editor_mapped_ms"] = median(editor_mapped);
    state.counters["bare_mapped_ms"] = median(bare_mapped);
    state.counters["editor_unpainted_ms"] = median(editor_unpainted);
    state.counters["bare_unpainted_ms"] = median(bare_unpainted);
    state.counters["editor_unpainted_frames"] = static_cast<double>(editor_frames);
    state.counters["bare_unpainted_frames"] = static_cast<double>(bare_frames);
    state.counters["window_w"] = first.width;
    state.counters["window_h"] = first.height;
#else
    for (auto _ : state) state.SkipWithError("built without the editor");
#endif
}
BENCHMARK(BM_StartToPaintedWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a key

struct watched_window {
    process program;
    Window window = 0;
    Damage damage = 0;
    frame shown;  // what the screen shows of it now
};

bool open_watched(screen& s, const sandbox& box, const std::vector<std::string>& args, watched_window& w) {
    drain_events(s);
    if (!w.program.start(args, box)) return false;
    const auto window = wait_for_main_window(s, clock_type::now() + std::chrono::seconds(20));
    if (!window) return false;
    w.window = *window;
    w.damage = XDamageCreate(s.display, w.window, XDamageReportNonEmpty);
    return true;
}

// Raises the window, gives it the keyboard and lets it settle; then what it shows is read.
bool take_keyboard(screen& s, watched_window& w) {
    XRaiseWindow(s.display, w.window);
    XWindowAttributes a;
    XGetWindowAttributes(s.display, w.window, &a);
    XTestFakeMotionEvent(s.display, -1, a.x + a.width / 2, a.y + a.height / 2, CurrentTime);
    XSetInputFocus(s.display, w.window, RevertToParent, CurrentTime);
    XSync(s.display, False);
    const auto until = clock_type::now() + std::chrono::milliseconds(500);
    while (s.next_event(until)) {}
    XDamageSubtract(s.display, w.damage, None, None);
    return grab(s, w.window, w.shown);
}

// One key pressed and released; the milliseconds until the window's pixels changed by more than a
// caret's blink, or nothing when they did not within the time-out.
std::optional<double> press(screen& s, watched_window& w, KeySym key) {
    // What came before the key (a caret's blink) is what the window shows before it.
    const auto quiet = clock_type::now() + k_key_gap;
    bool damaged = false;
    while (auto e = s.next_event(quiet)) damaged = damaged || e->type == s.damage_event + XDamageNotify;
    if (damaged) {
        XDamageSubtract(s.display, w.damage, None, None);
        if (!grab(s, w.window, w.shown)) return std::nullopt;
    }
    const KeyCode code = XKeysymToKeycode(s.display, key);
    const auto sent = clock_type::now();
    XTestFakeKeyEvent(s.display, code, True, CurrentTime);
    XTestFakeKeyEvent(s.display, code, False, CurrentTime);
    XFlush(s.display);
    const auto deadline = sent + k_key_timeout;
    while (auto e = s.next_event(deadline)) {
        if (e->type != s.damage_event + XDamageNotify) continue;
        const auto at = clock_type::now();
        XDamageSubtract(s.display, w.damage, None, None);
        frame f;
        if (!grab(s, w.window, f)) return std::nullopt;
        const difference d = compare(w.shown, f);
        w.shown = std::move(f);
        if (d.count > 0 && d.width() >= k_caret_width) return ms_between(sent, at);
    }
    return std::nullopt;
}

bool write_mixed_equation(const fs::path& file) {
    qv::app::CQuorvelixDoc doc;
    std::string error;
    if (!qv::bench::load_mixed_equation(doc, error)) return false;
    mystring text;
    if (!ceqn_export_mgr::write_equation(&doc, &text)) return false;
    std::ofstream out(file, std::ios::binary);
    out.write(text.c_str(), static_cast<std::streamsize>(text.length()));
    return static_cast<bool>(out);
}

void BM_KeyToChangedPixels(benchmark::State& state) {
#if defined(QV_EDITOR_PATH) && defined(QV_BARE_WINDOW_PATH)
    screen s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    sandbox box;
    const fs::path equation = box.folder / "mixed200.qvf";
    if (!write_mixed_equation(equation)) {
        state.SkipWithError("the 200-node equation was not written");
        return;
    }
    watched_window editor, field;
    if (!open_watched(s, box, {QV_EDITOR_PATH, equation.string()}, editor) ||
        !open_watched(s, box, {QV_BARE_WINDOW_PATH, "--text-field", "--size=800x200"}, field)) {
        state.SkipWithError("a window did not come up");
        return;
    }
    std::vector<double> editor_ms, field_ms;
    int missed = 0;
    const KeySym keys[] = {XK_m, XK_BackSpace};
    auto run_block = [&](watched_window& w, std::vector<double>* out) {
        if (!take_keyboard(s, w)) {
            missed += k_presses_per_block;
            return;
        }
        int in_a_row = 0;
        for (int i = 0; i < k_presses_per_block && in_a_row < k_most_missed_in_a_row; ++i) {
            const auto ms = press(s, w, keys[i % 2]);
            in_a_row = ms ? 0 : in_a_row + 1;
            if (!ms) {
                ++missed;
            } else if (out != nullptr) {
                out->push_back(*ms);
            }
        }
    };
    // The warm-up: one block of each side, not counted.
    run_block(editor, nullptr);
    run_block(field, nullptr);
    missed = 0;
    for (auto _ : state) {
        for (int block = 0; block < k_key_blocks; ++block) {
            const bool editor_first = block % 2 == 0;
            run_block(editor_first ? editor : field, editor_first ? &editor_ms : &field_ms);
            run_block(editor_first ? field : editor, editor_first ? &field_ms : &editor_ms);
        }
    }
    XDamageDestroy(s.display, editor.damage);
    XDamageDestroy(s.display, field.damage);
    state.counters["editor_keys"] = static_cast<double>(editor_ms.size());
    state.counters["field_keys"] = static_cast<double>(field_ms.size());
    state.counters["keys_without_change"] = missed;
    if (editor_ms.size() < field_ms.size() / 2 + 1 || field_ms.empty()) {
        state.SkipWithError("most keys changed nothing on one side");
        return;
    }
    state.counters["editor_median_ms"] = median(editor_ms);
    state.counters["editor_worst_ms"] = *std::max_element(editor_ms.begin(), editor_ms.end());
    state.counters["field_median_ms"] = median(field_ms);
    state.counters["field_worst_ms"] = *std::max_element(field_ms.begin(), field_ms.end());
    state.counters["ratio"] = median(editor_ms) / median(field_ms);
#else
    for (auto _ : state) state.SkipWithError("built without the editor");
#endif
}
BENCHMARK(BM_KeyToChangedPixels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qv_startup({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
