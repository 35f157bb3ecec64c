// The "convert" job in every notation it writes: an example written as MathML, AsciiMath, Mathematica input and
// spoken text, each ending with a line break, and an unknown notation refused with the list of those it knows.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using outcome = qv::test::tool_outcome;

outcome run(std::vector<std::string> args) {
    const fs::path dir = fs::temp_directory_path() / ("qv_tool_notations_" + std::to_string(getpid()));
    fs::create_directories(dir);
    outcome o = qv::test::run_tool(dir, dir / "home", std::move(args));
    fs::remove_all(dir);
    return o;
}

std::string example(const char* name) {
    return (fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name).string();
}

TEST(QuorvelixConvertNotations, EachNotationOfAnExample) {
    struct Case {
        const char* notation;
        const char* expected;  // the whole output
        int status;
        const char* lost;  // what stderr lists as left out
    };
    // Mathematica input names the plus-minus sign and writes the root as its function: nothing is lost.
    const Case cases[] = {
        {"asciimath", " x = ( - b +- sqrt( b ^2 - 4 ac ))/(2 a )\n", 0, nullptr},
        {"mathematica", " x = ( - b \\[PlusMinus] Sqrt[b ^2 - 4 ac])/(2 a )\n", 0, nullptr},
        {"speech", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        const outcome o = run({"convert", example("quadratic.qvf"), "--to", c.notation});
        ASSERT_EQ(o.status, c.status) << o.err;
        if (c.lost) {
            EXPECT_NE(o.err.find(c.lost), std::string::npos) << o.err;
        } else {
            EXPECT_EQ(o.err, "");
        }
        ASSERT_FALSE(o.out.empty());
        EXPECT_EQ(o.out.back(), '\n');
        if (c.expected) {
            EXPECT_EQ(o.out, c.expected);
        }
    }
    const outcome spoken = run({"convert", example("quadratic.qvf"), "--to", "speech"});
    EXPECT_NE(spoken.out.find("squareroot"), std::string::npos) << spoken.out;
    EXPECT_NE(spoken.out.find("over 2 a"), std::string::npos) << spoken.out;
    // MathML as the editor exports it to a file: the math element alone, in the default namespace, with the
    // equation's native data as an annotation.
    const outcome mathml = run({"convert", example("quadratic.qvf"), "--to", "mathml"});
    ASSERT_EQ(mathml.status, 0) << mathml.err;
    EXPECT_EQ(mathml.out.rfind("<math display=\"block\" xmlns=\"http://www.w3.org/1998/Math/MathML\">\n", 0), 0u)
        << mathml.out;
    EXPECT_NE(mathml.out.find("<msqrt>"), std::string::npos) << mathml.out;
    EXPECT_NE(mathml.out.find("<annotation encoding=\"Quorvelix\">"), std::string::npos) << mathml.out;
    EXPECT_EQ(mathml.out.substr(mathml.out.size() - 8), "</math>\n");
}

// The program's Plain TeX dialect, written and read back: "$$" display math is the Plain TeX reader's,
// and what it cannot read is refused with its line and column.
TEST(QuorvelixConvertNotations, PlainTexWrittenAndReadBack) {
    const outcome written = run({"convert", example("quadratic.qvf"), "--to", "plaintex"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "$$x={{-b\\pm \\sqrt{b^{2}-4ac}}\\over{2a}}$$\n");

    const fs::path dir = fs::temp_directory_path() / ("qv_tool_plaintex_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto write = [&](const char* name, const std::string& text) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return (dir / name).string();
    };
    const outcome read = run({"convert", write("eq.tex", written.out), "--to", "plaintex"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, written.out);
    const outcome bad = run({"convert", write("bad.tex", "$$\\sqrt[3 x$$"), "--to", "qvf"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot be read as Plain TeX: line 1, column 12: unexpected \"$$\""), std::string::npos)
        << bad.err;
    fs::remove_all(dir);
}

TEST(QuorvelixConvertNotations, AnUnknownNotationNamesTheKnownOnes) {
    const outcome o = run({"convert", example("quadratic.qvf"), "--to", "troff"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("latex, mathml, asciimath, mathematica, speech"), std::string::npos) << o.err;
}

}  // namespace
