// The option steps of the structure commands' rotate items, as the tests read them.
#pragma once

#include "app/commands/command_map.h"

namespace qv::app {

// Fence alignment rotate: the next option, after 5 comes 0.
int next_fence_option(int option);
// Super/subscript alignment rotate: 1 to 5 step on, 5 goes to 0, anything else to 1.
int next_script_option(int option);
// Template alignment rotate: 0 to 1, 1 to 2, anything else to 0.
int next_template_option(int option);
// Large operator rotate: 1 when it is not 1, else 0.
int next_largeop_option(int option);

// The fence heights the steps stay within.
inline constexpr int k_fence_step_least = -10;
inline constexpr int k_fence_step_most = 10;

}  // namespace qv::app
