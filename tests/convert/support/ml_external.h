// Programs nobody here wrote, which the converter tests hand their outputs to: found on PATH, run in a folder of
// their own with an input on standard input, their output kept. A program that is missing fails the test in CI
// (scripts/setup installs it) and skips it elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/external_program.h"

// Runs the program with the arguments in a new temporary folder holding the files given (name, content), the
// input on standard input; the folder is removed afterwards unless keep names a file to copy out of it first
// (its content then goes to kept).
qv::test::program_result ml_run_program(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& input,
                                        const std::vector<std::pair<std::string, std::string>>& files = {},
                                        const std::string& keep = {}, std::string* kept = nullptr);

// pdflatex on the document: true when it ends without an error and writes the PDF; log holds the end of what it
// printed. pdf receives the PDF when asked for.
bool ml_pdflatex_compiles(const std::string& pdflatex, const std::string& document, std::string& log,
                          std::string* pdf = nullptr);

// Whether the text holds only ASCII bytes: double-byte text reaches LaTeX in the code page it was written in,
// which pdflatex's UTF-8 input does not read.
bool ml_is_ascii(const std::string& text);
