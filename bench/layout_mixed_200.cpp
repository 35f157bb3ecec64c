// Layout of a 200-node equation that mixes scripts, fractions, roots, limits and a matrix: a full
// layout, and side by side in the same run the incremental relayout after one character is typed
// into a superscript in the middle of it. The goals: the full layout under 100 us on one core, the
// incremental relayout under a tenth of it (BM_MixedSideBySide reports incremental_share).
// Glyph metrics come from the generated fonts through the font layer's caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/mixed_equation.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "layout/paint/equation_render.h"
#include "support/tree_builders.h"

namespace {

constexpr std::uint32_t k_layout_scale = 3200;

struct mixed_equation {
    ceqn eqn;
    ceq* superscript_box = nullptr;  // where the character is typed
    std::uint32_t failure = 0;

    mixed_equation() {
        const std::string text = qv::bench::mixed_equation_text();
        if (!read_equation_text(text.data(), text.size(), eqn, failure)) return;
        eqn.scale = k_layout_scale;
        // Letters at the end make up the count.
        while (qv::bench::count_nodes(eqn.root) < qv::bench::k_mixed_nodes)
            qv::test::append_child(eqn.root, qv::test::styled_char(ceq_char_typed, 'z'));
        std::vector<ceq*> superscripts;
        qv::bench::collect_superscripts(eqn.root, superscripts);
        if (!superscripts.empty()) superscript_box = superscripts[superscripts.size() / 2]->first_child;
        eqn.invalidate_node_forced(eqn.root);  // warms the font caches
    }

    bool usable(benchmark::State& state) const {
        if (superscript_box != nullptr) return true;
        state.SkipWithError(failure != 0 ? ("the equation does not read: failure " + std::to_string(failure)).c_str()
                                         : "the equation has no superscript");
        return false;
    }

    void full() { eqn.invalidate_node_forced(eqn.root); }

    ceq* type_into_superscript() {
        ceq* typed = qv::test::styled_char(ceq_char_typed, 'm');
        qv::test::append_child(superscript_box, typed);
        eqn.mark_dirty_upwards(typed);
        eqn.invalidate_node(eqn.root);
        return typed;
    }

    void take_out(ceq* typed) {
        ceq_delete(typed);
        eqn.mark_dirty_upwards(superscript_box);
        eqn.invalidate_node(eqn.root);
    }
};

void BM_MixedFullLayout(benchmark::State& state) {
    mixed_equation e;
    if (!e.usable(state)) return;
    for (auto _ : state) {
        e.full();
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = qv::bench::count_nodes(e.eqn.root);
}
BENCHMARK(BM_MixedFullLayout)->Unit(benchmark::kMicrosecond);

// Each iteration types one character into the superscript and lays the equation out incrementally;
// taking it out again (and that relayout) is outside the measured time.
void BM_MixedTypingIntoASuperscript(benchmark::State& state) {
    mixed_equation e;
    if (!e.usable(state)) return;
    for (auto _ : state) {
        ceq* typed = e.type_into_superscript();
        benchmark::ClobberMemory();
        state.PauseTiming();
        e.take_out(typed);
        state.ResumeTiming();
    }
    state.counters["nodes"] = qv::bench::count_nodes(e.eqn.root);
}
BENCHMARK(BM_MixedTypingIntoASuperscript)->Unit(benchmark::kMicrosecond);

// Both alternately on the same equation: full_us and incremental_us, and incremental_share the
// incremental relayout as a share of the full one (the goal is under 0.1).
void BM_MixedSideBySide(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    mixed_equation e;
    if (!e.usable(state)) return;
    clock::duration full{}, incremental{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        e.full();
        const auto t1 = clock::now();
        ceq* typed = e.type_into_superscript();
        const auto t2 = clock::now();
        state.PauseTiming();
        e.take_out(typed);
        state.ResumeTiming();
        full += t1 - t0;
        incremental += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    state.counters["nodes"] = qv::bench::count_nodes(e.eqn.root);
    state.counters["full_us"] = us(full);
    state.counters["incremental_us"] = us(incremental);
    state.counters["incremental_share"] = us(full) > 0 ? us(incremental) / us(full) : 0;
}
BENCHMARK(BM_MixedSideBySide);

}  // namespace
