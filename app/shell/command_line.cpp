/*
 * Turns the argument list into a command_line. The modes are checked in a fixed priority: host,
 * then registration, then the container's switches. The first match returns at once, and files are
 * collected only when none matches. For host mode, command_line_text joins the switch's argument
 * with the next one and parse_host_port scans that text.
 */
#include "app/shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qv::app {

namespace {

// Matched whole and case-sensitively, so "/embedding" in lower case is taken as a file to open.
constexpr std::array<std::string_view, 4> k_embedding_switches = {"-Embedding", "/Embedding", "-Automation",
                                                                  "/Automation"};

bool is_embedding_switch(std::string_view arg) {
    for (auto s : k_embedding_switches) {
        if (arg == s) return true;
    }
    return false;
}

// Options begin with '-'; a '/' begins an absolute path as often as a switch, so only the known
// slash switches count.
bool is_switch(std::string_view arg) {
    return (!arg.empty() && arg[0] == '-') || arg == k_registration_switch || is_embedding_switch(arg);
}

// A prefix test: "-Indesign" and "-Indesign:10030" both select host mode, "-indesign" does not.
bool is_host_switch(std::string_view arg) { return arg.substr(0, k_host_switch.size()) == k_host_switch; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string command_line_text(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    return text;
}

bool parse_host_port(std::string_view text, int& port) {
    port = 0;
    const std::size_t at = text.find(k_host_switch);
    if (at == std::string_view::npos) return false;
    std::size_t pos = at + k_host_switch.size();
    if (pos >= text.size()) return false;
    const char separator = text[pos];
    if (separator != ':' && separator != '=' && separator != ' ') return false;
    ++pos;
    // At most six digits: enough to see that a longer number is out of range, never an overflow.
    long value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && is_digit(text[pos])) {
        // Example: "-Indesign 10030" gives separator ' ', five digits and port 10030.
        // "-Indesign:1234567" fails at its seventh digit.
        if (++digits > 6) return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (digits == 0) return false;
    // The digits must end the text or be followed by a blank. So "10030x" fails, while "10030
    // doc.qv" (a port followed by the next argument) passes.
    if (pos < text.size() && text[pos] != ' ') return false;
    if (value < k_host_port_first || value > k_host_port_last) return false;
    port = static_cast<int>(value);
    return true;
}

command_line parse_command_line(const std::vector<std::string>& args) {
    command_line result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!is_host_switch(args[i])) continue;
        result.mode = run_mode::host;
        // The port stands in the switch's own argument or, after a blank, in the next one.
        const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i),
                                            args.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, args.size())));
        // rest holds at most two arguments. On failure the mode stays host, port is 0 and only
        // error is set, which ok() reports.
        if (!parse_host_port(command_line_text(rest), result.port)) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "The editor was started for the page-layout plug-in without a port from %d to %d.",
                          k_host_port_first, k_host_port_last);
            result.error = message;
        }
        return result;
    }
    for (const auto& a : args) {
        if (a == k_registration_switch) {
            result.mode = run_mode::registration;
            return result;
        }
    }
    for (const auto& a : args) {
        if (is_embedding_switch(a)) {
            result.mode = run_mode::embedded;
            return result;
        }
    }
    for (const auto& a : args) {
        // Only options beginning with '-' are dropped here, since the other switches have returned
        // above.
        if (!is_switch(a)) result.files.push_back(a);
    }
    if (!result.files.empty()) result.file = result.files.front();
    return result;
}

}  // namespace qv::app
