/*
 * Builds documents in memory for tests. word_document_with_objects lays out a main stream holding
 * 8-bit text, character property pages and fixed-offset header fields, plus a table stream holding
 * a bin table and a piece table, and then wraps both with an object pool of equation storages into
 * one compound file. The package writers assemble XML parts, and where needed one compound file
 * per equation, and zip them. equation_native gives both formats the same 28-byte header before
 * each MTEF.
 */
#include "support/word_documents.h"

#include "support/compound_file.h"

#include <minizip/zip.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace qv::test {

namespace {

constexpr std::size_t kPage = 512;
// Each run takes a position, an offset and up to 14 bytes of modifiers: 20 fit a page with room to spare.
constexpr std::size_t kRunsPerPage = 20;

// Little-endian, growing the vector with zeros when the write reaches past its end; put32 writes
// the low half first.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2, 0);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Writes at the current size, so the vector grows by 4 bytes.
void append32(std::vector<std::uint8_t>& b, std::uint32_t v) { put32(b, b.size(), v); }

// The "Equation Native" stream of a MathType object: its 28-byte header (its first word its own length), then the
// MTEF.
std::vector<std::uint8_t> equation_native(const std::vector<std::uint8_t>& mtef) {
    // The header is all zeros except its first byte, 28, followed by the MTEF unchanged.
    std::vector<std::uint8_t> native(28 + mtef.size(), 0);
    native[0] = 28;
    std::copy(mtef.begin(), mtef.end(), native.begin() + 28);
    return native;
}

}  // namespace

