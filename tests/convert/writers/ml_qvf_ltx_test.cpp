// The LaTeX writer: the document frame, packages, delimiters and comment lines around the body, the converter
// function over it, and every example and fixture equation written as a document that pdflatex compiles.
#include "convert/writers/ml_qvf_ltx.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_external.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class QvfLtxTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

latex_export_options_t Options(std::uint16_t flavour, std::int16_t document, std::int16_t display,
                               std::uint32_t packages) {
    latex_export_options_t options;
    options.flavour = flavour;
    options.document = document;
    options.display = display;
    options.packages = packages;
    return options;
}

std::string SettingsWithBaseSize(const std::string& size) {
    std::string settings = ml_sample_settings();
    const std::string base = "\\SIZE(0,2,12)";
    settings.replace(settings.find(base), base.size(), "\\SIZE(0,2," + size + ")");
    return settings;
}

// What the writer makes of "x" under the options and comment texts, in the mode.
std::string Write(const latex_export_options_t& options, std::uint16_t mode, const std::string& native = "",
                  const std::string& translator = "", const std::string& size = "12") {
    CMlQvfLtx writer(options, translator, native, "");
    EXPECT_TRUE(writer.ReadQvf(ml_sample_qvf("\\B{\\C(+)}", ml_sample_creator(), SettingsWithBaseSize(size))));
    std::string out = "old";
    EXPECT_TRUE(writer.OutputLatex(out, mode));
    return out;
}

TEST_F(QvfLtxTest, DocumentFrame) {
    EXPECT_EQ(Write(Options(0, 1, 0, CML_PKG_AMS | CML_PKG_COLOR), 0),
              "\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{color}\n"
              "\\begin{document}\n$\n+\n$\n\\end{document}\n");
    // AMS LaTeX always loads the AMS packages.
    EXPECT_EQ(Write(Options(1, 1, 1, 0), 1),
              "\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n"
              "\\begin{document}\n\\[\n+\n\\]\n\\end{document}\n");
    // Every package in its order.
    const std::string all = Write(Options(0, 1, 0, 0xEFE), 0);
    EXPECT_NE(all.find("\\usepackage{color}\n\\usepackage{latexsym}\n\\usepackage{mathabx}\n\\usepackage{txfonts}\n"
                       "\\usepackage{pxfonts}\n\\usepackage{wasysym}\n\\usepackage{MnSymbol}\n"
                       "\\usepackage{eurosym}\n\\usepackage{textcomp}\n\\usepackage{fontenc}\n\\begin{document}"),
              std::string::npos)
        << all;
}

TEST_F(QvfLtxTest, MathdesignIsDroppedBesideAmsOrMnSymbol) {
    const std::string text = Write(Options(0, 1, 0, CML_PKG_MATHDESIGN | CML_PKG_MNSYMBOL), 0);
    EXPECT_NE(text.find("\\usepackage{MnSymbol}"), std::string::npos);
    EXPECT_EQ(text.find("mathdesign"), std::string::npos);
    ASSERT_EQ(CMlWarning::GetInstance().GetRecords().size(), 1u);
    EXPECT_EQ(CMlWarning::GetInstance().GetRecords()[0].message,
              "package mathdesign is invalidated. Can not use it with AMS or MnSymbol.");
    CMlWarning::GetInstance().Clear();
    EXPECT_NE(Write(Options(0, 1, 0, CML_PKG_MATHDESIGN), 0).find("\\usepackage[utopia]{mathdesign}"),
              std::string::npos);
    EXPECT_TRUE(CMlWarning::GetInstance().GetRecords().empty());
}

