#pragma once
// The converters, the documents and the XML library they stand on live in a module of their own beside
// the program (quorvelix-convert.so), loaded when a command first converts, opens a file (opening reads
// the text notations too) or exports a picture: every other command starts without them. The commands' descriptions
// (their rows in the program's table) stay in the program; their jobs run in the module.

#include "tool_command.h"

// What the module answers to: the job of the command named ("convert", "open", "export"), on its command line as
// the program read it. Exit status.
extern "C" int quorvelix_convert_module_job(const char* command, const tool_args* args);
using quorvelix_convert_module_job_t = decltype(&quorvelix_convert_module_job);

// The module's file name, looked for in the program's own folder.
inline constexpr const char* k_convert_module_name = "quorvelix-convert.so";

// The program's side (convert_loader.cpp): each loads the module on first use and runs the job there.
int run_convert_in_module(const tool_args& args);
int run_open_in_module(const tool_args& args);
int run_export_in_module(const tool_args& args);
int run_convert_batch_in_module(const tool_args& args);
