#include "app/shell/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qv::app {

namespace {

std::string key_of(std::size_t index) { return std::string(k_recent_file_key_prefix) + std::to_string(index + 1); }

std::string absolute_of(std::string_view path) {
    std::error_code ec;
    const std::filesystem::path made = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? std::string(path) : made.lexically_normal().string();
}

}  // namespace

recent_files::recent_files(qv::platform::profile_store& store) : m_store(store) {
    for (std::size_t i = 0; i < k_recent_files_most; ++i) {
        std::string path = m_store.get_string(k_recent_files_section, key_of(i), "");
        if (path.empty() || std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end()) continue;
        m_paths.push_back(std::move(path));
    }
}

void recent_files::add(std::string_view path) {
    if (path.empty()) return;
    const std::string full = absolute_of(path);
    std::erase(m_paths, full);
    m_paths.insert(m_paths.begin(), full);
    if (m_paths.size() > k_recent_files_most) m_paths.resize(k_recent_files_most);
    store();
}

void recent_files::remove(std::string_view path) {
    if (std::erase(m_paths, std::string(path)) > 0) store();
}

std::string recent_files::menu_text(std::size_t index, std::string_view path) {
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (const char c : path) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

void recent_files::store() {
    std::vector<std::pair<std::string, qv::platform::profile_value>> values;
    for (std::size_t i = 0; i < k_recent_files_most; ++i) {
        values.emplace_back(key_of(i), i < m_paths.size() ? m_paths[i] : std::string());
    }
    m_store.write_values(k_recent_files_section, values);
}

}  // namespace qv::app
