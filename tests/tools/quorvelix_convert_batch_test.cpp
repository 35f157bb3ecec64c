// The "convert-batch" job: folders and files converted into one format, the log appended, the exit
// status telling whether any file failed; bad files fail alone and leave no source changed and no
// partial target.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/writers/ml_qvf_samples.h"
#include "support/compound_file.h"
#include "support/damaged_pictures.h"
#include "support/external_program.h"
#include "support/owner_tags.h"
#include "support/word_documents.h"

namespace {

namespace fs = std::filesystem;

using qv::test::example_file;
using qv::test::read_file;
using qv::test::tool_run;
using qv::test::without_title_and_date;
using qv::test::write_file;

class QuorvelixConvertBatch : public qv::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        for (const char* folder : {"in", "out"}) {
            fs::create_directories(dir_ / folder);
            fs::permissions(dir_ / folder, fs::perms::all);
        }
        for (const char* name : {"quadratic.qvf", "matrix.qvf", "radicals.qvf"})
            fs::copy_file(example_file(name), dir_ / "in" / name);
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // What "open" reads from a file.
    std::string opened(const std::string& path) {
        const qv::test::tool_outcome o = run({"open", path});
        EXPECT_EQ(o.status, 0) << path << ": " << o.err;
        return without_title_and_date(o.out);
    }
};

