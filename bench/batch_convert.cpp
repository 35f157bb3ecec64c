// Batch conversion of many small equations: 10,000 QVF files converted to EPS, SVG and MathML by the
// batch with one worker process per core, against the same batch with one worker over a smaller set,
// as files per second. Target: the run on all cores reaches at least 0.7 x cores x the one-worker
// rate. The small equations are the examples of examples/ whose text is shortest, in turn.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch/batch_formats.h"
#include "export/batch/batch_converter.h"
#include "platform/ui_services/ui_services.h"

#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t k_many_files = 10000;
constexpr std::size_t k_single_files = 500;

qv::platform::headless_ui_services quiet;

// A folder of n small equation files, made once and kept for the run of the program.
const std::vector<std::string>& sources(std::size_t n) {
    static std::vector<std::string> made;
    static fs::path folder;
    if (made.size() >= n) return made;
    if (folder.empty()) {
        folder = fs::temp_directory_path() / ("qv_bench_batch_" + std::to_string(::getpid()));
        fs::create_directories(folder / "in");
        std::atexit([] { fs::remove_all(folder); });
    }
    std::vector<std::string> texts = qv_bench_example_texts();
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    texts.resize(std::min<std::size_t>(texts.size(), 4));
    for (std::size_t i = made.size(); i < n; ++i) {
        const fs::path path = folder / "in" / ("eq" + std::to_string(i) + ".qvf");
        std::ofstream(path, std::ios::binary) << texts[i % texts.size()];
        made.push_back(path.string());
    }
    return made;
}

int cores() { return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))); }

// Arguments: the target kind and the number of workers (0: one per core).
void BM_BatchConvert(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const int kind = static_cast<int>(state.range(0));
    const int workers = state.range(1) == 0 ? cores() : static_cast<int>(state.range(1));
    const std::size_t count = workers == 1 ? k_single_files : k_many_files;
    const std::vector<std::string> all = sources(k_many_files);
    const std::vector<std::string> files(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    const fs::path out = fs::path(files.front()).parent_path().parent_path() / "out";
    qv::app::document_batch_formats formats;
    int converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        batch_settings settings;
        settings.target_folder = out.string();
        settings.target_kind = kind;
        settings.mathml_extension = ".html";
        CBatchConverter converter(settings, formats);
        converter.ConvertAll(files, false, workers, {});
        converted = converter.files_converted();
    }
    if (converted != static_cast<int>(count)) state.SkipWithError("not every file converted");
    state.counters["workers"] = workers;
    state.counters["files_per_second"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BatchConvert)
    ->ArgNames({"kind", "workers"})
    ->Args({static_cast<int>(batch_kind::eps), 1})
    ->Args({static_cast<int>(batch_kind::eps), 0})
    ->Args({static_cast<int>(batch_kind::svg), 1})
    ->Args({static_cast<int>(batch_kind::svg), 0})
    ->Args({static_cast<int>(batch_kind::mathml), 1})
    ->Args({static_cast<int>(batch_kind::mathml), 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
