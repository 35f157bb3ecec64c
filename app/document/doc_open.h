// Opening a file by its type, and what the readers share: the converter settings they fill from
// the import/export options, their messages, and the tests and clean-ups of outside text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/tree/ml_settings.h"
#include "export/options/impexp_options.h"

namespace qv::app {

class CQuorvelixDoc;

// The branch a path opens with: the one of the file's own extension (its name's last, compared in lower case),
// whatever the folders it lies in are named.
enum class open_branch {
    native,     // ".qvf", ".qvc", ".shs", ".pict": native text, else a metafile
    metafile,   // ".wmf": a metafile, else native text
    eps,        // ".eps"
    pdf,        // ".pdf"
    bmp,        // ".bmp"
    jpeg,       // ".jpg", ".jpeg"
    gif,        // ".gif"
    png,        // ".png"
    svg,        // ".svg"
    mathml,     // ".html", ".xml", ".mml", ".mathml", ".htm"
    latex,      // ".tex", ".latex", ".lat", ".txt"
    asciimath,  // ".amath"
    speech,     // ".mathtxt"
    embedding,  // anything else: the embedding storage
};
open_branch branch_for_path(const std::string& path);
std::string lower_case(std::string_view text);
// The extension of the file's own name, lower-cased, with its dot (".tex"); empty when the name has none. A dot in
// a folder's name is no extension of the file's.
std::string file_extension(std::string_view path);

inline constexpr const char* k_missing_fonts_message =
    "The following fonts are used in this docoument but not found in the current system.";
inline constexpr const char* k_missing_fonts_advice =
    "One or more of used fonts are not found on this computer.\nEquation or symbols may not be displayed "
    "correctly.\n\nMissing font checking can be turned On/Off from Preferences dialog.\n\n";

// Reads a whole file of at most max_bytes; false when it cannot be read or is larger.
bool read_document_file(const std::string& path, std::size_t max_bytes, std::string& bytes);
// How many times read_document_file has read a file in this process: opening a file of many equations reads
// it once, whatever their number.
std::size_t document_file_reads();

// Which converter a settings record is filled for.
enum class import_notation { mathml, latex, asciimath, speech, mtef };
// The converter settings record of equation n (from 1), from a copy of the options.
cml_import_settings_t import_settings(const impexp_options_t& options, import_notation notation, int n);
// "Error while Importing <notation>!!" with the converter's last error, and the path when the error
// names no place.
std::string import_failure_text(const char* notation, const std::string& path);

// Whether a file's text is taken for LaTeX rather than AsciiMath.
bool is_latex_text_file(const std::string& path);
// The MathML that another equation editor's translator wrote into a text (after the marker
// "MathType@Translator@5@5@MathML2"), with its comment characters removed and the words they
// joined parted again.
bool extract_mathtype_mathml(std::string_view text, std::string& mathml);

// What the user is told of a file no reader takes: "This file has incorrect Quorvelix Format.", then the file's
// name and, when a reader found out, what of it is missing or damaged.
std::string incorrect_format_text(const std::string& path, const std::string& problem);

// What the window tells once after opening a file whose reader lost something: each opened equation that lacks
// what its reader could not keep, by its title, with those losses (each said once, with how often); empty when
// nothing was lost. A long list ends with how many more there are.
std::string import_losses_notice(const std::vector<const CQuorvelixDoc*>& opened);
inline constexpr std::size_t k_import_losses_notice_lines = 20;

}  // namespace qv::app
