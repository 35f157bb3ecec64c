// The writers' golden cases (tests/data/convert/<notation>/writer/*.test) and what every notation writer makes of
// one: shared by the golden test and the tests that hand the outputs to programs nobody here wrote.
#pragma once

#include "support/golden_file.h"

#include <filesystem>
#include <string>
#include <vector>

// The notations the writers have a golden folder for: "latex", "asciimath", "mathematica", "speech".
const std::vector<std::string>& ml_writer_notations();
std::filesystem::path ml_writer_case_folder(const std::string& notation);

// The QVF text of a case: its content under the sample settings, or the example file it names.
std::string ml_case_qvf(const qv::test::golden_file& file);

struct MlWriterResult {
    bool converted = false;
    std::string text;      // the notation's text
    std::string error;     // code and context of a refusal
    std::string warnings;  // one line per warning
};

// The equation in the notation, with the options the goldens are written with: the bare LaTeX body (AMS and
// colour packages allowed), AsciiMath without delimiters, Mathematica input, spoken text.
MlWriterResult ml_write_case(const std::string& notation, const std::string& qvf);

struct MlWriterCase {
    std::string name;  // the file's name
    std::string qvf;
};
// Every case of a notation's folder, in name order.
std::vector<MlWriterCase> ml_writer_cases(const std::string& notation);
