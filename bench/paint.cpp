// What the screen painter costs on a 50-node equation at 100 %: a full paint (every node drawn)
// against an incremental one after one character changed and its row was laid out again (the
// rest kept or copied). The layout runs outside the measured time.
#include <benchmark/benchmark.h>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/elements/elem_box.h"
#include "layout/elements/elem_char.h"
#include "layout/elements/elem_space.h"

namespace {

constexpr int k_nodes = 50;
constexpr int k_picture_w = 1200;
constexpr int k_picture_h = 120;
constexpr int k_space_every = 5;
constexpr int k_space_code = 5;
constexpr int k_left = 10;
constexpr int k_top = 30;

// A row of letters, digits and spaces, laid out and painted once.
struct equation {
    ceqn eqn;
    ceqn_paint_state state;
    ceqn_draw painter;
    ceq* changed = nullptr;

    equation() {
        eqn.scale = 100;
        eqn.bounds.set(0, 0, k_picture_w, k_picture_h);
        ceq* root = celem_box::new_node(0, 0);
        eqn.set_root(root);
        ceq* last = nullptr;
        for (int i = 0; i < k_nodes; ++i) {
            ceq* n = i % k_space_every == k_space_every - 1
                         ? celem_space::new_node(k_space_code)
                         : celem_char::new_node(celem_char_typed, i % 2 != 0 ? 'a' + i % 26 : '0' + i % 10);
            if (last == nullptr) {
                ceq_set_children(root, n);
            } else {
                ceq_append_siblings(last, n);
            }
            last = n;
            if (i == k_nodes / 2) changed = n;
        }
        eqn.invalidate_node_forced(root);
        root->box.offset(k_left, k_top);
        painter.eqn = &eqn;
        painter.state = &state;
        painter.resize_buffers(nullptr);
        painter.paint();
    }
};

void BM_FullPaint(benchmark::State& st) {
    equation e;
    for (auto _ : st) {
        e.eqn.set_flag_recursive(e.eqn.root, CEQ_PAINTED, false);
        benchmark::DoNotOptimize(e.painter.paint());
    }
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_FullPaint);

void BM_IncrementalPaintAfterOneChange(benchmark::State& st) {
    equation e;
    int flip = 0;
    for (auto _ : st) {
        st.PauseTiming();
        e.changed->code = (flip ^= 1) != 0 ? 'x' : 'w';
        e.eqn.mark_dirty_upwards(e.changed);
        e.eqn.root->box.offset(-k_left, -k_top);
        e.eqn.invalidate_node(e.eqn.root);
        e.eqn.root->box.offset(k_left, k_top);
        st.ResumeTiming();
        benchmark::DoNotOptimize(e.painter.paint());
    }
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_IncrementalPaintAfterOneChange);

}  // namespace
