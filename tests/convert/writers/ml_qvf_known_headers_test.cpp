// Headers (creator and settings) read once and taken again for the next equation that begins with the same
// bytes: the output is the same, byte for byte, as a first reading gives, whatever came between.
#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"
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

// All a parser gives after a reading: its answer or error, the tree, the creator's platform and version, the style
// slots' colours and faces, the base size and the text read.
std::string Parse(const std::string& qvf) {
    CMlError::GetInstance().Reset();
    CMlQvfParser parser("CMlQvfLtx", qvf.find("\\sz(") != std::string::npos ? 1 : 0);
    if (!parser.ReadQvf(qvf)) return "FAILED " + CMlError::GetInstance().GetMessage() + " | " + parser.GetQvfText();
    std::string text = ml_dump_tree(*parser.GetRoot()) + " | " + std::to_string(parser.GetPlatform()) + " " +
                       std::to_string(parser.GetVersionNumber());
    for (int id = 0; id < CMlQvfParser::kStyleSlotCount; ++id)
        text +=
            " " + std::to_string(parser.GetStyleSlot(id).color) + "/" + std::to_string(parser.GetStyleSlot(id).face);
    double size = 0;
    std::string unit;
    std::as_const(parser).GetPreference()->GetFontSize(0, size, unit);
    return text + " " + std::to_string(size) + unit + " | " + parser.GetQvfText();
}

std::string FirstParse(const std::string& qvf) {
    std::string parsed;
    std::thread([&] { parsed = Parse(qvf); }).join();
    return parsed;
}

// Settings known from an equation before are taken whatever stands before them, and what stands there is read as
// a first reading reads it: another title or date, another platform (whose colours the style slots take), a
// creator that is refused or missing, a creator whose group runs on into the settings, keywords in a title, line
// ends inside keywords.
TEST(QvfKnownHeaders, KnownSettingsBehindAnyCreatorReadAsAFirstReading) {
    // A base colour that reads apart as eight-bit and sixteen-bit channels.
    std::string settings = ml_sample_settings();
    const std::string black = "\\COLOR(0,Normal Text,0,0,0,1.0)";
    settings.replace(settings.find(black), black.size(), "\\COLOR(0,Normal Text,0.5,0.25,0,1.0)");
    const std::string block = "\\SETTING{" + settings + "}";
    const std::string content = "\\CONTENT{\\B{\\C(x)\\S(187)}}";
    const auto with_information = [&](const std::string& information) {
        return "\\INFORMATION{" + information + "}" + block + content;
    };
    struct Case {
        const char* name;
        std::string qvf;
    };
    const Case cases[] = {
        {"the same creator", with_information("\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE()")},
        {"another title and date",
         with_information("\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE(Other)\\DATE(1, 2, 2026, 03:04:05)")},
        {"another version", with_information("\\CREATOR(Quorvelix Pro Win v5.0)")},
        {"another platform", with_information("\\CREATOR(Quorvelix Pro Mac v5.85)")},
        {"an unknown platform", with_information("\\CREATOR(Quorvelix Pro Lin v7.74)")},
        {"an empty creator", with_information("\\CREATOR()")},
        {"no creator", with_information("\\TITLE(x)")},
        {"a creator keyword without a group", with_information("\\CREATOR  ")},
        {"a creator group running into the settings",
         "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74" + block + ")}" + content},
        {"the settings keyword in a title",
         with_information("\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE(\\SETTING{\\STYLE(2,, 1)})")},
        {"the content keyword in a title",
         with_information("\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE(\\CONTENT{\\B{\\C(t)}})")},
        {"line ends inside keywords", "\\INFORMATION{\\CREA\r\nTOR(Quorvelix Pro Win v7.74)}\\SETT\rING{" + settings +
                                          "}\r\n\\CONT\nENT{\\B{\\C(x)}}"},
        {"the creator after the settings", block + "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)}" + content},
    };
    const std::string primer = with_information("\\CREATOR(Quorvelix Pro Win v7.74)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = FirstParse(c.qvf);
        for (int round = 0; round < 2; ++round) {
            Parse(primer);
            EXPECT_EQ(Parse(c.qvf), first);
            EXPECT_EQ(Parse(c.qvf), first);
        }
    }
    // The platform picks the slots' colours: the same settings give other colours on the other platform.
    const auto slots = [](const std::string& parsed) {
        const std::size_t at = parsed.find(" | ");
        return parsed.substr(parsed.find(' ', at + 3), parsed.rfind(" | ") - at);
    };
    EXPECT_NE(slots(FirstParse(cases[3].qvf)), slots(FirstParse(cases[0].qvf)));
}

// Equations of one document with their own titles and dates share one entry; more settings than are kept push
// the oldest out, and forgotten settings read again as the first time.
TEST(QvfKnownHeaders, SettingsAreKeptOnceAndWithinTheBound) {
    std::thread([] {
        EXPECT_EQ(CMlQvfParser::KnownSettingsCount(), 0u);
        for (int title = 0; title < 5; ++title) {
            const std::string qvf = "\\INFORMATION{\\CREATOR(Quorvelix Pro Win v7.74)\\TITLE(" + std::to_string(title) +
                                    ")}\\SETTING{" + ml_sample_settings() + "}\\CONTENT{\\B{\\C(x)}}";
            EXPECT_EQ(Parse(qvf).find("FAILED"), std::string::npos);
        }
        EXPECT_EQ(CMlQvfParser::KnownSettingsCount(), 1u);

        // Settings apart by one style row's face and the base size.
        std::vector<std::string> texts;
        for (std::size_t k = 0; k < 3 * CMlQvfParser::kKnownSettings; ++k) {
            std::string settings = ml_sample_settings();
            settings.replace(settings.find("\\SIZE(0,2,12)"), 14, "\\SIZE(0,2," + std::to_string(8 + k) + ")");
            if (k % 2 == 1) settings.replace(settings.find("\\STYLE(2,, 2)"), 13, "\\STYLE(2,, 1)");
            texts.push_back(ml_sample_qvf("\\B{\\C(x)}", ml_sample_creator(), settings));
        }
        std::vector<std::string> first;
        for (const std::string& qvf : texts) first.push_back(FirstParse(qvf));
        for (int round = 0; round < 2; ++round) {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(Parse(texts[k]), first[k]);
                EXPECT_EQ(Parse(texts[k]), first[k]);
                EXPECT_LE(CMlQvfParser::KnownSettingsCount(), CMlQvfParser::kKnownSettings);
            }
        }
        EXPECT_EQ(CMlQvfParser::KnownSettingsCount(), CMlQvfParser::kKnownSettings);
    }).join();
}

}  // namespace
