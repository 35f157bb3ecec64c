// Host sessions against the editor's window in host mode, offscreen: a plug-in played on a thread of
// this program opens a session and reads the equation's EPS back, while the window's event loop
// runs a timer of 1 ms. Each session is measured whole, from the plug-in's connection until the
// session window is gone: its dialogue, its work, sending the result and closing.
//
// BM_FormulaTextConversionAgainstTheWindow: 128 KB of formula text (LaTeX, spoken text, AsciiMath,
// MathML) sent with QV_R_CONVERT_TEXT_TO_EPS. BM_ChangedEquationSentBack: a new equation, typed
// into and sent back with Update (as after the user's Yes to the question). Each against a plug-in that
// answers at once, and one that takes reply_ms (1.5 s: well within the 5 s the editor allows) for
// each answer while the result comes.
//
// Counters: window_answer_ms, the longest the event loop went without turning over the whole
// session (the goal: within 100 ms); session_ms from the connection until the window is gone;
// round_trip_ms from the request sent to the EPS received; result_bytes (0 when no result came:
// the session then ended without one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "layout/startup.h"
#include "platform/net/host_link.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "ui/frame/main_frame.h"
#include "ui/shell/quorvelix_app.h"

namespace {

namespace net = qv::platform::net;
using clock_type = std::chrono::steady_clock;
using net::channel_status;

constexpr std::size_t k_text_bytes = 128 * 1024;
// A plug-in slow to answer, yet within the editor's wait for each answer.
constexpr int k_slow_reply_ms = 1500;
static_assert(k_slow_reply_ms < net::k_editor_wait_ms);
// A session that has not ended by then has gone wrong: the benchmark stops.
constexpr auto k_session_limit = std::chrono::seconds(120);
// How long the window is left to finish its start before the plug-in connects.
constexpr auto k_settle = std::chrono::milliseconds(300);

double ms_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// `piece` repeated to fill k_text_bytes between `head` and `tail`.
std::string formula(const std::string& head, const std::string& piece, const std::string& tail) {
    std::string text = head;
    while (text.size() + piece.size() + tail.size() <= k_text_bytes) text += piece;
    return text + tail;
}

std::string formula_of(int notation) {
    switch (notation) {
        case 0:
            return formula("$", "x^{2}+\\frac{a}{b}-", "y$");
        case 1:
            return formula("", "x squared plus a over b minus ", "y");
        case 2:
            return formula("", "x^2+a/b-", "y");
        default:
            return formula("<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow>",
                           "<msup><mi>x</mi><mn>2</mn></msup><mo>+</mo><mfrac><mi>a</mi><mi>b</mi></mfrac><mo>-</mo>",
                           "<mi>y</mi></mrow></math>");
    }
}

const char* const k_notation_names[] = {"LaTeX", "spoken text", "AsciiMath", "MathML"};

int free_port() {
    for (int port = 10124; port >= 10025; --port)
        if (net::loopback_port_free(port)) return port;
    return 0;
}

qv::ui::app_options bench_options(std::optional<std::string> scripted_edit) {
    qv::ui::app_options o;
    auto storage = std::make_shared<qv::platform::memory_profile_storage>();
    o.make_profile = [storage](std::string root) {
        return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
    };
    o.install_ui_services = false;
    o.tips_at_startup = false;
    o.handover_name = "qv-bench-host-conversion-" + std::to_string(QCoreApplication::applicationPid());
    o.host_scripted_edit = std::move(scripted_edit);
    return o;
}

struct session_times {
    double window_answer_ms = 0;
    double session_ms = 0;
    double round_trip_ms = 0;
    std::size_t result_bytes = 0;
};

// What the plug-in asks for after naming its document: the request word, then its data once the
// editor answered the word (no data: the word alone); the text typed into the session's equation
// before it goes back with Update (unset: none).
struct session_request {
    std::string word;
    std::string data;
    std::optional<std::string> scripted_edit;
};

// One session, the plug-in's side on a thread of its own answering each step of the result after
// `reply_ms`; the window's event loop turns here until the session window is gone.
session_times run_session(const session_request& request, int reply_ms) {
    session_times times;
    const int port = free_port();
    qv::ui::CQuorvelixApp app(bench_options(request.scripted_edit));
    if (port == 0 || app.InitInstance({"-Indesign:" + std::to_string(port)}) != qv::ui::start_result::run) std::abort();
    const QPointer<QMdiSubWindow> session = app.MainFrame()->MdiArea()->activeSubWindow();
    if (session.isNull()) std::abort();
    std::atomic<bool> done{false};
    clock_type::time_point sent_at, received_at;
    const auto reply = [reply_ms](net::message_channel& c, const std::string& bytes) {
        if (reply_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply_ms));
        c.send(bytes);
    };
    // The event loop's turns.
    std::vector<clock_type::time_point> turns;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { turns.push_back(clock_type::now()); });
    tick.start(1);
    // The start's own work (the first show and paint of the windows) is over before the plug-in
    // comes; the loop waits for its next event, as the program's own loop does (the timer's comes
    // within 1 ms), rather than spinning, which loses the processor to a loaded machine's other work.
    const clock_type::time_point started = clock_type::now();
    while (clock_type::now() - started < k_settle)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    turns.assign(1, clock_type::now());
    const clock_type::time_point connected_at = clock_type::now();
    std::thread plugin([&] {
        net::net_result result;
        net::socket_handle socket = net::connect_loopback(port, result);
        if (!socket.valid()) std::abort();
        net::message_channel c(std::move(socket));
        std::string w;
        c.send(net::QV_Q_From_CC);
        c.read_word(10000, w);
        c.send(net::QV_I_DOCNAME);
        c.read_word(10000, w);
        c.send("Bench.indd");
        c.read_word(10000, w);
        sent_at = clock_type::now();
        c.send(request.word);
        if (!request.data.empty()) {
            c.read_word(10000, w);
            c.send(request.data);
        }
        if (c.read_word(60000, w) == channel_status::ok && w == net::QV_R_SAVE_AND_CLOSE) {
            reply(c, "OK");
            c.read_word(10000, w);
            reply(c, "OK");
            std::uint64_t n = 0;
            c.read_number(10000, net::k_result_max_bytes, n);
            reply(c, "OK");
            std::string eps;
            if (c.read_exact(n, 10000, eps) == channel_status::ok) times.result_bytes = eps.size();
            received_at = clock_type::now();
            reply(c, std::string("OK") + std::string(net::QV_R_DISCONNECT));
        } else {
            received_at = clock_type::now();
        }
        done = true;
    });
    // To the session's end: the plug-in has its result and the window is gone.
    const clock_type::time_point limit = clock_type::now() + k_session_limit;
    while (!done || !session.isNull()) {
        if (clock_type::now() > limit) std::abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A window closed from the event loop goes in its next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const clock_type::time_point ended_at = clock_type::now();
    tick.stop();
    plugin.join();
    turns.push_back(ended_at);
    for (std::size_t i = 1; i < turns.size(); ++i)
        times.window_answer_ms = std::max(times.window_answer_ms, ms_between(turns[i - 1], turns[i]));
    times.session_ms = ms_between(connected_at, ended_at);
    times.round_trip_ms = ms_between(sent_at, received_at);
    return times;
}

