// The equation files of a layout document: the ".eqdb" folder beside it (or the common EPS folder,
// or the temporary folder for a document never saved), the names new files get, and the folder's
// upkeep when the document is saved (unused files deleted) or saved under a new name (files copied
// and relinked).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_equation_folder_extension = ".eqdb";
inline constexpr std::string_view k_document_extension = ".indd";
inline constexpr std::string_view k_temporary_equation_folder_name = "EQ-temp.eqdb";
inline constexpr std::string_view k_time_name_prefix = "EQ-";
inline constexpr int k_time_name_tries = 10000;
inline constexpr std::size_t k_name_template_max = 1023;
// The running number starts again at 1 after this.
inline constexpr int k_running_number_max = 29999;

// The temporary equation folder in the data folder, made when missing.
std::optional<std::filesystem::path> temporary_equation_folder(const plugin_context& context);

// Where the document's equation files go (made when `create`): beside its file as NAME.eqdb when
// the folder flag is on or no EPS folder is set, else the EPS folder; the temporary folder for a
// document never saved. nullopt when it cannot be had or made.
std::optional<std::filesystem::path> equation_folder(const plugin_context& context, host::document_id document,
                                                     bool create);

// A name for a new equation file in `folder` that no file there has yet (time-based, or from the
// name template with its tokens; the running number moves on in the preferences). Characters that
// would reach outside the folder ('/', NUL) stand as '_'. nullopt when every try is taken.
std::optional<std::string> make_equation_file_name(plugin_context& context, const std::filesystem::path& folder);

// Writes an EPS the editor returned into the document's equation folder under a new name, and
// records it as one this document made; the file's path, or nullopt when the folder or the file
// could not be made.
std::optional<std::filesystem::path> save_equation_file(plugin_context& context, host::document_id document,
                                                        std::string_view eps);

// The equation links of a document (embedded ones left out): the placed graphics and their files.
struct equation_link {
    host::item_id graphic;
    std::filesystem::path file;
};
std::vector<equation_link> equation_links(const host::layout_host& host, host::document_id document,
                                          bool with_embedded = false);

// After a save: deletes the folder's "*.eps" files that this document's equations no longer link,
// among those the plug-in made for this document only, and never one an open document links; then
// removes the folder when it is empty. Only with the delete-unused and folder flags both on. False
// when there is no folder to look at.
bool delete_unused_equation_files(plugin_context& context, host::document_id document);

// After Save As (or Save a Copy): copies each linked file into the document's new equation folder
// and relinks its items there; a copy that fails leaves that file's links as they were. False when
// the new folder cannot be made.
bool copy_equation_folder(plugin_context& context, host::document_id document);

}  // namespace qv::plugin
