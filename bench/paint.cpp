// What the screen painter costs on a 50-node equation at 100 %: a full paint (every node drawn)
// against an incremental one after one character changed and its row was laid out again (the
// rest kept or copied). The argument is the changed node: 25, mid-row (the nodes after it move and
// are copied), or 48, near the end (as when typing at the end of a row). The layout runs outside
// the measured time. BM_PaintSideBySide times both in one run and reports the incremental paint as
// a share of the full one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/paint/ceqn_draw.h"
#include "support/tree_builders.h"

namespace {

constexpr int k_nodes = 50;
constexpr int k_picture_w = 1200;
constexpr int k_picture_h = 120;
constexpr int k_left = 10;
constexpr int k_top = 30;

// A row of letters, digits and spaces, laid out and painted once.
struct equation {
    ceqn eqn;
    ceqn_paint_state state;
    ceqn_draw painter;
    ceq* changed = nullptr;

    explicit equation(int changed_index = k_nodes / 2) {
        eqn.scale = 100;
        eqn.bounds.set(0, 0, k_picture_w, k_picture_h);
        ceq* root = celem_box::new_node(0, 0);
        eqn.set_root(root);
        changed = qv::test::append_sample_row(root, k_nodes, changed_index);
        eqn.invalidate_node_forced(root);
        root->box.offset(k_left, k_top);
        painter.eqn = &eqn;
        painter.state = &state;
        painter.resize_buffers(nullptr);
        painter.paint();
    }
};

[[gnu::noinline]] void full_paint(equation& e) {
    e.eqn.mark_changed_recursive(e.eqn.root);
    benchmark::DoNotOptimize(e.painter.paint());
}

// One character changes (its width with it) and the row is laid out again: the characters after it
// move, the ones before it stay.
void change_one(equation& e, int& flip) {
    e.changed->code = (flip ^= 1) != 0 ? 'x' : 'w';
    e.eqn.mark_dirty_upwards(e.changed);
    e.eqn.root->box.offset(-k_left, -k_top);
    e.eqn.invalidate_node(e.eqn.root);
    e.eqn.root->box.offset(k_left, k_top);
}

// The incremental paint, alone under its own name, so that a profiler can be told to look at it
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*incremental_paint*').
[[gnu::noinline]] int incremental_paint(ceqn_draw& painter) {
    const int scale = painter.paint();
    benchmark::DoNotOptimize(scale);  // a call, not a jump: the name stays on the stack
    return scale;
}

void BM_FullPaint(benchmark::State& st) {
    equation e;
    for (auto _ : st) full_paint(e);
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_FullPaint);

void BM_IncrementalPaintAfterOneChange(benchmark::State& st) {
    equation e(static_cast<int>(st.range(0)));
    int flip = 0;
    for (auto _ : st) {
        st.PauseTiming();
        change_one(e, flip);
        st.ResumeTiming();
        benchmark::DoNotOptimize(incremental_paint(e.painter));
    }
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_IncrementalPaintAfterOneChange)->Arg(k_nodes / 2)->Arg(k_nodes - 2);

// Both paints alternately on the same equation, each timed on its own: full_us and incremental_us
// per paint, and incremental_share, what an incremental paint costs as a share of a full one.
// Each paint comes after the same thing, as a paint in the editor comes after the key's event was
// read: a call into the kernel (pausing the benchmark's timer reads the processor time), then for
// the incremental one the change and its layout. A paint just after a kernel call starts with its
// address translations cold where the kernel isolates its page tables (about a microsecond more
// for the small paint here, 0.155 of a full paint against 0.12 with no call before either);
// timing the incremental paint alone after one put that cost on one side only.
void BM_PaintSideBySide(benchmark::State& st) {
    using clock = std::chrono::steady_clock;
    equation e(static_cast<int>(st.range(0)));
    int flip = 0;
    clock::duration full{}, incremental{};
    const auto kernel_call = [&st] {
        st.PauseTiming();
        st.ResumeTiming();
    };
    for (auto _ : st) {
        kernel_call();
        const auto t0 = clock::now();
        full_paint(e);
        const auto t1 = clock::now();
        kernel_call();
        change_one(e, flip);
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(incremental_paint(e.painter));
        const auto t3 = clock::now();
        full += t1 - t0;
        incremental += t3 - t2;
    }
    const double n = static_cast<double>(st.iterations());
    const double full_us = std::chrono::duration<double, std::micro>(full).count() / n;
    const double incremental_us = std::chrono::duration<double, std::micro>(incremental).count() / n;
    st.counters["full_us"] = full_us;
    st.counters["incremental_us"] = incremental_us;
    st.counters["incremental_share"] = full_us > 0 ? incremental_us / full_us : 0;
}
BENCHMARK(BM_PaintSideBySide)->Arg(k_nodes / 2)->Arg(k_nodes - 2);

}  // namespace
