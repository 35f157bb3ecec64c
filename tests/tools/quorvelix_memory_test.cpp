// The command-line program under a memory limit: a file whose equation needs more memory than the
// process may have ends each job with a message and status 1, never with an abort.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/address_sanitizer.h"

namespace {

namespace fs = std::filesystem;

// Address space the program may have: ample to start (its shared libraries, the XML parser's among
// them, take some 70 MB) and to render a small equation, far short of the some 400 MB the nodes of
// the file below need (a node costs some 400 bytes).
constexpr rlim_t k_address_space = rlim_t{112} << 20;
constexpr std::size_t k_characters = 1000000;

struct outcome {
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::string err;
};

outcome run_limited(const std::vector<std::string>& args, const fs::path& err_path) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{k_address_space, k_address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(90);
        if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) _exit(91);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(92);
        execv(argv[0], argv.data());
        _exit(93);
    }
    outcome o;
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return o;
    o.exited = WIFEXITED(wstatus);
    o.status = o.exited ? WEXITSTATUS(wstatus) : -1;
    o.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    std::ifstream in(err_path);
    o.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return o;
}

class QuorvelixMemory : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_tool_memory_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        big_ = dir_ / "big.qvf";
        std::ofstream out(big_, std::ios::binary);
        out << "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(" << std::string(k_characters, 'x') << ")}}";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path big_;
};

TEST_F(QuorvelixMemory, EveryJobThatRunsOutOfMemoryFailsWithAMessage) {
    if (qv::test::k_address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow at start: a program "
                        "built with it cannot run under an address-space limit";
    const std::vector<std::vector<std::string>> jobs = {
        {QV_TOOL_PATH, "qvf-check", big_.string(), "-o", (dir_ / "out.qvf").string()},
        {QV_TOOL_PATH, "layout", big_.string()},
        {QV_TOOL_PATH, "render", big_.string(), (dir_ / "out.png").string()},
    };
    for (const auto& job : jobs) {
        const outcome o = run_limited(job, dir_ / "err.txt");
        EXPECT_TRUE(o.exited) << job[1] << ": ended by signal " << o.signal;
        EXPECT_EQ(o.status, 1) << job[1] << ": " << o.err;
        EXPECT_NE(o.err.find("out of memory"), std::string::npos) << job[1] << ": " << o.err;
        // Nothing half-written is left in place of an output.
        EXPECT_FALSE(fs::exists(dir_ / "out.qvf")) << job[1];
        EXPECT_FALSE(fs::exists(dir_ / "out.png")) << job[1];
    }
}

}  // namespace
