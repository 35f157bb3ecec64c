// AsciiMath to QVF text, as formulas per second, on ASCIIMathML's unit-test inputs (tests/data/convert/asciimath/
// corpus, copied from the shared corpus), next to a JavaScript peer measured in the same run on the same inputs:
// ascii2mathml's AsciiMath-to-MathML (tests/js, installed by the benchmarks' build), run by Node.js. Both sides are
// timed alike (bench/js_peer.h) on the inputs both converted; the counter "ratio_peer" gives our rate over the
// peer's; the target is a ratio of at least 2. The counters "ours_converted_peer", "peer_converted_peer" and
// "both_converted_peer" say how many inputs each side converted. Node.js's start is not counted: the peer times its own
// loop.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "import_settings.h"
#include "js_peer.h"
#include "qvf_corpus.h"
#include "support/json_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus =
    fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "asciimath" / "corpus" / "formulas.json";

// The "input" strings of the corpus, unescaped.
std::vector<std::string> corpus() { return qv::test::json_strings_named(qv_bench_read_file(kCorpus), "input"); }

cml_import_settings_t settings() { return qv_bench_import_settings(); }

// The peer on the same texts as ours, in the same order, so that the inputs it refuses are known by their index.
qv_js_peer_run peer_rate(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + ("{\"input\":" + qv::test::json_string(text) + "}");
    return qv_run_js_peer("ascii2mathml_rate.js", "ascii2mathml", json + "]", 2);
}

void BM_AsciiMathToQvf(benchmark::State& state) {
    static const std::vector<std::string> all = corpus();
    // Only what reads: a refused formula stops early and would flatter the figure.
    static const std::vector<std::size_t> read = [] {
        std::vector<std::size_t> indices;
        std::string qvf;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (cml_asciimath_to_qvf(all[i], qvf, settings())) indices.push_back(i);
        }
        return indices;
    }();
    static const std::vector<std::string> formulas = [] {
        std::vector<std::string> texts;
        for (std::size_t i : read) texts.push_back(all[i]);
        return texts;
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
    static const qv_js_peer_run peer = peer_rate(all);
    qv_compare_with_peer(state, "peer", "ascii2mathml", read, peer,
                         [&](std::size_t i) { return cml_asciimath_to_qvf(all[i], qvf, s); });
}
BENCHMARK(BM_AsciiMathToQvf)->MinTime(2.0);

}  // namespace
