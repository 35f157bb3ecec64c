// The writers' golden cases (tests/data/convert/<notation>/writer/*.test) and what every notation writer makes of
// one: shared by the golden test and the tests that hand the outputs to programs nobody here wrote.
#pragma once

#include "support/golden_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The notations the writers have a golden folder for: "latex", "mathml", "asciimath", "mathematica", "speech".
const std::vector<std::string>& ml_writer_notations();
std::filesystem::path ml_writer_case_folder(const std::string& notation);

// The QVF text of a case: its content under the sample settings, the example file it names, or what the LaTeX
// reader makes of its LaTeX.
std::string ml_case_qvf(const qv::test::golden_file& file);

struct MlWriterResult {
    bool converted = false;
    std::string text;      // the notation's text
    std::string error;     // code and context of a refusal
    std::string warnings;  // one line per warning
};

// The equation in the notation, with the options the goldens are written with: the bare LaTeX body (AMS and
// colour packages allowed), MathML in the default namespace and indented, AsciiMath without delimiters,
// Mathematica input, spoken text.
MlWriterResult ml_write_case(const std::string& notation, const std::string& qvf);

// The equation as MathML in a namespace form (0 none, 1 the "m:" prefix, 2 the default namespace) and an entity
// form (0 character references, 1 and 2 entity names), indented or on one line, with the annotations given.
MlWriterResult ml_write_mathml(const std::string& qvf, std::int16_t namespace_form, bool indent,
                               std::int16_t entity_form = 0, const std::string& native = {},
                               const std::string& tex = {});
// The MathML golden sections: the name of each namespace form's output and how it is written.
struct MlMathMLForm {
    const char* section;
    std::int16_t namespace_form;
    bool indent;
};
const std::vector<MlMathMLForm>& ml_mathml_forms();

struct MlWriterCase {
    std::string name;  // the file's name
    std::string qvf;
};
// Every case of a notation's folder, in name order.
std::vector<MlWriterCase> ml_writer_cases(const std::string& notation);
