#pragma once
// The "open" command: reads any file the editor opens by its type (native files, pictures carrying
// native data, the text notations whose readers exist) and writes the QVF text of each equation it
// holds, to standard output or to a file. The job runs in the converting module (convert_module.h).

#include "convert_module.h"
#include "tool_command.h"

inline constexpr tool_option k_open_options[] = {k_output_option};

inline constexpr tool_command k_open_command = {
    "open",
    "FILE",
    1,
    1,
    k_open_options,
    "read any file the editor opens (QVF, pictures that carry an equation, Word documents, ...) and write its QVF text",
    "Several equations in one file go one after the other to standard output; with -o OUT.qvf the first\n"
    "goes to OUT.qvf, the second to OUT-2.qvf, and so on. A Word document (.doc or .docx) gives every\n"
    "equation it holds: MathType objects, the program's own objects and Office Math, in document order;\n"
    "objects that cannot be read are listed on standard error (status 3).\n",
    run_open_in_module,
};

// The job (in the module).
int run_open(const tool_args& args);
