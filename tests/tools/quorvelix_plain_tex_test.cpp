// The program's Plain TeX through the command line as people use it: what the reader makes is written again
// whole, every example becomes a standalone document that plain `tex` (TeX Live) typesets and that reads back,
// and what the writer cannot carry is listed with status 3.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/writers/ml_qvf_samples.h"
#include "support/compound_file.h"
#include "support/external_program.h"
#include "support/read_tsv.h"

namespace {

namespace fs = std::filesystem;

using outcome = qv::test::tool_outcome;

// A folder of the test's own, gone with the object.
class work_folder {
public:
    work_folder() : path_(fs::temp_directory_path() / ("qv_tool_plain_tex_" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~work_folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    work_folder(const work_folder&) = delete;
    work_folder& operator=(const work_folder&) = delete;
    const fs::path& path() const { return path_; }

    outcome run(std::vector<std::string> args) const { return qv::test::run_tool(path_, path_ / "home", args); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        return (path_ / name).string();
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path path_;
};

fs::path examples_folder() { return fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"; }

// A box the reader makes for a group inside a line is written as a group of its own (it was left out), and what
// is written reads back whole: a group holding only a group reads as one, so the second writing is the last.
TEST(QuorvelixPlainTex, GroupsInsideALineAreWrittenAndReadBack) {
    struct Case {
        const char* read;
        const char* written;
        const char* written_again;
    };
    const Case cases[] = {
        {"$$\\int_0^1 x {b\\over c} dx$$", "$$\\int _{0}^{1}{x{{{b}\\over{c}}}dx}$$\n",
         "$$\\int _{0}^{1}{x{{b}\\over{c}}dx}$$\n"},
        {"$$\\sum_i x = {b\\over c}$$", "$$\\sum\\nolimits_{i}{x={{{b}\\over{c}}}}$$\n",
         "$$\\sum\\nolimits_{i}{x={{b}\\over{c}}}$$\n"},
        {"$${a \\over b {c} d}$$", "$${{a}\\over{b{c}d}}$$\n", "$${{a}\\over{bcd}}$$\n"},
    };
    const work_folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        const outcome written = folder.run({"convert", folder.write("in.tex", c.read), "--to", "plaintex"});
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(written.out, c.written);
        const outcome again = folder.run({"convert", folder.write("again.tex", written.out), "--to", "plaintex"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, c.written_again);
        const outcome last = folder.run({"convert", folder.write("last.tex", again.out), "--to", "plaintex"});
        ASSERT_EQ(last.status, 0) << last.err;
        EXPECT_EQ(last.out, again.out);
    }
}

// Every example, written with --standalone to a .tex file: plain tex typesets it with no error, and the program
// reads it back. The examples holding what the dialect has no form for end with status 3 and list it.
TEST(QuorvelixPlainTex, EveryExampleTypesetsAsAStandaloneDocumentAndReadsBack) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    // An arrow on a contour integral; the mirrored root; the templates without a form.
    const std::set<std::string> lossy = {"integrals", "radicals", "templates"};
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(examples_folder()))
        if (entry.path().extension() == ".qvf") examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    ASSERT_GE(examples.size(), 13u);
    const work_folder folder;
    int typeset = 0;
    for (const fs::path& example : examples) {
        const std::string name = example.stem().string();
        SCOPED_TRACE(name);
        const outcome written =
            folder.run({"convert", example.string(), "--to", "plaintex", "--standalone", "-o", name + ".tex"});
        if (lossy.count(name) != 0) {
            EXPECT_EQ(written.status, 3) << written.err;
            EXPECT_NE(written.err.find("the Plain TeX lacks what the converter left out:"), std::string::npos)
                << written.err;
            EXPECT_NE(written.err.find("not converted"), std::string::npos) << written.err;
        } else {
            EXPECT_EQ(written.status, 0) << written.err;
            EXPECT_EQ(written.err, "");
        }
        const std::string document = folder.read(name + ".tex");
        ASSERT_FALSE(document.empty());
        EXPECT_EQ(document.substr(document.size() - 5), "\\bye\n");
        const qv::test::program_result run = qv::test::run_program(
            {tex, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"}, {"/dev/null", folder.path().string()});
        const std::string log = folder.read(name + ".log");
        const std::size_t error = log.find("\n! ");
        EXPECT_TRUE(run.ran && run.status == 0 && error == std::string::npos)
            << document << "\n"
            << (error != std::string::npos ? log.substr(error, 400) : run.out);
        typeset += run.ran && run.status == 0 && error == std::string::npos ? 1 : 0;
        const outcome back = folder.run({"convert", (folder.path() / (name + ".tex")).string(), "--to", "qvf"});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_NE(back.out.find("\\CONTENT"), std::string::npos) << back.out;
    }
    std::printf("tex typeset %d of %zu examples as standalone documents\n", typeset, examples.size());
}

TEST(QuorvelixPlainTex, WritesToATexFileAndRefusesStandaloneElsewhere) {
    const work_folder folder;
    const std::string quadratic = (examples_folder() / "quadratic.qvf").string();
    const outcome to_tex = folder.run({"convert", quadratic, "--to", "plaintex", "-o", "x.tex"});
    EXPECT_EQ(to_tex.status, 0) << to_tex.err;
    EXPECT_EQ(folder.read("x.tex"), "$$x={{-b\\pm \\sqrt{b^{2}-4ac}}\\over{2a}}$$\n");
    // -o OUT.tex alone still names LaTeX.
    const outcome latex = folder.run({"convert", quadratic, "-o", "y.tex"});
    EXPECT_EQ(latex.status, 0) << latex.err;
    EXPECT_NE(folder.read("y.tex").find("\\documentclass"), std::string::npos);
    const outcome standalone = folder.run({"convert", quadratic, "--to", "mathml", "--standalone"});
    EXPECT_EQ(standalone.status, 2);
    EXPECT_NE(standalone.err.find("--standalone is for --to plaintex"), std::string::npos) << standalone.err;
}

// ---------------------------------------------------------------------------------------------------------------
// Every standalone document the program writes, measured: each example, an equation per template code (holding the
// stretchy codes it takes, tests/data/plaintex/standalone/templates.tsv) and each MathType equation of the public
// corpus (opened as the editor opens MathType data, then written). Each is written with `convert --to plaintex
// --standalone`: plain tex typesets it with no error, and `convert` reads it back. What the writer says it could not
// write ends the write with status 3; a write with status 0 reads back with the same meaning (the AsciiMath of the
// equation and of what reads back, blanks and spaces aside), but for the equations standalone/misses.txt lists with
// the reason, which must still differ.

// What an AsciiMath text says, without the blanks and spaces that carry no meaning ("\ " is a space element, a
// typed blank or a no-break space another), nor the empty script a space alone was.
std::string meaning_of(const std::string& asciimath) {
    std::string text;
    for (std::size_t i = 0; i < asciimath.size(); ++i) {
        if (asciimath[i] == '\\' && i + 1 < asciimath.size() && asciimath[i + 1] == ' ') {
            ++i;
        } else if (!std::isspace(static_cast<unsigned char>(asciimath[i]))) {
            text += asciimath[i];
        }
    }
    for (const std::string empty : {"_()", "^()"}) {
        for (std::size_t at = text.find(empty); at != std::string::npos; at = text.find(empty, at))
            text.erase(at + 1, 2);
    }
    return text;
}

struct standalone_case {
    standalone_case(std::string g, std::string n, std::string s)
        : group(std::move(g)), name(std::move(n)), source(std::move(s)) {}
    std::string group;
    std::string name;
    std::string source;  // the QVF file written to plain TeX, in the work folder
    outcome written;
    std::string document;
    bool typeset = false;
    std::string tex_error;
    outcome read;
    std::string meaning;       // of the equation
    std::string read_meaning;  // of what read back
};

// tex on documents, one after another in one run when it can: each document is the macro file, its own
// definitions, its equation and \bye, so the others follow the first without their macro file and \bye. When that
// run stops at an error, each document is typeset alone, to say which.
void typeset_all(const std::string& tex, const fs::path& dir, std::vector<standalone_case*>& cases) {
    const std::string macros = qv::test::read_file(fs::path(QV_RESOURCE_DIR) / "plaintex" / "quorvelix.tex");
    const auto run = [&](const std::string& name, const std::string& text, std::string& error) {
        qv::test::write_file(dir / (name + ".tex"), text);
        const qv::test::program_result r = qv::test::run_program(
            {tex, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"}, {"/dev/null", dir.string()});
        const std::string log = qv::test::read_file(dir / (name + ".log"));
        const std::size_t at = log.find("\n! ");
        if (at != std::string::npos) error = log.substr(at + 1, 400);
        const bool ok = r.ran && r.status == 0 && at == std::string::npos;
        if (!ok && error.empty()) error = r.out;
        return ok;
    };
    std::string together = macros;
    bool joinable = !macros.empty();
    for (const standalone_case* c : cases) {
        const std::string& d = c->document;
        const std::string bye = "\\bye\n";
        if (d.compare(0, macros.size(), macros) != 0 || d.size() < macros.size() + bye.size() ||
            d.compare(d.size() - bye.size(), bye.size(), bye) != 0) {
            joinable = false;
            break;
        }
        together += d.substr(macros.size(), d.size() - macros.size() - bye.size());
    }
    std::string error;
    if (joinable && run("together", together + "\\bye\n", error)) {
        for (standalone_case* c : cases) c->typeset = true;
        return;
    }
    for (standalone_case* c : cases) c->typeset = run("alone", c->document, c->tex_error);
}

TEST(QuorvelixPlainTex, EveryStandaloneDocumentTypesetsAndReadsBackOrSaysWhatItLacks) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    const work_folder folder;
    const fs::path& dir = folder.path();
    for (const char* sub : {"source", "written", "read", "source-am", "read-am"}) fs::create_directories(dir / sub);
    std::vector<standalone_case> cases;

    // The examples as they are.
    for (const auto& entry : fs::directory_iterator(examples_folder())) {
        if (entry.path().extension() != ".qvf") continue;
        const std::string name = "example_" + entry.path().stem().string();
        fs::copy_file(entry.path(), dir / "source" / (name + ".qvf"));
        cases.emplace_back("examples", name, "source/" + name + ".qvf");
    }
    // An equation per template code.
    const fs::path data = fs::path(QV_TEST_DATA_DIR) / "plaintex" / "standalone";
    for (const std::vector<std::string>& row : qv::test::read_tsv((data / "templates.tsv").string())) {
        ASSERT_EQ(row.size(), 2u);
        qv::test::write_file(dir / "source" / (row[0] + ".qvf"), ml_sample_qvf(row[1]));
        cases.emplace_back("templates", row[0], "source/" + row[0] + ".qvf");
    }
    // The MathType equations, opened from their MTEF data as the editor opens it.
    std::vector<std::vector<std::string>> opens;
    const fs::path corpus = fs::path(QV_TEST_DATA_DIR) / "convert" / "mtef" / "corpus" / "input";
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string bytes = qv::test::read_file(entry.path());
        const auto mtef = qv::test::equation_native_mtef(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(mtef.has_value()) << entry.path();
        const std::string name = "mathtype_" + entry.path().stem().string();
        qv::test::write_file(dir / (name + ".mtef"), std::string(mtef->begin(), mtef->end()));
        opens.push_back({"open", name + ".mtef", "-o", "source/" + name + ".qvf"});
        cases.emplace_back("MathType", name, "source/" + name + ".qvf");
    }
    const std::vector<outcome> opened = qv::test::run_tools(dir, dir / "home", opens);
    for (std::size_t k = 0; k < opened.size(); ++k)
        EXPECT_TRUE(opened[k].status == 0 || opened[k].status == 3) << opens[k][1] << ": " << opened[k].err;
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_GE(cases.size(), 13u + 64u + 32u);

    // Written standalone, then read back.
    std::vector<std::vector<std::string>> writes, reads;
    for (const standalone_case& c : cases) {
        writes.push_back({"convert", c.source, "--to", "plaintex", "--standalone", "-o", "written/" + c.name + ".tex"});
        reads.push_back({"convert", "written/" + c.name + ".tex", "--to", "qvf", "-o", "read/" + c.name + ".qvf"});
    }
    const std::vector<outcome> written = qv::test::run_tools(dir, dir / "home", writes);
    std::vector<standalone_case*> all;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        cases[k].written = written[k];
        cases[k].document = qv::test::read_file(dir / "written" / (cases[k].name + ".tex"));
        all.push_back(&cases[k]);
    }
    typeset_all(tex, dir, all);
    const std::vector<outcome> read = qv::test::run_tools(dir, dir / "home", reads);
    // The meanings: both folders to AsciiMath, each in one batch.
    const std::vector<outcome> batches =
        qv::test::run_tools(dir, dir / "home",
                            {{"convert-batch", "source", "--to", "asciimath", "-o", "source-am", "--no-log", "-j", "1"},
                             {"convert-batch", "read", "--to", "asciimath", "-o", "read-am", "--no-log", "-j", "1"}});
    for (std::size_t k = 0; k < cases.size(); ++k) {
        cases[k].read = read[k];
        cases[k].meaning = meaning_of(qv::test::read_file(dir / "source-am" / (cases[k].name + ".txt")));
        cases[k].read_meaning = meaning_of(qv::test::read_file(dir / "read-am" / (cases[k].name + ".txt")));
    }

    std::map<std::string, std::string> misses;
    for (const std::vector<std::string>& row : qv::test::read_tsv((data / "misses.txt").string())) {
        ASSERT_EQ(row.size(), 2u);
        misses[row[0]] = row[1];
    }
    struct tally {
        int equations = 0, lacking = 0, typeset = 0, read = 0, same = 0, listed = 0;
    };
    std::map<std::string, tally> tallies;
    for (const standalone_case& c : cases) {
        SCOPED_TRACE(c.group + " " + c.name);
        tally& t = tallies[c.group];
        ++t.equations;
        ASSERT_TRUE(c.written.status == 0 || c.written.status == 3) << c.written.err;
        if (c.written.status == 3) {
            ++t.lacking;
            EXPECT_NE(c.written.err.find("the Plain TeX lacks what the converter left out:"), std::string::npos)
                << c.written.err;
        } else {
            EXPECT_EQ(c.written.err, "");
        }
        EXPECT_TRUE(c.typeset) << c.document << "\n" << c.tex_error;
        t.typeset += c.typeset ? 1 : 0;
        EXPECT_EQ(c.read.status, 0) << c.read.err;
        const bool read_back = c.read.status == 0 && fs::exists(dir / "read" / (c.name + ".qvf"));
        t.read += read_back ? 1 : 0;
        if (c.written.status != 0 || !read_back) continue;
        const auto listed = misses.find(c.name);
        if (listed == misses.end()) {
            EXPECT_EQ(c.read_meaning, c.meaning) << "reads back with another meaning";
            t.same += c.read_meaning == c.meaning ? 1 : 0;
        } else {
            EXPECT_NE(c.read_meaning, c.meaning)
                << "reads back as written, but misses.txt lists it: " << listed->second;
            ++t.listed;
            misses.erase(listed);
        }
    }
    for (const auto& [name, reason] : misses)
        ADD_FAILURE() << "misses.txt lists " << name << ", which writes with status 0 and reads back: none such";
    for (const auto& [group, t] : tallies)
        std::printf(
            "%s: %d equations, %d typeset by tex, %d read back (%d of them written with status 0 mean the same, "
            "%d listed in misses.txt), %d written with status 3\n",
            group.c_str(), t.equations, t.typeset, t.read, t.same, t.listed, t.lacking);
    for (const outcome& b : batches) EXPECT_NE(b.status, 1) << b.err;
}

// The equation's content as a QVF text holds it, blanks and line ends aside.
std::string qvf_content(const std::string& qvf) {
    const std::size_t at = qvf.find("\\CONTENT");
    std::string content;
    if (at == std::string::npos) return content;
    for (std::size_t i = at; i < qvf.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(qvf[i]))) content += qvf[i];
    return content;
}

// Letters in function style that spell a word plain TeX keeps for itself (\bye ended the document in the middle of
// the equation, \if and \fi began and ended conditionals, \time and \day took what followed for a number, \hbox
// wanted a box, \TeX drew its logo), a word of the macro file or of the AMS fonts it reads (\eqalign, \Bbb), one the
// dialect reads as something else (\in, \over, which were written upright as letters and read back without their
// style) or a word longer than the reader takes for one control word: each standalone document typesets in plain
// tex, names none of those words, and reads back as the same equation, the letters in function style both in a line
// and before a script. Words nothing knows are written as their control words, which the document defines.
TEST(QuorvelixPlainTex, FunctionStyleWordsTypesetAndReadBackInFunctionStyle) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    struct word {
        std::string letters;
        bool tex_knows;  // plain tex, once the macro file is read, has a word of that name
    };
    std::vector<word> words;
    // plain TeX's own, its primitives and macros; the macro file's and the AMS fonts'; the dialect's keywords and
    // symbols, which plain TeX knows too.
    for (const char* letters :
         {"bye",  "if",    "or",     "fi",    "else",  "time", "day",         "year", "box",          "hbox",
          "par",  "end",   "ne",     "le",    "ge",    "to",   "sp",          "char", "mag",          "fam",
          "span", "relax", "csname", "outer", "input", "dump", "mathpalette", "TeX",  "operatorname", "eqalign",
          "xint", "Bbb",   "frak",   "in",    "over",  "cr",   "alpha",       "rm"})
        words.push_back({letters, true});
    // Too long for one control word of the reader; words nothing knows.
    words.push_back({std::string(130, 'q'), false});
    for (const char* letters : {"foo", "speed", "grad", "rot", "tr", "sgn", "erf", "curl"})
        words.push_back({letters, false});
    const work_folder folder;
    const fs::path& dir = folder.path();
    for (const char* sub : {"source", "same", "written", "read"}) fs::create_directories(dir / sub);
    std::vector<standalone_case> cases;
    std::vector<std::vector<std::string>> writes, reads;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string name = "word" + std::to_string(k);
        const std::string word = "\\C[,,,1,,,,,,](" + words[k].letters + ")";
        qv::test::write_file(dir / "source" / (name + ".qvf"),
                             ml_sample_qvf("\\B{\\C(x)" + word + "\\C(y)\\S(187)" + word + "\\T(16){\\B{\\C(n)}}}"));
        cases.emplace_back("words", name, "source/" + name + ".qvf");
        writes.push_back(
            {"convert", cases.back().source, "--to", "plaintex", "--standalone", "-o", "written/" + name + ".tex"});
        // The equation as the program writes QVF text, to hold what reads back to.
        writes.push_back({"convert", cases.back().source, "--to", "qvf", "-o", "same/" + name + ".qvf"});
        reads.push_back({"convert", "written/" + name + ".tex", "--to", "qvf", "-o", "read/" + name + ".qvf"});
    }
    const std::vector<outcome> written = qv::test::run_tools(dir, dir / "home", writes);
    std::vector<standalone_case*> all;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        cases[k].written = written[2 * k];
        ASSERT_EQ(written[2 * k + 1].status, 0) << written[2 * k + 1].err;
        cases[k].document = qv::test::read_file(dir / "written" / (cases[k].name + ".tex"));
        all.push_back(&cases[k]);
    }
    typeset_all(tex, dir, all);
    const std::vector<outcome> read = qv::test::run_tools(dir, dir / "home", reads);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const standalone_case& c = cases[k];
        SCOPED_TRACE(words[k].letters);
        EXPECT_EQ(c.written.status, 0) << c.written.err;
        EXPECT_EQ(c.written.err, "");
        EXPECT_TRUE(c.typeset) << c.document << "\n" << c.tex_error;
        // Not every word plain tex knows stops it (\TeX draws a logo, \ne a sign): the equation names none of them.
        const std::size_t open = c.document.find("$$");
        const std::size_t close = c.document.rfind("$$");
        ASSERT_TRUE(open != std::string::npos && close > open) << c.document;
        // (the operator the writer names them by aside)
        std::string equation = c.document.substr(open, close + 2 - open);
        for (std::size_t at = equation.find("\\operatorname{"); at != std::string::npos;
             at = equation.find("\\operatorname{", at))
            equation.erase(at, std::string("\\operatorname").size());
        if (words[k].tex_knows) {
            for (std::size_t at = equation.find("\\" + words[k].letters); at != std::string::npos;
                 at = equation.find("\\" + words[k].letters, at + 1)) {
                const std::size_t after = at + 1 + words[k].letters.size();
                EXPECT_TRUE(after < equation.size() && std::isalpha(static_cast<unsigned char>(equation[after])))
                    << "the equation names \\" << words[k].letters << ", which plain tex knows: " << equation;
            }
        }
        EXPECT_EQ(read[k].status, 0) << read[k].err;
        EXPECT_EQ(qvf_content(qv::test::read_file(dir / "read" / (c.name + ".qvf"))),
                  qvf_content(qv::test::read_file(dir / "same" / (c.name + ".qvf"))))
            << c.document;
    }
}

