// The LaTeX reader on formulas another project wrote: KaTeX's screenshot formulas (tests/data/convert/katex, MIT
// licence). Every formula reads or is refused with a clear error; at least nine in ten read; what was read is
// written back as LaTeX that pdflatex compiles.
#include "convert/ml_convert.h"
#include "convert/readers/ml_latex_reader_support.h"
#include "convert/support/ml_external.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Formula {
    std::string name;
    std::string tex;
};

std::vector<Formula> KatexFormulas() {
    std::ifstream in(QV_TEST_DATA_DIR "/convert/katex/formulas.json", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string json = buffer.str();
    std::vector<Formula> formulas;
    std::size_t pos = 0;
    while ((pos = json.find("\"name\":", pos)) != std::string::npos) {
        pos = json.find('"', pos + 7);
        Formula f;
        f.name = qv::test::read_json_string(json, pos);
        pos = json.find("\"tex\":", pos);
        if (pos == std::string::npos) break;
        pos = json.find('"', pos + 6);
        f.tex = qv::test::read_json_string(json, pos);
        formulas.push_back(f);
    }
    return formulas;
}

// Formulas read without any command left out or kept as text: binomials, operator names, other names of symbols
// and spaces in math units are read, the commands of KaTeX's own and of packages the reader has no table for not.
constexpr int kWholeAtLeast = 52;

struct Read {
    std::string name;
    std::string latex;  // written back
};

TEST(LatexCorpus, KatexFormulasReadOrAreRefusedClearly) {
    const std::vector<Formula> formulas = KatexFormulas();
    ASSERT_EQ(formulas.size(), 126u);
    int read = 0;
    int warned = 0;
    int whole = 0;  // read without a command left out or kept as text
    std::map<std::string, int> reasons;
    std::map<std::string, int> losses;  // what the read formulas left out, and how often
    std::vector<Read> written;
    for (const Formula& f : formulas) {
        std::string qvf;
        std::string reason;
        if (!ml_latex_to_writer_qvf(f.tex, qvf, reason)) {
            EXPECT_NE(CMlError::GetInstance().GetCode(), 0) << f.name << " refused without a reason: " << reason;
            std::printf("refused %s: %s\n", f.name.c_str(), reason.c_str());
            ++reasons[CMlError::GetInstance().GetCodeText()];
            continue;
        }
        ++read;
        const auto& records = CMlWarning::GetInstance().GetRecords();
        if (!records.empty()) ++warned;
        for (const CMlWarning::Record& record : records) ++losses[record.subject + ": " + record.message];
        // "The Command was ignored": a command left out, or kept as its own text.
        if (std::none_of(records.begin(), records.end(), [](const CMlWarning::Record& record) {
                return record.message.find("was ignored") != std::string::npos;
            }))
            ++whole;
        const MlWriterResult back = ml_write_case("latex", qvf);
        EXPECT_TRUE(back.converted) << f.name << ": what was read does not write back as LaTeX";
        if (back.converted) written.push_back({f.name, back.text});
    }
    std::printf(
        "KaTeX corpus: %d of %zu formulas read (%d with warnings, %d without any command ignored or kept "
        "as text)\n",
        read, formulas.size(), warned, whole);
    for (const auto& [loss, count] : losses) std::printf("  left out %d: %s\n", count, loss.c_str());
    std::fflush(stdout);
    EXPECT_GE(read * 10, static_cast<int>(formulas.size()) * 9);
    EXPECT_GE(whole, kWholeAtLeast);

    const std::string pdflatex = qv::test::find_program("pdflatex");
    if (pdflatex.empty()) return;
    const auto document = [](const std::string& body) {
        return "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{color}\n"
               "\\begin{document}\n" +
               body + "\\end{document}\n";
    };
    const auto display = [](const std::string& text) {
        return text.find_first_not_of('\n') == std::string::npos ? std::string() : "\\[\n" + text + "\\]\n";
    };
    std::string bodies;
    // Every formula, whatever characters it holds: a character the writer emits must compile too.
    for (const Read& r : written) bodies += "% " + r.name + "\n" + display(r.latex);
    std::string log;
    if (ml_pdflatex_compiles(pdflatex, document(bodies), log)) return;
    for (const Read& r : written) {
        EXPECT_TRUE(ml_pdflatex_compiles(pdflatex, document(display(r.latex)), log)) << r.name << "\n"
                                                                                     << r.latex << "\n"
                                                                                     << log;
    }
}

}  // namespace
