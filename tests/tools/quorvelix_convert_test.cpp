// The "convert" command: a .qvf file written as a LaTeX document, to stdout or to a file that is replaced only
// when the conversion succeeded; a conversion that leaves content out says what and ends with status 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using qv::test::example_file;
using qv::test::read_file;
using qv::test::tool_outcome;
using qv::test::ToolTest;
using qv::test::write_file;
namespace fs = std::filesystem;

class QuorvelixConvert : public ToolTest {};

TEST_F(QuorvelixConvert, WritesALatexDocument) {
    const std::string file = example_file("subscripts.qvf").string();
    const tool_outcome to_stdout = run({"convert", file, "--to", "latex"});
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.err, "");
    EXPECT_EQ(to_stdout.out.rfind("\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n", 0), 0u) << to_stdout.out;
    EXPECT_NE(to_stdout.out.find("\\begin{document}\n\\[\n"), std::string::npos);
    EXPECT_NE(to_stdout.out.find("\\]\n\\end{document}\n"), std::string::npos);

    const tool_outcome to_file = run({"convert", file, "--to", "latex", "-o", "subscripts.tex"});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(dir_ / "subscripts.tex"), to_stdout.out);
    EXPECT_EQ(listing(), std::vector<std::string>{"subscripts.tex"});
}

TEST_F(QuorvelixConvert, FailureLeavesTheOldOutput) {
    write_file(dir_ / "bad.qvf", "\\INFORMATION{\\CREATOR(Quorvelix Pro Lin v7.74)}\\SETTING{}\\CONTENT{}");
    write_file(dir_ / "out.tex", "old");
    const tool_outcome o = run({"convert", "bad.qvf", "--to", "latex", "-o", "out.tex"});
    EXPECT_EQ(o.status, 1);
    // Where the text goes wrong (the content closes without an equation), in the user's words: no name of
    // the program's insides.
    EXPECT_EQ(o.err, "quorvelix: bad.qvf:1:67: malformed QVF text\n");
    EXPECT_EQ(read_file(dir_ / "out.tex"), "old");
    EXPECT_EQ(listing(), (std::vector<std::string>{"bad.qvf", "out.tex"}));
}

// What the writer leaves out is listed, once each with how often, and the status tells it apart from a
// conversion that kept everything; the document is written all the same.
TEST_F(QuorvelixConvert, LossesAreListedWithTheirOwnStatus) {
    // Everything of the quadratic formula converts: no list, status 0.
    const tool_outcome quadratic = run({"convert", example_file("quadratic.qvf").string(), "-o", "q.tex"});
    EXPECT_EQ(quadratic.status, 0) << quadratic.err;
    EXPECT_EQ(quadratic.err, "");

    // The integrals example's bare signs are written; only the directions of its directed contours are left out.
    const tool_outcome integrals =
        run({"convert", example_file("integrals.qvf").string(), "--to", "latex", "-o", "i.tex"});
    EXPECT_EQ(integrals.status, 3);
    EXPECT_NE(integrals.err.find("the LaTeX document lacks what the converter left out:\n"
                                 "  The Equation was not converted: right arrow integral  Please use txfonts,"
                                 "pxfonts,MnSymbol,mathdesign. (2 times)\n"),
              std::string::npos)
        << integrals.err;
    EXPECT_EQ(integrals.err.find("\\I"), std::string::npos) << integrals.err;
    EXPECT_NE(read_file(dir_ / "i.tex").find("\\int{x}\\iint{x}\\iiint{x}"), std::string::npos);
    EXPECT_EQ(integrals.err.find("::"), std::string::npos) << integrals.err;
    EXPECT_NE(read_file(dir_ / "i.tex").find("\\end{document}"), std::string::npos);

    // The spaces example holds a fill the writer passes over.
    const tool_outcome spaces = run({"convert", example_file("spaces.qvf").string(), "--to", "latex"});
    EXPECT_EQ(spaces.status, 3);
    EXPECT_NE(spaces.err.find("  \\HF: The QVF command is not supported. Ignored.\n"), std::string::npos) << spaces.err;
}

