// The top of a converter tree: the equation root, the converter settings with their built-in defaults and
// LaTeX size table, the information header with its version look-ups, and the conversion scope.
#include "convert/support/ml_notations.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_information.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A child that says what it is told.
class Said : public CMlBase {
public:
    explicit Said(std::string text, int kind = CML_KIND_OTHER) : CMlBase(kind), text_(std::move(text)) {}
    // QVF wraps the text in \C(...) so it can be located inside the root's block.
    void AppendQvf(std::string& out, const cml_import_settings_t&) override { out += "\\C(" + text_ + ")"; }
    std::string GenerateMathSpeech(const speech_options_t&) override { return text_; }
    std::string GenerateLatex(const latex_export_options_t&) override { return text_; }

private:
    std::string text_;
};

// The warning and error objects are shared singletons, so both are reset before each test, because
// later assertions read their text and code.
class TopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMlWarning::GetInstance().Clear();
        CMlError::GetInstance().Reset();
    }
};

// The root always writes a \CONTENT block. A lone box or multi-line child is written as it stands,
// while two boxes or bare leaves are wrapped in one outer \B; an empty root leaves a blank line
// between the braces.
TEST_F(TopTest, ContentBlock) {
    const cml_import_settings_t settings;
    CMlTopEquation empty;
    EXPECT_EQ(empty.GenerateQvf(settings), "\\CONTENT\n{\n\n}\n");

    CMlTopEquation one_box;
    one_box.AddChild(std::make_unique<CMlBox>())->AddChild(std::make_unique<Said>("x"));
    EXPECT_EQ(one_box.GenerateQvf(settings), "\\CONTENT\n{\n\\B{\\C(x)}\n}\n");

    CMlTopEquation pile;
    pile.AddChild(std::make_unique<CMlMultiLine>(0, 0, 1));
    EXPECT_EQ(pile.GenerateQvf(settings), "\\CONTENT\n{\n\\M(0,0){\\B{}}\n}\n");

    CMlTopEquation two_boxes;
    two_boxes.AddChild(std::make_unique<CMlBox>());
    two_boxes.AddChild(std::make_unique<CMlBox>());
    EXPECT_EQ(two_boxes.GenerateQvf(settings), "\\CONTENT\n{\n\\B{\\B{}\\B{}}\n}\n");

    CMlTopEquation leaves;
    leaves.AddChild(std::make_unique<Said>("x"));
    EXPECT_EQ(leaves.GenerateQvf(settings), "\\CONTENT\n{\n\\B{\\C(x)}\n}\n");

    // Empty boxes add nothing to LaTeX, and leaves are joined with no separator.
    EXPECT_EQ(two_boxes.GenerateLatex({}), "");
    leaves.AddChild(std::make_unique<Said>("y"));
    EXPECT_EQ(leaves.GenerateLatex({}), "xy");
}

TEST_F(TopTest, MathMLStyleOfTheEquation) {
    struct Case {
        int face;
        int color;
        const char* unit;
        const char* mathml;
    };
    // Face 1 is upright and is marked on each letter, faces 4 and 6 set mathvariant on mstyle, and
    // face 0 sets nothing. A colour of 0 writes no mathcolor, and other colours are written as
    // lowercase six-digit hex. No case writes a size, whatever the unit.
    const Case cases[] = {
        // No size: the equation takes the size of the text around it.
        // The letters carry the equation's look themselves as well, as MathML Core reads no mathvariant but
        // "normal": upright letters say so, bold ones are the bold letters.
        {1, 0, "", "<mstyle><mi mathvariant=\"normal\">x</mi><mi mathvariant=\"normal\">y</mi></mstyle>"},
        {4, 0xFF0000, "", "<mstyle mathcolor=\"#ff0000\" mathvariant=\"italic\"><mi>x</mi><mi>y</mi></mstyle>"},
        {6, 0x000080, "%",
         "<mstyle mathcolor=\"#000080\" mathvariant=\"bold-italic\"><mi>&amp;#x1d499;</mi>"
         "<mi>&amp;#x1d49a;</mi></mstyle>"},
        {0, 0, "pt", "<mstyle><mi>x</mi><mi>y</mi></mstyle>"},
    };
    for (const Case& c : cases) {
        // Each case builds its own root, so no style carries over from one case to the next.
        CMlTopEquation root;
        root.attribute.present = true;
        root.attribute.size = 12;
        root.attribute.size_unit = c.unit;
        root.attribute.face = c.face;
        root.attribute.color = c.color;
        CMlBox* row = root.AddChild(std::make_unique<CMlBox>());
        row->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
        row->AddChild(std::make_unique<CMlCharacter>("y", 0, 0));
        EXPECT_EQ(ml_mathml_of(root, {}, true), c.mathml);
    }
}

