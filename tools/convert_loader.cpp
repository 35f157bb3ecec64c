// The program's side of the converting module: the convert and open commands load the module on first
// use and hand their job over.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "convert_module.h"

namespace {

std::filesystem::path module_path() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return k_convert_module_name;
    return self.parent_path() / k_convert_module_name;
}

// The module's way in, or null after saying why on stderr.
quorvelix_convert_module_job_t module_job() {
    const auto file = module_path();
    // The module stays loaded until the program ends: what it made may outlive the job.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        tool_error("the converters cannot be loaded: %s", dlerror());
        return nullptr;
    }
    auto job = reinterpret_cast<quorvelix_convert_module_job_t>(dlsym(module, "quorvelix_convert_module_job"));
    if (job == nullptr) tool_error("%s lacks its job: %s", file.c_str(), dlerror());
    return job;
}

int run_in_module(const char* command, const tool_args& args) {
    const quorvelix_convert_module_job_t job = module_job();
    return job == nullptr ? k_status_failed : job(command, &args);
}

}  // namespace

int run_convert_in_module(const tool_args& args) { return run_in_module("convert", args); }

int run_open_in_module(const tool_args& args) { return run_in_module("open", args); }

int run_export_in_module(const tool_args& args) { return run_in_module("export", args); }

int run_convert_batch_in_module(const tool_args& args) { return run_in_module("convert-batch", args); }