// AsciiMath and spoken text are read by their files' extensions (.amath, .mathtxt) or as --from says; text that
// is no such notation is refused with the reader's reason and status 1.
TEST_F(QuorvelixConvert, ReadsAsciiMathAndSpokenText) {
    write_file(dir_ / "frac.amath", "(a+b)/c\n");
    const tool_outcome ascii = run({"convert", (dir_ / "frac.amath").string(), "--to", "latex"});
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    EXPECT_NE(ascii.out.find("\\frac{"), std::string::npos) << ascii.out;

    write_file(dir_ / "frac.txt", "fraction a over b end fraction\n");
    const tool_outcome spoken = run({"convert", (dir_ / "frac.txt").string(), "--from", "speech", "--to", "asciimath"});
    ASSERT_EQ(spoken.status, 0) << spoken.err;
    EXPECT_NE(spoken.out.find("( a )/( b )"), std::string::npos) << spoken.out;

    write_file(dir_ / "fence.mathtxt", "open a close");
    const tool_outcome refused = run({"convert", (dir_ / "fence.mathtxt").string(), "--to", "latex"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot be read as spoken text: Not a math speech data"), std::string::npos)
        << refused.err;

    const tool_outcome unknown = run({"convert", (dir_ / "frac.txt").string(), "--from", "klingon", "--to", "latex"});
    EXPECT_EQ(unknown.status, 2) << unknown.err;
}

// The equation of QVF text (its content, without the line breaks "open" writes between blocks).
std::string equation_of(const std::string& qvf) {
    std::string text;
    for (char c : qvf)
        if (c != '\r' && c != '\n') text += c;
    const std::size_t content = text.find("\\CONTENT{");
    if (content == std::string::npos || text.back() != '}') return "no equation in: " + qvf;
    const std::size_t start = content + std::string("\\CONTENT{").size();
    return text.substr(start, text.size() - 1 - start);
}

// A spoken text our writer saved (it ends with a line end) opens and converts to the equation it was written from,
// with the symbol, punctuation or function word at the end of a line and before the comma that closes a group:
// "open" read "x equals pi" and a line end as the letters p and i, and both read "n exclamation mark," as letters.
TEST_F(QuorvelixConvert, SpokenTextTheWriterSavedReadsBackToItsEquation) {
    struct Case {
        const char* equation;  // QVF content, as the spoken-text reader writes it
        const char* said;      // what the writer says of it
    };
    const Case cases[] = {
        {"\\B{\\C(x)\\S(187)\\S(376)}", "x equals pi"},
        {"\\B{\\C(x)\\S(187)\\C(sin)}", "x equals sine"},
        {"\\B{\\C(n)\\C(!)}", "n exclamation mark"},
        {"\\B{\\C(a)\\S(86)}", "a union"},
        {"\\B{\\C(\\()\\C(x)\\S(378)\\S(376)\\C(\\))}", "left parenthesis x plus pi right parenthesis"},
        {"\\M(0,0){\\B{\\C(x)\\S(187)\\S(376)}\\B{\\C(y)\\S(187)\\S(227)}}", "x equals pi newline \ny equals infinite"},
        {"\\B{\\T(6){\\B{\\C(n)\\C(!)}\\B{\\C(a)}\\V(23)}\\C(b)}", "fraction a over n exclamation mark, b"},
        {"\\B{\\T(6){\\B{\\C(ln)}\\B{\\C(a)}\\V(23)}\\C(b)}", "fraction a over natural logarithm, b"},
        {"\\B{\\T(6){\\B{\\C(b)\\C(\\,)}\\B{\\C(a)}\\V(23)}\\C(c)}", "fraction a over b comma, c"},
        {"\\B{\\T(6){\\B{\\C(b)\\S(450)}\\B{\\C(a)}\\V(23)}\\C(c)}", "fraction a over b sum, c"},
        {"\\B{\\T(6){\\B{\\T(35,0){\\B{}\\L(450,1)}}\\B{\\C(a)}\\V(23)}\\C(b)}", "fraction a over sum , b"},
        {"\\B{\\T(6){\\B{\\T(32,0){\\B{}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}}\\B{\\C(a)}\\V(23)}\\C(b)}",
         "fraction a over integral sub 0 super 1,, b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        write_file(dir_ / "equation.qvf", std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{") + c.equation + "}");
        const tool_outcome said = run({"convert", "equation.qvf", "--to", "speech", "-o", "said.mathtxt"});
        ASSERT_EQ(said.status, 0) << said.err;
        ASSERT_EQ(read_file(dir_ / "said.mathtxt"), std::string(c.said) + "\n");
        const tool_outcome opened = run({"open", "said.mathtxt"});
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(equation_of(opened.out), c.equation);
        const tool_outcome converted = run({"convert", "said.mathtxt", "--to", "qvf"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(equation_of(converted.out), c.equation);
    }
}

// A hyphen between terms is the minus sign whichever notation says it: AsciiMath's a-b kept the hyphen, drawn
// short, where LaTeX and spoken text give the minus. The symbol words of AsciiMath's list read whole, as the LaTeX
// commands of the same signs do (ddagger was the double dagger, then the greater-or-equal sign and an r).
TEST_F(QuorvelixConvert, AsciiMathReadsTheMinusAndItsSymbolWordsAsLatexDoes) {
    struct Case {
        const char* file;
        const char* text;
        const char* equation;
    };
    const Case cases[] = {
        {"minus.amath", "a-b", "\\B{\\C(a)\\S(291)\\C(b)}"},
        {"minus.tex", "$a-b$", "\\B{\\C(a)\\S(291)\\C(b)}"},
        {"minus.mathtxt", "a minus b\n", "\\B{\\C(a)\\S(291)\\C(b)}"},
        {"ddagger.amath", "ddagger", "\\B{\\S(158)}"},
        {"ddagger.tex", "$\\ddag$", "\\B{\\S(158)}"},
        {"dag.amath", "dag", "\\B{\\S(154)}"},
        {"dag.tex", "$\\dag$", "\\B{\\S(154)}"},
        {"divide.amath", "a divide b", "\\B{\\C(a)\\S(169)\\C(b)}"},
        {"divide.tex", "$a \\div b$", "\\B{\\C(a)\\S(169)\\C(b)}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(dir_ / c.file, c.text);
        const tool_outcome opened = run({"open", c.file});
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(equation_of(opened.out), c.equation);
        const tool_outcome converted = run({"convert", c.file, "--to", "qvf"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(equation_of(converted.out), c.equation);
    }
}

// AsciiMath's corner brackets have no fence in the editor: the formula is read without them and each is listed,
// with status 3, by every command that reads it (it was refused as "malformed QVF text").
TEST_F(QuorvelixConvert, AsciiMathCornerBracketsAreListedLossesNotRefusals) {
    write_file(dir_ / "corner.amath", "ulcorner x+1 urcorner = llcorner y lrcorner");
    struct Case {
        std::vector<std::string> arguments;
        const char* kept;  // what the output holds of the content
    };
    const std::string file = (dir_ / "corner.amath").string();
    const Case cases[] = {
        {{"convert", file, "--to", "latex"}, "{x}+1={y}"},
        {{"convert", file, "--to", "mathml"}, "<mi mathvariant=\"italic\">y</mi>"},
        {{"open", file}, "\\CONTENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const tool_outcome o = run(c.arguments);
        EXPECT_EQ(o.status, 3) << o.err;
        for (const char* word : {"ulcorner", "urcorner", "llcorner", "lrcorner"})
            EXPECT_NE(o.err.find(std::string("The Command was ignored: ") + word), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("malformed"), std::string::npos) << o.err;
        EXPECT_NE(o.out.find(c.kept), std::string::npos) << o.out;
    }
}

// A function's name in what a reader reads is a function only as a whole word: "sinewave" and "cost" stay words
// of letters through the editor's styling, while "sin x" (spoken "sine x", LaTeX "\sin x", MathML's <mi>sin</mi>)
// is still the sine. Letters written together in LaTeX ("sinx") are TeX's letters; typing "sinx" in the editor
// still gives sin x (AutoStyle tests).
TEST_F(QuorvelixConvert, AFunctionNameIsAFunctionOnlyAsAWholeWord) {
    struct Case {
        const char* file;
        const char* text;
        const char* latex;  // the formula of the LaTeX document written
    };
    const Case cases[] = {
        {"words.mathtxt", "sinewave plus sine x plus cost", "{sinewave}+\\sin{x}+{cost}"},
        {"words.tex", "sinewave + \\sin x + cost + sinx", "{sinewave}+{\\mathrm{sin}}{x}+{cost}+{sinx}"},
        {"words.mml", "<math><mi>sin</mi><mi>x</mi><mo>+</mo><mi>sinewave</mi></math>", "\\sin{x}+{sinewave}"},
        // AsciiMath reads its function words itself: sinx is sin x there, as its reference reads it.
        {"words.amath", "sin x + sinx", "\\sin{x}+\\sin{x}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(dir_ / c.file, c.text);
        const tool_outcome o = run({"convert", (dir_ / c.file).string(), "--to", "latex"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(std::string("\\[\n") + c.latex + "\n\\]"), std::string::npos) << o.out;
    }
}

}  // namespace
