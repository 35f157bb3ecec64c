// The program's Plain TeX dialect as the document, the clipboard and the command line write and read
// it. Equations pass between the readers and the document as QVF text, so both directions go
// through it: the writer walks the nodes the QVF text reads into, and what the reader builds is
// written out as QVF text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "layout/plaintex/plain_tex.h"

namespace qv::app {

// The equation `qvf` in the dialect, "$$ ... $$"; false when the QVF text does not read. With
// root_index a root with an index is written "\sqrt[n]{x}", the form the Google Docs equation
// editor reads.
// With notes, what the writer could not carry is added there.
bool qvf_to_plain_tex(const std::string& qvf, bool root_index, std::string& out, plain_tex_writing* notes = nullptr);

// The dialect's macro file the program ships, "quorvelix.tex", where it is found: beside the program (an
// installed program), else in the resources of the source tree the program was built from. Empty when neither
// holds it.
std::filesystem::path plain_tex_macro_file();

// The macro file's text; false (with why in `why`) when it is missing or cannot be read.
bool read_plain_tex_macros(std::string& macros, std::string& why);

struct plain_tex_import {
    // The equation's QVF text; empty when the text did not read.
    std::string qvf;
    // Why it did not read, with the place.
    plain_tex_problem error;
    // Groups the reader left empty for a syntax error inside them: text the equation lost.
    std::vector<plain_tex_problem> absorbed;
    // Control words the reader knows nothing of, read as letters ("\foo"): a sign the text may be LaTeX.
    std::vector<std::string> unknown_words;
};

// Reads Plain TeX text (what stands before its first "$" is skipped) into QVF text.
plain_tex_import plain_tex_to_qvf(std::string_view text);

// Reads the "$$" display that is math segment `math_index` (from 1) of a TeX text as Plain TeX, where it stands:
// its line ends and comments as written, and the places of what does not read counted as lines and columns of the
// whole text. `segment` (the segment as the LaTeX reader hands it over) is read instead when the text holds no
// such display.
plain_tex_import plain_tex_display_to_qvf(std::string_view text, int math_index, std::string_view segment);

// A group the reader left empty, as opening and converting list it among what the equation lost: its place and why.
std::string plain_tex_lost_text(const plain_tex_problem& problem);

}  // namespace qv::app