// Text, letters of the AMS fonts' alphabets and a binomial, written as a standalone document: plain tex sets the
// words of text upright (they were bare letters, set in italic, which read back as variables), the double-struck,
// script and fraktur capitals from those fonts (they were written as upright letters, "{\\rm R}"), and n and k of the
// binomial alike, as the screen draws them (\\buildrel set n as a script); each reads back in its style.
TEST(QuorvelixPlainTex, TextWordsAlphabetsAndBinomialsTypesetAsDrawnAndReadBack) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    const work_folder folder;
    const std::string source = folder.write(
        "styles.qvf",
        ml_sample_qvf(
            "\\B{\\C[,,,7,,,,,,](radius)\\S(187)\\C[,,,33,,,,1,,](R)\\S(378)\\C[,,,34,,,,1,,](L)"
            "\\S(378)\\C[,,,35,,,,1,,](g)\\S(378)\\T(0,0){\\B{\\T(52){\\B{\\C(n)}\\B{\\C(k)}}}\\V(3)\\V(4)}}"));
    const outcome written = folder.run({"convert", source, "--to", "plaintex", "--standalone", "-o", "styles.tex"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    const std::string document = folder.read("styles.tex");
    const std::string equation = document.substr(std::min(document.size(), document.find("$$")));
    // The page tex ships, listed in its log: each character with the font it was set in.
    folder.write("traced.tex", "\\tracingoutput=1 \\showboxbreadth=10000 \\showboxdepth=10000\n" + document);
    const qv::test::program_result run = qv::test::run_program(
        {tex, "-interaction=nonstopmode", "-halt-on-error", "traced.tex"}, {"/dev/null", folder.path().string()});
    const std::string log = folder.read("traced.log");
    ASSERT_TRUE(run.ran && run.status == 0 && log.find("\n! ") == std::string::npos)
        << equation << "\n"
        << log.substr(std::min(log.size(), log.find("\n! ")));
    const auto set_in = [&](const std::string& font, char c) {
        return log.find("\\" + font + " " + std::string(1, c) + "\n") != std::string::npos;
    };
    for (const char c : std::string("radius")) {
        EXPECT_TRUE(set_in("tenrm", c)) << c << " upright\n" << equation;
        EXPECT_FALSE(set_in("teni", c)) << c << " in italic\n" << equation;
    }
    EXPECT_TRUE(set_in("tenmsb", 'R')) << equation;
    EXPECT_TRUE(set_in("tensy", 'L')) << equation;
    EXPECT_TRUE(set_in("teneufm", 'g')) << equation;
    EXPECT_TRUE(set_in("teni", 'n') && set_in("teni", 'k')) << equation;
    EXPECT_FALSE(set_in("seveni", 'n')) << "n as a script\n" << equation;

    const outcome same = folder.run({"convert", source, "--to", "qvf"});
    ASSERT_EQ(same.status, 0) << same.err;
    const outcome back = folder.run({"convert", "styles.tex", "--to", "qvf"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(qvf_content(back.out), qvf_content(same.out)) << equation;
}

// Piles and alignments read from TeX, written as standalone documents: plain tex typesets each (a pile's rows
// stood bare in the display, "! Misplaced \cr"; a pile's last line end left a blank line inside a macro's argument,
// "! Paragraph ended before \eqcenter was complete"; the rows' groups hid their marks, "! Misplaced alignment tab
// character &"), and each reads back with the meaning of the equation read from the TeX, as far as AsciiMath says it
// (it has no form for the group \atop makes, which reads back as the pile it holds).
TEST(QuorvelixPlainTex, PilesAndAlignmentsReadFromTeXTypesetAndReadBack) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    const char* const inputs[] = {
        "$${a=b}\\cr{c=d}\\cr$$",
        "$\\begin{array}{c} a \\\\ b \\end{array}$",
        "$${n\\choose k}$$",
        "$$x\\atop y$$",
        "$$\\eqalign{a&=b\\cr c&=d\\cr}$$",
        "$$\\matrix{1&0\\cr 0&1\\cr}$$",
        "$$f(x)=\\cases{1&x>0\\cr 0&x<0\\cr}$$",
        "$$\\division{\\eqcenter{a\\cr b\\cr}}+\\rdivision{x\\atop y}$$",
        "$$\\eqcenter{a&b\\cr ccc&d\\cr}=\\eqright{x\\cr yy\\cr}^{2}$$",
    };
    const work_folder folder;
    std::vector<std::vector<std::string>> runs;
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
        const std::string name = "pile" + std::to_string(k);
        folder.write(name + ".tex", inputs[k]);
        runs.push_back({"convert", name + ".tex", "--to", "asciimath"});
        runs.push_back({"convert", name + ".tex", "--to", "plaintex", "--standalone", "-o", name + "-plain.tex"});
    }
    const std::vector<outcome> first = qv::test::run_tools(folder.path(), folder.path() / "home", runs);
    runs.clear();
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
        const std::string name = "pile" + std::to_string(k);
        runs.push_back({"convert", name + "-plain.tex", "--to", "asciimath"});
    }
    const std::vector<outcome> back = qv::test::run_tools(folder.path(), folder.path() / "home", runs);
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
        SCOPED_TRACE(inputs[k]);
        const std::string name = "pile" + std::to_string(k);
        ASSERT_TRUE(first[2 * k].status == 0 || first[2 * k].status == 3) << first[2 * k].err;
        ASSERT_EQ(first[2 * k + 1].status, 0) << first[2 * k + 1].err;
        EXPECT_EQ(first[2 * k + 1].err, "");
        const std::string document = folder.read(name + "-plain.tex");
        const qv::test::program_result run =
            qv::test::run_program({tex, "-interaction=nonstopmode", "-halt-on-error", name + "-plain.tex"},
                                  {"/dev/null", folder.path().string()});
        const std::string log = folder.read(name + "-plain.log");
        const std::size_t error = log.find("\n! ");
        EXPECT_TRUE(run.ran && run.status == 0 && error == std::string::npos)
            << document << "\n"
            << (error != std::string::npos ? log.substr(error, 400) : run.out);
        ASSERT_TRUE(back[k].status == 0 || back[k].status == 3) << back[k].err;
        EXPECT_EQ(back[k].err.find("cannot be read"), std::string::npos) << back[k].err;
        if (first[2 * k].status == 0) {
            EXPECT_EQ(meaning_of(back[k].out), meaning_of(first[2 * k].out)) << document;
        }
    }
}

