// Outside bytes as a Word 97-2003 document through the whole .doc import, pictures included: the FIB, the piece
// table, the character pages, the object pool, the MathType objects and the picture records. The import reads a
// file, so each input is written to a private folder first; what it writes there is removed after each input.
#include "convert/import/word/ml_word_import.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-word-doc-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
    }();
    return path;
}

}  // namespace

// Debian's Xerces-C 3.2 loses the entity record of every external DTD subset it scans (its fix for
// CVE-2018-1311); the XML layer scans only the bundled entity set, once per process.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XercesDOMParser::loadGrammar\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source = folder() + "/input.doc";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    word_import_request request;
    request.source = source;
    request.output_folder = folder() + "/out";
    request.picture_folder = folder() + "/pictures";
    request.name = "eq";
    request.save_pictures = true;
    request.rename_existing_pictures = false;
    CWordImportStatus status(1);
    std::vector<std::string> files;
    word_import(request, &status, &files);
    std::error_code ignored;
    std::filesystem::remove_all(request.output_folder, ignored);
    std::filesystem::remove_all(request.picture_folder, ignored);
    return 0;
}
