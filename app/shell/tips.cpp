/*
 * Shows tips of the day one line at a time from a text file. The read position and the file's
 * change stamp live in the settings, so each showing continues after the last tip read. The
 * constructor opens the file, goes back to the top when the stamp differs, and reads the first
 * tip; next() advances and wraps to the top at most once; the destructor stores the offset that
 * follows the current tip.
 */
#include "app/shell/tips.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "platform/system/replace_file.h"

std::string_view qv_default_tips_text();

namespace qv::app {

namespace {

using qv::platform::k_section_settings;

// The file's change time as the C library writes it, without the line end.
std::string stamp_of(std::FILE* file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) return {};
    char text[64] = {};
    const std::time_t when = info.st_mtime;
    if (::ctime_r(&when, text) == nullptr) return {};
    std::string stamp(text);
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' ' || stamp.back() == '\r')) stamp.pop_back();
    return stamp;
}

bool is_tip_line(const char* line) {
    const char c = line[0];
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';' && c != '\0';
}

}  // namespace

bool tips_at_startup(qv::platform::profile_store& store) {
    // A stored 0, or no value at all, means the tips are shown; close() writes 1 to turn them off.
    return store.get_int(k_section_settings, k_tips_startup_key, 0) == 0;
}

bool install_default_tips(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / k_tips_file;
    std::error_code ec;
    // An existing file is left as it is, so a user's edited tips survive; a failed check falls
    // through to writing the file.
    if (std::filesystem::exists(file, ec)) return true;
    return qv::platform::replace_file(file, qv_default_tips_text()).ok;
}

tips_reader::tips_reader(qv::platform::profile_store& store, const std::filesystem::path& file) : m_store(store) {
    m_show_at_startup = tips_at_startup(store);
    long position = store.get_int(k_section_settings, k_tips_position_key, 0);
    m_file = std::fopen(file.c_str(), "rb");
    if (m_file == nullptr) {
        m_tip = k_tips_not_found;
        return;
    }
    const std::string stamp = stamp_of(m_file);
    // Any change of the file's modification time makes the stored offset meaningless, so reading
    // restarts at 0 and the new stamp is saved at once.
    if (stamp != store.get_string(k_section_settings, k_tips_stamp_key, "")) {
        position = 0;
        store.write_string(k_section_settings, k_tips_stamp_key, stamp);
    }
    if (position < 0 || std::fseek(m_file, position, SEEK_SET) != 0) {
        m_trouble = k_tips_trouble;
        std::rewind(m_file);
    }
    next();
}

tips_reader::~tips_reader() {
    if (m_file == nullptr) return;
    const long position = std::ftell(m_file);
    // ftell points just past the tip shown, so the next reader starts with the tip that follows
    // it.
    if (position >= 0) m_store.write_int(k_section_settings, k_tips_position_key, static_cast<std::int32_t>(position));
    std::fclose(m_file);
}

void tips_reader::next() {
    if (m_file == nullptr) return;
    char line[k_tips_line_bytes + 1];
    bool wrapped = false;
    for (;;) {
        // A line longer than k_tips_line_bytes comes back in pieces, and each later piece is
        // judged as a line of its own.
        if (std::fgets(line, sizeof line, m_file) != nullptr) {
            if (is_tip_line(line)) {
                m_tip = line;
                return;
            }
            continue;
        }
        // After the last tip the first one follows; a file without any shows an empty tip.
        if (wrapped) {
            m_tip.clear();
            return;
        }
        // One wrap per call: a second end of file means the file holds no tip line.
        wrapped = true;
        std::clearerr(m_file);
        if (std::fseek(m_file, 0, SEEK_SET) != 0) {
            m_trouble = k_tips_trouble;
            m_tip.clear();
            return;
        }
    }
}

void tips_reader::close(bool show_at_startup) {
    m_show_at_startup = show_at_startup;
    m_store.write_int(k_section_settings, k_tips_startup_key, show_at_startup ? 0 : 1);
}

}  // namespace qv::app
