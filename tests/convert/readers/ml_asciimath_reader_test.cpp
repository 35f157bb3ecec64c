// The AsciiMath reader: golden cases (tests/data/convert/asciimath/reader/*.test: an AsciiMath text, the converter
// tree it reads into, its warnings or its refusal, and the AsciiMath our writer makes of it), the round trip of
// what was read through our writer (MathJax's AsciiMath input parses it, and it reads back to the same QVF), the
// tokenizer's elements, the corpus of ASCIIMathML's unit tests compared by meaning, and hostile input.
#include "convert/readers/asciimath/ml_asciimath.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_external.h"
#include "convert/support/ml_mathml_meaning.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tables/ml_table_rows.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"
#include "support/golden_file.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

cml_import_settings_t Settings(int version = 774) {
    cml_import_settings_t settings;
    settings.compact = 0;
    settings.platform = 0;
    settings.version = static_cast<std::int16_t>(version);
    settings.math_index = 1;
    return settings;
}

void Reset() {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
}

std::string ErrorText() {
    const CMlError& error = CMlError::GetInstance();
    return std::to_string(error.GetCode()) + " " + error.GetMessage();
}

// The reader's QVF text with its content under the writers' sample settings, which the writers read.
bool ToWriterQvf(const std::string& asciimath, std::string& qvf, std::string& read) {
    Reset();
    if (!cml_asciimath_to_qvf(asciimath, read, Settings())) return false;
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
    qvf = ml_sample_qvf(block("\\CONTENT"), ml_sample_creator(), ml_sample_settings() + colours);
    return true;
}

// The AsciiMath our writer makes of what the reader read, on one line.
bool WrittenBack(const std::string& asciimath, std::string& written) {
    std::string qvf;
    std::string read;
    if (!ToWriterQvf(asciimath, qvf, read)) return false;
    const MlWriterResult back = ml_write_case("asciimath", qvf);
    if (!back.converted) return false;
    written = back.text;
    while (!written.empty() && written.back() == '\n') written.pop_back();
    return true;
}

std::vector<qv::test::golden_output> ReadCase(const qv::test::golden_file& file) {
    std::string text = file.input("asciimath");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    Reset();
    CMlAsciiMath reader(Settings());
    std::vector<qv::test::golden_output> outputs;
    const bool read = reader.ReadAsciiMath(text);
    if (read)
        outputs.push_back({"tree", ml_dump_tree(*reader.GetFrame().GetRoot())});
    else
        outputs.push_back({"error", ErrorText()});
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (!warnings.empty()) outputs.push_back({"warnings", warnings});
    std::string written;
    if (read && WrittenBack(text, written)) outputs.push_back({"written", written + "\n"});
    Reset();
    return outputs;
}

TEST(AsciiMathReaderGolden, EveryCaseReadsAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(QV_TEST_DATA_DIR "/convert/asciimath/reader", ReadCase, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    EXPECT_GT(run.cases, 0);
}

struct ReaderCase {
    std::string name;
    std::string text;
};

std::vector<ReaderCase> ReaderCases() {
    std::vector<ReaderCase> cases;
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(QV_TEST_DATA_DIR "/convert/asciimath/reader")) files.insert(entry);
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const qv::test::golden_file file = qv::test::golden_file::parse(buffer.str());
        std::string text = file.input("asciimath");
        while (!text.empty() && text.back() == '\n') text.pop_back();
        cases.push_back({path.filename().string(), text});
    }
    return cases;
}

// The content block of the reader's QVF text: the information block carries the time of writing.
std::string Content(const std::string& qvf) {
    const std::size_t at = qvf.find("\\CONTENT");
    return at == std::string::npos ? qvf : qvf.substr(at);
}

// A text read, written by our writer and read again. False when either reading is refused.
struct RoundTrip {
    std::string first;  // content read from the text
    std::string written;
    std::string second;  // content read from what was written
};

bool ReadTwice(const std::string& text, RoundTrip& trip) {
    std::string qvf;
    std::string read;
    if (!ToWriterQvf(text, qvf, read)) return false;
    trip.first = Content(read);
    if (!WrittenBack(text, trip.written)) return false;
    if (!ToWriterQvf(trip.written, qvf, read)) return false;
    trip.second = Content(read);
    return true;
}

