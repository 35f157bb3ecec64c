// The "open" job: any file the editor opens by type gives the QVF text of its equation, to stdout or
// to a file; what it cannot read is reported and left alone.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "export/native/native_block.h"
#include "support/damaged_pictures.h"
#include "support/picture_fixtures.h"

namespace {

namespace fs = std::filesystem;

using outcome = qv::test::tool_outcome;
using qv::test::read_file;
using qv::test::without_title_and_date;
using qv::test::write_file;

class QuorvelixOpen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_tool_open_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The program writes its entity file into the user-data folder: keep it out of the user's.
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        example_ = read_file(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "quadratic.qvf");
        ASSERT_FALSE(example_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    outcome run(std::vector<std::string> args) { return qv::test::run_tool(dir_, dir_ / "home", std::move(args)); }

    fs::path file(const char* name, const std::string& bytes) {
        write_file(dir_ / name, bytes);
        return dir_ / name;
    }

    fs::path dir_;
    std::string example_;
};

TEST_F(QuorvelixOpen, ANativeFileAndAPictureGiveTheSameEquation) {
    const fs::path qvf = file("a.qvf", example_);
    const outcome native = run({"open", qvf.string()});
    ASSERT_EQ(native.status, 0) << native.err;
    EXPECT_TRUE(native.err.empty()) << native.err;
    EXPECT_EQ(native.out.rfind("\\INFORMATION\r{\r", 0), 0u);
    EXPECT_NE(native.out.find("\\TITLE(" + qvf.string() + ")"), std::string::npos);

    const std::string block = *pack_native_text(example_);
    const fs::path png =
        file("a.png", qv::test::png_with_text("Quorvelix", encode_native_block(block.data(), block.size())));
    const outcome picture = run({"open", png.string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(without_title_and_date(picture.out), without_title_and_date(native.out));

    const fs::path out = dir_ / "out.qvf";
    const outcome to_file = run({"open", png.string(), "-o", out.string()});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_TRUE(to_file.out.empty());
    EXPECT_EQ(without_title_and_date(read_file(out)), without_title_and_date(picture.out));
    // No temporary file is left beside the output.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(QuorvelixOpen, WhatCannotBeReadIsReportedAndLeftAlone) {
    const fs::path missing = dir_ / "missing.qvf";
    const outcome absent = run({"open", missing.string()});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.err.find("No such file or directory"), std::string::npos) << absent.err;
    EXPECT_FALSE(fs::exists(missing));

    fs::create_directories(dir_ / "folder.png");
    const outcome folder = run({"open", (dir_ / "folder.png").string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;

    const std::string plain = qv::test::plain_png();
    const fs::path png = file("plain.png", plain);
    const fs::path out = file("out.qvf", "old");
    const outcome wrong = run({"open", png.string(), "-o", out.string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("This file has incorrect Quorvelix Format."), std::string::npos) << wrong.err;
    EXPECT_EQ(read_file(png), plain);
    EXPECT_EQ(read_file(out), "old");

    const outcome latex = run({"open", file("a.tex", "$$x^2$$").string()});
    EXPECT_EQ(latex.status, 0) << latex.err;
    EXPECT_NE(latex.out.find("\\C(x)"), std::string::npos) << latex.out;
    EXPECT_NE(latex.out.find("\\C(2)"), std::string::npos) << latex.out;
    // Malformed LaTeX says where the reader stopped.
    const outcome unmatched = run({"open", file("b.tex", "$\\left( x$").string()});
    EXPECT_EQ(unmatched.status, 1);
    EXPECT_NE(unmatched.err.find("\\left without its \\right at character 7"), std::string::npos) << unmatched.err;

    EXPECT_EQ(run({"open", png.string(), "-x", out.string()}).status, 2);

    // A picture under a name of text is no LaTeX, whatever math its bytes seem to hold: refused, not opened as
    // an equation of them. A .tex names the first NUL byte; a .mml keeps the MathML reader's message.
    const std::string picture = plain + "$x$";
    const outcome as_tex = run({"open", file("picture.tex", picture).string()});
    EXPECT_EQ(as_tex.status, 1);
    EXPECT_EQ(as_tex.out, "");
    EXPECT_NE(as_tex.err.find("a NUL byte at line "), std::string::npos) << as_tex.err;
    for (const char* name : {"picture.txt", "picture.mml"}) {
        const outcome opened = run({"open", file(name, picture).string()});
        EXPECT_EQ(opened.status, 1) << name;
        EXPECT_EQ(opened.out, "") << name;
    }
    EXPECT_NE(run({"open", (dir_ / "picture.mml").string()}).err.find("Error while Importing MathML!!"),
              std::string::npos);
}

// LaTeX the reader cannot take says where: the line and column of the brace never closed, or of the place reading
// stopped (after "\\left(", where its "\\right" should stand); a command it does not know is kept as its own text,
// named, and the job ends with status 3 ("open" and "convert" alike).
// A file opens by its own extension, wherever it lies: in a folder named like another kind of file it gives what it
// gives in a plain one (an AsciiMath fraction, spoken words apart), not a LaTeX reading or a picture's refusal.
TEST_F(QuorvelixOpen, AFoldersNameDoesNotChooseTheReader) {
    const std::string block = *pack_native_text(example_);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"f.amath", "x/y"},
        {"g.mathtxt", "x equals y"},
        {"t.txt", "x/y"},
        {"h.tex", "$x^2$"},
        {"m.mml", "<math><mi>x</mi></math>"},
        {"p.png", qv::test::png_with_text("Quorvelix", encode_native_block(block.data(), block.size()))},
    };
    fs::create_directories(dir_ / "plain");
    for (const char* folder : {"Math.Texts", "v1.png", "my.pictures", "a.pdfs"}) fs::create_directories(dir_ / folder);
    for (const auto& f : files) {
        const outcome plain = run({"open", file((std::string("plain/") + f.name).c_str(), f.bytes).string()});
        ASSERT_EQ(plain.status, 0) << f.name << ": " << plain.err;
        for (const char* folder : {"Math.Texts", "v1.png", "my.pictures", "a.pdfs"}) {
            const fs::path path = file((std::string(folder) + "/" + f.name).c_str(), f.bytes);
            const outcome opened = run({"open", path.string()});
            EXPECT_EQ(opened.status, 0) << path << ": " << opened.err;
            EXPECT_EQ(opened.err, "") << path;
            EXPECT_EQ(without_title_and_date(opened.out), without_title_and_date(plain.out)) << path;
        }
    }
    const std::string fraction = run({"open", (dir_ / "Math.Texts" / "f.amath").string()}).out;
    EXPECT_EQ(fraction.find("\\C(/)"), std::string::npos) << fraction;
    const std::string words = run({"open", (dir_ / "Math.Texts" / "g.mathtxt").string()}).out;
    EXPECT_EQ(words.find("xequalsy"), std::string::npos) << words;
}

TEST_F(QuorvelixOpen, LatexReportsItsPlaceAndTheCommandsItKeepsAsText) {
    const outcome unclosed = run({"open", file("unclosed.tex", "$\\frac{a}{b$").string()});
    EXPECT_EQ(unclosed.status, 1);
    EXPECT_NE(unclosed.err.find("the \"{\" at line 1, column 10 is never closed"), std::string::npos) << unclosed.err;
    EXPECT_EQ(unclosed.err.find("incorrect Quorvelix Format"), std::string::npos) << unclosed.err;
    const outcome converted = run({"convert", file("unclosed2.tex", "$\\frac{a}{b$").string(), "--to", "latex"});
    EXPECT_EQ(converted.status, 1);
    EXPECT_NE(converted.err.find("line 1, column 10"), std::string::npos) << converted.err;

    const outcome stopped = run({"open", file("stopped.tex", "$x +\n \\left( y$").string()});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_NE(stopped.err.find("(line 2, column 8)"), std::string::npos) << stopped.err;
    // Places count characters, as an editor does: a letter outside ASCII (four bytes for U+1D400, two for e
    // acute) is one column.
    const outcome wide_unclosed = run({"open", file("wide.tex", "$\xF0\x9D\x90\x80 + \\frac{a}{b$").string()});
    EXPECT_NE(wide_unclosed.err.find("the \"{\" at line 1, column 14 is never closed"), std::string::npos)
        << wide_unclosed.err;
    const outcome wide_stopped = run({"open", file("wide2.tex", "$\xC3\xA9 +\n \xC3\xA9\\left( y$").string()});
    EXPECT_NE(wide_stopped.err.find("at character 12 of the formula (line 2, column 9)"), std::string::npos)
        << wide_stopped.err;

    const fs::path unknown = file("unknown.tex", "$a \\lorr b + \\foo{x}$");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"open", unknown.string()},
          std::vector<std::string>{"convert", unknown.string(), "--to", "mathml"}}) {
        const outcome kept = run(command);
        EXPECT_EQ(kept.status, 3) << command[0] << "\n" << kept.err;
        EXPECT_FALSE(kept.out.empty()) << command[0];
        EXPECT_NE(kept.err.find("\\lorr: The Command was ignored"), std::string::npos) << command[0] << kept.err;
        EXPECT_NE(kept.err.find("\\foo: The Command was ignored"), std::string::npos) << command[0] << kept.err;
    }
    const outcome known =
        run({"open",
             file("known.tex", "$\\frac{a}{b} + p \\lor \\binom{n}{k} \\mspace{2mu} \\operatorname{sn} x$").string()});
    EXPECT_EQ(known.status, 0) << known.err;
}

