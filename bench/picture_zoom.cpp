// A PNG picture of an equation at the export zooms, as the export command makes it: drawn, its
// background made transparent and its native data placed in it. The largest example at 200 %, 800 %
// and 3200 % (the largest zoom), with the time of one picture and its pixels. Target: one picture at
// 3200 % within 5 s. A picture larger than the largest one made is refused before anything is drawn:
// the refusal of a long equation at 3200 % is measured too. Target: within 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/model/ceqn.h"
#include "export/raster/equation_picture.h"
#include "layout/paint/equation_render.h"

#include "qvf_corpus.h"

namespace {

std::string example_text(const char* name) {
    return qv_bench_read_file(std::filesystem::path(QV_SOURCE_DIR) / "examples" / name);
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
}
BENCHMARK(BM_PngPictureAtZoom)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Forty copies of the example side by side: far wider at 3200 % than a picture is made.
void BM_RefusedPictureAtLargestZoom(benchmark::State& state) {
    const std::string text = example_text("templates.qvf");
    const std::size_t open = text.find("\\CONTENT{");
    if (text.empty() || open == std::string::npos) {
        state.SkipWithError("examples/templates.qvf cannot be read");
        return;
    }
    const std::string content = text.substr(open + 9, text.size() - open - 10);
    std::string wide = text.substr(0, open) + "\\CONTENT{\\B{";
    for (int i = 0; i < 40; ++i) wide += content;
    wide += "}}";
    ceqn eqn;
    std::uint32_t failure = 0;
    if (!read_equation_text(wide.data(), wide.size(), eqn, failure)) {
        state.SkipWithError("the long equation cannot be read");
        return;
    }
    picture_options options;
    options.zoom = 3200;
    std::string bytes, error;
    for (auto _ : state) {
        if (write_equation_picture(eqn, picture_format::png, options, bytes, error)) {
            state.SkipWithError("the long equation was drawn, not refused");
            return;
        }
        benchmark::DoNotOptimize(error.data());
    }
}
BENCHMARK(BM_RefusedPictureAtLargestZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
