// The writers' outputs of every golden case, handed to programs nobody here wrote: pdflatex compiles every LaTeX
// body, xmllint reads every MathML text (each namespace form, and the page) as well-formed XML, Python's XML
// parser gives back the annotations' texts as they were given, MathJax's MathML input (tests/js, installed by
// scripts/setup) parses and renders every MathML text, MathJax's AsciiMath input parses every AsciiMath text, and
// espeak-ng speaks every spoken text aloud, not silence.
#include "convert/ml_convert.h"
#include "convert/support/ml_external.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WriterConsumers : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

struct Written {
    std::string name;
    std::string text;
    std::string warnings;
};

// What the writer makes of every case of its folder that converts.
std::vector<Written> WrittenCases(const std::string& notation) {
    std::vector<Written> written;
    for (const MlWriterCase& c : ml_writer_cases(notation)) {
        const MlWriterResult result = ml_write_case(notation, c.qvf);
        if (result.converted) written.push_back({c.name, result.text, result.warnings});
    }
    return written;
}

// ---------------------------------------------------------------------------------------------------------------
// LaTeX

std::string LatexDocument(const std::string& bodies) {
    return "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{color}\n"
           "\\begin{document}\n" +
           bodies + "\\end{document}\n";
}

// The cases go into one document first; only when that fails is each compiled alone, to name the ones that fail.
TEST_F(WriterConsumers, PdflatexCompilesEveryLatexBody) {
    QV_REQUIRE_PROGRAM(pdflatex, "pdflatex", "texlive-latex-base");
    const std::vector<Written> written = WrittenCases("latex");
    ASSERT_GE(written.size(), 100u);
    std::string bodies;
    // A display of its own for each (an empty one writes nothing: a blank line inside math ends the paragraph).
    const auto display = [](const std::string& text) {
        return text.find_first_not_of('\n') == std::string::npos ? std::string() : "\\[\n" + text + "\\]\n";
    };
    // Every case, whatever characters it holds: a character the writer emits must compile too.
    for (const Written& w : written) bodies += "% " + w.name + "\n" + display(w.text);
    std::string log;
    if (ml_pdflatex_compiles(pdflatex, LatexDocument(bodies), log)) return;
    for (const Written& w : written) {
        EXPECT_TRUE(ml_pdflatex_compiles(pdflatex, LatexDocument(display(w.text)), log)) << w.name << "\n"
                                                                                         << w.text << "\n"
                                                                                         << log;
    }
}

// KaTeX (tests/js, installed by scripts/setup) typesets every LaTeX body as well: it knows LaTeX's and amsmath's
// math commands and refuses plain TeX's box and glue primitives, which a formula pasted into a web page cannot hold.
fs::path KatexFolder() { return fs::path(QV_TEST_DATA_DIR) / ".." / "js"; }

// KaTeX's verdict on each body, one line per body: "ok", or "error" and its reason.
std::vector<std::string> KatexVerdicts(const std::string& node, const std::vector<std::string>& bodies) {
    std::string input = "[";
    for (const std::string& b : bodies) input += (input.size() > 1 ? "," : "") + qv::test::json_string(b);
    input += "]";
    const qv::test::program_result run = ml_run_program(node, {(KatexFolder() / "katex_check.js").string()}, input);
    std::vector<std::string> verdicts;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) verdicts.push_back(line);
    return verdicts;
}

TEST_F(WriterConsumers, KatexTypesetsEveryLatexBody) {
    QV_REQUIRE_PROGRAM(node, "node", "nodejs");
    if (!fs::exists(KatexFolder() / "node_modules" / "katex")) GTEST_SKIP() << "KaTeX is not installed in tests/js";
    const std::vector<Written> written = WrittenCases("latex");
    ASSERT_GE(written.size(), 100u);
    std::vector<std::string> bodies;
    for (const Written& w : written) bodies.push_back(w.text);
    // The checker itself refuses what it should: a plain TeX primitive.
    bodies.push_back("\\raise0.3ex\\hbox{$x$}");
    const std::vector<std::string> verdicts = KatexVerdicts(node, bodies);
    ASSERT_EQ(verdicts.size(), bodies.size());
    EXPECT_EQ(verdicts.back().rfind("error", 0), 0u) << verdicts.back();
    std::size_t refused = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (verdicts[i] == "ok") continue;
        ++refused;
        ADD_FAILURE() << written[i].name << "\n" << written[i].text << "\n" << verdicts[i];
    }
    std::printf("KaTeX took %zu of %zu LaTeX bodies\n", written.size() - refused, written.size());
}

