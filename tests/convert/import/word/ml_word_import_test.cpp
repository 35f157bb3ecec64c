// The Word import's frame (the error texts, the log lines, the choice of importer by the source's extension, the
// folder and backup helpers) and the display pictures of .doc objects (blips stored, deflated, damaged).
#include "convert/import/word/ml_word_import.h"
#include "convert/import/word/ml_word_picture.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class scratch_folder {
public:
    scratch_folder() {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // pattern, which then holds the created folder's path.
        std::string pattern = (fs::temp_directory_path() / "qv-word-frame-XXXXXX").string();
        // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~scratch_folder() {
        // The error_code overload of remove_all keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A missing file yields an empty string, which the tests compare against to show that nothing was
// written.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary ofstream truncates any existing file and closes at the end of the statement, so
// the text is on disk before the next line runs.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(WordImport, EveryCodeHasItsTextAndOthersNone) {
    // Indexed by status code, so texts[code] is the text for codes 0 to 17; code 0 has the empty
    // text.
    const char* const texts[] = {"",
                                 "Memory allocate error",
                                 "Not compound binary file",
                                 "failed to create file",
                                 "failed to open file",
                                 "File write error",
                                 "File read error",
                                 "Failed to create directory",
                                 "Can not unzip",
                                 "importing MathType equation failed",
                                 "XML Parser error",
                                 "This is not a word file",
                                 "Invalid output file name format",
                                 "Can not read this file format",
                                 "Complex file is not supported yet",
                                 "Can not find the native data",
                                 "No equation data in the file",
                                 "The file already exists"};
    CWordImportStatus status;
    for (int code = 0; code < 18; ++code) {
        status.set_code(code);
        EXPECT_EQ(status.GetErrorText(), texts[code]) << code;
    }
    // A negative code, the first code past the table and a far larger one all give the empty text
    // rather than reading outside it.
    for (int code : {-1, 18, 1000}) {
        status.set_code(code);
        EXPECT_EQ(status.GetErrorText(), "") << code;
    }
}

TEST(WordImport, TheSourcesExtensionChoosesTheImporter) {
    struct source_case {
        const char* name;
        int code;
    };
    // A .doc or .docx of any case reaches its importer (which cannot open the missing file); anything else is not
    // a Word file, and the log holds only the line naming the source.
    const source_case cases[] = {
        {"/nonexistent/report.DOC", CWordImportStatus::kOpenFailed},
        {"/nonexistent/report.doc", CWordImportStatus::kOpenFailed},
        {"/nonexistent/report.Docx", CWordImportStatus::kUnzipFailed},
        {"/nonexistent/report", CWordImportStatus::kNotWord},
        {"/nonexistent/report.rtf", CWordImportStatus::kNotWord},
        {"/nonexistent.d/report", CWordImportStatus::kNotWord},
    };
    // One folder serves every case, because no case gets far enough to write into it.
    scratch_folder folder;
    for (const source_case& c : cases) {
        word_import_request request;
        request.source = c.name;
        request.output_folder = folder.path();
        request.name = "x";
        CWordImportStatus status(1);
        std::vector<std::string> files;
        EXPECT_FALSE(word_import(request, &status, &files)) << c.name;
        EXPECT_EQ(status.code(), c.code) << c.name;
        // The log is checked only for sources that are not Word files; those that reach an
        // importer may log more than the source line.
        if (c.code == CWordImportStatus::kNotWord) {
            EXPECT_EQ(status.lines(), std::vector<std::string>{std::string("\n Convert: ") + c.name});
        }
    }
}

TEST(WordImport, LogLinesAreKeptOnlyWhenLogging) {
    // With logging off (0), no line is kept, but the code set later is still stored.
    CWordImportStatus quiet(0);
    quiet.LogConvert("a.doc");
    quiet.LogDetail("x");
    quiet.set_code(5);
    EXPECT_TRUE(quiet.lines().empty());
    EXPECT_EQ(quiet.code(), 5);
    CWordImportStatus status(1);
    status.LogConvert("/in/a.doc");
    status.LogTarget("/out/p_1.wmf");
    status.LogDetail(kWordLogImageNotSupported);
    status.LogRename("/out/p_1.wmf", "/out/p_1_Old.wmf");
    // GetLogText ends each line with a newline; the Convert line starts with its own newline,
    // detail lines are indented six spaces, and the Rename target is shown as a bare file name.
    EXPECT_EQ(status.GetLogText(),
              "\n Convert: /in/a.doc\n      To: /out/p_1.wmf\n      This Image file format is not supported\n"
              "  Rename: /out/p_1.wmf\n      To: p_1_Old.wmf\n");
}

