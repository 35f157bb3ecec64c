// The AsciiMath, Mathematica and spoken-text writers around the tree's own texts: the AsciiMath delimiters, the
// blank collapse of the converter functions, the Wolfram Alpha query, and the contexts of their refusals.
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_asciimath.h"
#include "convert/writers/ml_qvf_mathspeech.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class QvfTextWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

// "x+1" in a box.
const std::string kSum = "\\B{\\C(x)\\S(378)\\C(1)}";

TEST_F(QvfTextWritersTest, AsciiMathDelimiters) {
    struct Case {
        std::int16_t type;
        const char* text;
    };
    const Case cases[] = {
        {0, " x  + 1"}, {1, "` x  + 1`"}, {2, "amath  x  + 1 endamath"}, {3, "amath  x  + 1"}, {7, " x  + 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        asciimath_options_t options;
        options.delimiter_type = c.type;
        CMlQvfAsciiMath writer(options);
        ASSERT_TRUE(writer.ReadQvf(ml_sample_qvf(kSum)));
        std::string out = "old";
        EXPECT_TRUE(writer.OutputAsciiMath(out));
        EXPECT_EQ(out, c.text);
    }
}

// The converter functions leave one blank of every run; the writers themselves keep them.
TEST_F(QvfTextWritersTest, FunctionsCollapseBlanksTheSpeechWriterKeepsThem) {
    asciimath_options_t options;
    options.delimiter_type = 2;
    std::string text;
    ASSERT_TRUE(cml_qvf_to_asciimath(ml_sample_qvf(kSum), text, options));
    EXPECT_EQ(text, "amath x + 1 endamath");
    ASSERT_TRUE(cml_qvf_to_mathematica(ml_sample_qvf(kSum), text, options));
    EXPECT_EQ(text, " x + 1");
    std::string query = "old";
    ASSERT_TRUE(cml_qvf_to_wolfram_query(ml_sample_qvf(kSum), query, options));
    EXPECT_EQ(query, std::string(kCmlWolframQueryAddress) + "x+%2B+1");
    std::string spoken;
    // A text's blanks are its own: "a", the text " and ", "b".
    ASSERT_TRUE(cml_qvf_to_mathspeech(ml_sample_qvf("\\B{\\C(a)\\C[,,,,,0,,1,,]( and )\\C(b)}"), spoken, {}));
    EXPECT_NE(spoken.find("  "), std::string::npos) << spoken;
}

// An equation with nothing to write leaves the query as the caller had it.
TEST_F(QvfTextWritersTest, ABlankQueryLeavesTheAddressAlone) {
    std::string query = "old";
    EXPECT_TRUE(cml_qvf_to_wolfram_query(ml_sample_qvf("\\B{}"), query, {}));
    EXPECT_EQ(query, "old");
}

TEST_F(QvfTextWritersTest, RefusalsNameTheirWriter) {
    struct Case {
        const char* name;
        std::string qvf;
        int code;
        const char* asciimath;
        const char* speech;
    };
    const Case cases[] = {
        {"no content", "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\SETTING{" + ml_sample_settings() + "}", 3,
         "CMlQvfAsciiMath::ReadQvf", "CMlQvfMathSpeech::ReadQvf"},
        {"neither Windows nor Mac", ml_sample_qvf(kSum, "Quorvelix Pro Lin v7.74"), 7, "CMlQvfAsciiMath::ReadQvf",
         "CMlQvfMathSpeech::ReadQvf"},
        {"a template without parameters", ml_sample_qvf("\\B{\\T(){\\B{}}}"), 3, "CMlQvfAsciiMath::ReadContent",
         "CMlQvfMathSpeech::ReadContent"},
        {"a matrix short of parameters", ml_sample_qvf("\\B{\\T(47,1,1,0){\\R(0,0){\\B{}}}}"), 3,
         "CMlQvfAsciiMath::ReadTemplate", "CMlQvfMathSpeech::ReadTemplate MATRIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "kept";
        EXPECT_FALSE(cml_qvf_to_asciimath(c.qvf, out, {}));
        EXPECT_EQ(CMlError::GetInstance().GetCode(), c.code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), c.asciimath);
        EXPECT_FALSE(cml_qvf_to_mathematica(c.qvf, out, {}));
        EXPECT_FALSE(cml_qvf_to_wolfram_query(c.qvf, out, {}));
        EXPECT_FALSE(cml_qvf_to_mathspeech(c.qvf, out, {}));
        EXPECT_EQ(CMlError::GetInstance().GetCode(), c.code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), c.speech);
        EXPECT_EQ(out, "kept");
    }
    // The template reader itself, asked for a template without parameters.
    CMlQvfMathSpeech speech({});
    ASSERT_TRUE(speech.ReadQvf(ml_sample_qvf(kSum)));
    EXPECT_FALSE(speech.GetParser().ReadTemplate("", "", "\\B{}", speech.GetParser().GetRoot()));
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfMathSpeech::ReadTemplate1");
}

}  // namespace
