#pragma once
// The "open" command: reads any file the editor opens by its type (native files, pictures carrying
// native data, the text notations whose readers exist) and writes the QVF text of each equation it
// holds, to standard output or to a file.

#include "tool_command.h"

extern const tool_command k_open_command;
