#pragma once
// The "convert" command: reads QVF text (or MathML, LaTeX, AsciiMath or spoken text, by its file's name or --from) and
// writes the equation in another notation, to standard output or to a file. A conversion that leaves content out writes
// what it could and ends with k_status_lossy, listing what is missing. The job runs in the converting module
// (convert_module.h).

#include <string>

#include "convert_module.h"
#include "tool_command.h"

inline constexpr tool_option k_convert_options[] = {
    {"--from", 'f', "NOTATION",
     "asciimath or speech: how to read FILE (default: as its extension says: .qvf, .mml, .tex, .amath, .mathtxt)"},
    {"--to", 't', "NOTATION",
     "latex, mathml, asciimath, mathematica, speech, qvf or plaintex (default: as -o's extension says: .tex, .mml, "
     ".m, .qvf)"},
    {"--standalone", 0, nullptr,
     "with --to plaintex: a document plain tex typesets as it stands (the dialect's macros, the equation, \\bye)"},
    k_output_option,
};

inline constexpr tool_command k_convert_command = {
    "convert",
    "FILE.qvf|FILE.mml|FILE.tex|FILE.amath|FILE.mathtxt",
    1,
    1,
    k_convert_options,
    "convert an equation to LaTeX, MathML, AsciiMath, Mathematica input or spoken text",
    "A .tex file is read as LaTeX: its first math segment, or the whole text as one formula. A .amath file (or\n"
    "--from asciimath) is read as AsciiMath, a .mathtxt file (or --from speech) as spoken text.\n"
    "Plain TeX (--to plaintex) is written to .txt or .tex files.\n"
    "A construct the notation's writer cannot carry is left out: the output is still written, the missing\n"
    "pieces are listed on standard error, and the exit status is 3.\n",
    run_convert_in_module,
};

// The job (in the module).
int run_convert(const tool_args& args);

// Whether the QVF text writes its settings rows with the short keywords ("\st(", "\sz(").
bool qvf_text_is_compact(const std::string& qvf);
