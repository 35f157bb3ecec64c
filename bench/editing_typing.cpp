// Typing one character into a 200-node equation through the editor (in the middle of its row, and
// near its end, where few nodes move): the incremental layout of the
// after-edit refresh and an incremental paint, beside a layout from scratch and a full paint of
// the same equation in the same run. The character is taken out again (undo) outside the measured
// time, so every iteration types into the same equation. BM_TypingSideBySide reports both per
// character and the incremental cost as a share of the full one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "editing/editor/ceqn_editor.h"
#include "layout/paint/ceqn_draw.h"
#include "support/formula_fonts.h"
#include "support/tree_builders.h"

namespace {

constexpr int k_nodes = 200;
constexpr int k_picture_w = 4000;
constexpr int k_picture_h = 120;

// A row of letters, digits and spaces with the caret in the middle, laid out and painted once.
struct typing_equation {
    ceqn_editor editor;
    ceqn_draw painter;

    int position;

    // The caret after node `position_` (counted from 0).
    explicit typing_equation(int position_) : position(position_) {
        qv::test::install_formula_fonts();
        editor.scale = 100;
        editor.bounds.set(0, 0, k_picture_w, k_picture_h);
        ceq* root = editor.root;
        ceq* caret_after = qv::test::append_sample_row(root, k_nodes, position);
        editor.invalidate_node_forced(root);
        editor.set_caret(root, caret_after);
        painter.eqn = &editor;
        painter.state = &editor;
        painter.resize_buffers(nullptr);
        painter.paint();
    }

    void type_one() { editor.cmd_char('x'); }
    void take_it_out() {
        editor.action_mgr.undo();
        editor.action_mgr.reset();
        editor.end_selection();
        editor.set_caret(editor.root, editor.root->first_child);
        for (int i = 0; i < position; ++i) editor.caret_after = editor.caret_after->next;
        painter.paint();
    }
    void full() {
        editor.mark_changed_recursive(editor.root);
        editor.invalidate_node_forced(editor.root);
        benchmark::DoNotOptimize(painter.paint());
    }
};

// The paint after typing, alone under its own name, so that a profiler can be told to look at it
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*paint_after_typing*').
[[gnu::noinline]] int paint_after_typing(ceqn_draw& painter) { return painter.paint(); }

void BM_TypeOneCharacter(benchmark::State& st) {
    typing_equation e(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        e.type_one();
        benchmark::DoNotOptimize(paint_after_typing(e.painter));
        st.PauseTiming();
        e.take_it_out();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_TypeOneCharacter)->Arg(k_nodes / 2)->Arg(k_nodes - 2);

void BM_FullLayoutAndPaint(benchmark::State& st) {
    typing_equation e(k_nodes / 2);
    for (auto _ : st) e.full();
}
BENCHMARK(BM_FullLayoutAndPaint);

// Both alternately on the same equation: full_us and typing_us per character, typing_share the
// incremental cost as a share of the full one (the goal is under a tenth). Each starts after a call
// into the kernel, as it does in the editor after the key's event is read (bench/paint.cpp says
// what such a call costs what runs next); the full one alone used to, after the timer's pause.
void BM_TypingSideBySide(benchmark::State& st) {
    using clock = std::chrono::steady_clock;
    typing_equation e(static_cast<int>(st.range(0)));
    clock::duration full{}, typing{}, typing_layout{};
    const auto kernel_call = [&st] {
        st.PauseTiming();
        st.ResumeTiming();
    };
    for (auto _ : st) {
        kernel_call();
        const auto t0 = clock::now();
        e.full();
        const auto t1 = clock::now();
        kernel_call();
        const auto t1_typing = clock::now();
        e.type_one();
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(e.painter.paint());
        const auto t3 = clock::now();
        st.PauseTiming();
        e.take_it_out();
        st.ResumeTiming();
        full += t1 - t0;
        typing += t3 - t1_typing;
        typing_layout += t2 - t1_typing;
    }
    const double n = static_cast<double>(st.iterations());
    const auto us = [n](clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    st.counters["full_us"] = us(full);
    st.counters["typing_us"] = us(typing);
    st.counters["typing_layout_us"] = us(typing_layout);
    st.counters["typing_paint_us"] = us(typing - typing_layout);
    st.counters["typing_share"] = us(full) > 0 ? us(typing) / us(full) : 0;
}
BENCHMARK(BM_TypingSideBySide)->Arg(k_nodes / 2)->Arg(k_nodes - 2);

}  // namespace
