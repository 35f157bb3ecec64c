// The writer's LaTeX for the formulas a person types (matrices, cases, binomials, functions of an argument,
// integrals with their differential, named spaces) typesets as that person's own LaTeX: pdflatex sets both as
// pages and pdftoppm draws each page, which must show the same ink. The formulas and the LaTeX written by hand
// are in tests/data/convert/latex/by_hand/formulas.tsv.
#include "convert/ml_convert.h"
#include "convert/support/ml_external.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Formula {
    std::string name;
    std::string content;
    std::string by_hand;
};

std::vector<Formula> ReadFormulas() {
    std::ifstream in(std::filesystem::path(QV_TEST_DATA_DIR) / "convert" / "latex" / "by_hand" / "formulas.tsv");
    std::vector<Formula> formulas;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Formula formula;
        std::getline(fields, formula.name, '\t');
        std::getline(fields, formula.content, '\t');
        std::getline(fields, formula.by_hand);
        formulas.push_back(formula);
    }
    return formulas;
}

constexpr int kDotsPerInch = 300;

// One tall page, each formula in display style centred in a band an inch high, the first band half an inch
// below the page's top: the two pages hold their formulas at the same places, and a band is a formula.
std::string Document(const std::vector<std::string>& formulas) {
    std::string document =
        "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\pagestyle{empty}\n"
        "\\setlength{\\pdfpageheight}{" +
        std::to_string(formulas.size() + 1) +
        "in}\n\\setlength{\\textheight}{\\pdfpageheight}\n\\setlength{\\voffset}{-0.5in}\n"
        "\\setlength{\\topmargin}{0pt}\n\\setlength{\\headheight}{0pt}\n\\setlength{\\headsep}{0pt}\n"
        "\\setlength{\\parindent}{0pt}\n\\begin{document}\n\\offinterlineskip\n";
    for (const std::string& math : formulas)
        document += "\\vbox to 1in{\\vss\\hbox to \\textwidth{\\hss$\\displaystyle\n" + math + "\n$\\hss}\\vss}\n";
    return document + "\\end{document}\n";
}

// The bands of the page drawn in grey levels (from a binary PGM file); empty when the document did not compile
// or the picture is not as drawn.
std::vector<std::string> Drawn(const std::string& pdflatex, const std::string& pdftoppm,
                               const std::vector<std::string>& formulas, std::string& log) {
    std::string pdf;
    if (!ml_pdflatex_compiles(pdflatex, Document(formulas), log, &pdf)) return {};
    std::string pgm;
    const qv::test::program_result run =
        ml_run_program(pdftoppm, {"-r", std::to_string(kDotsPerInch), "-gray", "-singlefile", "page.pdf", "page"}, "",
                       {{"page.pdf", pdf}}, "page.pgm", &pgm);
    if (!run.ran || run.status != 0) {
        log = run.out;
        return {};
    }
    std::istringstream header(pgm);
    std::string magic;
    std::size_t width = 0;
    std::size_t height = 0;
    int maximum = 0;
    header >> magic >> width >> height >> maximum;
    const std::size_t pixels = static_cast<std::size_t>(header.tellg()) + 1;
    if (magic != "P5" || pixels + width * height != pgm.size()) return {};
    std::vector<std::string> bands;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const std::size_t top = (i * 2 + 1) * kDotsPerInch / 2;
        if ((top + kDotsPerInch) > height) return {};
        bands.push_back(pgm.substr(pixels + top * width, kDotsPerInch * width));
    }
    return bands;
}

class LatexByHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(LatexByHandTest, TypesetsAsThePersonWhoTypedItWrote) {
    QV_REQUIRE_PROGRAM(pdflatex, "pdflatex", "texlive-latex-base");
    QV_REQUIRE_PROGRAM(pdftoppm, "pdftoppm", "poppler-utils");
    const std::vector<Formula> formulas = ReadFormulas();
    ASSERT_EQ(formulas.size(), 31u);
    std::vector<std::string> ours;
    std::vector<std::string> theirs;
    for (const Formula& formula : formulas) {
        latex_export_options_t options;
        options.flavour = 8;
        options.packages = CML_PKG_AMS;
        std::string latex;
        ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf(formula.content), latex, options, "", "", ""))
            << formula.name << ": " << CMlError::GetInstance().GetMessage();
        while (!latex.empty() && latex.back() == '\n') latex.pop_back();
        ours.push_back(latex);
        theirs.push_back(formula.by_hand);
    }
    std::string log;
    const std::vector<std::string> our_pages = Drawn(pdflatex, pdftoppm, ours, log);
    ASSERT_EQ(our_pages.size(), formulas.size()) << log;
    const std::vector<std::string> their_pages = Drawn(pdflatex, pdftoppm, theirs, log);
    ASSERT_EQ(their_pages.size(), formulas.size()) << log;
    int alike = 0;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const bool same = our_pages[i] == their_pages[i];
        alike += same ? 1 : 0;
        EXPECT_TRUE(same) << formulas[i].name << "\nwritten: " << ours[i] << "\nby hand: " << theirs[i];
    }
    std::printf("%d of %zu formulas typeset as written by hand\n", alike, formulas.size());
}

}  // namespace