// What our writer has no form for, so that reading its text back gives another equation.
struct NotExpressed {
    const char* name;
    const char* reason;
};

const NotExpressed kReaderCasesNotExpressed[] = {
    {"characters_outside_ascii.test",
     "the writer has no AsciiMath text for an accented letter of the character table (e acute) and leaves it out "
     "with a warning"},
    {"lone_angles.test",
     "the writer has no AsciiMath text for the symbol rangle (U+27E9) and leaves it out with a warning; the left "
     "angle alone is written (:, which opens a group with the angle fence after it"},
    {"roots_accents.test", "quad and qquad are written as one space (\\ ), the only space the writer has"},
    {"segments.test", "lines at the top of an equation are written one after the other on one line"},
};

const NotExpressed kWriterCasesNotExpressed[] = {
    {"example_tensor.test", "scripts on an empty base (left scripts) are left out when what was read is written"},
    {"t18_left_sub_superscript.test", "as example_tensor"},
    {"t19_left_subscript.test", "as example_tensor"},
    {"t20_left_superscript.test", "as example_tensor"},
};

template <std::size_t N>
const char* ReasonOf(const NotExpressed (&list)[N], const std::string& name) {
    for (const NotExpressed& entry : list)
        if (name == entry.name) return entry.reason;
    return nullptr;
}

// What was read, written by our writer and read again, is the same equation: the same QVF text.
TEST(AsciiMathRoundTrip, EveryReaderCaseReadsBackToTheSameQvf) {
    int same = 0;
    for (const ReaderCase& c : ReaderCases()) {
        RoundTrip trip;
        std::string qvf;
        std::string read;
        if (!ToWriterQvf(c.text, qvf, read)) continue;
        ASSERT_TRUE(ReadTwice(c.text, trip)) << c.name << ": " << ErrorText() << "\n  written: " << trip.written;
        const char* reason = ReasonOf(kReaderCasesNotExpressed, c.name);
        if (trip.second == trip.first) {
            ++same;
            EXPECT_EQ(reason, nullptr) << c.name << " now reads back the same: drop it from the list";
        } else {
            EXPECT_NE(reason, nullptr) << c.name << "\n  written: " << trip.written << "\n  " << trip.first << "\n  "
                                       << trip.second;
        }
    }
    EXPECT_GE(same, 5);
    Reset();
}

fs::path ConsumerFolder() { return fs::path(QV_TEST_DATA_DIR) / ".." / "js"; }

TEST(AsciiMathRoundTrip, MathJaxParsesWhatTheWriterWritesOfEveryReaderCase) {
    QV_REQUIRE_PROGRAM(node, "node", "nodejs");
    if (!fs::exists(ConsumerFolder() / "node_modules" / "mathjax-full")) GTEST_SKIP() << "tests/js is not installed";
    std::vector<std::string> texts;
    for (const ReaderCase& c : ReaderCases()) {
        std::string written;
        if (WrittenBack(c.text, written) && written.find_first_not_of(' ') != std::string::npos)
            texts.push_back(written);
    }
    ASSERT_GE(texts.size(), 8u);
    std::string input;
    for (const std::string& t : texts) input += t + "\n";
    const qv::test::program_result run =
        ml_run_program(node, {(ConsumerFolder() / "asciimath_check.js").string()}, input);
    std::istringstream lines(run.out);
    std::string line;
    std::size_t i = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(i, texts.size());
        EXPECT_EQ(line.rfind("ok ", 0), 0u) << texts[i] << "\n" << line;
        ++i;
    }
    EXPECT_EQ(i, texts.size());
}

// Every writer case written as AsciiMath reads back; what was read, written and read again is the same QVF.
TEST(AsciiMathRoundTrip, EveryWriterCaseReadsBackToAStableEquation) {
    int same = 0;
    for (const MlWriterCase& c : ml_writer_cases("asciimath")) {
        const MlWriterResult first = ml_write_case("asciimath", c.qvf);
        std::string text = first.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (!first.converted || text.find_first_not_of(' ') == std::string::npos) continue;
        RoundTrip trip;
        const bool read = ReadTwice(text, trip);
        ASSERT_TRUE(read) << c.name << ": " << ErrorText() << "\n  " << text;
        const char* reason = ReasonOf(kWriterCasesNotExpressed, c.name);
        if (trip.second == trip.first) {
            ++same;
            EXPECT_EQ(reason, nullptr) << c.name << " now reads back the same: drop it from the list";
        } else {
            EXPECT_NE(reason, nullptr) << c.name << "\n  " << text << "\n  " << trip.written << "\n  " << trip.first
                                       << "\n  " << trip.second;
        }
    }
    EXPECT_GE(same, 80);
    std::printf("AsciiMath round trip: %d writer cases read back to the same equation\n", same);
    Reset();
}

