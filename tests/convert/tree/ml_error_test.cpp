#include "convert/tree/ml_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }
};

struct CodeCase {
    int code;
    const char* text;
};

TEST_F(ErrorTest, EveryCodeHasItsText) {
    const CodeCase cases[] = {
        {0, "Empty file or No error"},
        {1, "memory allocation error"},
        {2, "Parse error"},
        {3, "Illegal Qvf format"},
        {4, "export parameter is not correct"},
        {5, "Illegal MathML format"},
        {6, "import parameter is not correct"},
        {7, "The qvf version is not supported"},
        {8, "Illegal Latex format"},
        {9, "Math data is not found"},
        {10, "Qvf data is not found"},
        {11, "Illigal Parameter"},
        {12, "Logic error"},
        {13, "Illegal MathType data"},
        {14, "Can not extract MTEF"},
        {15, "Illegal MTEF format"},
        {16, "This MathType Version is not supported"},
        {17, "Not an ascii math data"},
        {18, "Not a math speech data"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const CodeCase& c : cases) {
        cml_report_error(c.code, "CMlTest::Run");
        EXPECT_EQ(CMlError::GetInstance().GetCodeText(), c.text) << c.code;
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlTest::Run");
    }
}

TEST_F(ErrorTest, ResetMeansNoErrorAndTheLastReportWins) {
    CMlError& error = CMlError::GetInstance();
    EXPECT_EQ(&error, &CMlSingleton<CMlError>::GetInstance());
    cml_report_error(8, "CMlLatex::ReadElement");
    cml_report_error(3, "CMlLatex::ReadLatex");
    EXPECT_EQ(error.GetCodeText(), "Illegal Qvf format");
    EXPECT_EQ(error.GetMessage(), "CMlLatex::ReadLatex");

    error.Reset();
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_EQ(error.GetCodeText(), "Empty file or No error");
    EXPECT_EQ(error.GetMessage(), "");
}

TEST_F(ErrorTest, WarningsListInOrderOneLineEach) {
    CMlWarning& warnings = CMlWarning::GetInstance();
    EXPECT_EQ(warnings.GetText(), "");
    cml_add_warning("The Equation was not converted", "\\overbrace");
    cml_add_warning_number("Unknown template", -42);
    EXPECT_EQ(warnings.GetText(), "The Equation was not converted : \\overbrace\nUnknown template : -42\n");

    warnings.Clear();
    EXPECT_EQ(warnings.GetText(), "");
    EXPECT_TRUE(warnings.GetRecords().empty());
}

TEST_F(ErrorTest, LongWarningTextsAreCut) {
    const std::string long_subject(300, 's');
    const std::string exact(CMlWarning::kMaxTextLength, 'm');
    cml_add_warning(long_subject, exact);
    ASSERT_EQ(CMlWarning::GetInstance().GetRecords().size(), 1u);
    const CMlWarning::Record& record = CMlWarning::GetInstance().GetRecords()[0];
    EXPECT_EQ(record.subject, std::string(255, 's'));
    EXPECT_EQ(record.message, exact);
}

// The records were NUL-terminated fields: a text ends at its NUL, and a cut keeps whole UTF-8 characters.
TEST_F(ErrorTest, WarningTextsEndAtNulAndCutOnCharacterBoundaries) {
    const std::string alpha = "\xCE\xB1";            // two bytes
    const std::string arrow = "\xE2\x86\x92";        // three bytes
    const std::string fraktur = "\xF0\x9D\x94\x84";  // four bytes
    struct Case {
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {std::string("left\0right", 10), "left"},
        {std::string("\0tail", 5), ""},
        // 254 ASCII bytes, then a character that would straddle the 255th byte.
        {std::string(254, 'a') + alpha, std::string(254, 'a')},
        {std::string(253, 'a') + arrow + "z", std::string(253, 'a')},
        {std::string(252, 'a') + fraktur, std::string(252, 'a')},
        {std::string(251, 'a') + fraktur + "zz", std::string(251, 'a') + fraktur},
        {std::string(253, 'a') + alpha + "z", std::string(253, 'a') + alpha},
        // Not UTF-8 (a run of continuation bytes): cut where the field ends.
        {std::string(300, '\x80'), std::string(255, '\x80')},
        {std::string(300, 'x') + std::string("\0", 1), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        CMlWarning::GetInstance().Clear();
        cml_add_warning(c.text, c.text);
        ASSERT_EQ(CMlWarning::GetInstance().GetRecords().size(), 1u);
        const CMlWarning::Record& record = CMlWarning::GetInstance().GetRecords()[0];
        EXPECT_EQ(record.subject, c.kept) << c.text.size();
        EXPECT_EQ(record.message, c.kept) << c.text.size();
        EXPECT_EQ(CMlWarning::GetInstance().GetText(), c.kept + " : " + c.kept + "\n");
    }
}

}  // namespace