TEST_F(TopTest, SpokenEquationDropsItsLastEndClause) {
    struct Case {
        std::vector<const char*> children;
        std::int16_t all_end;
        std::int16_t end;
        std::int16_t dash;
        const char* spoken;
    };
    // Order of fields: children's texts, then all_end_clause, end_clause and dash_between, then
    // the expected speech. Trailing commas are dropped unless all end clauses are on. A final end
    // clause is dropped only with all_end_clause on and end_clause off, only at the very end, only
    // as whole words (not "legend" or a bare "end"), and in the hyphenated spelling exactly when
    // dash_between is 1.
    const Case cases[] = {
        {{"x,", ""}, 0, 0, 0, "x"},
        {{"x,,"}, 0, 1, 0, "x"},
        {{"a", "", "b,"}, 1, 0, 0, "a b,"},
        {{"a over b end fraction"}, 1, 0, 0, "a over b"},
        {{"a over b", "end fraction"}, 1, 0, 0, "a over b"},
        {{"a over b end-fraction"}, 1, 0, 1, "a over b"},
        {{"a over b end fraction"}, 1, 0, 1, "a over b end fraction"},
        {{"end fraction a"}, 1, 0, 0, "end fraction a"},
        {{"a end fraction b"}, 1, 0, 0, "a end fraction b"},
        {{"x end"}, 1, 0, 0, "x end"},
        {{"legend x"}, 1, 0, 0, "legend x"},
        {{"a over b end fraction"}, 1, 1, 0, "a over b end fraction"},
        {{"a over b end fraction,"}, 0, 0, 0, "a over b end fraction"},
    };
    for (const Case& c : cases) {
        CMlTopEquation root;
        // Empty children add no extra space: "a", "" and "b," join as "a b,".
        for (const char* text : c.children) root.AddChild(std::make_unique<Said>(text));
        speech_options_t settings;
        settings.all_end_clause = c.all_end;
        settings.end_clause = c.end;
        settings.dash_between = c.dash;
        // The failure message names the first child's text to say which case failed.
        EXPECT_EQ(root.GenerateMathSpeech(settings), c.spoken) << c.children[0];
    }
}

