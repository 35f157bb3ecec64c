#pragma once
// The "layout" job of the command-line program: reads a .qvf file, lays the equation out and
// prints every node's box, extent and baseline, indented by depth.

#include <cstdio>

int job_layout(const char* path, std::FILE* out);
