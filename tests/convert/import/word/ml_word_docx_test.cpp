// The .docx import over packages the tests write with minizip: MathType objects (MTEF that LibreOffice wrote,
// from a committed .doc), objects of the program's own class, other objects, pictures, Office Math; and hostile
// packages (an entry that claims 4 GB, a DOCTYPE naming an external entity). The MathML repairs, case by case.
#include "convert/import/word/ml_word_docx.h"
#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_import.h"

#include "support/compound_file.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qv::test::compound_entry;

// Reads a whole file into bytes; a path that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns a fresh temporary folder and removes it with its contents on destruction; copying is
// deleted so that only one owner removes it.
class scratch_folder {
public:
    scratch_folder() {
        std::string pattern = (fs::temp_directory_path() / "qv-word-docx-XXXXXX").string();
        // mkdtemp fills in the XXXXXX; on failure the path stays empty and nothing is removed
        // later.
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~scratch_folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

using part = std::pair<std::string, std::string>;

// Writes a zip package from name and text pairs in the given order, each part deflated at the
// default level; a failed ASSERT returns from this helper only, and the test then fails on what it
// reads.
void write_package(const std::string& path, const std::vector<part>& parts) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        // A zeroed file info: no time stamp or attributes.
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Makes an entry's headers claim another unpacked size.
void claim_size(const std::string& path, const std::string& name, std::uint32_t size) {
    std::vector<std::uint8_t> bytes = read_bytes(path);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    // Checks every byte offset; the bound leaves room for the 46-byte central header plus the
    // name, which also covers the 30-byte local header.
    for (std::size_t at = 0; at + 46 + name.size() <= bytes.size(); ++at) {
        // Local file header with the name right after its 30 fixed bytes: its uncompressed size at
        // +22 is replaced.
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 3 && bytes[at + 3] == 4 &&
            std::memcmp(&bytes[at + 30], name.data(), name.size()) == 0)
            put32(at + 22, size);
        // Central directory header with the name at +46: its uncompressed size at +24 is replaced
        // too, so both headers claim the same size while the compressed data and CRC stay as
        // written.
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2 &&
            std::memcmp(&bytes[at + 46], name.data(), name.size()) == 0)
            put32(at + 24, size);
    }
    // The edited bytes replace the package on disk.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Declares every namespace prefix the test markup uses and leaves a paragraph open for runs;
// kDocumentEnd closes it.
const char kDocumentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body><w:p>";
const char kDocumentEnd[] = "</w:p></w:body></w:document>";

// One run holding an object: its picture through v:imagedata's relationship id and its data
// through o:OLEObject's ProgID and relationship id; an empty image id gives r:id="".
std::string ole_object(const std::string& prog_id, const std::string& ole, const std::string& image) {
    return "<w:r><w:object><v:shape><v:imagedata r:id=\"" + image + "\"/></v:shape><o:OLEObject ProgID=\"" + prog_id +
           "\" r:id=\"" + ole + "\"/></w:object></w:r>";
}

// Builds a relationships part from id and target pairs; ids and targets go in as given, with no
// escaping and no Type attribute.
std::string relationships(const std::vector<std::pair<std::string, std::string>>& targets) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, target] : targets) text += "<Relationship Id=\"" + id + "\" Target=\"" + target + "\"/>";
    return text + "</Relationships>";
}

// An embedded object: a compound file with one stream of that name holding a 28-byte header and the data.
std::string embedded_object(const std::u16string& stream, const std::vector<std::uint8_t>& data) {
    // Entry 0 is the root and entry 1 the one stream, hung below the root by
    // compound_link_children before the file is written.
    std::vector<compound_entry> entries(2);
    entries[0].type = CCompoundFile::kRoot;
    entries[0].name = u"Root Entry";
    entries[1].name = stream;
    entries[1].data.assign(28, 0);
    // A header of 28 zero bytes whose first byte is 28, then the payload.
    entries[1].data[0] = 28;
    entries[1].data.insert(entries[1].data.end(), data.begin(), data.end());
    qv::test::compound_link_children(entries, 0, {1});
    const std::vector<std::uint8_t> file = qv::test::compound_file_write(entries);
    return std::string(file.begin(), file.end());
}

