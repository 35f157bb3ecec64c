// `quorvelix convert-batch --jobs=8` over a folder of small equation files against 8 independent command-line
// processes (`convert-batch --jobs=1`), each over an eighth of the same files, started together: the batch should be
// at least as good as the processes. Both sides to SVG and to MathML, as whole processes, alternately, one warm-up
// run each, by the same clock; each side's count of files written is printed, and the ratio of the medians (the
// processes' over the batch's: 1 or more means the batch keeps up). A side that writes fewer files than it was
// given fails the benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qvf_corpus.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_workers = 8;
constexpr std::size_t k_files_per_worker = 250;

std::size_t files_in(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// convert-batch ends with 3 when it converted every file and a target lacks something its source held (the MathML
// writer leaves some of the examples' commands out): the files are written, and their count is the check.
constexpr int k_converted_with_losses = 3;

bool converted(const qv::bench::process_run& run) {
    return run.ran && (run.exit_status == 0 || run.exit_status == k_converted_with_losses);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Arguments: 0 for SVG, 1 for MathML.
void BM_BatchJobsAgainstProcesses(benchmark::State& state) {
#ifdef QV_TOOL_PATH
    const std::string to = state.range(0) == 0 ? "--to=svg" : "--to=mathml";
    const fs::path folder = fs::temp_directory_path() / ("qv_bench_batch_processes_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // The same files twice: all in one folder for the batch, and an eighth in each folder of a process.
    std::vector<std::string> texts = qv_bench_example_texts();
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    texts.resize(std::min<std::size_t>(texts.size(), 4));
    for (int w = 0; w < k_workers; ++w) {
        fs::create_directories(folder / "all");
        fs::create_directories(folder / ("part" + std::to_string(w)));
        for (std::size_t i = 0; i < k_files_per_worker; ++i) {
            const std::string name = "eq" + std::to_string(w) + "_" + std::to_string(i) + ".qvf";
            const std::string& text = texts[(static_cast<std::size_t>(w) * k_files_per_worker + i) % texts.size()];
            std::ofstream(folder / "all" / name, std::ios::binary) << text;
            std::ofstream(folder / ("part" + std::to_string(w)) / name, std::ios::binary) << text;
        }
    }
    const std::string tool = QV_TOOL_PATH;
    const std::vector<std::string> batch = {tool,
                                            "convert-batch",
                                            "--jobs=" + std::to_string(k_workers),
                                            to,
                                            "--no-log",
                                            "-o",
                                            (folder / "out_batch").string(),
                                            (folder / "all").string()};
    std::vector<std::vector<std::string>> processes;
    for (int w = 0; w < k_workers; ++w)
        processes.push_back({tool, "convert-batch", "--jobs=1", to, "--no-log", "-o",
                             (folder / ("out_" + std::to_string(w))).string(),
                             (folder / ("part" + std::to_string(w))).string()});
    const auto clear = [&] {
        fs::remove_all(folder / "out_batch");
        fs::create_directories(folder / "out_batch");
        for (int w = 0; w < k_workers; ++w) {
            fs::remove_all(folder / ("out_" + std::to_string(w)));
            fs::create_directories(folder / ("out_" + std::to_string(w)));
        }
    };
    const auto written_by_processes = [&] {
        std::size_t count = 0;
        for (int w = 0; w < k_workers; ++w) count += files_in(folder / ("out_" + std::to_string(w)));
        return count;
    };
    // One warm-up run of each side, not counted.
    clear();
    bool ran = converted(qv::bench::run_process(batch)) && converted(qv::bench::run_processes(processes));
    std::vector<double> batch_wall, processes_wall;
    std::size_t batch_written = 0;
    std::size_t processes_written = 0;
    for (auto _ : state) {
        if (!ran) break;
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        const qv::bench::process_run a = qv::bench::run_process(batch);
        const qv::bench::process_run b = qv::bench::run_processes(processes);
        ran = converted(a) && converted(b);
        batch_wall.push_back(a.wall);
        processes_wall.push_back(b.wall);
        state.PauseTiming();
        batch_written = files_in(folder / "out_batch");
        processes_written = written_by_processes();
        state.ResumeTiming();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    const std::size_t given = k_workers * k_files_per_worker;
    state.counters["batch_files"] = static_cast<double>(batch_written);
    state.counters["processes_files"] = static_cast<double>(processes_written);
    if (!ran || batch_wall.empty()) {
        state.SkipWithError("a side did not run or failed");
        return;
    }
    state.counters["batch_ms"] = 1000 * median(batch_wall);
    state.counters["processes_ms"] = 1000 * median(processes_wall);
    state.counters["ratio_median"] = median(processes_wall) / median(batch_wall);
    if (batch_written != given || processes_written != given) state.SkipWithError("a side did not write every file");
#else
    for (auto _ : state) state.SkipWithError("built without the command-line program");
#endif
}
BENCHMARK(BM_BatchJobsAgainstProcesses)
    ->ArgName("mathml")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
