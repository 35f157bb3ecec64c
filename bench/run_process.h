// A whole run of a program, as the benchmarks that time the command line against a peer or against doing nothing
// take it: started with posix_spawn, its output thrown away, waited for; the wall time by the steady clock from
// before the start to after the wait, the processor time and the peak resident memory of the child from the kernel's
// count.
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
    long peak_kb = 0;      // the largest resident set of a child (or of one it waited for), in KB
    // Ran and exited with status 0.
    bool succeeded() const { return ran && exit_status == 0; }
};

// Several programs started together and all waited for: the wall time until the last ends, the processor time of
// them all; it succeeded when every one did (the exit status is the first non-zero one).
inline process_run run_processes(const std::vector<std::vector<std::string>>& commands) {
    process_run run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> started;
    bool all_started = true;
    for (const auto& args : commands) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            all_started = false;
            continue;
        }
        started.push_back(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.ran = all_started;
    run.exit_status = 0;
    for (const pid_t pid : started) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) {
            run.ran = false;
            continue;
        }
        if (run.exit_status == 0) run.exit_status = WEXITSTATUS(status);
        run.cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (usage.ru_maxrss > run.peak_kb) run.peak_kb = usage.ru_maxrss;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.ran) run.exit_status = -1;
    return run;
}

inline process_run run_process(const std::vector<std::string>& args) { return run_processes({args}); }

}  // namespace qv::bench