// ---------------------------------------------------------------------------------------------------------------
// AsciiMath

fs::path ConsumerFolder() { return fs::path(QV_TEST_DATA_DIR) / ".." / "js"; }

// MathJax's AsciiMath input, as installed by scripts/setup; the reason when it is not.
#define QV_REQUIRE_MATHJAX(node)                                                                                   \
    QV_REQUIRE_PROGRAM(node, "node", "nodejs");                                                                    \
    if (!fs::exists(ConsumerFolder() / "node_modules" / "mathjax-full")) {                                         \
        const char* ci = std::getenv("CI");                                                                        \
        if (ci != nullptr && std::string(ci) == "true") FAIL() << "MathJax is missing: scripts/setup installs it"; \
        GTEST_SKIP() << "MathJax is not installed in tests/js (scripts/setup installs it)";                        \
    }

// The checker's verdict on each text, one line per text.
std::vector<std::string> MathJaxVerdicts(const std::string& node, const std::vector<std::string>& texts) {
    std::string input;
    for (const std::string& t : texts) input += t + "\n";
    const qv::test::program_result run =
        ml_run_program(node, {(ConsumerFolder() / "asciimath_check.js").string()}, input);
    std::vector<std::string> verdicts;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) verdicts.push_back(line);
    return verdicts;
}

TEST_F(WriterConsumers, MathJaxCheckerCatchesAnError) {
    QV_REQUIRE_MATHJAX(node);
    const std::vector<std::string> verdicts = MathJaxVerdicts(node, {"x^2+1", "sqrt"});
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[0].rfind("ok <math", 0), 0u) << verdicts[0];
    EXPECT_NE(verdicts[0].find("<msup>"), std::string::npos) << verdicts[0];
    EXPECT_EQ(verdicts[1].rfind("error missing operand", 0), 0u) << verdicts[1];
}

TEST_F(WriterConsumers, MathJaxParsesEveryAsciiMathText) {
    QV_REQUIRE_MATHJAX(node);
    const std::vector<Written> written = WrittenCases("asciimath");
    ASSERT_GE(written.size(), 100u);
    std::vector<std::string> texts;
    for (const Written& w : written) {
        std::string text = w.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        ASSERT_EQ(text.find('\n'), std::string::npos) << w.name;
        texts.push_back(text);
    }
    const std::vector<std::string> verdicts = MathJaxVerdicts(node, texts);
    ASSERT_EQ(verdicts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(verdicts[i].rfind("ok ", 0), 0u) << written[i].name << ": " << texts[i] << "\n" << verdicts[i];
        // Whatever the text holds comes out as something: a non-empty text is not parsed into nothing.
        if (texts[i].find_first_not_of(' ') == std::string::npos) {
            EXPECT_FALSE(written[i].warnings.empty()) << written[i].name;
        } else {
            EXPECT_NE(verdicts[i].find("<m", verdicts[i].find("<mstyle") + 1), std::string::npos)
                << written[i].name << "\n"
                << verdicts[i];
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// MathML

// MathJax's verdict on each MathML text, one line per text.
std::vector<std::string> MathMLVerdicts(const std::string& node, const std::vector<std::string>& texts) {
    std::string input = "[";
    for (const std::string& t : texts) input += (input.size() > 1 ? "," : "") + qv::test::json_string(t);
    input += "]";
    const qv::test::program_result run = ml_run_program(node, {(ConsumerFolder() / "mathml_check.js").string()}, input);
    std::vector<std::string> verdicts;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) verdicts.push_back(line);
    return verdicts;
}

// xmllint's complaints about the texts read as XML files, without the network; empty when every one is
// well-formed.
std::string XmllintComplaints(const std::string& xmllint, const std::vector<std::string>& texts) {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments = {"--noout", "--nonet"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        files.push_back({"equation" + std::to_string(i) + ".xml", texts[i]});
        arguments.push_back(files.back().first);
    }
    const qv::test::program_result run = ml_run_program(xmllint, arguments, "", files);
    if (!run.ran) return "xmllint did not run";
    return run.status == 0 ? run.out : "status " + std::to_string(run.status) + "\n" + run.out;
}

// The annotations of each MathML text as Python's XML parser reads them: for each text, its annotations' texts in
// order, "encoding=text". One run for all texts.
std::vector<std::vector<std::string>> ParsedAnnotations(const std::string& python,
                                                        const std::vector<std::string>& texts) {
    // Each text is a file; each annotation comes back as hexadecimal, one text per line, so that any character
    // survives the trip.
    const char* script =
        "import sys, xml.etree.ElementTree as ET\n"
        "for name in sys.argv[1:]:\n"
        "    found = [e.get('encoding', '') + '=' + (e.text or '') for e in ET.parse(name).iter()\n"
        "             if e.tag.endswith('}annotation') or e.tag == 'annotation']\n"
        "    print(' '.join(f.encode('utf-8').hex() for f in found))\n";
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments = {"-c", script};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        files.push_back({"equation" + std::to_string(i) + ".xml", texts[i]});
        arguments.push_back(files.back().first);
    }
    const qv::test::program_result run = ml_run_program(python, arguments, "", files);
    std::vector<std::vector<std::string>> annotations;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> found;
        std::istringstream words(line);
        std::string hex;
        while (words >> hex) {
            std::string text;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            found.push_back(text);
        }
        annotations.push_back(found);
    }
    return annotations;
}

