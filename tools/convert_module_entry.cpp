// The converting module's way in (built into quorvelix-convert.so, not into the program).
#include "convert_job.h"
#include "convert_module.h"

extern "C" int quorvelix_convert_module_job(const char* path, const char* notation, const char* out_path) {
    return job_convert(path, notation, out_path);
}
