// One palette cell inserted into a 200-node equation through the editor (a fraction in the middle
// of its row, a symbol near its end): the insertion, the incremental layout of the after-edit
// refresh and an incremental paint, beside a layout from scratch and a full paint of the same
// equation in the same run. The insertion is undone outside the measured time, so every iteration
// inserts into the same equation. BM_PaletteSideBySide reports both per insertion and the
// incremental cost as a share of the full one (the goal is under a tenth).
#include <benchmark/benchmark.h>

#include <chrono>

#include "editing/editor/ceqn_editor.h"
#include "editing/palette/palette_groups.h"
#include "layout/paint/ceqn_draw.h"
#include "support/formula_fonts.h"
#include "support/tree_builders.h"

namespace {

constexpr int k_nodes = 200;
constexpr int k_picture_w = 4000;
constexpr int k_picture_h = 160;

// The cells measured: the vertical fraction and "\alpha".
enum : int { cell_fraction = 0, cell_symbol = 1 };

struct palette_equation {
    ceqn_editor editor;
    ceqn_draw painter;
    int position;
    int cell;

    palette_equation(int position_, int cell_) : position(position_), cell(cell_) {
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

    void insert_one() {
        if (cell == cell_fraction) {
            editor.cmd_template(group_fraction, 0);
        } else {
            editor.cmd_symbol(group_lgreek, 0);
        }
    }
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

// Out of line, so that a profiler can tell the measured insertion from the undo between them.
[[gnu::noinline]] void insert_and_paint(palette_equation& e) {
    e.insert_one();
    benchmark::DoNotOptimize(e.painter.paint());
}

void BM_PaletteInsertion(benchmark::State& st) {
    palette_equation e(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
    for (auto _ : st) {
        insert_and_paint(e);
        st.PauseTiming();
        e.take_it_out();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_PaletteInsertion)->Args({k_nodes / 2, cell_fraction})->Args({k_nodes - 2, cell_symbol});

// Both alternately on the same equation: full_us and insert_us per insertion (insert_edit_us and
// insert_paint_us its two halves), insert_share the incremental cost as a share of the full one.
void BM_PaletteSideBySide(benchmark::State& st) {
    using clock = std::chrono::steady_clock;
    palette_equation e(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
    clock::duration full{}, insert{}, edit{};
    for (auto _ : st) {
        const auto t0 = clock::now();
        e.full();
        const auto t1 = clock::now();
        e.insert_one();
        const auto t_edit = clock::now();
        benchmark::DoNotOptimize(e.painter.paint());
        const auto t2 = clock::now();
        st.PauseTiming();
        e.take_it_out();
        st.ResumeTiming();
        full += t1 - t0;
        insert += t2 - t1;
        edit += t_edit - t1;
    }
    const double n = static_cast<double>(st.iterations());
    const auto us = [n](clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    st.counters["full_us"] = us(full);
    st.counters["insert_us"] = us(insert);
    // Of the insertion: the command with its incremental layout, and the paint after it.
    st.counters["insert_edit_us"] = us(edit);
    st.counters["insert_paint_us"] = us(insert - edit);
    st.counters["insert_share"] = us(full) > 0 ? us(insert) / us(full) : 0;
}
BENCHMARK(BM_PaletteSideBySide)->Args({k_nodes / 2, cell_fraction})->Args({k_nodes - 2, cell_symbol});

}  // namespace
