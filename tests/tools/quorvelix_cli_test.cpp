// The command-line program as a user meets it: help and version, mistakes on the command line, options in
// any order, standard input and output, where outputs go (links, pipes, standard output, permissions) and
// what its messages say.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_runner.h"

namespace {

using qv::test::example_file;
using qv::test::read_file;
using qv::test::tool_outcome;
using qv::test::tool_run;
using qv::test::ToolTest;
using qv::test::write_file;
namespace fs = std::filesystem;

const std::string k_png_signature = "\x89PNG\r\n\x1a\n";

bool is_png(const std::string& bytes) { return bytes.rfind(k_png_signature, 0) == 0; }

std::string quadratic() { return example_file("quadratic.qvf").string(); }

class QuorvelixCli : public ToolTest {};

TEST_F(QuorvelixCli, HelpGoesToStandardOutput) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const tool_outcome o = run(args);
        EXPECT_EQ(o.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(o.out.rfind("usage: quorvelix COMMAND", 0), 0u) << o.out;
        for (const char* command : {"pack-check", "qvf-check", "layout", "render", "convert", "open"})
            EXPECT_NE(o.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        EXPECT_NE(o.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(o.err, "");
    }
    // A command's own help lists its options, wherever --help stands.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "--help"}, {"render", "x.qvf", "-h"}, {"help", "render"}}) {
        const tool_outcome o = run(args);
        EXPECT_EQ(o.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(o.out.rfind("usage: quorvelix render FILE.qvf [OUT.png]", 0), 0u) << o.out;
        EXPECT_NE(o.out.find("--zoom=PERCENT"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("-o, --output=FILE"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
    // No command at all is a mistake: the usage goes to standard error, with status 2.
    const tool_outcome nothing = run({});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(nothing.err.rfind("usage: quorvelix COMMAND", 0), 0u) << nothing.err;
    EXPECT_NE(nothing.err.find("\n  export "), std::string::npos) << nothing.err;
    const tool_outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(testing::internal::RE::FullMatch(version.out, "quorvelix [0-9]+\\.[0-9]+\n")) << version.out;
}

TEST_F(QuorvelixCli, CommandLineMistakesSaySoWithStatus2) {
    const std::string file = quadratic();
    struct mistake {
        std::vector<std::string> args;
        const char* says;
    };
    const mistake mistakes[] = {
        {{"rendr", file, "x.png"}, "unknown command \"rendr\""},
        {{"--frob"}, "unknown command \"--frob\""},
        {{"render", file, "x.png", "--zom=2"}, "unknown option --zom"},
        {{"render", file, "x.png", "-z"}, "unknown option -z"},
        {{"render"}, "FILE.qvf [OUT.png] is missing"},
        {{"render", file, "a.png", "b.png"}, "one operand too many: \"b.png\""},
        {{"render", file, "x.png", "--zoom"}, "--zoom needs a value (PERCENT)"},
        {{"render", file, "x.png", "--zoom="}, "--zoom needs a value (PERCENT)"},
        {{"render", file, "x.png", "--zoom=abc"}, "--zoom takes a percentage from 10 to 3200, not \"abc\""},
        {{"render", file, "x.png", "--zoom=5"}, "--zoom takes a percentage from 10 to 3200"},
        {{"render", file, "x.png", "--zoom=100", "--zoom=200"}, "--zoom is given more than once"},
        {{"render", file, "a.png", "-o", "b.png"}, "two outputs given"},
        {{"render", file}, "say where the picture goes"},
        {{"render", file, "x.png", "--help=yes"}, "--help takes no value"},
        {{"convert", file}, "say which notation to write with --to"},
        {{"convert", file, "--to", "klingon"},
         "cannot convert to \"klingon\" (known: latex, mathml, asciimath, mathematica, speech, qvf, plaintex)"},
        {{"qvf-check", file, "-o"}, "--output needs a value (FILE)"},
        {{"open", file, "-o", "out.png"}, "open: cannot write out.png (PNG picture)"},
    };
    for (const mistake& m : mistakes) {
        const tool_outcome o = run(m.args);
        EXPECT_EQ(o.status, 2) << testing::PrintToString(m.args) << "\n" << o.err;
        EXPECT_NE(o.err.find(m.says), std::string::npos) << testing::PrintToString(m.args) << "\n" << o.err;
        EXPECT_EQ(o.out, "") << testing::PrintToString(m.args);
    }
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_F(QuorvelixCli, OptionsInAnyOrder) {
    const std::string file = quadratic();
    const std::vector<std::vector<std::string>> spellings = {
        {"render", file, "a.png", "--zoom", "200"},
        {"render", "--zoom=200", "-o", "b.png", file},
        {"render", "-oc.png", file, "--zoom", "200"},
        {"render", "--output=d.png", "--zoom=200", "--", file},
    };
    for (const auto& args : spellings) {
        const tool_outcome o = run(args);
        EXPECT_EQ(o.status, 0) << testing::PrintToString(args) << o.err;
    }
    const std::string a = read_file(dir_ / "a.png");
    ASSERT_TRUE(is_png(a));
    for (const char* other : {"b.png", "c.png", "d.png"}) EXPECT_EQ(read_file(dir_ / other), a) << other;
    ASSERT_EQ(run({"render", file, "small.png"}).status, 0);
    EXPECT_LT(read_file(dir_ / "small.png").size(), a.size());

    // After "--" a name that starts with a dash is a file.
    fs::copy_file(file, dir_ / "-x.qvf");
    EXPECT_EQ(run({"qvf-check", "--", "-x.qvf"}).status, 0);
}

TEST_F(QuorvelixCli, StandardInputAndOutput) {
    const std::string file = quadratic();
    const std::string text = read_file(file);
    const tool_outcome from_file = run({"layout", file});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    ASSERT_NE(from_file.out, "");
    for (const bool pipe : {false, true}) {
        tool_run how;
        how.input = text;
        how.input_pipe = pipe;
        const tool_outcome o = run({"layout", "-"}, how);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out == from_file.out) << "pipe " << pipe;
    }
    // A picture on standard output comes alone, without the note on its size.
    ASSERT_EQ(run({"render", file, "file.png"}).status, 0);
    for (const bool pipe : {false, true}) {
        for (const auto& args : {std::vector<std::string>{"render", file, "-"}, {"render", "-o", "-", "-"}}) {
            tool_run how;
            how.input = text;
            how.output_pipe = pipe;
            const tool_outcome o = run(args, how);
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.out, read_file(dir_ / "file.png")) << testing::PrintToString(args) << " pipe " << pipe;
        }
    }
    tool_run piped;
    piped.input = text;
    piped.input_pipe = true;
    const tool_outcome latex = run({"convert", "-", "--to", "latex", "-o", "-"}, piped);
    EXPECT_NE(latex.out.find("\\begin{document}"), std::string::npos) << latex.err;
    piped.input.clear();
    const tool_outcome empty = run({"layout", "-"}, piped);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "quorvelix: standard input is empty: it holds no QVF text\n");
}

// A named pipe given as input is read by every command as standard input is, once a program writes to
// it; one that nobody writes to is refused within seconds, not waited on for ever. "open" reads standard
// input too, knowing the type by the content.
TEST_F(QuorvelixCli, EveryCommandReadsANamedPipeAndStandardInputAlike) {
    const std::string text = read_file(quadratic());
    const tool_outcome direct = run({"qvf-check", quadratic()});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"qvf-check", "fifo"}, {"convert", "fifo", "--to", "qvf"}, {"open", "fifo"}}) {
        // The writer comes after the command has started, as in "command fifo & writer > fifo".
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Without a reader the open fails (ENXIO): try again for a while, never hang the test.
            int fd = -1;
            for (int tries = 0; fd < 0 && tries < 200; ++tries) {
                fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (fd < 0) return;
            fcntl(fd, F_SETFL, 0);
            EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fd);
        });
        const tool_outcome o = run(args);
        writer.join();
        EXPECT_EQ(o.status, 0) << testing::PrintToString(args) << o.err;
        EXPECT_NE(o.out.find("\\CONTENT"), std::string::npos) << testing::PrintToString(args);
    }
    for (const bool pipe : {false, true}) {
        tool_run how;
        how.input = text;
        how.input_pipe = pipe;
        const tool_outcome o = run({"open", "-"}, how);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(qv::test::without_title_and_date(o.out), qv::test::without_title_and_date(direct.out));
        EXPECT_NE(o.out.find("\\TITLE(standard input)"), std::string::npos) << o.out.substr(0, 200);
    }
    tool_run tex;
    tex.input = "$\\frac{a}{b}$";
    const tool_outcome latex = run({"open", "-"}, tex);
    EXPECT_EQ(latex.status, 0) << latex.err;
    EXPECT_NE(latex.out.find("\\C(a)"), std::string::npos) << latex.out;
    const tool_outcome empty = run({"open", "-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "quorvelix: standard input is empty: it holds no equation\n");

    const auto started = std::chrono::steady_clock::now();
    const tool_outcome nobody = run({"convert", "fifo", "--to", "latex"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(nobody.status, 1);
    EXPECT_NE(nobody.err.find("cannot read fifo: it is a named pipe and no program wrote to it within"),
              std::string::npos)
        << nobody.err;
}

// Outputs that are not plain new files: the place is written as what it is, and a regular file is
// replaced whole, keeping its permissions, or refused.
TEST_F(QuorvelixCli, WritesThroughLinksPipesAndStandardOutput) {
    const std::string file = quadratic();
    ASSERT_EQ(run({"render", file, "plain.png"}).status, 0);
    const std::string picture = read_file(dir_ / "plain.png");
    ASSERT_TRUE(is_png(picture));

    // A link leads to its file, which gets the picture; the link stays a link.
    fs::create_directory(dir_ / "pictures");
    write_file(dir_ / "pictures" / "real.png", "old");
    fs::create_symlink("pictures/real.png", dir_ / "link.png");
    EXPECT_EQ(run({"render", file, "link.png"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
    EXPECT_EQ(read_file(dir_ / "pictures" / "real.png"), picture);
    // A link to a file not made yet makes it.
    fs::create_symlink("pictures/new.png", dir_ / "dangling.png");
    EXPECT_EQ(run({"render", file, "dangling.png"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.png"));
    EXPECT_EQ(read_file(dir_ / "pictures" / "new.png"), picture);

    // A link to the process's standard output (as /dev/stdout is; one of our own, so that a fault
    // replaces nothing of the machine's) writes to standard output, a file or a pipe, and stays a link.
    fs::create_symlink("/proc/self/fd/1", dir_ / "stdout");
    for (const bool pipe : {false, true}) {
        tool_run how;
        how.output_pipe = pipe;
        const tool_outcome o = run({"render", file, "stdout"}, how);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, picture) << "pipe " << pipe;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "stdout"));

    // A named pipe is written into, not replaced.
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    const tool_outcome o = run({"render", file, "-o", "fifo"});
    // Should the program never have opened the pipe, the reader is let go.
    const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    reader.join();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(received, picture);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A folder is no output.
    const tool_outcome folder = run({"render", file, "pictures"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "quorvelix: cannot write pictures: Is a directory\n");
}

// A named pipe given as output that no program reads from is refused within seconds, as one given as input that no
// program writes to is: the command waited for a reader for ever. A reader that comes after the command started
// gets the output.
TEST_F(QuorvelixCli, ANamedPipeAsOutputIsWaitedOnForAReaderForSecondsOnly) {
    const std::string file = quadratic();
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"export", file, "-o", "fifo", "--to", "svg"},
                                                 {"convert", file, "--to", "latex", "-o", "fifo"}}) {
        // Should the command wait for ever, a reader comes after half a minute and takes what it writes.
        std::atomic<bool> ended{false};
        std::thread rescue([&] {
            for (int i = 0; i < 300 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (ended) return;
            const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            char buffer[4096];
            while (fd >= 0 && !ended) {
                if (read(fd, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd >= 0) close(fd);
        });
        const auto started = std::chrono::steady_clock::now();
        const tool_outcome nobody = run(args);
        const auto took = std::chrono::steady_clock::now() - started;
        ended = true;
        rescue.join();
        EXPECT_LT(took, std::chrono::seconds(30)) << testing::PrintToString(args);
        EXPECT_EQ(nobody.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(nobody.err,
                  "quorvelix: cannot write fifo: it is a named pipe and no program read from it within 5 "
                  "seconds\n");
        EXPECT_TRUE(fs::is_fifo(fifo));
    }

    // The reader comes after the command has started, as in "command -o fifo & reader < fifo".
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        received = read_file(fifo);
    });
    const tool_outcome o = run({"convert", file, "--to", "latex", "-o", "fifo"});
    // Should the command never have opened the pipe, the reader is let go.
    const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    reader.join();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(received, run({"convert", file, "--to", "latex"}).out);
}

// An output that is the file being read, by a link to it, a second name of it or its own name, is refused and the
// file stays as it was: export to a link to its source replaced the source with the picture, with status 0.
TEST_F(QuorvelixCli, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
    const std::string source = read_file(quadratic());
    write_file(dir_ / "source.qvf", source);
    fs::create_symlink("source.qvf", dir_ / "link.svg");
    fs::create_symlink("source.qvf", dir_ / "link.tex");
    fs::create_symlink("source.qvf", dir_ / "link.qvf");
    fs::create_symlink("source.qvf", dir_ / "link.png");
    fs::create_hard_link(dir_ / "source.qvf", dir_ / "second.pdf");
    const struct {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"export", "source.qvf", "link.svg"}, "link.svg"},
        {{"export", "source.qvf", "second.pdf"}, "second.pdf"},
        {{"export", "source.qvf", "-o", "source.qvf", "--to", "eps"}, "source.qvf"},
        {{"convert", "source.qvf", "--to", "latex", "-o", "link.tex"}, "link.tex"},
        {{"open", "source.qvf", "-o", "link.qvf"}, "link.qvf"},
        {{"qvf-check", "source.qvf", "-o", "link.qvf"}, "link.qvf"},
        {{"render", "source.qvf", "link.png"}, "link.png"},
    };
    for (const auto& c : cases) {
        const tool_outcome o = run(c.args);
        EXPECT_EQ(o.status, 1) << testing::PrintToString(c.args) << o.err;
        const std::string said =
            std::string(c.output) == "source.qvf"
                ? "quorvelix: cannot write source.qvf: it is the file being read\n"
                : "quorvelix: cannot write " + std::string(c.output) + ": it is source.qvf, the file being read\n";
        EXPECT_EQ(o.err, said) << testing::PrintToString(c.args);
        EXPECT_EQ(read_file(dir_ / "source.qvf"), source) << testing::PrintToString(c.args);
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.svg"));
    // Another output than the input is written.
    EXPECT_EQ(run({"export", "source.qvf", "other.svg"}).status, 0);
}

TEST_F(QuorvelixCli, KeepsPermissionsAndRefusesFilesTheUserMayNotWrite) {
    const std::string file = quadratic();
    // A replaced file keeps its mode; a new one gets what the umask allows.
    write_file(dir_ / "kept.png", "old");
    fs::permissions(dir_ / "kept.png", fs::perms(0640));
    ASSERT_EQ(run({"render", file, "kept.png"}).status, 0);
    EXPECT_TRUE(is_png(read_file(dir_ / "kept.png")));
    EXPECT_EQ(fs::status(dir_ / "kept.png").permissions(), fs::perms(0640));
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(run({"render", file, "new.png"}).status, 0);
    EXPECT_EQ(fs::status(dir_ / "new.png").permissions(), fs::perms(0666 & ~mask));

    // A file the user may not write is refused and left alone, though the folder would let a rename
    // replace it. Root may write anything, so the program then runs as "nobody".
    const uid_t nobody = 65534;
    fs::copy_file(file, dir_ / "input.qvf");
    fs::permissions(dir_ / "input.qvf", fs::perms(0644));
    write_file(dir_ / "locked.png", "old");
    fs::permissions(dir_ / "locked.png", fs::perms(0444));
    tool_run as_nobody;
    as_nobody.user = nobody;
    const tool_outcome o = run({"render", "input.qvf", "locked.png"}, as_nobody);
    if (o.status == qv::test::k_exec_failed) GTEST_SKIP() << "the program cannot be run as nobody from where it lies";
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "quorvelix: cannot write locked.png: Permission denied\n");
    EXPECT_EQ(read_file(dir_ / "locked.png"), "old");
    EXPECT_EQ(listing(), (std::vector<std::string>{"input.qvf", "kept.png", "locked.png", "new.png"}));
}

TEST_F(QuorvelixCli, FormatFromTheExtension) {
    const std::string file = quadratic();
    struct output {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const output outputs[] = {
        {{"render", file, "out.svg"},
         2,
         "render: cannot write out.svg (SVG picture): render writes .png (PNG picture)"},
        {{"render", file, "out.txt"}, 2, "render: cannot write out.txt (an unknown extension)"},
        {{"qvf-check", file, "-o", "out.png"}, 2, "qvf-check: cannot write out.png (PNG picture)"},
        {{"layout", file, "-o", "out.tex"}, 2, "layout: cannot write out.tex (LaTeX)"},
        {{"convert", file, "--to", "latex", "-o", "out.qvf"}, 2, "convert: cannot write out.qvf (QVF equation)"},
        {{"render", file, "OUT.PNG"}, 0, ""},
        {{"render", file, "picture"}, 0, ""},
        {{"qvf-check", file, "-o", "copy.qvf"}, 0, ""},
        {{"layout", file, "-o", "boxes.txt"}, 0, ""},
    };
    for (const output& o : outputs) {
        const tool_outcome result = run(o.args);
        EXPECT_EQ(result.status, o.status) << testing::PrintToString(o.args) << result.err;
        EXPECT_NE(result.err.find(o.says), std::string::npos) << result.err;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"OUT.PNG", "boxes.txt", "copy.qvf", "picture"}));
    EXPECT_TRUE(is_png(read_file(dir_ / "picture")));
    // The notation may come from the output's extension alone.
    EXPECT_EQ(run({"convert", example_file("subscripts.qvf").string(), "-o", "out.tex"}).status, 0);
    EXPECT_NE(read_file(dir_ / "out.tex").find("\\documentclass"), std::string::npos);
}

TEST_F(QuorvelixCli, MessagesSayWhatIsWrongAndWhere) {
    write_file(dir_ / "empty.qvf", "");
    write_file(dir_ / "binary.qvf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write_file(dir_ / "letter.qvf", "Dear reader,\nthis is no equation.\n");
    // QVF lines end with CR; the third argument of the style line is no number.
    write_file(dir_ / "malformed.qvf", "\\INFORMATION{}\r\\SETTING{\\st(1,Times,x)}\r\\CONTENT{\\B{\\C(ab)}}\r");
    write_file(dir_ / "cut.qvf", "\\INFORMATION{}\n\\SETTING{}\n\\CONTENT{\\B{\\C(a");
    // A character no item could write back is refused, named.
    write_file(dir_ / "undefined.qvf", "\\INFORMATION{}\n\\SETTING{}\n\\CONTENT{\\B{\\C(a\x90)}}");
    fs::create_directory(dir_ / "folder.qvf");
    struct expectation {
        const char* file;
        const char* says;
    };
    const expectation expectations[] = {
        {"missing.qvf", "quorvelix: cannot read missing.qvf: No such file or directory\n"},
        {"folder.qvf", "quorvelix: cannot read folder.qvf: Is a directory\n"},
        {"empty.qvf", "quorvelix: empty.qvf is empty: it holds no QVF text\n"},
        {"binary.qvf", "quorvelix: binary.qvf is not QVF text (it holds binary data)\n"},
        {"letter.qvf", "quorvelix: letter.qvf is not QVF text (it has no \\INFORMATION header)\n"},
        {"malformed.qvf", "quorvelix: malformed.qvf:2:23: malformed QVF text\n"},
        {"cut.qvf", "quorvelix: cut.qvf:3:17: the QVF text ends too early\n"},
        {"undefined.qvf",
         "quorvelix: undefined.qvf:3:17: malformed QVF text: the character 0x90 in a \\C item names no character: "
         "the Windows-1252 code page leaves it undefined\n"},
    };
    for (const expectation& e : expectations) {
        for (const auto& args : {std::vector<std::string>{"layout", e.file},
                                 {"render", e.file, "out.png"},
                                 {"qvf-check", e.file},
                                 {"convert", e.file, "--to", "latex", "-o", "out.tex"}}) {
            const tool_outcome o = run(args);
            EXPECT_EQ(o.status, 1) << testing::PrintToString(args);
            EXPECT_EQ(o.err, e.says) << testing::PrintToString(args);
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    EXPECT_FALSE(fs::exists(dir_ / "out.tex"));

    // Converters that fail without a code of their own say what was wrong, not "No error".
    write_file(dir_ / "empty.mml", "<math><mrow></mrow></math>");
    const tool_outcome nothing = run({"convert", "empty.mml", "--to", "latex"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err,
              "quorvelix: empty.mml cannot be read as MathML: the formula holds nothing that could be converted\n");
    // A file beyond what opening reads says so, not that its format is wrong.
    const fs::path big = dir_ / "big.qvf";
    { std::ofstream(big) << "\\INFORMATION{}"; }
    fs::resize_file(big, (64u << 20) + 1);
    const tool_outcome large = run({"open", "big.qvf"});
    EXPECT_EQ(large.status, 1);
    EXPECT_NE(large.err.find("It holds 67108865 bytes, more than the 64 MB this program reads."), std::string::npos)
        << large.err;
    EXPECT_EQ(large.err.find("incorrect"), std::string::npos) << large.err;
}

// One character no table of ours places no longer refuses a whole MathML formula: it goes out as itself
// (exit 0); one that cannot (beyond 16 bits) becomes "?", named, with the status of a loss.
TEST_F(QuorvelixCli, ACharacterWithoutATableEntryKeepsItsFormula) {
    write_file(dir_ / "slash.mml",
               "<math><mn>1</mn><mo>\u2044</mo><mn>2</mn><mover><mi>x</mi><mo>\u203E</mo></mover></math>");
    const tool_outcome qvf = run({"convert", "slash.mml", "--to", "qvf"});
    EXPECT_EQ(qvf.status, 0) << qvf.err;
    EXPECT_EQ(qvf.err, "");
    // U+2044 and U+203E as the double-byte characters of their codes.
    EXPECT_NE(qvf.out.find("](\x20\x44)"), std::string::npos) << qvf.out;
    EXPECT_NE(qvf.out.find("](\x20\x3E)"), std::string::npos) << qvf.out;
    // The other notations take the formula in as well; what their tables lack is theirs to report.
    for (const char* to : {"latex", "mathml"}) {
        const tool_outcome o = run({"convert", "slash.mml", "--to", to});
        EXPECT_NE(o.status, 1) << to << ": " << o.err;
        EXPECT_EQ(o.err.find("cannot be taken in"), std::string::npos) << to << ": " << o.err;
    }
    write_file(dir_ / "face.mml", "<math><mi>x</mi><mo>=</mo><mi>\U0001F600</mi></math>");
    const tool_outcome face = run({"convert", "face.mml", "--to", "qvf"});
    EXPECT_EQ(face.status, 3) << face.err;
    EXPECT_NE(face.err.find("A character was replaced by '?': U+1F600 \U0001F600\n"), std::string::npos) << face.err;
    EXPECT_EQ(face.err.find("times)"), std::string::npos) << "one character counted once: " << face.err;

    // QVF text whose items name no character: each "?" is listed, and the job ends with the status of a loss.
    write_file(dir_ / "numbers.qvf", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)\\u(8000,233,0)\\S(9999)}}");
    for (const auto& args : {std::vector<std::string>{"qvf-check", "numbers.qvf"},
                             {"layout", "numbers.qvf"},
                             {"render", "numbers.qvf", "numbers.png"}}) {
        const tool_outcome o = run(args);
        EXPECT_EQ(o.status, 3) << testing::PrintToString(args) << o.err;
        EXPECT_NE(o.err.find("numbers.qvf: the equation read lacks what the reader could not keep:\n"
                             "  \\u(8000) (no character has this number) became \"?\"\n"
                             "  \\u(0) (a character the program that wrote it could not write) became \"?\"\n"
                             "  \\S(9999) (no symbol has this number) became \"?\"\n"),
                  std::string::npos)
            << testing::PrintToString(args) << o.err;
    }
}

}  // namespace
