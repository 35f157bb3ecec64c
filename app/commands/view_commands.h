// The zoom ladder and the display switches of the view commands, as the view's keys and the
// frame's zoom box also use them.
#pragma once

#include <optional>

#include "app/commands/command_map.h"
#include "core/model/ceqn_scale.h"

namespace qv::app {

// The view's keys and wheel zoom no further out than 100 %; pictures go down to the zoom range's
// least (ceqn_scale.h).
inline constexpr int k_zoom_least = 100;
inline constexpr int k_zoom_most = ceqn_zoom_most;
inline constexpr int k_zoom_ladder[] = {100, 150, 200, 300, 400, 600, 800, 1600, 3200};

// The next rung up (100 and 150 both go to 200) or down (150 and 200 both go to 100); none for
// the end of the ladder or a rate that is not on it.
std::optional<int> zoom_step_in(int rate);
std::optional<int> zoom_step_out(int rate);

// The document's zoom: the view rate, scrolled to the cursor, the zoom box, the full re-display.
void set_zoom(command_context& context, int rate);
// The ladder steps of the keyboard (Shift+Page Up and Down); a rate off the ladder beeps and stays.
void zoom_step(command_context& context, bool in);

// "Use Magic Application key": process-wide, on at start-up.
bool magic_apps_key_enabled();

}  // namespace qv::app
