// Plain TeX read by the command line as people meet it: what TeX sets on top of a "\buildrel" (and of the
// binomial the program keeps as one) is on top on the screen and in every text written from it; "\left" ...
// "\right" holds what TeX takes between them; groups the reader had to leave empty are listed as losses and a text
// of which nothing could be read is refused; every place told is a line and a column of the file as it stands.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qv::test::tool_outcome;

// One of a buildrel's two boxes as the "layout" command lists it: where its top is, and its characters (a letter as
// itself, any other glyph as "{font/code}").
struct laid_box {
    int top = -1;
    std::string glyphs;
};

// The boxes of the first buildrel of a "layout" listing, in child order.
std::vector<laid_box> buildrel_boxes(const std::string& listing) {
    std::vector<laid_box> boxes;
    std::istringstream lines(listing);
    std::string line;
    std::size_t depth = std::string::npos;
    while (std::getline(lines, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        const std::string item = line.substr(indent);
        if (depth == std::string::npos) {
            if (item.starts_with("template buildrel/")) depth = indent;
            continue;
        }
        if (indent <= depth) break;
        if (indent == depth + 2) {
            // "box 0/0 box (x, y, right, bottom) ..."
            laid_box box;
            const std::size_t open = item.find(" box (");
            if (open != std::string::npos) box.top = std::atoi(item.c_str() + item.find(", ", open) + 2);
            boxes.push_back(box);
        } else if (!boxes.empty() && item.starts_with("char ")) {
            // "char font/code box ..."
            const int font = std::atoi(item.c_str() + 5);
            const int code = std::atoi(item.c_str() + item.find('/') + 1);
            boxes.back().glyphs += font == 0 && code > 32 && code < 127
                                       ? std::string(1, static_cast<char>(code))
                                       : "{" + std::to_string(font) + "/" + std::to_string(code) + "}";
        }
    }
    return boxes;
}

class QuorvelixPlainTexReading : public qv::test::ToolTest {};

// TeX sets the text of "\buildrel text \over relation" over the relation, and the program keeps "\binom{n}{k}" as
// parentheses around a buildrel with n on top. What is drawn on top is what the Plain TeX and LaTeX written from it
// set on top, and that Plain TeX reads back drawn as it was. A QVF file saved before keeps its drawing.
TEST_F(QuorvelixPlainTexReading, WhatIsDrawnOnTopOfABuildrelIsWrittenOnTop) {
    struct Case {
        const char* file;
        const char* text;
        const char* top;
        const char* bottom;
        const char* plain_tex;
        const char* latex;
    };
    // "{2/187}": the equals sign, symbol 187 of the symbol font.
    const Case cases[] = {
        {"relation.tex", "$$x \\buildrel def \\over = y$$", "def", "{2/187}", "$$x\\buildrel{def}\\over{=}y$$\n",
         "x{{def}\\atop{=}}y"},
        // One token after "\over" is the relation, as in TeX, or a group whole; the "\over" of a fraction in braces
        // is not the buildrel's (the fraction's denominator is listed first).
        {"grouped.tex", "$$\\buildrel a \\over {xy} z$$", "a", "xy", "$$\\buildrel{a}\\over{xy}z$$\n",
         "{{a}\\atop{xy}}z"},
        {"fraction.tex", "$$\\buildrel {f \\over g} \\over xy$$", "gf", "x",
         "$$\\buildrel{{{f}\\over{g}}}\\over{x}y$$\n", "{{\\frac{f}{g}}\\atop{x}}y"},
        {"binomial.tex", "$$\\binom{n}{k}$$", "n", "k", "$$\\left({\\buildrel{n}\\over{{k}}}\\right)$$\n",
         "\\binom{n}{k}"},
        {"saved.qvf", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(52){\\B{\\C(a)}\\B{\\C(b)}}}}", "a", "b",
         "$$\\buildrel{a}\\over{b}$$\n", "{{a}\\atop{b}}"},
    };
    // The glyphs of the box drawn on top and of the one under it, as the "layout" command lists them.
    const auto stacked = [this](const std::string& qvf_file) {
        const tool_outcome laid = run({"layout", qvf_file});
        EXPECT_EQ(laid.status, 0) << laid.err;
        const std::vector<laid_box> boxes = buildrel_boxes(laid.out);
        EXPECT_EQ(boxes.size(), 2u) << laid.out;
        if (boxes.size() != 2) return std::vector<std::string>{};
        const bool first_on_top = boxes[0].top < boxes[1].top;
        return std::vector<std::string>{boxes[first_on_top ? 0 : 1].glyphs, boxes[first_on_top ? 1 : 0].glyphs};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qv::test::write_file(dir_ / c.file, c.text);
        std::string qvf_file = c.file;
        if (!qvf_file.ends_with(".qvf")) {
            qvf_file += ".qvf";
            const tool_outcome read = run({"convert", c.file, "--to", "qvf", "-o", qvf_file});
            ASSERT_EQ(read.status, 0) << read.err;
        }
        EXPECT_EQ(stacked(qvf_file), (std::vector<std::string>{c.top, c.bottom}));

        const tool_outcome plain_tex = run({"convert", qvf_file, "--to", "plaintex"});
        EXPECT_EQ(plain_tex.status, 0) << plain_tex.err;
        EXPECT_EQ(plain_tex.out, c.plain_tex);
        const tool_outcome latex = run({"convert", qvf_file, "--to", "latex"});
        EXPECT_EQ(latex.status, 0) << latex.err;
        EXPECT_NE(latex.out.find("\\[\n" + std::string(c.latex) + "\n\\]"), std::string::npos) << latex.out;

        qv::test::write_file(dir_ / "written.tex", plain_tex.out);
        const tool_outcome back = run({"convert", "written.tex", "--to", "qvf", "-o", "back.qvf"});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(stacked("back.qvf"), (std::vector<std::string>{c.top, c.bottom}));
    }
}

