#pragma once
// The "export" command: reads QVF text and writes the equation as a picture (EPS) that carries the
// equation inside, so that "open" reads it back. The job runs in the converting module
// (convert_module.h), beside the export library.

#include "convert_module.h"
#include "tool_command.h"

inline constexpr tool_option k_export_options[] = {
    {"--to", 't', "FORMAT", "eps (default: as the output's extension says)"},
    k_output_option,
};

inline constexpr tool_command k_export_command = {
    "export",
    "FILE.qvf [OUT.eps]",
    1,
    2,
    k_export_options,
    "write an equation as an EPS picture that carries the equation (\"open\" reads it back)",
    "The picture names the product faces; a PostScript interpreter finds them in the font folder\n"
    "(Ghostscript: -sFONTPATH=FOLDER). An old picture stays until the new one is complete.\n",
    run_export_in_module,
};

// The job (in the module).
int run_export(const tool_args& args);