void report(benchmark::State& state, const std::vector<session_times>& sessions, int reply_ms) {
    session_times worst;
    for (const session_times& t : sessions) {
        worst.window_answer_ms = std::max(worst.window_answer_ms, t.window_answer_ms);
        worst.session_ms = std::max(worst.session_ms, t.session_ms);
        worst.round_trip_ms = std::max(worst.round_trip_ms, t.round_trip_ms);
        worst.result_bytes = t.result_bytes;
    }
    state.counters["reply_ms"] = reply_ms;
    state.counters["window_answer_ms"] = worst.window_answer_ms;
    state.counters["session_ms"] = worst.session_ms;
    state.counters["round_trip_ms"] = worst.round_trip_ms;
    state.counters["result_bytes"] = static_cast<double>(worst.result_bytes);
}

void BM_FormulaTextConversionAgainstTheWindow(benchmark::State& state) {
    const int notation = static_cast<int>(state.range(0));
    const int reply_ms = static_cast<int>(state.range(1));
    const std::string text = formula_of(notation);
    const session_request request{std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + std::to_string(text.size()), text,
                                  std::nullopt};
    std::vector<session_times> sessions;
    for (auto _ : state) {
        sessions.push_back(run_session(request, reply_ms));
        state.SetIterationTime(sessions.back().session_ms / 1000.0);
    }
    state.SetLabel(k_notation_names[notation]);
    state.counters["text_bytes"] = static_cast<double>(text.size());
    report(state, sessions, reply_ms);
}
BENCHMARK(BM_FormulaTextConversionAgainstTheWindow)
    ->ArgNames({"notation", "reply_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({0, k_slow_reply_ms})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ChangedEquationSentBack(benchmark::State& state) {
    const int reply_ms = static_cast<int>(state.range(0));
    const session_request request{std::string(net::QV_R_NEW_EQUATION), {}, std::string("x+y")};
    std::vector<session_times> sessions;
    for (auto _ : state) {
        sessions.push_back(run_session(request, reply_ms));
        state.SetIterationTime(sessions.back().session_ms / 1000.0);
    }
    report(state, sessions, reply_ms);
}
BENCHMARK(BM_ChangedEquationSentBack)
    ->ArgNames({"reply_ms"})
    ->Arg(0)
    ->Arg(k_slow_reply_ms)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QV_TESTING", "1");
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("qv_bench_host_conversion_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    qputenv("XDG_CONFIG_HOME", (home / "config").c_str());
    qputenv("XDG_DATA_HOME", (home / "data").c_str());
    QApplication qt(argc, argv);
    qv_startup({.user_default_settings = true});
    qv::platform::headless_ui_services headless;
    const qv::platform::scoped_ui_services installed(headless);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
