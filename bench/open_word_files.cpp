// `quorvelix open objects.doc -o out/eq.qvf`: a Word document of 1,000 MathType objects (the MTEF LibreOffice
// wrote, in a document the tests' support makes) opened into 1,000 equation files, against the same job writing
// every equation to standard output (thrown away). Both run as whole processes, alternately, timed by the same
// clock after one warm-up run each, so that a busy machine slows both alike. The target is a median ratio of at
// most 2: the files are written as one set (each whole under a temporary name, the disk flushed once, then the
// renames), not flushed and searched for one by one. The counters give each side's median and the count of files
// the file job left.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_import.h"
#include "run_process.h"
#include "support/word_documents.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEquations = 1000;

// The wall time of the whole process in seconds, or -1 when it did not run or did not succeed.
double timed_run(const std::vector<std::string>& args) {
    const qv::bench::process_run run = qv::bench::run_process(args);
    return run.succeeded() ? run.wall : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_OpenDocToFilesAgainstStandardOutput(benchmark::State& state) {
#ifdef QV_TOOL_PATH
    CWordImportStatus status;
    CCompoundFile fixture(std::string(QV_SOURCE_DIR) + "/tests/data/word/latex3.lo.doc", &status);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::string folder = (fs::temp_directory_path() / "bench-open-XXXXXX").string();
    if (!fixture.FindStream(u"Equation Native", &data, &size) || size < 28 || ::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no MathType fixture");
        return;
    }
    const std::vector<std::uint8_t> document =
        qv::test::word_document_with_objects(kEquations, std::vector<std::uint8_t>(data + 28, data + size));
    const std::string source = folder + "/objects1000.doc";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
    const std::string out = folder + "/out";
    fs::create_directories(out);
    const std::vector<std::string> to_files = {QV_TOOL_PATH, "open", source, "-o", out + "/eq.qvf"};
    const std::vector<std::string> to_stdout = {QV_TOOL_PATH, "open", source, "-o", "-"};
    // One warm-up run of each side, not counted.
    bool ran = timed_run(to_stdout) >= 0 && timed_run(to_files) >= 0;
    std::vector<double> files_wall, stdout_wall;
    for (auto _ : state) {
        if (!ran) break;
        // Each file run starts from an empty folder, as a first export does.
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(out, ignored);
        fs::create_directories(out);
        state.ResumeTiming();
        const double a = timed_run(to_stdout);
        const double b = timed_run(to_files);
        ran = a >= 0 && b >= 0;
        stdout_wall.push_back(a);
        files_wall.push_back(b);
    }
    const auto written = static_cast<double>(std::distance(fs::directory_iterator(out), fs::directory_iterator()));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!ran || files_wall.empty()) {
        state.SkipWithError("the program did not run or failed");
        return;
    }
    state.counters["stdout_ms"] = 1000 * median(stdout_wall);
    state.counters["files_ms"] = 1000 * median(files_wall);
    state.counters["files_written"] = written;
    state.counters["ratio_median"] = median(files_wall) / median(stdout_wall);
    if (written != kEquations) state.SkipWithError("the file job did not write every equation");
#else
    for (auto _ : state) state.SkipWithError("built without the command-line program");
#endif
}
BENCHMARK(BM_OpenDocToFilesAgainstStandardOutput)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
