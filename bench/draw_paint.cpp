// What one screen paint costs in the drawing layer: whitening the picture through a region, a line of
// text, toggling the caret in inverting mode, and copying blocks between pictures. The whitening is set
// against cairo painting the same surface directly, the cheapest way to fill it; the block copies
// against copying the rows with memcpy, the cheapest way to copy them.
#include "platform/draw/memory_dc.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstring>

namespace {

constexpr int picture_w = 1600;
constexpr int picture_h = 1000;

using namespace qv::platform;

void BM_RegionWhitening(benchmark::State& state) {
    bitmap bm(picture_w, picture_h);
    memory_dc dc;
    dc.select_bitmap(&bm);
    region erase(pixel_rect{0, 0, picture_w, picture_h});
    for (int i = 0; i < 20; ++i) erase.subtract(region(pixel_rect{40 * i, 30 * i, 40 * i + 25, 30 * i + 20}));
    const brush white{brush_style::solid, rgb_white};
    for (auto _ : state) dc.fill_region(erase, white);
    state.SetItemsProcessed(state.iterations() * picture_w * picture_h);
}
BENCHMARK(BM_RegionWhitening);

void BM_CairoPaintPeer(benchmark::State& state) {
    bitmap bm(picture_w, picture_h);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(bm.surface());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        bm.flush();
    }
    state.SetItemsProcessed(state.iterations() * picture_w * picture_h);
}
BENCHMARK(BM_CairoPaintPeer);

void BM_TextLine(benchmark::State& state) {
    bitmap bm(picture_w, 200);
    memory_dc dc;
    dc.select_bitmap(&bm);
    logical_font lf;
    lf.face_name = "Times New Roman";
    lf.height = -32;
    lf.quality = static_cast<std::uint8_t>(state.range(0));
    dc.select_font(lf);
    const std::u16string line = u"The quick brown fox jumps over the lazy dog";
    for (auto _ : state) dc.text_out(10, 100, line);
    state.SetItemsProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_TextLine)->Arg(2)->Arg(nonantialiased_quality);

void BM_CaretToggle(benchmark::State& state) {
    bitmap bm(picture_w, picture_h);
    memory_dc dc;
    dc.select_bitmap(&bm);
    dc.set_rop2(rop2::not_xor_pen);
    dc.select_pen({pen_style::solid, 2, rgb_black});
    for (auto _ : state) {
        dc.move_to({500, 300});
        dc.line_to({500, 340});
    }
}
BENCHMARK(BM_CaretToggle);

// A block the size of a character (what an incremental paint copies for every node that moved), or
// the whole picture (what it copies after a resize).
void BM_BlockCopy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    bitmap from(picture_w, picture_h), to(picture_w, picture_h);
    memory_dc src, dst;
    src.select_bitmap(&from);
    dst.select_bitmap(&to);
    for (auto _ : state) dst.bit_blt({0, 0}, w, h, src, {0, 0});
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BlockCopy)->Args({20, 30})->Args({picture_w, picture_h});

void BM_BlockCopyMemcpyPeer(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    bitmap from(picture_w, picture_h), to(picture_w, picture_h);
    for (auto _ : state) {
        from.flush();
        for (int y = 0; y < h; ++y) std::memcpy(to.row(y), from.row(y), static_cast<std::size_t>(w) * 4);
        to.mark_dirty();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BlockCopyMemcpyPeer)->Args({20, 30})->Args({picture_w, picture_h});

}  // namespace
