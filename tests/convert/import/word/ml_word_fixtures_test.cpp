// The Word import over documents real producers wrote (tests/data/word, made by make_fixtures there): pandoc's
// Office Math, LibreOffice's Office Math, and LibreOffice's .doc with MathType 3 equation objects. Every equation
// of each document is found, in order, and reads; its meaning is compared with the LaTeX it was made from by
// writing both as LaTeX with our writer (the source first read by our LaTeX reader) and comparing the texts without
// blanks. The equations that differ are listed in tests/data/word/misses.txt with the reason; a new difference,
// or a listed one that now agrees, fails.
#include "convert/import/word/ml_word_import.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct formula {
    std::string document;
    int index = 0;
    std::string name;
    std::string latex;
};

std::vector<formula> formulas() {
    std::vector<formula> out;
    std::ifstream in(QV_TEST_DATA_DIR "/word/formulas.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        formula f;
        std::string index;
        std::getline(fields, f.document, '\t');
        std::getline(fields, index, '\t');
        std::getline(fields, f.name, '\t');
        std::getline(fields, f.latex);
        f.index = std::stoi(index);
        out.push_back(f);
    }
    return out;
}

// "FILE NUMBER reason" per line.
std::map<std::string, std::string> listed_misses() {
    std::map<std::string, std::string> misses;
    std::ifstream in(QV_TEST_DATA_DIR "/word/misses.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        misses[line.substr(0, second)] = second == std::string::npos ? "" : line.substr(second + 1);
    }
    return misses;
}

cml_import_settings_t settings() {
    cml_import_settings_t s;
    s.version = 774;
    s.ignore_dtd_path = 1;
    s.math_index = 1;
    return s;
}

std::string without_blanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) out += c;
    }
    return out;
}

// The equation's content under the sample settings, written as bare LaTeX.
std::string latex_of_qvf(const std::string& qvf) {
    const std::size_t content = qvf.find("\\CONTENT");
    if (content == std::string::npos) return "no content";
    const std::size_t open = qvf.find('{', content);
    const std::string body = qvf.substr(open + 1, qvf.rfind('}') - open - 1);
    latex_export_options_t options;
    options.flavour = 8;
    std::string latex;
    if (!cml_qvf_to_latex(ml_sample_qvf(body), latex, options, "", "", ""))
        return "not written: " + CMlError::GetInstance().GetMessage();
    return without_blanks(latex);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class scratch_folder {
public:
    scratch_folder() {
        std::string pattern = (fs::temp_directory_path() / "qv-word-XXXXXX").string();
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

TEST(WordFixtures, EveryEquationOfEveryDocumentIsFoundReadsAndMeansItsLatexOrIsAListedMiss) {
    const std::vector<formula> all = formulas();
    ASSERT_GE(all.size(), 40u);
    std::map<std::string, std::vector<formula>> by_document;
    for (const formula& f : all) by_document[f.document].push_back(f);
    const std::map<std::string, std::string> listed = listed_misses();
    std::vector<std::string> new_misses;
    std::vector<std::string> agreeing;
    int compared = 0;
    for (const auto& [document, group] : by_document) {
        for (const char* extension : {".docx", ".lo.docx", ".lo.doc"}) {
            const std::string file = document + extension;
            scratch_folder folder;
            word_import_request request;
            request.source = QV_TEST_DATA_DIR "/word/" + file;
            request.output_folder = folder.path();
            request.name = "eq";
            CWordImportStatus status(1);
            std::vector<std::string> written;
            ASSERT_TRUE(word_import(request, &status, &written)) << file << " " << status.GetErrorText();
            std::map<int, std::string> by_number;
            for (const std::string& path : written) {
                const std::size_t underscore = path.rfind('_');
                by_number[std::stoi(path.substr(underscore + 1))] = read_file(path);
            }
            // One object per formula: each either written or skipped with a log line, none made up.
            std::size_t skipped = 0;
            for (const std::string& line : status.lines()) skipped += line.find("not supported") != std::string::npos;
            EXPECT_EQ(written.size() + skipped, group.size()) << file;
            EXPECT_LE(by_number.rbegin()->first, static_cast<int>(group.size())) << file;
            for (const formula& f : group) {
                const std::string key = file + " " + std::to_string(f.index);
                std::string ours;
                auto found = by_number.find(f.index);
                if (found == by_number.end()) {
                    ours = "not read";
                } else {
                    ++compared;
                    std::string source_qvf;
                    bool plain = false;
                    std::string plain_text;
                    const std::string expected = cml_latex_to_qvf(f.latex, source_qvf, settings(), plain, plain_text)
                                                     ? latex_of_qvf(source_qvf)
                                                     : "source not read";
                    ours = latex_of_qvf(found->second);
                    if (ours == expected) {
                        if (listed.count(key) != 0) agreeing.push_back(key);
                        continue;
                    }
                    ours = "expected " + expected + " | ours " + ours;
                }
                if (listed.count(key) == 0) new_misses.push_back(key + " (" + f.name + ") " + ours);
            }
        }
    }
    EXPECT_GE(compared, 100);
    for (const std::string& miss : new_misses) ADD_FAILURE() << "differs and is not listed: " << miss;
    for (const std::string& key : agreeing) ADD_FAILURE() << "listed as a miss but agrees: " << key;
}

}  // namespace

namespace {

// Zones holding letters beyond the 16-bit codes, as pandoc writes them: each zone is read, the bold u as a bold u,
// where every such zone was skipped whole ("This MS Word Equation is not supported").
TEST(WordFixtures, ZonesWithLettersBeyondSixteenBitsRead) {
    scratch_folder folder;
    word_import_request request;
    request.source = QV_TEST_DATA_DIR "/word/styled_letters.docx";
    request.output_folder = folder.path();
    request.name = "eq";
    CWordImportStatus status(1);
    std::vector<std::string> written;
    ASSERT_TRUE(word_import(request, &status, &written)) << status.GetErrorText();
    for (const std::string& line : status.lines()) EXPECT_EQ(line.find("not supported"), std::string::npos) << line;
    ASSERT_EQ(written.size(), 2u);
    for (const std::string& path : written) {
        const std::string qvf = read_file(path);
        // The bold face (2) on the letter u.
        EXPECT_NE(qvf.find(",2,0,](u)"), std::string::npos) << qvf.substr(qvf.find("\\CONTENT"));
    }
    EXPECT_NE(read_file(written[0]).find("(a)"), std::string::npos);
}

}  // namespace