TEST_F(QuorvelixConvertBatch, AFolderConvertsEveryEquationFileAndTheLogSaysSo) {
    write_file(dir_ / "in" / "notes.rtf", "not an equation");
    std::map<std::string, std::string> sources;
    for (const char* name : {"quadratic", "matrix", "radicals"})
        sources[name] = opened((dir_ / "in" / (std::string(name) + ".qvf")).string());
    for (const char* to : {"svg", "mathml", "eps"}) {
        const fs::path out = dir_ / "out" / to;
        fs::create_directories(out);
        const auto o = run({"convert-batch", "in", "--to", to, "-o", out.string(), "--log", "run.log", "-j", "2"});
        // MathML has no mirrored root (radicals.qvf): the run converts with that loss listed, status 3.
        const bool mathml = std::string(to) == "mathml";
        EXPECT_EQ(o.status, mathml ? 3 : 0) << o.err;
        const std::string listed =
            "in/radicals.qvf: the target lacks what the conversion left out:\n  Lost:The Equation was not converted: "
            "mirrored root";
        EXPECT_EQ(o.err.find(listed) != std::string::npos, mathml) << o.err;
        EXPECT_EQ(o.out, "3 of 3 files converted\n");
        // Not on a terminal: no progress.
        EXPECT_EQ(o.err.find("[1/3]"), std::string::npos) << o.err;
        const std::string extension = std::string(".") + (std::string(to) == "mathml" ? "html" : to);
        EXPECT_EQ(names(out),
                  (std::vector<std::string>{"matrix" + extension, "quadratic" + extension, "radicals" + extension}));
        for (const auto& [name, text] : sources)
            EXPECT_EQ(opened((out / (name + extension)).string()), text) << name << extension;
        const std::string xmllint = qv::test::find_program("xmllint");
        if (!xmllint.empty() && std::string(to) == "svg") {
            const std::string command = xmllint + " --noout " + (out / "matrix.svg").string() + " 2>/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }
    const std::string log = read_file(dir_ / "run.log");
    EXPECT_EQ(log.find("Conversion Start. "), 0u);
    EXPECT_NE(log.find("\n Convert: in/matrix.qvf\n      To: " + (dir_ / "out" / "svg" / "matrix.svg").string() + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("\n3 of 3 files converted\nConversion End. "), std::string::npos);
    EXPECT_EQ(read_file(dir_ / "in" / "quadratic.qvf"), read_file(example_file("quadratic.qvf")));
}

TEST_F(QuorvelixConvertBatch, AFailedFileFailsTheRunAndTheOthersConvert) {
    write_file(dir_ / "in" / "notes.rtf", "not an equation");
    write_file(dir_ / "out" / "matrix.png", "old picture");
    const auto o = run({"convert-batch", "in/notes.rtf", "in/matrix.qvf", "in/missing.qvf", "in/quadratic.qvf", "--to",
                        "png", "-o", "out", "--log", "run.log", "--no-keep-old"});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "1 of 4 files converted\n");
    const std::string log = read_file(dir_ / "run.log");
    for (const char* line : {"  Error:Illegal file name\n", "  Error:File already exist\n",
                             "  Error:File read error: in/missing.qvf: No such file or directory\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_EQ(read_file(dir_ / "out" / "matrix.png"), "old picture");
    EXPECT_EQ(names(dir_ / "out"), (std::vector<std::string>{"matrix.png", "quadratic.png"}));
    // Keeping the old target, the same run converts it too.
    const auto kept = run({"convert-batch", "in/matrix.qvf", "--to", "png", "-o", "out", "--no-log"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(read_file(dir_ / "out" / "matrix_Old.png"), "old picture");
    EXPECT_EQ(opened("out/matrix.png"), opened("in/matrix.qvf"));
}

TEST_F(QuorvelixConvertBatch, AnUnreadableSourceAndAReadOnlyFolderFailWithoutLosingAnything) {
    tool_run as_other;
    as_other.user = ::geteuid() == 0 ? 65534 : 0;
    write_file(dir_ / "in" / "secret.qvf", read_file(example_file("accents.qvf")));
    fs::permissions(dir_ / "in" / "secret.qvf", fs::perms::owner_read | fs::perms::owner_write);
    write_file(dir_ / "run.log", "");
    fs::permissions(dir_ / "run.log", fs::perms::all);
    const auto unreadable = run(
        {"convert-batch", "in/secret.qvf", "in/matrix.qvf", "--to", "svg", "-o", "out", "--log", "run.log"}, as_other);
    // A build in a folder only its owner may enter (a clone in mktemp's folder) cannot be run as another user.
    if (unreadable.status == qv::test::k_exec_failed)
        GTEST_SKIP() << "the program cannot be run as another user from where it lies";
    EXPECT_EQ(unreadable.status, 1) << unreadable.err;
    EXPECT_NE(read_file(dir_ / "run.log")
                  .find("      To: out/secret.svg\n  Error:File read error: in/secret.qvf: Permission denied\n"),
              std::string::npos)
        << read_file(dir_ / "run.log");
    EXPECT_EQ(names(dir_ / "out"), (std::vector<std::string>{"matrix.svg"}));

    fs::permissions(dir_ / "out", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto read_only =
        run({"convert-batch", "in/quadratic.qvf", "in/radicals.qvf", "--to", "eps", "-o", "out", "--log", "run.log"},
            as_other);
    fs::permissions(dir_ / "out", fs::perms::all);
    EXPECT_EQ(read_only.status, 1) << read_only.err;
    EXPECT_EQ(read_only.out, "0 of 2 files converted\n");
    const std::string log = read_file(dir_ / "run.log");
    EXPECT_NE(log.find("      To: out/radicals.eps\n  Error:File write error: out/radicals.eps: Permission denied\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(names(dir_ / "out"), (std::vector<std::string>{"matrix.svg"}));
    EXPECT_EQ(read_file(dir_ / "in" / "quadratic.qvf"), read_file(example_file("quadratic.qvf")));
}

TEST_F(QuorvelixConvertBatch, BadCommandLinesAreRefused) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"convert-batch", "in", "--to", "doc"}, "cannot convert to doc"},
        {{"convert-batch", "in", "-o", "nowhere"}, "no folder to write into"},
        {{"convert-batch", "in", "--jobs", "0"}, "--jobs takes a number"},
        {{"convert-batch", "in", "--log", "x", "--no-log"}, "--log and --no-log"},
        {{"convert-batch", "in", "--style-set-all"}, "--style-set-all goes with"},
        {{"convert-batch"}, "is missing"},
    };
    for (const auto& c : cases) {
        const auto o = run(c.args);
        EXPECT_EQ(o.status, 2) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    EXPECT_TRUE(names(dir_ / "out").empty());
}

}  // namespace

namespace {

// The TeX annotation of MathML: "MathMLExpTeXAnno" asks for it, and both the single conversion and the batch
// write it (the single one ignored the setting); without the setting neither does.
TEST_F(QuorvelixConvertBatch, TheTexAnnotationSettingCountsForConvertAndTheBatchAlike) {
    // The program reads the user's settings file, not the in-memory settings of a test run.
    const char* testing = std::getenv("QV_TESTING");
    const std::string was_testing = testing != nullptr ? testing : "";
    ::unsetenv("QV_TESTING");
    struct restore {
        std::string value;
        bool set;
        ~restore() {
            if (set) ::setenv("QV_TESTING", value.c_str(), 1);
        }
    } restored{was_testing, testing != nullptr};
    const fs::path settings = home_ / "config" / "Quorvelix" / "Quorvelix Equation Editor+v7.ini";
    fs::create_directories(settings.parent_path());
    const std::string source = (dir_ / "in" / "quadratic.qvf").string();
    for (const bool annotated : {false, true}) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc)
            << "[ImpExpOptions]\nMathMLExpTeXAnno=" << (annotated ? 1 : 0) << "\nMathMLExpHTMLHeader=0\n";
        const qv::test::tool_outcome single = run({"convert", source, "--to", "mathml"});
        EXPECT_EQ(single.status, 0) << single.err;
        const fs::path out = dir_ / "out" / (annotated ? "on" : "off");
        fs::create_directories(out);
        const qv::test::tool_outcome batch = run({"convert-batch", source, "--to", "mathml", "-o", out.string()});
        EXPECT_EQ(batch.status, 0) << batch.err;
        const std::string batched = read_file(out / "quadratic.xml");
        for (const std::string& text : {single.out, batched}) {
            const std::size_t at = text.find("<annotation encoding=\"TeX\">$$");
            EXPECT_EQ(at != std::string::npos, annotated) << text;
        }
        // Both carry the one TeX text the Plain TeX writer makes.
        const auto annotation = [](const std::string& text) {
            const std::size_t at = text.find("<annotation encoding=\"TeX\">");
            return at == std::string::npos ? std::string() : text.substr(at, text.find("</annotation>", at) - at);
        };
        EXPECT_EQ(annotation(single.out), annotation(batched));
    }
}

// A .tex file reads as the same equation through `convert`, `open` and the batch: LaTeX as LaTeX, and display math
// in "$$" pairs, as `convert --to plaintex` writes the program's Plain TeX (alone, or in the standalone document
// plain tex typesets), through the Plain TeX reader. `open` and the batch read such display math as LaTeX first, so
// that an arrow the program wrote over x y ("\vec {xy}") came back over x alone. A word the dialect writes for
// letters in function style ("\foo") is one no reader knows but where the standalone document defines it: each
// command reads it as those letters and lists it.
TEST_F(QuorvelixConvertBatch, ATexFileReadsAsTheSameEquationThroughConvertOpenAndTheBatch) {
    const fs::path tex = dir_ / "tex";
    fs::create_directories(tex);
    // An arrow over x y and a fraction (a word of the dialect that LaTeX lacks, \matrix say, had the LaTeX reading
    // given way to the Plain TeX reader's all along).
    const std::string equation =
        "\\B{\\T(49){\\B{\\C(xy)}\\A(2,3)}\\S(187)\\T(6){\\B{\\C(2)}\\B{\\C(a)\\S(378)\\C(b)}\\V(23)}}";
    write_file(dir_ / "equation.qvf", ml_sample_qvf(equation));
    const qv::test::tool_outcome dialect =
        run({"convert", "equation.qvf", "--to", "plaintex", "-o", (tex / "dialect.tex").string()});
    ASSERT_EQ(dialect.status, 0) << dialect.err;
    const qv::test::tool_outcome standalone =
        run({"convert", "equation.qvf", "--to", "plaintex", "--standalone", "-o", (tex / "standalone.tex").string()});
    ASSERT_EQ(standalone.status, 0) << standalone.err;
    // Letters in function style the dialect writes as words of their own, \foo and \operatorname{bye}.
    write_file(dir_ / "words.qvf", ml_sample_qvf("\\B{\\C[,,,1,,,,,,](foo)\\C(x)\\S(378)\\C[,,,1,,,,,,](bye)"
                                                 "\\T(49){\\B{\\C(xy)}\\A(2,3)}}"));
    const qv::test::tool_outcome words =
        run({"convert", "words.qvf", "--to", "plaintex", "-o", (tex / "words.tex").string()});
    ASSERT_EQ(words.status, 0) << words.err;
    write_file(tex / "inline.tex", "$\\frac{a}{b}+\\vec{x}$");
    write_file(tex / "document.tex",
               "\\documentclass{article}\n\\begin{document}\nText \\[ \\sqrt{x^2+1} \\le \\sum_{i=1}^{n} a_i \\]\n"
               "\\end{document}\n");
    write_file(tex / "display.tex", "$$\\vec {xy} = \\hat {ab}$$\n");
    const std::vector<std::string> files = {"dialect", "standalone", "words", "inline", "document", "display"};
    const std::string unknown_word = "\\foo: a word no reader knows, read as its letters";
    const qv::test::tool_outcome batch = run({"convert-batch", tex.string(), "--to", "qvf", "-o", "out", "--no-log"});
    EXPECT_EQ(batch.status, 3) << batch.err;
    EXPECT_NE(batch.err.find("words.tex: the target lacks what the conversion left out:\n  Lost:" + unknown_word),
              std::string::npos)
        << batch.err;
    EXPECT_EQ(batch.out, "6 of 6 files converted\n");
    const auto content = [](const std::string& qvf) {
        const std::size_t at = qvf.find("\\CONTENT");
        return at == std::string::npos ? std::string() : qvf.substr(at);
    };
    std::string arrow;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = (tex / (name + ".tex")).string();
        const qv::test::tool_outcome converted = run({"convert", path, "--to", "qvf"});
        const qv::test::tool_outcome open = run({"open", path});
        if (name == "words") {
            EXPECT_EQ(converted.status, 3) << converted.err;
            EXPECT_NE(converted.err.find(unknown_word), std::string::npos) << converted.err;
            EXPECT_EQ(open.status, 3) << open.err;
            EXPECT_NE(open.err.find(unknown_word), std::string::npos) << open.err;
        } else {
            EXPECT_EQ(converted.status, 0) << converted.err;
            EXPECT_EQ(open.status, 0) << open.err;
        }
        const std::string read = content(converted.out);
        ASSERT_FALSE(read.empty()) << converted.out;
        EXPECT_EQ(content(without_title_and_date(open.out)), read) << read_file(path);
        EXPECT_EQ(content(read_file(dir_ / "out" / (name + ".qvf"))), read) << read_file(path);
        if (name == "dialect") arrow = read;
    }
    // What the program wrote reads back as the equation it was.
    EXPECT_NE(arrow.find("\\T(49){\\B{\\C(xy)}\\A(2,3)}"), std::string::npos) << arrow;
}

// Display math in "$$" pairs is the program's Plain TeX where it is that dialect, else LaTeX where LaTeX takes it,
// alike in `convert`, `open` (its equation saved) and the batch: `convert` read "\mathbf" and "\mathrm" as letters in
// function style with status 0 where the others set v bold and d upright, and "open" read a "\buildrel" the dialect
// refused as LaTeX, which kept "\buildrel" as text. A word no reader knows is listed with status 3 by each (but where
// the standalone document defines it as its letters), and a display neither reads is refused by each at its place
// (the batch then reads the file as AsciiMath, its second reader for ".tex").
TEST_F(QuorvelixConvertBatch, EachTexFileReadsAlikeThroughConvertOpenAndTheBatch) {
    struct Case {
        const char* name;
        const char* text;
        int status;
        const char* holds;  // in the equation's content, or in what each command says when the status is 1
        const char* lost;   // listed by each command, or empty
    };
    const Case cases[] = {
        {"latex_words", "$$\\mathbf{v} = \\mathrm{d}x$$", 0, "\\C[,,,,,,,2,,](v)\\S(187)\\C[,,,,,0,,1,,](d)\\C(x)", ""},
        {"latex_environment", "$$\\begin{array}{c} a \\\\ b \\end{array}$$", 0, "\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}", ""},
        {"buildrel_font", "$$a \\buildrel \\rm def \\over = b$$", 0,
         "\\C(a)\\T(52){\\B{\\C[,,,,,,,1,,](def)}\\B{\\S(187)}}\\C(b)", ""},
        {"buildrel_arrow", "$$x \\buildrel f \\over \\longrightarrow y$$", 0,
         "\\C(x)\\T(52){\\B{\\C(f)}\\B{\\S(278)}}\\C(y)", ""},
        {"dialect_alphabets", "$${\\cal L} = \\Bbb{R} + \\text{area}$$", 0,
         "\\C[,,,34,,,,1,,](L)\\S(187)\\C[,,,33,,,,1,,](R)\\S(378)\\C[,,,7,,,,,,](area)", ""},
        {"unknown_word", "$$\\foo x$$", 3, "\\C[,,,1,,,,,,](foo)\\C(x)",
         "\\foo: a word no reader knows, read as its letters"},
        {"defined_word", "\\def\\foo{\\mathop{\\rm foo}\\nolimits}\n$$\\foo x$$\n\\bye\n", 0,
         "\\C[,,,1,,,,,,](foo)\\C(x)", ""},
        {"latex_and_unknown", "$$\\mathbf{v} = \\foo x$$", 3, "\\C[,,,,,,,2,,](v)\\S(187)",
         "\\foo: The Command was ignored"},
        {"neither", "$$\\left( x \\cr y \\right)$$", 1, "line 1, column 12: unexpected \"\\cr y \\right)$$\"", ""},
    };
    const auto content = [](const std::string& qvf) {
        const std::size_t at = qvf.find("\\CONTENT");
        return at == std::string::npos ? std::string() : qvf.substr(at);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = c.name;
        write_file(dir_ / "in" / (name + ".tex"), c.text);
        const std::string source = "in/" + name + ".tex";
        const qv::test::tool_outcome converted = run({"convert", source, "--to", "qvf"});
        const qv::test::tool_outcome opened = run({"open", source, "-o", name + "-opened.qvf"});
        const qv::test::tool_outcome batch =
            run({"convert-batch", source, "--to", "qvf", "-o", "out", "--no-log", "--no-keep-old"});
        EXPECT_EQ(converted.status, c.status) << converted.err;
        EXPECT_EQ(opened.status, c.status) << opened.err;
        if (c.status == 1) {
            for (const qv::test::tool_outcome* o : {&converted, &opened, &batch})
                EXPECT_NE(o->err.find(c.holds), std::string::npos) << o->err;
            EXPECT_FALSE(fs::exists(dir_ / (name + "-opened.qvf")));
            continue;
        }
        EXPECT_EQ(batch.status, c.status) << batch.err;
        const std::string read = content(converted.out);
        EXPECT_NE(read.find(c.holds), std::string::npos) << read;
        EXPECT_EQ(content(read_file(dir_ / (name + "-opened.qvf"))), read);
        EXPECT_EQ(content(read_file(dir_ / "out" / (name + ".qvf"))), read);
        for (const qv::test::tool_outcome* o : {&converted, &opened, &batch}) {
            if (*c.lost != '\0') {
                EXPECT_NE(o->err.find(c.lost), std::string::npos) << o->err;
            } else {
                EXPECT_EQ(o->err, "");
            }
        }
    }
}

}  // namespace

namespace {

// Without a log, a failed file's reason goes to standard error with the file's name; it said only
// "0 of 1 files converted".
TEST_F(QuorvelixConvertBatch, WithoutALogTheReasonAFileFailedIsOnStandardError) {
    write_file(dir_ / "in" / "paper.docx", "PK\x03\x04 not a package");
    write_file(dir_ / "in" / "broken.qvf", "\\INFORMATION\r\\garbage(");
    for (const char* name : {"paper.docx", "broken.qvf"}) {
        const std::string source = (dir_ / "in" / name).string();
        const qv::test::tool_outcome o =
            run({"convert-batch", source, "--to", "svg", "-o", (dir_ / "out").string(), "--no-log"});
        EXPECT_EQ(o.status, 1) << name;
        EXPECT_EQ(o.out, "0 of 1 files converted\n");
        EXPECT_NE(o.err.find("convert-batch: " + source + " failed:"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Error:"), std::string::npos) << o.err;
    }
    // With a log, the log holds it.
    const qv::test::tool_outcome logged = run({"convert-batch", (dir_ / "in" / "quadratic.qvf").string(), "--to", "svg",
                                               "-o", (dir_ / "out").string(), "--log", "run.log"});
    EXPECT_EQ(logged.status, 0) << logged.err;
    EXPECT_EQ(logged.err.find("failed:"), std::string::npos) << logged.err;
}

}  // namespace

namespace {

// A named pipe no program writes to is refused at once, as every command refuses one within 5 seconds: the batch
// waited for a writer for ever. A pipe in the place of a target is left alone too.
TEST_F(QuorvelixConvertBatch, ANamedPipeNoProgramWritesToIsRefusedAndTheRunGoesOn) {
    ASSERT_EQ(::mkfifo((dir_ / "in" / "pipe.qvf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "in" / "pipe.docx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "out" / "matrix.svg").c_str(), 0600), 0);
    const qv::test::tool_outcome o = run({"convert-batch", "in/pipe.qvf", "in/pipe.docx", "in/matrix.qvf",
                                          "in/quadratic.qvf", "--to", "svg", "-o", "out", "--no-log"});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "1 of 4 files converted\n");
    EXPECT_NE(o.err.find("File read error: in/pipe.qvf: it is a named pipe, not a file"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("File read error: in/pipe.docx: it is a named pipe, not a file"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("cannot keep the old out/matrix.svg as matrix_Old.svg: it is not a file"), std::string::npos)
        << o.err;
    EXPECT_EQ(names(dir_ / "out"), (std::vector<std::string>{"matrix.svg", "quadratic.svg"}));
}

}  // namespace

namespace {

// The run's status says what `convert` and `open` say of one file: 1 when a file failed, else 3 when a target lacks
// something its source held (what the source's reader or the target's writer left out, listed under the file on
// standard error), else 0. It was 0 whatever was lost.
TEST_F(QuorvelixConvertBatch, TheStatusSaysWhetherATargetLacksWhatItsSourceHeld) {
    fs::copy_file(example_file("templates.qvf"), dir_ / "in" / "templates.qvf");
    write_file(dir_ / "in" / "unknown.tex", "$a \\lorr b$");
    const struct {
        std::vector<std::string> sources;
        const char* to;
        int status;
        const char* lost;  // a line listed under a file, or none
    } cases[] = {
        {{"in/quadratic.qvf", "in/matrix.qvf"}, "mathml", 0, nullptr},
        {{"in/unknown.tex"}, "qvf", 3, "Lost:\\lorr: The Command was ignored"},
        {{"in/quadratic.qvf", "in/templates.qvf"}, "asciimath", 3, "Lost:The Equation was not converted: Frame box"},
        {{"in/unknown.tex", "in/quadratic.qvf"}, "latex", 3, "Lost:\\lorr: The Command was ignored"},
        {{"in/unknown.tex", "in/missing.qvf"}, "latex", 1, "Lost:\\lorr: The Command was ignored"},
    };
    int run_number = 0;
    for (const auto& c : cases) {
        const fs::path out = dir_ / "out" / std::to_string(++run_number);
        fs::create_directories(out);
        std::vector<std::string> args{"convert-batch"};
        args.insert(args.end(), c.sources.begin(), c.sources.end());
        args.insert(args.end(), {"--to", c.to, "-o", out.string(), "--no-log"});
        SCOPED_TRACE(c.sources.front() + " -> " + c.to);
        const qv::test::tool_outcome o = run(args);
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        if (c.lost == nullptr) {
            EXPECT_EQ(o.err.find("Lost:"), std::string::npos) << o.err;
            continue;
        }
        EXPECT_NE(o.err.find("the target lacks what the conversion left out:\n"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("  " + std::string(c.lost) + "\n"), std::string::npos) << o.err;
    }
}

// Every QVF file converts in the batch to the AsciiMath `convert` writes of it, or fails in both: a file without a
// creator (written by hand) and one whose settings rows are in their long form were refused by the batch alone
// ("Illegal Qvf format", for every notation target), and an empty equation's empty text failed there alone.
TEST_F(QuorvelixConvertBatch, EveryQvfFileConvertsToTheAsciiMathConvertWritesOfIt) {
    std::vector<fs::path> files;
    for (const fs::path& folder : {fs::path(QV_TEST_DATA_DIR), example_file("")}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".qvf") files.push_back(entry.path());
    }
    write_file(dir_ / "in" / "bare.qvf",
               "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(y)\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}}}");
    write_file(dir_ / "in" / "empty.qvf", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{}}");
    files.push_back(dir_ / "in" / "bare.qvf");
    files.push_back(dir_ / "in" / "empty.qvf");
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u);
    int converted = 0;
    int run_number = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const qv::test::tool_outcome single = run({"convert", file.string(), "--to", "asciimath"});
        const fs::path out = dir_ / "out" / std::to_string(++run_number);
        fs::create_directories(out);
        const qv::test::tool_outcome batch =
            run({"convert-batch", file.string(), "--to", "asciimath", "-o", out.string(), "--no-log"});
        const fs::path target = out / (file.stem().string() + ".txt");
        if (single.status == 1) {
            EXPECT_EQ(batch.status, 1) << batch.err;
            EXPECT_FALSE(fs::exists(target));
            continue;
        }
        EXPECT_EQ(batch.status, single.status) << batch.err << single.err;
        ASSERT_TRUE(fs::exists(target)) << batch.err;
        // `convert` ends its text with a line break, as a text on standard output does.
        EXPECT_EQ(read_file(target) + "\n", single.out);
        ++converted;
    }
    EXPECT_GE(converted, 20);
}

}  // namespace

namespace {

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    const std::string text = read_file(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The lines `open` names the objects of a Word document it skipped with, after its "some objects were skipped:".
std::vector<std::string> skipped_lines(const std::string& err) {
    std::vector<std::string> lines;
    const std::size_t head = err.find("some objects were skipped:\n");
    if (head == std::string::npos) return lines;
    std::size_t start = err.find('\n', head) + 1;
    while (start < err.size() && err.compare(start, 2, "  ") == 0) {
        const std::size_t end = err.find('\n', start);
        lines.push_back(err.substr(start + 2, end - start - 2));
        start = end + 1;
    }
    return lines;
}

// A Word document with an object the import skips converts as `open` opens it: each equation it reads has its target,
// the run ends with status 3, and standard error names every object skipped, as `open` names it. It ended 0 and said
// nothing of them. Among them: MathType data no reader takes, and Office Math with an element named by a letter
// beyond U+FFFF, for which the XML library printed its own "Fatal Error" lines.
TEST_F(QuorvelixConvertBatch, AWordDocumentWithAnObjectSkippedEndsAsOpenEnds) {
    // One object's MathType data of another version than any there is.
    std::vector<std::uint8_t> doc = bytes_of(fs::path(QV_TEST_DATA_DIR) / "word" / "latex1.lo.doc");
    const std::vector<std::uint8_t> header = {0x1C, 0, 0, 0, 2, 0};
    const auto object = std::search(doc.begin(), doc.end(), header.begin(), header.end());
    ASSERT_NE(object, doc.end());
    object[28] = 99;
    write_bytes(dir_ / "in" / "paper.doc", doc);
    ASSERT_TRUE(qv::test::write_word_package_with_office_math(
        (dir_ / "in" / "wide.docx").string(),
        {"<m:r><m:t>a</m:t></m:r>", "<\xF0\x9D\x91\xA5/><m:r><m:t>b</m:t></m:r>", "<m:r><m:t>c</m:t></m:r>"}));
    for (const char* name : {"paper.doc", "wide.docx"}) {
        SCOPED_TRACE(name);
        const std::string source = (dir_ / "in" / name).string();
        const qv::test::tool_outcome opened = run({"open", source});
        EXPECT_EQ(opened.status, 3) << opened.err;
        const std::vector<std::string> skipped = skipped_lines(opened.err);
        ASSERT_FALSE(skipped.empty()) << opened.err;
        std::size_t equations = 0;
        for (std::size_t at = opened.out.find("\\INFORMATION"); at != std::string::npos;
             at = opened.out.find("\\INFORMATION", at + 1))
            ++equations;
        const fs::path out = dir_ / "out" / name;
        fs::create_directories(out);
        const qv::test::tool_outcome batch =
            run({"convert-batch", source, "--to", "latex", "-o", out.string(), "--no-log"});
        EXPECT_EQ(batch.status, 3) << batch.err;
        EXPECT_EQ(batch.out, "1 of 1 files converted\n");
        EXPECT_NE(batch.err.find(source + ": the target lacks what the conversion left out:\n"), std::string::npos)
            << batch.err;
        for (const std::string& line : skipped)
            EXPECT_NE(batch.err.find("  Lost:" + line + "\n"), std::string::npos) << line << "\n" << batch.err;
        std::size_t targets = 0;
        for (const std::string& target : names(out)) targets += target.ends_with(".tex") ? 1 : 0;
        EXPECT_EQ(targets, equations);
        for (const std::string& err : {opened.err, batch.err})
            EXPECT_EQ(err.find("Fatal Error"), std::string::npos) << err;
    }
}

// A Word document that fails leaves the output folder as it was: a .doc whose objects carry no display picture fails
// with the import's reason and left its first equation's target behind, and a damaged .docx left an empty picture
// folder. A document none of whose equations can be read (its only Office Math named by a letter beyond U+FFFF, or
// its only object's MathType data of a version there is none of) fails too: it was "1 of 1 files converted" with
// nothing written. One that converts without pictures leaves no picture folder either; one with pictures has them in
// theirs.
TEST_F(QuorvelixConvertBatch, AWordDocumentThatFailsLeavesTheOutputFolderAsItWas) {
    const std::optional<std::vector<std::uint8_t>> mtef =
        qv::test::equation_native_mtef(bytes_of(fs::path(QV_TEST_DATA_DIR) / "word" / "latex3.lo.doc"));
    ASSERT_TRUE(mtef);
    write_bytes(dir_ / "in" / "bare.doc", qv::test::word_document_with_objects(1, *mtef));
    ASSERT_EQ(run({"open", (dir_ / "in" / "bare.doc").string()}).status, 0);
    write_file(dir_ / "in" / "damaged.docx", "PK\x03\x04 not a package");
    ASSERT_TRUE(
        qv::test::write_word_package_with_office_math((dir_ / "in" / "wide.docx").string(), {"<\xF0\x9D\x91\xA5/>"}));
    std::vector<std::uint8_t> unknown_version = *mtef;
    unknown_version[0] = 99;
    ASSERT_TRUE(qv::test::write_word_package_with_objects((dir_ / "in" / "unknown.docx").string(), {unknown_version}));
    write_file(dir_ / "out" / "notes.txt", "the user's");
    const std::vector<std::string> before = names(dir_ / "out");
    const struct {
        const char* name;
        std::vector<std::string> reasons;
    } failing[] = {
        {"bare.doc", {"No equation data in the file"}},
        {"damaged.docx", {"Can not unzip"}},
        {"wide.docx", {"This MS Word Equation is not supported", "No equation of the document could be read"}},
        {"unknown.docx", {"This MathType equation is not supported", "No equation of the document could be read"}},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.name);
        for (const char* to : {"same", "latex", "png"}) {
            const qv::test::tool_outcome o = run({"convert-batch", (dir_ / "in" / f.name).string(), "--to", to, "-o",
                                                  (dir_ / "out").string(), "--no-log"});
            EXPECT_EQ(o.status, 1) << to << ": " << o.err;
            EXPECT_EQ(o.out, "0 of 1 files converted\n") << to;
            for (const std::string& reason : f.reasons)
                EXPECT_NE(o.err.find(reason), std::string::npos) << reason << "\n" << to << ": " << o.err;
            EXPECT_EQ(names(dir_ / "out"), before) << to;
        }
    }
    const qv::test::tool_outcome plain =
        run({"convert-batch", (fs::path(QV_TEST_DATA_DIR) / "word" / "latex4.docx").string(), "--to", "same", "-o",
             (dir_ / "out").string(), "--no-log"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(names(dir_ / "out"),
              (std::vector<std::string>{"latex4_1.qvf", "latex4_2.qvf", "latex4_3.qvf", "latex4_4.qvf", "notes.txt"}));
    const fs::path pictured = dir_ / "out" / "pictured";
    fs::create_directories(pictured);
    const qv::test::tool_outcome with_pictures =
        run({"convert-batch", (fs::path(QV_TEST_DATA_DIR) / "word" / "latex3.lo.doc").string(), "--to", "same", "-o",
             pictured.string(), "--no-log"});
    // Its seventh object holds a space the MathType reader has no form for: the document converts, with that listed.
    EXPECT_EQ(with_pictures.status, 3) << with_pictures.err;
    EXPECT_NE(with_pictures.err.find("  Lost:equation 7: The Equation was not converted: Space\n"), std::string::npos)
        << with_pictures.err;
    ASSERT_TRUE(fs::is_directory(pictured / "latex3.lo.doc.image"));
    EXPECT_FALSE(names(pictured / "latex3.lo.doc.image").empty());
}

// The status of a file whose reader lists losses (QVF text naming characters and symbols that are none) follows the
// same rule for a single export and for the batch, to every picture: 3, with the losses listed. The batch ended 0.
TEST_F(QuorvelixConvertBatch, APictureOfAFileWhoseReaderListsLossesEndsAsExportEnds) {
    write_file(dir_ / "in" / "numbers.qvf", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)\\u(8000,233,0)\\S(9999)}}");
    for (const char* name : {"numbers.qvf", "quadratic.qvf"}) {
        const bool lossy = std::string(name) == "numbers.qvf";
        for (const char* to : {"png", "svg", "eps", "pdf", "wmf", "gif"}) {
            SCOPED_TRACE(std::string(name) + " -> " + to);
            const std::string source = (dir_ / "in" / name).string();
            const qv::test::tool_outcome single =
                run({"export", source, "--to", to, "-o", (dir_ / (std::string("single.") + to)).string()});
            const fs::path out = dir_ / "out" / (std::string(name) + to);
            fs::create_directories(out);
            const qv::test::tool_outcome batch =
                run({"convert-batch", source, "--to", to, "-o", out.string(), "--no-log"});
            EXPECT_EQ(single.status, lossy ? 3 : 0) << single.err;
            EXPECT_EQ(batch.status, single.status) << batch.err;
            EXPECT_EQ(
                batch.err.find("  Lost:\\u(8000) (no character has this number) became \"?\"\n") != std::string::npos,
                lossy)
                << batch.err;
            EXPECT_EQ(names(out).size(), 1u);
        }
    }
    // A notation's target lacks the same, and says so.
    for (const char* to : {"latex", "mathml", "asciimath"}) {
        SCOPED_TRACE(to);
        const fs::path out = dir_ / "out" / (std::string("numbers-") + to);
        fs::create_directories(out);
        const qv::test::tool_outcome batch =
            run({"convert-batch", (dir_ / "in" / "numbers.qvf").string(), "--to", to, "-o", out.string(), "--no-log"});
        EXPECT_EQ(batch.status, 3) << batch.err;
        EXPECT_NE(batch.err.find("  Lost:\\S(9999) (no symbol has this number) became \"?\"\n"), std::string::npos)
            << batch.err;
    }
}

// What a killed run left under a private name in the output folder (a hidden part of a target, named by a process
// that no longer runs) the next run removes; a name no run of the program makes stays.
TEST_F(QuorvelixConvertBatch, TheNextRunRemovesWhatAKilledRunLeft) {
    // This process's id with another start time: the process that wrote it is gone.
    const std::string stale = ".matrix.svg." + qv::test::owner_tag(::getpid(), 1) + "part";
    write_file(dir_ / "out" / stale, "half a picture");
    write_file(dir_ / "out" / ".matrix.svg.part", "the user's");
    const qv::test::tool_outcome o =
        run({"convert-batch", (dir_ / "in" / "quadratic.qvf").string(), "--to", "svg", "-o", "out", "--no-log"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(names(dir_ / "out"), (std::vector<std::string>{".matrix.svg.part", "quadratic.svg"}));
}

// A picture whose equation data is missing or damaged fails with what `open` says of the same file, after the batch's
// own words: the file, what of its data is wrong and at which byte, in the log and (without a log) on standard error;
// the run ends 1 and the output folder stays as it was. The batch said "Does not support this file format" alone.
TEST_F(QuorvelixConvertBatch, ADamagedPictureFailsWithWhatOpenSaysOfIt) {
    fs::create_directories(dir_ / "damaged");
    // Each damaged file and the reason `open` gives for it.
    std::vector<std::pair<std::string, std::string>> reasons;
    for (const char* kind : {"dos.eps", "eps", "pdf", "png", "svg", "jpg", "gif", "bmp", "wmf"}) {
        SCOPED_TRACE(kind);
        const std::string extension = qv::test::picture_extension(kind);
        const fs::path made = dir_ / ("made." + extension);
        ASSERT_EQ(run({"export", "in/quadratic.qvf", "-o", made.string()}).status, 0);
        std::string stem = kind;
        std::replace(stem.begin(), stem.end(), '.', '-');
        for (const qv::test::damaged_picture& d :
             qv::test::damaged_pictures(kind, qv::test::picture_of_kind(kind, read_file(made)))) {
            const std::string source = "damaged/" + stem + "-" + d.name + "." + extension;
            write_file(dir_ / source, d.bytes);
            const qv::test::tool_outcome opened = run({"open", source});
            ASSERT_EQ(opened.status, 1) << source;
            const std::string said = "This file has incorrect Quorvelix Format.\n" + source + ": ";
            const std::size_t from = opened.err.find(said);
            ASSERT_NE(from, std::string::npos) << opened.err;
            std::string reason = opened.err.substr(from + said.size());
            reason.erase(reason.find(".\n"));
            ASSERT_FALSE(reason.empty()) << opened.err;
            reasons.emplace_back(source, reason);
        }
    }
    ASSERT_GE(reasons.size(), 30u);
    const std::string count = "0 of " + std::to_string(reasons.size()) + " files converted\n";
    write_file(dir_ / "out" / "png-cut.qvf", "the old equation");
    write_file(dir_ / "out" / "png-cut.png", "the old picture");
    const std::vector<std::string> before = names(dir_ / "out");
    for (const char* to : {"qvf", "png"}) {
        SCOPED_TRACE(to);
        const qv::test::tool_outcome logged =
            run({"convert-batch", "damaged", "--to", to, "-o", "out", "--log", "run.log"});
        const qv::test::tool_outcome unlogged = run({"convert-batch", "damaged", "--to", to, "-o", "out", "--no-log"});
        const std::string log = read_file(dir_ / "run.log");
        fs::remove(dir_ / "run.log");
        for (const qv::test::tool_outcome* o : {&logged, &unlogged}) {
            EXPECT_EQ(o->status, 1) << o->err;
            EXPECT_EQ(o->out, count);
        }
        for (const auto& [source, reason] : reasons) {
            const std::string line = "  Error:Does not support this file format: " + source + ": " + reason + "\n";
            EXPECT_NE(log.find(line), std::string::npos) << line << log;
            EXPECT_NE(unlogged.err.find(line), std::string::npos) << line << unlogged.err;
        }
        EXPECT_EQ(names(dir_ / "out"), before);
        EXPECT_EQ(read_file(dir_ / "out" / "png-cut.qvf"), "the old equation");
        EXPECT_EQ(read_file(dir_ / "out" / "png-cut.png"), "the old picture");
    }
}

}  // namespace

namespace {

// A run started in the background, in a process group of its own, so that it can be stopped, continued or killed
// whole, its workers with it; `before` goes before the program (another PID namespace: "unshare ...").
class background_run {
public:
    background_run(const fs::path& dir, const fs::path& home, std::vector<std::string> args,
                   const std::vector<std::string>& before = {})
        : out_(dir / (".background-" + std::to_string(++count_) + ".out")),
          err_(fs::path(out_).replace_extension(".err")) {
        args.insert(args.begin(), QV_TOOL_PATH);
        args.insert(args.begin(), before.begin(), before.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            if (std::freopen("/dev/null", "r", stdin) == nullptr ||
                std::freopen(out_.c_str(), "w", stdout) == nullptr ||
                std::freopen(err_.c_str(), "w", stderr) == nullptr || ::chdir(dir.c_str()) != 0)
                ::_exit(90);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            ::execvp(argv[0], argv.data());
            ::_exit(qv::test::k_exec_failed);
        }
        // Set on both sides, so that the group is there before either goes on.
        if (pid_ > 0) ::setpgid(pid_, pid_);
    }
    ~background_run() {
        if (pid_ > 0 && !ended_) {
            signal(SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove(out_);
        fs::remove(err_);
    }
    background_run(const background_run&) = delete;
    background_run& operator=(const background_run&) = delete;

    void signal(int number) const { ::kill(-pid_, number); }
    // Stops every process of the run and waits until each is stopped.
    void stop() const {
        signal(SIGSTOP);
        for (int waited = 0; waited < 5000 && !stopped(); ++waited) ::usleep(1000);
    }
    void go_on() const { signal(SIGCONT); }
    bool running() {
        if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return pid_ > 0 && !ended_;
    }
    // Waits for the run to end: its status (-1 when a signal ended it), standard output and standard error.
    qv::test::tool_outcome finish() {
        if (pid_ > 0 && !ended_ && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
        qv::test::tool_outcome o;
        o.status = ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
        o.out = read_file(out_);
        o.err = read_file(err_);
        return o;
    }

private:
    // Whether every process of the group is stopped, as /proc tells.
    bool stopped() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = read_file(entry.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long parent = 0;
            long group = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3) continue;
            if (group == pid_ && state != 'T' && state != 't' && state != 'Z' && state != 'X') return false;
        }
        return true;
    }

    static inline int count_ = 0;
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

std::vector<std::string> hidden_parts(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".part")) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Stops the run once it holds a target under a private name in `folder` (a hidden ".part" made and not yet renamed);
// answers the private names it made that are there while it is stopped, none when it ended first.
std::vector<std::string> stop_holding_private_names(background_run& run, const fs::path& folder) {
    const std::vector<std::string> before = hidden_parts(folder);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return {};
    std::vector<std::string> held;
    while (held.empty() && run.running()) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        alignas(inotify_event) char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        bool made = false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string_view(event->name).ends_with(".part")) made = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (!made) continue;
        run.stop();
        for (const std::string& name : hidden_parts(folder)) {
            if (std::find(before.begin(), before.end(), name) == before.end()) held.push_back(name);
        }
        if (held.empty()) run.go_on();
    }
    ::close(watch);
    return held;
}

// Equation files of a megabyte each, so that writing a target takes long enough to be caught at; each target is
// there already, so that the run writes it under a private name and keeps the old one as its "_Old" copy.
std::vector<std::string> large_sources(const fs::path& sources, const fs::path& targets, const std::string& stem,
                                       int count) {
    const std::string example = read_file(example_file("quadratic.qvf"));
    std::string content = "\\CONTENT{\\B{";
    for (int i = 0; i < 200000; ++i) content += "\\C(x)";
    const std::string text = example.substr(0, example.find("\\CONTENT")) + content + "}}";
    fs::create_directories(sources);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = stem + std::to_string(i) + ".qvf";
        write_file(sources / name, text);
        write_file(targets / name, "the old target");
        names.push_back(name);
    }
    return names;
}

// A run in another PID namespace (a container or a sandbox) shares the output folder with runs here: a run here, even
// one that starts and ends while the other is under way, leaves the other's private names alone, for its process ids
// mean other processes here, and the other run converts every file. A run here took them away ("Could not write
// ...eq0.qvf. No such file or directory", 4 of 5 files converted). What a run here that was killed left goes, as ever;
// a name whose tag says another machine, and one in the older form that says no place, are left alone.
TEST_F(QuorvelixConvertBatch, ARunInAnotherNamespaceKeepsItsPrivateNamesWhileRunsHereComeAndGo) {
    if (::geteuid() != 0 ||
        qv::test::run_program({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "true"}).status != 0)
        GTEST_SKIP() << "no second PID namespace can be made here";
    const std::vector<std::string> namespaced = large_sources(dir_ / "in" / "ns", dir_ / "out", "eq", 5);
    large_sources(dir_ / "in" / "here", dir_ / "out", "killed", 5);
    // Another machine's run with a live-looking id (this process's, with its start), and the older form of a killed
    // run's name here.
    const std::string other_machine =
        ".eq3.qvf." + qv::test::owner_tag(::getpid(), 1, qv::test::another_owner_place()) + "part";
    const std::string older = ".eq4.qvf." + std::to_string(::getpid()) + "-1.part";
    for (const std::string& name : {other_machine, older}) write_file(dir_ / "out" / name, "half");

    background_run contained(dir_, home_,
                             {"convert-batch", "in/ns", "--to", "same", "-o", "out", "--no-log", "-j", "2"},
                             {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc"});
    const std::vector<std::string> held = stop_holding_private_names(contained, dir_ / "out");
    ASSERT_FALSE(held.empty()) << "the run in the other namespace ended before it was caught holding a private name";
    // A run here killed while it held one of its own.
    std::vector<std::string> killed_held;
    {
        background_run killed(dir_, home_,
                              {"convert-batch", "in/here", "--to", "same", "-o", "out", "--no-log", "-j", "1"});
        killed_held = stop_holding_private_names(killed, dir_ / "out");
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish().status, -1);
    }
    ASSERT_FALSE(killed_held.empty());
    for (const std::string& name : killed_held) ASSERT_TRUE(fs::exists(dir_ / "out" / name)) << name;
    std::vector<std::string> kept = {other_machine, older};
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> left = held;
    left.insert(left.end(), kept.begin(), kept.end());
    std::sort(left.begin(), left.end());

    const qv::test::tool_outcome here =
        run({"convert-batch", "in/quadratic.qvf", "in/matrix.qvf", "--to", "svg", "-o", "out", "--no-log"});
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(hidden_parts(dir_ / "out"), left);

    contained.go_on();
    const qv::test::tool_outcome finished = contained.finish();
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "5 of 5 files converted\n") << finished.err;
    EXPECT_EQ(hidden_parts(dir_ / "out"), kept);
    for (const std::string& name : namespaced) {
        EXPECT_GT(read_file(dir_ / "out" / name).size(), 1'000'000u) << name;
        EXPECT_EQ(read_file(dir_ / "out" / (name.substr(0, name.size() - 4) + "_Old.qvf")), "the old target") << name;
    }
}

// The private folders of runs that import Word documents, in the temporary folder.
std::vector<std::string> private_folders(const fs::path& temporary) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("quorvelix-batch-")) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Waits until the run imports a Word document: a private folder of the temporary folder that was not there before,
// holding a document's folder. Answers its name, empty when the run ended first.
std::string importing(background_run& run, const fs::path& temporary) {
    const std::vector<std::string> before = private_folders(temporary);
    while (run.running()) {
        for (const std::string& name : private_folders(temporary)) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            std::error_code ec;
            for (fs::directory_iterator it(temporary / name, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->path().filename().string().starts_with("word-")) return name;
            }
        }
        ::usleep(1000);
    }
    return {};
}

// A run that converts Word documents imports them in a private folder of the temporary folder; each run killed there
// (kill -9) left that folder behind with the equations' files, and no later run removed it. The next run that imports
// one removes what killed runs left; a live run's folder stays, and so do a folder named as a dead run's of another
// machine or namespace, of another user (a shared temporary folder), a link named so, and one in the older form that
// says no owner.
TEST_F(QuorvelixConvertBatch, TheNextWordRunRemovesThePrivateFolderAKilledRunLeft) {
    const fs::path temporary = dir_ / "tmp";
    fs::create_directories(temporary);
    fs::permissions(temporary, fs::perms::all | fs::perms::sticky_bit);
    const char* was = std::getenv("TMPDIR");
    struct restore {
        std::string value;
        bool set;
        ~restore() {
            if (set) {
                ::setenv("TMPDIR", value.c_str(), 1);
            } else {
                ::unsetenv("TMPDIR");
            }
        }
    } restored{was != nullptr ? was : "", was != nullptr};
    ::setenv("TMPDIR", temporary.c_str(), 1);
    fs::create_directories(dir_ / "in" / "word");
    for (int i = 0; i < 8; ++i)
        fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "word" / "latex4.docx",
                      dir_ / "in" / "word" / ("paper" + std::to_string(i) + ".docx"));
    for (const char* folder : {"killed", "live", "next"}) fs::create_directories(dir_ / "out" / folder);

    const std::string dead = qv::test::owner_tag(::getpid(), 1);  // this id, another start: a run that ended
    const std::string other_machine =
        "quorvelix-batch-" + qv::test::owner_tag(::getpid(), 1, qv::test::another_owner_place()) + "Ab12Cd";
    const std::string other_user = "quorvelix-batch-" + dead + "Ef34Gh";
    const std::string link = "quorvelix-batch-" + dead + "Ij56Kl";
    const std::string older = "quorvelix-batch-Mn78Op";
    std::vector<std::string> kept = {other_machine, link, older};
    for (const std::string& name : {other_machine, older}) {
        fs::create_directories(temporary / name / "word-Qr90St");
        write_file(temporary / name / "word-Qr90St" / "paper_1.tmp", "an equation");
    }
    fs::create_directories(dir_ / "linked");
    write_file(dir_ / "linked" / "notes.txt", "the user's");
    fs::create_directory_symlink(dir_ / "linked", temporary / link);
    if (::geteuid() == 0) {
        fs::create_directories(temporary / other_user / "word-Uv12Wx");
        write_file(temporary / other_user / "word-Uv12Wx" / "paper_1.tmp", "another user's equation");
        for (const fs::path& path : {temporary / other_user, temporary / other_user / "word-Uv12Wx",
                                     temporary / other_user / "word-Uv12Wx" / "paper_1.tmp"})
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
        kept.push_back(other_user);
    }
    std::sort(kept.begin(), kept.end());

    std::string killed_folder;
    {
        background_run killed(dir_, home_, {"convert-batch", "in/word", "-o", "out/killed", "--no-log", "-j", "2"});
        killed_folder = importing(killed, temporary);
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish().status, -1);
    }
    ASSERT_FALSE(killed_folder.empty()) << "the run ended before it imported a document";
    ASSERT_TRUE(fs::is_directory(temporary / killed_folder));
    background_run live(dir_, home_, {"convert-batch", "in/word", "-o", "out/live", "--no-log", "-j", "2"});
    const std::string live_folder = importing(live, temporary);
    ASSERT_FALSE(live_folder.empty()) << "the run ended before it imported a document";
    live.stop();

    const qv::test::tool_outcome next = run({"convert-batch", "in/word/paper0.docx", "-o", "out/next", "--no-log"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(temporary / killed_folder)) << killed_folder;
    std::vector<std::string> left = kept;
    left.push_back(live_folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(private_folders(temporary), left);
    EXPECT_EQ(read_file(dir_ / "linked" / "notes.txt"), "the user's");
    EXPECT_EQ(read_file(temporary / older / "word-Qr90St" / "paper_1.tmp"), "an equation");

    live.go_on();
    const qv::test::tool_outcome finished = live.finish();
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "8 of 8 files converted\n");
    EXPECT_EQ(private_folders(temporary), kept);
}

}  // namespace