TEST_F(WriterConsumers, MathMLCheckerCatchesAnError) {
    QV_REQUIRE_MATHJAX(node);
    const std::vector<std::string> verdicts = MathMLVerdicts(
        node, {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><msup><mi>x</mi><mn>2</mn></msup></math>",
               "<math><mfrac><mi>x</mi></mfrac></math>", "<math><mfoo>x</mfoo></math>"});
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_EQ(verdicts[0].rfind("ok <math", 0), 0u) << verdicts[0];
    EXPECT_EQ(verdicts[1].rfind("error", 0), 0u) << verdicts[1];
    EXPECT_EQ(verdicts[2].rfind("error", 0), 0u) << verdicts[2];
}

TEST_F(WriterConsumers, XmllintCatchesAnError) {
    QV_REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
    EXPECT_EQ(XmllintComplaints(xmllint, {"<math><mi>x</mi></math>"}), "");
    EXPECT_NE(XmllintComplaints(xmllint, {"<math><mi>x</mi></math>", "<math><mi>x</math>"}), "");
}

// Every case in each namespace form, one line and indented: well-formed, and MathJax parses and draws each. The
// entity-name forms name their characters by the MathML DTD's entities, which a bare math element does not
// declare, so only MathJax, which knows every MathML entity, reads them (xmllint has no DTD here to take them
// from).
TEST_F(WriterConsumers, EveryMathMLTextIsWellFormedAndRendered) {
    QV_REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
    QV_REQUIRE_MATHJAX(node);
    const std::vector<MlWriterCase> cases = ml_writer_cases("mathml");
    ASSERT_GE(cases.size(), 100u);
    struct Form {
        std::int16_t namespace_form;
        bool indent;
        std::int16_t entity_form;
    };
    for (const Form form : {Form{2, true, 0}, Form{2, false, 0}, Form{1, false, 0}, Form{0, true, 0}, Form{2, false, 1},
                            Form{2, false, 2}}) {
        SCOPED_TRACE("namespace form " + std::to_string(form.namespace_form) + (form.indent ? ", indented" : "") +
                     ", entity form " + std::to_string(form.entity_form));
        std::vector<std::string> names;
        std::vector<std::string> texts;
        for (const MlWriterCase& c : cases) {
            const MlWriterResult result = ml_write_mathml(c.qvf, form.namespace_form, form.indent, form.entity_form);
            if (!result.converted) continue;
            names.push_back(c.name);
            texts.push_back(result.text);
        }
        ASSERT_GE(texts.size(), 100u);
        if (form.entity_form == 0) {
            EXPECT_EQ(XmllintComplaints(xmllint, texts), "");
        }
        const std::vector<std::string> verdicts = MathMLVerdicts(node, texts);
        ASSERT_EQ(verdicts.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(verdicts[i].rfind("ok ", 0), 0u) << names[i] << "\n" << texts[i] << "\n" << verdicts[i];
    }
}

// MathJax's drawing of each MathML text: whether every operator has ink and every enclosure its mark.
std::vector<std::string> MarkVerdicts(const std::string& node, const std::vector<std::string>& texts) {
    std::string input = "[";
    for (const std::string& t : texts) input += (input.size() > 1 ? "," : "") + qv::test::json_string(t);
    input += "]";
    const qv::test::program_result run =
        ml_run_program(node, {(ConsumerFolder() / "mathml_marks_check.js").string()}, input);
    std::vector<std::string> verdicts;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) verdicts.push_back(line);
    return verdicts;
}

