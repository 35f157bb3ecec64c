#pragma once
// The "render" command: reads QVF text, lays the equation out at a zoom and writes the picture as PNG.

#include "tool_command.h"

extern const tool_command k_render_command;
