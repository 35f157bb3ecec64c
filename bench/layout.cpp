// Layout speed: a full layout of a corpus of equations (equations and nodes per second), and the
// incremental relayout after one typed character, side by side with a full layout of the same
// 50-node equation. Glyph metrics come from the generated fonts through the font layer's caches.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "support/tree_builders.h"

namespace {

constexpr std::uint32_t layout_scale = 3200;
constexpr int corpus_size = 32;
constexpr int nodes_per_equation = 50;

using qv::test::append_child;
using qv::test::styled_char;

int count_nodes(const ceq* n) {
    int c = 0;
    for (; n != nullptr; n = n->next) c += 1 + count_nodes(n->first_child);
    return c;
}

// An equation of about 50 nodes: letters, digits, signs, function names, Greek symbols and
// nested boxes, made from a seed.
std::unique_ptr<ceqn> make_equation(unsigned seed) {
    static const char* pieces[] = {"sin", "x", "+", "2", "y", "=", "cos", "a", "-", "b", "10", ",", "log", "n"};
    static const int symbols[] = {ceqn_symbol_plus, ceqn_symbol_equal, ceqn_symbol_alpha, ceqn_symbol_Alpha,
                                  ceqn_symbol_div};
    std::mt19937 rng(seed);
    auto eqn = std::make_unique<ceqn>();
    eqn->scale = layout_scale;
    ceq* root = ceq_new_box(0, 0);
    eqn->set_root(root);
    ceq* target = root;
    while (count_nodes(root) < nodes_per_equation) {
        const unsigned r = rng() % 10;
        if (r < 7) {
            for (const char* p = pieces[rng() % std::size(pieces)]; *p; ++p)
                append_child(target, styled_char(ceq_char_typed, static_cast<unsigned char>(*p)));
        } else if (r < 9) {
            append_child(target, styled_char(ceq_char_symbol, symbols[rng() % std::size(symbols)]));
        } else if (target == root) {
            ceq* inner = ceq_new_box(0, 0);
            append_child(root, inner);
            target = inner;
        } else {
            target = root;
        }
    }
    ceqn_auto_style_run(root);
    return eqn;
}

struct corpus {
    corpus() {
        for (int i = 0; i < corpus_size; ++i) equations.push_back(make_equation(static_cast<unsigned>(i + 1)));
        for (auto& e : equations) {
            e->invalidate_node_forced(e->root);  // warm the font caches
            nodes += count_nodes(e->root);
        }
    }
    std::vector<std::unique_ptr<ceqn>> equations;
    long nodes = 0;
};

void BM_FullLayoutCorpus(benchmark::State& state) {
    corpus c;
    for (auto _ : state) {
        for (auto& e : c.equations) e->invalidate_node_forced(e->root);
        benchmark::ClobberMemory();
    }
    state.counters["equations_per_second"] =
        benchmark::Counter(double(c.equations.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["nodes_per_second"] =
        benchmark::Counter(double(c.nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullLayoutCorpus)->Unit(benchmark::kMicrosecond);

// One 50-node equation laid out from scratch: the reference for the incremental relayout below.
void BM_FullLayout50Nodes(benchmark::State& state) {
    auto eqn = make_equation(7);
    eqn->invalidate_node_forced(eqn->root);
    for (auto _ : state) {
        eqn->invalidate_node_forced(eqn->root);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = count_nodes(eqn->root);
}
BENCHMARK(BM_FullLayout50Nodes)->Unit(benchmark::kMicrosecond);

// Typing one character into the same equation (then taking it out again on the next iteration,
// so the equation does not grow): each iteration is one edit and one incremental relayout.
void typing_loop(benchmark::State& state, bool relayout) {
    auto eqn = make_equation(7);
    eqn->invalidate_node_forced(eqn->root);
    ceq* root = eqn->root;
    ceq* anchor = root->first_child;
    for (int i = 0; i < 20 && anchor->next != nullptr; ++i) anchor = anchor->next;
    ceq* typed = nullptr;
    for (auto _ : state) {
        if (typed == nullptr) {
            typed = styled_char(ceq_char_typed, 'z');
            ceq_insert_after(anchor, typed);
            eqn->mark_dirty_upwards(typed);
        } else {
            ceq* neighbour = typed->next != nullptr ? typed->next : typed->previous;
            ceq_delete(typed);
            typed = nullptr;
            eqn->mark_dirty_upwards(neighbour);
        }
        if (relayout) eqn->invalidate_node(root);
        benchmark::ClobberMemory();
    }
    if (!relayout) eqn->invalidate_node(root);
    state.counters["nodes"] = count_nodes(root);
}

void BM_IncrementalAfterTyping(benchmark::State& state) { typing_loop(state, true); }
BENCHMARK(BM_IncrementalAfterTyping)->Unit(benchmark::kMicrosecond);

// The edit alone (node made or freed, dirty marks and restyling): what the relayout above adds
// to it is the layout's own share.
void BM_TypingEditWithoutLayout(benchmark::State& state) { typing_loop(state, false); }
BENCHMARK(BM_TypingEditWithoutLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
