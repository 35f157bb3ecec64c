// The .doc import over LibreOffice's Word 97-2003 documents (tests/data/word/*.lo.doc, MathType 3 objects) and over
// copies of them that the tests' compound-file writer changes: objects of the program's own class, objects of an
// unknown class, display pictures, and damaged tables, each ending with its code in bounded time.
#include "convert/import/word/ml_word_doc.h"
#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_import.h"
#include "convert/ml_convert.h"

#include "support/compound_file.h"
#include "support/word_documents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qv::test::compound_entry;

// The 16 class-id bytes the own-class test writes into each object storage in place of its class.
constexpr std::uint8_t kOwnClass[16] = {0xCA, 0x78, 0xB1, 0xC5, 0x8D, 0xF0, 0xD1, 0x4F,
                                        0xB0, 0x10, 0xC0, 0x44, 0x6B, 0xDE, 0x6B, 0xF8};
constexpr std::uint8_t kMathTypeClass[16] = {0x02, 0xCE, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Reads a whole file into bytes; a path that cannot be opened gives an empty vector, since the
// stream iterators then meet at once.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same bytes as text, so searches such as find("\\CONTENT") work on the written equation
// files.
std::string read_text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Decodes a directory entry's name as UTF-16 little-endian byte pairs and stops at the first zero
// character or at the end of the name field; the bytes 'R',0,'o',0,0,0 give u"Ro".
std::u16string name_of(const CCompoundFile::Entry& entry) {
    std::u16string name;
    for (std::size_t i = 0; i + 1 < CCompoundFile::kNameSize; i += 2) {
        const char16_t c = static_cast<char16_t>(entry.entry[i] | entry.entry[i + 1] << 8);
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

// The entries of a compound file as the writer takes them, free ones kept in their places.
std::vector<compound_entry> entries_of(const std::vector<std::uint8_t>& file) {
    // Opening the bytes as a compound file is expected to succeed; the loop then copies each
    // entry's raw directory fields into the writer's form.
    CWordImportStatus status;
    CCompoundFile compound(file, &status);
    EXPECT_TRUE(compound.IsOpen());
    std::vector<compound_entry> entries;
    for (const CCompoundFile::Entry& entry : compound.Entries()) {
        // Entries are placed at their directory index, with blank unnamed entries as padding, so
        // the child, left and right links still point at the right slots; entries at 0 and 3 give
        // a vector of four with slots 1 and 2 blank.
        if (entries.size() <= entry.index) entries.resize(entry.index + 1, compound_entry{u"", 0, {}, {}});
        compound_entry& out = entries[entry.index];
        out.name = name_of(entry);
        out.type = entry.entry[CCompoundFile::kTypeAt];
        // The 16-byte class id, which the tests overwrite to change how an object storage is read.
        std::copy_n(entry.entry.begin() + CCompoundFile::kClsidAt, 16, out.clsid.begin());
        out.left = CCompoundFile::U32(entry.entry.data() + CCompoundFile::kLeftAt);
        out.right = CCompoundFile::U32(entry.entry.data() + CCompoundFile::kRightAt);
        out.child = CCompoundFile::U32(entry.entry.data() + CCompoundFile::kChildAt);
        // The root entry's data is not copied; only the other entries carry stream bytes to the
        // writer.
        if (entry.index != 0) out.data = entry.data;
    }
    return entries;
}

// Returns the first entry of that name in directory order, or null when none matches; the helpers
// below dereference the result directly, so the name must exist.
compound_entry* find_entry(std::vector<compound_entry>& entries, const std::u16string& name) {
    for (compound_entry& e : entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// Owns a fresh temporary folder for one test and deletes it with its contents when it goes out of
// scope; copying is deleted so that only one owner removes it.
class scratch_folder {
public:
    scratch_folder() {
        std::string pattern = (fs::temp_directory_path() / "qv-word-doc-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; when it fails the path stays empty and the
        // destructor removes nothing.
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~scratch_folder() {
        // Removal errors are dropped so that the destructor never throws.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What one import gave: whether it succeeded, the status code, the equation files in the order
// written, and the status log lines.
struct import_result {
    bool imported = false;
    int code = 0;
    std::vector<std::string> files;
    std::vector<std::string> lines;
};

// Runs the import with output and picture folders below the scratch folder and the base name eq,
// so equations come out as out/eq_N.tmp counted from 1.
import_result import_file(const std::string& source, const std::string& folder, bool pictures = false) {
    word_import_request request;
    request.source = source;
    request.output_folder = folder + "/out";
    request.picture_folder = folder + "/pictures";
    request.name = "eq";
    request.save_pictures = pictures;
    CWordImportStatus status(1);
    import_result result;
    result.imported = word_import(request, &status, &result.files);
    result.code = status.code();
    result.lines = status.lines();
    return result;
}

// Writes the bytes to document.doc and imports that; the temporary stream closes at the end of its
// statement, so the file is complete before the import opens it.
import_result import_bytes(const std::vector<std::uint8_t>& bytes, const std::string& folder, bool pictures = false) {
    const std::string path = folder + "/document.doc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return import_file(path, folder, pictures);
}

// The file every .doc test starts from; the tests expect twelve object storages in it.
const std::string kDocument = QV_TEST_DATA_DIR "/word/latex2.lo.doc";

// The object storages of the document ("_" and a number below "ObjectPool"), in directory order.
std::vector<std::size_t> object_storages(const std::vector<compound_entry>& entries) {
    std::vector<std::size_t> storages;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only storages whose name starts with an underscore count; streams and the blank padding
        // entries fail the type or the empty-name test.
        if (entries[i].type == CCompoundFile::kStorage && !entries[i].name.empty() && entries[i].name[0] == u'_')
            storages.push_back(i);
    }
    return storages;
}

// The stream of that name below a storage (a walk of its child tree).
compound_entry* child_stream(std::vector<compound_entry>& entries, std::size_t storage, const std::u16string& name) {
    // A depth-first walk from the storage's first child through each entry's left and right links.
    std::vector<std::uint32_t> pending{entries[storage].child};
    // Steps are capped at the number of entries, so a cycle of links ends the walk instead of
    // looping.
    for (std::size_t steps = 0; !pending.empty() && steps < entries.size(); ++steps) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        // Links that point past the table, such as an empty-link marker, are skipped.
        if (index >= entries.size()) continue;
        if (entries[index].name == name) return &entries[index];
        pending.push_back(entries[index].left);
        pending.push_back(entries[index].right);
    }
    return nullptr;
}

// Imports the fixture with pictures saved and expects twelve equation files numbered 1 to 12, each
// holding a \CONTENT section, and twelve metafile pictures.
TEST(WordDoc, MathTypeObjectsOfLibreOfficeAreFoundInOrderWithTheirPictures) {
    scratch_folder folder;
    const import_result result = import_file(kDocument, folder.path(), true);
    ASSERT_TRUE(result.imported) << result.code;
    ASSERT_EQ(result.files.size(), 12u);
    for (std::size_t i = 0; i < result.files.size(); ++i) {
        EXPECT_EQ(result.files[i], folder.path() + "/out/eq_" + std::to_string(i + 1) + ".tmp");
        EXPECT_NE(read_text(result.files[i]).find("\\CONTENT"), std::string::npos) << i;
    }
    // Each equation's display picture carries its number; a metafile starts with its own signature.
    int pictures = 0;
    for (const auto& item : fs::directory_iterator(folder.path() + "/pictures")) {
        const std::vector<std::uint8_t> bytes = read_bytes(item.path().string());
        const std::string extension = item.path().extension().string();
        // The 44-byte floor keeps both the EMF slice at bytes 40 to 43 and the four WMF bytes in
        // range.
        ASSERT_GE(bytes.size(), 44u) << item.path();
        if (extension == ".wmf") {
            // Two WMF starts are accepted: the key of a placeable header or the first words of a
            // plain header.
            const bool placeable = bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A;
            const bool plain = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 9 && bytes[3] == 0;
            EXPECT_TRUE(placeable || plain) << item.path();
        } else if (extension == ".emf") {
            EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 44), " EMF") << item.path();
        } else {
            // Only .wmf and .emf files may appear in the picture folder.
            ADD_FAILURE() << "unexpected picture " << item.path();
        }
        ++pictures;
    }
    EXPECT_EQ(pictures, 12);
}

// Builds a document with 150 copies of the fixture's first equation, enough to spread its runs
// over several character pages, and expects one file per object.
TEST(WordDoc, ADocumentOfManyObjectsOverManyCharacterPagesGivesOneEquationEach) {
    CWordImportStatus status;
    CCompoundFile fixture(kDocument, &status);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(fixture.FindStream(u"Equation Native", &data, &size));
    const std::vector<std::uint8_t> document =
        qv::test::word_document_with_objects(150, std::vector<std::uint8_t>(data + 28, data + size));
    scratch_folder folder;
    const import_result result = import_bytes(document, folder.path());
    ASSERT_TRUE(result.imported) << result.code;
    ASSERT_EQ(result.files.size(), 150u);
    // The same MTEF each time: the same content (the header carries the time of writing).
    const std::string first = read_text(result.files.front());
    ASSERT_NE(first.find("\\CONTENT"), std::string::npos);
    const std::string last = read_text(result.files.back());
    // Only the text from \CONTENT on is compared, since the header before it differs with the time
    // of writing.
    EXPECT_EQ(last.substr(last.find("\\CONTENT")), first.substr(first.find("\\CONTENT")));
    // With 150 files, a last name of eq_150 shows the numbering ran through every object without a
    // gap.
    EXPECT_EQ(result.files.back(), folder.path() + "/out/eq_150.tmp");
}

// Gives every object storage the program's own class id and replaces its Equation Native stream
// with QVF text; the import must copy each text byte for byte and in storage order.
TEST(WordDoc, ObjectsOfTheProgramsOwnClassGiveTheirQvfTextAsItStands) {
    std::vector<compound_entry> entries = entries_of(read_bytes(kDocument));
    const std::vector<std::size_t> storages = object_storages(entries);
    ASSERT_EQ(storages.size(), 12u);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < storages.size(); ++i) {
        // Overwrites the storage's class id so that the import reads it as one of the program's
        // own objects.
        std::copy(std::begin(kOwnClass), std::end(kOwnClass), entries[storages[i]].clsid.begin());
        compound_entry* stream = child_stream(entries, storages[i], u"Equation Native");
        ASSERT_NE(stream, nullptr);
        std::string qvf;
        bool plain = false;
        std::string plain_text;
        cml_import_settings_t settings;
        settings.version = 774;
        settings.math_index = 1;
        // A different text per object (x^{0}, x^{1} and so on) makes any mix-up of order show as a
        // mismatch.
        ASSERT_TRUE(cml_latex_to_qvf("x^{" + std::to_string(i) + "}", qvf, settings, plain, plain_text));
        texts.push_back(qvf);
        // Stream layout: 28 zero bytes whose first byte is 28, then the QVF text unchanged.
        stream->data.assign(28, 0);
        stream->data[0] = 28;
        stream->data.insert(stream->data.end(), qvf.begin(), qvf.end());
    }
    scratch_folder folder;
    const import_result result = import_bytes(qv::test::compound_file_write(entries), folder.path());
    ASSERT_TRUE(result.imported) << result.code;
    ASSERT_EQ(result.files.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(read_text(result.files[i]), texts[i]) << i;
}

TEST(WordDoc, ObjectsOfAnUnknownClassAreIgnoredAndTheDocumentHasNoEquation) {
    std::vector<compound_entry> entries = entries_of(read_bytes(kDocument));
    // Only the class ids change; the streams and the directory tree stay as in the fixture, so the
    // result depends on the class alone.
    for (std::size_t storage : object_storages(entries)) entries[storage].clsid = {};
    scratch_folder folder;
    const import_result result = import_bytes(qv::test::compound_file_write(entries), folder.path());
    EXPECT_FALSE(result.imported);
    EXPECT_EQ(result.code, CWordImportStatus::kNoEquation);
    EXPECT_TRUE(result.files.empty());
}

// One damage case: a label for failure messages, an edit applied to a fresh copy of the fixture's
// entries, whether pictures are saved, and the status code the import must end with.
struct damage {
    const char* what;
    std::function<void(std::vector<compound_entry>&)> apply;
    bool pictures;
    int code;
};

// Little-endian 32-bit read; the bytes 78 56 34 12 give 0x12345678, and the cast keeps the shift
// of the top byte unsigned.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                      static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Little-endian 32-bit write, the inverse of get32.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The table stream the FIB names.
std::vector<std::uint8_t>& table_stream(std::vector<compound_entry>& entries) {
    const std::vector<std::uint8_t>& word = find_entry(entries, u"WordDocument")->data;
    // Bit 0x02 of byte 11 of the document stream picks 1Table when set and 0Table otherwise.
    return find_entry(entries, (word[11] & 0x02) != 0 ? u"1Table" : u"0Table")->data;
}

// The first character page's number, from the character bin table.
std::uint32_t first_chpx_page(std::vector<compound_entry>& entries) {
    const std::vector<std::uint8_t>& word = find_entry(entries, u"WordDocument")->data;
    // The bin table's offset and size are read from the document stream at bytes 250 and 254.
    const std::uint32_t fc = get32(word, 250);
    const std::uint32_t lcb = get32(word, 254);
    const std::size_t count = (lcb - 4) / 8;
    // A table of count entries holds count+1 file positions of 4 bytes before its page numbers, so
    // lcb 12 gives count 1 and the first page number at fc + 8; only its low 22 bits are kept.
    return get32(table_stream(entries), fc + 4 * (count + 1)) & 0x3FFFFF;
}

TEST(WordDoc, DamagedDocumentsEndWithTheirCodeInBoundedTime) {
    // Each case edits a copy of the fixture in one way and names the code the import must stop
    // with.
    const std::vector<damage> cases = {
        {"no WordDocument stream", [](auto& e) { find_entry(e, u"WordDocument")->name = u"Other"; }, false,
         CWordImportStatus::kBadFormat},
        {"document stream shorter than the FIB", [](auto& e) { find_entry(e, u"WordDocument")->data.resize(600); },
         false, CWordImportStatus::kBadFormat},
        {"fast-saved", [](auto& e) { find_entry(e, u"WordDocument")->data[10] |= 0x04; }, false,
         CWordImportStatus::kComplex},
        {"style sheet past the table stream",
         [](auto& e) {
             std::vector<std::uint8_t>& word = find_entry(e, u"WordDocument")->data;
             // Points the style sheet's offset one byte past the end of the table stream.
             put32(word, 166, static_cast<std::uint32_t>(table_stream(e).size() + 1));
         },
         false, CWordImportStatus::kBadFormat},
        {"piece table past the table stream",
         [](auto& e) { put32(find_entry(e, u"WordDocument")->data, 422, 0x7FFFFFFF); }, false,
         CWordImportStatus::kBadFormat},
        {"piece length past what is left",
         [](auto& e) {
             std::vector<std::uint8_t>& word = find_entry(e, u"WordDocument")->data;
             std::vector<std::uint8_t>& table = table_stream(e);
             // From the piece-table offset, each entry led by byte 1 is skipped by its 3-byte head
             // plus its 16-bit length (01 05 00 and five bytes move at on by 8), stopping at the
             // first entry not led by 1.
             std::size_t at = get32(word, 418);
             while (table[at] == 1) at += 3 + (table[at + 1] | table[at + 2] << 8);
             // The 32-bit value after that entry's lead byte becomes 0x7FFFFFF0, far more than the
             // table stream holds.
             put32(table, at + 1, 0x7FFFFFF0);
         },
         false, CWordImportStatus::kBadFormat},
        {"a piece whose characters run past the document stream",
         [](auto& e) {
             std::vector<std::uint8_t>& word = find_entry(e, u"WordDocument")->data;
             std::vector<std::uint8_t>& table = table_stream(e);
             std::size_t at = get32(word, 418);
             while (table[at] == 1) at += 3 + (table[at + 1] | table[at + 2] << 8);
             // Leaves that length alone and makes the value four bytes past it 0x7FFFFFF0, far
             // beyond the document stream, as the case label names.
             put32(table, at + 5 + 4, 0x7FFFFFF0);
         },
         false, CWordImportStatus::kBadFormat},
        {"crun 255",
         [](auto& e) {
             const std::uint32_t page = first_chpx_page(e);
             // Pages are 512 bytes; the last byte of the first character page is set to 255.
             find_entry(e, u"WordDocument")->data[page * 512 + 511] = 255;
         },
         false, CWordImportStatus::kBadFormat},
        {"character page past the stream",
         [](auto& e) {
             std::vector<std::uint8_t>& word = find_entry(e, u"WordDocument")->data;
             const std::uint32_t fc = get32(word, 250);
             const std::size_t count = (get32(word, 254) - 4) / 8;
             // The first page number becomes 0x3FFFFF, the largest 22-bit value, whose page would
             // start at 4194303 × 512 = 2147483136 bytes, past the stream.
             put32(table_stream(e), fc + 4 * (count + 1), 0x3FFFFF);
         },
         false, CWordImportStatus::kBadFormat},
        {"picture lcb below cbHeader",
         [](auto& e) {
             std::vector<std::uint8_t>& data = find_entry(e, u"Data")->data;
             // Every picture header the Data stream holds: lcb 10 with cbHeader 68.
             for (std::size_t at = 0; at + 68 <= data.size();) {
                 // Each header's old lcb gives the step to the next header; it is read before
                 // being set to 10.
                 const std::uint32_t lcb = get32(data, at);
                 put32(data, at, 10);
                 // An lcb under 68 stops the walk, so a zero or small lcb cannot stall it on one
                 // header.
                 if (lcb < 68) break;
                 at += lcb;
             }
         },
         // The first picture ends the walk before any object is counted, so the document has no equation.
         true, CWordImportStatus::kNoEquation},
    };
    const auto started = std::chrono::steady_clock::now();
    // The fixture is parsed once and each case edits its own copy, so no damage carries into the
    // next case.
    const std::vector<compound_entry> original = entries_of(read_bytes(kDocument));
    for (const damage& c : cases) {
        std::vector<compound_entry> entries = original;
        c.apply(entries);
        scratch_folder folder;
        const import_result result = import_bytes(qv::test::compound_file_write(entries), folder.path(), c.pictures);
        EXPECT_EQ(result.code, c.code) << c.what;
        EXPECT_FALSE(result.imported) << c.what;
        // No case may leave the first equation's picture behind.
        EXPECT_FALSE(fs::exists(folder.path() + "/pictures/eq_1.wmf")) << c.what;
    }
    // All ten cases together must finish within ten seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(WordDoc, CyclicChildLinksBelowAnObjectEndTheWalk) {
    std::vector<compound_entry> entries = entries_of(read_bytes(kDocument));
    const std::vector<std::size_t> storages = object_storages(entries);
    // Every entry below the first object points back at the object's first child from both sides.
    const std::uint32_t first = entries[storages[0]].child;
    std::vector<std::uint32_t> below{first};
    // The k < entries.size() test bounds the walk even if the queued links repeat.
    for (std::size_t k = 0; k < below.size() && k < entries.size(); ++k) {
        compound_entry& e = entries[below[k]];
        for (std::uint32_t link : {e.left, e.right}) {
            if (link < entries.size()) below.push_back(link);
        }
        e.left = first;
        e.right = first;
    }
    scratch_folder folder;
    const auto started = std::chrono::steady_clock::now();
    const import_result result = import_bytes(qv::test::compound_file_write(entries), folder.path());
    // The cycle must not stall the import; it has five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(result.imported);
    // The cycle hides the first object's equation; the others are read.
    EXPECT_EQ(result.files.size(), 11u);
    // The skipped object logs the OLE-not-supported line with a six-space indent.
    EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), std::string("      ") + kWordLogOleNotSupported),
              result.lines.end());
}

// Feeds raw sprm bytes to ApplySprms and checks the three run properties it sets; the second
// case's location 0x12345678 comes from its little-endian bytes 78 56 34 12.
TEST(WordDoc, RunPropertiesMarkSpecialCharactersAndTheirObjects) {
    struct sprm_case {
        std::vector<std::uint8_t> sprms;
        std::uint8_t spec, ole2;
        std::uint32_t location;
    };
    const std::vector<sprm_case> cases = {
        {{0x55, 0x08, 0x01}, 1, 0, 0},
        {{0x0A, 0x08, 0x01, 0x03, 0x6A, 0x78, 0x56, 0x34, 0x12}, 1, 1, 0x12345678},
        {{0x0E, 0x68, 0x04, 0x03, 0x02, 0x01}, 0, 0, 0x01020304},
        // Modifiers of known operand sizes are skipped by them, so what follows is still read.
        {{0x62, 0xCA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,
          0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x08, 0x01},
         1,
         0,
         0},
        {{0x47, 0xCA, 0x02, 0x55, 0x08, 0x0A, 0x08, 0x01}, 0, 1, 0},
        // A modifier cut short ends the walk without reading past the run.
        {{0x03, 0x6A, 0x01}, 0, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A fresh RunProperties for each case, so every case starts from the defaults.
        CWordDocImporter::RunProperties properties;
        CWordDocImporter::ApplySprms(cases[i].sprms.data(), cases[i].sprms.size(), properties);
        EXPECT_EQ(properties.fSpec, cases[i].spec) << i;
        EXPECT_EQ(properties.fOle2, cases[i].ole2) << i;
        EXPECT_EQ(properties.location, cases[i].location) << i;
    }
}

}  // namespace
