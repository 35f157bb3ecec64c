// The Word import of whole documents: a .docx of 1,000 Office Math zones (the zones pandoc wrote for the LaTeX
// fixtures of tests/data/word, repeated) and a .doc of 1,000 MathType objects (the MTEF LibreOffice wrote, in a
// document the tests' support makes), each from the file to its 1,000 equation files. The target is under one
// second per document.
#include <benchmark/benchmark.h>

#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_docx.h"
#include "convert/import/word/ml_word_import.h"
#include "support/word_documents.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEquations = 1000;
const std::string kData = std::string(QV_SOURCE_DIR) + "/tests/data/word/";

std::string scratch() {
    std::string pattern = (fs::temp_directory_path() / "bench-word-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::vector<std::string> pandoc_zones() {
    std::vector<std::string> zones;
    for (int n = 1; n <= 4; ++n) {
        std::string document;
        if (!unzip_entry_text(kData + "latex" + std::to_string(n) + ".docx", "word/document.xml", document, 1 << 24))
            continue;
        for (std::size_t at = document.find("<m:oMath>"); at != std::string::npos;
             at = document.find("<m:oMath>", at + 1)) {
            const std::size_t end = document.find("</m:oMath>", at);
            if (end == std::string::npos) break;
            zones.push_back(document.substr(at, end + 10 - at));
        }
    }
    return zones;
}

bool write_docx(const std::string& path, const std::vector<std::string>& zones) {
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>";
    for (std::size_t i = 0; i < kEquations; ++i) document += "<w:p>" + zones[i % zones.size()] + "</w:p>";
    document += "</w:body></w:document>";
    const std::string relationships =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"word/document.xml", document},
                                     {"word/_rels/document.xml.rels", relationships}}) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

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
    state.counters["equations"] = static_cast<double>(written);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void BM_DocxOfficeMath1000(benchmark::State& state) {
    const std::vector<std::string> zones = pandoc_zones();
    const std::string folder = scratch();
    if (zones.empty() || folder.empty() || !write_docx(folder + "/math.docx", zones)) {
        state.SkipWithError("no Office Math fixtures");
        return;
    }
    run_import(state, folder + "/math.docx", folder);
}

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
    std::ofstream(folder + "/objects.doc", std::ios::binary)
        .write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
    run_import(state, folder + "/objects.doc", folder);
}

BENCHMARK(BM_DocxOfficeMath1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocMathTypeObjects1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
