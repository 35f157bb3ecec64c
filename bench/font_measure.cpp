// Glyph measuring through the core's character cells with the face cache warm, against loading
// each glyph from FreeType directly (what every measurement would cost without the cache).
#include "core/base/mychar.h"
#include "core/base/myvm.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int glyphs_per_iteration = 10000;
constexpr float layout_scale = 3200;
// System stand-ins and generated editor faces (the default serif stands in when those were not built).
constexpr std::array faces = {"Times New Roman", "Arial", "Courier New", "QVRelation", "REVizeruvOdi"};
constexpr std::array sizes = {8.0f, 10.0f, 12.0f, 18.0f, 24.0f};
constexpr const char* serif_file = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

std::vector<mychar> make_cells() {
    std::vector<mychar> cells;
    cells.reserve(glyphs_per_iteration);
    for (int i = 0; i < glyphs_per_iteration; ++i) {
        mychar c;
        c.name = faces[i % faces.size()];
        c.face = (i / 3) % 4;
        c.size = sizes[(i / 7) % sizes.size()];
        c.code = static_cast<std::uint16_t>(32 + i % 224);
        cells.push_back(c);
    }
    return cells;
}

void BM_MeasureCellsWarm(benchmark::State& state) {
    auto cells = make_cells();
    for (auto& c : cells) c.measure(layout_scale);  // warm the caches
    for (auto _ : state) {
        for (auto& c : cells) c.measure(layout_scale);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["glyphs_per_second"] =
        benchmark::Counter(double(glyphs_per_iteration), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MeasureCellsWarm)->Unit(benchmark::kMillisecond);

// The peer: FreeType loading every outline again, one face, sizes switching as above.
void BM_FreeTypeLoadUncached(benchmark::State& state) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, serif_file, 0, &face) != 0) {
        state.SkipWithError("Liberation Serif not installed");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < glyphs_per_iteration; ++i) {
            auto ppem = static_cast<FT_UInt>(sizes[(i / 7) % sizes.size()] * layout_scale / 100);
            FT_Set_Pixel_Sizes(face, 0, ppem);
            FT_Load_Char(face, 32 + i % 224, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
            benchmark::DoNotOptimize(face->glyph->advance.x);
        }
    }
    state.counters["glyphs_per_second"] =
        benchmark::Counter(double(glyphs_per_iteration), benchmark::Counter::kIsIterationInvariantRate);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeLoadUncached)->Unit(benchmark::kMillisecond);

}  // namespace
