// The body the two Word fuzz targets share: outside bytes written as a document of one kind into a private
// folder, then the whole import of that document, pictures included; what the import writes is removed after
// each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/import/word/ml_word_import.h"

// `kind` names the private folder and is the document's extension ("doc", "docx").
inline int fuzz_word_import(const std::uint8_t* data, std::size_t size, const std::string& kind) {
    static const std::string folder = [&] {
        std::string pattern = (std::filesystem::temp_directory_path() / ("fuzz-word-" + kind + "-XXXXXX")).string();
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
    }();
    const std::string source = folder + "/input." + kind;
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    word_import_request request;
    request.source = source;
    request.output_folder = folder + "/out";
    request.picture_folder = folder + "/pictures";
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
