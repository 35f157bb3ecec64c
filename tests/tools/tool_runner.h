// The command-line program run as a child process, as a user runs it: standard input from a file or a
// pipe, standard output to a file or a pipe, standard error to a file; optionally as another user.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// QVF text without the lines that name the moment it was written and the document it came from.
inline std::string without_title_and_date(const std::string& qvf) {
    std::string out;
    std::size_t start = 0;
    while (start < qvf.size()) {
        std::size_t end = qvf.find('\r', start);
        end = end == std::string::npos ? qvf.size() : end + 1;
        const std::string_view line(qvf.data() + start, end - start);
        if (!line.starts_with("\\TITLE(") && !line.starts_with("\\DATE(")) out.append(line);
        start = end;
    }
    return out;
}

inline fs::path example_file(const char* name) { return fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / name; }

struct tool_run {
    // Bytes on standard input (empty: /dev/null unless input_pipe).
    std::string input;
    // Standard input is a pipe rather than a file.
    bool input_pipe = false;
    // Standard output is a pipe rather than a file.
    bool output_pipe = false;
    // Runs as this user and group when the test runs as root (0: as the test).
    uid_t user = 0;
};

// The status of a child that could not start the program.
inline constexpr int k_exec_failed = 95;

struct tool_outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program in `dir` (its working folder) with the arguments; its settings and user data live in
// `home`, so that neither the machine's user nor an earlier test changes what it does.
inline tool_outcome run_tool(const fs::path& dir, const fs::path& home, std::vector<std::string> args,
                             const tool_run& how = {}) {
    args.insert(args.begin(), QV_TOOL_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path in_path = dir / ".stdin";
    const fs::path out_path = dir / ".stdout";
    const fs::path err_path = dir / ".stderr";
    write_file(in_path, how.input);
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    if ((how.input_pipe && pipe(in_pipe) != 0) || (how.output_pipe && pipe(out_pipe) != 0)) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (how.input_pipe) {
            dup2(in_pipe[0], STDIN_FILENO);
            close(in_pipe[0]);
            close(in_pipe[1]);
        } else if (std::freopen(in_path.c_str(), "r", stdin) == nullptr) {
            _exit(90);
        }
        if (how.output_pipe) {
            dup2(out_pipe[1], STDOUT_FILENO);
            close(out_pipe[0]);
            close(out_pipe[1]);
        } else if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) {
            _exit(91);
        }
        if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) _exit(92);
        if (chdir(dir.c_str()) != 0) _exit(93);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        if (how.user != 0 && geteuid() == 0 && (setgid(how.user) != 0 || setuid(how.user) != 0)) _exit(94);
        execv(argv[0], argv.data());
        _exit(k_exec_failed);
    }
    tool_outcome o;
    if (how.input_pipe) {
        close(in_pipe[0]);
        std::size_t done = 0;
        while (done < how.input.size()) {
            const ssize_t n = write(in_pipe[1], how.input.data() + done, how.input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(in_pipe[1]);
    }
    if (how.output_pipe) {
        close(out_pipe[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;)
            o.out.append(buffer, static_cast<std::size_t>(n));
        close(out_pipe[0]);
    }
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    if (!how.output_pipe) o.out = read_file(out_path);
    o.err = read_file(err_path);
    fs::remove(in_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return o;
}

// Runs the program once for each argument list, several at once, each in `dir` with its own standard output and
// error; answers the runs' outcomes in order.
inline std::vector<tool_outcome> run_tools(const fs::path& dir, const fs::path& home,
                                           const std::vector<std::vector<std::string>>& runs) {
    constexpr std::size_t k_at_once = 8;
    std::vector<tool_outcome> outcomes(runs.size());
    std::vector<std::pair<pid_t, std::size_t>> running;
    const auto output = [&](std::size_t k, const char* stream) {
        return dir / (".run" + std::to_string(k) + "." + stream);
    };
    const auto reap = [&]() {
        int wstatus = 0;
        const pid_t pid = waitpid(-1, &wstatus, 0);
        const auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.first == pid; });
        if (it == running.end()) return;
        const std::size_t k = it->second;
        running.erase(it);
        outcomes[k].status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        outcomes[k].out = read_file(output(k, "out"));
        outcomes[k].err = read_file(output(k, "err"));
        fs::remove(output(k, "out"));
        fs::remove(output(k, "err"));
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        while (running.size() >= k_at_once) reap();
        std::vector<std::string> args = runs[k];
        args.insert(args.begin(), QV_TOOL_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = output(k, "out").string();
        const std::string err = output(k, "err").string();
        // A child reopening its standard output would write what this process had not written yet.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen(out.c_str(), "w", stdout) == nullptr ||
                std::freopen(err.c_str(), "w", stderr) == nullptr || chdir(dir.c_str()) != 0)
                _exit(90);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            execv(argv[0], argv.data());
            _exit(k_exec_failed);
        }
        if (pid > 0) running.emplace_back(pid, k);
    }
    while (!running.empty()) reap();
    return outcomes;
}

// A folder of the test's own, removed again; the program runs in it.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("qv_tool_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        home_ = dir_.string() + "-home";
        for (const fs::path& folder : {dir_, home_}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
            // Another user the program may run as (tool_run::user) works here too.
            fs::permissions(folder, fs::perms::all);
        }
    }
    void TearDown() override {
        fs::remove_all(dir_);
        fs::remove_all(home_);
    }

    tool_outcome run(std::vector<std::string> args, const tool_run& how = {}) {
        return run_tool(dir_, home_, std::move(args), how);
    }
    // The names in the folder, but for the runner's own files.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path home_;
};

}  // namespace qv::test
