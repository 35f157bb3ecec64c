// A whole run of a program, as the benchmarks that time the command line against a peer or against doing nothing
// take it: started with posix_spawn, its output thrown away, waited for; the wall time by the steady clock from
// before the start to after the wait, the processor time of the child from the kernel's count.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace qv::bench {

struct process_run {
    bool ran = false;      // started, and ended by exiting (not by a signal)
    int exit_status = -1;  // its exit status when it ran
    double wall = 0;       // seconds
    double cpu = 0;        // user and system seconds of the child
    // Ran and exited with status 0.
    bool succeeded() const { return ran && exit_status == 0; }
};

inline process_run run_process(const std::vector<std::string>& args) {
    process_run run;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ran = WIFEXITED(status);
    run.exit_status = run.ran ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace qv::bench
