// Fence and middle-bar nodes: the text of every fence code in each notation, and the nodes in six notations.
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// A fence around an italic x.
std::function<std::unique_ptr<CMlBase>()> Fence(int kind, int left, int right) {
    return [=] {
        auto fence = std::make_unique<CMlFence>(kind, left, right);
        fence->box->AddChild(Italic("x"));
        return fence;
    };
}

// An italic x, the bar, an italic y.
std::function<std::unique_ptr<CMlBase>()> Mid(int code) {
    return [=] {
        auto mid = std::make_unique<CMlMid>(code);
        mid->left_box->AddChild(Italic("x"));
        mid->right_box->AddChild(Italic("y"));
        return mid;
    };
}

using NotationCase = MlNodeCase;

class FenceTest : public MlNodeTest {};

constexpr char kFenceWarning[] = "The Equation was not converted : fence\n";
constexpr char kMidWarning[] = "The Equation was not converted : mid\n";
constexpr int kIllegalQvf = 3;

TEST_F(FenceTest, TextsOfEveryFenceCode) {
    struct Case {
        int code;
        const char* mathml_numeric;
        const char* mathml_names;
        const char* latex;
        const char* latex_mediawiki;
        const char* asciimath;
        const char* mathematica;
        const char* speech;
    };
    const Case cases[] = {
        {3, "(", "(", "(", "(", "(", "(", "left parenthesis"},
        {4, ")", ")", ")", ")", ")", ")", "right parenthesis"},
        {5, "[", "[", "[", "[", "[", "[", "left bracket"},
        {6, "]", "]", "]", "]", "]", "]", "right bracket"},
        {7, "{", "{", "\\{", "\\{", "{", "{", "left brace"},
        {8, "}", "}", "\\}", "\\}", "}", "}", "right brace"},
        {9, "&#x27e8;", "&lang;", "\\langle", "\\langle", "langle", "\\[LeftAngleBracket]", "left anglebracket"},
        {10, "&#x27e9;", "&rang;", "\\rangle", "\\rangle", "rangle", "\\[RightAngleBracket]", "right anglebracket"},
        {11, "&#x230a;", "&lfloor;", "\\lfloor", "\\lfloor", "lfloor", "\\[LeftFloor]", "left floor"},
        {12, "&#x230b;", "&rfloor;", "\\rfloor", "\\rfloor", "rfloor", "\\[RightFloor]", "right floor"},
        {13, "&#x2308;", "&lceil;", "\\lceil", "\\lceil", "lceiling", "\\[LeftCeiling]", "left ceil"},
        {14, "&#x2309;", "&rceil;", "\\rceil", "\\rceil", "rceiling", "\\[RightCeiling]", "right ceil"},
        {22, "|", "|", "|", "|", "|", "|", "vertical line"},
        // The bars are their own characters, so that they read back as themselves and draw as double and triple.
        {24, "&#x2016;", "&Vert;", "\\|", "\\|", "|", "\\[DoubleVerticalbar]", "double vertical line"},
        {57, "&#x2980;", "&#x2980;", "\\|", "\\|", "|", "", "triple vertical line"},
        {33, "&#x27e6;", "&lobrk;", "[\\kern-0.15em\\left[", "[\\!\\left[", "[", "\\[LeftDoubleBracket]",
         "left barred bracket"},
        {34, "&#x27e7;", "&robrk;", "]\\kern-0.15em\\right]", "]\\!\\right]", "]", "\\[RightDoubleBracket]",
         "right barred bracket"},
        {39, "&#x2772;", "&lbbrk;", "[", "[", "[", "[", "left shell bracket"},
        {40, "&#x2773;", "&rbbrk;", "]", "]", "]", "]", "right shell bracket"},
        {63, "&#x231c;", "&ulcorner;", "[", "[", "[", "[", "left bracket"},
        {64, "&#x231d;", "&urcorner;", "]", "]", "]", "]", "right bracket"},
        {65, "&#x231e;", "&llcorner;", "[", "[", "[", "[", "left bracket"},
        {66, "&#x231f;", "&lrcorner;", "]", "]", "]", "]", "right bracket"},
        // The two bracket codes without a character: no reference to write.
        {67, "&;", "&;", "[", "[", "[", "[", "left bracket"},
        {68, "&;", "&;", "]", "]", "]", "]", "right bracket"},
        // Codes that are no fence: the radical sign (no character), an integral sign, a code past the table.
        {0, "&;", "&;", "", "", "", "", ""},
        {1, "&#x222b;", "&int;", "", "", "", "", ""},
        {99, "&;", "&;", "", "", "", "", ""},
    };
    constexpr int kNumeric = 0;
    constexpr int kNames = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CMlFence::GetMathMLFenceText(c.code, kNumeric), c.mathml_numeric);
        EXPECT_EQ(CMlFence::GetMathMLFenceText(c.code, kNames), c.mathml_names);
        EXPECT_EQ(CMlFence::GetLatexFenceText(c.code, 0), c.latex);
        EXPECT_EQ(CMlFence::GetLatexFenceText(c.code, 1), c.latex);
        EXPECT_EQ(CMlFence::GetLatexFenceText(c.code, 2), c.latex_mediawiki);
        EXPECT_EQ(CMlFence::GetAsciiMathFenceText(c.code), c.asciimath);
        EXPECT_EQ(CMlFence::GetMathematicaFenceText(c.code), c.mathematica);
        EXPECT_EQ(CMlFence::GetSpeechFenceText(c.code), c.speech);
    }
    // Where the table allows names, the angle brackets have them and the old double bracket characters do not.
    EXPECT_EQ(CMlFence::GetMathMLFenceText(9, 1), "&lang;");
    EXPECT_EQ(CMlFence::GetMathMLFenceText(57, 1), "&#x2980;");
}

