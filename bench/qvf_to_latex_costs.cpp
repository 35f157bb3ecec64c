// What hostile QVF text costs the LaTeX converter as it grows: a row of many items (time, fitted by Google
// Benchmark: a linear road shows as O(N) with a constant time per item), and a large text deep inside nested
// boxes (the heap a conversion takes at its peak, against the size of its input, at depths 1 to 250: bounded when
// the peak does not grow with the depth).
//
// The heap is counted by this program's own operator new and delete, which add up what is held and remember the
// most held at once. As in qvf_reader_costs, the C library is told to keep what is freed and every text is
// converted once before it is timed, so that the timings measure the converter's work rather than the machine's
// first touch of fresh pages.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "convert/ml_convert.h"

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

void note_allocation(std::size_t bytes) {
    const std::size_t held = g_held.fetch_add(bytes) + bytes;
    std::size_t peak = g_peak.load();
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {}
}

}  // namespace

// Every allocation of the program goes through these; a size word before each block tells its delete how much
// is given back. The blocks come from malloc, so free is the right call for them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
    auto* block = static_cast<std::size_t*>(std::malloc(bytes + sizeof(std::max_align_t)));
    if (block == nullptr) throw std::bad_alloc();
    *block = bytes;
    note_allocation(bytes);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - sizeof(std::max_align_t);
    g_held.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kRowSmallest = 10000;
constexpr int kRowLargest = 160000;
constexpr std::size_t kDeepTextBytes = std::size_t{4} << 20;

const std::string kHead =
    "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{\\SIZE(0,2,12)\\SIZE(1,1,50)\\SIZE(2,1,35)"
    "\\STYLE(2,Times New Roman Italic,0)\\COLOR(0,Normal Text,0,0,0,1.0)}\\CONTENT{";

latex_export_options_t options() {
    latex_export_options_t o;
    o.flavour = 8;
    o.packages = CML_PKG_AMS | CML_PKG_COLOR;
    return o;
}

void prepare() {
    static const bool kept = [] {
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max() / 2);
        return true;
    }();
    static_cast<void>(kept);
}

// A row of letters and symbols: each letter's output asks about its siblings.
std::string row_text(int items) {
    std::string text = kHead + "\\B{";
    for (int i = 0; i < items; ++i) text += i % 2 == 0 ? "\\C(x)" : "\\S(378)";
    return text + "}}";
}

void BM_LatexRowLength(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    prepare();
    const std::string qvf = row_text(items);
    std::string latex;
    cml_qvf_to_latex(qvf, latex, options(), "", "", "");
    for (auto _ : state) {
        if (!cml_qvf_to_latex(qvf, latex, options(), "", "", "")) {
            state.SkipWithError("the row did not convert");
            return;
        }
        benchmark::DoNotOptimize(latex);
    }
    state.SetComplexityN(items);
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_LatexRowLength)
    ->RangeMultiplier(2)
    ->Range(kRowSmallest, kRowLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A text of 4 MB inside depth nested boxes.
std::string deep_text(int depth) {
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "\\B{";
        close += "}";
    }
    return kHead + open + "\\C(" + std::string(kDeepTextBytes, 'w') + ")" + close + "}";
}

void BM_LatexDeepText(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const std::string qvf = deep_text(depth);
    std::string latex;
    std::size_t peak = 0;
    for (auto _ : state) {
        latex.clear();
        latex.shrink_to_fit();
        const std::size_t before = g_held.load();
        g_peak.store(before);
        if (!cml_qvf_to_latex(qvf, latex, options(), "", "", "")) {
            state.SkipWithError("the text did not convert");
            return;
        }
        peak = g_peak.load() - before;
        benchmark::DoNotOptimize(latex);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_per_input"] = static_cast<double>(peak) / static_cast<double>(qvf.size());
}
BENCHMARK(BM_LatexDeepText)->Arg(1)->Arg(60)->Arg(120)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
