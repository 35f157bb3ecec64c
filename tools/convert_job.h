#pragma once
// The "convert" command: reads QVF text and writes the equation in another notation, to standard output
// or to a file. A conversion that leaves content out writes what it could and ends with k_status_lossy,
// listing what is missing.

#include <string>

#include "tool_command.h"

extern const tool_command k_convert_command;

// Whether the QVF text writes its settings rows with the short keywords ("\st(", "\sz(").
bool qvf_text_is_compact(const std::string& qvf);
