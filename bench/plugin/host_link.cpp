// The host link on loopback against the real editor (on Qt's offscreen platform), with the
// editor's test hook typing into each session's equation and sending it straight back:
// - one edit round trip, from the request sent to the EPS received, the editor already running
//   (the median is the figure: at most 20 ms);
// - 50 sessions at once against one editor, all of which must complete.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "export/eps/eps_native.h"
#include "export/native/native_block.h"
#include "plugin/session/edit_equation_thread.h"

namespace {

namespace fs = std::filesystem;
using qv::plugin::EditEquationThread;
using qv::plugin::page_item_ref;
using qv::plugin::session_result;
using qv::plugin::ThreadManager;

// Serves every session the same prepared EPS for any linked item, pulls the native block out of
// the EPS it is given, and counts alerts instead of showing them; the fifty-session run shares one
// instance across threads.
class bench_host final : public qv::plugin::session_host {
public:
    void YieldToEventLoop(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void ShowAlert(std::string_view) override { ++alerts; }
    std::string FrontDocumentName() override { return "Bench.indd"; }
    // The item and the index are ignored: every session edits the bytes held in eps.
    bool ReadLinkedFile(const page_item_ref&, int, std::string& bytes) override {
        bytes = eps;
        return true;
    }
    // Succeeds only if both steps do: the PostScript text is taken out of the file first, then the
    // native block out of that text.
    bool ExtractNativeData(const std::string& file, std::string& block) override {
        memory_byte_source source(file);
        std::string postscript;
        return eps_postscript_text(source, postscript) && extract_native_block(postscript, block);
    }
    // Nothing is saved or placed; any non-empty result counts as placed.
    bool SaveAndPlaceEquation(const std::string& result, int, const page_item_ref&) override { return !result.empty(); }
    std::string EditorPath() override { return QV_EDITOR_PATH; }
    std::string StyleSetName() override { return {}; }
    bool ForceStyleSet() override { return false; }
    int ConversionTargetIndex() override { return 0; }
    void RequestSent(const qv::plugin::page_item_ref&) override {}
    void ClosedWithoutResult() override {}

    std::string eps;
    // Atomic because concurrent sessions may raise alerts from their own threads.
    std::atomic<int> alerts{0};
};

// A temporary folder named after this process, plus environment variables, give the launched
// editor its own configuration and data folders, the offscreen platform, the test hooks and a
// handover name that differs per process.
struct editor_environment {
    fs::path dir;
    // Stays -1 until a session reports the editor it launched.
    pid_t editor = -1;
    editor_environment() {
        dir = fs::temp_directory_path() / ("qv_bench_host_link_" + std::to_string(::getpid()));
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "data");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QV_TESTING", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("QV_TEST_HOST_EDIT", "x", 1);
        ::setenv("QV_TEST_MESSAGE_LOG", (dir / "messages.log").c_str(), 1);
        ::setenv("QV_HOST_HANDOVER_NAME", ("qv-bench-host-link-" + std::to_string(::getpid())).c_str(), 1);
    }
    // The editor is killed and reaped, so it does not outlive the benchmark process.
    ~editor_environment() {
        if (editor > 0) {
            ::kill(editor, SIGKILL);
            ::waitpid(editor, nullptr, 0);
        }
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on first call and destroyed at exit; the first call sets the variables, so it must come
// before any session starts the editor.
editor_environment& environment() {
    static editor_environment env;
    return env;
}

// Exports the example with the command-line tool once; later calls read the existing file. An
// empty string means the export failed.
std::string example_eps() {
    const fs::path eps = environment().dir / "quadratic.eps";
    if (!fs::exists(eps)) {
        const std::string command = std::string(QV_TOOL_PATH) + " export '" + QV_SOURCE_DIR +
                                    "/examples/quadratic.qvf' '" + eps.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
    }
    std::ifstream in(eps, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One session; the request-to-result time in milliseconds, or a negative value on failure.
double run_session(bench_host& host, ThreadManager& manager, int mode, int* failure = nullptr) {
    // Fifty sessions queue at the editor, which serves one dialogue at a time: a connection may wait
    // longer than the plug-in's 7 attempts of a second.
    auto owned =
        std::make_unique<EditEquationThread>(host, manager, qv::plugin::session_options{.connect_retry_ms = 3000});
    // The raw pointer is taken before ownership moves into the manager.
    EditEquationThread* session = owned.get();
    if (manager.addThread(std::move(owned), mode, {1, 1}) < 0) return -1;
    const session_result result = session->RunSession();
    // The first session that returns records the launched editor, so the environment's destructor
    // can kill it.
    if (environment().editor < 0) environment().editor = session->LaunchedEditor();
    if (result != session_result::ok) {
        if (failure != nullptr) *failure = static_cast<int>(result);
        return -1;
    }
    // The session's own timestamps, so the figure covers request to result and not the setup
    // around it.
    return static_cast<double>(session->Timing().result_received - session->Timing().request_sent);
}

void BM_EditRoundTrip(benchmark::State& state) {
    bench_host host;
    // Called before any session, so the environment is in place before the editor starts.
    host.eps = example_eps();
    ThreadManager manager;
    // The untimed first session starts the editor, so the timed ones find it already running.
    if (host.eps.empty() || run_session(host, manager, 4) < 0) {
        state.SkipWithError("the editor did not serve the first session");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = run_session(host, manager, 4);
        if (ms < 0) {
            state.SkipWithError("a session failed");
            return;
        }
        times.push_back(ms);
        // With manual time, each iteration reports the session's own request-to-result time rather
        // than the loop body's wall time.
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(times.begin(), times.end());
    // With 40 iterations the sorted index is 20, the upper of the two middle values. times is not
    // empty here, since a failure returns before this point.
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_EditRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_FiftyConcurrentSessions(benchmark::State& state) {
    bench_host host;
    host.eps = example_eps();
    ThreadManager manager;
    // Untimed first session, as in the round trip, so the editor is already up.
    if (run_session(host, manager, 4) < 0) {
        state.SkipWithError("the editor did not serve the first session");
        return;
    }
    constexpr int k_sessions = 50;
    for (auto _ : state) {
        std::atomic<int> completed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < k_sessions; ++i) {
            // host, manager and completed are shared by reference; i is copied into each thread.
            threads.emplace_back([&, i] {
                int failure = 0;
                // Even sessions use mode 4 and odd ones mode 1, so both kinds run concurrently.
                if (run_session(host, manager, i % 2 == 0 ? 4 : 1, &failure) >= 0) {
                    ++completed;
                } else {
                    std::fprintf(stderr, "session %d failed with result %d\n", i, failure);
                }
            });
            // The editor starts that hand their ports over are spread a little.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (std::thread& t : threads) t.join();
        state.counters["completed"] = completed.load();
        // The counter is set before the check, so a partial run still reports how many completed.
        if (completed.load() != k_sessions) state.SkipWithError("not every session completed");
    }
}
BENCHMARK(BM_FiftyConcurrentSessions)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Supplies main for the benchmark binary that this file is built into.
BENCHMARK_MAIN();