TEST_F(FenceTest, FenceKinds) {
    const NotationCase cases[] = {
        {"both fences",
         Fence(CMlFence::kBoth, 3, 4),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(3)\\V(4)}", "(x)",
          "<mrow><mo fence=\"true\">(</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">)</mo></mrow>",
          "( x )", "( x )", "open left parenthesis x right parenthesis,"},
         "",
         0},
        {"left fence only",
         Fence(CMlFence::kLeftOnly, 3, 0),
         {"\\T(1,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(3)}", "\\left({x}\\right.",
          "<mrow><mo fence=\"true\">(</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow></mrow>", "( x :}", "( x  ",
          "open left parenthesis x,"},
         "",
         0},
        {"right fence only",
         Fence(CMlFence::kRightOnly, 0, 4),
         {"\\T(2,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(4)}", "\\left.{x}\\right)",
          "<mrow><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo fence=\"true\">)</mo></mrow>", "{: x )", "  x )",
          "open x right parenthesis,"},
         "",
         0},
    };
    Check(cases);
}

TEST_F(FenceTest, EveryFencePair) {
    const NotationCase cases[] = {
        {"brackets",
         Fence(0, 5, 6),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(5)\\V(6)}", "[x]",
          "<mrow><mo fence=\"true\">[</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">]</mo></mrow>",
          "[ x ]", "[ x ]", "open left bracket x right bracket,"},
         "",
         0},
        {"braces",
         Fence(0, 7, 8),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(7)\\V(8)}", "\\{x\\}",
          "<mrow><mo fence=\"true\">{</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">}</mo></mrow>",
          "{ x }", "{ x }", "open left brace x right brace,"},
         "",
         0},
        {"angle brackets",
         Fence(0, 9, 10),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(9)\\V(10)}", "\\langle x\\rangle",
          "<mrow><mo fence=\"true\">&amp;#x27e8;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x27e9;</mo></mrow>",
          "langle x rangle", "AngleBracket[ x ]", "open left anglebracket x right anglebracket,"},
         "",
         0},
        // The pair decides in Mathematica, even where a one-sided template left the other code behind.
        {"floor from a left-only template",
         Fence(1, 11, 12),
         {"\\T(1,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(11)}", "\\left\\lfloor{x}\\right.",
          "<mrow><mo fence=\"true\">&amp;#x230a;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow></mrow>",
          "lfloor x :}", "Floor[ x ]", "open left floor x,"},
         "",
         0},
        {"floor",
         Fence(0, 11, 12),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(11)\\V(12)}", "\\lfloor x\\rfloor",
          "<mrow><mo fence=\"true\">&amp;#x230a;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x230b;</mo></mrow>",
          "lfloor x rfloor", "Floor[ x ]", "open left floor x right floor,"},
         "",
         0},
        {"ceiling",
         Fence(0, 13, 14),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(13)\\V(14)}", "\\lceil x\\rceil",
          "<mrow><mo fence=\"true\">&amp;#x2308;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x2309;</mo></mrow>",
          "lceiling x rceiling", "Ceiling[ x ]", "open left ceil x right ceil,"},
         "",
         0},
        {"vertical lines",
         Fence(0, 22, 22),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(22)\\V(22)}", "\\left|{x}\\right|",
          "<mrow><mo fence=\"true\">|</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">|</mo></mrow>",
          "| x |", "| x |", "open vertical line x vertical line,"},
         "",
         0},
        {"double vertical lines",
         Fence(0, 24, 24),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(24)\\V(24)}", "\\left\\|{x}\\right\\|",
          "<mrow><mo fence=\"true\">&amp;#x2016;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x2016;</mo></mrow>",
          "| x |", "DoubleBracketingBar[ x ]", "open double vertical line x double vertical line,"},
         "",
         0},
        {"double vertical line on the left only",
         Fence(0, 24, 22),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(24)\\V(22)}", "\\left\\|{x}\\right|",
          "<mrow><mo fence=\"true\">&amp;#x2016;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">|</mo></mrow>",
          "| x |", "\\[DoubleVerticalbar] x |", "open double vertical line x vertical line,"},
         "",
         0},
        {"triple vertical lines: none in Mathematica",
         Fence(0, 57, 57),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(57)\\V(57)}", "\\left\\|{x}\\right\\|",
          "<mrow><mo fence=\"true\">&amp;#x2980;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x2980;</mo></mrow>",
          "| x |", "", "open triple vertical line x triple vertical line,"},
         kFenceWarning,
         0},
        {"double brackets",
         Fence(0, 33, 34),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(33)\\V(34)}",
          "\\left[\\kern-0.15em\\left[{x}\\right]\\kern-0.15em\\right]",
          "<mrow><mo fence=\"true\">&amp;#x27e6;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x27e7;</mo></mrow>",
          "[ x ]", "\\[LeftDoubleBracket] x \\[RightDoubleBracket]",
          "open left barred bracket x right barred bracket,"},
         "",
         0},
        {"tortoise-shell brackets",
         Fence(0, 39, 40),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(39)\\V(40)}", "\\left[{x}\\right]",
          "<mrow><mo fence=\"true\">&amp;#x2772;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x2773;</mo></mrow>",
          "[ x ]", "[ x ]", "open left shell bracket x right shell bracket,"},
         "",
         0},
        {"upper corners",
         Fence(0, 63, 64),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(63)\\V(64)}", "\\left[{x}\\right]",
          "<mrow><mo fence=\"true\">&amp;#x231c;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x231d;</mo></mrow>",
          "[ x ]", "[ x ]", "open left bracket x right bracket,"},
         "",
         0},
        {"lower corners",
         Fence(0, 65, 66),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(65)\\V(66)}", "\\left[{x}\\right]",
          "<mrow><mo fence=\"true\">&amp;#x231e;</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow><mo "
          "fence=\"true\">&amp;#x231f;</mo></mrow>",
          "[ x ]", "[ x ]", "open left bracket x right bracket,"},
         "",
         0},
        // No character to refer to: MathML fails rather than write a broken reference.
        {"brackets without a character",
         Fence(0, 67, 68),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(67)\\V(68)}", "\\left[{x}\\right]", "FAILED", "[ x ]", "[ x ]",
          "open left bracket x right bracket,"},
         "",
         kIllegalQvf},
        {"a code that is no fence",
         Fence(0, 3, 99),
         {"\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(3)\\V(99)}", "", "FAILED", "", "", ""},
         "The Equation was not converted : fence\n"
         "The Equation was not converted : fence\n"
         "The Equation was not converted : fence\n"
         "The Equation was not converted : fence\n",
         kIllegalQvf},
        // A one-sided fence does not look at the code of the side it lacks.
        {"left fence only, with a right code that is no fence",
         Fence(1, 5, 99),
         {"\\T(1,3){\\B{\\C[,,,,,,,4,0,](x)}\\V(5)}", "\\left[{x}\\right.",
          "<mrow><mo fence=\"true\">[</mo><mrow><mi mathvariant=\"italic\">x</mi></mrow></mrow>", "[ x :}", "[ x  ",
          "open left bracket x,"},
         "",
         0},
    };
    Check(cases);
}

