// The converting module's ways in (built into quorvelix-convert.so, not into the program).
#include "convert_job.h"
#include "convert_module.h"
#include "open_job.h"

extern "C" int quorvelix_convert_module_job(const char* path, const char* notation, const char* out_path) {
    return job_convert(path, notation, out_path);
}

extern "C" int quorvelix_open_module_job(const char* path, const char* out_path) { return job_open(path, out_path); }
