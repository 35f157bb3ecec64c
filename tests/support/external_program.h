// Programs nobody here wrote, which the tests hand our outputs to (Ghostscript, qpdf, rsvg-convert, pdflatex,
// Pillow, ...): found on PATH and run as a child with its output kept.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {

// The program's path on PATH; empty when there is none.
std::string find_program(const std::string& name);

struct program_result {
    bool ran = false;  // started and ended by itself
    int status = -1;   // its exit status
    std::string out;   // what it wrote to standard output and standard error
};

struct program_setting {
    std::string input = "/dev/null";  // the file read as standard input
    std::string folder;               // the folder it runs in; empty: ours
};

// Runs argv (argv[0] a path) and waits for it.
program_result run_program(std::vector<std::string> argv, const program_setting& setting = {});

// The children of this process that run `program` now (those that ended, reaped or not, are not).
std::vector<int> running_children(const std::string& program);
// Kills every child of this process that runs `program`, and waits for each: a test that started
// programs which outlive their work (an editor the plug-in starts stays open) leaves none behind.
void stop_children(const std::string& program);

}  // namespace qv::test

// In a test body: the program's path as `variable`, or the reason it is missing: a failure in CI (scripts/setup
// installs it), a skip elsewhere.
#define QV_REQUIRE_PROGRAM(variable, name, package)                                              \
    const std::string variable = qv::test::find_program(name);                                   \
    if (variable.empty()) {                                                                      \
        const char* ci = std::getenv("CI");                                                      \
        if (ci != nullptr && std::string(ci) == "true")                                          \
            FAIL() << name " is missing (Debian package " package ", see scripts/packages.txt)"; \
        GTEST_SKIP() << name " is not installed (Debian package " package ")";                   \
    }
