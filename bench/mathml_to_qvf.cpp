// MathML to QVF text, as formulas per second, on the MathML KaTeX wrote for its own formulas (tests/data/convert/
// katex, copied from the shared corpus), next to a JavaScript peer measured in the same run on the same MathML:
// mathml-to-latex's MathML-to-LaTeX (tests/js, installed by the benchmarks' build), run by Node.js. Both sides are
// timed alike (bench/js_peer.h) on the formulas both read; the counter "ratio_peer" gives our rate over the peer's,
// beside both sides' counts; the target is a ratio of at least 10. Node.js's start is not
// counted: the peer times its own loop.
// Content markup against presentation markup, per element: the systems biology team's content MathML files
// (tests/data/convert/content-mathml) and KaTeX's presentation MathML, each file's elements counted alike (every
// start tag, the math element and the annotations too); items per second are elements per second. The target is
// content no slower per element than presentation.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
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

const fs::path kCorpus = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "katex" / "mathml.json";

// The non-empty "mathml" strings of a corpus file, unescaped.
std::vector<std::string> mathml_strings(const fs::path& file) {
    std::vector<std::string> formulas = qv::test::json_strings_named(qv_bench_read_file(file), "mathml");
    std::erase(formulas, std::string());
    return formulas;
}

std::vector<std::string> corpus() { return mathml_strings(kCorpus); }

cml_import_settings_t settings() {
    cml_import_settings_t s = qv_bench_import_settings();
    s.ignore_dtd_path = 1;
    return s;
}

// The peer on the same texts as ours, in the same order, so that the inputs it refuses are known by their index.
qv_js_peer_run peer_rate(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + ("{\"mathml\":" + qv::test::json_string(text) + "}");
    return qv_run_js_peer("mathml_to_latex_rate.js", "mathml-to-latex", json + "]", 2);
}

void BM_MathMLToQvf(benchmark::State& state) {
    static const std::vector<std::string> all = corpus();
    // Only what reads: a refused formula stops early and would flatter the figure.
    static const std::vector<std::size_t> read = [] {
        std::vector<std::size_t> indices;
        std::string qvf;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (cml_mathml_to_qvf(all[i], qvf, settings())) indices.push_back(i);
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
        const std::string& mathml = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_mathml_to_qvf(mathml, qvf, s)) {
            state.SkipWithError("a formula did not read");
            return;
        }
        benchmark::DoNotOptimize(qvf);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["corpus"] = static_cast<double>(all.size());
    static const qv_js_peer_run peer = peer_rate(all);
    qv_compare_with_peer(state, "peer", "mathml-to-latex", read, peer,
                         [&](std::size_t i) { return cml_mathml_to_qvf(all[i], qvf, s); });
}
BENCHMARK(BM_MathMLToQvf)->MinTime(2.0);

const fs::path kContentCorpus =
    fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "content-mathml" / "formulas.json";

std::vector<std::string> content_corpus() { return mathml_strings(kContentCorpus); }

// Start tags: "<" followed by a name.
std::size_t element_count(const std::string& mathml) {
    std::size_t count = 0;
    for (std::size_t at = mathml.find('<'); at != std::string::npos; at = mathml.find('<', at + 1)) {
        if (at + 1 < mathml.size() && mathml[at + 1] != '/' && mathml[at + 1] != '?' && mathml[at + 1] != '!') ++count;
    }
    return count;
}

// The formulas that read, each with its element count.
std::vector<std::pair<std::string, std::size_t>> readable(const std::vector<std::string>& all) {
    std::vector<std::pair<std::string, std::size_t>> read;
    std::string qvf;
    for (const std::string& mathml : all) {
        if (cml_mathml_to_qvf(mathml, qvf, settings())) read.emplace_back(mathml, element_count(mathml));
    }
    return read;
}

// Seconds of one conversion of the smallest equation: the XML parser's set-up, the reader's frame and the
// settings block of the QVF text, which every formula pays whatever its size.
double fixed_cost() {
    static const double cost = [] {
        const std::string smallest = "<math><mi>x</mi></math>";
        const cml_import_settings_t s = settings();
        std::string qvf;
        constexpr int kRounds = 3000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            cml_mathml_to_qvf(smallest, qvf, s);
            benchmark::DoNotOptimize(qvf);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    }();
    return cost;
}

void per_element(benchmark::State& state, const std::vector<std::pair<std::string, std::size_t>>& formulas) {
    if (formulas.empty()) {
        state.SkipWithError("no formulas found");
        return;
    }
    const cml_import_settings_t s = settings();
    const double fixed = fixed_cost();
    std::size_t next = 0;
    std::size_t elements = 0;
    std::string qvf;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& [mathml, count] = formulas[next];
        next = next + 1 == formulas.size() ? 0 : next + 1;
        if (!cml_mathml_to_qvf(mathml, qvf, s)) {
            state.SkipWithError("a formula did not read");
            return;
        }
        elements += count;
        benchmark::DoNotOptimize(qvf);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<std::int64_t>(elements));
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["elements_per_formula"] = static_cast<double>(elements) / static_cast<double>(state.iterations());
    // Elements per second once the fixed cost of each conversion is taken off: small formulas (the content
    // corpus's are a third of KaTeX's) pay it on fewer elements.
    const double net = elapsed - fixed * static_cast<double>(state.iterations());
    if (net > 0) state.counters["net_elements_per_s"] = static_cast<double>(elements) / net;
    state.counters["fixed_us"] = fixed * 1e6;
}

void BM_PresentationMathMLPerElement(benchmark::State& state) {
    static const auto formulas = readable(corpus());
    per_element(state, formulas);
}
BENCHMARK(BM_PresentationMathMLPerElement)->MinTime(2.0);

void BM_ContentMathMLPerElement(benchmark::State& state) {
    static const auto formulas = readable(content_corpus());
    per_element(state, formulas);
}
BENCHMARK(BM_ContentMathMLPerElement)->MinTime(2.0);

}  // namespace
