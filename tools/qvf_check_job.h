#pragma once
// The "qvf-check" command: reads QVF text and writes the equation back as QVF text.

#include "tool_command.h"

extern const tool_command k_qvf_check_command;