TEST_F(QvfLtxTest, FragmentsAndComments) {
    // MediaWiki ignores the document, display and comment settings.
    EXPECT_EQ(Write(Options(2, 1, 1, 0), 2, "native", "translator"), "<math>\n+\n</math>\n");
    // The bare body.
    EXPECT_EQ(Write(Options(0, 1, 1, 1), CMlQvfLtx::kModeBare, "native", "translator"), "+\n");
    // Another flavour: delimiters only.
    EXPECT_EQ(Write(Options(5, 1, 1, 0), 5, "native", "translator"), "\\[\n+\n\\]\n");
    EXPECT_EQ(Write(Options(0, 0, 0, 0), 0, "NATIVE", "TRANSLATOR"),
              "$\n%Translator TRANSLATOR\n+\n%Quorvelix NATIVE\n$\n");
    latex_export_options_t crlf = Options(0, 1, 0, 0);
    crlf.line_end[0] = '\r';
    crlf.line_end[1] = '\n';
    EXPECT_EQ(Write(crlf, 0),
              "\\documentclass[12pt]{article}\r\n\\begin{document}\r\n$\r\n+\r\n$\r\n\\end{document}\r\n");
}

// A blank line inside math ends the paragraph and LaTeX stops: an empty body writes no line, and a body's own
// blank lines (a comment's line end before the frame's) are dropped.
TEST_F(QvfLtxTest, BlankLinesNeverReachTheMath) {
    const auto write = [](const std::string& content, std::uint16_t flavour, std::int16_t comments) {
        latex_export_options_t options = Options(flavour, 0, 0, 0);
        options.warning_comments = comments;
        std::string latex;
        EXPECT_TRUE(cml_qvf_to_latex(ml_sample_qvf(content), latex, options, "", "", ""));
        return latex;
    };
    EXPECT_EQ(write("\\B{}", 0, 0), "$\n$\n");
    EXPECT_EQ(write("\\B{\\B{}}", 2, 0), "<math>\n</math>\n");
    EXPECT_EQ(write("\\B{}", 8, 0), "\n");
    const std::string commented = write("\\B{\\C(+)\\u(8364)\\C(-)}", 0, 1);
    EXPECT_NE(commented.find("%"), std::string::npos) << commented;
    EXPECT_EQ(commented.find("\n\n"), std::string::npos) << commented;
    EXPECT_EQ(commented.rfind("$\n+%", 0), 0u) << commented;
}

// Numbers at the ends of their ranges reach the tree's output without harm.
TEST_F(QvfLtxTest, ExtremeNumbers) {
    const std::string contents[] = {
        "\\B{\\C[99999999999,-99999999999,,,,,1e308,2147483647,99999999999](x)}",
        "\\B{\\C[,,,-2147483648,,,-1e308,-1](x)\\S(2147483647,-2147483648)\\u(99999999,-1)\\SP(-5)}",
        "\\M(2147483647,-2147483648){\\B{\\C(a)&}}\\A(2147483647,-2147483648){\\C(y)}",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        for (std::uint16_t flavour : {0, 1, 2, 8}) {
            latex_export_options_t options = Options(flavour, 1, 0, 0xFFF);
            options.warning_comments = 1;
            std::string latex;
            EXPECT_TRUE(cml_qvf_to_latex(ml_sample_qvf(content), latex, options, "", "", ""));
        }
    }
}

