#pragma once
// The "convert" job of the command-line program: reads a .qvf file and writes the equation in
// another notation, to stdout or (through a temporary file) to an output file.

#include <string>

// Whether the QVF text writes its settings rows with the short keywords ("\st(", "\sz(").
bool qvf_text_is_compact(const std::string& qvf);

// The notations the job writes, for messages and usage lines.
inline constexpr char k_convert_notations[] = "latex, asciimath, mathematica, speech";

// Converts the file to the notation ("latex", "asciimath", "mathematica" or "speech"); out_path null writes to
// stdout. Exit status.
int job_convert(const char* path, const char* notation, const char* out_path);
