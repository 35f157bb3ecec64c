#pragma once
// The "open" job of the command-line program: reads any file the editor opens by its type (native
// files, pictures carrying native data, the text notations whose readers exist) and writes the QVF
// text of each equation it holds, to stdout or (through a temporary file) to an output file.

// out_path null writes to stdout, one equation after the other; otherwise the first equation goes
// to out_path and equation n to out_path with "-n" before its extension. Exit status.
int job_open(const char* path, const char* out_path);
