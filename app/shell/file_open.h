// File Open's choices apart from its dialog: the fourteen filters, the reader a chosen filter and
// name select, the name a file gets when none of its extension was typed, and the test that a
// file is open already.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/doc_open.h"
#include "app/document/doc_save.h"

namespace qv::app {

// The filter indexes that do not come from the save formats. The first entry (index 0) takes every
// kind of file the program opens; the save formats' filters follow from 1.
inline constexpr int k_open_filter_all_equations = 0;
inline constexpr int k_open_filter_tex = 11;
inline constexpr int k_open_filter_asciimath = 12;
inline constexpr int k_open_filter_speech = 13;
inline constexpr int k_open_filter_all_files = 14;
inline constexpr int k_open_filter_count = 14;
inline constexpr const char* k_all_equation_files = "All equation files";

// The open dialog's filters, in order, the entry of every equation file first (so that an entry's
// place in the list is its index); the MathML entry follows the options as the save dialog's does.
std::vector<save_filter> open_filters(const impexp_options_t& options);

// What File Open reads: the path (with the filter's extension added when the name has none) and the
// reader branch. A name with an extension the program reads opens as that kind of file whatever the
// filter (a .tex typed under the Quorvelix filter is read as TeX); without one the filter adds its
// extension and decides. The equation-files and all-files filters (and any index out of range) let
// the name decide.
struct open_choice {
    std::string path;
    open_branch branch = open_branch::native;
};
open_choice open_choice_for(std::string path, int filter_index, const impexp_options_t& options);

// Whether a document of one of these titles holds the chosen file: a title without an extension is
// taken with the filter's extension added. Exact, case-sensitive comparison.
bool is_open_already(std::span<const std::string> titles, std::string_view chosen, int filter_index,
                     const impexp_options_t& options);
inline constexpr const char* k_file_open_already_message = "File aready opened!";

}  // namespace qv::app