TEST_F(TopTest, BuiltinSettingsOfEachTarget) {
    struct Case {
        int platform;
        int version;
        // Expected entry counts of each built-in table, followed by the base font size, radical
        // parameter 1, and the exact setting text, or nullptr where the text is not checked.
        std::size_t names, styles, sizes, gaps, arrowheads, colors, sums;
        double base_size;
        double radical;
        const char* setting;
    };
    // On platform 0, version 372 still gets the full tables and 371 the smaller set: no setting
    // name, no sum, integral or show-base rows, and a base size of 10.5. The Mac row differs from
    // the Windows one in its radical value of 0.59 and its setting name.
    const Case cases[] = {
        {0, 774, 1, 11, 11, 12, 1, 1, 1, 12, 0.6,
         "\\SETTING\n{\n\\SSNAME(User Setting)\n\\CLR(0,Normal Text,1,1,0,0,0,0,1.0)\n\\BKCLR(0)\n\\SUM(2)\n\\INT(1)\n"
         "\\SHOWBASE(0)\n}\n"},
        {0, 372, 1, 11, 11, 12, 1, 1, 1, 12, 0.6, nullptr},
        {0, 371, 0, 8, 5, 0, 0, 1, 0, 10.5, 0.6, "\\SETTING\n{\n\\CLR(0,Normal Text,1,1,0,0,0,0,1.0)\n\\BKCLR(0)\n}\n"},
        {0, 300, 0, 8, 5, 0, 0, 1, 0, 10.5, 0.6, nullptr},
        {1, 440, 1, 11, 11, 12, 1, 1, 1, 12, 0.59,
         "\\SETTING\n{\n\\SSNAME(Default Setting)\n\\CLR(0,Normal Text,1,1,0,0,0,0,1.0)\n\\BKCLR(0)\n\\SUM(2)\n"
         "\\INT(1)\n\\SHOWBASE(0)\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.platform) + "/" + std::to_string(c.version));
        CMlPreference preference;
        // Fills every table from the platform and version alone; spacings, fonts and font slots
        // stay empty in every case.
        preference.SetBuiltinDefaults(c.platform, c.version);
        EXPECT_EQ(preference.GetSettingNames().size(), c.names);
        EXPECT_EQ(preference.GetStyles().size(), c.styles);
        EXPECT_EQ(preference.GetSizes().size(), c.sizes);
        EXPECT_EQ(preference.GetGaps().size(), c.gaps);
        EXPECT_EQ(preference.GetLeftArrowheads().size(), c.arrowheads);
        EXPECT_EQ(preference.GetRightArrowheads().size(), c.arrowheads);
        EXPECT_EQ(preference.GetColors().size(), c.colors);
        EXPECT_EQ(preference.GetBackgroundColors().size(), 1u);
        EXPECT_EQ(preference.GetSumChoices().size(), c.sums);
        EXPECT_EQ(preference.GetIntChoices().size(), c.sums);
        EXPECT_EQ(preference.GetShowBase().size(), c.sums);
        ASSERT_EQ(preference.GetRadicalParameters().size(), 1u);
        EXPECT_EQ(preference.GetRadicalParameters()[0][1], c.radical);
        EXPECT_TRUE(preference.GetSpacings().empty());
        EXPECT_TRUE(preference.GetFonts().empty());
        EXPECT_TRUE(preference.GetFontSlots().empty());
        double size = 0;
        std::string unit;
        EXPECT_TRUE(preference.GetFontSize(0, size, unit));
        EXPECT_EQ(size, c.base_size);
        EXPECT_EQ(unit, "pt");
        if (c.setting) {
            // The flag tells WriteSetting to write for the Mac target.
            EXPECT_EQ(preference.WriteSetting(c.platform == 1), c.setting);
        }
        // Filling again replaces what was there.
        preference.SetBuiltinDefaults(c.platform, c.version);
        EXPECT_EQ(preference.GetStyles().size(), c.styles);
    }

    CMlPreference windows;
    windows.SetBuiltinDefaults(0, 774);
    CMlPreference::Style style{};
    // Styles and sizes are found by id. With 11 entries in each table, id 11 has no entry, so both
    // lookups of 11 below return false.
    ASSERT_TRUE(windows.GetStyle(3, style));
    EXPECT_EQ(style.font_name, "RAr Uzoru");
    // A style row writes face 2 for italic and 1 for bold; this differs from the character face
    // codes, where 4 is italic.
    EXPECT_EQ(style.face, 2);  // italic, as a style row writes it
    ASSERT_TRUE(windows.GetStyle(5, style));
    EXPECT_EQ(style.face, 1);  // bold
    EXPECT_EQ(windows.GetGaps()[11].values[0], 2);
    EXPECT_EQ(windows.GetGaps()[7].values[4], 7);
    EXPECT_EQ(windows.GetLeftArrowheads()[0][13], 35);
    EXPECT_EQ(windows.GetRightArrowheads()[0][13], 45);
    CMlPreference::Size percent{};
    ASSERT_TRUE(windows.FindSize(10, percent));
    EXPECT_EQ(percent.unit, CMlPreference::kUnitPercent);
    EXPECT_EQ(percent.value, 22);
    EXPECT_FALSE(windows.FindSize(11, percent));
    EXPECT_FALSE(windows.GetStyle(11, style));
}

// Black is found at index 0. An unknown colour gives -1 unless the second argument allows adding
// it; added colours take ids from 128 up, a colour added twice keeps its first id, and ids already
// taken are passed over (130 leads to 131).
TEST_F(TopTest, ColoursAreFoundOrAdded) {
    CMlPreference preference;
    preference.SetBuiltinDefaults(0, 774);
    EXPECT_EQ(preference.GetColorIndex(0x000000, false, false), 0);
    EXPECT_EQ(preference.GetColorIndex(0x00FF00, false, false), -1);
    EXPECT_EQ(preference.GetColors().size(), 1u);
    EXPECT_EQ(preference.GetColorIndex(0x00FF00, true, false), 128);
    EXPECT_EQ(preference.GetColorIndex(0x00FF00, true, false), 128);
    EXPECT_EQ(preference.GetColorIndex(0x336699, true, false), 129);
    EXPECT_TRUE(preference.HasColor(129));
    EXPECT_FALSE(preference.HasColor(130));
    // A taken id is passed over.
    preference.AddColor({130, "Mine", 1, 1, 1, 1.0});
    EXPECT_EQ(preference.GetColorIndex(0x800000, true, false), 131);
    CMlPreference::Color color{};
    ASSERT_TRUE(preference.FindColor(128, color));
    EXPECT_EQ(color.name, "Color 128");
    // Added colours keep their components as fractions, so 0x00FF00 gives a green of 1.0; the
    // fourth value is 1.0.
    EXPECT_EQ(color.green, 1.0);
    EXPECT_EQ(color.fourth, 1.0);
    EXPECT_FALSE(preference.FindColor(5, color));

    // An unknown id such as 999 reads as black, and "Mine", with all three components at 1, reads
    // as white.
    EXPECT_EQ(preference.GetColor(128, false), 0x00FF00);
    EXPECT_EQ(preference.GetColor(129, false), 0x336699);
    EXPECT_EQ(preference.GetColor(130, false), 0xFFFFFF);
    EXPECT_EQ(preference.GetColor(999, false), 0x000000);

    // Components are written as the 16-bit values the QVF reader takes, whichever form they are kept in.
    const std::string setting = preference.WriteSetting(false);
    EXPECT_NE(setting.find("\\CLR(128,Color 128,1,1,0,65535,0,0,1.0)\n"), std::string::npos) << setting;
    EXPECT_NE(setting.find("\\CLR(129,Color 129,1,1,13107,26214,39321,0,1.0)\n"), std::string::npos) << setting;
    EXPECT_NE(setting.find("\\CLR(130,Mine,1,1,65535,65535,65535,0,1.0)\n"), std::string::npos) << setting;

    CMlPreference mac;
    mac.SetBuiltinDefaults(1, 600);
    // With the third argument set, the components are kept as 16-bit values (13107 for 0x33). A
    // lookup must use the same form to match: passing false for the third argument misses the
    // colour and gives -1.
    EXPECT_EQ(mac.GetColorIndex(0x336699, true, true), 128);
    ASSERT_TRUE(mac.FindColor(128, color));
    EXPECT_EQ(color.red, 13107.0);
    EXPECT_EQ(mac.GetColor(128, true), 0x336699);
    EXPECT_EQ(mac.GetColorIndex(0x336699, false, true), 128);
    EXPECT_EQ(mac.GetColorIndex(0x336699, false, false), -1);
    EXPECT_NE(mac.WriteSetting(true).find("\\CLR(128,Color 128,1,1,13107,26214,39321,0,1.0)\n"), std::string::npos);

    // Components out of their range are held to it.
    CMlPreference odd;
    // Components are clamped: 2.0 becomes 1 and -1.0 becomes 0. The half is truncated to 0x7F
    // (127.5) when read back as a colour but rounded to 32768 (32767.5) when written.
    odd.AddColor({1, "Odd", 2.0, -1.0, 0.5, 1.0});
    EXPECT_EQ(odd.GetColor(1, false), 0xFF007F);
    EXPECT_NE(odd.WriteSetting(false).find("\\CLR(1,Odd,1,1,65535,0,32768,0,1.0)\n"), std::string::npos);
}

TEST_F(TopTest, FontsSizesAndStyles) {
    CMlPreference preference;
    preference.SetBuiltinDefaults(0, 774);
    // Without permission to add, an unknown font gives -1. With it, a font gets the next free id,
    // a repeated name gets its old id back, and the taken id 2 is skipped, so "Other" lands on 3.
    EXPECT_EQ(preference.AddNewFont("Arial", false), -1);
    EXPECT_EQ(preference.AddNewFont("Arial", true), 0);
    EXPECT_EQ(preference.AddNewFont("Symbol", true), 1);
    EXPECT_EQ(preference.AddNewFont("Arial", true), 0);
    preference.AddFont({2, "Taken"});
    EXPECT_EQ(preference.AddNewFont("Other", true), 3);
    EXPECT_TRUE(preference.HasFont(3));
    EXPECT_FALSE(preference.HasFont(4));
    // Names keep what their field holds, and a cut name is found again.
    const std::string long_name(200, 'f');
    // A name is cut to its field size less one byte, and adding the same long name again matches
    // the cut one and returns the same id, 4.
    EXPECT_EQ(preference.AddNewFont(long_name, true), 4);
    EXPECT_EQ(preference.GetFonts().back().name.size(), CMlPreference::kFontNameBytes - 1);
    EXPECT_EQ(preference.AddNewFont(long_name, true), 4);
    preference.AddColor({140, std::string(300, 'c'), 0, 0, 0, 1.0});
    EXPECT_EQ(preference.GetColors().back().name.size(), CMlPreference::kColorNameBytes - 1);
    // A cut never splits a character.
    std::string accented;
    // 100 two-byte UTF-8 characters make 200 bytes; the cut keeps 126 bytes, a whole number of
    // characters.
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
    preference.AddFont({9, accented});
    EXPECT_EQ(preference.GetFonts().back().name.size(), 126u);

    preference.AddStyle({17, "REDivur", 0});
    // Style 7 and the added style 17 both switch to the text font, while style 6 keeps the font it
    // had.
    preference.SetTextFont();
    CMlPreference::Style style{};
    ASSERT_TRUE(preference.GetStyle(7, style));
    EXPECT_EQ(style.font_name, "Times New Roman");
    ASSERT_TRUE(preference.GetStyle(17, style));
    EXPECT_EQ(style.font_name, "Times New Roman");
    ASSERT_TRUE(preference.GetStyle(6, style));
    EXPECT_EQ(style.font_name, "REDivur");

    double value = 0;
    std::string unit;
    ASSERT_TRUE(preference.GetFontSize(3, value, unit));
    EXPECT_EQ(value, 145);
    EXPECT_EQ(unit, "%");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 0);
    // A missing id returns false and records error code 3 with the method's name as the message.
    EXPECT_FALSE(preference.GetFontSize(42, value, unit));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlPreference::GetFontSize");
    preference.AddSize({50, 9, 7.5});
    // An unknown unit code (9) still fills in the value and reports points, but the call returns
    // false; codes 1 to 6 map to the units listed below.
    EXPECT_FALSE(preference.GetFontSize(50, value, unit));
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(unit, "pt");
    const char* const units[] = {"%", "pt", "q", "mm", "inch", "pc"};
    for (int code = 1; code <= 6; ++code) {
        preference.AddSize({60 + code, code, 1});
        ASSERT_TRUE(preference.GetFontSize(60 + code, value, unit));
        EXPECT_EQ(unit, units[code - 1]);
    }
}

