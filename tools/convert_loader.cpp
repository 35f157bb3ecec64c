// The program's side of the converting module: job_convert loads the module on first use and hands the
// job over.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "convert_job.h"
#include "convert_module.h"

namespace {

std::filesystem::path module_path() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return k_convert_module_name;
    return self.parent_path() / k_convert_module_name;
}

}  // namespace

int job_convert(const char* path, const char* notation, const char* out_path) {
    const auto file = module_path();
    // The module stays loaded until the program ends: what it made may outlive the job.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "quorvelix: the converters cannot be loaded: %s\n", dlerror());
        return 1;
    }
    auto job = reinterpret_cast<quorvelix_convert_module_job_t>(dlsym(module, "quorvelix_convert_module_job"));
    if (job == nullptr) {
        std::fprintf(stderr, "quorvelix: %s lacks its job: %s\n", file.c_str(), dlerror());
        return 1;
    }
    return job(path, notation, out_path);
}
