// Opening one file of many equations, as `quorvelix open` and File Open do with "LaTeXImpAllBlocks" and
// "MathMLImpAllMathtags": a .tex of N in-line formulas ("$x_i$"), of N display formulas in the program's Plain TeX
// ("$$x_i$$") and a web page of N math elements, N from 1,000 to 8,000, each equation into a document of its own.
// Target: 8,000 equations in one file open in under a second, and the time per equation stays flat as N grows (the file
// is read and searched once, not once per equation). The counters give the equations opened (every one must be), the
// file reads and the time per equation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/document/doc_open.h"
#include "app/document/doc_template.h"
#include "app/document/quorvelix_doc.h"
#include "platform/ui_services/ui_services.h"

namespace {

namespace fs = std::filesystem;

qv::platform::headless_ui_services quiet;

enum shape : int { in_line = 0, display = 1, web_page = 2 };

// A file of n formulas, made once per shape and size and removed at the end of the run.
std::string many_formulas(std::size_t n, shape kind) {
    static fs::path folder;
    if (folder.empty()) {
        folder = fs::temp_directory_path() / ("qv_bench_open_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::atexit([] { fs::remove_all(folder); });
    }
    const char* names[] = {"inline", "display", "page"};
    const fs::path path = folder / (names[kind] + std::to_string(n) + (kind == web_page ? ".html" : ".tex"));
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        if (kind == web_page) {
            out << "<html><body>\n";
            for (std::size_t i = 0; i < n; ++i)
                out << "<p><math><msub><mi>x</mi><mn>" << i << "</mn></msub></math></p>\n";
            out << "</body></html>\n";
        } else {
            const char* delimiter = kind == display ? "$$" : "$";
            for (std::size_t i = 0; i < n; ++i)
                out << delimiter << "x_{" << i << "}" << delimiter << (i % 8 == 7 ? "\n" : " ");
        }
    }
    return path.string();
}

// Arguments: the number of formulas, and the file's shape (0 in-line LaTeX, 1 display math, 2 a web page).
void BM_OpenManyEquations(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string path = many_formulas(n, static_cast<shape>(state.range(1)));
    std::size_t opened = 0;
    std::size_t reads = 0;
    for (auto _ : state) {
        const std::size_t reads_before = qv::app::document_file_reads();
        auto documents = std::make_unique<qv::app::CQuorvelixDocTemplate>();
        // As `quorvelix open` takes them: each further equation as it is read, its document closed again.
        opened = 0;
        documents->TakeFurtherEquations([&](qv::app::CQuorvelixDoc& doc) { opened += doc.EquationLoaded() ? 1 : 0; });
        qv::app::CQuorvelixDoc* first = documents->OpenDocumentFile(&path);
        if (first != nullptr && first->EquationLoaded()) ++opened;
        reads = qv::app::document_file_reads() - reads_before;
        // The documents go outside the time: closing windows is not opening them.
        state.PauseTiming();
        documents.reset();
        state.ResumeTiming();
    }
    if (opened != n) state.SkipWithError("not every equation opened");
    state.counters["equations"] = static_cast<double>(opened);
    state.counters["file_reads"] = static_cast<double>(reads);
    state.counters["seconds_per_equation"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenManyEquations)
    ->ArgNames({"formulas", "shape"})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({4000, 0})
    ->Args({8000, 0})
    ->Args({1000, 1})
    ->Args({8000, 1})
    ->Args({1000, 2})
    ->Args({2000, 2})
    ->Args({4000, 2})
    ->Args({8000, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
