// Layout of a 200-node equation that mixes scripts, fractions, roots, limits and a matrix: a full
// layout, and side by side in the same run the incremental relayout after one character is typed
// into a superscript in the middle of it. The goals: the full layout under 100 us on one core, the
// incremental relayout under a tenth of it (BM_MixedSideBySide reports incremental_share).
// Glyph metrics come from the generated fonts through the font layer's caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "layout/paint/equation_render.h"
#include "support/tree_builders.h"

namespace {

constexpr std::uint32_t k_layout_scale = 3200;
constexpr int k_nodes = 200;
constexpr int k_terms = 4;

// One term of about 40 nodes: x squared, a fraction with scripts in it, a root with an exponent
// inside, "lim" with a limit under it and "max" with an under script.
const char* const k_term =
    "\\C(x)\\T(17){\\B{\\C(2)}}\\C(+)"
    "\\T(6){\\B{\\C(b)\\T(16){\\B{\\C(i)}}}\\B{\\C(a)\\T(15){\\B{\\C(k)}\\B{\\C(2)}}}\\V(23)}\\C(-)"
    "\\T(11,0){\\B{\\C(y)\\T(17){\\B{\\C(n)}}}\\V(0)}\\C(=)"
    "\\T(28){\\B{\\C(lim)}\\B{\\C(n)}}\\T(22){\\B{\\C(max)}\\B{\\C(j)}}\\C(,)";
// A 2 x 2 matrix whose cells carry superscripts.
const char* const k_matrix =
    "\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)\\T(17){\\B{\\C(2)}}}\\B{\\C(c)\\T(17){\\B{\\C(2)}}}}"
    "\\R(1,0){\\B{\\C(b)\\T(17){\\B{\\C(2)}}}\\B{\\C(d)\\T(17){\\B{\\C(2)}}}}}";

int count_nodes(const ceq* n) {
    int c = 0;
    for (; n != nullptr; n = n->next) c += 1 + count_nodes(n->first_child);
    return c;
}

void collect_superscripts(ceq* n, std::vector<ceq*>& out) {
    for (; n != nullptr; n = n->next) {
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_superscript) out.push_back(n);
        collect_superscripts(n->first_child, out);
    }
}

struct mixed_equation {
    ceqn eqn;
    ceq* superscript_box = nullptr;  // where the character is typed
    std::uint32_t failure = 0;

    mixed_equation() {
        std::string content;
        for (int i = 0; i < k_terms; ++i) content += k_term;
        content += k_matrix;
        const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
        if (!read_equation_text(text.data(), text.size(), eqn, failure)) return;
        eqn.scale = k_layout_scale;
        // Letters at the end make up the count.
        while (count_nodes(eqn.root) < k_nodes)
            qv::test::append_child(eqn.root, qv::test::styled_char(ceq_char_typed, 'z'));
        std::vector<ceq*> superscripts;
        collect_superscripts(eqn.root, superscripts);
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
    state.counters["nodes"] = count_nodes(e.eqn.root);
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
    state.counters["nodes"] = count_nodes(e.eqn.root);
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
    state.counters["nodes"] = count_nodes(e.eqn.root);
    state.counters["full_us"] = us(full);
    state.counters["incremental_us"] = us(incremental);
    state.counters["incremental_share"] = us(full) > 0 ? us(incremental) / us(full) : 0;
}
BENCHMARK(BM_MixedSideBySide);

}  // namespace
