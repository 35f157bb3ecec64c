/*
 * Reads a command line against a tool_command and prints the help built from the same tables.
 * parse_tool_args walks the arguments once and resolves long names through find_option and letters
 * through find_letter. Both lookups know the built-in --help as well as the command's options.
 * Each mistake goes through usage_error, which prints the message, the usage line and a pointer to
 * --help, then returns false so the parser can return its result directly.
 */
#include "tool_command.h"

#include <cstdarg>
#include <cstring>
#include <string_view>

namespace {

// Every command accepts this option and lists it last in its help, without having it in its own
// options.
const tool_option k_help_option = {"--help", 'h', nullptr, "show this help"};

void print_usage_line(const tool_command& command, std::FILE* out) {
    // [OPTIONS] appears only when the command has options of its own; --help alone does not add
    // it.
    std::fprintf(out, "usage: quorvelix %s %s%s\n", command.name, command.operands,
                 command.options.empty() ? "" : " [OPTIONS]");
}

// A mistake on the command line: the message, then how the command is used.
bool usage_error(const tool_command& command, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool usage_error(const tool_command& command, const char* format, ...) {
    std::fprintf(stderr, "quorvelix %s: ", command.name);
    va_list list;
    va_start(list, format);
    std::vfprintf(stderr, format, list);
    va_end(list);
    std::fputc('\n', stderr);
    print_usage_line(command, stderr);
    std::fprintf(stderr, "(quorvelix %s --help tells more)\n", command.name);
    return false;
}

const tool_option* find_option(const tool_command& command, std::string_view name) {
    // --help is checked first, so a command option with the same name would never be found.
    if (name == k_help_option.name) return &k_help_option;
    for (const tool_option& option : command.options) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

const tool_option* find_letter(const tool_command& command, char letter) {
    if (letter == k_help_option.letter) return &k_help_option;
    for (const tool_option& option : command.options) {
        // Options without a short form store letter 0, which is excluded so that they never match.
        if (option.letter != 0 && option.letter == letter) return &option;
    }
    return nullptr;
}

std::string option_spelling(const tool_option& option) {
    std::string text;
    // For k_output_option this gives "-o, --output=FILE"; an option with neither letter nor value
    // gives just its name.
    if (option.letter != 0) text = std::string("-") + option.letter + ", ";
    text += option.name;
    if (option.value != nullptr) text += std::string("=") + option.value;
    return text;
}

void print_option(const tool_option& option, std::FILE* out) {
    std::fprintf(out, "  %-22s %s\n", option_spelling(option).c_str(), option.help);
}

}  // namespace

const std::string* tool_args::value(const char* option) const {
    const auto found = options.find(option);
    return found == options.end() ? nullptr : &found->second;
}

void tool_error(const char* format, ...) {
    std::fputs("quorvelix: ", stderr);
    va_list list;
    va_start(list, format);
    std::vfprintf(stderr, format, list);
    va_end(list);
    std::fputc('\n', stderr);
}

bool parse_tool_args(const tool_command& command, int argc, char** argv, tool_args& args) {
    bool options_done = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" and everything after "--" are operands; otherwise options and operands may be
        // mixed in any order.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            args.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        const tool_option* option = nullptr;
        std::string_view attached;
        bool has_attached = false;
        if (arg[1] == '-') {
            const std::size_t equals = arg.find('=');
            // For "--zoom=400" the name looked up is "--zoom"; with no '=', substr(0, npos) keeps
            // the whole argument.
            option = find_option(command, arg.substr(0, equals));
            if (option == nullptr) {
                // The precision prints only the part before '=', so a value is not echoed.
                return usage_error(command, "unknown option %.*s", static_cast<int>(arg.substr(0, equals).size()),
                                   arg.data());
            }
            if (equals != std::string_view::npos) {
                attached = arg.substr(equals + 1);
                has_attached = true;
            }
        } else {
            // Letters are not bundled: in "-ho" the "o" is taken as a value of -h, which is then
            // refused because -h takes none.
            option = find_letter(command, arg[1]);
            if (option == nullptr) return usage_error(command, "unknown option -%c", arg[1]);
            if (arg.size() > 2) {
                attached = arg.substr(2);
                has_attached = true;
            }
        }
        std::string value;
        if (option->value == nullptr) {
            if (has_attached) return usage_error(command, "%s takes no value", option->name);
        } else if (has_attached) {
            value = attached;
        } else if (i + 1 < argc) {
            // The next argument is taken even if it starts with '-', so "-o -" names standard
            // output.
            value = argv[++i];
        } else {
            return usage_error(command, "%s needs a value (%s)", option->name, option->value);
        }
        // An empty value, as in "--output=", is refused like a missing one.
        if (option->value != nullptr && value.empty())
            return usage_error(command, "%s needs a value (%s)", option->name, option->value);
        // Both spellings are stored under the long name, so "-o a --output b" is refused as a
        // repeat.
        if (!args.options.emplace(option->name, value).second)
            return usage_error(command, "%s is given more than once", option->name);
    }
    // With --help given, operand counts are not checked, so "quorvelix render --help" works
    // without operands.
    if (args.has(k_help_option.name)) return true;
    const auto count = static_cast<int>(args.operands.size());
    if (count < command.min_operands) return usage_error(command, "%s is missing", command.operands);
    // For render (1 to 2 operands), none reports "FILE.qvf [OUT.png] is missing"; with three,
    // index max_operands names the third as the extra one.
    if (count > command.max_operands) {
        return usage_error(command, "one operand too many: \"%s\"",
                           args.operands[static_cast<std::size_t>(command.max_operands)].c_str());
    }
    return true;
}

void print_command_help(const tool_command& command, std::FILE* out) {
    print_usage_line(command, out);
    std::fprintf(out, "%s.\n", command.summary);
    if (command.details != nullptr) std::fprintf(out, "\n%s", command.details);
    std::fprintf(out, "\nOptions:\n");
    for (const tool_option& option : command.options) print_option(option, out);
    print_option(k_help_option, out);
}

void print_program_help(std::span<const tool_command* const> commands, std::FILE* out) {
    std::fprintf(out, "usage: quorvelix COMMAND [OPTIONS] OPERANDS\n\nCommands:\n");
    for (const tool_command* command : commands) {
        const std::string usage = std::string(command->name) + " " + command->operands;
        std::fprintf(out, "  %-28s %s\n", usage.c_str(), command->summary);
    }
    // The statuses are printed from the constants, so the help shows the same codes the commands
    // return.
    std::fprintf(
        out,
        "\n"
        "A FILE operand may be \"-\" for standard input. A command that writes takes -o OUT (\"-o -\": standard\n"
        "output; without -o, text goes to standard output). An existing OUT is replaced only once the new\n"
        "one is complete, keeping its permissions; a link is followed; a device or pipe is written\n"
        "through. quorvelix COMMAND --help shows a command's options.\n"
        "\n"
        "Options:\n"
        "  -h, --help                 show this help\n"
        "  --version                  show the program's version\n"
        "\n"
        "Exit status:\n"
        "  %d  done\n"
        "  %d  failed: the reason is on standard error, and no output was written\n"
        "  %d  the command line was wrong\n"
        "  %d  written, but the output lacks content the notation or writer cannot carry (listed on\n"
        "     standard error)\n",
        k_status_done, k_status_failed, k_status_usage, k_status_lossy);
}
