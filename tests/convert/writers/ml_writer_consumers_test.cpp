// The writers' outputs of every golden case, handed to programs nobody here wrote: pdflatex compiles every LaTeX
// body, MathJax's AsciiMath input (tests/js, installed by scripts/setup) parses every AsciiMath text, and
// espeak-ng speaks every spoken text aloud, not silence.
#include "convert/support/ml_external.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    for (const Written& w : written) {
        if (!ml_is_ascii(w.text)) continue;
        bodies += "% " + w.name + "\n" + display(w.text);
    }
    std::string log;
    if (ml_pdflatex_compiles(pdflatex, LatexDocument(bodies), log)) return;
    for (const Written& w : written) {
        if (!ml_is_ascii(w.text)) continue;
        EXPECT_TRUE(ml_pdflatex_compiles(pdflatex, LatexDocument(display(w.text)), log)) << w.name << "\n"
                                                                                         << w.text << "\n"
                                                                                         << log;
    }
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
    const MlRunResult run = ml_run_program(node, {(ConsumerFolder() / "asciimath_check.js").string()}, input);
    std::vector<std::string> verdicts;
    std::istringstream lines(run.output);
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
        const MlRunResult run = ml_run_program(espeak, {"-w", "spoken.wav", "--stdin"}, w.text, {}, "spoken.wav", &wav);
        ASSERT_TRUE(run.ran && run.status == 0) << run.output;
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