TEST(WordImport, AnExistingFileIsRenamedToTheFirstFreeOldName) {
    scratch_folder folder;
    const std::string path = folder.path() + "/x.wmf";
    write_text(path, "new");
    // x_Old.wmf is already taken, so the backup has to move on to the numbered name x_Old1.wmf.
    write_text(folder.path() + "/x_Old.wmf", "older");
    CWordImportStatus status(1);
    EXPECT_TRUE(backup_existing_file(path, true, &status));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(read_text(folder.path() + "/x_Old1.wmf"), "new");
    EXPECT_EQ(read_text(folder.path() + "/x_Old.wmf"), "older");
    EXPECT_EQ(status.lines(), (std::vector<std::string>{"  Rename: " + path, "      To: x_Old1.wmf"}));
    // Without renaming the path is not free; a missing file always is.
    write_text(path, "again");
    // With renaming off, an existing file makes the call return false and stay untouched.
    EXPECT_FALSE(backup_existing_file(path, false, &status));
    EXPECT_EQ(read_text(path), "again");
    EXPECT_TRUE(backup_existing_file(folder.path() + "/none.wmf", false, &status));
}

TEST(WordImport, MissingFolderLevelsAreMadeOneByOne) {
    scratch_folder folder;
    const std::string deep = folder.path() + "/a/b/c/";
    // The trailing slash is accepted, and a second call on folders that already exist still
    // succeeds.
    EXPECT_TRUE(make_folder_path(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(make_folder_path(deep));
    write_text(folder.path() + "/file", "x");
    // A level that exists as a regular file cannot become a folder, so the call fails.
    EXPECT_FALSE(make_folder_path(folder.path() + "/file/below"));
}

// The OfficeArt records of one picture: a shape container, then a blip store entry with one metafile blip.
std::vector<std::uint8_t> picture_records(std::uint16_t blip_type, std::uint16_t instance, std::uint8_t compression,
                                          std::uint32_t stated_size, const std::vector<std::uint8_t>& blip) {
    std::vector<std::uint8_t> out;
    // Any instance but the one-UID value of its type adds a second UID.
    const bool second_uid = instance != 0x3D4 && instance != 0x216 && instance != 0x542 && instance != 0x6E0;
    const std::size_t uids = second_uid ? 32 : 16;
    // Both helpers write little-endian, low byte first.
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // Each record header is a 16-bit version and instance word, a 16-bit type and a 32-bit body
    // length; this container's length 12 covers one 8-byte inner header and its 4-byte body.
    put16(0x000F);
    put16(0xF004);
    put32(8 + 4);
    put16(0x0002);
    put16(0xF00A);
    put32(4);
    put32(1);
    put16(0x0002);
    put16(0xF007);
    // The entry length counts 36 bytes of entry fields, the blip's 8-byte header, the UIDs, 34
    // bytes (4-byte stated size, 28 zeros, compression and filter bytes) and the data; a stored
    // 5-byte blip with one UID gives 36 + 8 + 16 + 34 + 5 = 99.
    put32(static_cast<std::uint32_t>(36 + 8 + uids + 34 + blip.size()));
    out.insert(out.end(), 36, 0);
    // The instance sits in the top 12 bits, above a version of 0.
    put16(static_cast<std::uint32_t>(instance << 4));
    put16(blip_type);
    // The blip's own length leaves out its 8-byte header: 16 + 34 + 5 = 55 for the stored 5-byte
    // case.
    put32(static_cast<std::uint32_t>(uids + 34 + blip.size()));
    out.insert(out.end(), 16, 0xAB);
    if (second_uid) out.insert(out.end(), 16, 0xCD);
    // The stated size is the uncompressed size that the reader makes room for.
    put32(stated_size);
    out.insert(out.end(), 28, 0);
    // The cases pass 0 for deflated data and 0xFE for stored data; a 0xFE filter byte follows.
    out.push_back(compression);
    out.push_back(0xFE);
    out.insert(out.end(), blip.begin(), blip.end());
    return out;
}

std::vector<std::uint8_t> deflated(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::vector<std::uint8_t> out(size);
    // compress writes a zlib stream; compressBound gives the largest size it can need, and the
    // vector is then shrunk to the size actually used.
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

TEST(WordPicture, MetafileBlipsAreWrittenStoredOrInflatedByTheirStatedSize) {
    const std::string metafile(3000, 'm');
    struct picture_case {
        const char* what;
        std::uint16_t type;
        std::uint16_t instance;
        std::uint8_t compression;
        std::uint32_t stated;
        std::vector<std::uint8_t> blip;
        const char* file;
        std::string expected;
        bool logged;
    };
    // The PICT file is expected to hold 512 zero bytes ahead of the inflated data; the EMF case
    // uses instance 0x3D5 so that its two UIDs are skipped.
    const std::vector<picture_case> cases = {
        {"stored WMF", 0xF01B, 0x216, 0xFE, 5, {'a', 'b', 'c', 'd', 'e'}, "p.wmf", "abcde", false},
        {"deflated WMF", 0xF01B, 0x216, 0, 3000, deflated(metafile), "p.wmf", metafile, false},
        {"deflated EMF with a second UID", 0xF01A, 0x3D5, 0, 3000, deflated(metafile), "p.emf", metafile, false},
        {"deflated PICT", 0xF01C, 0x542, 0, 3000, deflated(metafile), "p.pict", std::string(512, '\0') + metafile,
         false},
        // The stated size is what is made room for: data that inflates to more, or does not inflate, is skipped.
        {"stated size too small", 0xF01B, 0x216, 0, 100, deflated(metafile), "p.wmf", "", true},
        {"not deflate data", 0xF01B, 0x216, 0, 3000, {1, 2, 3, 4, 5, 6}, "p.wmf", "", true},
        {"stated 4 GB", 0xF01B, 0x216, 0, 0xFFFFFFFFu, deflated(metafile), "p.wmf", "", true},
    };
    for (const picture_case& c : cases) {
        // A fresh folder for each case keeps an earlier output file from triggering the
        // existing-file check.
        scratch_folder folder;
        const std::vector<std::uint8_t> records = picture_records(c.type, c.instance, c.compression, c.stated, c.blip);
        CWordImportStatus status(1);
        // false means an existing output file is not renamed.
        CWordPicture picture(records.data(), records.size(), false, &status);
        bool recognised = false;
        // Read succeeds even when the picture is skipped and only logged; recognised reports that
        // the blip is a metafile type.
        ASSERT_TRUE(picture.Read(folder.path() + "/p", &recognised)) << c.what;
        EXPECT_TRUE(recognised) << c.what;
        const std::string path = folder.path() + "/" + c.file;
        if (c.logged) {
            EXPECT_FALSE(fs::exists(path)) << c.what;
            EXPECT_EQ(status.lines().back(), std::string("      ") + kWordLogImageNotSupported) << c.what;
        } else {
            EXPECT_EQ(read_text(path), c.expected) << c.what;
        }
    }
}

TEST(WordPicture, BitmapBlipsAreNotSavedAndAnExistingFileStopsWithoutRenaming) {
    scratch_folder folder;
    // A bitmap blip type with a one-UID instance and 3 data bytes.
    const std::vector<std::uint8_t> png = picture_records(0xF01E, 0x6E0, 0, 3, {1, 2, 3});
    CWordImportStatus status(1);
    bool recognised = true;
    CWordPicture bitmap(png.data(), png.size(), false, &status);
    // Read returns true but sets recognised to false, and nothing is written: the folder stays
    // empty.
    EXPECT_TRUE(bitmap.Read(folder.path() + "/b", &recognised));
    EXPECT_FALSE(recognised);
    EXPECT_TRUE(fs::is_empty(folder.path()));

    write_text(folder.path() + "/w.wmf", "old");
    const std::vector<std::uint8_t> wmf = picture_records(0xF01B, 0x216, 0xFE, 3, {'n', 'e', 'w'});
    CWordPicture kept(wmf.data(), wmf.size(), false, &status);
    // With renaming off, the existing w.wmf stops the read with kFileExists and keeps its old
    // text.
    EXPECT_FALSE(kept.Read(folder.path() + "/w", &recognised));
    EXPECT_EQ(status.code(), CWordImportStatus::kFileExists);
    EXPECT_EQ(read_text(folder.path() + "/w.wmf"), "old");
    // With renaming on, the old file moves to w_Old.wmf first, and the new data takes w.wmf.
    CWordPicture renamed(wmf.data(), wmf.size(), true, &status);
    EXPECT_TRUE(renamed.Read(folder.path() + "/w", &recognised));
    EXPECT_EQ(read_text(folder.path() + "/w.wmf"), "new");
    EXPECT_EQ(read_text(folder.path() + "/w_Old.wmf"), "old");

    // Records cut short throw, for the document import to turn into its format error.
    const std::vector<std::uint8_t> cut(wmf.begin(), wmf.begin() + 30);
    // 30 bytes keep the 20-byte container, the entry's 8-byte header and only 2 bytes of its
    // fields, so reading runs off the end.
    CWordPicture truncated(cut.data(), cut.size(), false, &status);
    EXPECT_THROW(truncated.Read(folder.path() + "/t", &recognised), std::out_of_range);
}

}  // namespace