// Between "\left" and "\right" TeX takes any math: the program read one group or character there, and anything
// more left the whole equation empty with status 0.
TEST_F(QuorvelixPlainTexReading, AFenceHoldsWhatTexTakesBetweenLeftAndRight) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"$$\\left({a\\over b}{c}\\right)$$", "$$\\left({{{a}\\over{b}}c}\\right)$$\n"},
        {"$$\\left( x^2 + 1 \\right) y$$", "$$\\left({x^{2}+1}\\right)y$$\n"},
        {"$$\\left[ a \\over b \\right.$$", "$$\\left[{{{a}\\over{b}}}\\right.$$\n"},
        {"$$\\left( \\right)$$", "$$\\left({}\\right)$$\n"},
        // The fence is a scope of its own: the bold face ends with it.
        {"$$\\left( \\bf x \\right) y$$", "$$\\left({{\\bf x}}\\right)y$$\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qv::test::write_file(dir_ / "fence.tex", c.text);
        const tool_outcome written = run({"convert", "fence.tex", "--to", "plaintex"});
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(written.out, c.written);
        qv::test::write_file(dir_ / "again.tex", written.out);
        const tool_outcome again = run({"convert", "again.tex", "--to", "plaintex"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, written.out);
    }
}

// A group the reader had to leave empty is text the output lacks: status 3 with the group's place. When nothing of
// the math was kept, nothing is written: status 1 with the place of the first error. Places are lines and columns of
// the file, whatever stands before the display; the display is read as written, its line ends ending control words.
TEST_F(QuorvelixPlainTexReading, GroupsLeftEmptyAreLossesAndPlacesAreTheFiles) {
    struct Case {
        const char* text;
        int status;
        const char* written;  // standard output
        const char* told;     // what standard error holds
    };
    const Case cases[] = {
        {"hello\n\nworld $$a+b {x \\over \\sqrt} c$$\n", 3, "$$a+bc$$\n",
         "quorvelix: lost.tex: the Plain TeX lacks what the converter left out:\n"
         "  line 3, column 27: unexpected \"} c$$\" (that group is left empty)\n"},
        {"$$\\left( x \\cr y \\right)$$", 1, "",
         "quorvelix: lost.tex cannot be read as Plain TeX: line 1, column 12: unexpected \"\\cr y \\right)$$\"\n"},
        {"% notes\n\n  $$a+b \\over \\sqrt$$\n", 1, "",
         "quorvelix: lost.tex cannot be read as Plain TeX: line 3, column 20: unexpected \"$$\"\n"},
        {"text\n\n$$a + b\n  \\size z$$\n", 1, "",
         "quorvelix: lost.tex cannot be read as Plain TeX: line 4, column 8: \"\\size\" without a number\n"},
        // "\sqrt[3]" is read as "\root{3}\of", which is longer: the place is still the file's.
        {"$$\\sqrt[3]{x} + {a^}$$", 3, "$$\\root{3}\\of{x}+$$\n",
         "quorvelix: lost.tex: the Plain TeX lacks what the converter left out:\n"
         "  line 1, column 20: unexpected \"}$$\" (that group is left empty)\n"},
        {"$$\\alpha\nx + \\sqrt\n2 % the root\n$$", 0, "$$\\alpha x+\\sqrt{2}$$\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qv::test::write_file(dir_ / "lost.tex", c.text);
        const tool_outcome o = run({"convert", "lost.tex", "--to", "plaintex"});
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.written);
        EXPECT_EQ(o.err, c.told);
    }
}

}  // namespace
