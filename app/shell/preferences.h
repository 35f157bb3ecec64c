// The application-wide preferences as the preferences dialog shows and stores them: the zoom of
// new windows, text anti-aliasing, the caret order in fractions and the switches of section
// "QVSetting". OK writes every value and sets the value in use with it.
#pragma once

#include <ctime>

#include "app/shell/app_settings.h"
#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"

namespace qv::app {

// The zooms a new window may open with; a stored zoom that is none of them shows as 300.
inline constexpr int k_preference_zooms[] = {100, 150, 200, 300, 400, 600, 800, 1600, 3200};
inline constexpr int k_preference_default_zoom = 300;

struct application_preferences {
    int zoom = k_preference_default_zoom;
    bool antialiasing_off = false;
    bool western = true;  // numerator first
    bool keep_selection = true;
    bool confirm_item_delete = true;  // "Check"
    bool alert_diff_format = false;
    bool check_missing_font = true;
    bool auto_save_when_suspended = false;
    bool auto_recover = false;
    bool auto_check_update = true;
    bool operator==(const application_preferences&) const = default;
};

// The dialog's "Factory Setting".
application_preferences factory_preferences();
// What the dialog opens with: the stored and in-use values.
application_preferences read_preferences(qv::platform::profile_store& store, const ceqn_program_values& values,
                                         const application_settings& settings);
// The index of a zoom among k_preference_zooms (300's for any other).
int preference_zoom_index(int zoom);
// OK: writes every value and sets it in use. Turning the update check on makes the last check 30
// days before `now`, so that the next one is due at once.
void write_preferences(qv::platform::profile_store& store, ceqn_program_values& values, application_settings& settings,
                       const application_preferences& p, std::time_t now);

inline constexpr const char* k_confirm_delete_off_message =
    "UnChecking this option allows deleting buttons from the palette\nwithout confirmation. please be careful if "
    "this option is off.";

// The notice shown once per topic: a topic's key in "QVSetting" (default 1) says whether it is still
// shown; OK writes 0 when "Do not show again." was checked, 1 when not; Cancel writes nothing.
inline constexpr const char* k_notice_bitmap_ole = "NoticeBitmapOLE";
inline constexpr const char* k_notice_font_ole = "NoticeFontOLE";
bool notice_wanted(qv::platform::profile_store& store, const char* key);
void notice_answered(qv::platform::profile_store& store, const char* key, bool ok, bool do_not_show_again);

}  // namespace qv::app
