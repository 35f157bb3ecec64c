// LaTeX to QVF text, as formulas per second, next to a JavaScript peer measured in the same run: KaTeX's LaTeX
// parser (tests/js/katex_parse_rate.js; KaTeX pinned in tests/js, installed by scripts/setup) on the same formulas,
// KaTeX's own screenshot formulas (tests/data/convert/katex, copied from the shared corpus). Only the formulas both
// read are timed, on both sides alike (bench/js_peer.h: the same wall clock, one warm-up round, whole rounds for 2
// seconds), so that a refusal that stops early does not flatter the figure. The counter "ratio_katex_parser" is our
// rate over the peer's, beside both sides' counts; the target is at least 5. Node.js's start is not counted: the
// peer times its own loop.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "import_settings.h"
#include "js_peer.h"
#include "qvf_corpus.h"
#include "support/json_text.h"

namespace {

namespace fs = std::filesystem;

cml_import_settings_t settings() { return qv_bench_import_settings(); }

// The "tex" strings of the corpus file (a JSON array of objects).
std::vector<std::string> katex_formulas(const std::string& json) { return qv::test::json_strings_named(json, "tex"); }

std::string corpus_path() {
    return (fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "katex" / "formulas.json").string();
}

// The formulas our reader reads.
std::vector<std::string> readable() {
    std::vector<std::string> read;
    for (const std::string& tex : katex_formulas(qv_bench_read_file(corpus_path()))) {
        std::string qvf;
        bool plain = false;
        std::string plain_text;
        if (cml_latex_to_qvf(tex, qvf, settings(), plain, plain_text)) read.push_back(tex);
    }
    return read;
}

qv_js_peer_run peer_rate(const std::vector<std::string>& formulas) {
    std::string json = "[";
    for (const std::string& tex : formulas)
        json +=
            (json.size() > 1 ? "," : "") + std::string("{\"tex\":") + qv::test::json_string(tex) + ",\"display\":1}";
    json += "]";
    return qv_run_js_peer("katex_parse_rate.js", "katex", json, 2);
}

void BM_LatexToQvf(benchmark::State& state) {
    static const std::vector<std::string> formulas = readable();
    if (formulas.empty()) {
        state.SkipWithError("no formulas read");
        return;
    }
    const cml_import_settings_t s = settings();
    std::size_t next = 0;
    std::string qvf;
    bool plain = false;
    std::string plain_text;
    for (auto _ : state) {
        const std::string& tex = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_latex_to_qvf(tex, qvf, s, plain, plain_text)) {
            state.SkipWithError("a formula did not read");
            return;
        }
        benchmark::DoNotOptimize(qvf);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["formulas"] = static_cast<double>(formulas.size());
    static const qv_js_peer_run peer = peer_rate(formulas);
    qv_compare_with_peer(state, "katex_parser", "KaTeX", qv_all_inputs(formulas.size()), peer,
                         [&](std::size_t i) { return cml_latex_to_qvf(formulas[i], qvf, s, plain, plain_text); });
}
BENCHMARK(BM_LatexToQvf)->MinTime(2.0);

}  // namespace