TEST_F(TopTest, DocumentPointSize) {
    struct Case {
        double size;
        int unit;
        int points;
    };
    // Halves round up (10.5 to 11, 11.5 to 12) and 10.4 rounds down to 10; 9 comes out as 10; a
    // size of 150 percent gives 12.
    const Case cases[] = {{10.5, CMlPreference::kUnitPoint, 11}, {12, CMlPreference::kUnitPoint, 12},
                          {9, CMlPreference::kUnitPoint, 10},    {10.4, CMlPreference::kUnitPoint, 10},
                          {11.4, CMlPreference::kUnitPoint, 11}, {11.5, CMlPreference::kUnitPoint, 12},
                          {150, CMlPreference::kUnitPercent, 12}};
    for (const Case& c : cases) {
        CMlPreference preference;
        preference.AddSize({0, c.unit, c.size});
        preference.SetBaseFontSize();
        EXPECT_EQ(preference.GetDocumentPointSize(), c.points) << c.size;
    }
    // Before SetBaseFontSize the point size is 12; with no size 0 to read it becomes 11, and no
    // error is recorded.
    CMlPreference without_size;
    EXPECT_EQ(without_size.GetDocumentPointSize(), 12);
    without_size.SetBaseFontSize();
    EXPECT_EQ(without_size.GetDocumentPointSize(), 11);
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 0);
}