TEST_F(FenceTest, MidBars) {
    const NotationCase cases[] = {
        {"vertical line",
         Mid(22),
         {"\\T(5){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C[,,,,,,,4,0,](y)}\\V(22)}", "{x}\\vert{y}",
          "<mrow><mi mathvariant=\"italic\">x</mi><mo separator=\"true\">&amp;#x7c;</mo><mi "
          "mathvariant=\"italic\">y</mi></mrow>",
          " x | y ", " x   y ", "x y"},
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n",
         0},
        {"double vertical line",
         Mid(24),
         {"\\T(5){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C[,,,,,,,4,0,](y)}\\V(24)}", "{x}\\Vert{y}",
          "<mrow><mi mathvariant=\"italic\">x</mi><mo separator=\"true\">&amp;#x2016;</mo><mi "
          "mathvariant=\"italic\">y</mi></mrow>",
          " x  y ", " x   y ", "x y"},
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n",
         0},
        // LaTeX and AsciiMath have no triple bar: the boxes stand side by side, and the user is told.
        {"triple vertical line",
         Mid(57),
         {"\\T(5){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C[,,,,,,,4,0,](y)}\\V(57)}", "{x}{y}",
          "<mrow><mi mathvariant=\"italic\">x</mi><mo separator=\"true\">&amp;#x2980;</mo><mi "
          "mathvariant=\"italic\">y</mi></mrow>",
          " x  y ", " x   y ", "x y"},
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n",
         0},
        {"a code without a character",
         Mid(67),
         {"\\T(5){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C[,,,,,,,4,0,](y)}\\V(67)}", "{x}{y}", "FAILED", " x  y ", " x   y ",
          "x y"},
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : mid\n",
         kIllegalQvf},
    };
    Check(cases);

    // With names where the table allows them.
    CMlMid mid(22);
    mathml_export_options_t names;
    names.entity_form = 1;
    EXPECT_EQ(ml_mathml_of(mid, names),
              "<mrow><mspace/><mo separator=\"true\">&amp;VerticalLine;</mo><mspace/></mrow>");
}