// Every LaTeX text the reader refuses says where, as line and column of the text as given, by "open" and "convert"
// alike: a delimiter nothing closes, a "}" that closes no group, a formula that gives no equation, a place at the end
// of a text without delimiters, a failure inside the second of two texts alike or after a construct's base was
// looked at, a formula nested too deeply. The first six said "Illegal Latex format" alone; the two after named the
// place of the first text alike, or none.
TEST_F(QuorvelixOpen, EveryLatexFailureSaysItsLineAndColumn) {
    const struct {
        std::string latex;
        const char* place;
    } cases[] = {
        {"$x + y", "no math segment closes: the \"$\" at line 1, column 1 is never closed"},
        {"$$x + y", "no math segment closes: the \"$$\" at line 1, column 1 is never closed"},
        // Not read from the prose up to the opening ("Where").
        {"Where $x + y", "no math segment closes: the \"$\" at line 1, column 7 is never closed"},
        {"Text \\[ a +\n b} \\]", "no math segment closes: the \"}\" at line 2, column 3 closes no \"{\""},
        {"x}", "no math segment closes: the \"}\" at line 1, column 2 closes no \"{\""},
        {"$ $", "nothing in the formula at line 1, column 2 makes an equation"},
        {"Some text\n$\\label{a}$", "nothing in the formula at line 2, column 2 makes an equation"},
        {"a +\n\\frac{b}", "at character 12 of the formula (line 2, column 9)"},
        {"$\\sqrt{x^2} + \\frac{x^}{2}$", "at character 22 of the formula (line 1, column 23)"},
        {"$\\vec{A}^2 + \\frac{x^}{2}$", "at character 21 of the formula (line 1, column 22)"},
        {std::string(300, '{') + "x" + std::string(300, '}'),
         "nested deeper than 256 at character 257 of the formula (line 1, column 257)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex.substr(0, 40));
        const fs::path path = file("refused.tex", c.latex);
        const outcome converted = run({"convert", path.string(), "--to", "qvf"});
        EXPECT_EQ(converted.status, 1);
        EXPECT_NE(converted.err.find("cannot be read as LaTeX: Illegal Latex format: " + std::string(c.place)),
                  std::string::npos)
            << converted.err;
        const outcome opened = run({"open", path.string()});
        EXPECT_EQ(opened.status, 1);
        EXPECT_NE(opened.err.find("Error while Importing LaTeX!!\nIllegal Latex format: " + std::string(c.place) +
                                  " in " + path.string() + "."),
                  std::string::npos)
            << opened.err;
    }
}

// A formula shown in a comment, or a price's escaped dollar, opens no math: the formula after them opens, by "open"
// and "convert" alike, where the comment's "$$ $$" opened as an empty equation with status 0. A formula without
// delimiters whose last line is a comment is still read whole.
TEST_F(QuorvelixOpen, ACommentOrAnEscapedDollarOpensNoFormula) {
    const fs::path plain = file("plain.tex", "$x+1$");
    const outcome expected = run({"open", plain.string()});
    ASSERT_EQ(expected.status, 0) << expected.err;
    const outcome expected_latex = run({"convert", plain.string(), "--to", "latex"});
    ASSERT_EQ(expected_latex.status, 0) << expected_latex.err;
    for (const char* text : {"% the form is $$ $$\n$x+1$", "Costs \\$5, so $x+1$", "x+1 % the sum"}) {
        SCOPED_TRACE(text);
        const fs::path path = file("commented.tex", text);
        const outcome opened = run({"open", path.string()});
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(without_title_and_date(opened.out), without_title_and_date(expected.out));
        const outcome converted = run({"convert", path.string(), "--to", "latex"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out, expected_latex.out);
    }
}

// The words of \\text, \\textit and \\textbf open as words: the editor takes letters of math for function names
// ("single" would open as \\sin and "gle"), so words in any face stay text.
TEST_F(QuorvelixOpen, LatexWordsOpenAsWordsInEveryFace) {
    for (const char* latex : {"$\\text{single}$", "$\\textit{single quotes}$", "$\\textbf{single}$"}) {
        const outcome opened = run({"open", file("words.tex", latex).string()});
        EXPECT_EQ(opened.status, 0) << latex << "\n" << opened.err;
        EXPECT_NE(opened.out.find("](single"), std::string::npos) << latex << "\n" << opened.out;
        EXPECT_EQ(opened.out.find("\\C(sin)"), std::string::npos) << latex << "\n" << opened.out;
    }
}

// A letter of the mathematical alphanumeric block opens as its letter in its look (bold A, italic alpha, bold
// capital Gamma, double-struck D); a character no reader can place opens as a question mark, named, and the job
// ends with the status of a loss, whichever reader took the file.
TEST_F(QuorvelixOpen, StyledLettersOpenInTheirLookAndUnplacedCharactersAreReported) {
    const std::string letters = "\U0001D400 \U0001D6FC \U0001D6AA \U0001D53B";
    for (const auto& [name, text] :
         {std::pair<const char*, std::string>{"letters.mml", "<math><mi>" + letters + "</mi></math>"},
          {"letters.tex", "$" + letters + "$"}}) {
        const outcome opened = run({"open", file(name, text).string()});
        EXPECT_EQ(opened.status, 0) << name << "\n" << opened.err;
        const std::string content = opened.out.substr(std::min(opened.out.find("\\CONTENT"), opened.out.size()));
        // Bold (face 2) A, the small alpha as the plain symbol (italic already), bold capital Gamma, D in the
        // double-struck letter style.
        for (const char* item : {"\\C[,,,,,,,2,,](A)", "\\S(57)", "\\S[,,,,,,,2,,](14)", "\\C[,,,33,,,,1,,](D)"})
            EXPECT_NE(content.find(item), std::string::npos) << name << ": " << item << "\n" << content;
        EXPECT_EQ(content.find('?'), std::string::npos) << name << "\n" << content;
    }
    for (const auto& [name, text] :
         {std::pair<const char*, std::string>{"face.mml", "<math><mi>x</mi><mi>\U0001F600</mi></math>"},
          {"face.tex", "$x + \U0001F600$"}}) {
        const outcome opened = run({"open", file(name, text).string()});
        EXPECT_EQ(opened.status, 3) << name << "\n" << opened.err;
        EXPECT_NE(opened.err.find("equation 1 lacks what the reader could not keep:\n"
                                  "  A character was replaced by '?': U+1F600 \U0001F600\n"),
                  std::string::npos)
            << name << "\n"
            << opened.err;
        EXPECT_NE(opened.out.find("(?)"), std::string::npos) << name << "\n" << opened.out;
    }
}

// MathML opens as an equation: our own export through its native annotation, MathML from elsewhere from its
// markup; "convert" reads it too, into QVF text or another notation. Broken MathML is refused with the reason.
TEST_F(QuorvelixOpen, MathMLOpensAndConverts) {
    const fs::path example = file("a.qvf", example_);
    const fs::path exported = dir_ / "a.mml";
    ASSERT_EQ(run({"convert", example.string(), "--to", "mathml", "-o", exported.string()}).status, 0);
    const outcome native = run({"open", example.string()});
    const outcome ours = run({"open", exported.string()});
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(without_title_and_date(ours.out), without_title_and_date(native.out));

    const fs::path outside =
        file("b.mml",
             "<?xml version=\"1.0\"?>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>a</mi>"
             "<msup><mi>b</mi><mn>2</mn></msup></mfrac></math>\n");
    const outcome opened = run({"open", outside.string()});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_NE(opened.out.find("\\CONTENT"), std::string::npos) << opened.out;
    const outcome qvf = run({"convert", outside.string(), "--to", "qvf"});
    ASSERT_EQ(qvf.status, 0) << qvf.err;
    EXPECT_NE(qvf.out.find("\\T(6)"), std::string::npos) << qvf.out;
    const outcome latex = run({"convert", outside.string(), "--to", "latex"});
    ASSERT_EQ(latex.status, 0) << latex.err;
    EXPECT_NE(latex.out.find("\\frac"), std::string::npos) << latex.out;

    // Unknown markup is left out and said so; the rest converts.
    const fs::path unknown = file("c.mml", "<math><mi>a</mi><mlongdiv><mi>b</mi></mlongdiv></math>");
    const outcome lossy = run({"convert", unknown.string(), "--to", "qvf"});
    EXPECT_EQ(lossy.status, 3) << lossy.err;
    EXPECT_NE(lossy.err.find("mlongdiv"), std::string::npos) << lossy.err;
    // An action is no unknown markup: its selected child is what is shown, and nothing is lost.
    const fs::path action = file("e.mml", "<math><mi>a</mi><maction><mi>b</mi><mi>c</mi></maction></math>");
    const outcome shown = run({"convert", action.string(), "--to", "qvf"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::string content = shown.out.substr(std::min(shown.out.find("\\CONTENT"), shown.out.size()));
    EXPECT_NE(content.find("b)"), std::string::npos) << shown.out;
    EXPECT_EQ(content.find("c)"), std::string::npos) << shown.out;

    const fs::path broken = file("d.mml", "<math><mi>a</mo></math>");
    const fs::path out = file("out.qvf", "old");
    const outcome refused = run({"convert", broken.string(), "--to", "qvf", "-o", out.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot be read as MathML: Parse error"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(out), "old");
    // Opening it fails with the MathML reader's message: markup that holds no LaTeX math is not taken as a LaTeX
    // formula made of its own characters.
    const outcome failed = run({"open", broken.string()});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("Error while Importing MathML!!"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("expected end of tag 'mi' at line 1, column 14"), std::string::npos) << failed.err;
    // A MathML file that holds LaTeX math instead opens as LaTeX, and says so.
    const outcome latex_inside = run({"open", file("e.mml", "$\\frac{a}{b}$").string()});
    EXPECT_EQ(latex_inside.status, 0) << latex_inside.err;
    EXPECT_NE(latex_inside.err.find("read as LaTeX"), std::string::npos) << latex_inside.err;
}

// MathML written by meaning, as models of biology write it, opens and converts as the notation its operators
// are written in; content markup that cannot be written is refused with the reason, the old output kept.
TEST_F(QuorvelixOpen, ContentMathMLOpensAndConverts) {
    const fs::path model =
        file("rate.mml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\">"
             "<semantics><apply><divide/><apply><times/><ci> k </ci><ci> S </ci></apply>"
             "<apply><plus/><ci> Km </ci><ci> S </ci></apply></apply>"
             "<annotation encoding=\"infix-input\">k*S/(Km+S)</annotation></semantics></math>\n");
    const outcome opened = run({"open", model.string()});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_NE(opened.out.find("\\T(6)"), std::string::npos) << opened.out;
    const outcome latex = run({"convert", model.string(), "--to", "latex"});
    ASSERT_EQ(latex.status, 0) << latex.err;
    EXPECT_NE(latex.out.find("\\frac{kS}{{Km}+{S}}"), std::string::npos) << latex.out;

    const fs::path lambda = file("lambda.mml", "<math><lambda><cn>0</cn></lambda></math>");
    const fs::path out = file("out.tex", "old");
    const outcome refused = run({"convert", lambda.string(), "--to", "latex", "-o", out.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot be read as MathML: Illegal MathML format"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(out), "old");
}

}  // namespace

namespace {

// The bytes of a MathType reader golden case: its "mtef" section (hexadecimal) or its "text" section.
std::string mathtype_case(const char* name) {
    const std::string text = read_file(fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "reader" / name);
    const bool hex = text.find("<<< mtef\n") != std::string::npos;
    const std::size_t start = text.find('\n', text.find(hex ? "<<< mtef" : "<<< text")) + 1;
    const std::string body = text.substr(start, text.find("\n>>>", start) - start);
    if (!hex) return body;
    std::string bytes;
    int high = -1;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '#') {
            i = body.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        const int value =
            std::isxdigit(static_cast<unsigned char>(body[i])) ? std::stoi(std::string(1, body[i]), nullptr, 16) : -1;
        if (value < 0) continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | value));
            high = -1;
        }
    }
    return bytes;
}

// A MathType equation (x + y) in the carriers a file holds it in: a metafile, an EPS file's comment lines, the bare
// equation data (by any name, and from standard input by its content).
TEST_F(QuorvelixOpen, MathTypeEquationsOpenFromMetafilesEpsAndBareData) {
    const std::string expected = "\\C(x)\\S(378)\\C(y)";
    const std::string text_form = mathtype_case("carrier_text_form.test");
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n" + text_form + "\n%%EOF\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"equation.wmf", mathtype_case("carrier_wmf_placeable.test")},
        {"plain.wmf", mathtype_case("carrier_wmf_plain.test")},
        {"equation.eps", eps},
        {"equation.bin", std::string("\x05\x01\x00\x06\x09"
                                     "DSMT6\x00\x01"
                                     "\x01\x00\x02\x00\x83\x78\x00\x02\x04\x86\x2B\x00\x2B\x02\x00\x83\x79\x00\x00\x00",
                                     32)},
    };
    for (const Case& c : cases) {
        const outcome opened = run({"open", file(c.name, c.bytes).string()});
        ASSERT_EQ(opened.status, 0) << c.name << ": " << opened.err;
        EXPECT_NE(opened.out.find(expected), std::string::npos)
            << c.name << ": "
            << opened.out.substr(opened.out.find("\\CONTENT") == std::string::npos ? 0 : opened.out.find("\\CONTENT"));
    }
    // Standard input: the bare data is known by its content.
    qv::test::tool_run how;
    how.input = cases[3].bytes;
    const outcome piped = qv::test::run_tool(dir_, dir_ / "home", {"open", "-"}, how);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find(expected), std::string::npos) << piped.err;
    // Data that is no MathType equation is refused with a reason and a non-zero status.
    const outcome broken =
        run({"open", file("broken.bin", std::string("\x05\x01\x00\x06\x09\x00\x01\x14", 8)).string()});
    EXPECT_NE(broken.status, 0);
    EXPECT_FALSE(broken.err.empty());
}

// A MathType equation cut short or damaged in each carrier is refused with the carrier and the record that failed,
// with its place: they said "This file has incorrect Quorvelix Format." or "Illegal MTEF format" alone.
TEST_F(QuorvelixOpen, DamagedMathTypeDataNamesItsCarrierAndTheRecordThatFailed) {
    const std::string bare(
        "\x05\x01\x00\x06\x09"
        "DSMT6\x00\x01"
        "\x01\x00\x02\x00\x83\x78\x00\x02\x04\x86\x2B\x00\x2B\x02\x00\x83\x79\x00\x00\x00",
        32);
    std::string unknown_tag = bare;
    unknown_tag[25] = '\x14';
    const std::string wmf = mathtype_case("carrier_wmf_placeable.test");
    std::string claims_too_much = wmf;
    const std::size_t count_at = wmf.find("MathTypeUU") + 10;
    claims_too_much[count_at] = '\x00';
    claims_too_much[count_at + 1] = '\x70';
    const std::string text_form = mathtype_case("carrier_text_form.test");
    const std::string eps_head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<const char*> said;
    } cases[] = {
        {"cut.bin", bare.substr(0, 20), {"bare MathType data of 20 bytes", "CHAR record at byte 19 of the MTEF"}},
        {"tag.bin", unknown_tag, {"bare MathType data of 32 bytes", "record of unknown tag 20 at byte 25 of the MTEF"}},
        {"cut.wmf", wmf.substr(0, 80), {"the metafile ends inside its MathType comment", "a Windows metafile"}},
        {"long.wmf", claims_too_much, {"the MathType comment claims 28672 bytes of MTEF", "of a Windows metafile"}},
        {"cut.eps",
         eps_head + text_form.substr(0, text_form.rfind('\n')) + "\n%%EOF\n",
         {"the text form ends without its closing '!'", "in the MathType text form"}},
    };
    for (const auto& c : cases) {
        const outcome opened = run({"open", file(c.name, c.bytes).string()});
        EXPECT_NE(opened.status, 0) << c.name;
        EXPECT_NE(opened.err.find("Error while Importing MathType"), std::string::npos) << c.name << ": " << opened.err;
        for (const char* part : c.said)
            EXPECT_NE(opened.err.find(part), std::string::npos) << c.name << ": " << opened.err;
        EXPECT_EQ(opened.err.find("incorrect Quorvelix Format"), std::string::npos) << c.name << ": " << opened.err;
    }
}

}  // namespace

