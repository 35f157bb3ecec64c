// A formula text the plug-in sends for conversion, against the editor's window in host mode,
// offscreen: a plug-in played on a thread of this program sends 128 KB of formula text (LaTeX,
// spoken text, AsciiMath, MathML) with QV_R_CONVERT_TEXT_TO_EPS and reads the equation's EPS back,
// while the window's event loop runs a timer of 1 ms. Counters per notation: window_answer_ms, the
// longest the event loop went without turning from the text sent to the result received (the goal:
// within 100 ms), round_trip_ms from the text sent to the EPS received, and result_bytes (0 when
// the conversion was refused: the session then ends without a result).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "layout/startup.h"
#include "platform/net/host_link.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "ui/shell/quorvelix_app.h"

namespace {

namespace net = qv::platform::net;
using clock_type = std::chrono::steady_clock;
using net::channel_status;

constexpr std::size_t k_text_bytes = 128 * 1024;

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

qv::ui::app_options bench_options() {
    qv::ui::app_options o;
    auto storage = std::make_shared<qv::platform::memory_profile_storage>();
    o.make_profile = [storage](std::string root) {
        return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
    };
    o.install_ui_services = false;
    o.tips_at_startup = false;
    o.handover_name = "qv-bench-host-conversion-" + std::to_string(QCoreApplication::applicationPid());
    return o;
}

struct conversion_times {
    double window_answer_ms = 0;
    double round_trip_ms = 0;
    std::size_t result_bytes = 0;
};

// One session of the plug-in's side: the conversion request and the result; the times.
conversion_times convert_once(const std::string& text) {
    conversion_times times;
    const int port = free_port();
    qv::ui::CQuorvelixApp app(bench_options());
    if (port == 0 || app.InitInstance({"-Indesign:" + std::to_string(port)}) != qv::ui::start_result::run) std::abort();
    std::atomic<bool> sent{false}, done{false};
    clock_type::time_point sent_at, received_at;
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
        c.send(std::string(net::QV_R_CONVERT_TEXT_TO_EPS) + std::to_string(text.size()));
        c.read_word(10000, w);
        sent_at = clock_type::now();
        sent = true;
        c.send(text);
        if (c.read_word(60000, w) == channel_status::ok && w == net::QV_R_SAVE_AND_CLOSE) {
            c.send("OK");
            c.read_word(10000, w);
            c.send("OK");
            std::uint64_t n = 0;
            c.read_number(10000, net::k_result_max_bytes, n);
            c.send("OK");
            std::string eps;
            if (c.read_exact(n, 10000, eps) == channel_status::ok) times.result_bytes = eps.size();
            c.send(std::string("OK") + std::string(net::QV_R_DISCONNECT));
        }
        received_at = clock_type::now();
        done = true;
    });
    // The event loop's turns, until a while after the result arrived (the window sends it from its
    // own thread, so its last stretch of work may end only after that).
    std::vector<clock_type::time_point> turns{clock_type::now()};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { turns.push_back(clock_type::now()); });
    tick.start(1);
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const clock_type::time_point settled = clock_type::now() + std::chrono::milliseconds(200);
    while (clock_type::now() < settled) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    tick.stop();
    plugin.join();
    // The longest stretch without a turn that overlaps the conversion.
    for (std::size_t i = 1; i < turns.size(); ++i) {
        if (turns[i] < sent_at || turns[i - 1] > received_at) continue;
        times.window_answer_ms = std::max(times.window_answer_ms, ms_between(turns[i - 1], turns[i]));
    }
    times.round_trip_ms = ms_between(sent_at, received_at);
    return times;
}

void BM_FormulaTextConversionAgainstTheWindow(benchmark::State& state) {
    const int notation = static_cast<int>(state.range(0));
    const std::string text = formula_of(notation);
    conversion_times worst;
    for (auto _ : state) {
        const conversion_times t = convert_once(text);
        state.SetIterationTime(t.round_trip_ms / 1000.0);
        worst.window_answer_ms = std::max(worst.window_answer_ms, t.window_answer_ms);
        worst.round_trip_ms = std::max(worst.round_trip_ms, t.round_trip_ms);
        worst.result_bytes = t.result_bytes;
    }
    state.SetLabel(k_notation_names[notation]);
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["window_answer_ms"] = worst.window_answer_ms;
    state.counters["round_trip_ms"] = worst.round_trip_ms;
    state.counters["result_bytes"] = static_cast<double>(worst.result_bytes);
}
BENCHMARK(BM_FormulaTextConversionAgainstTheWindow)
    ->DenseRange(0, 3)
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
