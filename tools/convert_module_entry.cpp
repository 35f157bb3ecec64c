// The converting module's way in (built into quorvelix-convert.so, not into the program).
#include <cstring>

#include "convert_batch_job.h"
#include "convert_job.h"
#include "convert_module.h"
#include "export_job.h"
#include "open_job.h"

extern "C" int quorvelix_convert_module_job(const char* command, const tool_args* args) {
    if (std::strcmp(command, k_convert_command.name) == 0) return run_convert(*args);
    if (std::strcmp(command, k_open_command.name) == 0) return run_open(*args);
    if (std::strcmp(command, k_export_command.name) == 0) return run_export(*args);
    if (std::strcmp(command, k_convert_batch_command.name) == 0) return run_convert_batch(*args);
    tool_error("the converting module has no job \"%s\"", command);
    return k_status_failed;
}