namespace {

// A Word document gives each of its equations in document order, to standard output one after another or to
// numbered files; an object it skips is named on standard error with status 3; a damaged document fails with the
// import's reason.
TEST_F(QuorvelixOpen, WordDocumentsGiveEveryEquationInOrder) {
    const fs::path docx = fs::path(QV_TEST_DATA_DIR) / "word" / "latex4.docx";
    const outcome all = run({"open", docx.string()});
    ASSERT_EQ(all.status, 0) << all.err;
    std::size_t count = 0;
    for (std::size_t at = all.out.find("\\CONTENT"); at != std::string::npos; at = all.out.find("\\CONTENT", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    const outcome files = run({"open", docx.string(), "-o", (dir_ / "eq.qvf").string()});
    ASSERT_EQ(files.status, 0) << files.err;
    EXPECT_TRUE(fs::exists(dir_ / "eq.qvf"));
    EXPECT_TRUE(fs::exists(dir_ / "eq-4.qvf"));
    EXPECT_FALSE(fs::exists(dir_ / "eq-5.qvf"));
    // The same equation (each write stamps its own time in the header, so the content is compared).
    const std::string fourth = read_file(dir_ / "eq-4.qvf");
    EXPECT_EQ(fourth.substr(fourth.find("\\CONTENT")), all.out.substr(all.out.rfind("\\CONTENT")));

    const fs::path doc = fs::path(QV_TEST_DATA_DIR) / "word" / "latex1.lo.doc";
    const outcome skipped = run({"open", doc.string()});
    EXPECT_EQ(skipped.status, 3) << skipped.err;
    // The skipped object is named with the record that failed (it was called "This MathType version is not
    // supported", which it is not).
    EXPECT_NE(skipped.err.find("This MathType equation is not supported: Illegal MTEF format: variation 0: TMPL record "
                               "at byte 39 of the MTEF, in bare MathType data of 150 bytes, in the stream Equation "
                               "Native of OLE object _"),
              std::string::npos)
        << skipped.err;
    // And where it stands among the document's equations, which the targets are numbered by.
    EXPECT_NE(skipped.err.find(", equation 11 of the document"), std::string::npos) << skipped.err;
    EXPECT_NE(skipped.out.find("\\CONTENT"), std::string::npos);

    const outcome damaged = run({"open", file("bad.doc", std::string(600, 'x')).string()});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("Not compound binary file"), std::string::npos) << damaged.err;
}

// A Word document's equations are imported in memory: with no temporary folder to write in (TMPDIR names a folder
// that is not there) both kinds of document give the same equations as with one. The import wrote each equation to
// a file of a private temporary folder and read it back, so it failed there ("cannot make a folder for the
// equations").
TEST_F(QuorvelixOpen, WordDocumentsOpenWithoutATemporaryFolder) {
    // latex3.lo.doc's seventh object holds a space the MathType reader has no form for: listed, status 3.
    const struct {
        const char* name;
        int status;
    } documents[] = {{"latex4.docx", 0}, {"latex3.lo.docx", 0}, {"latex3.lo.doc", 3}, {"styled_letters.docx", 0}};
    for (const auto& [name, status] : documents) {
        const std::string source = (fs::path(QV_TEST_DATA_DIR) / "word" / name).string();
        const outcome usual = run({"open", source});
        ASSERT_EQ(usual.status, status) << name << ": " << usual.err;
        const char* before = std::getenv("TMPDIR");
        const std::string kept = before != nullptr ? before : "";
        ::setenv("TMPDIR", (dir_ / "no-such-folder").c_str(), 1);
        const outcome without = run({"open", source});
        if (before != nullptr) {
            ::setenv("TMPDIR", kept.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        EXPECT_EQ(without.status, status) << name << ": " << without.err;
        EXPECT_EQ(without.err, usual.err) << name;
        EXPECT_EQ(without_title_and_date(without.out), without_title_and_date(usual.out)) << name;
        EXPECT_FALSE(fs::exists(dir_ / "no-such-folder")) << name;
    }
}

}  // namespace

namespace {

// A picture the reader does not search whole is refused with the bound it passed: an EPS whose equation data lies
// past the part of its PostScript that is searched (600 KB of comments before it), an SVG larger than the SVG
// reader reads. They said "incorrect Quorvelix Format". The same picture within the bounds opens.
TEST_F(QuorvelixOpen, APictureBeyondWhatIsReadSaysWhichBound) {
    const std::string block = *pack_native_text(example_);
    const std::string bare = pack_6bit(block.data(), block.size());
    const std::string eps = qv::test::eps_with_block(bare);
    const std::size_t header_end = eps.find('\r') + 1;
    std::string comments;
    while (comments.size() < 600 * 1024) comments += "%% a comment line another program wrote\r";
    const fs::path far = file("far.eps", eps.substr(0, header_end) + comments + eps.substr(header_end));
    const outcome refused = run({"open", far.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("past the first 102400 bytes, where the equation of an EPS picture is looked for"),
              std::string::npos)
        << refused.err;
    const fs::path near =
        file("near.eps", eps.substr(0, header_end) + comments.substr(0, 40 * 1024) + eps.substr(header_end));
    EXPECT_EQ(run({"open", near.string()}).status, 0);

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><!--QVFDATA" +
                      encode_native_block(block.data(), block.size()) + "-->";
    const std::string padding = "<g>" + std::string(1000, ' ') + "</g>\n";
    const std::string end = "</svg>\n";
    const fs::path small = file("small.svg", svg + padding + end);
    EXPECT_EQ(run({"open", small.string()}).status, 0);
    while (svg.size() <= (32u << 20)) svg += padding;
    const fs::path large = file("large.svg", svg + end);
    const outcome too_large = run({"open", large.string()});
    EXPECT_EQ(too_large.status, 1);
    EXPECT_NE(too_large.err.find("the equation is read from SVG pictures of at most 32 MB"), std::string::npos)
        << too_large.err;
}

}  // namespace

namespace {

// A picture whose equation data is missing or damaged is refused with the file's name and what is wrong, at the
// place in the file where it is wrong: the data's carrier missing, its first character damaged (named to the
// byte), a character of its check sum damaged (within the bytes named), the file cut inside the data (named at
// the file's end). Every kind of picture that carries the equation, as `export` writes it; the same file opened
// twice in the window says the same (OpenDamagedPicture in the window's tests). They all said "This file has
// incorrect Quorvelix Format." alone.
TEST_F(QuorvelixOpen, ADamagedPictureNamesTheFileAndWhatOfItsEquationDataIsWrong) {
    const fs::path qvf = file("a.qvf", example_);
    struct kind_case {
        const char* kind;
        const char* missing;  // what a picture without the carrier lacks
        const char* cut;      // what a picture cut inside its data says
    };
    const kind_case kinds[] = {
        {"eps", "no \"%%QVFDataBegin\" line in its first 102400 bytes", "has no \"%%QVFDataEnd\" line after it"},
        {"dos.eps", "no \"%%QVFDataBegin\" line in the first 204800 bytes of its PostScript section",
         "past the end of the file at byte "},
        {"pdf", "no \"%%QVFDataBegin\" line after its PDF data", "has no \"%%QVFDataEnd\" line after it"},
        {"png", "no \"tEXt\" chunk with the keyword \"Quorvelix\"", "past the end of the file at byte "},
        {"svg", "no comment \"QVFDATA\" under its root element", "it does not read as XML: "},
        {"jpg", "no comment segment \"Quorvelix\"", "past the end of the file at byte "},
        {"gif", "no application extension \"QuorveliQVF\"", "runs past the end of the file at byte "},
        {"bmp", "no \"QuorveliQVF \" after the picture",
         "its compressed data is cut short: the data ends before byte "},
        {"wmf", "no comment holding \"Quorvelix\"", "lies in no comment record that reads whole"},
        {"emf", "no comment holding \"Quorvelix\"", "lies in no comment record that reads whole"},
    };
    for (const kind_case& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string extension = qv::test::picture_extension(k.kind);
        const fs::path made = dir_ / ("made." + extension);
        ASSERT_EQ(run({"export", qvf.string(), "-o", made.string()}).status, 0);
        const std::vector<qv::test::damaged_picture> cases =
            qv::test::damaged_pictures(k.kind, qv::test::picture_of_kind(k.kind, read_file(made)));
        ASSERT_FALSE(cases.empty());
        for (const qv::test::damaged_picture& c : cases) {
            SCOPED_TRACE(c.name);
            std::string says;
            switch (c.damage) {
                case qv::test::picture_damage::no_carrier:
                    says = std::string("it holds no equation data: ") + k.missing;
                    break;
                case qv::test::picture_damage::first_character:
                    says = "does not unpack: ";
                    break;
                case qv::test::picture_damage::cut:
                    // A cut said at the file's end names that end.
                    says = k.cut;
                    if (says.ends_with("byte ")) says += std::to_string(c.bytes.size());
                    break;
                case qv::test::picture_damage::check_sum:
                    says = "does not match its check sum at bytes ";
                    break;
            }
            const fs::path path = file(("damaged." + extension).c_str(), c.bytes);
            const outcome opened = run({"open", path.string()});
            EXPECT_EQ(opened.status, 1);
            EXPECT_EQ(opened.out, "");
            const std::string said = "This file has incorrect Quorvelix Format.\n" + path.string() + ": ";
            const std::size_t message = opened.err.find(said);
            ASSERT_NE(message, std::string::npos) << opened.err;
            const std::string reason = opened.err.substr(
                message + said.size(), opened.err.find('\n', message + said.size()) - message - said.size());
            EXPECT_NE(reason.find(says), std::string::npos) << reason;
            if (c.at != std::string::npos) {
                const auto places = qv::test::places_named(reason);
                EXPECT_TRUE(std::any_of(places.begin() + 1, places.end(),
                                        [&](const auto& p) { return p.first <= c.at && c.at <= p.second; }))
                    << "damaged at byte " << c.at << ": " << reason;
            }
        }
    }
}

}  // namespace

namespace {

// A device given as the output takes every equation, as standard output does: the numbered names beside it
// ("/dev/null-2") were made as files in its folder.
TEST_F(QuorvelixOpen, ADeviceAsTheOutputTakesEveryEquation) {
    const fs::path many = file("three.tex", "$a$ $b$ $c$");
    const bool before = fs::exists("/dev/null-2") || fs::exists("/dev/null-3");
    const outcome o = run({"open", many.string(), "-o", "/dev/null"});
    EXPECT_EQ(o.status, 0) << o.err;
    if (!before) {
        EXPECT_FALSE(fs::exists("/dev/null-2"));
        EXPECT_FALSE(fs::exists("/dev/null-3"));
        std::error_code ignored;
        // Made by the program before this was mended: nothing of the system's.
        fs::remove("/dev/null-2", ignored);
        fs::remove("/dev/null-3", ignored);
    }
}

}  // namespace
