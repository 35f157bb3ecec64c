// QVF text to EPS, as the plug-in's send-back and the EPS save do it: each example of examples/ read
// from its text, laid out at the export scale and written as EPS with its native block, in turn, as
// equations per second on one core. Target: at least 20,000 a second. The parts are measured on
// their own as well: reading, the layout at the export scale, the native block (QVF text written
// again and packed), and the EPS of an equation already read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/native/native_block.h"
#include "layout/paint/equation_render.h"
#include "platform/ui_services/ui_services.h"

#include "qvf_corpus.h"

namespace {

std::vector<std::string> examples() { return qv_bench_example_texts(); }

// Messages (a composed font name) are not shown while measuring.
qv::platform::headless_ui_services quiet;

void BM_QvfTextToEps(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    const std::vector<std::string> texts = examples();
    eps_set_color_mode(2);
    std::string eps, body;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure)) state.SkipWithError("unreadable example");
            body.clear();
            eps_write(&eqn, eps, body);
            bytes += eps.size();
            benchmark::DoNotOptimize(eps.data());
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["eps_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations() * texts.size()));
}
BENCHMARK(BM_QvfTextToEps)->Unit(benchmark::kMicrosecond);

void BM_ReadQvfText(benchmark::State& state) {
    const std::vector<std::string> texts = examples();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            ceqn eqn;
            std::uint32_t failure = 0;
            benchmark::DoNotOptimize(read_equation_text(text.data(), text.size(), eqn, failure));
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadQvfText)->Unit(benchmark::kMicrosecond);

struct read_examples {
    std::vector<std::unique_ptr<ceqn>> equations;
    read_examples() {
        for (const std::string& text : examples()) {
            auto eqn = std::make_unique<ceqn>();
            std::uint32_t failure = 0;
            read_equation_text(text.data(), text.size(), *eqn, failure);
            equations.push_back(std::move(eqn));
        }
    }
};

void BM_ExportLayout(benchmark::State& state) {
    read_examples r;
    for (auto _ : state) {
        for (auto& eqn : r.equations) {
            eqn->scale = 3200;
            eqn->invalidate_node_forced(eqn->root);
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(r.equations.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportLayout)->Unit(benchmark::kMicrosecond);

void BM_NativeBlock(benchmark::State& state) {
    read_examples r;
    for (auto _ : state) {
        for (auto& eqn : r.equations) {
            mystring text;
            ceqn_export_mgr::write_equation(eqn.get(), &text);
            const auto packed = pack_native_text(std::string_view(text.data(), text.length()));
            benchmark::DoNotOptimize(pack_6bit(packed->data(), packed->size()));
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(r.equations.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NativeBlock)->Unit(benchmark::kMicrosecond);

void BM_EpsOfReadEquations(benchmark::State& state) {
    const qv::platform::scoped_ui_services installed(quiet);
    read_examples r;
    eps_set_color_mode(2);
    std::string eps, body;
    for (auto _ : state) {
        for (auto& eqn : r.equations) {
            body.clear();
            eps_write(eqn.get(), eps, body);
            benchmark::DoNotOptimize(eps.data());
        }
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(r.equations.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EpsOfReadEquations)->Unit(benchmark::kMicrosecond);

}  // namespace
