// File input and output of the command-line jobs: bounded reads and replacing writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a whole file, refusing it before anything is allocated when it is larger than max_bytes.
// Reports the reason on stderr and answers false.
bool read_input_file(const char* path, std::size_t max_bytes, std::vector<char>& bytes);

// Writes bytes to path through a temporary file beside it, so that an old file stays until the new
// one is complete. Reports the reason on stderr and answers false.
bool write_output_file(const char* path, const char* data, std::size_t length);

// Moves a finished temporary file into place; removes it and reports when that fails.
bool replace_with(const std::string& temporary, const char* path);

// What a failure code of the QVF reader means.
const char* qvf_failure_text(std::uint32_t code);

class ceqn;
// Reads a .qvf file into eqn (its settings and its tree). Reports the reason on stderr and answers false.
bool load_equation_file(const char* path, ceqn& eqn);
