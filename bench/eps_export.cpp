// QVF text to EPS, as the plug-in's send-back and the EPS save do it: each example of examples/ read
// from its text, laid out at the export scale and written as EPS with its native block, in turn, as
// equations per second on one core. Target: at least 20,000 a second. The parts are measured on
// their own as well: reading, the layout at the export scale, the native block (QVF text written
// again and packed), and the EPS of an equation already read.
// BM_EpsBesideSvg times the EPS export next to the SVG export (its peer among the vector pictures,
// each from the QVF text as the plug-in and the clipboard make them) in one run, input by input with
// one clock (the thread's CPU time) after one warm-up pass of both, the two taking turns at going first
// with each input: the counters give each side's rate and inputs converted, the bytes of each, and
// "ratio_eps_to_svg", EPS's rate over SVG's on the inputs both converted ("ratio_eps_first" and
// "ratio_svg_first" the same over each turn alone). Target: a ratio of at least 1 (the EPS carries
// only the glyphs it shows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
#include "export/svg/svg_writer.h"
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

// The CPU time of the calling thread: on a machine shared with builds, wall time mostly measures the
// others' load.
struct thread_cpu_clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<thread_cpu_clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

void BM_EpsBesideSvg(benchmark::State& state) {
    using clock = thread_cpu_clock;
    const qv::platform::scoped_ui_services installed(quiet);
    const std::vector<std::string> texts = examples();
    eps_set_color_mode(2);
    std::string eps, body, svg;
    auto eps_of = [&](const std::string& text) {
        ceqn eqn;
        std::uint32_t failure = 0;
        if (!read_equation_text(text.data(), text.size(), eqn, failure)) return false;
        body.clear();
        // The same text handed over as the SVG side has it, so that neither writes the equation again.
        eps_write_context context;
        context.qvf = &text;
        const bool ok = eps_write(&eqn, eps, body, context);
        benchmark::DoNotOptimize(eps.data());
        return ok && !eps.empty();
    };
    auto svg_of = [&](const std::string& text) {
        ceqn eqn;
        std::uint32_t failure = 0;
        if (!read_equation_text(text.data(), text.size(), eqn, failure)) return false;
        svg_write_context context;
        context.qvf = &text;
        const bool ok = svg_write(&eqn, svg, context);
        benchmark::DoNotOptimize(svg.data());
        return ok && !svg.empty();
    };
    // The warm-up: each side once over every input (fonts read, caches filled), which also says
    // which inputs each side converts.
    std::vector<bool> eps_ok(texts.size()), svg_ok(texts.size());
    std::size_t eps_bytes = 0, svg_bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        eps_ok[i] = eps_of(texts[i]);
        eps_bytes += eps_ok[i] ? eps.size() : 0;
        svg_ok[i] = svg_of(texts[i]);
        svg_bytes += svg_ok[i] ? svg.size() : 0;
    }
    const auto converted = [](const std::vector<bool>& ok) { return std::count(ok.begin(), ok.end(), true); };
    if (converted(svg_ok) * 2 < static_cast<long>(texts.size())) {
        state.SkipWithError("the SVG writer refused most inputs");
        return;
    }
    // Whichever side converts an input second finds it, the faces' tables and the packer's memory warm
    // from the first, and runs about a fifth faster for it: the sides take turns going first, input
    // by input, and each side's time is kept by its turn as well.
    enum turn { went_first, went_second };
    clock::duration eps_time[2]{}, svg_time[2]{};
    std::size_t both = 0;
    bool eps_first = true;
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!eps_ok[i] || !svg_ok[i]) continue;
            const auto t0 = clock::now();
            eps_first ? eps_of(texts[i]) : svg_of(texts[i]);
            const auto t1 = clock::now();
            eps_first ? svg_of(texts[i]) : eps_of(texts[i]);
            const auto t2 = clock::now();
            eps_time[eps_first ? went_first : went_second] += eps_first ? t1 - t0 : t2 - t1;
            svg_time[eps_first ? went_second : went_first] += eps_first ? t2 - t1 : t1 - t0;
            eps_first = !eps_first;
            ++both;
        }
    }
    const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double eps_seconds = seconds(eps_time[went_first] + eps_time[went_second]);
    const double svg_seconds = seconds(svg_time[went_first] + svg_time[went_second]);
    state.counters["eps_inputs"] = static_cast<double>(converted(eps_ok));
    state.counters["svg_inputs"] = static_cast<double>(converted(svg_ok));
    state.counters["eps_per_s"] = both / eps_seconds;
    state.counters["svg_per_s"] = both / svg_seconds;
    state.counters["ratio_eps_to_svg"] = svg_seconds / eps_seconds;
    // The same ratio over the pairs where EPS went first, and over those where SVG did: how much the
    // turn alone is worth.
    state.counters["ratio_eps_first"] = seconds(svg_time[went_second]) / seconds(eps_time[went_first]);
    state.counters["ratio_svg_first"] = seconds(svg_time[went_first]) / seconds(eps_time[went_second]);
    state.counters["eps_bytes"] = static_cast<double>(eps_bytes) / static_cast<double>(texts.size());
    state.counters["svg_bytes"] = static_cast<double>(svg_bytes) / static_cast<double>(texts.size());
}
BENCHMARK(BM_EpsBesideSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