TEST_F(QvfLtxTest, DocumentPointSize) {
    const struct {
        const char* size;
        const char* line;
    } cases[] = {{"10.5", "[11pt]"}, {"9", "[10pt]"}, {"14", "[12pt]"}, {"11.4", "[11pt]"}, {"11.5", "[12pt]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_NE(Write(Options(0, 1, 0, 0), 0, "", "", c.size).find(c.line), std::string::npos);
    }
}

TEST_F(QvfLtxTest, ConverterFunction) {
    std::string latex = "kept";
    const latex_export_options_t options = Options(0, 0, 0, 0);
    EXPECT_FALSE(cml_qvf_to_latex(ml_sample_qvf("\\B{\\C(x)}", "Quorvelix Pro Lin v7.74"), latex, options, "", "", ""));
    EXPECT_EQ(latex, "kept");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 7);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfLtx::ReadQvf");

    // A call starts from a clean error record and warning list.
    cml_add_warning("earlier", "warning");
    ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf("\\B{\\C(+)\\HF}"), latex, options, "", "", ""));
    EXPECT_EQ(latex, "$\n+\n$\n");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 0);
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "\\HF : The QVF command is not supported. Ignored.\n");

    // Scripts reach their node.
    ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf("\\B{\\C(x)\\T(17){\\B{\\C(2)}\\V(23)}}"), latex, options, "", "", ""));
    EXPECT_EQ(latex, "$\n{x}^{2}\n$\n");

    // Bare LaTeX is read as LaTeX and written bare.
    latex_export_options_t bare = options;
    bare.flavour = 8;
    ASSERT_TRUE(cml_qvf_to_latex(ml_sample_qvf("\\B{\\C(+)}"), latex, bare, "t", "n", ""));
    EXPECT_EQ(latex, "+\n");
}

// ---------------------------------------------------------------------------------------------------------------
// Every example and fixture equation as a document that compiles

struct Equation {
    std::string name;
    std::string qvf;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The examples, the QVF samples, and the content of every golden case (layout and editing), under the settings
// of an example: those cases carry empty settings blocks.
std::vector<Equation> CorpusEquations() {
    const fs::path data = QV_TEST_DATA_DIR;
    const fs::path examples = data / ".." / ".." / "examples";
    std::vector<Equation> equations;
    for (const fs::path& folder : {examples, data / "qvf"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".qvf")
                equations.push_back({entry.path().filename().string(), ReadFile(entry.path())});
        }
    }
    const std::string header = [&] {
        const std::string example = ReadFile(examples / "quadratic.qvf");
        return example.substr(0, example.find("\\CONTENT"));
    }();
    // The QVF reader's seeds, templates of every shape among them.
    for (const auto& entry : fs::directory_iterator(data / ".." / ".." / "fuzz" / "corpus" / "qvf_reader")) {
        const std::string text = ReadFile(entry.path());
        const std::size_t content = text.find("\\CONTENT");
        if (content != std::string::npos)
            equations.push_back({"seed " + entry.path().filename().string(), header + text.substr(content)});
    }
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (entry.path().extension() != ".test") continue;
        std::istringstream lines(ReadFile(entry.path()));
        std::string line;
        bool in_qvf = false;
        while (std::getline(lines, line)) {
            if (line.rfind("<<< qvf", 0) == 0) {
                in_qvf = true;
            } else if (in_qvf) {
                const std::size_t content = line.find("\\CONTENT");
                if (content != std::string::npos)
                    equations.push_back({fs::relative(entry.path(), data).string(), header + line.substr(content)});
                break;
            }
        }
    }
    std::sort(equations.begin(), equations.end(), [](const Equation& a, const Equation& b) { return a.name < b.name; });
    return equations;
}

bool IsCompact(const std::string& qvf) { return qvf.find("\\sz(") != std::string::npos; }

// A whole document, with the comments that say what was not converted.
latex_export_options_t DocumentOptions(const std::string& qvf) {
    latex_export_options_t options = Options(0, 1, 1, CML_PKG_AMS | CML_PKG_COLOR);
    options.compact = IsCompact(qvf) ? 1 : 0;
    options.warning_comments = 1;
    return options;
}

#define QV_REQUIRE_PDFLATEX(pdflatex) QV_REQUIRE_PROGRAM(pdflatex, "pdflatex", "texlive-latex-base")