// A preference whose document point size is the given one.
CMlPreference Document(int points) {
    // Size 0 in points is the one SetBaseFontSize reads to set the document point size.
    CMlPreference preference;
    preference.AddSize({0, CMlPreference::kUnitPoint, double(points)});
    preference.SetBaseFontSize();
    return preference;
}

TEST_F(TopTest, LatexSizeTable) {
    const char* const commands[] = {"\\tiny",  "\\scriptsize", "\\footnotesize", "\\small", "\\normalsize",
                                    "\\large", "\\Large",      "\\LARGE",        "\\huge",  "\\Huge"};
    struct Row {
        int document;
        int sizes[10];
    };
    // One row per document size: the point size of each command from \tiny to \Huge.
    const Row rows[] = {{10, {5, 7, 8, 9, 10, 12, 14, 17, 20, 25}},
                        {11, {6, 8, 9, 10, 11, 12, 14, 17, 20, 25}},
                        {12, {6, 8, 10, 11, 12, 14, 17, 20, 25, 25}}};
    for (const Row& row : rows) {
        const CMlPreference preference = Document(row.document);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(std::to_string(row.document) + "pt " + commands[i]);
            double size = 0;
            // Parsing returns the length of the command it read and stores its size through the
            // last argument.
            EXPECT_EQ(preference.ParseLatexSizeCommand(std::string(commands[i]) + " x", 0, size),
                      std::string(commands[i]).size());
            EXPECT_EQ(size, row.sizes[i]);
            // A size of the table names its command back; the 12-point row's two 25s both name \huge.
            const bool second_25 = row.document == 12 && i == 9;
            EXPECT_EQ(preference.LatexSizeCommand(row.sizes[i]), second_25 ? "\\huge" : commands[i]);
        }
    }

    // Sizes between entries go to the nearest one, with a tie going up (11 becomes \large, between
    // 10 and 12), and sizes outside the range go to \tiny or \Huge. A script style is added for 8
    // points and below: \scriptstyle for 7 to 8, \scriptscriptstyle for 6.4 and smaller.
    const CMlPreference ten = Document(10);
    struct Size {
        double size;
        const char* command;
        const char* script;
    };
    const Size sizes[] = {
        {10, "\\normalsize", ""},
        {9.6, "\\normalsize", ""},
        {11, "\\large", ""},
        {3, "\\tiny", "\\scriptscriptstyle"},
        {30, "\\Huge", ""},
        {7, "\\scriptsize", "\\scriptstyle"},
        {5, "\\tiny", "\\scriptscriptstyle"},
        {6.4, "\\scriptsize", "\\scriptscriptstyle"},
        {8, "\\footnotesize", "\\scriptstyle"},
        {8.6, "\\small", ""},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(ten.LatexSizeCommand(s.size), s.command) << s.size;
        EXPECT_EQ(ten.LatexScriptStyle(s.size), s.script) << s.size;
    }
}

