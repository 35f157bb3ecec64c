// What large and deep hostile input costs the LaTeX and MathML readers as it grows from 1 to 100 MB, and the
// spoken-text and AsciiMath readers from a thousand to a million bytes: the time of
// one read and the heap it takes at its peak, against the size of its input ("peak_per_input_byte"; the bound is 1
// KB). A read may end in a refusal: a formula of more elements than one equation may hold, nested deeper than the
// editor's equations, or XML text longer than the XML layer takes; what counts is that it ends in time and memory
// linear in its input. Non-ASCII MathML text is measured at 10 thousand, 100 thousand and 1 million characters.
//
// The heap is counted by this program's own operator new and delete, as in qvf_to_latex_costs.
//
// BM_Command/<shape> runs the whole command a user runs (`quorvelix convert` to a notation, `open`, `convert-batch`)
// as a child process on texts of one shape that double from 128 KB to 2 MB, up to and past the most elements one
// equation holds: the reader, the equation taken in, the writer. Its counters: the exit status, the processor time
// and its ratio to the half size's ("time_per_doubling", 2 for a linear road), the peak resident memory per input
// byte (the bound is 1 KB; "peak_per_input_byte" counts the program's own start too, "added_per_input_byte" only
// what the doubling added). A text past the bound ends in a refusal that names it, status 1, within the same bounds.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ml_convert.h"
#include "import_settings.h"
#include "run_process.h"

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

// Distinct words, each a backslash and "w" with four letters after it ("\\waaaa", "\\wbaaa", ...): names no reader
// knows, each of which a reader keeps and lists on its own.
std::string distinct_words(std::size_t bytes, std::string_view after) {
    std::string out;
    out.reserve(bytes + 16);
    for (std::size_t n = 0; out.size() < bytes; ++n) {
        out += "\\w";
        for (std::size_t k = 0, rest = n; k < 4; ++k, rest /= 26) out += static_cast<char>('a' + rest % 26);
        out += after;
    }
    return out;
}

// A text of a shape at a size, the file it is written to and the command run on it.
struct command_shape {
    const char* name;
    const char* extension;
    std::string (*text)(std::size_t bytes);
    std::vector<std::string> arguments;  // after the input's name; "OUT" is replaced by the output's path
};

const command_shape k_command_shapes[] = {
    {"latex_backslashes_to_qvf",
     "tex",
     [](std::size_t n) { return std::string(n, '\\'); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"latex_backslashes_open", "tex", [](std::size_t n) { return std::string(n, '\\'); }, {"open", "-o", "OUT.qvf"}},
    {"latex_letters_to_qvf",
     "tex",
     [](std::size_t n) { return repeated("a+", n); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"latex_fractions_to_qvf",
     "tex",
     [](std::size_t n) { return repeated("\\frac{a}{b}+", n); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"latex_unknown_commands_to_qvf",
     "tex",
     [](std::size_t n) { return distinct_words(n, " "); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"latex_fractions_batch_to_mathml",
     "tex",
     [](std::size_t n) { return repeated("\\frac{a}{b}+", n); },
     {"convert-batch", "--to", "mathml", "--no-log", "-j", "1", "-o", "OUT"}},
    {"plaintex_roots_to_qvf",
     "tex",
     [](std::size_t n) { return "$$" + repeated("\\sqrt[n]{x}", n) + "$$"; },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"plaintex_roots_open",
     "tex",
     [](std::size_t n) { return "$$" + repeated("\\sqrt[n]{x}", n) + "$$"; },
     {"open", "-o", "OUT.qvf"}},
    {"plaintex_unknown_words_to_mathml",
     "tex",
     [](std::size_t n) { return "$$" + distinct_words(n, "+") + "$$"; },
     {"convert", "--to", "mathml", "-o", "OUT.mml"}},
    {"speech_lines_to_qvf",
     "mathtxt",
     [](std::size_t n) { return repeated("x\n", n); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"speech_lines_open", "mathtxt", [](std::size_t n) { return repeated("x\n", n); }, {"open", "-o", "OUT.qvf"}},
    {"asciimath_fractions_to_qvf",
     "amath",
     [](std::size_t n) { return repeated("x/y+", n); },
     {"convert", "--to", "qvf", "-o", "OUT.qvf"}},
    {"asciimath_fractions_to_mathml",
     "amath",
     [](std::size_t n) { return repeated("x/y+", n); },
     {"convert", "--to", "mathml", "-o", "OUT.mml"}},
    {"asciimath_fractions_open", "amath", [](std::size_t n) { return repeated("x/y+", n); }, {"open", "-o", "OUT.qvf"}},
    {"asciimath_fractions_batch_to_latex",
     "amath",
     [](std::size_t n) { return repeated("x/y+", n); },
     {"convert-batch", "--to", "latex", "--no-log", "-j", "1", "-o", "OUT"}},
    {"asciimath_sums_to_latex",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "latex", "-o", "OUT.tex"}},
    {"asciimath_sums_to_mathml",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "mathml", "-o", "OUT.mml"}},
    {"asciimath_sums_to_asciimath",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "asciimath", "-o", "OUT.txt"}},
    {"asciimath_sums_to_speech",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "speech", "-o", "OUT.txt"}},
    {"asciimath_sums_to_plaintex",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "plaintex", "-o", "OUT.txt"}},
    {"asciimath_sums_to_mathematica",
     "amath",
     [](std::size_t n) { return repeated("sum_(i=1)^n a_i +", n); },
     {"convert", "--to", "mathematica", "-o", "OUT.m"}},
};

