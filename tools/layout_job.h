#pragma once
// The "layout" command: reads QVF text, lays the equation out and lists every node's box, extent and
// baseline, indented by depth.

#include "tool_command.h"

extern const tool_command k_layout_command;
