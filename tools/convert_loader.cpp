// The program's side of the converting module: job_convert and job_open load the module on first use
// and hand the job over.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "convert_job.h"
#include "convert_module.h"
#include "open_job.h"

namespace {

std::filesystem::path module_path() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return k_convert_module_name;
    return self.parent_path() / k_convert_module_name;
}

// The module's entry called `name`, or null after saying why on stderr.
void* module_entry(const char* name) {
    const auto file = module_path();
    // The module stays loaded until the program ends: what it made may outlive the job.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "quorvelix: the converters cannot be loaded: %s\n", dlerror());
        return nullptr;
    }
    void* entry = dlsym(module, name);
    if (entry == nullptr) std::fprintf(stderr, "quorvelix: %s lacks its job: %s\n", file.c_str(), dlerror());
    return entry;
}

}  // namespace

int job_convert(const char* path, const char* notation, const char* out_path) {
    auto job = reinterpret_cast<quorvelix_convert_module_job_t>(module_entry("quorvelix_convert_module_job"));
    return job == nullptr ? 1 : job(path, notation, out_path);
}

int job_open(const char* path, const char* out_path) {
    auto job = reinterpret_cast<quorvelix_open_module_job_t>(module_entry("quorvelix_open_module_job"));
    return job == nullptr ? 1 : job(path, out_path);
}