// The elements of a text, each as kind and text, with a fraction's arguments.
std::string Cut(const std::string& text, bool argument_mode = false, bool array_mode = false, int option = 0) {
    cml_import_settings_t settings = Settings();
    settings.asciimath_option = static_cast<std::int16_t>(option);
    CMlAsciiMath reader(settings);
    std::string out;
    for (const asciimath_element& e : reader.GetElements(text, CMlAttribute(), argument_mode, array_mode)) {
        out += "[" + std::to_string(e.kind) + " " + e.text;
        for (const std::string& a : e.arguments) out += " a:" + a;
        if (e.attribute.style != CMlAttribute::kUnset) out += " s:" + std::to_string(e.attribute.style);
        if (e.attribute.face != CMlAttribute::kUnset) out += " f:" + std::to_string(e.attribute.face);
        out += "]";
    }
    return out;
}

TEST(AsciiMathTokenizer, CutsTextIntoElements) {
    struct Case {
        const char* text;
        bool argument_mode;
        bool array_mode;
        int option;
        const char* elements;
    };
    const Case cases[] = {
        {"a/b", false, false, 0, "[17 a][2 / a:b a:a]"},
        {"(a+b)/c", false, false, 0, "[17 a+b a:a+b][2 / a:c a:a+b]"},
        {"x^2/3", false, false, 0, "[17 x][17 ^ a:2][2 / a:3 a:x^2]"},
        {"frac", false, false, 0, "[12 f][12 r][12 a][12 c]"},
        // The word top is AsciiMath's name of the down tack (TT), not the arrow "to" and a p.
        {"top", false, false, 0, "[12 \xE2\x8A\xA4]"},
        // The words and operators of AsciiMath's symbol list are the characters they name, the longest first.
        {"a>=b", false, false, 0, "[12 a][12 \xE2\x89\xA5][12 b]"},
        {"a cdot b", false, false, 0, "[12 a][12 \xE2\x8B\x85][12 b]"},
        {"x approx y", false, false, 0, "[12 x][12 \xE2\x89\x88][12 y]"},
        {"emptyset notin ominus", false, false, 0, "[12 \xE2\x88\x85][12 \xE2\x88\x89][12 \xE2\x8A\x96]"},
        {"bigcap", false, false, 0, "[11 bigcap]"},
        // abs, norm, floor and ceil put their argument between fences.
        {"abs x+1", false, false, 0, "[18 abs a: x][11 +][12 1]"},
        {"to", false, false, 0, "[11 rarr]"},
        {"CC", false, false, 0, "[12 C s:33]"},
        {"sqrt", false, false, 0, "[4 sqrt a:]"},
        {"x/", false, false, 0, "[12 x][12 /]"},
        // A bracketed operand of a font command is read as elements in its style: bold phi is the symbol.
        {"bb(AB)", false, false, 0, "[20 AB f:2]"},
        {"bbit(phi)", false, false, 0, "[20 phi f:6]"},
        {"bbsf(x)", false, false, 0, "[20 x s:36 f:2]"},
        // A bar ends only a group a bar opened; alone it is the divides sign, and |><| is the bow tie.
        {"{x | x>0}", false, false, 0, "[10 x | x>0 a:x | x>0]"},
        {"x|_1", false, false, 0, "[12 x][12 \xE2\x88\xA3][7 _ a:1]"},
        {"|><|", false, false, 0, "[11 |><|]"},
        {"<<a>>", false, false, 0, "[10 a a:a]"},
        {"langle", false, false, 0, "[12 \xE2\x8C\xA9]"},
        {"rangle", false, false, 0, "[12 \xE2\x9F\xA9]"},
        // A command's argument that is a number is the whole number; elsewhere a digit is an element.
        {"sqrt 25.75.1", false, false, 0, "[4 sqrt a: 25.75][12 .][12 1]"},
        {"x^23 4/56.", false, false, 0, "[12 x][8 ^ a:23][17 4][2 / a:56 a: 4][12 .]"},
        {":)x>>", false, false, 0, "[12 \xE2\x9F\xA9][12 x][12 \xE2\x9F\xA9]"},
        // A column of bars alone is a rule right of the column before it; ';' separates rows and cells too.
        {"(1,|,2),(3,|,4)", false, true, 0, "[13  a:1 a:2 a:3 a:4]"},
        {"(1;3);(3;5)", false, true, 0, "[13  a:1 a:3 a:3 a:5]"},
        // A function's parenthesised argument belongs to a fraction's numerator with the function and its scripts.
        {"sin^2(x)/5", false, false, 0, "[17 sin][17 ^ a:2][17 x a:x][2 / a:5 a:sin^2(x)]"},
        {"3_2^3/4", false, false, 0, "[17 3][17 _ a:2][17 ^ a:3][2 / a:4 a:3_2^3]"},
        {"lim_(h->0)(x)/h", false, false, 0, "[15 lim][7 _ a:h->0][17 x a:x][2 / a:h a:x]"},
        {"tilde x", false, false, 0, "[6 tilde a: x]"},
        {"overset(k)(=)", false, false, 0, "[19 overset a:k a:=]"},
        {"obrace(x)", false, false, 0, "[5 obrace a:x]"},
        {"1enspace2", false, false, 0, "[12 1][9 enspace][12 2]"},
        {"^", false, false, 0, "[8 ^ a:]"},
        {"//", false, false, 0, "[12 /]"},
        {"(x+1)", true, false, 0, "[1 x+1]"},
        {"[x+1]", true, false, 0, "[10 x+1 a:x+1]"},
        {"(a,b),(c,d)", false, true, 0, "[13  a:a a:b a:c a:d]"},
        {"(a,b),(c)", false, true, 0, "[10 a,b a:a,b][12 ,][10 c a:c]"},
        {"a*b", false, false, 1, "[12 a][12 b]"},
        {"sinx", false, false, 0, "[15 sin][12 x]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Cut(c.text, c.argument_mode, c.array_mode, c.option), c.elements) << c.text;
    Reset();
}

// Every symbol word of AsciiMath's list is read whole, never as a shorter word of the list and the rest (ddagger
// was the double dagger, then the greater-or-equal sign of ge and an r; divide the division sign and i, d, e; ->>
// the arrow of -> and >): one element, the character the list gives it, unless the converter's table names the
// symbol, a space or a styled letter (CC, the double-struck C) so. A lone hyphen is the minus sign, as the
// reference reads it.
TEST(AsciiMathTokenizer, EverySymbolWordOfTheListReadsWhole) {
    CMlAsciiMath reader(Settings());
    for (const CMlAsciiMathWordRow& row : cml_asciimath_word_table()) {
        const std::vector<asciimath_element> elements = reader.GetElements(row.word, CMlAttribute(), false, false);
        EXPECT_EQ(elements.size(), 1u) << row.word << ": " << Cut(row.word);
        if (elements.size() == 1 && elements[0].kind == CMlAsciiMath::kText &&
            elements[0].attribute.style == CMlAttribute::kUnset) {
            EXPECT_EQ(elements[0].text, row.text) << row.word;
        }
    }
    const std::pair<const char*, const char*> named[] = {
        {"ddagger", "[12 \xE2\x80\xA1]"},
        {"dag", "[12 \xE2\x80\xA0]"},
        {"divide", "[12 \xC3\xB7]"},
        {"a ll b", "[12 a][12 \xE2\x89\xAA][12 b]"},
        {"notsupset", "[12 \xE2\x8A\x85]"},
        {"Downarrow", "[12 \xE2\x87\x93]"},
        {"a-b", "[12 a][12 \xE2\x88\x92][12 b]"},
    };
    for (const auto& [text, elements] : named) EXPECT_EQ(Cut(text), elements) << text;
    Reset();
}

// One character is one element, whatever its bytes: a minus sign (what a hyphen reads as) or a Greek letter under a
// script is a one-character base, as a letter is, for the versions that write only those as script templates, and
// under an accent it is one character, not a wide base. Counted in bytes, the minus sign was three.
TEST(AsciiMathReader, ACharacterOfSeveralBytesIsOneCharacter) {
    // The node the text's first element became, as the tree dump shows it.
    const auto first_node = [](const std::string& text, int version) {
        Reset();
        CMlAsciiMath reader(Settings(version));
        EXPECT_TRUE(reader.ReadAsciiMath(text)) << text;
        const std::string tree = ml_dump_tree(*reader.GetFrame().GetRoot());
        const std::size_t line = tree.find('\n') + 1;
        return tree.substr(line, tree.find('\n', line) - line);
    };
    constexpr int before_templates = 400;
    const std::string letter_script = first_node("x^2", before_templates);
    EXPECT_NE(first_node("(ab)^2", before_templates), letter_script);
    EXPECT_EQ(first_node("-^2", before_templates), letter_script);
    EXPECT_EQ(first_node("\xCE\xB1^2", before_templates), letter_script);
    const std::string letter_accent = first_node("hat(x)", 774);
    EXPECT_NE(first_node("hat(ab)", 774), letter_accent);
    EXPECT_EQ(first_node("hat(-)", 774), letter_accent);
    Reset();
}

TEST(AsciiMathReaderLimits, DeepNestingEndsInACleanError) {
    const auto refused = [](const std::string& text) {
        Reset();
        std::string qvf;
        const auto start = std::chrono::steady_clock::now();
        const bool read = cml_asciimath_to_qvf(text, qvf, Settings());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(read);
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 17);
        EXPECT_NE(CMlError::GetInstance().GetMessage().find("nested deeper than"), std::string::npos) << ErrorText();
        EXPECT_LT(seconds, 5.0);
    };
    refused(std::string(100000, '(') + "x" + std::string(100000, ')'));
    refused(std::string(100000, '['));
    std::string roots;
    for (int i = 0; i < 100000; ++i) roots += "sqrt ";
    refused(roots + "x");
    std::string fences;
    for (int i = 0; i < 100000; ++i) fences += "bb(";
    refused(fences);
    // Within the limit, nesting reads.
    Reset();
    std::string qvf;
    EXPECT_TRUE(cml_asciimath_to_qvf(std::string(100, '(') + "x" + std::string(100, ')'), qvf, Settings()))
        << ErrorText();
    Reset();
}

// A row of more elements than an equation holds is refused as its elements are cut, not after all of them have
// been listed and read (10 MB of x+x took 4.45 GB before).
TEST(AsciiMathReaderLimits, MoreElementsThanAnEquationHoldsAreRefusedAsTheyAreCut) {
    std::string row;
    for (int i = 0; i < 600000; ++i) row += "x+";
    Reset();
    std::string qvf = "unchanged";
    EXPECT_FALSE(cml_asciimath_to_qvf(row, qvf, Settings()));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 17);
    EXPECT_NE(CMlError::GetInstance().GetMessage().find("more than 1048576 elements"), std::string::npos)
        << ErrorText();
    EXPECT_EQ(qvf, "unchanged");
    Reset();
}

