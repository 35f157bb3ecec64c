// The Word import of whole documents: a .docx of 1,000 Office Math zones (the zones pandoc wrote for the LaTeX
// fixtures of tests/data/word, repeated) and a .doc of 1,000 MathType objects (the MTEF LibreOffice wrote, in a
// document the tests' support makes), each from the file to its 1,000 equation files. The target is under one
// second per document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_docx.h"
#include "convert/import/word/ml_word_import.h"
#include "docx_fixture.h"
#include "support/word_documents.h"

namespace {

namespace fs = std::filesystem;

// Both fixture documents hold this many equations, so each import is expected to write this many
// files.
constexpr std::size_t kEquations = 1000;
// The fixtures are read from the source tree, whose root the build passes in as QV_SOURCE_DIR.
const std::string kData = std::string(QV_SOURCE_DIR) + "/tests/data/word/";

// Returns a fresh, uniquely named folder under the system temporary directory, or an empty string
// when mkdtemp fails, which both benchmarks take as a reason to skip.
std::string scratch() {
    std::string pattern = (fs::temp_directory_path() / "bench-word-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Each iteration times one whole import. The output is deleted with timing paused, so every
// iteration writes into an empty folder and the deletion is not counted. The first failure skips
// and stops the loop, and the scratch folder is removed at the end either way.
void run_import(benchmark::State& state, const std::string& source, const std::string& folder) {
    std::size_t written = 0;
    for (auto _ : state) {
        word_import_request request;
        request.source = source;
        request.output_folder = folder + "/out";
        request.name = "eq";
        CWordImportStatus status;
        std::vector<std::string> files;
        if (!word_import(request, &status, &files)) {
            state.SkipWithError(("import failed: " + status.GetErrorText()).c_str());
            break;
        }
        written = files.size();
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(request.output_folder, ignored);
        state.ResumeTiming();
    }
    // written holds the file count of the last successful iteration, or 0 if none succeeded.
    state.counters["equations"] = static_cast<double>(written);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Builds the .docx once, before timing, from the pandoc zones repeated until there are kEquations
// of them.
void BM_DocxOfficeMath1000(benchmark::State& state) {
    const std::vector<std::string> zones = qv::bench::pandoc_zones(kData);
    const std::string folder = scratch();
    if (zones.empty() || folder.empty() || !qv::bench::write_docx(folder + "/math.docx", zones, kEquations)) {
        state.SkipWithError("no Office Math fixtures");
        return;
    }
    run_import(state, folder + "/math.docx", folder);
}

// Takes one fixture's Equation Native stream, drops its first 28 bytes and wraps kEquations copies
// in a .doc written once before timing.
void BM_DocMathTypeObjects1000(benchmark::State& state) {
    CWordImportStatus status;
    CCompoundFile fixture(kData + "latex3.lo.doc", &status);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    const std::string folder = scratch();
    if (!fixture.FindStream(u"Equation Native", &data, &size) || size < 28 || folder.empty()) {
        state.SkipWithError("no MathType fixture");
        return;
    }
    const std::vector<std::uint8_t> document =
        qv::test::word_document_with_objects(kEquations, std::vector<std::uint8_t>(data + 28, data + size));
    // The temporary stream is flushed and closed at the end of this statement, before the import
    // opens the file.
    std::ofstream(folder + "/objects.doc", std::ios::binary)
        .write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
    run_import(state, folder + "/objects.doc", folder);
}

BENCHMARK(BM_DocxOfficeMath1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocMathTypeObjects1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
