#pragma once
// The converters and the XML library they stand on live in a module of their own beside the program
// (quorvelix-convert.so), loaded when a job first converts or opens a file (opening reads the text
// notations too): every other job starts without them.

// What the module answers to: job_convert of convert_job.h and job_open of open_job.h.
extern "C" int quorvelix_convert_module_job(const char* path, const char* notation, const char* out_path);
using quorvelix_convert_module_job_t = decltype(&quorvelix_convert_module_job);
extern "C" int quorvelix_open_module_job(const char* path, const char* out_path);
using quorvelix_open_module_job_t = decltype(&quorvelix_open_module_job);

// The module's file name, looked for in the program's own folder.
inline constexpr const char* k_convert_module_name = "quorvelix-convert.so";
