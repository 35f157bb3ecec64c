#pragma once
// The "export" job of the command-line program: reads a .qvf file and writes the equation as a
// picture (EPS), through a temporary file, so that an old picture stays until the new one is
// complete.

// The format is `format` when given ("eps"), else the output file's extension. Exit status: 0
// written, 1 the file could not be read or written, 2 an unknown format.
int job_export(const char* path, const char* out_path, const char* format);
