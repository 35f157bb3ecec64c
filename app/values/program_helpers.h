// Helpers the whole program shares around the equation model: copying what the QVF reader read
// into an equation, testing a native file, the picture margins and the few settings that size
// pictures, the MathML entity file, the installed-font test and a formatted message box.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "core/base/myrect.h"
#include "export/raster/equation_picture.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

class ceqn;
class ceqn_import_mgr;

namespace qv::app {

// Which settings apply_imported_settings copies besides those it always copies (the font names,
// the gap table, the SUM and INT choices, the background colour and the arrowheads).
inline constexpr std::uint32_t k_settings_spacings = 0x000F;
inline constexpr std::uint32_t k_settings_styles = 0x00F0;
inline constexpr std::uint32_t k_settings_sizes = 0x0F00;
inline constexpr std::uint32_t k_settings_colors = 0xF000;
inline constexpr std::uint32_t k_settings_all = 0xFFFF;

// Copies the settings a QVF reader read into an equation.
bool apply_imported_settings(ceqn& equation, const ceqn_import_mgr& reader, std::uint32_t mask);

// Whether a file holds QVF text that parses; `empty` tells whether its equation is empty (the root
// has no child and nothing after it). A file that cannot be read or parsed gives false, empty true.
bool probe_native_file(const std::string& path, bool& empty);

// The active document's picture margins (spacings 57 to 60: left, right, top, bottom), each in the
// unit, truncated, scaled by percent / 100 and truncated again; all 0 without an active document.
void get_picture_margins(myrect& margins, int unit, int percent);

// What pictures are exported at until the user chooses ("ExportRate", "PNGRes").
inline constexpr int k_default_export_rate = 200;
inline constexpr int k_default_png_resolution = 72;

// "QVSetting" values that size pictures and start recovery. The export rate is one within the zoom
// range (ceqn_scale.h): the default stands for any other.
int get_copy_rate(qv::platform::profile_store& store);
int get_export_rate(qv::platform::profile_store& store);
int get_check_auto_recover(qv::platform::profile_store& store);
// How the editor draws an equation as a picture: at the copy rate for the clipboard, else at the
// export rate, with the PNG resolution ("PNGRes", 72 by default) and white-background choice.
picture_options get_picture_options(qv::platform::profile_store& store, bool for_clipboard);

inline constexpr const char* k_mathml_dtd_file = "MATHML.DTD";
// The path of "MATHML.DTD" in the user-data folder, written from the program's entity set when
// it is not there (one that is there is left as it is). False without a user-data folder, or when
// the file cannot be written.
bool get_mathml_dtd_path(std::string& path);

// Whether a font face is installed.
bool is_font_available(const char* name);

// What a converter's failure tells a person: the failure's text, then what the converter said
// beyond it without the name of the function that said it ("Illegal Latex format: Template 6 not
// converted"; "Illegal Latex format" when it said no more).
std::string converter_failure_text();

// Formats a message (printf rules) and shows it with an OK button; the text is never cut.
qv::platform::message_answer message_box_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_message(const char* format, std::va_list args);

}  // namespace qv::app