// Symbols whose names plain TeX lacks: the macro file gives them their signs (greater than, a degree sign, a
// reversed prime), or, for a sign neither plain TeX nor the AMS fonts have, the name itself, which a standalone
// write lists with status 3; the dialect's own text reads every one of them back and says nothing.
TEST(QuorvelixPlainTex, SymbolsPlainTexLacksAreDefinedOrListed) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    const work_folder folder;
    const std::string signs =
        folder.write("signs.qvf", ml_sample_qvf("\\B{\\C(j)\\S(575)\\C(i)\\S(544)\\A(0,16){\\C(x)}}"));
    const std::string circled = folder.write("circled.qvf", ml_sample_qvf("\\B{\\S(235)\\C(x)}"));
    const outcome plain = folder.run({"convert", circled, "--to", "plaintex"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "$$\\japanone x$$\n");
    const outcome defined = folder.run({"convert", signs, "--to", "plaintex", "--standalone", "-o", "signs.tex"});
    EXPECT_EQ(defined.status, 0) << defined.err;
    const outcome shown = folder.run({"convert", circled, "--to", "plaintex", "--standalone", "-o", "circled.tex"});
    EXPECT_EQ(shown.status, 3);
    EXPECT_NE(shown.err.find("the sign of \\japanone not converted (plain TeX has none: the document shows its name)"),
              std::string::npos)
        << shown.err;
    for (const std::string name : {"signs", "circled"}) {
        const qv::test::program_result run = qv::test::run_program(
            {tex, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"}, {"/dev/null", folder.path().string()});
        const std::string log = folder.read(name + ".log");
        EXPECT_TRUE(run.ran && run.status == 0 && log.find("\n! ") == std::string::npos)
            << folder.read(name + ".tex") << "\n"
            << log.substr(std::min(log.size(), log.find("\n! ")));
        const outcome back = folder.run({"convert", name + ".tex", "--to", "qvf"});
        EXPECT_EQ(back.status, 0) << back.err;
    }
}

}  // namespace
