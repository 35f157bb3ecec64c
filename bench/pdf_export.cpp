// QVF text to PDF, as the PDF save does it: each example of examples/ read from its text, laid out at
// the export scale, written as EPS and converted to a PDF file with its fonts embedded and the native
// block appended, in turn, as equations per second on one core (next to the EPS figure of
// bench/eps_export.cpp). The conversion of an EPS already written is measured on its own too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/pdf/eps_to_pdf.h"
#include "layout/paint/equation_render.h"
#include "platform/ui_services/ui_services.h"

#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> examples() { return qv_bench_example_texts(); }

qv::platform::headless_ui_services quiet;

fs::path output() { return fs::temp_directory_path() / ("qv_bench_pdf_" + std::to_string(::getpid()) + ".pdf"); }

void BM_QvfTextToPdf(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const std::vector<std::string> texts = examples();
    const std::string path = output().string();
    eps_set_color_mode(2);
    std::string eps, body;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure)) state.SkipWithError("unreadable example");
            body.clear();
            eps_write(&eqn, eps, body);
            ceps2pdf pdf(eps, body);
            if (!pdf.run(path)) state.SkipWithError(eps2pdf_error_text(pdf.error()).c_str());
        }
    }
    fs::remove(path);
    state.counters["equations_per_second"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QvfTextToPdf)->Unit(benchmark::kMillisecond);

void BM_EpsToPdf(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const std::string path = output().string();
    eps_set_color_mode(2);
    std::vector<std::pair<std::string, std::string>> written;
    for (const std::string& text : examples()) {
        ceqn eqn;
        std::uint32_t failure = 0;
        read_equation_text(text.data(), text.size(), eqn, failure);
        std::string eps, body;
        eps_write(&eqn, eps, body);
        written.emplace_back(std::move(eps), std::move(body));
    }
    for (auto _ : state) {
        for (const auto& [eps, body] : written) {
            ceps2pdf pdf(eps, body);
            if (!pdf.run(path)) state.SkipWithError(eps2pdf_error_text(pdf.error()).c_str());
        }
    }
    fs::remove(path);
    state.counters["equations_per_second"] =
        benchmark::Counter(double(written.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EpsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
