// LaTeX read, written back and read again: formulas that mix words with mathematics
// (tests/data/convert/latex/round_trip/text_and_math.txt) keep their meaning when the second reading is the
// equation of the first, and what the writer made of them compiles with pdflatex.
#include "convert/readers/ml_latex_reader_support.h"
#include "convert/support/ml_external.h"
#include "convert/support/ml_writer_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Formulas() {
    std::ifstream in(QV_TEST_DATA_DIR "/convert/latex/round_trip/text_and_math.txt", std::ios::binary);
    std::vector<std::string> formulas;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') formulas.push_back(line);
    return formulas;
}

std::string Content(const std::string& qvf) {
    const std::size_t at = qvf.find("\\CONTENT");
    return at == std::string::npos ? std::string() : qvf.substr(at);
}

TEST(LatexRoundTrip, WordsAndMathematicsKeepTheirMeaning) {
    const std::vector<std::string> formulas = Formulas();
    ASSERT_EQ(formulas.size(), 40u);
    int kept = 0;
    std::string bodies;
    for (const std::string& tex : formulas) {
        std::string first;
        std::string reason;
        ASSERT_TRUE(ml_latex_to_writer_qvf(tex, first, reason)) << tex << ": " << reason;
        const MlWriterResult written = ml_write_case("latex", first);
        ASSERT_TRUE(written.converted) << tex;
        bodies += "% " + tex + "\n\\[\n" + written.text + "\\]\n";
        std::string second;
        if (!ml_latex_to_writer_qvf(written.text, second, reason)) {
            std::printf("changed: %s -> %s (refused: %s)\n", tex.c_str(), written.text.c_str(), reason.c_str());
            continue;
        }
        if (Content(first) == Content(second))
            ++kept;
        else
            std::printf("changed: %s -> %s", tex.c_str(), written.text.c_str());
    }
    std::printf("%d of %zu formulas keep their meaning through LaTeX, QVF and LaTeX again\n", kept, formulas.size());
    std::fflush(stdout);
    EXPECT_GE(kept, 39);

    const std::string pdflatex = qv::test::find_program("pdflatex");
    if (pdflatex.empty()) return;
    std::string log;
    EXPECT_TRUE(ml_pdflatex_compiles(pdflatex,
                                     "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n"
                                     "\\usepackage{color}\n\\begin{document}\n" +
                                         bodies + "\\end{document}\n",
                                     log))
        << log;
}

// Pairs of forms TeX sets alike read as one equation, and forms it sets apart as two: a small Greek letter is italic
// under \mathit or not, a capital only under it; a control space inside words is one of its blanks.
TEST(LatexRoundTrip, FormsTeXSetsAlikeReadAlike) {
    struct Pair {
        const char* first;
        const char* second;
        bool alike;
    };
    const Pair pairs[] = {
        {"\\mathit{\\pi} r", "\\pi r", true},
        {"\\mathit{\\alpha}", "\\alpha", true},
        {"\\mathit{\\Gamma}", "\\Gamma", false},
        {"\\text{two \\ spaces}", "\\text{two  spaces}", true},
        {"\\text{two \\ spaces}", "\\text{two spaces}", false},
    };
    for (const Pair& pair : pairs) {
        std::string first, second, reason;
        ASSERT_TRUE(ml_latex_to_writer_qvf(pair.first, first, reason)) << pair.first << ": " << reason;
        ASSERT_TRUE(ml_latex_to_writer_qvf(pair.second, second, reason)) << pair.second << ": " << reason;
        EXPECT_EQ(Content(first) == Content(second), pair.alike) << pair.first << " / " << pair.second;
        // And the writer's form of the first reads back as it.
        const MlWriterResult written = ml_write_case("latex", first);
        ASSERT_TRUE(written.converted) << pair.first;
        std::string again;
        ASSERT_TRUE(ml_latex_to_writer_qvf(written.text, again, reason)) << written.text << ": " << reason;
        EXPECT_EQ(Content(again), Content(first)) << pair.first << " -> " << written.text;
    }
}

}  // namespace