// The processor time and peak of each shape's last size, for the next size's ratios.
struct command_point {
    double cpu = 0;
    long peak_kb = 0;
    std::size_t bytes = 0;
};

void BM_Command(benchmark::State& state, const command_shape* shape) {
#ifdef QV_TOOL_PATH
    static std::map<std::string, command_point> last;
    namespace fs = std::filesystem;
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 10;
    const fs::path folder = fs::temp_directory_path() / ("qv_bench_command_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    const fs::path input = folder / (std::string("input.") + shape->extension);
    std::ofstream(input, std::ios::binary) << shape->text(bytes);
    std::vector<std::string> args{QV_TOOL_PATH, shape->arguments[0], input.string()};
    for (std::size_t i = 1; i < shape->arguments.size(); ++i) {
        std::string a = shape->arguments[i];
        if (a.starts_with("OUT")) a = (folder / "out").string() + a.substr(3);
        args.push_back(a);
    }
    // The batch writes into a folder; the other commands into a file beside it.
    if (shape->arguments[0] != "convert-batch") fs::remove_all(folder / "out");
    qv::bench::process_run run;
    for (auto _ : state) run = qv::bench::run_process(args);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.counters["input_KB"] = static_cast<double>(bytes >> 10);
    state.counters["status"] = run.ran ? run.exit_status : -1;
    state.counters["cpu_s"] = run.cpu;
    state.counters["peak_MB"] = static_cast<double>(run.peak_kb) / 1024;
    state.counters["peak_per_input_byte"] = static_cast<double>(run.peak_kb) * 1024 / static_cast<double>(bytes);
    command_point& before = last[shape->name];
    if (before.bytes != 0 && before.bytes < bytes) {
        state.counters["time_per_doubling"] = before.cpu > 0 ? run.cpu / before.cpu : 0;
        state.counters["added_per_input_byte"] =
            static_cast<double>(run.peak_kb - before.peak_kb) * 1024 / static_cast<double>(bytes - before.bytes);
    }
    before = {run.cpu, run.peak_kb, bytes};
#else
    static_cast<void>(shape);
    state.SkipWithError("built without the command-line program");
#endif
}

void doublings(benchmark::internal::Benchmark* b) {
    for (int kb = 128; kb <= 2048; kb *= 2) b->Arg(kb);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

const bool k_commands_registered = [] {
    for (const command_shape& shape : k_command_shapes)
        benchmark::RegisterBenchmark((std::string("BM_Command/") + shape.name).c_str(), BM_Command, &shape)
            ->Apply(doublings);
    return true;
}();

}  // namespace
