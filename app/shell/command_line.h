// The editor's command line: which run mode a start asks for, the plug-in's port and the file to
// open. Switches are whole arguments (the host switch may carry its port after a separator), found
// wherever they stand: a file path that merely contains "/reg" or "-Indesign" selects nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

inline constexpr std::string_view k_host_switch = "-Indesign";
inline constexpr std::string_view k_registration_switch = "/reg";
// The ports the page-layout plug-in listens on.
inline constexpr int k_host_port_first = 10025;
inline constexpr int k_host_port_last = 10124;

enum class run_mode {
    normal,
    embedded,      // started by a container for an embedded object
    host,          // the plug-in's editor (or a hand-over to the one that runs)
    registration,  // registers the file types and ends
};

struct command_line {
    run_mode mode = run_mode::normal;
    int port = 0;      // host mode: the plug-in's port
    std::string file;  // the document to open (normal mode); empty for a new one
    // Every document named (normal mode), `file` first: each opens in its own window.
    std::vector<std::string> files;
    std::string error;  // why the command line is refused; empty when it is not
    bool ok() const { return error.empty(); }
};

// The whole command-line text: the arguments after the program's name, joined with blanks.
std::string command_line_text(const std::vector<std::string>& args);

// Reads the port that follows the host switch: one separator (':', '=' or a blank) and decimal
// digits up to the end of the argument. False unless those digits give a port of the plug-in's range.
bool parse_host_port(std::string_view text, int& port);

// What a start asks for. An argument beginning with the host switch selects host mode; "/reg"
// (case-sensitive) registration; the container's switches ("-Embedding", "/Embedding",
// "-Automation", "/Automation") embedded mode; else normal mode with every argument that is no
// switch as a file to open, the first of them as `file`. A host switch without a port of the range is refused with a
// message.
command_line parse_command_line(const std::vector<std::string>& args);

}  // namespace qv::app