std::vector<std::uint8_t> word_document_with_objects(std::size_t count, const std::vector<std::uint8_t>& mtef) {
    // The text: for each object its field separator and its picture character, 8-bit, after the FIB's page.
    const std::size_t text_at = 1024;
    // Each object takes two characters, so with count 15 there are 30.
    const std::size_t characters = 2 * count;
    // Rounded up: 30 characters at 20 runs a page need 2 pages.
    const std::size_t pages = (characters + kRunsPerPage - 1) / kRunsPerPage;
    // The property pages start at the first 512-byte boundary after the text: (1024 + 30 + 511) /
    // 512 * 512 = 1536.
    const std::size_t pages_at = (text_at + characters + kPage - 1) / kPage * kPage;
    // For 15 objects the stream is 1536 + 2 * 512 = 2560 bytes, zero-filled, so every field not
    // written below reads 0.
    std::vector<std::uint8_t> word(pages_at + pages * kPage, 0);
    // Fixed header fields written as given; the table offsets are filled in at 538 to 541, once
    // the table stream is known.
    put16(word, 0, 0xA5EC);
    put16(word, 2, 193);
    put16(word, 10, 0x0200);
    for (std::size_t i = 0; i < count; ++i) {
        // Each object's pair is 0x14 then 0x01, at 1024 + 2i and 1025 + 2i.
        word[text_at + 2 * i] = 0x14;
        word[text_at + 2 * i + 1] = 0x01;
    }
    // One run per character: the separator's marks it as an OLE object with its storage number, the picture's as
    // special. Each run's modifiers sit at the page's end, word-aligned.
    std::vector<std::uint8_t> table;
    std::vector<std::uint32_t> bin_fcs;
    for (std::size_t page = 0; page < pages; ++page) {
        const std::size_t first = page * kRunsPerPage;
        // The last page holds what is left: with 30 characters, page 1 gets 10 runs.
        const std::size_t runs = std::min(kRunsPerPage, characters - first);
        std::vector<std::uint8_t> fkp(kPage, 0);
        // Modifier groups are packed downwards from the page's last byte, which holds the run
        // count.
        std::size_t free_at = kPage - 1;
        // Writes runs + 1 file positions, so each run's end is the next run's start; the last one
        // is the first character past the page.
        for (std::size_t r = 0; r <= runs; ++r) put32(fkp, 4 * r, static_cast<std::uint32_t>(text_at + first + r));
        for (std::size_t r = 0; r < runs; ++r) {
            const std::size_t character = first + r;
            std::vector<std::uint8_t> sprms;
            // Even characters are separators. Their modifiers end with the object number 1000 +
            // character / 2 in little-endian order, the same number that names its storage
            // "_1000", "_1001" and so on below.
            if (character % 2 == 0) {
                sprms = {0x55, 0x08, 0x01, 0x0A, 0x08, 0x01, 0x03, 0x6A};
                const std::uint32_t object = static_cast<std::uint32_t>(1000 + character / 2);
                for (int k = 0; k < 4; ++k) sprms.push_back(static_cast<std::uint8_t>(object >> (8 * k)));
            } else {
                sprms = {0x55, 0x08, 0x01};
            }
            // Makes room for the group and its length byte and keeps the start even. The first
            // 12-byte group lands at (511 - 13) & ~1 = 498; the next 3-byte group at (498 - 4) &
            // ~1 = 494.
            free_at = (free_at - sprms.size() - 1) & ~static_cast<std::size_t>(1);
            fkp[free_at] = static_cast<std::uint8_t>(sprms.size());
            std::copy(sprms.begin(), sprms.end(), fkp.begin() + static_cast<std::ptrdiff_t>(free_at + 1));
            // The byte after the positions holds each run's group offset in 2-byte words, so 498
            // is stored as 249.
            fkp[4 * (runs + 1) + r] = static_cast<std::uint8_t>(free_at / 2);
        }
        fkp[kPage - 1] = static_cast<std::uint8_t>(runs);
        std::copy(fkp.begin(), fkp.end(), word.begin() + static_cast<std::ptrdiff_t>(pages_at + page * kPage));
        // Each page's first file position goes into the bin table; the end position follows after
        // the loop.
        bin_fcs.push_back(static_cast<std::uint32_t>(text_at + first));
    }
    bin_fcs.push_back(static_cast<std::uint32_t>(text_at + characters));
    // The table stream: the character bin table, then the piece table (one piece of compressed text).
    const std::size_t bin_at = table.size();
    for (std::uint32_t fc : bin_fcs) append32(table, fc);
    // Page numbers are counted in 512-byte units: with pages at 1536, these are 3 and 4.
    for (std::size_t page = 0; page < pages; ++page)
        append32(table, static_cast<std::uint32_t>(pages_at / kPage + page));
    // pages + 1 positions and pages page numbers of 4 bytes each: 20 bytes for 2 pages.
    const std::size_t bin_size = table.size() - bin_at;
    const std::size_t clx_at = table.size();
    table.push_back(2);
    // The length of what follows: two 4-byte character positions (0 and characters) and one 8-byte
    // piece descriptor of 2 + 4 + 2 bytes.
    append32(table, 4 * 2 + 8);
    append32(table, 0);
    append32(table, static_cast<std::uint32_t>(characters));
    put16(table, table.size(), 0);
    // The text offset is stored doubled (2048 for 1024) with bit 30 set.
    append32(table, static_cast<std::uint32_t>(0x40000000u | (text_at * 2)));
    put16(table, table.size(), 0);
    const std::size_t clx_size = table.size() - clx_at;
    // Offsets and sizes of the two tables within the table stream, at fixed positions in the main
    // stream's header.
    put32(word, 250, static_cast<std::uint32_t>(bin_at));
    put32(word, 254, static_cast<std::uint32_t>(bin_size));
    put32(word, 418, static_cast<std::uint32_t>(clx_at));
    put32(word, 422, static_cast<std::uint32_t>(clx_size));

    // The first four entries are fixed: root, main stream, table stream and the object pool
    // storage; each object then adds a storage and its stream.
    std::vector<compound_entry> entries(4);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[1].name = u"WordDocument";
    entries[1].data = word;
    entries[2].name = u"1Table";
    entries[2].data = table;
    entries[3].name = u"ObjectPool";
    entries[3].type = 1;
    static constexpr std::uint8_t kMathType[16] = {0x03, 0xCE, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const std::vector<std::uint8_t> native = equation_native(mtef);
    std::vector<std::uint32_t> storages;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "_" + std::to_string(1000 + i);
        compound_entry storage;
        storage.name = std::u16string(name.begin(), name.end());
        storage.type = 1;
        std::copy(std::begin(kMathType), std::end(kMathType), storage.clsid.begin());
        // Each storage's child is the stream pushed right after it. With count 2, the storages sit
        // at 4 and 6 and their streams at 5 and 7.
        storage.child = static_cast<std::uint32_t>(entries.size() + 1);
        storages.push_back(static_cast<std::uint32_t>(entries.size()));
        entries.push_back(storage);
        compound_entry stream;
        stream.name = u"Equation Native";
        stream.data = native;
        entries.push_back(stream);
    }
    // The root gets the three fixed entries as its children, and the object pool gets every
    // storage.
    compound_link_children(entries, 0, {1, 2, 3});
    compound_link_children(entries, 3, storages);
    return compound_file_write(entries);
}

