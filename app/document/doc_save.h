// Saving a document by type: the sixteen save formats with their dialog filters and the extension
// appended to a name without one, the extension tables that choose a format from a path, and the
// table of writers that Save, Save As and Save a Copy write through. Every write goes to a
// temporary file beside the target that takes the target's name only when the writer succeeded,
// so a failed save leaves the old file as it was and the document still modified.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/options/impexp_options.h"

namespace qv::app {

class CQuorvelixDoc;

// The save formats; the number is also the 1-based index of the save dialogs' filter.
enum save_format : int {
    save_native = 1,
    save_metafile = 2,
    save_eps = 3,
    save_pdf = 4,
    save_bmp = 5,
    save_jpeg = 6,
    save_gif = 7,
    save_png = 8,
    save_svg = 9,
    save_mathml = 10,
    save_ams_latex = 11,
    save_latex = 12,
    save_plain_tex = 13,
    save_mediawiki = 14,
    save_asciimath = 15,
    save_speech = 16,
};
inline constexpr int k_save_format_count = 16;

struct save_filter {
    std::string description;
    std::string patterns;  // "*.jpg;*.jpeg"
};
// The filters of the save dialogs, in format order. The Save and Save As dialog's first pattern
// also takes clips ("*.qvf;*.qvc").
std::vector<save_filter> save_filters(const impexp_options_t& options, bool save_as_dialog);
// The extension a name without one gets for a format (".qvf" for a number outside 1 to 16).
std::string appended_extension(int format, const impexp_options_t& options);
// Whether the last name of the path has an extension: a '.' 4, 5, 6 or 7 characters from its end,
// or 8 when the character 7 from the end is not a '.'.
bool name_has_extension(std::string_view path);
// The first extension of the table found anywhere in the lower-cased path; 0 when none is. The
// tables of Save and of Save a Copy differ only in order.
enum class extension_table { save, save_copy };
int save_format_for_path(std::string_view path, extension_table table);

// Told of every file a document was saved as and is named after from then on (Save, Save As, the
// close question's save), so that the recent-file list takes it; none: nobody is told.
using saved_file_listener = std::function<void(const std::string& path)>;
void set_saved_file_listener(saved_file_listener listener);
void tell_saved_file(const std::string& path);

// Told of every document whose save succeeded and left it unchanged (Save, Save As, the close question's save, a
// changed file saved as its window loses the user's attention), once the saved file has its name, so that the
// autosave's recovery copy of it goes at once; none: nobody is told. Save a Copy, after which the document is still
// changed, tells nothing, and neither does a save that failed.
using saved_document_listener = std::function<void(CQuorvelixDoc& doc)>;
void set_saved_document_listener(saved_document_listener listener);
void tell_saved_document(CQuorvelixDoc& doc);

// A writer of the table: writes the document's equation into `temporary` (an empty file beside the
// target). False on failure: with a reason the save reports it as "cannot write PATH: REASON";
// without one the writer has told the user itself.
using save_writer = bool (*)(CQuorvelixDoc& doc, const std::filesystem::path& temporary, std::string& reason);
// The writer of a format, or null while the program has none for it.
save_writer writer_for_format(int format);
// Puts another writer in a format's row (for tests that make a write fail); answers the old one.
save_writer replace_save_writer(int format, save_writer writer);

// The file prompt of Save and Save As (replace true) and of Save a Copy (replace false): the GUI's
// save dialog. `filter_index` comes in as the document's save format and goes out as the filter
// chosen; false when the user cancelled.
class save_prompter {
public:
    virtual ~save_prompter() = default;
    virtual bool prompt_save(const CQuorvelixDoc& doc, bool replace, std::string& path, int& filter_index) = 0;
};
// The prompter in use (none until the GUI installs one: saving without a path then fails).
void set_save_prompter(save_prompter* prompter);
save_prompter* get_save_prompter();

// Make Default: the document's header and settings, without content, written as
// "DefaultSetting7.5.qvd" in the style-set folder, which new equations start from. False, with the
// user told and an old file kept, when it cannot be written.
bool save_default_settings(CQuorvelixDoc& doc);

inline constexpr const char* k_max_width_question =
    "The width of this equation exceeds the Maximum Width specified in the Define Spacing dialog. \n\nDo you "
    "still want to save?";

}  // namespace qv::app
