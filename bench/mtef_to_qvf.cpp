// MathType equation data to QVF text, as equations per second, on the 32 equations MathType itself wrote
// (tests/data/convert/mtef/corpus: the "Equation Native" stream of each compound file, taken out once before the
// loop). Each iteration reads one equation, carrier detection to QVF text; the target is 20,000 equations per
// second (a document's 950 equations in well under a second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "support/compound_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::uint8_t>> CorpusMtef() {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "tests" / "data" / "convert" / "mtef" / "corpus" / "input"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::uint8_t>> equations;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto mtef = qv::test::equation_native_mtef(bytes)) equations.push_back(std::move(*mtef));
    }
    return equations;
}

void BM_MtefToQvf(benchmark::State& state) {
    const std::vector<std::vector<std::uint8_t>> equations = CorpusMtef();
    if (equations.empty()) {
        state.SkipWithError("no MathType corpus");
        return;
    }
    cml_import_settings_t settings;
    settings.platform = 0;
    settings.version = 774;
    std::size_t next = 0;
    std::size_t failed = 0;
    std::string qvf;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& mtef = equations[next];
        next = (next + 1) % equations.size();
        if (!cml_mtef_to_qvf(mtef.data(), mtef.size(), qvf, settings)) ++failed;
        benchmark::DoNotOptimize(qvf.data());
    }
    if (failed != 0) state.SkipWithError("an equation of the corpus was refused");
    state.SetItemsProcessed(state.iterations());
    state.counters["equations"] = static_cast<double>(equations.size());
}

BENCHMARK(BM_MtefToQvf)->MinTime(2.0);

}  // namespace
