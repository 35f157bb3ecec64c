/*
 * Decides how File Open reads a chosen file. open_filters puts an all-equations entry in front of
 * the list, so a list index equals a filter index. k_open_kinds maps each index from 1 to a reader
 * branch and the extension it adds. open_choice_for weighs the typed name against the filter
 * through filter_lists. is_open_already compares titles using the same added extension.
 */
#include "app/shell/file_open.h"

#include <algorithm>

namespace qv::app {

namespace {

// The branch and the added extension of each filter, from 1.
struct open_filter_kind {
    open_branch branch;
    const char* extension;  // null: the save format's (the MathML one follows the options)
};
// Indexed by filter index minus one, so its order must match the list open_filters builds. The
// last entry, All Files, adds the empty extension.
constexpr open_filter_kind k_open_kinds[k_open_filter_count] = {
    {open_branch::native, nullptr},    {open_branch::metafile, nullptr}, {open_branch::eps, nullptr},
    {open_branch::pdf, nullptr},       {open_branch::bmp, nullptr},      {open_branch::jpeg, nullptr},
    {open_branch::gif, nullptr},       {open_branch::png, nullptr},      {open_branch::svg, nullptr},
    {open_branch::mathml, nullptr},    {open_branch::latex, ".tex"},     {open_branch::asciimath, ".txt"},
    {open_branch::speech, ".mathtxt"}, {open_branch::embedding, ""},
};

bool filter_in_range(int index) { return index >= 1 && index <= k_open_filter_count; }

std::string filter_extension(int index, const impexp_options_t& options) {
    if (!filter_in_range(index)) return {};
    const open_filter_kind& kind = k_open_kinds[index - 1];
    return kind.extension != nullptr ? std::string(kind.extension) : appended_extension(index, options);
}

}  // namespace

static bool filter_lists(const std::string& path, int index, const impexp_options_t& options) {
    const std::string lower = lower_case(path);
    // The list is kept while its patterns are read: they are views into it.
    const std::vector<save_filter> filters = open_filters(options);
    // Index 0 of the list is the all-equations entry, so this index is the filter index itself.
    std::string_view rest = filters.at(static_cast<std::size_t>(index)).patterns;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        std::string_view pattern = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // "*.tex" is compared as ".tex" against the lower-cased path. The bare "*" of All Files
        // becomes empty and matches nothing.
        if (pattern.starts_with("*")) pattern.remove_prefix(1);
        if (!pattern.empty() && lower.ends_with(pattern)) return true;
    }
    return false;
}

std::vector<save_filter> open_filters(const impexp_options_t& options) {
    std::vector<save_filter> filters = save_filters(options, true);
    // Keeps the first save_mathml entries of the save list; the text formats and All Files follow.
    filters.resize(save_mathml);
    filters.push_back({"TeX file (*.tex, *.lat, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt"});
    filters.push_back({"AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"});
    filters.push_back({"Speech Text file (*.mathtxt)", "*.mathtxt"});
    filters.push_back({"All Files (*.*)", "*"});
    // Every pattern of the kinds above, each once, in the list's order.
    std::string all;
    // Stops before the last entry, so the all-files pattern "*" stays out of the combined entry.
    for (std::size_t i = 0; i + 1 < filters.size(); ++i) {
        std::string_view rest = filters[i].patterns;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(';'), rest.size());
            const std::string pattern(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            // Wrapping both sides in ';' makes the match whole. "*.txt", listed by TeX and
            // AsciiMath, is added once, at TeX's place.
            if (pattern.empty() || (";" + all + ";").find(";" + pattern + ";") != std::string::npos) continue;
            all += (all.empty() ? "" : ";") + pattern;
        }
    }
    filters.insert(filters.begin(), {k_all_equation_files, all});
    return filters;
}

open_choice open_choice_for(std::string path, int filter_index, const impexp_options_t& options) {
    open_choice choice;
    // A .txt is TeX to the name and AsciiMath to its filter: a filter that lists the name's extension decides.
    const bool named_kind = name_has_extension(path) && branch_for_path(path) != open_branch::embedding &&
                            filter_in_range(filter_index) && !filter_lists(path, filter_index, options);
    // Filter 0 fails filter_in_range, so the all-equations entry also lets the name decide.
    if (!filter_in_range(filter_index) || filter_index == k_open_filter_all_files || named_kind) {
        choice.branch = branch_for_path(path);
        choice.path = std::move(path);
        return choice;
    }
    // Example: "eq" under filter 11 becomes "eq.tex", read as TeX. "eq.txt" under filter 12 is
    // listed by that filter, so named_kind is false and it is read as AsciiMath.
    if (!name_has_extension(path)) path += filter_extension(filter_index, options);
    choice.branch = k_open_kinds[filter_index - 1].branch;
    choice.path = std::move(path);
    return choice;
}

bool is_open_already(std::span<const std::string> titles, std::string_view chosen, int filter_index,
                     const impexp_options_t& options) {
    // An index out of range gives an empty extension, leaving every title as it is.
    const std::string extension = filter_extension(filter_index, options);
    for (const std::string& title : titles) {
        const std::string named = name_has_extension(title) ? title : title + extension;
        if (named == chosen) return true;
    }
    return false;
}

}  // namespace qv::app
