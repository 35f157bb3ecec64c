// Folders, dates and small value helpers that the whole program shares.
//
// The user-data folder holds the user's own files (style sets, clips, colours, autosaved
// documents). It lives in the XDG data folder: $XDG_DATA_HOME when that is an absolute path,
// else $HOME/.local/share, followed by "Quorvelix User Data v7". Folder paths are handed out as
// text ending with a '/', so that callers can append a file name directly.
//
// Number formatting here is independent of the C locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

inline constexpr std::string_view k_user_data_folder_name = "Quorvelix User Data v7";
inline constexpr std::string_view k_stylesets_folder_name = "StyleSets";
inline constexpr std::string_view k_clips_folder_name = "Clips";
inline constexpr std::string_view k_color_folder_name = "Color";
inline constexpr std::string_view k_temporary_folder_name = "Temporary";
inline constexpr std::string_view k_autorecovery_folder_name = "AutoRecovery";
inline constexpr std::string_view k_user_data_folder_message =
    "Can not create [Quorvelix User Data v7] folder! \nPlease make sure that you have the right privilege to "
    "create a folder in the current location.";

// The folder under which the user-data folder is made, from the environment as `getenv` reports
// it; nullopt when neither XDG_DATA_HOME nor HOME gives an absolute path.
using system_environment = std::function<const char*(const char*)>;
std::optional<std::filesystem::path> user_data_base_folder(const system_environment& getenv);

// Overrides where the user-data folder is made (tests point it at a temporary folder); an empty
// path goes back to the environment. Resets the "message shown" flag.
void set_user_data_base_folder(const std::filesystem::path& base);

// The user-data folder, created when missing, with a trailing '/'. On failure: false, out empty,
// and the message above shown once per run.
bool get_user_data_folder(std::string& out);

// The style-set folder with a trailing '/': `user_folder` when it holds more than two characters
// and names an existing folder (the user's choice in the import/export options), otherwise
// "StyleSets/" in the user-data folder, created when missing. False with out empty on failure.
bool get_stylesets_folder(std::string& out, std::string_view user_folder = {});

// "Clips/" in the user-data folder, or "Clips/<name>/" for a non-empty name, created when missing.
// A name that is not a single folder name ("..", or one holding '/') gives false with out empty.
bool get_clips_folder(std::string& out, std::string_view name = {});
// "Color/", "Temporary/" and "AutoRecovery/" in the user-data folder, created when missing.
bool get_color_folder(std::string& out);
bool get_temporary_folder(std::string& out);
bool get_autorecovery_folder(std::string& out);
// The names of the folders in "Clips/", in the order the file system lists them; empty when there
// is no user-data folder.
std::vector<std::string> list_clip_folders();

// The user's documents folder: XDG_DOCUMENTS_DIR when it is an absolute path, else "Documents" in
// the home folder; empty when neither can be told.
std::string user_documents_folder(const system_environment& getenv);
std::string user_documents_folder();

// The local time as "%d, %d, %4d, %02d:%02d:%02d" (month, day, year, hour, minute, second).
std::string format_date_mdy(const std::tm& local);
// The same text for a moment in the local time zone, and for now.
std::string format_date_at(std::time_t when);
std::string format_current_date();

// v truncated toward zero. Values beyond the int range give the nearest representable int and NaN
// gives 0: lengths and positions computed from outside numbers reach int this way, never through a
// plain cast, whose result is undefined out of range.
int trunc_to_int(double v);
// x + 0.5 truncated toward zero, so that negative halves round toward zero (-2.5 gives -2): the
// rounding of layout and painting. Saturates like trunc_to_int.
int round_to_int(float x);

// Windows-1252 codes 128-159 to their Unicode values (0 for the five undefined codes); any other
// code is returned unchanged.
int map_c1_char(int code);
// The inverse: a Unicode value that some code 128-159 maps to gives that code; values below 128,
// 160-255 and values not in the map are returned unchanged.
int unmap_c1_char(int value);

// The Mac OS Roman code of a Unicode value: the value itself below 128, 0 when Mac OS Roman has
// no such character.
int latin1_to_mac_roman(int unicode);

// A value with at most `decimals` decimals (a remainder of 0.45 of the last one rounds up), no
// trailing zeros; a negative value below 1 has no 0 before its point ("-.25").
std::string format_decimal(double value, int decimals);

// Byte comparison of a and b with the ASCII letters A-Z taken as lower case: 0 when equal, -1 or 1
// otherwise. Compares in place, so it needs no memory and cannot fail; a null text counts as "".
int compare_nocase(const char* a, const char* b);

}  // namespace qv::platform