TEST_F(WriterConsumers, MarksCheckerCatchesWhatIsNotDrawn) {
    QV_REQUIRE_MATHJAX(node);
    const std::vector<std::string> verdicts =
        MarkVerdicts(node, {"<math><mrow><mo fence=\"true\">(</mo><mrow><mi>x</mi></mrow><mo fence=\"true\">)</mo>"
                            "</mrow><menclose notation=\"box\"><mi>a</mi></menclose></math>",
                            "<math><mo></mo><mi>x</mi></math>",
                            "<math><menclose notation=\"nothing\"><mi>a</mi></menclose></math>"});
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_EQ(verdicts[0], "ok operators 2, enclosures 1");
    EXPECT_EQ(verdicts[1].rfind("error operators drawn 0 of 1", 0), 0u) << verdicts[1];
    EXPECT_EQ(verdicts[2].rfind("error", 0), 0u) << verdicts[2];
}

// Every fence sign, bar and separator of every case is drawn with ink, and every enclosure with its mark: a
// fence written in a form MathJax does not draw, or a sign it has no glyph for and leaves empty, fails here.
TEST_F(WriterConsumers, MathJaxDrawsEveryFenceSignAndEnclosure) {
    QV_REQUIRE_MATHJAX(node);
    std::vector<std::string> names;
    std::vector<std::string> texts;
    for (const MlWriterCase& c : ml_writer_cases("mathml")) {
        const MlWriterResult result = ml_write_mathml(c.qvf, 2, false);
        if (!result.converted) continue;
        names.push_back(c.name);
        texts.push_back(result.text);
    }
    const std::vector<std::string> verdicts = MarkVerdicts(node, texts);
    ASSERT_EQ(verdicts.size(), texts.size());
    int fenced = 0;
    int enclosed = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(verdicts[i].rfind("ok ", 0), 0u) << names[i] << "\n" << texts[i] << "\n" << verdicts[i];
        fenced += texts[i].find("<mo fence=\"true\">") != std::string::npos ? 1 : 0;
        enclosed += verdicts[i].find("enclosures 0") == std::string::npos ? 1 : 0;
    }
    // The cases hold fences and enclosures to draw: every fence code and every frame and strike.
    EXPECT_GE(fenced, 20);
    EXPECT_GE(enclosed, 10);
}

TEST_F(WriterConsumers, TheMathMLPageIsWellFormedXhtml) {
    QV_REQUIRE_PROGRAM(xmllint, "xmllint", "libxml2-utils");
    const std::vector<MlWriterCase> cases = ml_writer_cases("mathml");
    ASSERT_FALSE(cases.empty());
    for (const std::int16_t namespace_form : {0, 1, 2}) {
        mathml_export_options_t options;
        options.namespace_form = namespace_form;
        options.html_page = 1;
        options.compact = cases.front().qvf.find("\\sz(") != std::string::npos ? 1 : 0;
        std::string page;
        ASSERT_TRUE(cml_qvf_to_mathml(cases.front().qvf, page, options, "generator line", "", "")) << namespace_form;
        EXPECT_EQ(XmllintComplaints(xmllint, {page}), "") << page;
        // The page's root element is XHTML's, whatever form the math element takes.
        // xmllint ends what it prints with a line break.
        const auto ask = [&](const std::string& path) {
            std::string answer =
                ml_run_program(xmllint, {"--nonet", "--xpath", path, "page.xml"}, "", {{"page.xml", page}}).out;
            if (!answer.empty() && answer.back() == '\n') answer.pop_back();
            return answer;
        };
        const std::string root = ask("namespace-uri(/*)");
        EXPECT_EQ(root, "http://www.w3.org/1999/xhtml") << page;
        const std::string math = ask("namespace-uri(//*[local-name()='math'])");
        // Without a namespace of its own, the math element is in the page's.
        EXPECT_EQ(math, namespace_form == 0 ? "http://www.w3.org/1999/xhtml" : "http://www.w3.org/1998/Math/MathML");
    }
}

