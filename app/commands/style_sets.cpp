/*
 * Lists, names, writes, checks and applies style-set files, which are files in a folder that hold
 * only an equation's settings block. Writing takes the settings-only text from ceqn_export_mgr and
 * hands it to replace_file. Applying a file reads it whole within size limits, checks it by a
 * trial read with ceqn_import_mgr and a scan of its length lines, and only then reads and applies
 * the settings, keeping the document's background colour. make_default_style_set copies a named
 * set's bytes over the default settings file in the same folder, checking only the size limits.
 */
#include "app/commands/style_sets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/commands/command_map.h"
#include "app/document/quorvelix_doc.h"
#include "core/base/failure_codes.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/system/replace_file.h"

namespace qv::app {

namespace {

// Reads a style-set file whole; the reason when it cannot be one.
std::string read_file(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file, or a path that is not a regular file, returns the system's message.
    if (ec) return ec.message();
    // The size limits are checked before opening, so an oversized file is never read.
    if (size < k_style_set_least_bytes)
        return "it holds " + std::to_string(size) + " bytes, too few for a settings block";
    if (size > k_style_set_most_bytes)
        return "it holds " + std::to_string(size) + " bytes, far more than settings need";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "it cannot be opened";
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is checked again because the file may have changed between the size check and the
    // read.
    if (in.bad() || bytes.size() > k_style_set_most_bytes) return "it cannot be read";
    return {};
}

// The lines whose values the reader would pass over silently, keeping the built-in ones: a set
// holding such a value is damaged, and applying half of it would surprise more than refusing it.
std::string length_line_problem(std::string_view text) {
    // Size keys need a value above 0, while spacing keys may be 0 or negative within the length
    // limit.
    static constexpr std::string_view k_keys[] = {"\\sz(", "\\sp(", "\\SIZE(", "\\SPACING("};
    for (std::string_view key : k_keys) {
        const bool size = key == "\\sz(" || key == "\\SIZE(";
        // Every occurrence of each key is checked. The search resumes one byte past the last
        // match, so no occurrence is skipped.
        for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
            const std::size_t open = at + key.size();
            const std::size_t close = text.find(')', open);
            const std::string_view line =
                text.substr(at, close == std::string_view::npos ? key.size() : close + 1 - at);
            // The quoted part is at most 40 bytes, followed by the byte offset where the key
            // begins.
            const std::string place = "\"" + std::string(line.substr(0, 40)) + "\" at byte " + std::to_string(at);
            if (close == std::string_view::npos) return place + ": the line is not closed";
            // Parses "index,unit,value" between the parentheses, such as "\sz(0,2,12)". Any other
            // separator, or a missing number, sets fail or leaves a comma unmatched.
            std::istringstream in{std::string(text.substr(open, close - open))};
            long index = -1;
            long unit = -1;
            double value = 0.0;
            char comma1 = 0;
            char comma2 = 0;
            in >> index >> comma1 >> unit >> comma2 >> value;
            if (in.fail() || comma1 != ',' || comma2 != ',') return place + ": not an index, a unit and a number";
            if (unit < cunit::unit_none || unit > cunit::unit_pica) return place + ": no such unit";
            // Converts with the file format's base length, so every unit from unit_none up yields
            // a length in points to compare.
            const double points =
                cunit(static_cast<std::int32_t>(unit), static_cast<float>(value)).to_points(ceqn_qvf_length_base_pt);
            // The negated <= test is also true for a NaN result, so NaN is refused as well as
            // values too large.
            if (!std::isfinite(value) || !(std::fabs(points) <= ceqn_qvf_max_length_pt))
                return place + ": beyond " + std::to_string(static_cast<int>(ceqn_qvf_max_length_pt)) + " pt";
            if (size && !(value > 0.0)) return place + ": a size must be more than 0";
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> list_style_sets(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder cannot be read, the error_code form leaves an empty range and the list is
    // empty. Names are file stems without the extension.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (entry.is_regular_file(ec) && p.extension() == k_style_set_extension) names.push_back(p.stem().string());
    }
    // Sorted by byte order, so names with capital letters come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path style_set_file(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + k_style_set_extension);
}

// `except` is the index in names of the set being renamed, so keeping its own name is no clash. An
// index outside the list checks every name. The comparison is case-sensitive.
std::string style_set_name_problem(const std::string& name, const std::vector<std::string>& names, int except) {
    if (name.empty()) return k_style_set_name_missing;
    const bool control =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (control || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name.front() == '.')
        return k_style_set_name_bad;
    // The file's name (the name and ".qvs") must fit the 255 bytes a file name may have.
    if (name.size() > k_style_set_name_most_bytes) return k_style_set_name_long;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (static_cast<int>(i) != except && names[i] == name) return k_style_set_name_taken;
    return {};
}

std::string style_set_text(CQuorvelixDoc& doc) {
    mystring out;
    // Returns an empty string when the export fails. write_style_set treats empty text as a
    // failure.
    if (!ceqn_export_mgr::write_settings_only(&doc, &out)) return {};
    return std::string(out.c_str(), out.length());
}

qv::platform::file_write_result write_style_set(CQuorvelixDoc& doc, const std::filesystem::path& file) {
    const std::string text = style_set_text(doc);
    if (text.empty()) {
        qv::platform::file_write_result failed;
        failed.message = "cannot write " + file.string() + ": the settings could not be written as text";
        return failed;
    }
    return qv::platform::replace_file(file, text);
}

std::string style_set_text_problem(const std::string& text) {
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    reader.read_settings(&in);
    // A file cut short is told apart from other read failures. Length lines are checked only after
    // the block reads cleanly.
    if (reader.failure == fail_end_of_data) return "it ends before its settings block does (cut short?)";
    if (reader.failure != 0)
        return "its settings cannot be read" + (reader.failure_reason.empty() ? "" : ": " + reader.failure_reason);
    return length_line_problem(text);
}

// Expects text that style_set_text_problem has passed, because it reads again without checking.
void apply_style_set_text(CQuorvelixDoc& doc, const std::string& text) {
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    reader.read_settings(&in);
    // The colours are the document's own: only the background colour rides along in the copy.
    const int background = doc.background_color;
    reader.apply_settings(doc, false);
    doc.background_color = background;
    doc.modified = 1;
    doc.SetModifiedFlag(true);
    view_refresh(doc);
}

bool apply_style_set_file(CQuorvelixDoc& doc, const std::filesystem::path& file, std::string* problem) {
    std::string bytes;
    std::string why = read_file(file, bytes);
    if (why.empty()) why = style_set_text_problem(bytes);
    if (!why.empty()) {
        // The message puts the heading, the path and the reason on three lines. When problem is
        // null, only false is returned.
        if (problem != nullptr) *problem = std::string(k_style_set_file_bad) + "\n" + file.string() + "\n" + why;
        return false;
    }
    apply_style_set_text(doc, bytes);
    return true;
}

qv::platform::file_write_result make_default_style_set(const std::filesystem::path& folder, const std::string& name) {
    std::string bytes;
    const std::filesystem::path from = style_set_file(folder, name);
    const std::string why = read_file(from, bytes);
    if (!why.empty()) {
        qv::platform::file_write_result failed;
        failed.message = "cannot read " + from.string() + ": " + why;
        return failed;
    }
    // The bytes are copied unchanged. Their content is not checked, only the size limits in
    // read_file.
    return qv::platform::replace_file(folder / ceqn_default_settings_file, bytes);
}

}  // namespace qv::app
