#include "app/commands/style_sets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/commands/command_map.h"
#include "app/document/quorvelix_doc.h"
#include "core/base/myinputstream.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/system/replace_file.h"

namespace qv::app {

namespace {

// Style-set files are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t k_style_set_most_bytes = 1 << 20;

bool read_file(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > k_style_set_most_bytes) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

std::vector<std::string> list_style_sets(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (entry.is_regular_file(ec) && p.extension() == k_style_set_extension) names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path style_set_file(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + k_style_set_extension);
}

std::string style_set_name_problem(const std::string& name, const std::vector<std::string>& names, int except) {
    if (name.empty()) return k_style_set_name_missing;
    if (name.find('/') != std::string::npos || name.front() == '.') return k_style_set_name_bad;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (static_cast<int>(i) != except && names[i] == name) return k_style_set_name_taken;
    return {};
}

std::string style_set_text(CQuorvelixDoc& doc) {
    mystring out;
    if (!ceqn_export_mgr::write_settings_only(&doc, &out)) return {};
    return std::string(out.c_str(), out.length());
}

bool write_style_set(CQuorvelixDoc& doc, const std::filesystem::path& file) {
    const std::string text = style_set_text(doc);
    return !text.empty() && qv::platform::replace_file(file, text).ok;
}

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

bool apply_style_set_file(CQuorvelixDoc& doc, const std::filesystem::path& file) {
    std::string bytes;
    if (!read_file(file, bytes)) return false;
    apply_style_set_text(doc, bytes);
    return true;
}

bool make_default_style_set(const std::filesystem::path& folder, const std::string& name) {
    std::string bytes;
    if (!read_file(style_set_file(folder, name), bytes)) return false;
    return qv::platform::replace_file(folder / ceqn_default_settings_file, bytes).ok;
}

}  // namespace qv::app
