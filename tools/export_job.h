#pragma once
// The "export" command: reads QVF text and writes the equation as a picture (EPS, PDF, raster or
// metafile) that carries the equation inside, so that "open" reads it back. The job runs in the
// converting module (convert_module.h), beside the export library.

#include "convert_module.h"
#include "tool_command.h"

inline constexpr tool_option k_export_options[] = {
    {"--to", 't', "FORMAT",
     "eps, pdf, svg, png, jpg, gif, bmp, tif, ico, emf or wmf (default: as the output's extension says; a\n"
     "file named as another picture format is refused)"},
    {"--zoom", 0, "PERCENT",
     "draw raster pictures, metafiles and EPS previews at PERCENT % (10 to 3200; default the ExportRate "
     "setting, 200)"},
    k_output_option,
};

inline constexpr tool_command k_export_command = {
    "export",
    "FILE.qvf [OUT.{eps,pdf,svg,png,jpg,gif,bmp,tif,ico,emf,wmf}]",
    1,
    2,
    k_export_options,
    "write an equation as a picture that carries the equation (\"open\" reads it back)",
    "An EPS picture carries the product faces it uses (Type 42 fonts), so that any PostScript\n"
    "interpreter draws it alike. With the EPSIncludeTIFF option (on unless the options say\n"
    "otherwise) it is a DOS binary EPS with a TIFF preview drawn at --zoom, at least 200 %.\n"
    "Raster pictures and metafiles are drawn at --zoom; TIFF and\n"
    "icon pictures carry no equation, and an icon is at most 255 pixels wide and high. An old picture\n"
    "stays until the new one is complete.\n",
    run_export_in_module,
};

// The job (in the module).
int run_export(const tool_args& args);
