// AsciiMath to QVF text, as formulas per second, on ASCIIMathML's unit-test inputs (tests/data/convert/asciimath/
// corpus, copied from the shared corpus), next to a JavaScript peer measured in the same run on the same inputs:
// ascii2mathml's AsciiMath-to-MathML (tests/js, installed by scripts/setup), run by Node.js. The counter
// "ratio_peer" gives our rate over the peer's; the target is a ratio of at least 2. The counters "formulas" and
// "peer_formulas" say how many inputs each side converted. Node.js's start is not counted: the peer times its own
// loop.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "import_settings.h"
#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus =
    fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "asciimath" / "corpus" / "formulas.json";

void append_utf8(std::string& text, unsigned code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The "input" strings of the corpus, unescaped.
std::vector<std::string> corpus() {
    const std::string json = qv_bench_read_file(kCorpus);
    const std::string key = "\"input\": \"";
    std::vector<std::string> formulas;
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
        std::string text;
        for (std::size_t i = at + key.size(); i < json.size() && json[i] != '"'; ++i) {
            if (json[i] != '\\') {
                text += json[i];
            } else if (json[++i] == 'u') {
                append_utf8(text, static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16)));
                i += 4;
            } else {
                text += json[i] == 'n' ? '\n' : json[i] == 't' ? '\t' : json[i];
            }
        }
        formulas.push_back(text);
    }
    return formulas;
}

cml_import_settings_t settings() { return qv_bench_import_settings(); }

struct Peer {
    int converted = 0;
    double rate = 0;
};

// The peer's count of converted inputs and its formulas per second on the corpus; a rate of 0 when it cannot run.
Peer peer() {
    Peer result;
    const fs::path js = fs::path(QV_SOURCE_DIR) / "tests" / "js";
    if (!fs::exists(js / "node_modules" / "ascii2mathml")) return result;
    const std::string command = "node '" + (js / "ascii2mathml_rate.js").string() + "' '" + kCorpus.string() + "' 2";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        int count = 0;
        int refused = 0;
        if (std::fscanf(pipe, "formulas %d refused %d rate %lf", &count, &refused, &result.rate) == 3)
            result.converted = count - refused;
        else
            result.rate = 0;
        ::pclose(pipe);
    }
    return result;
}

void BM_AsciiMathToQvf(benchmark::State& state) {
    static const std::vector<std::string> all = corpus();
    // Only what reads: a refused formula stops early and would flatter the figure.
    static const std::vector<std::string> formulas = [] {
        std::vector<std::string> read;
        std::string qvf;
        for (const std::string& text : all) {
            if (cml_asciimath_to_qvf(text, qvf, settings())) read.push_back(text);
        }
        return read;
    }();
    if (formulas.empty()) {
        state.SkipWithError("no formulas found");
        return;
    }
    const cml_import_settings_t s = settings();
    std::size_t next = 0;
    std::string qvf;
    for (auto _ : state) {
        const std::string& text = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_asciimath_to_qvf(text, qvf, s)) {
            state.SkipWithError("a formula did not read");
            return;
        }
        benchmark::DoNotOptimize(qvf);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["corpus"] = static_cast<double>(all.size());
    static const Peer measured = peer();
    state.counters["peer_formulas"] = measured.converted;
    state.counters["peer_per_s"] = measured.rate;
    if (measured.rate > 0)
        state.counters["ratio_peer"] =
            benchmark::Counter(static_cast<double>(state.iterations()) / measured.rate, benchmark::Counter::kIsRate);
    else
        state.SetLabel("ascii2mathml did not run (node and tests/js/node_modules, scripts/setup)");
}
BENCHMARK(BM_AsciiMathToQvf)->MinTime(2.0);

}  // namespace
