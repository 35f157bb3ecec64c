// Command-line front end: the program's headless jobs. Each command is one row of k_commands; its
// operands, options, help and job live in its own file pair (tools/<name>_job.*).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "convert_batch_job.h"
#include "convert_job.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export_job.h"
#include "layout/startup.h"
#include "layout_job.h"
#include "open_job.h"
#include "pack_check_job.h"
#include "platform/settings/settings.h"
#include "qvf_check_job.h"
#include "render_job.h"
#include "tool_command.h"
#include "tool_io.h"

namespace {

const tool_command* const k_commands[] = {
    &k_pack_check_command, &k_qvf_check_command, &k_layout_command, &k_render_command,
    &k_convert_command,    &k_open_command,      &k_export_command, &k_convert_batch_command,
};

const tool_command* find_command(std::string_view name) {
    for (const tool_command* command : k_commands) {
        if (name == command->name) return command;
    }
    return nullptr;
}

std::string command_names() {
    std::string names;
    for (const tool_command* command : k_commands) {
        if (!names.empty()) names += ", ";
        names += command->name;
    }
    return names;
}

// Runs the command the arguments name.
int run(int argc, char** argv) {
    if (argc < 2) {
        // Nothing asked is a mistake of the command line: the usage goes where errors go.
        print_program_help(k_commands, stderr);
        return k_status_usage;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        const tool_command* command = argc > 2 && first == "help" ? find_command(argv[2]) : nullptr;
        if (command != nullptr) {
            print_command_help(*command, stdout);
        } else {
            print_program_help(k_commands, stdout);
        }
        return std::fflush(stdout) == 0 ? k_status_done : k_status_failed;
    }
    if (first == "--version") {
        std::printf("quorvelix %s\n", QV_VERSION);
        return std::fflush(stdout) == 0 ? k_status_done : k_status_failed;
    }
    const tool_command* command = find_command(first);
    if (command == nullptr) {
        tool_error("unknown command \"%.*s\" (commands: %s; quorvelix --help tells more)",
                   static_cast<int>(first.size()), first.data(), command_names().c_str());
        return k_status_usage;
    }
    tool_args args;
    if (!parse_tool_args(*command, argc - 2, argv + 2, args)) return k_status_usage;
    if (args.has("--help")) {
        print_command_help(*command, stdout);
        return std::fflush(stdout) == 0 ? k_status_done : k_status_failed;
    }

    qv_startup({.user_default_settings = true});
    // The import/export option that chooses the settings keywords QVF text is written with.
    constexpr int k_compact_format_default = 1;
    ceqn_writer_env().compact_format = qv::platform::profile().get_int(qv::platform::k_section_impexp_options,
                                                                       "CompactFormat", k_compact_format_default);
    const int status = command->run(args);
    // What reading the input lost was listed as it was read: the job's output lacks it.
    return status == k_status_done && input_losses() ? k_status_lossy : status;
}

}  // namespace

// Whatever a job allocates may fail, in the core (failure codes) or in the C++ library: either
// ends the job with a message and status 1, never with an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (std::uint32_t code) {
        tool_error("%s", qvf_failure_text(code));
    } catch (const std::bad_alloc&) {
        tool_error("out of memory");
    }
    return k_status_failed;
}