// Equations of the corpus that the writer refuses, with the reason it gives: a seed whose second matrix has two
// parameters, not the five a matrix needs; editing fixtures whose negation holds a second box where its line belongs; a
// seed whose frame template has no body.
struct Refused {
    const char* name;
    const char* message;
};
constexpr Refused kRefused[] = {
    {"seed template_shape_f.qvf", "CMlQvfLtx::ReadTemplate"},
    {"editing/keys_templates/delete_backspace_templates.test", "CMlQvfLtx::ReadNegate"},
    {"editing/keys_templates/stack_enter_leave_up_down.test", "CMlQvfLtx::ReadNegate"},
    {"editing/keys_templates/stack_tab_and_backtab.test", "CMlQvfLtx::ReadNegate"},
    {"seed template_nested.qvf", "CMlQvfLtx::ReadTempBox"},
};

const Refused* RefusalOf(const std::string& name) {
    for (const Refused& r : kRefused) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

TEST_F(QvfLtxTest, CorpusConverts) {
    const std::vector<Equation> equations = CorpusEquations();
    // The examples, the samples, the seeds and the golden cases.
    ASSERT_GE(equations.size(), 50u);
    for (const Equation& e : equations) {
        SCOPED_TRACE(e.name);
        if (const Refused* refused = RefusalOf(e.name)) {
            std::string latex;
            EXPECT_FALSE(cml_qvf_to_latex(e.qvf, latex, DocumentOptions(e.qvf), "", "", ""));
            EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
            EXPECT_EQ(CMlError::GetInstance().GetMessage(), refused->message);
            continue;
        }
        std::string latex;
        EXPECT_TRUE(cml_qvf_to_latex(e.qvf, latex, DocumentOptions(e.qvf), "", "", ""))
            << CMlError::GetInstance().GetMessage();
        EXPECT_EQ(latex.rfind("\\documentclass", 0), 0u);
    }
}

TEST_F(QvfLtxTest, CheckerCatchesADocumentThatDoesNotCompile) {
    QV_REQUIRE_PDFLATEX(pdflatex);
    std::string log;
    EXPECT_TRUE(
        ml_pdflatex_compiles(pdflatex, "\\documentclass{article}\n\\begin{document}\n$x$\n\\end{document}\n", log))
        << log;
    EXPECT_FALSE(ml_pdflatex_compiles(
        pdflatex, "\\documentclass{article}\n\\begin{document}\n$\\frac{x$\n\\end{document}\n", log));
    EXPECT_FALSE(ml_pdflatex_compiles(
        pdflatex, "\\documentclass{article}\n\\usepackage{nosuchpackagehere}\n\\begin{document}\nx\n\\end{document}\n",
        log));
}

// Every document compiles. The equations go into one document first (they share the preamble); only when that
// fails is each compiled alone, to name the ones that fail.
TEST_F(QvfLtxTest, CorpusDocumentsCompile) {
    QV_REQUIRE_PDFLATEX(pdflatex);
    const std::vector<Equation> equations = CorpusEquations();
    std::vector<Equation> documents;  // name and LaTeX
    std::string preamble;
    std::string bodies;
    bool shared_preamble = true;
    for (const Equation& e : equations) {
        if (RefusalOf(e.name) != nullptr) continue;
        std::string latex;
        ASSERT_TRUE(cml_qvf_to_latex(e.qvf, latex, DocumentOptions(e.qvf), "", "", "")) << e.name;
        if (!ml_is_ascii(latex)) continue;
        documents.push_back({e.name, latex});
        const std::size_t begin = latex.find("\\begin{document}\n");
        const std::size_t end = latex.find("\\end{document}");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        const std::string head = latex.substr(0, begin);
        if (preamble.empty()) preamble = head;
        shared_preamble = shared_preamble && head == preamble;
        bodies += "% " + e.name + "\n" + latex.substr(begin + 17, end - begin - 17);
    }
    std::string log;
    if (shared_preamble &&
        ml_pdflatex_compiles(pdflatex, preamble + "\\begin{document}\n" + bodies + "\\end{document}\n", log))
        return;
    for (const Equation& d : documents)
        EXPECT_TRUE(ml_pdflatex_compiles(pdflatex, d.qvf, log)) << d.name << "\n" << d.qvf << "\n" << log;
}

}  // namespace
