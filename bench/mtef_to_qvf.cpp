// MathType equation data to QVF text, as equations per second, on the 32 equations MathType itself wrote
// (tests/data/convert/mtef/corpus: the "Equation Native" stream of each compound file, taken out once before the
// loop). Each iteration reads one equation, carrier detection to QVF text; the target is 20,000 equations per
// second (a document's 950 equations in well under a second). And hostile data of growing length, which both
// readers read in linear time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/ml_convert.h"
#include "convert/readers/mathtype/mtef_import.h"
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

// Hostile data: a version 3 header, then the byte 0xE5 repeated (nested matrices that claim 229 x 229 cells each),
// read by both MathType readers; the time grows with the data's length, not faster (it grew with the cells
// claimed: 1,134 bytes took over half a second).
void BM_MtefRepeatedMatrices(benchmark::State& state) {
    std::vector<std::uint8_t> data = {3, 0, 1, 3, 0};
    data.resize(data.size() + static_cast<std::size_t>(state.range(0)), 0xE5);
    cml_import_settings_t settings;
    settings.platform = 0;
    settings.version = 774;
    std::string qvf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cml_mtef_to_qvf(data.data(), data.size(), qvf, settings));
        benchmark::DoNotOptimize(mtef_import(data.data(), data.size(), false, qvf));
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_MtefRepeatedMatrices)->RangeMultiplier(2)->Range(1024, 8192)->Complexity(benchmark::oN);

}  // namespace