// The annotations carry the caller's texts, the equation's QVF text included, back exactly as they were given,
// whatever they hold (ampersands, references written out, markup characters, line breaks with a margin).
TEST_F(WriterConsumers, AnnotationsGiveBackTheirTextsUnchanged) {
    QV_REQUIRE_PROGRAM(python, "python3", "python3");
    const std::vector<MlWriterCase> cases = ml_writer_cases("mathml");
    ASSERT_GE(cases.size(), 100u);
    // Line breaks followed by a margin too: the indented output's own margin is not the text's.
    const std::string tex = "\\begin{matrix}\n    a & b \\\\ &amp; &#x2261;\n  <c> \\end{matrix}";
    std::vector<std::string> names;
    std::vector<std::string> qvfs;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The prefixed and the default namespace form take turns, on one line and indented.
        const std::int16_t namespace_form = i % 2 == 0 ? 1 : 2;
        const MlWriterResult result = ml_write_mathml(cases[i].qvf, namespace_form, i % 4 < 2, 0, cases[i].qvf, tex);
        if (!result.converted) continue;
        names.push_back(cases[i].name);
        qvfs.push_back(cases[i].qvf);
        texts.push_back(result.text);
    }
    ASSERT_GE(texts.size(), 100u);
    const std::vector<std::vector<std::string>> annotations = ParsedAnnotations(python, texts);
    ASSERT_EQ(annotations.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(annotations[i], (std::vector<std::string>{"Quorvelix=" + qvfs[i], "TeX=" + tex})) << names[i];
}

// ---------------------------------------------------------------------------------------------------------------
// Spoken text

// The loudest sample of a 16-bit PCM WAV file, and how many samples it holds; 0 and 0 when it is not one.
void WavLoudness(const std::string& wav, int& loudest, std::size_t& samples) {
    loudest = 0;
    samples = 0;
    const std::size_t data = wav.find("data");
    if (wav.compare(0, 4, "RIFF") != 0 || data == std::string::npos || data + 8 > wav.size()) return;
    for (std::size_t at = data + 8; at + 1 < wav.size(); at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wav.data() + at, sizeof sample);
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        ++samples;
    }
}

TEST_F(WriterConsumers, EspeakSpeaksEverySpokenText) {
    QV_REQUIRE_PROGRAM(espeak, "espeak-ng", "espeak-ng");
    const std::vector<Written> written = WrittenCases("speech");
    ASSERT_GE(written.size(), 100u);
    // espeak-ng's own minimum for something said: a tenth of a second at its 22,050 samples a second, well
    // above the noise floor.
    constexpr std::size_t kLeastSamples = 2205;
    constexpr int kLeastPeak = 1000;
    for (const Written& w : written) {
        SCOPED_TRACE(w.name + ": " + w.text);
        // A text with nothing to say is one whose every construct the notation cannot show, each with a warning.
        if (w.text.find_first_not_of(" \n") == std::string::npos) {
            EXPECT_FALSE(w.warnings.empty());
            continue;
        }
        std::string wav;
        const qv::test::program_result run =
            ml_run_program(espeak, {"-w", "spoken.wav", "--stdin"}, w.text, {}, "spoken.wav", &wav);
        ASSERT_TRUE(run.ran && run.status == 0) << run.out;
        int loudest = 0;
        std::size_t samples = 0;
        WavLoudness(wav, loudest, samples);
        EXPECT_GE(samples, kLeastSamples);
        EXPECT_GE(loudest, kLeastPeak);
    }
}

TEST_F(WriterConsumers, SilenceIsToldFromSpeech) {
    QV_REQUIRE_PROGRAM(espeak, "espeak-ng", "espeak-ng");
    std::string wav;
    ml_run_program(espeak, {"-w", "spoken.wav", "--stdin"}, " ", {}, "spoken.wav", &wav);
    int loudest = 0;
    std::size_t samples = 0;
    WavLoudness(wav, loudest, samples);
    EXPECT_LT(loudest, 1000);
    ml_run_program(espeak, {"-w", "spoken.wav", "--stdin"}, "x squared plus one", {}, "spoken.wav", &wav);
    WavLoudness(wav, loudest, samples);
    EXPECT_GE(loudest, 1000);
}

}  // namespace
