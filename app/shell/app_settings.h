// The application object's share of the "QVSetting" section: read once at start-up, after the
// command line (the equation model's own share goes to the core through load_program_settings),
// and the run-time flags that start with every run. Commands that change a value write it back
// themselves at once.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"

namespace qv::app {

inline constexpr std::string_view k_last_check_update_key = "LastCheckUpdate2";
// "%m/%d/%Y %H:%M:%S", local time.
inline constexpr const char* k_last_check_update_format = "%m/%d/%Y %H:%M:%S";
inline constexpr int k_update_interval_days = 30;

struct application_settings {
    int palette_icon_list = 100;  // percent: 100, 150 or 200
    int palette_icon_win = 100;
    int auto_check_update = 1;
    int auto_save_when_suspended = 0;
    std::time_t last_check_update = 0;
    // Read at start-up outside the settings load.
    int check_auto_recover = 0;
    int startup = 0;  // 0 shows the tip of the day

    // Run-time flags, never stored.
    bool application_key_shortcuts = true;
    bool caret_shown = true;
    bool detached_palettes_hidden = false;
    bool palette_detached_since_start = false;
};

// The time a "LastCheckUpdate2" text gives, read as six numbers month/day/year hour:minute:second
// in local time; nullopt when it does not hold six numbers or gives no valid time.
std::optional<std::time_t> parse_last_check_update(std::string_view text);
std::string format_last_check_update(std::time_t when);

// Loads the application's share and the equation model's settings (into `values`), and arms the
// reader's once-per-run questions. A missing or bad "LastCheckUpdate2" becomes `now`.
application_settings load_application_settings(qv::platform::profile_store& store, ceqn_program_values& values,
                                               std::time_t now);

// Whether an automatic update check is due: the check is on and 30 days have passed since the last.
bool update_check_due(const application_settings& settings, std::time_t now);

// A palette scale as stored: 100, 150 or 200 percent; anything else is taken as 100.
int palette_scale_or_default(int percent);

}  // namespace qv::app
