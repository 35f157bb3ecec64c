#pragma once
// The commands of the command-line program: what each takes (operands and options), how a command
// line is read against that, and the help that describes it. Each command lives in its own file
// pair and describes itself with one tool_command; quorvelix.cpp lists them.

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

// Exit statuses of every command (the README lists them).
inline constexpr int k_status_done = 0;
// The job failed; no output was written (an old output file is left as it was).
inline constexpr int k_status_failed = 1;
// The command line was wrong (unknown command or option, missing or extra operands, bad value).
inline constexpr int k_status_usage = 2;
// The output was written, but it lacks content that the notation or the writer could not carry;
// what is missing is listed on standard error.
inline constexpr int k_status_lossy = 3;

struct tool_option {
    // "--output"; a value is given as "--output=FILE" or "--output FILE".
    const char* name;
    // 'o' for "-o FILE" and "-oFILE"; 0 for none.
    char letter;
    // Name of the value in the help ("FILE"); null for an option without a value.
    const char* value;
    const char* help;
};

// The output option of every command that writes.
inline constexpr tool_option k_output_option = {"--output", 'o', "FILE", "write to FILE (\"-\": standard output)"};

// A command line read against its command.
struct tool_args {
    std::vector<std::string> operands;
    // By option name ("--output"); an option without a value maps to "".
    std::map<std::string, std::string> options;

    bool has(const char* option) const { return options.count(option) != 0; }
    // The option's value, or null when it was not given.
    const std::string* value(const char* option) const;
};

struct tool_command {
    const char* name;
    // The operands as the usage line shows them ("FILE.qvf [OUT.png]").
    const char* operands;
    int min_operands;
    int max_operands;
    std::span<const tool_option> options;
    // One line for the program's help.
    const char* summary;
    // Further lines for the command's own help (may be null).
    const char* details;
    int (*run)(const tool_args& args);
};

// Reads the arguments after the command name: options in any order among the operands, "--name=value",
// "--name value", "-o value" and "-ovalue"; "--" ends the options; "-" alone is an operand (standard
// input or output). On a mistake prints it and answers false.
bool parse_tool_args(const tool_command& command, int argc, char** argv, tool_args& args);

// "quorvelix: " and the message, on standard error.
void tool_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The command's usage line, options and details.
void print_command_help(const tool_command& command, std::FILE* out);
// The program's usage: every command's usage line and summary, the common options and the exit statuses.
void print_program_help(std::span<const tool_command* const> commands, std::FILE* out);