TEST(AsciiMathReaderLimits, RefusesWhatIsNoAsciiMathText) {
    std::string qvf = "unchanged";
    Reset();
    EXPECT_FALSE(cml_asciimath_to_qvf("", qvf, Settings()));
    EXPECT_FALSE(cml_asciimath_to_qvf("x\x01", qvf, Settings()));
    EXPECT_FALSE(cml_asciimath_to_qvf("x\xC3", qvf, Settings()));  // a cut UTF-8 sequence
    // Blanks only read no element: the empty tree is refused with the reader's error.
    EXPECT_FALSE(cml_asciimath_to_qvf("   ", qvf, Settings()));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 17);
    EXPECT_EQ(qvf, "unchanged");
    Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The corpus: ASCIIMathML's unit-test pairs, compared by meaning.

struct Pair {
    std::string input;
    std::string mathml;
};

std::vector<Pair> CorpusPairs() {
    std::ifstream in(QV_TEST_DATA_DIR "/convert/asciimath/corpus/formulas.json", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string json = buffer.str();
    std::vector<Pair> pairs;
    std::size_t pos = 0;
    while ((pos = json.find("\"input\":", pos)) != std::string::npos) {
        pos = json.find('"', pos + 8);
        Pair p;
        p.input = qv::test::read_json_string(json, pos);
        pos = json.find("\"mathml\":", pos);
        if (pos == std::string::npos) break;
        pos = json.find('"', pos + 9);
        p.mathml = qv::test::read_json_string(json, pos);
        pairs.push_back(p);
    }
    return pairs;
}

std::string WriteMathML(const std::string& qvf) {
    const MlWriterResult written = ml_write_mathml(qvf, 0, false);
    return written.converted ? written.text : std::string();
}

std::map<std::string, std::string> ListedMisses() {
    std::map<std::string, std::string> misses;
    std::ifstream in(QV_TEST_DATA_DIR "/convert/asciimath/corpus/misses.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        misses[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return misses;
}

// An input as misses.txt keys it: on one line, its line breaks and tabs escaped.
std::string Key(const std::string& input) {
    std::string key;
    for (char c : input) {
        if (c == '\n')
            key += "\\n";
        else if (c == '\t')
            key += "\\t";
        else
            key += c;
    }
    return key;
}

// The angle brackets are one sign written from two blocks: the MathML 2 entity set gives &lang; and &rang; the
// characters U+2329 and U+232A, which the reference writes, and MathML 3's gives U+27E8 and U+27E9, which our
// writer writes. Compared as the newer ones.
std::string SameAngles(std::string text) {
    static const std::pair<std::string, std::string> kSame[] = {{"\u2329", "\u27E8"}, {"\u232A", "\u27E9"}};
    for (const auto& [from, to] : kSame)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

std::string CorpusLeaves(const std::string& mathml) { return SameAngles(ml_mathml_leaf_characters(mathml)); }
std::string CorpusMeaning(const std::string& mathml) { return SameAngles(ml_mathml_meaning(mathml)); }

TEST(AsciiMathCorpus, ReadsAndMeansWhatTheReferenceMeans) {
    const std::vector<Pair> pairs = CorpusPairs();
    ASSERT_EQ(pairs.size(), 324u);
    const std::map<std::string, std::string> listed = ListedMisses();
    const bool dump = std::getenv("QV_ASCIIMATH_MISSES") != nullptr;
    int read = 0;
    int same = 0;
    int same_leaves = 0;
    std::vector<std::string> failures;
    std::set<std::string> seen;
    for (const Pair& p : pairs) {
        std::string qvf;
        std::string full;
        const std::string key = Key(p.input);
        seen.insert(key);
        const bool was_read = ToWriterQvf(p.input, qvf, full);
        if (!was_read) {
            EXPECT_NE(CMlError::GetInstance().GetCode(), 0) << p.input << " refused without a reason";
            if (listed.count(key) == 0) failures.push_back("refused, not listed: " + key + ": " + ErrorText());
            if (dump) std::printf("%s\trefused: %s\n", key.c_str(), ErrorText().c_str());
            continue;
        }
        ++read;
        const std::string written = WriteMathML(qvf);
        // What was read, whatever the structure around it: the leaf characters of both.
        if (CorpusLeaves(written) == CorpusLeaves(p.mathml)) {
            ++same_leaves;
        } else if (dump) {
            std::printf("%s\tleaves ours %s | reference %s\n", key.c_str(), CorpusLeaves(written).c_str(),
                        CorpusLeaves(p.mathml).c_str());
        }
        const std::string ours = CorpusMeaning(written);
        const std::string reference = CorpusMeaning(p.mathml);
        if (ours == reference) {
            ++same;
            if (listed.count(key) != 0) failures.push_back("now means the same; drop it from misses.txt: " + key);
            continue;
        }
        if (dump) std::printf("%s\tours %s | reference %s\n", key.c_str(), ours.c_str(), reference.c_str());
        if (listed.count(key) == 0)
            failures.push_back("differs, not listed: " + key + "\n  ours:      " + ours +
                               "\n  reference: " + reference);
    }
    for (const auto& [key, reason] : listed)
        if (seen.count(key) == 0) failures.push_back("misses.txt lists an input the corpus does not hold: " + key);
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    std::printf(
        "AsciiMath corpus: %d of %zu read, %d of them with the reference's leaf characters, %d with its "
        "structure too\n",
        read, pairs.size(), same_leaves, same);
    EXPECT_GE(read * 100, static_cast<int>(pairs.size()) * 95);
    // The goal is 95 % of the pairs; this is the count reached, which a change must not lower.
    constexpr int kLeavesReached = 308;
    EXPECT_GE(same_leaves, kLeavesReached);
    Reset();
}

}  // namespace
