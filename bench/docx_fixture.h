// A .docx of many Office Math zones for the Word benchmarks: the zones pandoc wrote for the LaTeX fixtures of
// tests/data/word, repeated to the count asked for, in a document of one paragraph per zone.
#pragma once

#include <minizip/zip.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "convert/import/word/ml_word_docx.h"

namespace qv::bench {

// The Office Math zones of the fixtures latex1.docx to latex4.docx in `data` (tests/data/word/).
inline std::vector<std::string> pandoc_zones(const std::string& data) {
    std::vector<std::string> zones;
    for (int n = 1; n <= 4; ++n) {
        std::string document;
        if (!unzip_entry_text(data + "latex" + std::to_string(n) + ".docx", "word/document.xml", document, 1 << 24))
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

inline bool write_docx(const std::string& path, const std::vector<std::string>& zones, std::size_t count) {
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>";
    for (std::size_t i = 0; i < count; ++i) document += "<w:p>" + zones[i % zones.size()] + "</w:p>";
    document += "</w:body></w:document>";
    const std::string relationships =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    // The package's own parts, so that every reader of .docx (pandoc too) finds the document.
    const std::string content_types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const std::string package_relationships =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"[Content_Types].xml", content_types},
                                     {"_rels/.rels", package_relationships},
                                     {"word/document.xml", document},
                                     {"word/_rels/document.xml.rels", relationships}}) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

}  // namespace qv::bench