// The MTEF of the first equation object LibreOffice wrote into a committed .doc.
std::vector<std::uint8_t> libreoffice_mtef() {
    CWordImportStatus status;
    CCompoundFile file(std::string(QV_TEST_DATA_DIR "/word/latex3.lo.doc"), &status);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(file.FindStream(u"Equation Native", &data, &size));
    // Drops the 28-byte header so that only the MTEF remains.
    return std::vector<std::uint8_t>(data + 28, data + size);
}

// What one import gave, with the status's error text for the refusal checks.
struct import_result {
    bool imported = false;
    int code = 0;
    std::vector<std::string> files;
    std::vector<std::string> lines;
    std::string error;
};

// Imports the package with output in out and pictures in pictures below the folder and the base
// name eq.
import_result import_package(const std::string& path, const std::string& folder, bool pictures) {
    word_import_request request;
    request.source = path;
    request.output_folder = folder + "/out";
    request.picture_folder = folder + "/pictures";
    request.name = "eq";
    request.save_pictures = pictures;
    CWordImportStatus status(1);
    import_result result;
    result.imported = word_import(request, &status, &result.files);
    result.code = status.code();
    result.error = status.GetErrorText();
    result.lines = status.lines();
    return result;
}

// One plain Office Math zone, x+1.
const char kOfficeMath[] = "<m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath>";

// Order in the document: an object with picture rImg1, an Office Math zone, an Equation.3 object,
// an object whose Contents stream holds the program's own text with picture rImg2, and a bare
// picture of rImg1. The Equation.3 object takes no number, so the rest take 1 to 4: eq_1.tmp with
// eq_1.wmf, eq_2.tmp, eq_3.tmp with picture eq_3, and eq_4.wmf.
TEST(WordDocx, ObjectsPicturesAndOfficeMathComeInDocumentOrderWithTheirNumbers) {
    scratch_folder folder;
    const std::string package = folder.path() + "/objects.docx";
    // The text the program's own object carries; the import must write it out unchanged.
    const std::string own = "\\INFORMATION{}\\CONTENT{\\B{\\C(q)}}";
    write_package(package,
                  {{"word/document.xml", std::string(kDocumentStart) + ole_object("Equation.DSMT4", "rOle1", "rImg1") +
                                             kOfficeMath + ole_object("Equation.3", "rOle2", "rImg1") +
                                             ole_object("Equation.DSMT4", "rOle2", "rImg2") +
                                             "<pic:blipFill><a:blip r:embed=\"rImg1\"/></pic:blipFill>" + kDocumentEnd},
                   {"word/_rels/document.xml.rels", relationships({{"rOle1", "embeddings/oleObject1.bin"},
                                                                   {"rOle2", "embeddings/oleObject2.bin"},
                                                                   {"rImg1", "media/image1.wmf"},
                                                                   {"rImg2", "media/image2.p/../ng"}})},
                   {"word/embeddings/oleObject1.bin", embedded_object(u"Equation Native", libreoffice_mtef())},
                   {"word/embeddings/oleObject2.bin",
                    embedded_object(u"Contents", std::vector<std::uint8_t>(own.begin(), own.end()))},
                   {"word/media/image1.wmf", "picture one"},
                   {"word/media/image2.p/../ng", "picture two"}});
    const import_result result = import_package(package, folder.path(), true);
    ASSERT_TRUE(result.imported) << result.code;
    // The object of another ProgID is not an object at all; the others are numbered in order, pictures included.
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0], folder.path() + "/out/eq_1.tmp");
    EXPECT_EQ(result.files[1], folder.path() + "/out/eq_2.tmp");
    EXPECT_EQ(result.files[2], folder.path() + "/out/eq_3.tmp");
    // second holds the third file, the one made from the own-class Contents stream.
    const std::vector<std::uint8_t> second = read_bytes(result.files[2]);
    EXPECT_EQ(std::string(second.begin(), second.end()), own);
    // The first file, made from the fixture's MTEF, only has to be non-empty.
    EXPECT_NE(read_bytes(result.files[0]).size(), 0u);
    EXPECT_EQ(read_bytes(folder.path() + "/pictures/eq_1.wmf").size(), std::string("picture one").size());
    // The bare picture reuses image1 and takes number 4.
    EXPECT_EQ(read_bytes(folder.path() + "/pictures/eq_4.wmf").size(), std::string("picture one").size());
    // A part name whose text after its last dot is not letters and digits gives no extension: nothing can leave
    // the picture folder.
    EXPECT_TRUE(fs::exists(folder.path() + "/pictures/eq_3"));
    // Exactly three pictures: eq_1.wmf, eq_3 and eq_4.wmf.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() + "/pictures"), fs::directory_iterator()), 3);
}

