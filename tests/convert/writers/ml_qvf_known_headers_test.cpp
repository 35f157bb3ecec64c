// Headers (creator and settings) read once and taken again for the next equation that begins with the same
// bytes: the output is the same, byte for byte, as a first reading gives, whatever came between.
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/writers/ml_qvf_parser.h"
#include "convert/writers/ml_qvf_samples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

latex_export_options_t Document(const std::string& qvf) {
    latex_export_options_t options;
    options.compact = qvf.find("\\sz(") != std::string::npos ? 1 : 0;
    options.document = 1;
    options.packages = CML_PKG_AMS | CML_PKG_COLOR;
    return options;
}

std::string Latex(const std::string& qvf) {
    std::string latex;
    if (!cml_qvf_to_latex(qvf, latex, Document(qvf), "", "", ""))
        return "FAILED " + CMlError::GetInstance().GetMessage();
    return latex;
}

// What a first reading gives: the known headers belong to a thread, and a new thread knows none.
std::string FirstReading(const std::string& qvf) {
    std::string latex;
    std::thread([&] { latex = Latex(qvf); }).join();
    return latex;
}

std::vector<std::string> Examples() {
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples")) {
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

TEST(QvfKnownHeaders, OutputIsAFirstReadingsByteForByte) {
    const std::vector<std::string> examples = Examples();
    ASSERT_GE(examples.size(), 10u);
    std::vector<std::string> first;
    for (const std::string& qvf : examples) first.push_back(FirstReading(qvf));
    // Three rounds over more headers than are kept: known and forgotten headers alike.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < examples.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Latex(examples[i]), first[i]);
            EXPECT_EQ(Latex(examples[i]), first[i]);
        }
    }
}

// Headers one byte apart are told apart; the same header with other line ends gives the same equation.
TEST(QvfKnownHeaders, HeadersAreToldApartByTheirBytes) {
    std::string bold = ml_sample_settings();
    bold.replace(bold.find("\\STYLE(2,, 2)"), 13, "\\STYLE(2,, 1)");
    const std::string italic_x = ml_sample_qvf("\\B{\\C(x)}");
    const std::string bold_x = ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), bold);
    std::string crlf = italic_x;
    for (std::size_t at = crlf.find(")\\"); at != std::string::npos; at = crlf.find(")\\", at + 3))
        crlf.insert(at + 1, "\r\n");
    const std::string italic_first = FirstReading(italic_x);
    const std::string bold_first = FirstReading(bold_x);
    EXPECT_NE(italic_first, bold_first);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Latex(italic_x), italic_first);
        EXPECT_EQ(Latex(bold_x), bold_first);
        EXPECT_EQ(Latex(crlf), italic_first);
    }
    // The content after a known header is the equation's own.
    EXPECT_NE(Latex(ml_sample_qvf("\\B{\\C(y)}")).find("$\ny\n$"), std::string::npos)
        << Latex(ml_sample_qvf("\\B{\\C(y)}"));
}

// The settings of a known header are lent to each parser that reads it: one that changes its settings changes a
// copy of its own, whether it kept the header or took it, and the next parser gets them as they were read.
TEST(QvfKnownHeaders, ChangedSettingsStayWithTheirParser) {
    const std::string qvf = ml_sample_qvf("\\B{\\C(x)}");
    const auto has_font = [](const CMlQvfParser& parser, const std::string& name) {
        for (const CMlPreference::Font& font : parser.GetPreference()->GetFonts())
            if (font.name == name) return true;
        return false;
    };
    std::thread([&] {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            CMlQvfParser parser("CMlQvfLtx", 0);
            ASSERT_TRUE(parser.ReadQvf(qvf));
            EXPECT_FALSE(has_font(parser, "Changed Font"));
            const std::size_t fonts = std::as_const(parser).GetPreference()->GetFonts().size();
            parser.GetPreference()->AddNewFont("Changed Font", true);
            EXPECT_TRUE(has_font(parser, "Changed Font"));
            EXPECT_EQ(parser.GetPreference()->GetFonts().size(), fonts + 1);
        }
    }).join();
}

// A header that holds the content keyword itself, and one whose creator comes after the settings: both read as
// a first reading does, however often.
TEST(QvfKnownHeaders, HeadersThatCannotBeKeptReadAsAlways) {
    const std::string settings = ml_sample_settings();
    const std::string content_in_header =
        "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE(\\CONTENT{\\B{\\C(t)}})}\\SETTING{" + settings +
        "}\\CONTENT{\\B{\\C(x)}}";
    const std::string creator_last =
        "\\SETTING{" + settings + "}\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}\\CONTENT{\\B{\\C(x)}}";
    for (const std::string& qvf : {content_in_header, creator_last}) {
        const std::string first = FirstReading(qvf);
        EXPECT_EQ(first.find("FAILED"), std::string::npos) << first;
        EXPECT_EQ(Latex(qvf), first);
        EXPECT_EQ(Latex(qvf), first);
    }
    EXPECT_NE(Latex(content_in_header).find("$\nt\n$"), std::string::npos) << Latex(content_in_header);
}

}  // namespace
