// The MathML reader: its golden cases (tests/data/convert/mathml/reader/*.test: MathML in, the converter tree or
// the refusal out), the preparation of the text, the entries and the annotations, MathML our writer made read
// back to the same equation, and MathML another program wrote (KaTeX's output for its own test formulas).
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/element_table.h"
#include "support/environment.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

cml_import_settings_t ReaderSettings(int math_index = 1, int ignore_dtd_path = 1, const char* dtd_path = "") {
    cml_import_settings_t settings;
    settings.platform = 0;
    settings.version = 774;
    settings.ignore_dtd_path = static_cast<std::int16_t>(ignore_dtd_path);
    std::snprintf(settings.dtd_path, sizeof settings.dtd_path, "%s", dtd_path);
    settings.math_index = static_cast<std::int16_t>(math_index);
    return settings;
}

std::string ErrorText() {
    const CMlError& error = CMlError::GetInstance();
    return std::to_string(error.GetCode()) + " " + error.GetMessage();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether QVF text a converter made is taken in by the editor's QVF reader, and written as text that reads
// back to the same text; the reason when not.
std::string TakenIn(const std::string& qvf) {
    qv_layout_register_elements();
    // Both writes stamp the same date: with the clock's, a second passing between them changed the text.
    const qv::test::scoped_fixed_date fixed_date;
    auto rewrite = [](const std::string& text, std::string& out) {
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* root = reader.read(&in, 0);
        if (root == nullptr) {
            out = "failure " + std::to_string(reader.failure) + " " + reader.failure_reason;
            return false;
        }
        ceqn eqn;
        reader.apply_settings(eqn, true);
        eqn.set_root(root);
        mystring written;
        ceqn_export_mgr::write_equation(&eqn, &written);
        out.assign(written.data() != nullptr ? written.data() : "", written.length());
        return true;
    };
    std::string first, second;
    if (!rewrite(qvf, first)) return "not taken in: " + first;
    if (!rewrite(first, second)) return "written as text that does not read: " + second;
    return first == second ? "" : "reads back changed";
}

class MathMLReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    // The tree of the math element, or the refusal as "code context".
    static std::string Read(const std::string& mathml, const cml_import_settings_t& settings = ReaderSettings()) {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
        CMlMathML reader(settings);
        if (!reader.ReadMathML(mathml)) return "refused: " + ErrorText();
        return ml_dump_tree(*reader.GetRoot());
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Golden cases: every element and attribute group, the prefixed forms and the refusals.

TEST_F(MathMLReaderTest, EveryGoldenCaseReadsAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        fs::path(QV_TEST_DATA_DIR) / "convert" / "mathml" / "reader",
        [](const qv::test::golden_file& file) {
            CMlError::GetInstance().Reset();
            CMlWarning::GetInstance().Clear();
            std::vector<qv::test::golden_output> outputs;
            std::string qvf;
            const bool read = cml_mathml_to_qvf(file.input("mathml"), qvf, ReaderSettings());
            const std::string warnings = CMlWarning::GetInstance().GetText();
            if (read) {
                // The tree the QVF text came from, read once more.
                CMlMathML reader(ReaderSettings());
                reader.ReadMathML(file.input("mathml"));
                outputs.push_back({"tree", ml_dump_tree(*reader.GetRoot())});
            } else {
                outputs.push_back({"error", ErrorText() + "\n"});
            }
            if (!warnings.empty()) outputs.push_back({"warnings", warnings});
            return outputs;
        },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
}

// The red "?" that stands for an operator the equation has no sign for carries its colour into the QVF text, where
// the settings define that colour as red: the tree alone holding it left the sign black in the editor.
TEST_F(MathMLReaderTest, TheSubstituteSignIsRedInTheEquationText) {
    std::string qvf;
    ASSERT_TRUE(cml_mathml_to_qvf("<math><apply><notin/><ci>x</ci><ci>S</ci></apply></math>", qvf, ReaderSettings()));
    const std::size_t sign = qvf.find("](?)");
    ASSERT_NE(sign, std::string::npos) << qvf;
    const std::size_t list = qvf.rfind('[', sign);
    // The attribute list's ninth position is the colour index.
    std::vector<std::string> positions(1);
    for (std::size_t i = list + 1; i < sign; ++i) {
        if (qvf[i] == ',')
            positions.emplace_back();
        else
            positions.back() += qvf[i];
    }
    ASSERT_GE(positions.size(), 9u) << qvf.substr(list, sign - list + 4);
    const std::string index = positions[8];
    ASSERT_FALSE(index.empty()) << "the sign names no colour: " << qvf.substr(list, sign - list + 4);
    // Red in either form of the colour table: 16-bit channels, or channels from 0 to 1.
    const bool red =
        qvf.find("\\CLR(" + index + ",Color " + index + ",1,1,65535,0,0,") != std::string::npos ||
        qvf.find("\\COLOR(" + index + ",Color " + index + ",1.000000,0.000000,0.000000") != std::string::npos;
    EXPECT_TRUE(red) << qvf;
}

// ---------------------------------------------------------------------------------------------------------------
// The text before parsing

// The DOCTYPE put in front of a text takes a line of its own, which the parser's error places leave out; one put
// in place of the text's own takes none.
TEST_F(MathMLReaderTest, CleanUpPutsTheEntitySetFirstAndTurnsLaterDeclarationsIntoComments) {
    struct Case {
        const char* name;
        int ignore_dtd_path;
        const char* dtd_path;
        std::string in;
        std::string out;
        std::size_t lines_put_before;
    };
    const std::string doctype = "<!DOCTYPE math SYSTEM \"mathml.dtd\">";
    const std::string line = doctype + "\n";
    const std::vector<Case> cases = {
        {"declaration without DOCTYPE", 1, "", "<?xml version=\"1.0\"?><math/>", line + "<!-- xml removed  --><math/>",
         1},
        {"declaration before own DOCTYPE", 1, "", "<?xml version=\"1.0\"?><!DOCTYPE math PUBLIC \"a\" \"b\">\n<math/>",
         "<?xml version=\"1.0\"?>" + doctype + "\n<math/>", 0},
        {"own DOCTYPE kept", 0, "", "<!DOCTYPE math SYSTEM \"x.dtd\"><math/>",
         "<!DOCTYPE math SYSTEM \"x.dtd\"><math/>", 0},
        {"stylesheet removed", 1, "", "<?xml-stylesheet href=\"a\"?><math/>",
         line + "<!-- xml-stylesheet removed  --><math/>", 1},
        {"stylesheet after DOCTYPE kept by setting", 0, "", "<!DOCTYPE math><?xml-stylesheet href=\"a\"?><math/>",
         "<!DOCTYPE math><!-- xml removed  --><math/>", 0},
        {"folder gets separator", 1, "C:\\dtd", "<math/>", "<!DOCTYPE math SYSTEM \"C:\\dtd\\mathml.dtd\">\n<math/>",
         1},
        {"folder with separator", 1, "C:\\dtd\\", "<math/>", "<!DOCTYPE math SYSTEM \"C:\\dtd\\mathml.dtd\">\n<math/>",
         1},
        {"full name used", 1, "C:\\x\\MATHML.DTD", "<math/>", "<!DOCTYPE math SYSTEM \"C:\\x\\MATHML.DTD\">\n<math/>",
         1},
        {"lower-case name is a folder", 1, "C:\\mathml.dtd", "<math/>",
         "<!DOCTYPE math SYSTEM \"C:\\mathml.dtd\\mathml.dtd\">\n<math/>", 1},
        {"unclosed instruction left", 1, "", "<math/><?xml", line + "<math/><?xml", 1},
    };
    for (const Case& c : cases) {
        CMlMathML reader(ReaderSettings(1, c.ignore_dtd_path, c.dtd_path));
        std::string text = c.in;
        std::size_t lines_put_before = 99;
        EXPECT_TRUE(reader.CleanUp(text, "ReadMathML", lines_put_before)) << c.name;
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_EQ(lines_put_before, c.lines_put_before) << c.name;
    }
}

// Text the parser refuses is refused with the parser's finding and its place in the text as it came: the
// DOCTYPE the reader puts in front does not count as a line.
TEST_F(MathMLReaderTest, TextThatIsNotXmlIsRefusedWithThePlaceOfTheFault) {
    const struct {
        const char* text;
        const char* finding;
        const char* place;
    } cases[] = {
        {"<math><mi>x</mo></math>", "expected end of tag 'mi'", "at line 1, column 14"},
        {"<math>\n<mrow><mi>x</mi>\n<mo>+</mo><mn>1", "input ended before all started tags were ended",
         "at line 3, column 16"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE math PUBLIC \"a\" \"b\">\n<math>\n<mi>x</mo></math>",
         "expected end of tag 'mi'", "at line 4, column 8"},
    };
    for (const auto& c : cases) {
        const std::string refused = Read(c.text);
        EXPECT_EQ(refused.rfind("refused: 2 CMlXMLDocument::CreateByXML XML Exception: ", 0), 0u) << refused;
        EXPECT_NE(refused.find(c.finding), std::string::npos) << refused;
        EXPECT_NE(refused.find(c.place), std::string::npos) << refused;
    }
}

TEST_F(MathMLReaderTest, ADoctypeThatDoesNotEndIsRefusedByEveryEntry) {
    const std::string text = "<math><mi>x</mi></math><!DOCTYPE math";
    EXPECT_EQ(Read(text), "refused: 5 CMlMathML::ReadMathML");
    std::string qvf = "kept";
    EXPECT_FALSE(cml_mathml_to_qvf(text, qvf, ReaderSettings()));
    EXPECT_EQ(qvf, "kept");
    std::string comment, native, tex;
    EXPECT_FALSE(cml_mathml_get_qvf_data(text, ReaderSettings(), comment, native, tex));
    EXPECT_EQ(ErrorText(), "5 CMlMathML::GetQvfData");
    std::int16_t count = -1;
    EXPECT_FALSE(cml_mathml_file_to_qvf(text, ReaderSettings(), count));
}

// ---------------------------------------------------------------------------------------------------------------
// Entries

TEST_F(MathMLReaderTest, CountsAndPicksMathElementsButNotOneInsideAnother) {
    const std::string text =
        "<html><p><math><mi>a</mi><math><mi>z</mi></math></math></p>"
        "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>b</m:mi></m:math></html>";
    std::int16_t count = 0;
    EXPECT_TRUE(cml_mathml_file_to_qvf(text, ReaderSettings(), count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(cml_mathml_file_to_qvf("<p>no math</p>", ReaderSettings(), count));
    EXPECT_EQ(count, 0);
    EXPECT_NE(Read(text, ReaderSettings(2)).find("\"b\""), std::string::npos);
    EXPECT_EQ(Read(text, ReaderSettings(3)), "refused: 5 CMlMathML::ReadMathML");
}

TEST_F(MathMLReaderTest, PrefixedFormsReadLikeThePlainForm) {
    const std::string plain = Read("<math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>");
    EXPECT_EQ(Read("<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:mfrac><mml:mi>a</mml:mi>"
                   "<mml:mn>2</mml:mn></mml:mfrac></mml:math>"),
              plain);
    EXPECT_EQ(Read("<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mfrac><m:mi>a</m:mi>"
                   "<m:mn>2</m:mn></m:mfrac></m:math>"),
              plain);
}

TEST_F(MathMLReaderTest, AnnotationsAndTheCommentBeforeTheMathElement) {
    const std::string text =
        "<!--made by us--><math><semantics><mi>x</mi>"
        "<annotation encoding=\"quorvelix\">wrong case</annotation>"
        "<annotation encoding=\"Quorvelix\">QVF TEXT</annotation>"
        "<annotation encoding=\"TeX\">x</annotation></semantics></math>";
    std::string comment, native, tex;
    ASSERT_TRUE(cml_mathml_get_qvf_data(text, ReaderSettings(), comment, native, tex));
    EXPECT_EQ(comment, "made by us");
    EXPECT_EQ(native, "QVF TEXT");
    EXPECT_EQ(tex, "x");

    // A declaration turned into a comment stands right before the math element.
    ASSERT_TRUE(cml_mathml_get_qvf_data("<?xml version=\"1.0\"?><math><mi>x</mi></math>", ReaderSettings(), comment,
                                        native, tex));
    EXPECT_EQ(comment, " xml removed  ");
    EXPECT_EQ(native, "");
    // A line break between a comment and the math element inside a parent is a node of its own.
    ASSERT_TRUE(
        cml_mathml_get_qvf_data("<p><!--c-->\n<math><mi>x</mi></math></p>", ReaderSettings(), comment, native, tex));
    EXPECT_EQ(comment, "");
}

TEST_F(MathMLReaderTest, BadInputIsRefusedWithAReasonAndLeavesTheOutputAlone) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the start of "code context"
    };
    std::string deep;
    for (int i = 0; i < CMlMathML::kMaxReadDepth + 5; ++i) deep += "<mrow>";
    deep += "<mi>x</mi>";
    for (int i = 0; i < CMlMathML::kMaxReadDepth + 5; ++i) deep += "</mrow>";
    // Each sign of a row of sums is the body of the one before it: the row nests as deep as it is long.
    std::string signs;
    for (int i = 0; i < CMlMathML::kMaxReadDepth + 5; ++i) signs += "<mo>&#x2211;</mo>";
    // One character more than one equation holds, in non-ASCII text (a node each) and in ASCII text.
    std::string alphas;
    for (std::size_t i = 0; i <= CMlMathML::kMaxItems; ++i) alphas += "\xCE\xB1";
    // Content markup: applies as arguments of applies, past the reader's depth and far past the parser's.
    const auto nested_applies = [](int levels) {
        std::string text = "<math>";
        for (int i = 0; i < levels; ++i) text += "<apply><plus/><ci>a</ci>";
        text += "<ci>b</ci>";
        for (int i = 0; i < levels; ++i) text += "</apply>";
        return text + "</math>";
    };
    const std::vector<Case> cases = {
        {"content nesting too deep", nested_applies(CMlMathML::kMaxReadDepth + 5), "5 CMlMathML::ReadElement"},
        {"content nested 100,000 levels", nested_applies(100000), "2 CMlXMLDocument::CreateByXML"},
        {"not well-formed", "<math><mi>x</mo></math>", "2 CMlXMLDocument::CreateByXML"},
        {"no math element", "<p>text</p>", "5 CMlMathML::ReadMathML"},
        {"undeclared entity", "<math><mi>&nosuchentity;</mi></math>", "2 CMlXMLDocument::CreateByXML"},
        {"internal subset with an entity bomb (setting off)",
         "<!DOCTYPE math [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><math><mi>&b;</mi></math>",
         "2 CMlXMLDocument::CreateByXML"},
        {"external entity", "<!DOCTYPE math [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><math><mi>&e;</mi></math>",
         "2 CMlXMLDocument::CreateByXML"},
        {"fraction of one child", "<math><mfrac><mi>a</mi></mfrac></math>", "5 CMlMathML::ReadChildNode"},
        {"script without base", "<math><msup/></math>", "5 CMlMathML::ReadChildNode"},
        {"nesting too deep", "<math>" + deep + "</math>", "5 CMlMathML::ReadElement"},
        {"sums in a row nesting too deep", "<math>" + signs + "<mi>x</mi></math>", "5 CMlMathML::ReadElement"},
        {"more characters than one equation holds", "<math><mi>" + alphas + "</mi></math>",
         "5 CMlMathML::CountItems more than 1048576 elements and characters"},
        {"more letters than one equation holds",
         "<math><mi>" + std::string(CMlMathML::kMaxItems + 1, 'x') + "</mi></math>", "5 CMlMathML::CountItems"},
        {"empty equation", "<math><mrow/></math>", "0 "},
        {"fence of two unknown brackets", "<math><mfenced open=\"x\" close=\"y\"><mi>a</mi></mfenced></math>",
         "5 CMlMathML::CreateFence"},
    };
    for (const Case& c : cases) {
        const cml_import_settings_t settings = ReaderSettings(1, c.name[0] == 'i' ? 0 : 1);
        std::string qvf = "kept";
        EXPECT_FALSE(cml_mathml_to_qvf(c.text, qvf, settings)) << c.name;
        EXPECT_EQ(qvf, "kept") << c.name;
        EXPECT_EQ(ErrorText().substr(0, c.error.size()), c.error) << c.name << ": " << ErrorText();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Style attributes

TEST_F(MathMLReaderTest, ColoursAndSizesReadAsTheAttributesSay) {
    EXPECT_EQ(CMlMathML::ParseColor("#ff0000"), 0xFF0000);
    EXPECT_EQ(CMlMathML::ParseColor("red"), 0xFF0000);
    EXPECT_EQ(CMlMathML::ParseColor("Red"), 0);
    EXPECT_EQ(CMlMathML::ParseColor("#00A0b0"), 0x00A0B0);
    EXPECT_EQ(CMlMathML::ParseColor("teal"), 0x008080);
    CMlAttribute attribute;
    attribute.size = 12;
    attribute.size_unit = "pt";
    CMlMathML::ReadSizeValue("150%", attribute);
    EXPECT_EQ(attribute.size, 18);
    EXPECT_EQ(attribute.size_unit, "pt");
    CMlMathML::ReadSizeValue("2em", attribute);
    EXPECT_EQ(attribute.size, 2);
    EXPECT_EQ(attribute.size_unit, "em");
    CMlMathML::ReadSizeValue("big", attribute);
    EXPECT_EQ(attribute.size, 0);
    EXPECT_EQ(attribute.size_unit, "big");
}

// ---------------------------------------------------------------------------------------------------------------
// Round trip: MathML our writer made reads back to the same equation.

// The content of QVF text (the information and settings blocks are the reader's own: markup carries neither),
// without line breaks and blanks between commands.
std::string Content(const std::string& qvf) {
    std::string text;
    const std::size_t content = qvf.find("\\CONTENT");
    for (std::size_t i = content == std::string::npos ? 0 : content; i < qvf.size(); ++i) {
        if (qvf[i] != '\n' && qvf[i] != '\r' && qvf[i] != ' ') text += qvf[i];
    }
    return text;
}

// The structure of an equation: its content without formatting lists ("[...]").
std::string Structure(const std::string& qvf) {
    std::string text;
    int depth = 0;
    for (const char c : Content(qvf)) {
        if (c == '[') ++depth;
        if (depth == 0) text += c;
        if (c == ']' && depth > 0) --depth;
    }
    return text;
}

// Every writer case (every template code and every example) written as MathML without the annotation reads back
// to the same QVF content, formatting lists included, except in the cases listed with their reasons; and with
// the annotation, the QVF text itself comes back. The count of cases that come back the same is printed beside
// the count of those that keep their structure (the content without its formatting lists).
TEST_F(MathMLReaderTest, OurOwnMathMLReadsBackToTheSameEquation) {
    const fs::path list = fs::path(QV_TEST_DATA_DIR) / "convert" / "mathml" / "reader" / "roundtrip_differences.txt";
    std::map<std::string, std::string> known;
    {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            known[line.substr(0, line.find(':'))] = line;
        }
    }
    int cases = 0;
    int identical = 0;
    int same_structure = 0;
    std::size_t listed_seen = 0;
    for (const MlWriterCase& c : ml_writer_cases("mathml")) {
        const MlWriterResult written = ml_write_mathml(c.qvf, 2, true);
        if (!written.converted) continue;
        ++cases;
        std::string qvf;
        // Markup without content (a template the writer leaves out) is no equation: refused without an error.
        if (!cml_mathml_to_qvf(written.text, qvf, ReaderSettings())) {
            EXPECT_EQ(ErrorText(), "0 ") << c.name;
        }
        const MlWriterResult annotated = ml_write_mathml(c.qvf, 2, true, 0, c.qvf);
        ASSERT_TRUE(annotated.converted) << c.name;
        std::string comment, native, tex;
        ASSERT_TRUE(cml_mathml_get_qvf_data(annotated.text, ReaderSettings(), comment, native, tex)) << c.name;
        EXPECT_EQ(native, c.qvf) << c.name;

        const bool same = Content(qvf) == Content(c.qvf);
        identical += same ? 1 : 0;
        same_structure += Structure(qvf) == Structure(c.qvf) ? 1 : 0;
        const bool listed = known.count(c.name) != 0;
        listed_seen += listed ? 1 : 0;
        EXPECT_EQ(same, !listed) << c.name
                                 << (listed
                                         ? " now reads back the same: take it off the list"
                                         : " reads back differently:\n" + Content(c.qvf) + "\nbecame\n" + Content(qvf));
    }
    // A listed name that is no case any more is a stale entry.
    EXPECT_EQ(listed_seen, known.size());
    std::printf("round trip of %d cases: %d the same, %d of the same structure\n", cases, identical, same_structure);
}

// ---------------------------------------------------------------------------------------------------------------
// MathML another program wrote: KaTeX's output for its screenshot formulas.

// KaTeX's MathML read without anything left out: every formula KaTeX writes.
constexpr int kKatexMathMLCleanAtLeast = 124;

TEST_F(MathMLReaderTest, KatexOutputReadsOrIsRefusedWithAReason) {
    const std::string json = ReadFile(fs::path(QV_TEST_DATA_DIR) / "convert" / "katex" / "mathml.json");
    ASSERT_FALSE(json.empty());
    // The non-empty "mathml" strings of the file, unescaped.
    std::vector<std::string> formulas = qv::test::json_strings_named(json, "mathml");
    std::erase(formulas, std::string());
    ASSERT_GE(formulas.size(), 120u);
    int read = 0;
    int clean = 0;  // read without anything left out
    std::map<std::string, int> reasons;
    std::map<std::string, int> losses;
    for (const std::string& mathml : formulas) {
        std::string qvf;
        if (cml_mathml_to_qvf(mathml, qvf, ReaderSettings())) {
            // Read means taken in: the QVF text made of it reads in the editor and writes back the same.
            const std::string taken = TakenIn(qvf);
            EXPECT_EQ(taken, "") << mathml;
            if (taken.empty()) ++read;
            EXPECT_NE(qvf.find("\\CONTENT"), std::string::npos);
            const auto& records = CMlWarning::GetInstance().GetRecords();
            if (records.empty()) ++clean;
            for (const CMlWarning::Record& record : records) ++losses[record.subject + ": " + record.message];
        } else {
            EXPECT_NE(CMlError::GetInstance().GetCode(), 0) << mathml;
            ++reasons[ErrorText()];
        }
    }
    std::printf("KaTeX MathML: %d of %zu read, %d of them without anything left out\n", read, formulas.size(), clean);
    for (const auto& [reason, count] : reasons) std::printf("  refused %d: %s\n", count, reason.c_str());
    for (const auto& [loss, count] : losses) std::printf("  left out %d: %s\n", count, loss.c_str());
    EXPECT_GE(read * 100, static_cast<int>(formulas.size()) * 98);
    EXPECT_GE(clean, kKatexMathMLCleanAtLeast);
}

// MathML as a converter from other markup writes it (every token in an mrow, operators with their stretchy
// and accent attributes, characters from all over Unicode), written here by hand: a character no table of
// ours places goes out as itself, so that it never refuses the formula around it; what cannot go out as itself
// (beyond the 16-bit codes) becomes "?" and is reported.
TEST_F(MathMLReaderTest, FormulasOfOtherConvertersReadAndAreTakenIn) {
    const std::string open = "<math display=\"block\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow>";
    const std::string close = "</mrow></math>";
    const std::vector<std::string> formulas = {
        "<mover><mi>x</mi><mo accent=\"true\">\u203E</mo></mover>",
        "<mover><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mo accent=\"true\">\u00AF</mo></mover>",
        "<mi>a</mi><mo>\u2015</mo><mi>b</mi>",
        "<mn>1</mn><mo>\u2044</mo><mn>2</mn>",
        "<mi>A</mi><mo>\u2500</mo><mi>B</mi><mo>\u2502</mo><mi>C</mi>",
        "<msup><mi>f</mi><mo>\u2032</mo></msup><mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>",
        "<mi>sin</mi><mo>\u2061</mo><mi>x</mi><mo>\u2062</mo><mi>y</mi>",
        "<mo stretchy=\"false\">\u2308</mo><mi>x</mi><mo stretchy=\"false\">\u2309</mo>",
        "<mo stretchy=\"false\">\u27E8</mo><mi>u</mi><mo>,</mo><mi>v</mi><mo stretchy=\"false\">\u27E9</mo>",
        "<mo>\u2016</mo><mi>v</mi><mo>\u2016</mo>",
        "<msub><mi>a</mi><mn>1</mn></msub><mo>+</mo><mo>\u22EF</mo><mo>+</mo><msub><mi>a</mi><mi>n</mi></msub>",
        "<mi>f</mi><mo>:</mo><mi>X</mi><mo>\u2192</mo><mi>Y</mi><mo>,</mo><mi>x</mi><mo>\u21A6</mo><mi>y</mi>",
        "<mfrac><mrow><mo>\u2202</mo><mi>f</mi></mrow><mrow><mo>\u2202</mo><mi>x</mi></mrow></mfrac>",
        "<munderover><mo>\u2211</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>\u221E</mi></munderover>"
        "<msup><mi>i</mi><mn>2</mn></msup>",
        "<msubsup><mo>\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>x</mi><mspace width=\"0.167em\"></mspace>"
        "<mi>d</mi><mi>x</mi>",
        "<mi>x</mi><mo>\u2208</mo><mi>\u211D</mi><mo>\u2216</mo><mi>\u2124</mi>",
        "<mi>\U0001D538</mi><mo>\u2286</mo><mi>\U0001D539</mi>",
        "<mi>\u03B1</mi><mo>\u2248</mo><mi>\u03B2</mi><mo>\u2260</mo><mi>\u03B3</mi>",
        "<mi>p</mi><mo>\u2227</mo><mi>q</mi><mo>\u21D2</mo><mi>r</mi>",
        "<mi>A</mi><mo>\u2713</mo><mi>B</mi><mo>\u2605</mo><mi>C</mi>",
        "<mo>\u25A1</mo><mi>P</mi><mo>\u2192</mo><mo>\u25C7</mo><mi>P</mi>",
        "<mtext>if\u00A0</mtext><mi>x</mi><mo>\u2265</mo><mn>0</mn><mtext>, otherwise\u2014none</mtext>",
        "<mi>x</mi><mo>\u2A7D</mo><mi>y</mi><mo>\u2AA1</mo><mi>z</mi>",
        "<mi>\u210F</mi><mo>=</mo><mfrac><mi>h</mi><mrow><mn>2</mn><mi>\u03C0</mi></mrow></mfrac>",
        "<mi>\u2135</mi><msub><mi></mi><mn>0</mn></msub><mo>&lt;</mo><msup><mn>2</mn><msub><mi>\u2135</mi><mn>0</mn></"
        "msub></msup>",
        "<mi>a</mi><mo>\u2295</mo><mi>b</mi><mo>\u2297</mo><mi>c</mi><mo>\u22A2</mo><mi>d</mi>",
        "<mi>\u00E9</mi><mi>\u20AC</mi><mi>\u0101</mi><mi>\u4E2D</mi>",
    };
    int read = 0;
    for (const std::string& body : formulas) {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
        std::string qvf;
        const std::string mathml = open + body + close;
        if (!cml_mathml_to_qvf(mathml, qvf, ReaderSettings())) {
            ADD_FAILURE() << "refused " << ErrorText() << ": " << body;
            continue;
        }
        const std::string taken = TakenIn(qvf);
        EXPECT_EQ(taken, "") << body << "\n" << qvf.substr(qvf.find("\\CONTENT"));
        if (taken.empty()) ++read;
        // Nothing became "?" without a word.
        if (CMlWarning::GetInstance().GetRecords().empty()) {
            EXPECT_EQ(qvf.substr(qvf.find("\\CONTENT")).find("(?)"), std::string::npos) << body;
        }
    }
    std::printf("formulas of other converters: %d of %zu read\n", read, formulas.size());
    EXPECT_GE(read * 100, static_cast<int>(formulas.size()) * 95);
}

// A character that cannot go out as itself becomes "?", and the warning names it.
TEST_F(MathMLReaderTest, EveryCharacterReplacedByAQuestionMarkIsReported) {
    struct Case {
        const char* mathml;
        const char* warning;
    };
    const Case cases[] = {
        {"<math><mi>\U0001F600</mi><mo>+</mo><mi>\U0001F4A9</mi></math>",
         "A character was replaced by '?' : U+1F600 \U0001F600\nA character was replaced by '?' : U+1F4A9 "
         "\U0001F4A9\n"},
        {"<math><mi>\U00010400</mi></math>", "A character was replaced by '?' : U+10400 \U00010400\n"},
        {"<math><mi>&unknownentityname;</mi></math>", ""},
    };
    for (const Case& c : cases) {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
        std::string qvf;
        const bool read = cml_mathml_to_qvf(c.mathml, qvf, ReaderSettings());
        if (std::string(c.warning).empty()) {
            // An unknown entity is no well-formed XML: refused with the reason, nothing replaced silently.
            EXPECT_FALSE(read) << c.mathml;
            EXPECT_NE(CMlError::GetInstance().GetCode(), 0) << c.mathml;
            continue;
        }
        ASSERT_TRUE(read) << ErrorText();
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), c.warning) << c.mathml;
        EXPECT_EQ(TakenIn(qvf), "") << c.mathml;
    }
}

}  // namespace