// Each refusal says which part and why: a part missing, one too large once unpacked (a bomb), XML that is not
// well-formed with its line and column; it said only "Can not unzip" or "XML Parser error".
TEST(WordDocx, PackagesThatCannotBeImportedEndWithTheirCodeAndSayWhichPartAndWhy) {
    // One refused package: its parts, the code expected and the words its error text must start
    // with; the empty default matches any text, since finding an empty string gives 0.
    struct package_case {
        const char* what;
        std::vector<part> parts;
        int code;
        const char* says = "";
    };
    // Relationships that name only rOle1, shared by most cases.
    const std::string rels = relationships({{"rOle1", "embeddings/oleObject1.bin"}});
    // The too-large case pads the document with 33 << 20 = 34603008 blanks, more than the 33554432
    // bytes its message names; the missing-relationship case must fail yet keep the code kNone.
    const std::vector<package_case> cases = {
        {"no document part",
         {{"word/other.xml", "<a/>"}},
         CWordImportStatus::kUnzipFailed,
         "Can not unzip: it has no part word/document.xml"},
        {"document not well-formed",
         {{"word/document.xml", "<w:document>\n<w:body></w:document>"}, {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kXmlParse,
         "XML Parser error: the part word/document.xml: "},
        {"a document part too large once unpacked",
         {{"word/document.xml", std::string(kDocumentStart) + std::string(33u << 20, ' ') + kDocumentEnd},
          {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kUnzipFailed,
         "Can not unzip: the part word/document.xml holds more than 33554432 bytes once unpacked"},
        {"relationships not well-formed",
         {{"word/document.xml", std::string(kDocumentStart) + kDocumentEnd},
          {"word/_rels/document.xml.rels", "<Relationships>\n\n  <Relationship Id=\"a\"></Relationships>"}},
         CWordImportStatus::kXmlParse,
         "XML Parser error: the part word/_rels/document.xml.rels: "},
        {"a DOCTYPE naming an external entity",
         {{"word/document.xml",
           "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
           "<w:document><w:body>&x;</w:body></w:document>"},
          {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kXmlParse},
        {"a DOCTYPE naming an external DTD",
         {{"word/document.xml",
           "<?xml version=\"1.0\"?><!DOCTYPE w:document SYSTEM \"http://127.0.0.1:9/x.dtd\">"
           "<w:document><w:body/></w:document>"},
          {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kXmlParse},
        {"no relationships part",
         {{"word/document.xml", std::string(kDocumentStart) + kDocumentEnd}},
         CWordImportStatus::kUnzipFailed,
         "Can not unzip: it has no part word/_rels/document.xml.rels"},
        {"no objects",
         {{"word/document.xml", std::string(kDocumentStart) + kDocumentEnd}, {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kNoEquation},
        {"an object with neither stream",
         {{"word/document.xml", std::string(kDocumentStart) + ole_object("Equation.DSMT4", "rOle1", "") + kDocumentEnd},
          {"word/_rels/document.xml.rels", rels},
          {"word/embeddings/oleObject1.bin", embedded_object(u"Other", {1, 2, 3})}},
         CWordImportStatus::kNoNativeData},
        {"an object that is not a compound file",
         {{"word/document.xml", std::string(kDocumentStart) + ole_object("Equation.DSMT4", "rOle1", "") + kDocumentEnd},
          {"word/_rels/document.xml.rels", rels},
          {"word/embeddings/oleObject1.bin", std::string(600, 'x')}},
         CWordImportStatus::kNoNativeData},
        {"a missing relationship",
         {{"word/document.xml", std::string(kDocumentStart) + ole_object("Equation.DSMT4", "rOle9", "") + kDocumentEnd},
          {"word/_rels/document.xml.rels", rels}},
         CWordImportStatus::kNone},
    };
    // Each case gets its own folder and package, so no case sees another's output.
    for (const package_case& c : cases) {
        scratch_folder folder;
        const std::string package = folder.path() + "/case.docx";
        write_package(package, c.parts);
        const import_result result = import_package(package, folder.path(), false);
        EXPECT_FALSE(result.imported) << c.what;
        EXPECT_EQ(result.code, c.code) << c.what;
        EXPECT_EQ(result.error.find(c.says), 0u) << c.what << ": " << result.error;
    }
    scratch_folder folder;
    // A package path that does not exist is refused as an unzip failure.
    const import_result missing = import_package(folder.path() + "/none.docx", folder.path(), false);
    EXPECT_EQ(missing.code, CWordImportStatus::kUnzipFailed);
}

// Both entries claim 0xFFFFFFFF unpacked bytes, about 4 GB; the import must still end within five
// seconds and read the Contents text whole from the data actually there.
TEST(WordDocx, AnEntryThatClaims4GBIsReadAsFarAsItsDataGoes) {
    scratch_folder folder;
    const std::string package = folder.path() + "/claims.docx";
    const std::string own = "\\INFORMATION{}\\CONTENT{\\B{\\C(z)}}";
    write_package(package, {{"word/document.xml",
                             std::string(kDocumentStart) + ole_object("Equation.DSMT4", "rOle1", "") + kDocumentEnd},
                            {"word/_rels/document.xml.rels", relationships({{"rOle1", "embeddings/oleObject1.bin"}})},
                            {"word/embeddings/oleObject1.bin",
                             embedded_object(u"Contents", std::vector<std::uint8_t>(own.begin(), own.end()))}});
    // Only the size fields change; the deflated data and the CRC stay as written.
    claim_size(package, "word/embeddings/oleObject1.bin", 0xFFFFFFFFu);
    claim_size(package, "word/document.xml", 0xFFFFFFFFu);
    const auto started = std::chrono::steady_clock::now();
    const import_result result = import_package(package, folder.path(), false);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_TRUE(result.imported) << result.code;
    ASSERT_EQ(result.files.size(), 1u);
    const std::vector<std::uint8_t> text = read_bytes(result.files[0]);
    EXPECT_EQ(std::string(text.begin(), text.end()), own);
}

// Drops spaces, tabs, CR and LF, so MathML compares without regard to layout; blanks inside text
// are dropped as well.
std::string without_blanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
    }
    return out;
}

TEST(WordDocx, TheMathMLRepairsGatherSurplusChildrenIntoRows) {
    // Input MathML and its repaired form: an msup with x, 2 and 3 gets the last two gathered into
    // an mrow, an msubsup with four children gets its middle two, and an mover gathers its
    // children before a closing mo or after its base otherwise.
    const std::pair<const char*, const char*> cases[] = {
        {"<math><msup><mi>x</mi><mn>2</mn><mn>3</mn></msup></math>",
         "<math><msup><mi>x</mi><mrow><mn>2</mn><mn>3</mn></mrow></msup></math>"},
        {"<math><msubsup><mi>x</mi><mi>a</mi><mi>b</mi><mi>c</mi></msubsup></math>",
         "<math><msubsup><mi>x</mi><mrow><mi>a</mi><mi>b</mi></mrow><mi>c</mi></msubsup></math>"},
        {"<math><mover><mi>a</mi><mi>b</mi><mo>\xC2\xAF</mo></mover></math>",
         "<math><mover><mrow><mi>a</mi><mi>b</mi></mrow><mo>\xC2\xAF</mo></mover></math>"},
        {"<math><mover><mi>a</mi><mi>b</mi><mi>c</mi></mover></math>",
         "<math><mover><mi>a</mi><mrow><mi>b</mi><mi>c</mi></mrow></mover></math>"},
        {"<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:mover><mml:mi>a</mml:mi><mml:mi>b</mml:mi>"
         "<mml:mo>\xC2\xAF</mml:mo></mml:mover></mml:math>",
         "<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:mover><mml:mrow><mml:mi>a</mml:mi><mml:mi>b"
         "</mml:mi></mml:mrow><mml:mo>\xC2\xAF</mml:mo></mml:mover></mml:math>"},
        {"<math><munderover><mo>s</mo><mi>a</mi><mi>b</mi><mi>c</mi></munderover></math>",
         "<math><munderover><mo>s</mo><mrow><mi>a</mi><mi>b</mi></mrow><mi>c</mi></munderover></math>"},
        {"<math><msqrt><mi>x</mi></msqrt></math>", "<math><msqrt><mi>x</mi></msqrt></math>"},
        {"<math><msqrt><mi>x</mi><mi>y</mi></msqrt></math>",
         "<math><msqrt><mrow><mi>x</mi><mi>y</mi></mrow></msqrt></math>"},
        {"<math><mi>  &amp;a</mi></math>", "<math><mi>a</mi></math>"},
        {"<math><mrow><mi>sin</mi></mrow><mo>?</mo><mi>x</mi></math>", "<math><mi>x</mi></math>"},
        // A row made in MathML's namespace stays in it (no xmlns="" takes it out).
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><msup><mi>x</mi><mn>2</mn><mn>3</mn></msup></math>",
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><msup><mi>x</mi><mrow><mn>2</mn><mn>3</mn></mrow></msup>"
         "</math>"},
        // What stands between the gathered children (a comment, blanks) goes into the row with them; what stands
        // around the parts a row gathers stays where it was.
        {"<math><msqrt> <mi>x</mi> <!--c--><mi>y</mi> </msqrt></math>",
         "<math><msqrt><mrow><mi>x</mi><!--c--><mi>y</mi></mrow></msqrt></math>"},
        {"<math><msubsup><mi>x</mi><!--a--><mi>a</mi><mi>b</mi><!--c--><mi>c</mi></msubsup></math>",
         "<math><msubsup><mi>x</mi><!--a--><!--c--><mrow><mi>a</mi><mi>b</mi></mrow><mi>c</mi></msubsup></math>"},
        // Text, attribute values and markup characters come out as they went in.
        {"<math><mi title=\"a&quot;&lt;&amp;\">&lt;&amp;&gt;\"</mi><mo>&#x2192;</mo></math>",
         "<math><mi title=\"a&quot;&lt;&amp;\">&lt;&amp;&gt;\"</mi><mo>\xE2\x86\x92</mo></math>"},
    };
    // A fresh context per case; Parse must accept the input and Fixup must give text equal to the
    // expected form once blanks are dropped.
    for (const auto& [input, expected] : cases) {
        CWordImportStatus status;
        mathml_fixup_context context(&status, 0);
        ASSERT_TRUE(context.Parse(input)) << input;
        std::string output;
        ASSERT_TRUE(context.Fixup(output)) << input;
        EXPECT_EQ(without_blanks(output), without_blanks(expected)) << input;
    }
}

TEST(WordDocx, OfficeMathBecomesMathMLThatMeansTheSame) {
    // Cases: a fraction, a sub-superscript whose 12 becomes mn and + becomes mo, a radical with a
    // hidden degree that becomes msqrt, a fence with an empty end character, an n-ary sum with a
    // hidden upper limit that becomes munder, and a plain-style sin kept as one mi while 3.5x
    // splits into mn and mi.
    const std::pair<const char*, const char*> cases[] = {
        {"<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath>",
         "<mfrac><mrow><mi>a</mi></mrow><mrow><mi>b</mi></mrow></mfrac>"},
        {"<m:oMath><m:sSubSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sub><m:r><m:t>12</m:t></m:r></m:sub><m:sup><m:r>"
         "<m:t>+</m:t></m:r></m:sup></m:sSubSup></m:oMath>",
         "<msubsup><mrow><mi>x</mi></mrow><mrow><mn>12</mn></mrow><mrow><mo>+</mo></mrow></msubsup>"},
        {"<m:oMath><m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e><m:r><m:t>2</m:t></m:r></m:e>"
         "</m:rad></m:oMath>",
         "<msqrt><mrow><mn>2</mn></mrow></msqrt>"},
        {"<m:oMath><m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"\"/></m:dPr><m:e><m:r><m:t>y</m:t></m:r>"
         "</m:e></m:d></m:oMath>",
         "<mrow><mo fence=\"true\" stretchy=\"true\">[</mo><mrow><mi>y</mi></mrow></mrow>"},
        {"<m:oMath><m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/><m:limLoc m:val=\"undOvr\"/><m:supHide "
         "m:val=\"1\"/>"
         "</m:naryPr><m:sub><m:r><m:t>i</m:t></m:r></m:sub><m:sup/><m:e><m:r><m:t>a</m:t></m:r></m:e></m:nary></"
         "m:oMath>",
         "<mrow><munder><mo largeop=\"true\">\xE2\x88\x91</mo><mrow><mi>i</mi></mrow></munder><mrow><mi>a</mi></mrow>"
         "</mrow>"},
        {"<m:oMath><m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>sin</m:t></m:r><m:r><m:t>3.5x</m:t></m:r></m:oMath>",
         "<mi>sin</mi><mn>3.5</mn><mi>x</mi>"},
    };
    word_import_request request;
    CWordImportStatus status;
    std::vector<std::string> files;
    // One importer serves every case; OfficeMathToMathML is called on it again and again.
    CWordDocxImporter importer(request, &status, &files);
    for (const auto& [omml, expected] : cases) {
        std::string mathml;
        ASSERT_TRUE(importer.OfficeMathToMathML(omml, mathml)) << omml;
        const std::string body = without_blanks(mathml);
        // The fragment must fill the last row just before </math>, not merely appear somewhere.
        const std::string wanted = without_blanks(std::string("<mrow>") + expected + "</mrow></math>");
        EXPECT_NE(body.find(wanted), std::string::npos) << omml << "\n" << mathml;
    }
}

}  // namespace

namespace {

// The stylesheet recurses per level of a zone and per character of a run: a zone nested deeper than any formula is
// skipped with the log line, and a run longer than any formula's is taken whole, so neither can exhaust the stack.
TEST(WordDocx, DeepZonesAndLongRunsStayWithinTheStylesheetsRecursion) {
    // Four hundred nested delimiter levels around one run, deeper than any formula, so the zone is
    // skipped and logged.
    std::string deep = "<m:oMath>";
    for (int i = 0; i < 400; ++i) deep += "<m:d><m:e>";
    deep += "<m:r><m:t>x</m:t></m:r>";
    for (int i = 0; i < 400; ++i) deep += "</m:e></m:d>";
    deep += "</m:oMath>";
    // One run of 50000 letters, which must be taken whole.
    const std::string long_run = "<m:oMath><m:r><m:t>" + std::string(50000, 'x') + "</m:t></m:r></m:oMath>";
    scratch_folder folder;
    const std::string package = folder.path() + "/deep.docx";
    write_package(package,
                  {{"word/document.xml", std::string(kDocumentStart) + deep + long_run + kOfficeMath + kDocumentEnd},
                   {"word/_rels/document.xml.rels", relationships({})}});
    const import_result result = import_package(package, folder.path(), false);
    ASSERT_TRUE(result.imported) << result.code;
    ASSERT_FALSE(result.files.empty());
    // The zones are deep (1), long run (2) and x+1 (3); a last file eq_3 shows the skipped deep
    // zone still takes its number.
    EXPECT_EQ(result.files.back(), folder.path() + "/out/eq_3.tmp");
    EXPECT_EQ(result.lines.back(), std::string("      ") + kWordLogOfficeMathNotSupported);
    // Files and log lines together must come to four.
    EXPECT_EQ(result.lines.size() + result.files.size(), 4u);
}

}  // namespace

namespace {

// Letters beyond the 16-bit codes (mathematical bold u, fraktur a) go through the stylesheet as themselves.
TEST(WordDocxOfficeMath, LettersBeyondSixteenBitsReachTheMathML) {
    // The two four-byte UTF-8 letters must come out unchanged.
    word_import_request request;
    CWordImportStatus status;
    std::vector<std::string> files;
    CWordDocxImporter importer(request, &status, &files);
    std::string mathml;
    ASSERT_TRUE(importer.OfficeMathToMathML(
        "<m:oMath><m:r><m:t>\xF0\x9D\x90\xAE</m:t></m:r><m:r><m:t>+\xF0\x9D\x94\x9E</m:t></m:r></m:oMath>", mathml))
        << mathml;
    EXPECT_NE(mathml.find("\xF0\x9D\x90\xAE"), std::string::npos) << mathml;
    EXPECT_NE(mathml.find("\xF0\x9D\x94\x9E"), std::string::npos) << mathml;
}

}  // namespace

namespace {

// The zones of a document are made MathML in passes of many: each zone's MathML is the one it gives alone, in
// order, for every zone of the Word fixtures and for zones the pass must treat apart: a zone left empty (nested too
// deeply), letters beyond 16 bits in two zones (one table of stand-ins for the pass), and a zone that holds a
// private-use character beside such a letter, which the stylesheet refuses: the pass is then made zone by zone and
// that zone alone has no MathML.
TEST(WordDocxOfficeMath, ZonesMadeTogetherGiveTheMathMLEachGivesAlone) {
    // Each fixture zone as its text, in document order across the documents.
    std::vector<std::string> zones;
    // The zones again as elements of their documents' trees, for the documents that can give them so (no character
    // from U+E000 up): zones[i] for i in node_zones.
    std::vector<std::unique_ptr<CMlXMLTree>> trees;
    std::vector<CMlXMLElement> elements;
    std::vector<std::size_t> node_zones;
    // The nine committed documents; each gives its Office Math zones as text and, where it can, as
    // elements too.
    for (const char* name : {"latex1.docx", "latex2.docx", "latex3.docx", "latex4.docx", "latex1.lo.docx",
                             "latex2.lo.docx", "latex3.lo.docx", "latex4.lo.docx", "styled_letters.docx"}) {
        std::string document;
        // Unzips the document part with a limit of 1 << 24 = 16777216 bytes.
        ASSERT_TRUE(
            unzip_entry_text(std::string(QV_TEST_DATA_DIR "/word/") + name, "word/document.xml", document, 1 << 24))
            << name;
        std::vector<docx_object> objects;
        CWordImportStatus status;
        ASSERT_TRUE(docx_scan_objects(document, objects, &status)) << name;
        // Only a document with no byte of 0xEE or above is scanned a second time into a tree.
        const bool as_nodes = std::none_of(document.begin(), document.end(),
                                           [](char c) { return static_cast<unsigned char>(c) >= 0xEE; });
        std::vector<docx_object> kept;
        if (as_nodes) {
            trees.push_back(std::make_unique<CMlXMLTree>());
            ASSERT_TRUE(docx_scan_objects(document, *trees.back(), kept, &status)) << name;
            // Both scans must find the same objects, so that the index k lines up between them.
            ASSERT_EQ(kept.size(), objects.size()) << name;
        }
        for (std::size_t k = 0; k < objects.size(); ++k) {
            if (objects[k].kind != docx_object::kOfficeMath) continue;
            if (as_nodes) {
                // A zone scanned as a node carries its element and no text.
                EXPECT_TRUE(kept[k].math_xml.empty());
                // node_zones records which text zone each element matches, for the comparison at
                // the end.
                node_zones.push_back(zones.size());
                elements.push_back(kept[k].math);
            }
            zones.push_back(objects[k].math_xml);
        }
    }
    const std::size_t fixture_zones = zones.size();
    // More than thirty fixture zones are expected.
    ASSERT_GT(fixture_zones, 30u);
    const std::string bold_u = "\xF0\x9D\x90\xAE";
    const std::string fraktur_a = "\xF0\x9D\x94\x9E";
    const std::string private_use = "\xEE\x80\x80";
    const auto run = [](const std::string& text) { return "<m:r><m:t>" + text + "</m:t></m:r>"; };
    // Zones the pass must treat apart: an empty one, two with four-byte letters, and one the
    // stylesheet refuses.
    const std::vector<std::string> apart = {
        "",
        "<m:oMath>" + run(bold_u + "+x") + "</m:oMath>",
        "<m:oMath>" + run("y") + run(fraktur_a + bold_u) + "</m:oMath>",
        "<m:oMath>" + run(private_use + bold_u) + "</m:oMath>",
    };
    word_import_request request;
    CWordImportStatus status;
    std::vector<std::string> files;
    // Runs twice, without and then with the refused zone, which forces the zone-by-zone path.
    for (const bool refused_zone : {false, true}) {
        std::vector<std::string> all = zones;
        for (std::size_t i = 0; i < apart.size(); ++i) {
            // The refused zone, last in apart, joins only on the second run.
            if (i + 1 == apart.size() && !refused_zone) continue;
            // Inserts at (i × 7) modulo the current size; with 40 fixture zones the four land at
            // 0, 7, 14 and 21.
            all.insert(all.begin() + static_cast<std::ptrdiff_t>((i * 7) % all.size()), apart[i]);
        }
        CWordDocxImporter together(request, &status, &files);
        std::vector<std::optional<std::string>> made;
        // One call converts every zone; made[i] is empty for a zone without MathML.
        together.OfficeMathZonesToMathML(all, made);
        ASSERT_EQ(made.size(), all.size());
        // A separate importer gives each zone's MathML alone as the reference.
        CWordDocxImporter alone(request, &status, &files);
        std::size_t with_mathml = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::string one;
            const bool transformed = alone.OfficeMathToMathML(all[i], one);
            // A zone must have MathML in the pass exactly when it has MathML alone.
            ASSERT_EQ(made[i].has_value(), transformed) << all[i];
            if (!transformed) continue;
            ++with_mathml;
            EXPECT_EQ(*made[i], one) << all[i];
        }
        // Every fixture zone and the two with wide letters; neither the empty zone nor the refused one.
        EXPECT_EQ(with_mathml, fixture_zones + 2) << refused_zone;
    }
    // Zones handed to the stylesheet as nodes give what their text gives, a zone left out (null) none.
    ASSERT_GT(elements.size(), 30u);
    // A default, null element goes in at index 5, matched to a new empty text zone added at the
    // end, so that the text alone also gives nothing for it.
    elements.insert(elements.begin() + 5, CMlXMLElement());
    node_zones.insert(node_zones.begin() + 5, zones.size());
    zones.emplace_back();
    CWordDocxImporter as_nodes(request, &status, &files);
    std::vector<std::optional<std::string>> made;
    // This overload takes the elements rather than their text.
    as_nodes.OfficeMathZonesToMathML(elements, made);
    ASSERT_EQ(made.size(), elements.size());
    CWordDocxImporter alone(request, &status, &files);
    for (std::size_t k = 0; k < elements.size(); ++k) {
        std::string one;
        // Each element is checked against the text of the zone it came from.
        const bool transformed = alone.OfficeMathToMathML(zones[node_zones[k]], one);
        ASSERT_EQ(made[k].has_value(), transformed) << zones[node_zones[k]];
        if (transformed) {
            EXPECT_EQ(*made[k], one) << zones[node_zones[k]];
        }
    }
}

}  // namespace
