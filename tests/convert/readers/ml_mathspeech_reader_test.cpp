// The spoken-text reader: golden cases (tests/data/convert/speech/reader/*.test: a spoken text, the converter tree
// it reads into or its refusal), the round trip of every writer case and example through our spoken-text writer
// (the equation read back is the one written, unless the writer cannot say it), and hostile input.
#include "convert/readers/speech/ml_mathspeech.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_table_rows.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_samples.h"
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

cml_import_settings_t Settings(int option = 1) {
    cml_import_settings_t settings;
    settings.compact = 0;
    settings.platform = 0;
    settings.version = 774;
    settings.math_index = 1;
    settings.speech_option = static_cast<std::int16_t>(option);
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

std::vector<qv::test::golden_output> ReadCase(const qv::test::golden_file& file) {
    std::string text = file.input("speech");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    int option = 1;
    if (const auto* checked = file.find(true, "checked")) option = 0, (void)checked;
    Reset();
    CMlMathSpeech reader(Settings(option));
    std::vector<qv::test::golden_output> outputs;
    if (reader.ReadMathSpeech(text))
        outputs.push_back({"tree", ml_dump_tree(*reader.GetFrame().GetRoot())});
    else
        outputs.push_back({"error", ErrorText()});
    Reset();
    return outputs;
}

TEST(SpeechReaderGolden, EveryCaseReadsAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(QV_TEST_DATA_DIR "/convert/speech/reader", ReadCase, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    EXPECT_GT(run.cases, 0);
}

// The reader's QVF text under the writers' sample settings.
bool ReadToSampleQvf(const std::string& speech, std::string& qvf) {
    Reset();
    std::string read;
    if (!cml_mathspeech_to_qvf(speech, read, Settings())) return false;
    const std::size_t at = read.find("\\CONTENT");
    const std::size_t open = read.find('{', at);
    const std::size_t close = read.rfind('}');
    qvf = ml_sample_qvf(read.substr(open + 1, close - open - 1));
    return true;
}

// Every case and example is written as spoken text, read back and spoken again: the equation read back is the
// one written as far as the writer can tell them apart, when it speaks both the same. What the writer cannot say
// (a template's form, a fence's alignment, the size of a space, the kind of a fraction bar) it speaks alike for
// both and is not counted against the reader.
// The spoken text as written (raw) and with its blanks as a listener hears them: runs of blanks are one, and
// none follows a comma.
std::string Spoken(const std::string& qvf, bool& converted, std::string* raw = nullptr) {
    const MlWriterResult written = ml_write_case("speech", qvf);
    converted = written.converted;
    if (raw != nullptr) {
        *raw = written.text;
        while (!raw->empty() && raw->back() == '\n') raw->pop_back();
    }
    std::string text;
    for (char c : written.text) {
        if (c == '\n') continue;
        if (c == ' ' && (text.empty() || text.back() == ' ' || text.back() == ',')) continue;
        text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(SpeechRoundTrip, EveryWriterCaseAndExampleReadsBackToTheSameEquation) {
    int same = 0;
    std::vector<std::string> failures;
    for (const MlWriterCase& c : ml_writer_cases("speech")) {
        bool converted = false;
        std::string raw;
        const std::string text = Spoken(c.qvf, converted, &raw);
        if (!converted || text.find_first_not_of(' ') == std::string::npos) continue;
        std::string qvf;
        std::string again;
        if (ReadToSampleQvf(raw, qvf))
            again = Spoken(qvf, converted);
        else
            again = "refused: " + ErrorText();
        if (again == text)
            ++same;
        else
            failures.push_back(c.name + ":\n  " + text + "\n  " + again);
    }
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_GE(same, 90);
    std::printf("speech round trip: %d the same\n", same);
    Reset();
}

TEST(SpeechReaderLimits, DeepNestingEndsInACleanError) {
    const auto refused = [](const std::string& text) {
        Reset();
        std::string qvf;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(cml_mathspeech_to_qvf(text, qvf, Settings()));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 18);
        EXPECT_NE(CMlError::GetInstance().GetMessage().find("nested deeper than"), std::string::npos) << ErrorText();
        EXPECT_LT(seconds, 5.0);
    };
    std::string fractions;
    for (int i = 0; i < 100000; ++i) fractions += "fraction ";
    refused(fractions + "x");
    std::string fences;
    for (int i = 0; i < 100000; ++i) fences += "open left parenthesis ";
    refused(fences + "x");
    Reset();
}

// The size of a table is said before its cells: a huge one is refused before anything is made for it, and fast.
TEST(SpeechReaderLimits, HugeTablesAreRefusedBeforeTheirCells) {
    for (const char* text :
         {"table 1000000000 by 1000000000 row 1 column 1 x end table",
          "table 100000 by 100000 row 1 column 1 x end table", "table 3 by 2 row 1 column 1 x column 2 y end table"}) {
        Reset();
        std::string qvf;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(cml_mathspeech_to_qvf(text, qvf, Settings())) << text;
        EXPECT_EQ(ErrorText(), "18 CMlMathSpeech::ReadTable") << text;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << text;
    }
    Reset();
}

// The symbol a text reads as when it reads as one symbol alone; -1 otherwise, with what it read instead.
int ReadsAsSymbol(const std::string& text, std::string& read) {
    Reset();
    CMlMathSpeech reader(Settings());
    if (!reader.ReadMathSpeech(text)) {
        read = "refused: " + ErrorText();
        return -1;
    }
    const CMlTopEquation& root = *reader.GetFrame().GetRoot();
    read = ml_dump_tree(root);
    if (root.GetChildCount() != 1 || root.GetChild(0)->kind != CML_KIND_SYMBOL) return -1;
    return static_cast<const CMlSymbol*>(root.GetChild(0))->symbol_id;
}

// Every spoken name of the symbol table's spoken column reads as its symbol (the first row of that name), and so
// does every name earlier versions spoke, which files written so far hold ("equals sign", "plus-minus sign").
TEST(SpeechReaderWords, EverySpokenNameOfTheTableReadsAsItsSymbol) {
    std::map<std::string, int> table_names;
    for (const CMlSymbolRow& row : cml_symbol_table())
        if (std::strcmp(row.speech, "?") != 0) table_names.emplace(row.speech, row.id);
    EXPECT_EQ(table_names.size(), 145u);
    std::map<std::string, int> earlier_names;
    for (const CMlSymbolSpeechRow& row : cml_symbol_speech_read_table()) earlier_names.emplace(row.speech, row.id);
    EXPECT_GT(earlier_names.size(), 300u);
    // Modifier words are taken before names: the names that begin with one never read as the symbol ("x squared
    // plus 1" is x² + 1). The writer says the table's by their glyph.
    const std::set<std::string> modifier_led = {
        "prime",         "double prime", "triple prime",  "degree sign",          "squared dot",
        "squared minus", "squared plus", "squared times", "squared dot operator", "squared rising diagonal slash"};
    for (const auto* names : {&table_names, &earlier_names}) {
        for (const auto& [name, id] : *names) {
            std::string read;
            if (modifier_led.count(name) == 0) {
                EXPECT_EQ(ReadsAsSymbol(name, read), id) << "\"" << name << "\" reads as\n" << read;
            }
            // The writer's own form of the symbol reads back as it.
            EXPECT_EQ(ReadsAsSymbol(cml_symbol_speech(id, " "), read), id) << cml_symbol_speech(id, " ");
        }
    }
    Reset();
}

// Sentences as people say them: the relation and operator words are the symbols, not letters or function names.
TEST(SpeechReaderWords, RelationsAndOperatorsReadAsPeopleMeanThem) {
    struct Case {
        const char* speech;
        const char* latex;
    };
    const Case cases[] = {
        {"x equals y", "{x}={y}"},
        {"x minus y", "{x}-{y}"},
        {"x plus y", "{x}+{y}"},
        {"x not equals y", "{x}\\ne{y}"},
        {"a less than or equal to b", "{a}\\leq{b}"},
        {"f to g", "{f}\\rightarrow{g}"},
        {"a right arrow b", "{a}\\rightarrow{b}"},
        {"partial x", "\\partial{x}"},
        {"x equals infinite", "{x}=\\infty"},
        {"a times b", "{a}\\times{b}"},
        {"x plus or minus y", "{x}\\pm{y}"},
        // A formula may end in "sum": the symbol of that name.
        {"a sum", "{a}\\sum"},
        // The names spoken so far still read.
        {"x equals sign y", "{x}={y}"},
        {"a multiplication sign b", "{a}\\times{b}"},
    };
    for (const Case& c : cases) {
        std::string qvf;
        ASSERT_TRUE(ReadToSampleQvf(c.speech, qvf)) << c.speech << ": " << ErrorText();
        const MlWriterResult latex = ml_write_case("latex", qvf);
        EXPECT_NE(latex.text.find(c.latex), std::string::npos) << c.speech << " gives " << latex.text;
    }
    Reset();
}

// A picture or other binary file under a spoken-text name is refused with the place of what is no text, whether
// or not the caller asks for the characters to be checked; every word past the most an equation holds too.
TEST(SpeechReaderLimits, WhatIsNoTextIsRefusedWithItsPlace) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 12), "the byte 0x89, which is no UTF-8, at line 1, column 1"},
        {std::string("x plus\ny \0 z", 12), "a NUL byte at line 2, column 3"},
        {"x plus \x01 y", "the control character 0x01 at line 1, column 8"},
        {"\xC3\xA9 \xC3", "the byte 0xC3, which is no UTF-8, at line 1, column 3"},
    };
    for (int option : {0, 1}) {
        for (const Case& c : cases) {
            Reset();
            CMlMathSpeech reader(Settings(option));
            EXPECT_FALSE(reader.ReadMathSpeech(c.text));
            EXPECT_EQ(CMlError::GetInstance().GetCode(), 18);
            EXPECT_NE(CMlError::GetInstance().GetMessage().find(std::string(c.message) + ": the file holds no text"),
                      std::string::npos)
                << ErrorText();
        }
    }
    std::string many;
    for (int i = 0; i < 600000; ++i) many += "x plus ";
    Reset();
    std::string qvf;
    EXPECT_FALSE(cml_mathspeech_to_qvf(many, qvf, Settings()));
    EXPECT_NE(CMlError::GetInstance().GetMessage().find("more than 1048576 elements"), std::string::npos)
        << ErrorText();
    Reset();
}

}  // namespace