TEST_F(FenceTest, LatexOptions) {
    CMlConversionScope scope(preference_, -1);
    latex_export_options_t wiki;
    wiki.flavour = 2;
    EXPECT_EQ(Fence(0, 33, 34)()->GenerateLatex(wiki), "\\left[\\!\\left[{x}\\right]\\!\\right]");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");

    // A fence that LaTeX cannot show leaves a comment line in its place when comments are asked for.
    latex_export_options_t comments;
    comments.warning_comments = 1;
    comments.line_end[0] = '\r';
    comments.line_end[1] = '\n';
    EXPECT_EQ(Fence(0, 99, 4)()->GenerateLatex(comments), "%The Equation was not converted:fence\r\n");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), kFenceWarning);
}

TEST_F(FenceTest, SpeechOptions) {
    speech_options_t settings;
    settings.all_end_clause = 1;
    EXPECT_EQ(Fence(0, 3, 4)()->GenerateMathSpeech(settings), "open left parenthesis x right parenthesis close");
    EXPECT_EQ(Fence(2, 0, 4)()->GenerateMathSpeech(settings), "open x right parenthesis close");
    settings.dash_between = 1;
    EXPECT_EQ(Fence(0, 9, 10)()->GenerateMathSpeech(settings), "open left-anglebracket x right-anglebracket close");
    EXPECT_EQ(Fence(1, 57, 0)()->GenerateMathSpeech(settings), "open triple-vertical-line x close");
}

TEST_F(FenceTest, FencesWithTheirOwnFormatting) {
    cml_import_settings_t windows;
    windows.version = 774;
    CMlFence fence(0, 3, 4);
    fence.box->AddChild(Italic("x"));
    CMlAttribute red;
    red.present = true;
    red.size = 12;
    red.face = CMlAttribute::kFacePlain;
    red.color = 0xFF0000;
    red.color_index = 130;
    fence.SetLeftAttribute(red);
    // The left fence writes its own list, the right one the node's (none).
    EXPECT_EQ(fence.GenerateQvf(windows), "\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V[,,,,,,12,1,130,](3)\\V(4)}");
    fence.SetRightAttribute(red);
    EXPECT_EQ(fence.GenerateQvf(windows),
              "\\T(0,3){\\B{\\C[,,,,,,,4,0,](x)}\\V[,,,,,,12,1,130,](3)\\V[,,,,,,12,1,130,](4)}");
    // The other notations do not show the fences' own formatting.
    EXPECT_EQ(fence.GenerateLatex({}), "(x)");

    // A fence kind that is none of the three writes no QVF text.
    EXPECT_EQ(CMlFence(3, 3, 4).GenerateQvf(windows), "");
}

TEST_F(FenceTest, ColouredFenceInMathML) {
    std::unique_ptr<CMlBase> tree;
    CMlConversionScope scope(preference_, -1);
    auto fence = Fence(0, 3, 4)();
    fence->attribute.present = true;
    fence->attribute.color = 0x0000FF;
    fence->attribute.color_index = 131;
    fence->attribute.face = CMlAttribute::kFacePlain;
    fence->attribute.size = 12;
    const MlNotations n = ml_notations_in_row(std::move(fence), {}, &tree);
    EXPECT_EQ(n.mathml,
              "<mstyle mathcolor=\"#0000ff\"><mrow><mo fence=\"true\">(</mo><mrow><mi mathvariant=\"italic\">x</mi>"
              "</mrow><mo fence=\"true\">)</mo></mrow></mstyle>");
}

}  // namespace
