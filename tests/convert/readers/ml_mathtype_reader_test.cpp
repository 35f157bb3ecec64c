// The MathType reader: its golden cases (tests/data/convert/mtef/reader/*.test: MTEF bytes or a carrier in, the
// converter tree and the QVF content or the refusal out, and the direct import's QVF content or its refusal), the
// equations MathType itself wrote (tests/data/convert/mtef/corpus: compound files with the MathML another converter
// made of each) compared by meaning, and hostile input.
#include "convert/readers/mathtype/ml_mathtype.h"
#include "convert/readers/mathtype/mtef_import.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_mathml_meaning.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/element_table.h"
#include "support/compound_file.h"
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

cml_import_settings_t ReaderSettings() {
    cml_import_settings_t settings;
    settings.platform = 0;
    settings.version = 774;
    return settings;
}

std::string ErrorText() {
    const CMlError& error = CMlError::GetInstance();
    return std::to_string(error.GetCode()) + " " + error.GetMessage();
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void Reset() {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
}

// Bytes written as hexadecimal pairs; blanks and line breaks between them, and "#" comments to the line's end.
Bytes Hex(const std::string& text) {
    Bytes out;
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        int value = -1;
        if (c >= '0' && c <= '9') value = c - '0';
        if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        if (value < 0) continue;
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    return out;
}

std::string Content(const std::string& qvf) {
    const std::size_t at = qvf.find("\\CONTENT");
    return at == std::string::npos ? qvf : qvf.substr(at);
}

// The reader's content under the writers' sample settings (which the writers read), with the reader's colours.
std::string ToWriterQvf(const std::string& read) {
    const auto block = [&](const std::string& keyword) {
        const std::size_t at = read.find(keyword);
        const std::size_t open = read.find('{', at);
        const std::size_t close = read.rfind('}', keyword == "\\CONTENT" ? std::string::npos : read.find("\\CONTENT"));
        return read.substr(open + 1, close - open - 1);
    };
    std::string colours;
    const std::string setting = block("\\SETTING");
    for (std::size_t at = setting.find("\\CLR("); at != std::string::npos; at = setting.find("\\CLR(", at + 1))
        colours += setting.substr(at, setting.find(')', at) + 1 - at);
    return ml_sample_qvf(block("\\CONTENT"), ml_sample_creator(), ml_sample_settings() + colours);
}

// The tree and QVF content of the bytes, or the refusal as "code context".
std::vector<qv::test::golden_output> ReadCase(const Bytes& data) {
    Reset();
    std::vector<qv::test::golden_output> outputs;
    std::string qvf;
    const bool read = cml_mtef_to_qvf(data.data(), data.size(), qvf, ReaderSettings());
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (read) {
        CMlMathType reader(ReaderSettings());
        reader.Read(data.data(), data.size());
        outputs.push_back({"tree", ml_dump_tree(*reader.GetRoot())});
        outputs.push_back({"qvf", Content(qvf)});
    } else {
        outputs.push_back({"error", ErrorText() + "\n"});
    }
    if (!warnings.empty()) outputs.push_back({"warnings", warnings});
    // The direct import of the same MTEF, which the document falls back to: its content, or its refusal.
    Reset();
    CMlMathType extractor(ReaderSettings());
    std::string direct;
    const bool imported = extractor.ExtractMTEF(data.data(), data.size()) &&
                          mtef_import(extractor.GetMtef().data(), extractor.GetMtef().size(), false, direct);
    outputs.push_back({"direct", imported ? Content(direct) : std::string("refused\n")});
    return outputs;
}

// A case's data: an "mtef" section of hexadecimal bytes, or a "text" section taken as it stands.
Bytes CaseData(const qv::test::golden_file& file) {
    if (file.find(true, "mtef") != nullptr) return Hex(file.input("mtef"));
    const std::string& text = file.input("text");
    return Bytes(text.begin(), text.end());
}

// ---------------------------------------------------------------------------------------------------------------
// Golden cases: every record type, every template of both layouts, the four carriers.

TEST(MathTypeReader, EveryGoldenCaseReadsAsItsFileSays) {
    const auto run = qv::test::run_golden_folder(
        fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "reader",
        [](const qv::test::golden_file& file) { return ReadCase(CaseData(file)); },
        qv::test::golden_update_requested());
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    Reset();
}

// The text form decodes four characters into three bytes.
TEST(MathTypeReader, TheTextFormDecodesFourCharactersIntoThreeBytes) {
    struct Case {
        const char* text;
        Bytes mtef;
    };
    const Case cases[] = {
        {"%MathType!MTEF!5!5!+\n%abcd!", {0x40, 0x20, 0x0C}},
        {"%MathType!MTEF!5!5!+\n%b!", {0x01, 0x00, 0x00}},
        // The header's character before and after the word is the terminator.
        {"MathType@MTEF@5@5@+\nabcd@efgh", {0x40, 0x20, 0x0C}},
        // Blanks, "%" and characters outside the alphabet are passed over.
        {"% MathType!MTEF!5!5!+\n% ab\n% c d ! ignored", {0x40, 0x20, 0x0C}},
        // The annotation form on one line: "=" stands for "-", "@" ends the data.
        {"<annotation encoding='MathType-MTEF'>MathType@MTEF@5@5@+=abc=@</annotation>", {0x40, 0x20, 0xFC}},
    };
    for (const Case& c : cases) {
        Reset();
        CMlMathType reader(ReaderSettings());
        const std::string text = c.text;
        ASSERT_TRUE(reader.ExtractMTEF(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) << c.text;
        EXPECT_EQ(reader.GetMtef(), c.mtef) << c.text;
    }
    Reset();
    CMlMathType reader(ReaderSettings());
    const std::string unended = "%MathType!MTEF!5!5!+\n%abcd";
    EXPECT_FALSE(reader.ExtractMTEF(reinterpret_cast<const std::uint8_t*>(unended.data()), unended.size()));
    EXPECT_EQ(ErrorText(), "14 CMlMathType::ReadEncoded the text form ends without its closing '!'");
    Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The equations MathType wrote, compared by meaning with the MathML another converter made of them.

std::map<std::string, std::string> ListedMisses() {
    std::map<std::string, std::string> misses;
    std::ifstream in(QV_TEST_DATA_DIR "/convert/mtef/corpus/misses.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) misses[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return misses;
}

// The meaning, with the code points that name one sign written one way: the n-ary and binary union and
// intersection (a template's operator), the angle and white square brackets of the two blocks, the over and under
// braces of the two blocks.
std::string CorpusMeaning(const std::string& mathml) {
    static const std::pair<std::string, std::string> kSame[] = {
        {"\u22C3", "\u222A"}, {"\u22C2", "\u2229"}, {"\u27E8", "\u3008"}, {"\u27E9", "\u3009"}, {"\u27E6", "\u301A"},
        {"\u27E7", "\u301B"}, {"\u23DE", "\uFE37"}, {"\u23DF", "\uFE38"}, {"\u2329", "\u3008"}, {"\u232A", "\u3009"},
    };
    std::string text = ml_mathml_meaning(mathml);
    for (const auto& [from, to] : kSame)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "corpus" / "input"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MathTypeCorpus, EveryEquationReadsAndMeansWhatTheReferenceMeans) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_EQ(files.size(), 32u);
    const std::map<std::string, std::string> listed = ListedMisses();
    const bool dump = std::getenv("QV_MTEF_MISSES") != nullptr;
    std::vector<std::string> failures;
    std::set<std::string> seen;
    int same = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        seen.insert(name);
        const auto mtef = qv::test::equation_native_mtef(ReadBytes(file));
        ASSERT_TRUE(mtef.has_value()) << name << ": no equation stream";
        Reset();
        std::string qvf;
        if (!cml_mtef_to_qvf(mtef->data(), mtef->size(), qvf, ReaderSettings())) {
            failures.push_back(name + " refused: " + ErrorText());
            continue;
        }
        const MlWriterResult written = ml_write_mathml(ToWriterQvf(qvf), 0, false);
        const std::string ours = CorpusMeaning(written.converted ? written.text : std::string());
        const std::string reference =
            CorpusMeaning(ReadText(file.parent_path().parent_path() / "expected" / (name + ".xml")));
        if (dump)
            std::printf("%s\n  ours:      %s\n  reference: %s\n  warnings: %s\n  writer: %s\n  qvf: %s\n", name.c_str(),
                        ours.c_str(), reference.c_str(), CMlWarning::GetInstance().GetText().c_str(),
                        written.error.c_str(), std::getenv("QV_MTEF_FULL") ? qvf.c_str() : Content(qvf).c_str());
        if (ours == reference) {
            ++same;
            if (listed.count(name) != 0) failures.push_back(name + " now means the same; drop it from misses.txt");
        } else if (listed.count(name) == 0) {
            failures.push_back(name + " differs, not listed\n  ours:      " + ours + "\n  reference: " + reference);
        }
    }
    for (const auto& [name, reason] : listed)
        if (seen.count(name) == 0) failures.push_back("misses.txt lists a file the corpus does not hold: " + name);
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    std::printf("MathType corpus: %zu read, %d of them mean what the reference means\n", files.size(), same);
    Reset();
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Hostile input: every failure is a clean refusal with one of the reader's codes, in bounded time and memory.

// The data of every golden case and every corpus equation.
std::vector<Bytes> KnownData() {
    std::vector<Bytes> data;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "reader"))
        cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    for (const fs::path& path : cases) data.push_back(CaseData(qv::test::golden_file::parse(ReadText(path))));
    for (const fs::path& file : CorpusFiles()) data.push_back(*qv::test::equation_native_mtef(ReadBytes(file)));
    return data;
}

// Reads the data; a refusal must carry a code of the reader and leave the output alone.
void ExpectCleanResult(const Bytes& data, const std::string& what) {
    Reset();
    std::string qvf = "kept";
    if (cml_mtef_to_qvf(data.data(), data.size(), qvf, ReaderSettings())) {
        EXPECT_NE(qvf.find("\\CONTENT"), std::string::npos) << what;
        return;
    }
    const int code = CMlError::GetInstance().GetCode();
    EXPECT_TRUE(code >= CMlMathType::kIllegalData && code <= CMlMathType::kUnsupportedVersion)
        << what << ": " << ErrorText();
    EXPECT_TRUE(qvf == "kept") << what;
}

TEST(MathTypeHostile, EveryRecordTruncatedAtEveryByteIsRefusedCleanly) {
    int refused = 0;
    for (const Bytes& data : KnownData()) {
        for (std::size_t length = 0; length < data.size(); ++length) {
            const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            ExpectCleanResult(cut, "cut at " + std::to_string(length));
            if (CMlError::GetInstance().GetCode() != 0) ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    Reset();
}

// Every byte of the golden cases at the extremes of a signed byte and at the escapes of the layout (counts,
// lengths, nudges, typefaces and selectors all meet these).
TEST(MathTypeHostile, EveryByteAtTheSignedExtremesIsReadOrRefusedCleanly) {
    std::vector<Bytes> all = KnownData();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Bytes& data = all[k];
        if (data.size() > 600) continue;
        for (std::size_t at = 0; at < data.size(); ++at) {
            for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
                Bytes changed = data;
                changed[at] = value;
                ExpectCleanResult(changed, "case " + std::to_string(k) + " byte " + std::to_string(at));
            }
        }
    }
    Reset();
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes Version5(const Bytes& body) {
    Bytes data = Hex("05 01 00 06 09 44534D543600 01");
    data.insert(data.end(), body.begin(), body.end());
    return data;
}

Bytes Repeat(const Bytes& unit, std::size_t count) {
    Bytes out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

TEST(MathTypeHostile, NestingAHundredThousandDeepIsRefused) {
    constexpr std::size_t kDepth = 100000;
    struct Case {
        const char* what;
        Bytes opening;
    };
    const Case cases[] = {
        {"lines", Hex("01 00")},        {"fractions", Hex("03 00 0B 00 00 01 00")},
        {"piles", Hex("04 00 01 01")},  {"matrices", Hex("05 00 00 00 00 01 01 00 00")},
        {"version 3 lines", Hex("01")},
    };
    for (const Case& c : cases) {
        Bytes data = std::string(c.what).rfind("version 3", 0) == 0 ? Hex("03 00 01 03 00") : Version5({});
        const Bytes nested = Repeat(c.opening, kDepth);
        data.insert(data.end(), nested.begin(), nested.end());
        Reset();
        std::string qvf;
        EXPECT_FALSE(cml_mtef_to_qvf(data.data(), data.size(), qvf, ReaderSettings())) << c.what;
        EXPECT_EQ(CMlError::GetInstance().GetCode(), CMlMathType::kIllegalFormat) << c.what;
        EXPECT_NE(CMlError::GetInstance().GetMessage().find("nesting deeper than 256"), std::string::npos)
            << c.what << ": " << ErrorText();
    }
    Reset();
}

// Data of one byte repeated, after a header of either layout: every byte value as every record kind with every
// option. Nested matrices of 229 x 229 cells (the byte 0xE5) made thousands of cells for every byte read, before
// their cells were read: 1,134 such bytes took seconds. Both readers now read every such input in linear time.
TEST(MathTypeHostile, RepeatedBytesAreReadInLinearTime) {
    const auto started = std::chrono::steady_clock::now();
    for (const Bytes& header : {Hex("03 00 01 03 00"), Hex("05 01 00 06 09 00 01")}) {
        for (std::size_t size : {1134u, 4096u}) {
            for (int value = 0; value < 256; ++value) {
                const Bytes data = header + Repeat(Bytes{static_cast<std::uint8_t>(value)}, size);
                ExpectCleanResult(data, "byte " + std::to_string(value) + " x " + std::to_string(size));
                std::string out;
                mtef_import(data.data(), data.size(), false, out);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 10.0);
    // A matrix that claims more cells than the data has bytes is refused before its cells are made.
    const Bytes matrices = Hex("03 00 01 03 00") + Repeat(Hex("E5"), 1129);
    Reset();
    std::string qvf;
    EXPECT_FALSE(cml_mtef_to_qvf(matrices.data(), matrices.size(), qvf, ReaderSettings()));
    EXPECT_EQ(ErrorText(),
              "15 CMlMathType::Read_v5_matrix more cells than the data holds: MATRIX record at byte 5 of the MTEF, in "
              "bare MathType data of 1134 bytes");
    Reset();
}

TEST(MathTypeHostile, LengthsAndCountsPastTheEndAreRefused) {
    struct Case {
        const char* what;
        Bytes data;
        int code;
    };
    const Case cases[] = {
        // A future record whose escaped length runs past the data.
        {"future record", Version5(Hex("01 00 64 FF FF FF 02 00 83 78 00")), CMlMathType::kIllegalFormat},
        // A 255 x 255 matrix with the data ending after its head.
        {"matrix of 255 x 255", Version5(Hex("01 00 05 00 00 00 00 FF FF") + Repeat(Hex("00"), 128)),
         CMlMathType::kIllegalFormat},
        // A tab-stop count of 127 stops with three bytes of data.
        {"ruler", Version5(Hex("01 02 7F 01 02 03")), CMlMathType::kIllegalFormat},
        // A font name longer than any font has.
        {"font name", Version5(Hex("11 00") + Repeat(Hex("41"), 5000) + Hex("00 01 00 02 00 83 78 00 00 00")),
         CMlMathType::kIllegalFormat},
        // A text form that never ends.
        {"text form",
         [] {
             const std::string text = "%MathType!MTEF!5!5!+\n%" + std::string(10000, 'a');
             return Bytes(text.begin(), text.end());
         }(),
         CMlMathType::kCannotExtract},
    };
    for (const Case& c : cases) {
        Reset();
        std::string qvf = "kept";
        EXPECT_FALSE(cml_mtef_to_qvf(c.data.data(), c.data.size(), qvf, ReaderSettings())) << c.what;
        EXPECT_EQ(CMlError::GetInstance().GetCode(), c.code) << c.what << ": " << ErrorText();
        EXPECT_TRUE(qvf == "kept") << c.what;
    }
    Reset();
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The direct import, the document's fallback: the same equations as the MathType reader, and hostile input.

// QVF text as the editor takes it in: read by its QVF reader and written again (empty when it refuses it).
std::string TakenIn(const std::string& qvf) {
    qv_layout_register_elements();
    ceqn_import_mgr reader;
    mybufferinputstream in(qvf.data(), static_cast<std::uint32_t>(qvf.size()));
    ceq* root = reader.read(&in, 0);
    if (root == nullptr) return {};
    ceqn eqn;
    reader.apply_settings(eqn, true);
    eqn.set_root(root);
    mystring written;
    ceqn_export_mgr::write_equation(&eqn, &written);
    return std::string(written.data() != nullptr ? written.data() : "", written.length());
}

std::string DirectImport(const Bytes& data) {
    std::string qvf;
    return mtef_import(data.data(), data.size(), false, qvf) ? qvf : std::string();
}

TEST(MtefDirectImport, TheCorpusReadsAndMeansWhatTheMathTypeReaderReads) {
    const std::map<std::string, std::string> listed = [] {
        std::map<std::string, std::string> misses;
        std::ifstream in(QV_TEST_DATA_DIR "/convert/mtef/corpus/direct_differences.txt", std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos)
                misses[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
        return misses;
    }();
    const bool dump = std::getenv("QV_MTEF_MISSES") != nullptr;
    int same = 0;
    for (const fs::path& file : CorpusFiles()) {
        const std::string name = file.stem().string();
        const Bytes mtef = *qv::test::equation_native_mtef(ReadBytes(file));
        const std::string direct = DirectImport(mtef);
        Reset();
        std::string tree;
        ASSERT_TRUE(cml_mtef_to_qvf(mtef.data(), mtef.size(), tree, ReaderSettings())) << name;
        // The document reads the direct import's text with the editor's QVF reader.
        const std::string taken = direct.empty() ? std::string() : TakenIn(direct);
        const MlWriterResult from_direct = ml_write_mathml(taken.empty() ? taken : ToWriterQvf(taken), 0, false);
        const MlWriterResult from_tree = ml_write_mathml(ToWriterQvf(tree), 0, false);
        const std::string a = CorpusMeaning(from_direct.converted ? from_direct.text : "");
        const std::string b = CorpusMeaning(from_tree.converted ? from_tree.text : "");
        if (dump)
            std::printf("%s\n  direct: %s\n  tree:   %s\n  %s %s\n", name.c_str(), a.c_str(), b.c_str(),
                        from_direct.error.c_str(), direct.empty() ? "refused" : Content(direct).c_str());
        // What the document opens: each reader's text as the editor takes it in. These agree for every
        // equation, listed or not (the list names differences of the readers' own texts).
        const std::string tree_taken = TakenIn(tree);
        const MlWriterResult from_tree_taken = ml_write_mathml(ToWriterQvf(tree_taken), 0, false);
        EXPECT_FALSE(taken.empty()) << name << ": the direct import's text is not taken in";
        EXPECT_EQ(a, CorpusMeaning(from_tree_taken.converted ? from_tree_taken.text : ""))
            << name << ": the document opens another equation through the direct import";
        if (!taken.empty() && a == b) {
            ++same;
            EXPECT_EQ(listed.count(name), 0u) << name << " now agrees; drop it from direct_differences.txt";
        } else {
            EXPECT_EQ(listed.count(name), 1u) << name << " differs, not listed\n  direct: " << a << "\n  tree:   " << b;
        }
    }
    std::printf("direct import: %d of 32 agree with the MathType reader\n", same);
    Reset();
}

// The version 1-4 golden cases mean the same through both readers, but for those listed with the reason.
TEST(MtefDirectImport, TheVersion3CasesMeanWhatTheMathTypeReaderReads) {
    const std::map<std::string, std::string> differ = {
        {"v3_direct_empty",
         "the MathType reader refuses an equation of nothing, the direct import writes an empty box"},
        {"v3_direct_unmapped_expanding_character",
         "the direct import refuses a fence character it has no stretchy symbol for, the MathType reader leaves the "
         "fence as its template names it"},
        {"v3_direct_embellishments",
         "embellishment 12 is an arrow over in the MathType reader, nothing in the direct "
         "import"},
        {"v3_direct_characters",
         "the extra-symbol typeface: the direct import takes the symbol map for it, the "
         "MathType reader knows no symbol at 0xA5 there"},
    };
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "reader")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("v3_", 0) != 0) continue;
        const Bytes data = CaseData(qv::test::golden_file::parse(ReadText(entry.path())));
        Reset();
        std::string tree;
        const bool by_tree = cml_mtef_to_qvf(data.data(), data.size(), tree, ReaderSettings());
        const std::string direct = DirectImport(data);
        const auto meaning = [](const std::string& qvf) {
            const MlWriterResult written = ml_write_mathml(ToWriterQvf(qvf), 0, false);
            return CorpusMeaning(written.converted ? written.text : "");
        };
        const bool same = by_tree == !direct.empty() && (!by_tree || meaning(tree) == meaning(TakenIn(direct)));
        if (differ.count(name) != 0) {
            seen.insert(name);
            EXPECT_FALSE(same) << name << " now means the same through both readers: drop it from the list";
        } else {
            EXPECT_TRUE(same) << name << "\n  tree:   " << (by_tree ? meaning(tree) : "refused")
                              << "\n  direct: " << (direct.empty() ? "refused" : meaning(TakenIn(direct)));
        }
    }
    EXPECT_EQ(seen.size(), differ.size());
    Reset();
}

// What the direct import writes for any golden case or corpus equation is QVF text the editor reads.
TEST(MtefDirectImport, EveryTextItWritesIsTakenInByTheEditor) {
    int imported = 0;
    for (const Bytes& data : KnownData()) {
        Reset();
        CMlMathType extractor(ReaderSettings());
        std::string direct;
        if (!extractor.ExtractMTEF(data.data(), data.size()) ||
            !mtef_import(extractor.GetMtef().data(), extractor.GetMtef().size(), false, direct))
            continue;
        ++imported;
        EXPECT_FALSE(TakenIn(direct).empty()) << Content(direct);
    }
    EXPECT_GT(imported, 60);
    Reset();
}

TEST(MtefDirectImport, HostileInputFailsCleanly) {
    for (const Bytes& data : KnownData()) {
        for (std::size_t length = 0; length < data.size(); ++length) {
            std::string out = "before";
            const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            if (!mtef_import(cut.data(), cut.size(), false, out)) {
                EXPECT_TRUE(out.empty());
            }
        }
    }
    const Bytes deep = Version5(Repeat(Hex("01 00"), 100000));
    std::string out;
    EXPECT_FALSE(mtef_import(deep.data(), deep.size(), false, out));
    // A first byte that names no version is a failure, not an empty equation.
    const Bytes unknown = Hex("07 01 00 06 09 00 01 00");
    EXPECT_FALSE(mtef_import(unknown.data(), unknown.size(), false, out));
    // A template whose variation has no form fails the import (parentheses with neither fence).
    const Bytes no_form = Version5(Hex("01 00 03 00 01 00 00 01 00 02 00 83 78 00 00 00 00 00"));
    EXPECT_FALSE(mtef_import(no_form.data(), no_form.size(), false, out));
    // A matrix larger than the 32 x 32 grid fails the import.
    const Bytes wide =
        Version5(Hex("01 00 05 00 00 00 00 01 21 00") + Repeat(Hex("00"), 10) + Repeat(Hex("01 00 00"), 33));
    EXPECT_FALSE(mtef_import(wide.data(), wide.size(), false, out));
    // A dimension of the equation preferences longer than 64 digits fails the import.
    const Bytes long_dimension = Version5(Hex("12 00 01 21") + Repeat(Hex("11"), 40) + Hex("F0 00 00 01 00 00"));
    EXPECT_FALSE(mtef_import(long_dimension.data(), long_dimension.size(), false, out));
    const Bytes short_dimension = Version5(Hex("12 00 01 21 11 F0 00 00 01 00 02 00 83 78 00 00 00"));
    EXPECT_TRUE(mtef_import(short_dimension.data(), short_dimension.size(), false, out));
    // A font name longer than the name buffer fails the import.
    const Bytes long_name = Version5(Hex("11 00") + Repeat(Hex("41"), 3000) + Hex("00 01 00 00 00"));
    EXPECT_FALSE(mtef_import(long_name.data(), long_name.size(), false, out));
}

TEST(MtefDirectImport, TextFormEpsExtractionAndTheFixedBlocks) {
    // A single "!" stays unmapped: 33 names no version, so the import fails (an empty equation is no success).
    EXPECT_EQ(mtef_decode_text("!"), (Bytes{33, 0, 0}));
    EXPECT_EQ(mtef_decode_text("abcd"), (Bytes{0x40, 0x20, 0x0C, 0, 0, 0}));
    std::string text;
    EXPECT_TRUE(mtef_extract_from_eps("%!PS\n%MathType!MTEF!5!5!+\n%abc\n%de!\n%fgh\n", text));
    EXPECT_EQ(text, "abcde!");
    text.clear();
    EXPECT_TRUE(mtef_extract_from_eps("%MTEF!\nnot a comment\n%abc!\n", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(mtef_extract_from_eps("%!PS\n%%BoundingBox: 0 0 1 1\n", text));
    std::string sign = "kept";
    EXPECT_FALSE(mtef_write_integral_sign("", 4, false, false, sign));
    EXPECT_EQ(sign, "kept");
    EXPECT_TRUE(mtef_write_integral_sign("\\S[,,1,,,,,,](423)", 2, true, true, sign));
    EXPECT_EQ(sign, "\\V[,,1,,,,,,](2,2)");
    std::array<std::optional<long long>, 9> level;
    level[2] = 3;
    EXPECT_EQ(mtef_write_attributes(level), "[,,3,,,,,,]");
    EXPECT_EQ(mtef_write_settings({}).find("\\FONT("), std::string::npos);
}

}  // namespace
