// What hostile QVF text costs as it grows: a row of many items (read, written, laid out and
// freed), one long character argument (time, and the heap the tree keeps per input byte), and
// settings blocks of many "\CLR(" and "\FONT(" lines. Each family runs at sizes that double, and
// Google Benchmark fits the growth: a linear road shows as O(N) with a constant time per item.
//
// A tree of a million nodes takes some 400 MB, and touching fresh pages costs far more on some
// machines (a virtual machine's page faults) than everything the reader does with them. The C
// library and the node pools are told to keep what is freed, and every text is read once before it
// is timed, so that the timings measure the reader's work rather than the machine's first touch of
// the memory.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/myblock_pool.h"
#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "support/environment.h"

namespace {

constexpr std::uint32_t layout_scale = 3200;
constexpr int k_row_smallest = 25000;
constexpr int k_row_largest = 200000;
constexpr int k_argument_smallest = 1 << 17;
constexpr int k_argument_largest = 1 << 20;  // the most characters one read may make, less the row
constexpr int k_lines_smallest = 2500;
constexpr int k_lines_largest = 20000;
// Names the "\FONT(" lines cycle through: a file names a few fonts over and over.
constexpr int k_font_names = 8;

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{";

void prepare() {
    ceqn_set_font_check(qv::test::every_font_installed);
    static const bool kept = [] {
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max() / 2);
        mypool_set_kept_slabs(std::numeric_limits<std::size_t>::max());
        return true;
    }();
    static_cast<void>(kept);
}

ceq* read_root(const std::string& text, benchmark::State& state);

// Reads the text once untimed: its pages are then the C library's to hand out again.
void warm(const std::string& text, benchmark::State& state) { ceq_free_tree(read_root(text, state)); }

// "\B{" + "\C(x)" n times + "}": every item one character node of the row.
std::string row_text(int items) {
    std::string text = k_head + "\\B{";
    for (int i = 0; i < items; ++i) text += "\\C(x)";
    return text + "}}";
}

std::string argument_text(int bytes) {
    return k_head + "\\B{\\C(" + std::string(static_cast<std::size_t>(bytes), 'x') + ")}}";
}

std::string settings_text(const std::string& lines) {
    return "\\INFORMATION{}\\SETTING{" + lines + "}\\CONTENT{\\B{\\C(x)}}";
}

std::string clr_lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "\\CLR(" + std::to_string(128 + i) + ",c" + std::to_string(i) + ",1,1,0,0,0,0,1.0,1)";
    }
    return lines;
}

std::string font_lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "\\FONT(" + std::to_string(i) + ",Nowhere Face " + std::to_string(i % k_font_names) + ")";
    }
    return lines;
}

ceq* read_root(const std::string& text, benchmark::State& state) {
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    ceq* root = reader.read(&in, 0);
    if (root == nullptr) state.SkipWithError("the text did not read");
    return root;
}

void finish(benchmark::State& state, std::int64_t items) {
    state.SetItemsProcessed(state.iterations() * items);
    state.SetComplexityN(items);
}

