// The "convert" job: a .qvf file written as a LaTeX document, to stdout or to a file that is replaced only
// when the conversion succeeded.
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

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class QuorvelixConvert : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_tool_convert_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), QV_TOOL_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out_path = dir_ / "stdout.txt";
        const fs::path err_path = dir_ / "stderr.txt";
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
        return o;
    }

    fs::path example(const char* name) const { return fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name; }

    fs::path dir_;
};

TEST_F(QuorvelixConvert, WritesALatexDocument) {
    const outcome to_stdout = run({"convert", example("quadratic.qvf").string(), "--to", "latex"});
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.out.rfind("\\documentclass[12pt]{article}\n\\usepackage{amsmath}\n", 0), 0u) << to_stdout.out;
    EXPECT_NE(to_stdout.out.find("\\begin{document}\n\\[\n"), std::string::npos);
    EXPECT_NE(to_stdout.out.find("\\]\n\\end{document}\n"), std::string::npos);

    const fs::path out = dir_ / "quadratic.tex";
    const outcome to_file = run({"convert", example("quadratic.qvf").string(), "--to", "latex", "-o", out.string()});
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(read_file(out), to_stdout.out);
    EXPECT_FALSE(fs::exists(dir_ / "quadratic.tex.tmp"));
}

TEST_F(QuorvelixConvert, FailureLeavesTheOldOutput) {
    const fs::path bad = dir_ / "bad.qvf";
    std::ofstream(bad, std::ios::binary) << "\\INFORMATION{\\CREATOR(Quorvelix Pro Lin v7.74)}\\SETTING{}\\CONTENT{}";
    const fs::path out = dir_ / "out.tex";
    std::ofstream(out, std::ios::binary) << "old";
    const outcome o = run({"convert", bad.string(), "--to", "latex", "-o", out.string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("The qvf version is not supported"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("CMlQvfLtx::ReadQvf"), std::string::npos) << o.err;
    EXPECT_EQ(read_file(out), "old");
    EXPECT_FALSE(fs::exists(dir_ / "out.tex.tmp"));
}

TEST_F(QuorvelixConvert, WarningsAndArguments) {
    // The spaces example holds a command the writer passes over: it converts, and says so.
    const outcome o = run({"convert", example("spaces.qvf").string(), "--to", "latex"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("\\HF : The QVF command is not supported. Ignored."), std::string::npos) << o.err;

    EXPECT_EQ(run({"convert", example("spaces.qvf").string(), "--to", "troff"}).status, 2);
    EXPECT_EQ(run({"convert", example("spaces.qvf").string(), "latex"}).status, 2);
    EXPECT_EQ(run({"convert", (dir_ / "missing.qvf").string(), "--to", "latex"}).status, 1);
}

}  // namespace
