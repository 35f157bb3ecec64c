// How a TeX text's math reads, the one rule `convert`, opening a file and the batch conversion share: LaTeX, and
// display math in "$$" pairs as the program's Plain TeX dialect when it is that dialect (it reads whole and every
// word in it is the dialect's), else as LaTeX when LaTeX takes it. A word no reader knows is a loss, whichever
// reader kept the equation.
#pragma once

#include <string>
#include <vector>

#include "convert/tree/ml_settings.h"
#include "layout/plaintex/plain_tex.h"

namespace qv::app {

struct tex_reading {
    enum class reader { latex, plain_tex };
    // The reader that kept the equation, or whose failure stands.
    reader by = reader::latex;
    // The equation's QVF text as that reader made it; empty when nothing read.
    std::string qvf;
    // What the equation lost (groups left empty, words no reader knows, what LaTeX kept as text), as converting and
    // opening list it; and the LaTeX reader's other remarks.
    std::vector<std::string> losses;
    std::vector<std::string> notes;
    // Why the Plain TeX dialect did not read, with its place (by plain_tex and no qvf). When LaTeX failed, the
    // converters' error record says why.
    plain_tex_problem error;
};

// Reads the math segment the settings' math_index names in a TeX text (a formula without delimiters reads as one).
tex_reading read_tex_math(const std::string& text, const cml_import_settings_t& settings);

}  // namespace qv::app
