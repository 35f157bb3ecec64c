// The program's Plain TeX through the command line as people use it: what the reader makes is written again
// whole, every example becomes a standalone document that plain `tex` (TeX Live) typesets and that reads back,
// and what the writer cannot carry is listed with status 3.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/external_program.h"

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
    const std::string tex = qv::test::find_program("tex");
    if (tex.empty()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true")
            FAIL() << "tex is missing (Debian package texlive-binaries, see scripts/packages.txt)";
        GTEST_SKIP() << "tex is not installed (Debian package texlive-binaries)";
    }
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

}  // namespace
