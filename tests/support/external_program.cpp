/*
 * Finds executables on PATH and runs one as a forked child, keeping its standard output and
 * standard error in a temporary file. It also finds or kills this process's children by reading
 * /proc. run_program blocks until the child ends and then reads the whole log. running_children
 * compares each child's exe link with the program's canonical path, and stop_children kills and
 * reaps each child that matches.
 */
#include "support/external_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace qv::test {

namespace fs = std::filesystem;

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        // Empty PATH entries are skipped, and the first executable found in PATH order wins.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

program_result run_program(std::vector<std::string> all, const program_setting& setting) {
    std::vector<char*> argv;
    // The pointers point into `all`, which is taken by value and outlives the child's execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The output goes to a file rather than a pipe: a child that writes much while we wait cannot block.
    char log_template[] = "/tmp/qv_program_log_XXXXXX";
    // mkstemp fills in the XXXXXX. On failure the result says the program did not run and has no
    // output.
    const int log_fd = ::mkstemp(log_template);
    program_result r;
    if (log_fd < 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exit codes 90, 92 and 93 mark a failed chdir, a failed input open and a failed execv.
        // They come back as an ordinary status with ran true.
        if (!setting.folder.empty() && ::chdir(setting.folder.c_str()) != 0) _exit(90);
        ::dup2(log_fd, 1);
        ::dup2(log_fd, 2);
        if (std::freopen(setting.input.c_str(), "r", stdin) == nullptr) _exit(92);
        ::execv(argv[0], argv.data());
        _exit(93);
    }
    int status = 0;
    // A failed fork or a child ended by a signal leaves ran false, but whatever output was logged
    // is still read.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        r.ran = true;
        r.status = WEXITSTATUS(status);
    }
    ::close(log_fd);
    std::ifstream in(log_template, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log_template);
    return r;
}

std::vector<int> running_children(const std::string& program) {
    std::vector<int> out;
    std::error_code ec;
    // Canonical form lets the path match the resolved /proc exe link.
    const fs::path wanted = fs::weakly_canonical(program, ec);
    if (ec) return out;
    const std::string parent = std::to_string(::getpid());
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The parent is the fourth field of "stat", after the program name in parentheses (which may
        // hold anything, spaces and parentheses included).
        std::ifstream stat_file(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
        const std::size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos) continue;
        std::istringstream fields(stat.substr(after_name + 1));
        std::string state, ppid;
        // Zombie children (state Z) are skipped.
        if (!(fields >> state >> ppid) || ppid != parent || state == "Z") continue;
        // An ended child has no program any more.
        std::error_code link_ec;
        const fs::path runs = fs::read_symlink(entry.path() / "exe", link_ec);
        if (!link_ec && runs == wanted) out.push_back(std::stoi(name));
    }
    return out;
}

// Waiting after each SIGKILL reaps the child, so none is left as a zombie.
void stop_children(const std::string& program) {
    for (const int pid : running_children(program)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace qv::test
