// `quorvelix open math.docx` of a .docx of 1,000 Office Math zones against pandoc reading the same file into LaTeX,
// both as whole processes with their output thrown away, alternately, after one warm-up run each, by the same clock;
// each side's count of equations comes from one run more, outside the timing, whose output is kept. Target: 3 times
// faster than pandoc (the ratio of the medians, pandoc's over ours; of the wall time, and of the processor time
// beside it). Without pandoc the benchmark fails, saying so.
//
// `quorvelix open objects.doc -o out/eq.qvf`: a Word document of 1,000 MathType objects (the MTEF LibreOffice
// wrote, in a document the tests' support makes) opened into 1,000 equation files, against the same job writing
// every equation to standard output (thrown away). Both run as whole processes, alternately, timed by the same
// clock after one warm-up run each, so that a busy machine slows both alike. The target is a median ratio of at
// most 2: the files are written as one set (each whole under a temporary name, the disk started on each as it is
// written and every one flushed, then the renames), not written, flushed and searched for one after the other. The
// counters give each side's median and the count of files the file job left.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_import.h"
#include "docx_fixture.h"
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

// The program found on PATH, or empty.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::size_t count_of(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

void BM_DocxOfficeMathAgainstPandoc(benchmark::State& state) {
#ifdef QV_TOOL_PATH
    const std::string pandoc = on_path("pandoc");
    if (pandoc.empty()) {
        for (auto _ : state) state.SkipWithError("pandoc is not installed: the benchmark ran without its peer");
        return;
    }
    std::string folder = (fs::temp_directory_path() / "bench-docx-XXXXXX").string();
    const std::vector<std::string> zones = qv::bench::pandoc_zones(std::string(QV_SOURCE_DIR) + "/tests/data/word/");
    if (zones.empty() || ::mkdtemp(folder.data()) == nullptr ||
        !qv::bench::write_docx(folder + "/math.docx", zones, kEquations)) {
        state.SkipWithError("no Office Math fixture");
        return;
    }
    const std::string docx = folder + "/math.docx";
    const std::vector<std::string> ours = {QV_TOOL_PATH, "open", docx, "-o", "-"};
    const std::vector<std::string> peer = {pandoc, docx, "-f", "docx", "-t", "latex"};
    // The counts: our equations written to files, pandoc's math in its LaTeX.
    fs::create_directories(folder + "/count");
    qv::bench::run_process({QV_TOOL_PATH, "open", docx, "-o", folder + "/count/eq.qvf"});
    const auto ours_converted =
        static_cast<std::size_t>(std::distance(fs::directory_iterator(folder + "/count"), fs::directory_iterator()));
    qv::bench::run_process({pandoc, docx, "-f", "docx", "-t", "latex", "-o", folder + "/pandoc.tex"});
    std::ifstream in(folder + "/pandoc.tex", std::ios::binary);
    const std::string latex((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t peer_converted = count_of(latex, "\\(") + count_of(latex, "\\[");
    // One warm-up run of each side, not counted.
    bool ran = qv::bench::run_process(ours).succeeded() && qv::bench::run_process(peer).succeeded();
    std::vector<double> ours_wall, peer_wall, ours_cpu, peer_cpu;
    for (auto _ : state) {
        if (!ran) break;
        const qv::bench::process_run a = qv::bench::run_process(ours);
        const qv::bench::process_run b = qv::bench::run_process(peer);
        ran = a.succeeded() && b.succeeded();
        ours_wall.push_back(a.wall);
        peer_wall.push_back(b.wall);
        ours_cpu.push_back(a.cpu);
        peer_cpu.push_back(b.cpu);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["ours_equations"] = static_cast<double>(ours_converted);
    state.counters["pandoc_equations"] = static_cast<double>(peer_converted);
    if (!ran || ours_wall.empty()) {
        state.SkipWithError("a side did not run or failed");
        return;
    }
    state.counters["ours_ms"] = 1000 * median(ours_wall);
    state.counters["pandoc_ms"] = 1000 * median(peer_wall);
    // Both sides read the one document: the ratio is of the document's time, its counts printed beside it.
    state.counters["ratio_median"] = median(peer_wall) / median(ours_wall);
    // The processor time of each side (user and system, from the kernel's count), which a loaded machine stretches
    // less than the wall time.
    state.counters["ours_cpu_ms"] = 1000 * median(ours_cpu);
    state.counters["pandoc_cpu_ms"] = 1000 * median(peer_cpu);
    state.counters["cpu_ratio_median"] = median(peer_cpu) / median(ours_cpu);
    if (peer_converted * 2 < kEquations) state.SkipWithError("pandoc converted fewer than half of the equations");
    if (ours_converted != kEquations) state.SkipWithError("the program did not convert every equation");
#else
    for (auto _ : state) state.SkipWithError("built without the command-line program");
#endif
}
BENCHMARK(BM_DocxOfficeMathAgainstPandoc)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
