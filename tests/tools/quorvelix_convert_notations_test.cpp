// The "convert" job in every notation it writes: an example written as AsciiMath, Mathematica input and spoken
// text, each ending with a line break, and an unknown notation refused with the list of those it knows.
#include <gtest/gtest.h>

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

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

outcome run(std::vector<std::string> args) {
    const fs::path dir = fs::temp_directory_path() / ("qv_tool_notations_" + std::to_string(getpid()));
    fs::create_directories(dir);
    args.insert(args.begin(), QV_TOOL_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out_path = dir / "stdout.txt";
    const fs::path err_path = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) _exit(91);
        if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) _exit(92);
        execv(argv[0], argv.data());
        _exit(93);
    }
    outcome o;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    o.out = read_file(out_path);
    o.err = read_file(err_path);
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
    };
    const Case cases[] = {
        {"asciimath", " x = ( - b +- sqrt( b ^2 - 4 ac ))/(2 a )\n"},
        {"mathematica", " x = ( - b sqrt( b ^2 - 4 ac ))/(2 a )\n"},
        {"speech", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        const outcome o = run({"convert", example("quadratic.qvf"), "--to", c.notation});
        ASSERT_EQ(o.status, 0) << o.err;
        ASSERT_FALSE(o.out.empty());
        EXPECT_EQ(o.out.back(), '\n');
        if (c.expected) {
            EXPECT_EQ(o.out, c.expected);
        }
    }
    const outcome spoken = run({"convert", example("quadratic.qvf"), "--to", "speech"});
    EXPECT_NE(spoken.out.find("squareroot"), std::string::npos) << spoken.out;
    EXPECT_NE(spoken.out.find("over 2 a"), std::string::npos) << spoken.out;
}

TEST(QuorvelixConvertNotations, AnUnknownNotationNamesTheKnownOnes) {
    const outcome o = run({"convert", example("quadratic.qvf"), "--to", "mathml"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("latex, asciimath, mathematica, speech"), std::string::npos) << o.err;
}

}  // namespace
