#pragma once
// The "pack-check" command: packs a file into a packed block with the program's own deflate and
// unpacks it again, checking that the data come back.

#include "tool_command.h"

extern const tool_command k_pack_check_command;
