// What a one-shot job costs: `quorvelix render` of an example as a whole process against `quorvelix`
// doing nothing (start-up only), run alternately in one benchmark so that a busy machine slows both
// alike; and, in process, the first read and layout of an example with a font service that has
// measured nothing yet (cold fonts: no face opened, no index read). Pin the run to one core
// (taskset -c N); the counters give best and median times, and the ratios of the best and of the
// medians.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/base/myvm.h"
#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/font_face_cache.h"

#include "run_process.h"

namespace {

const std::string example = std::string(QV_SOURCE_DIR) + "/examples/quadratic.qvf";

double best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_RenderProcessAgainstDoingNothing(benchmark::State& state) {
#ifdef QV_TOOL_PATH
    const std::string tool = QV_TOOL_PATH;
    const std::string picture = "/tmp/qv_bench_startup_" + std::to_string(getpid()) + ".png";
    const std::vector<std::string> nothing = {tool};
    const std::vector<std::string> render = {tool, "render", example, picture};
    std::vector<double> nothing_wall, render_wall, nothing_cpu, render_cpu;
    for (auto _ : state) {
        const qv::bench::process_run a = qv::bench::run_process(nothing);
        const qv::bench::process_run b = qv::bench::run_process(render);
        if (!a.ran || !b.ran) {
            state.SkipWithError("the program did not run");
            break;
        }
        nothing_wall.push_back(a.wall);
        nothing_cpu.push_back(a.cpu);
        render_wall.push_back(b.wall);
        render_cpu.push_back(b.cpu);
    }
    std::remove(picture.c_str());
    if (nothing_wall.empty()) return;
    state.counters["nothing_ms"] = 1000 * best(nothing_wall);
    state.counters["render_ms"] = 1000 * best(render_wall);
    state.counters["ratio_best"] = best(render_wall) / best(nothing_wall);
    state.counters["ratio_median"] = median(render_wall) / median(nothing_wall);
    state.counters["cpu_ratio_median"] = median(render_cpu) / std::max(1e-6, median(nothing_cpu));
#else
    for (auto _ : state) state.SkipWithError("built without the command-line program");
#endif
}
BENCHMARK(BM_RenderProcessAgainstDoingNothing)->Iterations(60)->Unit(benchmark::kMillisecond);

// A new font service for every layout: the index read, the faces opened, every glyph measured anew.
void BM_FirstLayoutColdFonts(benchmark::State& state) {
    std::ifstream in(example, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> times;
    std::size_t faces = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto fonts = std::make_shared<qv::platform::font_face_cache>(qv::platform::font_dir());
        the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(fonts));
        ceqn eqn;
        std::uint32_t failure = 0;
        if (!read_equation_text(text.data(), text.size(), eqn, failure)) {
            state.SkipWithError("the example did not read");
            break;
        }
        eqn.scale = 100;
        eqn.invalidate_node_forced(eqn.root);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        faces = fonts->open_face_count();
        state.PauseTiming();
        the_vm.set_display_dc(nullptr);
        state.ResumeTiming();
    }
    if (times.empty()) return;
    state.counters["best_ms"] = 1000 * best(times);
    state.counters["median_ms"] = 1000 * median(times);
    state.counters["faces_opened"] = static_cast<double>(faces);
}
BENCHMARK(BM_FirstLayoutColdFonts)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
