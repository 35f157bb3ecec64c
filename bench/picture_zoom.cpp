// A PNG picture of an equation at the export zooms, as the export command makes it: drawn, its
// background made transparent and its native data placed in it. The largest example at 200 %, 800 %
// and 3200 % (the largest zoom: 8055 x 7646 pixels), with the time of one picture and its size.
// Target: one picture at 3200 % within 10 s (it took 48 s when the PNG was encoded twice and the
// equation painted twice) and within 400 MB of peak memory (the process's largest resident size,
// printed as peak_rss_mb: the 3200 % case runs last, so the figure is its own; the painting is cut
// to the picture in place, a copy of it took 250 MB more). A picture a format cannot hold is refused
// before anything is drawn: the same example as an icon at 3200 %, and the example at twice its
// size as a PNG at 3200 % (15362 x 14680 pixels, past the largest picture made), are measured too.
// Target: within 50 ms each.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "core/model/ceqn.h"
#include "export/raster/equation_picture.h"
#include "layout/paint/equation_render.h"

#include "qvf_corpus.h"

namespace {

std::string example_text(const char* name) {
    return qv_bench_read_file(std::filesystem::path(QV_SOURCE_DIR) / "examples" / name);
}

// The largest resident size the process has had so far, in megabytes.
double peak_resident_megabytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    constexpr double k_kilobytes_per_megabyte = 1024;
    return static_cast<double>(usage.ru_maxrss) / k_kilobytes_per_megabyte;
}

void BM_PngPictureAtZoom(benchmark::State& state) {
    const std::string text = example_text("templates.qvf");
    ceqn eqn;
    std::uint32_t failure = 0;
    if (text.empty() || !read_equation_text(text.data(), text.size(), eqn, failure)) {
        state.SkipWithError("examples/templates.qvf cannot be read");
        return;
    }
    picture_options options;
    options.zoom = static_cast<int>(state.range(0));
    std::string bytes, error;
    for (auto _ : state) {
        if (!write_equation_picture(eqn, picture_format::png, options, bytes, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["png_bytes"] = benchmark::Counter(static_cast<double>(bytes.size()));
    state.counters["peak_rss_mb"] = benchmark::Counter(peak_resident_megabytes());
}
BENCHMARK(BM_PngPictureAtZoom)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same example as an icon at 3200 %: refused from its layout, before anything is drawn.
void BM_RefusedPictureAtLargestZoom(benchmark::State& state) {
    const std::string text = example_text("templates.qvf");
    ceqn eqn;
    std::uint32_t failure = 0;
    if (text.empty() || !read_equation_text(text.data(), text.size(), eqn, failure)) {
        state.SkipWithError("examples/templates.qvf cannot be read");
        return;
    }
    picture_options options;
    options.zoom = 3200;
    std::string bytes, error;
    for (auto _ : state) {
        if (write_equation_picture(eqn, picture_format::ico, options, bytes, error)) {
            state.SkipWithError("the icon was made, not refused");
            return;
        }
        benchmark::DoNotOptimize(error.data());
    }
}
BENCHMARK(BM_RefusedPictureAtLargestZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// The example at twice its size as a PNG at 3200 %: past the largest picture made, refused from its
// layout with its size and the limit.
void BM_PictureLargerThanTheLargestMade(benchmark::State& state) {
    std::string text = example_text("templates.qvf");
    const std::string full_size = "\\sz(0,2,12)";
    const std::size_t at = text.find(full_size);
    ceqn eqn;
    std::uint32_t failure = 0;
    if (at != std::string::npos) text.replace(at, full_size.size(), "\\sz(0,2,24)");
    if (at == std::string::npos || !read_equation_text(text.data(), text.size(), eqn, failure)) {
        state.SkipWithError("examples/templates.qvf cannot be read at twice its size");
        return;
    }
    picture_options options;
    options.zoom = 3200;
    std::string bytes, error;
    for (auto _ : state) {
        if (write_equation_picture(eqn, picture_format::png, options, bytes, error)) {
            state.SkipWithError("the picture was made, not refused");
            return;
        }
        benchmark::DoNotOptimize(error.data());
    }
}
BENCHMARK(BM_PictureLargerThanTheLargestMade)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
