// One autosave tick of the main frame's timer, as the window's thread sees it: N open documents, each named after
// a file and changed since the last tick, written as recovery copies. Measured with the disk quiet and with 500 MB
// that another program (dd) wrote just before and left unflushed, as a build or a copy running beside the editor
// leaves them. The time is what the tick holds its caller (the window's thread); the counter on_disk_ms is the
// time from the tick's start until its copies are durable under their names. Target: the tick holds the window
// well under one frame (16 ms) whatever the other program left unflushed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autosave/auto_recovery.h"
#include "app/document/doc_template.h"
#include "app/document/quorvelix_doc.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;

qv::platform::headless_ui_services quiet;

// The folder of the run: the user's files, the user-data folder with the recovery copies, and the other program's
// big file; removed at the end of the run.
const fs::path& run_folder() {
    static fs::path folder;
    if (folder.empty()) {
        folder = fs::temp_directory_path() / ("qv_bench_autosave_" + std::to_string(::getpid()));
        fs::create_directories(folder / "user");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        });
    }
    return folder;
}

// Arguments: the documents open, and the megabytes another program leaves unflushed right before each tick.
void BM_AutosaveTick(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const auto documents = static_cast<int>(state.range(0));
    const auto dirty_mb = state.range(1);
    const fs::path folder = run_folder();
    qv::platform::set_user_data_base_folder(folder / "data");
    const std::string example = std::string(QV_SOURCE_DIR) + "/examples/quadratic.qvf";

    std::int64_t now = 1'700'000'000'000;
    qv::app::autosave_timing timing;
    timing.clock = [&now] { return now; };
    auto service = std::make_unique<qv::app::auto_recovery_service>(timing, [] { return true; });
    auto opened = std::make_unique<qv::app::CQuorvelixDocTemplate>();
    std::vector<qv::app::CQuorvelixDoc*> docs;
    for (int i = 0; i < documents; ++i) {
        const std::string path = (folder / "user" / ("paper" + std::to_string(i) + ".qvf")).string();
        fs::copy_file(example, path, fs::copy_options::overwrite_existing);
        qv::app::CQuorvelixDoc* doc = opened->OpenDocumentFile(&path);
        if (doc == nullptr) {
            state.SkipWithError("the example does not open");
            return;
        }
        service->Attach(doc);
        docs.push_back(doc);
    }
    service->OnTimer();  // the first tick after start-up does nothing

    const std::string big = (folder / "big").string();
    const std::vector<std::string> dd = {"/usr/bin/dd", "if=/dev/zero", "of=" + big, "bs=1M",
                                         "count=" + std::to_string(dirty_mb)};
    double on_disk = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (dirty_mb > 0 && !qv::bench::run_process(dd).succeeded()) {
            state.SkipWithError("dd did not run");
            break;
        }
        for (qv::app::CQuorvelixDoc* doc : docs) doc->autosave_due = true;
        now += qv::app::k_autosave_interval_ms;
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        service->OnTimer();
        state.PauseTiming();
        service->WaitForFileWork();
        on_disk += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Removed unflushed, the big file's pages are dropped without reaching the disk.
        std::error_code ignored;
        fs::remove(big, ignored);
        state.ResumeTiming();
    }
    for (qv::app::CQuorvelixDoc* doc : docs) service->Detach(doc);
    service.reset();
    opened.reset();
    qv::platform::set_user_data_base_folder({});
    state.counters["documents"] = documents;
    state.counters["dirty_mb"] = static_cast<double>(dirty_mb);
    state.counters["on_disk_ms"] = benchmark::Counter(on_disk, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutosaveTick)
    ->ArgsProduct({{1, 4}, {0, 500}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
