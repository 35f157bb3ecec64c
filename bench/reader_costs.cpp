// What large and deep hostile input costs the LaTeX and MathML readers as it grows from 1 to 100 MB, and the
// spoken-text and AsciiMath readers from a thousand to a million bytes: the time of
// one read and the heap it takes at its peak, against the size of its input ("peak_per_input_byte"; the bound is 1
// KB). A read may end in a refusal: a formula of more elements than one equation may hold, nested deeper than the
// editor's equations, or XML text longer than the XML layer takes; what counts is that it ends in time and memory
// linear in its input. Non-ASCII MathML text is measured at 10 thousand, 100 thousand and 1 million characters.
//
// The heap is counted by this program's own operator new and delete, as in qvf_to_latex_costs.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "convert/ml_convert.h"
#include "import_settings.h"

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

constexpr std::int64_t kMegabyte = 1 << 20;

cml_import_settings_t settings() {
    cml_import_settings_t s = qv_bench_import_settings();
    s.ignore_dtd_path = 1;
    return s;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() + piece.size() <= bytes) out += piece;
    return out;
}

// Environments nested as deep as the size allows, around one letter.
std::string nested_latex(std::size_t bytes) {
    const std::string_view open = "\\begin{matrix}";
    const std::string_view close = "\\end{matrix}";
    const std::size_t depth = bytes / (open.size() + close.size());
    return repeated(open, depth * open.size()) + "x" + repeated(close, depth * close.size());
}

// Times one read of the text by the reader, with its peak heap and its outcome, as counters.
template <typename Read>
void measure(benchmark::State& state, const std::string& text, Read read) {
    std::size_t peak = 0;
    bool read_in = false;
    for (auto _ : state) {
        std::string qvf;
        const std::size_t before = g_held.load();
        g_peak.store(before);
        read_in = read(text, qvf);
        peak = g_peak.load() - before;
        benchmark::DoNotOptimize(qvf);
    }
    state.counters["input_MB"] = static_cast<double>(text.size()) / kMegabyte;
    state.counters["peak_MB"] = static_cast<double>(peak) / kMegabyte;
    state.counters["peak_per_input_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
    state.counters["read"] = read_in ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

bool read_latex(const std::string& text, std::string& qvf) {
    bool plain = false;
    std::string plain_text;
    return cml_latex_to_qvf(text, qvf, settings(), plain, plain_text);
}

bool read_mathml(const std::string& text, std::string& qvf) { return cml_mathml_to_qvf(text, qvf, settings()); }

void prepare() {
    // What is freed stays with the program, so that a read is not timed on the machine's first touch of pages.
    static const bool kept = [] {
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        return true;
    }();
    static_cast<void>(kept);
}

void BM_LatexLetters(benchmark::State& state) {
    prepare();
    measure(state, std::string(static_cast<std::size_t>(state.range(0) * kMegabyte), 'x'), read_latex);
}

void BM_LatexSumRow(benchmark::State& state) {
    prepare();
    measure(state, repeated("\\sum x+", static_cast<std::size_t>(state.range(0) * kMegabyte)), read_latex);
}

void BM_LatexNestedEnvironments(benchmark::State& state) {
    prepare();
    measure(state, nested_latex(static_cast<std::size_t>(state.range(0) * kMegabyte)), read_latex);
}

void BM_MathMLIdentifierRow(benchmark::State& state) {
    prepare();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0) * kMegabyte);
    measure(state, "<math><mrow>" + repeated("<mi>x</mi>", bytes) + "</mrow></math>", read_mathml);
}

void BM_MathMLCData(benchmark::State& state) {
    prepare();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0) * kMegabyte);
    measure(state, "<math><mi><![CDATA[" + std::string(bytes, 'x') + "]]></mi></math>", read_mathml);
}

// Characters, not megabytes: each of two bytes in UTF-8.
void BM_MathMLNonAsciiText(benchmark::State& state) {
    prepare();
    const std::size_t characters = static_cast<std::size_t>(state.range(0));
    measure(state, "<math><mi>" + repeated("\xCE\xB1", 2 * characters) + "</mi></math>", read_mathml);
    state.counters["characters"] = static_cast<double>(characters);
}

bool read_speech(const std::string& text, std::string& qvf) { return cml_mathspeech_to_qvf(text, qvf, settings()); }
bool read_asciimath(const std::string& text, std::string& qvf) { return cml_asciimath_to_qvf(text, qvf, settings()); }

// The spoken-text and AsciiMath readers by bytes, from a thousand to a million: the time per byte stays the same
// as the input grows (bytes_per_second), and so does the peak per byte.
std::size_t bytes_of(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// One word spoken letter by letter: each letter asks for the names that begin there.
void BM_SpeechOneLongWord(benchmark::State& state) {
    prepare();
    measure(state, repeated("abcdefgh", bytes_of(state)), read_speech);
}

void BM_SpeechShortLines(benchmark::State& state) {
    prepare();
    measure(state, repeated("x plus y newline ", bytes_of(state)), read_speech);
}

void BM_SpeechSumRow(benchmark::State& state) {
    prepare();
    measure(state, repeated("x equals y plus fraction a over b end fraction ", bytes_of(state)), read_speech);
}

void BM_AsciiMathSumRow(benchmark::State& state) {
    prepare();
    measure(state, repeated("x+", bytes_of(state)), read_asciimath);
}

void BM_AsciiMathWords(benchmark::State& state) {
    prepare();
    measure(state, repeated("a>=b cdot sqrt(x_1^2) ", bytes_of(state)), read_asciimath);
}

void text_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_SpeechOneLongWord)->Apply(text_sizes);
BENCHMARK(BM_SpeechShortLines)->Apply(text_sizes);
BENCHMARK(BM_SpeechSumRow)->Apply(text_sizes);
BENCHMARK(BM_AsciiMathSumRow)->Apply(text_sizes);
BENCHMARK(BM_AsciiMathWords)->Apply(text_sizes);

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_LatexLetters)->Apply(sizes);
BENCHMARK(BM_LatexSumRow)->Apply(sizes);
BENCHMARK(BM_LatexNestedEnvironments)->Apply(sizes);
BENCHMARK(BM_MathMLIdentifierRow)->Apply(sizes);
BENCHMARK(BM_MathMLCData)->Apply(sizes);
BENCHMARK(BM_MathMLNonAsciiText)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
