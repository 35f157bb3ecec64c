// The writer's LaTeX typesets as a person would write the same mathematics by hand: pdflatex compiles both, and
// the two pages, drawn by pdftoppm, must show the same ink. Operators and relations keep their spacing, special
// characters show as themselves, primes are superscripts and capital Greek stands upright.
#include "convert/ml_convert.h"
#include "convert/support/ml_external.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LatexSpacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

std::string Page(const std::string& math) {
    return "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\pagestyle{empty}\n"
           "\\begin{document}\n\\[\n" +
           math + "\n\\]\n\\end{document}\n";
}

// The page drawn in grey levels (a PGM file), or empty when it could not be made.
std::string Drawn(const std::string& pdflatex, const std::string& pdftoppm, const std::string& math, std::string& log) {
    std::string pdf;
    if (!ml_pdflatex_compiles(pdflatex, Page(math), log, &pdf)) return {};
    std::string pgm;
    const qv::test::program_result run = ml_run_program(
        pdftoppm, {"-r", "300", "-gray", "-singlefile", "page.pdf", "page"}, "", {{"page.pdf", pdf}}, "page.pgm", &pgm);
    if (!run.ran || run.status != 0) log = run.out;
    return pgm;
}

TEST_F(LatexSpacingTest, TypesetsAsTheSameMathematicsWrittenByHand) {
    QV_REQUIRE_PROGRAM(pdflatex, "pdflatex", "texlive-latex-base");
    QV_REQUIRE_PROGRAM(pdftoppm, "pdftoppm", "poppler-utils");
    const std::string gamma = std::to_string(cml_symbol_id_by_latex("\\Gamma"));
    const std::string square = "\\T(17){\\B{\\C(2)}}";
    struct Case {
        const char* name;
        std::string content;
        const char* by_hand;
    };
    const Case cases[] = {
        {"binary operators and a relation",
         "\\B{\\C(a)" + square + "\\S(378)\\C(b)" + square + "\\S(187)\\C(c)" + square + "}", "a^2+b^2=c^2"},
        {"typed operators and relations", "\\B{\\C(x)\\C(=)\\C(y)\\C(+)\\C(1)\\C(<)\\C(z)}", "x=y+1<z"},
        {"a sign after a relation", "\\B{\\C(x)\\S(187)\\S(291)\\C(b)}", "x=-b"},
        {"a prime", "\\B{\\A(1,5){\\C(f)}\\C(\\()\\C(a)\\C(\\))}", "f'(a)"},
        {"two primes", "\\B{\\A(1,6){\\C(g)}}", "g''"},
        {"capital Greek upright", "\\B{\\S(" + gamma + ")\\C(\\()\\C(x)\\C(\\))}", "\\Gamma(x)"},
        {"a caret, a tilde and a backslash", "\\B{\\C(a^b~c\\\\d)}",
         "a\\mbox{\\textasciicircum}b\\mbox{\\textasciitilde}c\\backslash{}d"},
        {"markup characters", "\\B{\\C(\\{x\\}\\_\\#\\&\\%\\$)}", "\\{x\\}\\_\\#\\&\\%\\$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        latex_export_options_t options;
        options.flavour = 8;
        options.packages = CML_PKG_AMS;
        std::string latex;
        ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf(c.content), latex, options, "", "", ""))
            << CMlError::GetInstance().GetMessage();
        while (!latex.empty() && latex.back() == '\n') latex.pop_back();
        std::string log;
        const std::string ours = Drawn(pdflatex, pdftoppm, latex, log);
        ASSERT_FALSE(ours.empty()) << latex << "\n" << log;
        const std::string theirs = Drawn(pdflatex, pdftoppm, c.by_hand, log);
        ASSERT_FALSE(theirs.empty()) << c.by_hand << "\n" << log;
        EXPECT_TRUE(ours == theirs) << "written: " << latex << "\nby hand: " << c.by_hand;
    }
}

}  // namespace
