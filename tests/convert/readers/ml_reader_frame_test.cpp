// The frame the notation readers share: the set-up of a reading entry (the target version, the built-in
// settings, the default font of the user's locale, the style slots and the installed settings), the QVF text
// the tree ends as, read back by the editor's own reader, and skip_blank_chars.
#include "convert/readers/ml_reader_frame.h"

#include "convert/tables/ml_version_table.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_information.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/element_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

class ReaderFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { SetUp(); }

    static cml_import_settings_t Settings(int platform, int version) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = static_cast<std::int16_t>(platform);
        settings.version = static_cast<std::int16_t>(version);
        return settings;
    }
    static void ExpectError(int code, const std::string& context) {
        EXPECT_EQ(CMlError::GetInstance().GetCode(), code);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), context);
    }
};

// Sets the locale variables for its lifetime and puts back what was there.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const char* lc_all, const char* lc_ctype = nullptr, const char* lang = nullptr) {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            if (value) saved_[i] = value;
        }
        Set("LC_ALL", lc_all);
        Set("LC_CTYPE", lc_ctype);
        Set("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST_F(ReaderFrameTest, ARefusedVersionStopsBeforeAnythingIsRead) {
    CMlReaderFrame frame(Settings(0, 150), "CMlAsciiMath", 17);
    EXPECT_FALSE(frame.SetUp("ReadAsciiMath"));
    ExpectError(7, "CMlAsciiMath::ReadAsciiMath");
    // The objects of the failed entry stay until the next entry or the end.
    EXPECT_NE(frame.GetRoot(), nullptr);
    EXPECT_EQ(cml_conversion_context(), nullptr);
}

TEST_F(ReaderFrameTest, StyleSlotsFromTheBuiltInStyles) {
    CMlReaderFrame frame(Settings(0, 774), "CMlLatex", 8);
    ASSERT_TRUE(frame.SetUp("ReadLatex"));
    struct Slot {
        int id;
        int face;
        const char* font;
    };
    const Slot slots[] = {
        {0, 0, "REDivur"}, {2, 4, "REDivur"},         {3, 4, "RAr Uzoru"},
        {5, 2, "REDivur"}, {7, 0, "Times New Roman"}, {10, 0, "REDivur"},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.id);
        const CMlAttribute& slot = frame.GetStyleSlot(s.id);
        EXPECT_TRUE(slot.present);
        EXPECT_EQ(slot.face, s.face);
        EXPECT_EQ(slot.font_name, s.font);
        EXPECT_EQ(slot.size, 12);
        EXPECT_EQ(slot.size_unit, "pt");
        EXPECT_EQ(slot.color, 0);
        EXPECT_EQ(slot.nudge_x, 0);
        EXPECT_EQ(slot.font_number, CMlAttribute::kUnset);
        EXPECT_EQ(slot.style, CMlAttribute::kUnset);
    }
    // Old Windows targets have eight styles and a base size of 10.5 points; the other slots hold no style.
    CMlReaderFrame old(Settings(0, 360), "CMlLatex", 8);
    ASSERT_TRUE(old.SetUp("ReadLatex"));
    EXPECT_EQ(old.GetStyleSlot(7).size, 10.5);
    EXPECT_FALSE(old.GetStyleSlot(8).present);
}

// A style row's value reads as the QVF-text parser reads it: bold and italic together stay both.
TEST_F(ReaderFrameTest, StyleRowValuesGiveFaces) {
    EXPECT_EQ(CMlPreference::FaceOfStyleRow(0), 0);
    EXPECT_EQ(CMlPreference::FaceOfStyleRow(1), CMlAttribute::kFaceBold);
    EXPECT_EQ(CMlPreference::FaceOfStyleRow(2), CMlAttribute::kFaceItalic);
    EXPECT_EQ(CMlPreference::FaceOfStyleRow(3), CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic);
}

TEST_F(ReaderFrameTest, DefaultFontOfTheUserLocale) {
    struct Case {
        const char* locale;
        int platform;
        std::string font;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 0, "MS UI Gothic"},
        {"ja_JP.UTF-8", 1, cml_locale_mac_font("Japanese_Japan.932")},
        {"ko_KR.eucKR", 0, "GulimChe"},
        {"de_DE.UTF-8", 0, ""},
        {"C", 1, ""},
    };
    ASSERT_FALSE(cml_locale_mac_font("Japanese_Japan.932").empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleEnvironment environment(c.locale);
        CMlReaderFrame frame(Settings(c.platform, c.platform == 1 ? 585 : 774), "CMlMathML", 0);
        ASSERT_TRUE(frame.SetUp("ReadMathML"));
        EXPECT_EQ(frame.GetDefaultFont(), c.font);
    }
}

TEST_F(ReaderFrameTest, UserLocaleName) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        const char* name;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", nullptr, nullptr, "Japanese_Japan.932"},
        {nullptr, "ko_KR", "en_US.UTF-8", "Korean_Korea.949"},
        {"", "", "ja_JP@euro", "Japanese_Japan.932"},
        {nullptr, nullptr, "ja_JPX", "ja_JPX"},
        {nullptr, nullptr, "fr_FR.UTF-8", "fr_FR.UTF-8"},
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const Case& c : cases) {
        const LocaleEnvironment environment(c.lc_all, c.lc_ctype, c.lang);
        EXPECT_EQ(cml_user_locale_name(), c.name);
    }
}