TEST_F(TopTest, ParsingLatexSizeCommands) {
    const CMlPreference ten = Document(10);
    struct Case {
        const char* text;
        std::size_t position;
        std::size_t length;
        double size;
    };
    // A command is read only where the position points at it and only when no letter or digit
    // follows it ("\\larger" and "\\large2" fail, "\\huge\\x" succeeds). A miss, an empty text or
    // a position past the end returns 0 and leaves the size at -1.
    const Case cases[] = {
        {"a \\large b", 2, 6, 12}, {"\\Large", 0, 6, 14},
        {"\\LARGE{x}", 0, 6, 17},  {"\\larger", 0, 0, -1},
        {"\\large2", 0, 0, -1},    {"a \\large b", 0, 0, -1},
        {"\\tiny", 0, 5, 5},       {"\\huge\\x", 0, 5, 20},
        {"\\small", 9, 0, -1},     {"", 0, 0, -1},
    };
    for (const Case& c : cases) {
        double size = -1;
        EXPECT_EQ(ten.ParseLatexSizeCommand(c.text, c.position, size), c.length) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

TEST_F(TopTest, VersionLookups) {
    struct Case {
        int platform;
        const char* text;
        int number;
        int code;
        const char* name;
    };
    // Comma-separated, dotted, bare and prefixed texts all become a number (for example "5, 6, 0"
    // becomes 560 and "v7.74 beta 2" becomes 774). The setter returns true only when a code is
    // found, as 419 on the Mac falls below that platform's first row; the text is kept as given
    // either way.
    const Case texts[] = {
        {0, "5, 6, 0", 560, 675, "4, 8, 0"},
        {1, "5, 6, 0", 560, 672, "3, 9, 0"},
        {0, "7.0", 700, 675, "4, 8, 0"},
        {0, "9", 900, 715, "5, 6, 0"},
        {0, "v7.74 beta 2", 774, 715, "5, 6, 0"},
        {1, "4, 1, 9", 419, -1, ""},
        {0, "1, 0, 0", 100, -1, ""},
        {0, "", 0, -1, ""},
    };
    for (const Case& c : texts) {
        CMlInformation information;
        // The setter returns true exactly when the table lookup finds a code.
        EXPECT_EQ(information.SetVersionText(c.platform, c.text), c.code != -1) << c.text;
        EXPECT_EQ(information.GetVersionNumber(), c.number) << c.text;
        EXPECT_EQ(information.GetVersionCode(), c.code) << c.text;
        EXPECT_EQ(information.GetVersionName(), c.name) << c.text;
        EXPECT_EQ(information.GetVersionText(), c.text);
    }

    // Each row of both tables from its threshold on, and the row before it just below.
    struct Threshold {
        int platform;
        int threshold;
        int code;
        const char* name;
    };
    const Threshold rows[] = {
        {0, 200, 530, "2, 1, 0"}, {0, 360, 538, "2, 1, 0"}, {0, 370, 538, "2, 1, 0"}, {0, 372, 672, "3, 8, 0"},
        {0, 450, 672, "4, 2, 0"}, {0, 500, 675, "4, 8, 0"}, {0, 710, 715, "5, 4, 0"}, {0, 750, 715, "5, 6, 0"},
        {1, 440, 544, "3, 9, 0"}, {1, 450, 642, "3, 9, 0"}, {1, 500, 656, "3, 9, 0"}, {1, 503, 666, "3, 9, 0"},
        {1, 543, 670, "3, 9, 0"}, {1, 551, 672, "3, 9, 0"}, {1, 570, 672, "4, 0, 0"}, {1, 585, 672, "4, 1, 9"},
        {1, 600, 672, "4, 2, 0"}, {1, 610, 672, "4, 3, 0"}, {1, 640, 672, "4, 3, 1"}, {1, 650, 675, "4, 5, 0"},
        {1, 670, 675, "4, 7, 0"}, {1, 700, 675, "5, 0, 0"}, {1, 751, 675, "5, 2, 0"}, {1, 800, 715, "5, 5, 0"},
        {1, 810, 715, "6, 0, 0"}, {1, 820, 715, "6, 1, 0"}, {1, 860, 715, "6, 3, 0"}, {1, 900, 715, "7, 0, 0"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Threshold& row = rows[i];
        CMlInformation at;
        EXPECT_TRUE(at.SetVersionNumber(row.platform, row.threshold));
        EXPECT_EQ(at.GetVersionCode(), row.code) << row.threshold;
        EXPECT_EQ(at.GetVersionName(), row.name) << row.threshold;
        CMlInformation below;
        // Just below the first row of a platform there is no row, so the setter returns false and
        // the code is -1; below any other row, the previous row's code applies.
        const bool first = i == 0 || rows[i - 1].platform != row.platform;
        EXPECT_EQ(below.SetVersionNumber(row.platform, row.threshold - 1), !first);
        EXPECT_EQ(below.GetVersionCode(), first ? -1 : rows[i - 1].code) << row.threshold;
    }

    struct Number {
        int platform;
        int number;
        const char* text;
    };
    // Numbers below 372 are written as three dotted digits ("3.7.1"), and 372 and up as two
    // decimal places ("3.72"); the Mac rows use the second form at 440 and 700.
    const Number numbers[] = {{0, 360, "3.6.0"}, {0, 371, "3.7.1"}, {0, 372, "3.72"}, {0, 560, "5.60"},
                              {0, 774, "7.74"},  {1, 700, "7.00"},  {1, 440, "4.40"}};
    for (const Number& n : numbers) {
        CMlInformation information;
        information.SetVersionNumber(n.platform, n.number);
        EXPECT_EQ(information.GetVersionText(), n.text);
        EXPECT_EQ(information.GetVersionNumber(), n.number);
        EXPECT_EQ(information.GetPlatform(), n.platform);
    }
}

TEST_F(TopTest, InformationHeader) {
    // A fixed time makes the expected date line exact: month, then day, then year, then a
    // zero-padded time.
    std::tm when{};
    when.tm_year = 2011 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 2;
    CMlInformation windows;
    windows.SetVersionNumber(0, 560);
    EXPECT_EQ(windows.WriteInformation(when),
              "\\INFORMATION\n{\n\\CREATOR(Quorvelix QVF converter Win v5.60)\n"
              "\\DATE(3, 7, 2011, 09:05:02)\n\\EXPLAIN()\n}\n");
    CMlInformation mac;
    // The Mac header has an extra \WINLOC line between the date and \EXPLAIN.
    mac.SetVersionNumber(1, 700);
    EXPECT_EQ(mac.WriteInformation(when),
              "\\INFORMATION\n{\n\\CREATOR(Quorvelix QVF converter Mac v7.00)\n"
              "\\DATE(3, 7, 2011, 09:05:02)\n\\WINLOC(100,100,600,800)\n\\EXPLAIN()\n}\n");
    // Dated now: the same lines around a date of the same shape.
    const std::string now = windows.WriteInformation();
    const std::size_t open = now.find("\\DATE(");
    const std::size_t close = now.find(")\n", open);
    ASSERT_NE(close, std::string::npos) << now;
    // Removing the \DATE line from the header written at the current time must leave exactly the
    // fixed lines.
    EXPECT_EQ(now.substr(0, open) + now.substr(close + 2),
              "\\INFORMATION\n{\n\\CREATOR(Quorvelix QVF converter Win v5.60)\n\\EXPLAIN()\n}\n");
    const std::string date = now.substr(open + 6, close - open - 6);
    int month = 0, day = 0, year = 0, hour = -1, minute = -1, second = -1;
    char end = 0;
    // The trailing %c is filled only if text follows the seconds, which would make the count 7; a
    // count of exactly 6 means the date ends after the seconds.
    ASSERT_EQ(
        std::sscanf(date.c_str(), "%d, %d, %4d, %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute, &second, &end), 6)
        << date;
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2000) << date;
    // "HH:MM:SS" takes the last 8 characters, so the first three of them must be the zero-padded
    // hour and its colon.
    EXPECT_EQ(date.substr(date.size() - 8, 3), (hour < 10 ? "0" : "") + std::to_string(hour) + ":") << date;
}

TEST_F(TopTest, ConversionScopesNestAndRestore) {
    // No scope is installed outside one: both the context and the LaTeX size source are null.
    EXPECT_EQ(cml_conversion_context(), nullptr);
    EXPECT_EQ(cml_get_latex_size_source(), nullptr);
    CMlPreference outer_settings = Document(10);
    {
        CMlConversionScope outer(outer_settings, 715);
        ASSERT_NE(cml_conversion_context(), nullptr);
        EXPECT_EQ(cml_conversion_context()->preference, &outer_settings);
        EXPECT_EQ(cml_conversion_context()->highest_symbol_id, 715);
        // Without a third argument, the marking colour defaults to 0xFF0000.
        EXPECT_EQ(cml_conversion_context()->marking_color, 0xFF0000);
        EXPECT_EQ(cml_get_latex_size_source(), &outer_settings);
        CMlPreference inner_settings = Document(12);
        {
            CMlConversionScope inner(inner_settings, 538, 0x0000FF);
            EXPECT_EQ(cml_conversion_context()->preference, &inner_settings);
            EXPECT_EQ(cml_conversion_context()->marking_color, 0x0000FF);
            EXPECT_EQ(cml_get_latex_size_source(), &inner_settings);
        }
        // Leaving the inner scope puts the outer settings back in both places.
        EXPECT_EQ(cml_conversion_context()->preference, &outer_settings);
        EXPECT_EQ(cml_get_latex_size_source(), &outer_settings);

        // The installed settings give the LaTeX sizes: 11 points is \large in a 10-point document.
        CMlTopEquation root;
        // Starting from the root attribute with size 10 lets a letter of size 11 differ from it,
        // so a size command is needed.
        root.attribute = ml_root_attribute();
        root.attribute.size = 10;
        CMlCharacter* x =
            root.AddChild(std::make_unique<CMlBox>())->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
        x->attribute.present = true;
        x->attribute.face = 1;
        x->attribute.size = 11;
        // The 10-point document installed by the outer scope maps 11 points to \large.
        EXPECT_EQ(x->GenerateLatex({}), "\\mbox{\\large $x$}");
    }
    // After the outer scope ends, nothing is installed again.
    EXPECT_EQ(cml_conversion_context(), nullptr);
    EXPECT_EQ(cml_get_latex_size_source(), nullptr);
}

}  // namespace
