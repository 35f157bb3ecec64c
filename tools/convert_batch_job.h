#pragma once
// The "convert-batch" command: converts files, or every equation file of a folder, into one target
// format in one run, as the editor's File Convert does: the targets named as the sources or by a
// template, an existing target kept as an "_Old" copy, an optional style set, the run's log. The
// files convert in several processes at once; the log keeps their order. The job runs in the
// converting module (convert_module.h).

#include "convert_module.h"
#include "tool_command.h"

inline constexpr tool_option k_convert_batch_options[] = {
    {"--to", 0, "FORMAT",
     "same (default), qvf, wmf, eps, pdf, bmp, jpg, gif, png, svg, mathml, amslatex, latex, plaintex, mediawiki "
     "or asciimath"},
    {"--output", 'o', "FOLDER", "write the targets into FOLDER (default: the current folder)"},
    {"--name", 0, "TEMPLATE", "name the targets by TEMPLATE ({DOCNAME}, {#}, {#3}, {Y}, {M2}, ...)"},
    {"--next", 0, "NUMBER", "the first number of {#} (default: the settings' next number)"},
    {"--no-keep-old", 0, nullptr, "fail a file whose target exists, rather than keep the old one as NAME_Old"},
    {"--style-set", 0, "NAME", "apply the style set NAME (or \"Factory Setting\") to every equation"},
    {"--style-set-all", 0, nullptr, "apply the style set's sizes to non-default styles too"},
    {"--log", 0, "FILE", "append the run's log to FILE"},
    {"--no-log", 0, nullptr, "write no log"},
    {"--jobs", 'j', "N", "convert N files at once (default: one per processor)"},
};

inline constexpr tool_command k_convert_batch_command = {
    "convert-batch",
    "FILE|FOLDER...",
    1,
    1 << 20,
    k_convert_batch_options,
    "convert files, or the equation files of folders, into one format, with a log",
    "A folder stands for its files whose extension names a format the batch reads (.qvf, .qvc, .eps, .pdf,\n"
    ".wmf, .bmp, .jpg, .gif, .png, .svg, .mml, .xml, .html, .tex, .txt, .amath, ...), in name order.\n"
    "Without --log the log goes, when the settings ask for one, to \"BatchConvert.log\" in the user's data\n"
    "folder (\"Quorvelix User Data v7\"). Exit status 1 when any file failed; 3 when every file converted but\n"
    "some target lacks what its source held (listed on standard error); 0 otherwise.\n",
    run_convert_batch_in_module,
};

// The job (in the module).
int run_convert_batch(const tool_args& args);