// The target's settings and version are installed for the nodes the reader makes, and the marking colour.
TEST_F(ReaderFrameTest, SetUpInstallsTheTargetForTheNodes) {
    {
        CMlReaderFrame frame(Settings(0, 360), "CMlLatex", 8);
        ASSERT_TRUE(frame.SetUp("ReadLatex"));
        const CMlConversionContext* context = cml_conversion_context();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->preference, frame.GetPreference());
        EXPECT_EQ(context->highest_symbol_id, frame.GetInformation()->GetVersionCode());
        EXPECT_EQ(context->highest_symbol_id, 538);
        EXPECT_EQ(context->marking_color, 0xFF0000);
        // A second entry replaces the objects and installs the new ones.
        ASSERT_TRUE(frame.SetUp("ReadLatex"));
        EXPECT_EQ(cml_conversion_context()->preference, frame.GetPreference());
    }
    EXPECT_EQ(cml_conversion_context(), nullptr);
}

TEST_F(ReaderFrameTest, AnEmptyTreeIsNoEquation) {
    std::string out = "old";
    CMlReaderFrame latex(Settings(0, 774), "CMlLatex", 8);
    EXPECT_FALSE(latex.OutputQvf(out));  // before any entry
    ExpectError(8, "CMlLatex::OutputQvf");
    ASSERT_TRUE(latex.SetUp("ReadLatex"));
    EXPECT_FALSE(latex.OutputQvf(out));
    ExpectError(8, "CMlLatex::OutputQvf");
    CMlError::GetInstance().Reset();
    CMlReaderFrame mathml(Settings(0, 774), "CMlMathML", 0);
    ASSERT_TRUE(mathml.SetUp("ReadMathML"));
    EXPECT_FALSE(mathml.OutputQvf(out));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 0);
    EXPECT_EQ(out, "old");
}

// What a reader writes is an equation the editor reads, with the target's creator and settings.
TEST_F(ReaderFrameTest, TheEditorReadsWhatTheFrameWrites) {
    qv_layout_register_elements();
    for (const int platform : {0, 1}) {
        SCOPED_TRACE(platform);
        CMlReaderFrame frame(Settings(platform, platform == 1 ? 585 : 774), "CMlLatex", 8);
        ASSERT_TRUE(frame.SetUp("ReadLatex"));
        CMlBox* row = frame.GetRoot()->AddChild(std::make_unique<CMlBox>());
        CMlCharacter* x = row->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
        x->attribute = frame.GetStyleSlot(2);
        std::string text;
        ASSERT_TRUE(frame.OutputQvf(text));
        EXPECT_EQ(text.rfind("\\INFORMATION", 0), 0u) << text;
        EXPECT_NE(text.find(platform == 1 ? "Mac v5.85" : "Win v7.74"), std::string::npos) << text;
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* read = reader.read(&in, 0);
        ASSERT_NE(read, nullptr) << "failure " << reader.failure << "\n" << text;
        ASSERT_NE(read->first_child, nullptr);
        EXPECT_EQ(read->first_child->code, 'x');
        ceq_free_tree(read);
    }
}

// Equations written one after another each carry the settings and the creator of their own reading: a colour
// one reading added, or another target, is never left in (or missing from) the next one's header.
TEST_F(ReaderFrameTest, EachEquationWritesItsOwnHeader) {
    struct Reading {
        int platform;
        int version;
        bool adds_colour;
    };
    // The header of the QVF text, without the line of the date, which moves with the clock.
    const auto header = [](const Reading& reading) {
        CMlReaderFrame frame(Settings(reading.platform, reading.version), "CMlLatex", 8);
        EXPECT_TRUE(frame.SetUp("ReadLatex"));
        if (reading.adds_colour) frame.GetPreference()->GetColorIndex(0x336699, true, reading.platform != 0);
        frame.GetRoot()->AddChild(std::make_unique<CMlBox>())->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
        std::string text;
        EXPECT_TRUE(frame.OutputQvf(text));
        std::string kept;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text.compare(at, 5, "\\DATE") != 0) kept.append(text, at, end - at);
            at = end;
        }
        return kept.substr(0, kept.find("\\CONTENT"));
    };
    const Reading plain{0, 774, false};
    const Reading coloured{0, 774, true};
    const Reading mac{1, 585, false};
    const Reading older{0, 600, false};
    const std::string first = header(plain);
    const std::string with_colour = header(coloured);
    const auto colours = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("\\CLR("); at != std::string::npos; at = text.find("\\CLR(", at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(colours(with_colour), colours(first) + 1) << first << with_colour;
    const std::string on_mac = header(mac);
    EXPECT_NE(on_mac.find("Mac v5.85"), std::string::npos) << on_mac;
    const std::string of_older = header(older);
    EXPECT_NE(of_older.find("Win v6.00"), std::string::npos) << of_older;
    // In any order, each reading writes the header it wrote first.
    for (const Reading* reading : {&coloured, &plain, &plain, &mac, &coloured, &older, &mac, &plain}) {
        const std::string expected = reading == &plain      ? first
                                     : reading == &coloured ? with_colour
                                     : reading == &mac      ? on_mac
                                                            : of_older;
        EXPECT_EQ(header(*reading), expected) << reading->platform << " " << reading->version;
    }
}

TEST(SkipBlankChars, BlanksAndControlCharacters) {
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t to;
    };
    const Case cases[] = {
        {" \t\r\n x", 0, 5}, {"  \t\n", 0, 4}, {std::string("\0\x1f\x7f", 3) + "a", 0, 3}, {"a b", 1, 2}, {"ab", 0, 0},
        {"", 0, 0},          {"x ", 5, 5},
    };
    for (const Case& c : cases) {
        std::size_t pos = c.from;
        skip_blank_chars(c.text, pos);
        EXPECT_EQ(pos, c.to) << c.text;
    }
}

}  // namespace