void BM_ReadRowOfItems(benchmark::State& state) {
    prepare();
    const auto items = static_cast<int>(state.range(0));
    const std::string text = row_text(items);
    warm(text, state);
    for (auto _ : state) {
        ceq* root = read_root(text, state);
        state.PauseTiming();
        ceq_free_tree(root);
        state.ResumeTiming();
    }
    finish(state, items);
}
BENCHMARK(BM_ReadRowOfItems)
    ->RangeMultiplier(2)
    ->Range(k_row_smallest, k_row_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The row read above, written back (the writer joins the row into one item).
void BM_WriteRowOfItems(benchmark::State& state) {
    prepare();
    const auto items = static_cast<int>(state.range(0));
    ceqn eqn;
    eqn.set_root(read_root(row_text(items), state));
    for (auto _ : state) {
        mystring out;
        ceqn_export_mgr::write_equation(&eqn, &out);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, items);
}
BENCHMARK(BM_WriteRowOfItems)
    ->RangeMultiplier(2)
    ->Range(k_row_smallest, k_row_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A full layout of the row, with glyph metrics from the font layer's caches.
void BM_LayoutRowOfItems(benchmark::State& state) {
    prepare();
    const auto items = static_cast<int>(state.range(0));
    ceqn eqn;
    eqn.set_root(read_root(row_text(items), state));
    eqn.scale = layout_scale;
    eqn.invalidate_node_forced(eqn.root);
    for (auto _ : state) {
        eqn.invalidate_node_forced(eqn.root);
        benchmark::ClobberMemory();
    }
    finish(state, items);
}
BENCHMARK(BM_LayoutRowOfItems)
    ->RangeMultiplier(2)
    ->Range(k_row_smallest, k_row_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_FreeRowOfItems(benchmark::State& state) {
    prepare();
    const auto items = static_cast<int>(state.range(0));
    const std::string text = row_text(items);
    warm(text, state);
    for (auto _ : state) {
        state.PauseTiming();
        ceq* root = read_root(text, state);
        state.ResumeTiming();
        ceq_free_tree(root);
    }
    finish(state, items);
}
BENCHMARK(BM_FreeRowOfItems)
    ->RangeMultiplier(2)
    ->Range(k_row_smallest, k_row_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One "\C(" argument of n bytes. heap_per_input_byte is what the tree keeps on the heap and in the
// node pools once the read is over, per byte of the argument.
void BM_ReadLongArgument(benchmark::State& state) {
    prepare();
    const auto bytes = static_cast<int>(state.range(0));
    const std::string text = argument_text(bytes);
    warm(text, state);
    double kept = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks + mypool_bytes_in_use();
        ceq* root = read_root(text, state);
        state.PauseTiming();
        kept = static_cast<double>(mallinfo2().uordblks + mypool_bytes_in_use() - before);
        ceq_free_tree(root);
        state.ResumeTiming();
    }
    state.counters["heap_per_input_byte"] = kept / bytes;
    finish(state, bytes);
}
BENCHMARK(BM_ReadLongArgument)
    ->RangeMultiplier(2)
    ->Range(k_argument_smallest, k_argument_largest - 1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ReadClrLines(benchmark::State& state) {
    prepare();
    const auto lines = static_cast<int>(state.range(0));
    const std::string text = settings_text(clr_lines(lines));
    for (auto _ : state) {
        ceqn eqn;
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* root = reader.read(&in, 0);
        if (root == nullptr) state.SkipWithError("the text did not read");
        // The document takes the colours over as well.
        reader.apply_settings(eqn, true);
        ceq_free_tree(root);
    }
    finish(state, lines);
}
BENCHMARK(BM_ReadClrLines)
    ->RangeMultiplier(2)
    ->Range(k_lines_smallest, k_lines_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// "\FONT(" lines naming fonts that are not installed, asked of the real font system; the
// missing-fonts list the program reports afterwards is counted in bytes.
void BM_ReadFontLines(benchmark::State& state) {
    ceqn_set_font_check(nullptr);
    const auto lines = static_cast<int>(state.range(0));
    const std::string text = settings_text(font_lines(lines));
    double reported = 0;
    for (auto _ : state) {
        ceqn_missing_fonts().clear();
        ceq* root = read_root(text, state);
        reported = ceqn_missing_fonts().length();
        ceq_free_tree(root);
    }
    ceqn_missing_fonts().clear();
    state.counters["missing_list_bytes"] = reported;
    finish(state, lines);
}
BENCHMARK(BM_ReadFontLines)
    ->RangeMultiplier(2)
    ->Range(k_lines_smallest, k_lines_largest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Reading 10^4, 10^5 and 10^6 nodes as one row ("\\C(x)" items) and as a multi-line box of one-character
// lines (a line box and its character: two nodes a line), each size read in turn within every
// iteration; the counters are the best time per node of each size and the exponent of the growth
// between sizes (log of the time ratio over log 10): 1 is linear.
std::string multiline_text(int nodes) {
    std::string text = k_head + "\\M(1,0){";
    for (int i = 0; i < nodes / 2; ++i) text += "\\B{\\C(x)}";
    return text + "}}";
}

void BM_ReadGrowth(benchmark::State& state, std::string (*make)(int)) {
    prepare();
    constexpr int sizes[] = {10000, 100000, 1000000};
    std::vector<std::string> texts;
    for (int n : sizes) texts.push_back(make(n));
    for (const auto& text : texts) warm(text, state);
    double best[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max()};
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            ceq* root = read_root(texts[k], state);
            best[k] =
                std::min(best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ceq_free_tree(root);
        }
    }
    for (int k = 0; k < 3; ++k) state.counters["ns_per_node_" + std::to_string(sizes[k])] = 1e9 * best[k] / sizes[k];
    state.counters["exponent_1e4_1e5"] = std::log10(best[1] / best[0]);
    state.counters["exponent_1e5_1e6"] = std::log10(best[2] / best[1]);
    state.counters["exponent_1e4_1e6"] = std::log10(best[2] / best[0]) / 2;
}
BENCHMARK_CAPTURE(BM_ReadGrowth, row, row_text)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadGrowth, multiline, multiline_text)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
