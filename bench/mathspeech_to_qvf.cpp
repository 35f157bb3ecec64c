// Spoken text to QVF text, as equations per second, on what the spoken-text writer says of every golden case and
// example (tests/data/convert/speech/writer). The target is at least 50,000 equations per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "import_settings.h"
#include "qvf_corpus.h"

namespace {

namespace fs = std::filesystem;

// The ">>> speech" sections of the writer's golden cases.
std::vector<std::string> corpus() {
    std::vector<std::string> texts;
    std::set<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "speech" / "writer"))
        files.insert(entry.path());
    const std::string key = ">>> speech\n";
    for (const fs::path& path : files) {
        const std::string file = qv_bench_read_file(path);
        const std::size_t at = file.find(key);
        if (at == std::string::npos) continue;
        const std::size_t start = at + key.size();
        std::size_t end = file.find("\n>>>", start);
        if (end == std::string::npos) end = file.size();
        std::string text = file.substr(start, end - start);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.find_first_not_of(' ') != std::string::npos) texts.push_back(text);
    }
    return texts;
}

cml_import_settings_t settings() {
    cml_import_settings_t s = qv_bench_import_settings();
    s.speech_option = 1;
    return s;
}

void BM_MathSpeechToQvf(benchmark::State& state) {
    static const std::vector<std::string> all = corpus();
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> read;
        std::string qvf;
        for (const std::string& text : all) {
            if (cml_mathspeech_to_qvf(text, qvf, settings())) read.push_back(text);
        }
        return read;
    }();
    if (texts.empty()) {
        state.SkipWithError("no spoken texts found");
        return;
    }
    const cml_import_settings_t s = settings();
    std::size_t next = 0;
    std::string qvf;
    for (auto _ : state) {
        const std::string& text = texts[next];
        next = next + 1 == texts.size() ? 0 : next + 1;
        if (!cml_mathspeech_to_qvf(text, qvf, s)) {
            state.SkipWithError("a spoken text did not read");
            return;
        }
        benchmark::DoNotOptimize(qvf);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["equations"] = static_cast<double>(texts.size());
    state.counters["corpus"] = static_cast<double>(all.size());
}
BENCHMARK(BM_MathSpeechToQvf)->MinTime(2.0);

}  // namespace