namespace {

// A package of the document part with that body, its relationships and the other parts.
bool write_word_package(const std::string& path, const std::string& body, const std::string& relationships,
                        std::vector<std::pair<std::string, std::string>> parts) {
    // Both fixed parts are appended after the caller's parts, so they come last in the zip. The
    // body becomes the content of a single paragraph.
    parts.emplace_back("word/document.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
                       "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body><w:p>" +
                           body + "</w:p></w:body></w:document>");
    parts.emplace_back("word/_rels/document.xml.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           relationships + "</Relationships>");
    // APPEND_STATUS_CREATE makes a new file at path; no handle means nothing was written.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    bool written = true;
    for (const auto& [name, data] : parts) {
        zip_fileinfo info{};
        // After the first failure the && skips the write calls for every later part, but the loop
        // still runs to its end.
        written = written &&
                  zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
                  zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The zip is closed even after a failed part; the result is true only when closing and every
    // part succeeded.
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

}  // namespace

bool write_word_package_with_objects(const std::string& path, const std::vector<std::vector<std::uint8_t>>& mtefs) {
    std::string body;
    std::string relationships;
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t i = 0; i < mtefs.size(); ++i) {
        // Numbering starts at 1, so the first equation gets rOle1, rImg1, oleObject1.bin and
        // image1.wmf.
        const std::string number = std::to_string(i + 1);
        const std::string id = "rOle" + number;
        const std::string target = "embeddings/oleObject" + number + ".bin";
        const std::string picture = "media/image" + number + ".wmf";
        body += "<w:r><w:object><v:shape><v:imagedata r:id=\"rImg" + number +
                "\"/></v:shape><o:OLEObject ProgID=\"Equation.DSMT4\" r:id=\"" + id + "\"/></w:object></w:r>";
        relationships += "<Relationship Id=\"" + id + "\" Target=\"" + target + "\"/><Relationship Id=\"rImg" + number +
                         "\" Target=\"" + picture + "\"/>";
        // The object's picture stands for what the document shows; no reader here looks inside it.
        parts.emplace_back("word/" + picture, "picture " + number);
        // Each object is its own compound file: a root whose only child is the stream with the
        // header and the MTEF.
        std::vector<compound_entry> entries(2);
        entries[0].type = 5;
        entries[0].name = u"Root Entry";
        entries[1].name = u"Equation Native";
        entries[1].data = equation_native(mtefs[i]);
        compound_link_children(entries, 0, {1});
        const std::vector<std::uint8_t> object = compound_file_write(entries);
        parts.emplace_back("word/" + target, std::string(object.begin(), object.end()));
    }
    return write_word_package(path, body, relationships, std::move(parts));
}

bool write_word_package_with_office_math(const std::string& path, const std::vector<std::string>& zones) {
    std::string body;
    // Each zone is wrapped as given, with no escaping; an empty list gives an empty paragraph.
    for (const std::string& zone : zones) body += "<m:oMath>" + zone + "</m:oMath>";
    return write_word_package(path, body, {}, {});
}

}  // namespace qv::test
