/*
 * Keeps user settings as INI-like text: profile_document parses and prints sections of key=value
 * lines, with escaped names and values that are either decimal int32 or quoted strings. A
 * profile_storage keeps that text per root, either in memory or in one file per root under the
 * user's config folder, written through replace_file_with. profile_store sits between the two:
 * under its mutex it loads and parses lazily, reloads storage before each save so that another
 * writer's changes survive, and can hold writes until release_writes. A process-wide store sits
 * behind profile(), and each change bumps one atomic counter that readers can poll.
 */
#include "platform/settings/settings.h"

#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

namespace qv::platform {

namespace {

constexpr char k_hex_digits[] = "0123456789ABCDEF";
constexpr std::string_view k_utf8_bom = "\xEF\xBB\xBF";
// Last part of the settings folder path, under the XDG config home or ~/.config.
constexpr std::string_view k_profile_folder_name = "Quorvelix";
constexpr std::string_view k_profile_file_suffix = ".ini";
constexpr std::size_t k_file_name_limit = 255;  // NAME_MAX of the common Linux file systems
// Owner-only access for each folder that save creates.
constexpr mode_t k_profile_folder_mode = 0700;

// From 1, so that a reader may keep 0 for "never read".
std::atomic<std::uint64_t> g_profile_changes{1};

// Called after the change, with the lock that guards what changed held.
void note_profile_change() { g_profile_changes.fetch_add(1, std::memory_order_release); }

// Folds only A–Z, so name comparisons never depend on the C locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// C0 controls and DEL; bytes 0x80 and above do not count as controls here.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// -1 marks a byte that is not a hex digit, which unescape treats as a bad escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes \xHH with uppercase digits; unescape accepts either case.
void append_hex_escape(std::string& out, unsigned char c) {
    out += "\\x";
    out += k_hex_digits[c >> 4];
    out += k_hex_digits[c & 0xF];
}

// Only space and tab count as blanks; parse removes a trailing CR before trimming.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // Lead bytes C0, C1 and F5 and above never start a sequence, which refuses overlong two-byte
    // forms and code points above U+10FFFF; E0 and F0 raise the lowest second byte against
    // overlong forms. Example: C3 A9 gives 2, while E0 80 80 gives 0 because 80 is below A0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused rather than read past the end.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// Section and key names: printable ASCII stays, except the bytes that mean something in the format;
// blanks stay inside a name but not at its ends, where reading trims them.
std::string escape_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Example: " a=b " becomes \x20a\x3Db\x20. A one-byte name " " is at both edges and is
        // escaped too.
        const bool edge = i == 0 || i + 1 == name.size();
        const bool special = c == '\\' || c == '=' || c == '[' || c == ']' || c == '"' || c == ';' || c == '#';
        // Unlike values, names escape every byte from 0x80 up, so names stay plain ASCII in the
        // file.
        if (c >= 0x80 || is_control(c) || special || (c == ' ' && edge))
            append_hex_escape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// String values are quoted; well-formed UTF-8 stays readable, every other awkward byte is escaped.
std::string quote_value(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        // A well-formed multi-byte sequence is copied whole; a stray or broken byte becomes \xHH
        // and the scan moves on by one byte, so the text after it is still kept readable.
        if (c >= 0x80) {
            if (const std::size_t n = utf8_sequence_length(value, i); n != 0) {
                out.append(value.substr(i, n));
                i += n;
            } else {
                append_hex_escape(out, c);
                ++i;
            }
            continue;
        }
        // Backslash and quote are escaped so that the quoted text holds no raw quote, which
        // unescape would refuse; common controls get short escapes, the others \xHH.
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (is_control(c))
                    append_hex_escape(out, c);
                else
                    out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

// Undoes both escapings. Raw control bytes and raw quotes are refused: the writer never makes them.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // This refuses a raw tab as well, which the writer always writes as \t.
        if (is_control(c) || c == '"') return std::nullopt;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // A backslash as the last byte has nothing to escape, and the whole text fails.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Two bytes must follow the x. Example: in "\x4" the x is at 1, and 1 + 2 >= 3, so
                // it fails.
                if (i + 2 >= text.size()) return std::nullopt;
                const int high = hex_value(text[i + 1]);
                const int low = hex_value(text[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                // Every byte from 00 to FF can come back this way, control bytes included; only
                // their raw form is refused.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

// The name is unescaped first, so the byte limit applies to the decoded name; an empty name is
// refused.
std::optional<std::string> parse_name(std::string_view text) {
    auto name = unescape(text);
    if (!name || name->empty() || name->size() > k_profile_max_name_bytes) return std::nullopt;
    return name;
}

std::optional<profile_value> parse_value(std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        // A lone quote fails the size check; a quote that is opened but never closed fails the
        // check on the last byte.
        if (text.size() < 2 || text.back() != '"') return std::nullopt;
        auto s = unescape(text.substr(1, text.size() - 2));
        if (!s || s->size() > k_profile_max_string_bytes) return std::nullopt;
        return profile_value{std::move(*s)};
    }
    // Decimal only, independent of the C locale: an optional '-' and digits, nothing else.
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int32_t number = 0;
    // Empty text was refused above, so "key=" is a bad value. from_chars reports out-of-range
    // beyond int32, and the end check refuses trailing text: "-12" gives -12, while "12x", "1.5"
    // and "2147483648" are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return profile_value{number};
}

std::string format_value(const profile_value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // The longest int32, -2147483648, needs 11 bytes.
        char buffer[16];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        (void)ec;  // 16 bytes always hold an int32
        return std::string(buffer, end);
    }
    return quote_value(std::get<std::string>(value));
}

// The same limits as parse_name, applied to a name as the caller passes it, before any escaping.
bool valid_name(std::string_view name) { return !name.empty() && name.size() <= k_profile_max_name_bytes; }

std::string errno_text(int error) { return std::system_category().message(error); }

}  // namespace

// The warning_sink a profile_store uses when it is given none.
void stderr_warning(const std::string& message) { std::cerr << "quorvelix: warning: " << message << '\n'; }

// Orders names byte by byte after folding A–Z to lowercase, with a shorter prefix first: "Ab"
// sorts before "abc", and neither of "ab" and "AB" is less than the other, so a map ordered by it
// keeps them as one key.
bool profile_name_less::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto cb = static_cast<unsigned char>(ascii_lower(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// Uses the same folding as profile_name_less, so two names it calls equal are also equivalent
// under that order.
bool profile_names_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// ---- profile_document

const profile_value* profile_document::find(std::string_view section_name, std::string_view key) const {
    // Two lookups: the section index gives a position in m_sections, and that section's index
    // gives a position in its entries; nullptr when either lookup misses.
    const auto s = m_index.find(section_name);
    if (s == m_index.end()) return nullptr;
    const section& sec = m_sections[s->second];
    const auto e = sec.index.find(key);
    return e == sec.index.end() ? nullptr : &sec.entries[e->second].value;
}

// A new section is appended, so sections keep the order in which they were first named; the index
// records its position in m_sections.
profile_document::section& profile_document::section_for(std::string_view name) {
    if (const auto s = m_index.find(name); s != m_index.end()) return m_sections[s->second];
    m_index.emplace(std::string(name), m_sections.size());
    m_sections.push_back(section{std::string(name), {}, {}});
    return m_sections.back();
}

// An existing key keeps its place and takes the new value; a new key is appended, so to_text
// writes keys in the order they were first set.
void profile_document::set(std::string_view section_name, std::string_view key, profile_value value) {
    section& sec = section_for(section_name);
    if (const auto e = sec.index.find(key); e != sec.index.end()) {
        sec.entries[e->second].value = std::move(value);
        return;
    }
    sec.index.emplace(std::string(key), sec.entries.size());
    sec.entries.push_back(entry{std::string(key), std::move(value)});
}

// One blank line separates sections; names are escaped and values formatted so that parse reads
// back the same document.
std::string profile_document::to_text() const {
    std::string out;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const section& sec = m_sections[i];
        if (i != 0) out += '\n';
        out += '[';
        out += escape_name(sec.name);
        out += "]\n";
        for (const entry& e : sec.entries) {
            out += escape_name(e.key);
            out += '=';
            out += format_value(e.value);
            out += '\n';
        }
    }
    return out;
}

// Names are compared as plain strings, and sections and entries by position, so the same settings
// in another order or spelling compare unequal.
bool profile_document::operator==(const profile_document& other) const {
    if (m_sections.size() != other.m_sections.size()) return false;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const section& a = m_sections[i];
        const section& b = other.m_sections[i];
        if (a.name != b.name || a.entries.size() != b.entries.size()) return false;
        for (std::size_t k = 0; k < a.entries.size(); ++k)
            if (a.entries[k].key != b.entries[k].key || a.entries[k].value != b.entries[k].value) return false;
    }
    return true;
}

profile_document profile_document::parse(std::string_view text, profile_parse_report& report) {
    profile_document doc;
    report = {};
    auto bad = [&report](std::size_t line, const char* problem) {
        if (report.bad_lines++ == 0) {
            report.first_bad_line = line;
            report.first_problem = problem;
        }
    };
    // A file over the limit is not parsed at all, so every value takes its default.
    if (text.size() > k_profile_max_file_bytes) {
        bad(0, "the file is too large");
        return doc;
    }
    // A leading UTF-8 byte order mark is dropped.
    if (text.substr(0, k_utf8_bom.size()) == k_utf8_bom) text.remove_prefix(k_utf8_bom.size());

    std::optional<std::string> current;  // the section the next keys belong to
    bool in_bad_section = false;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the loop ends once nothing is left, so a trailing
        // newline adds no empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Removes the CR of a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The length limit is checked before trimming, so blanks count toward it.
        if (line.size() > k_profile_max_line_bytes) {
            bad(line_number, "the line is too long");
            continue;
        }
        line = trim(line);
        // After trimming, blank lines and lines starting with ; or # are comments.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            std::optional<std::string> name;
            // Example: "[ view ]" gives the name "view"; "[view" or "[]" gives no name and counts
            // as a bad header.
            if (line.size() >= 2 && line.back() == ']') name = parse_name(trim(line.substr(1, line.size() - 2)));
            if (!name) {
                bad(line_number, "bad section header");
                // Clearing current makes the keys under a bad header bad lines too, instead of
                // letting them land in the section before it.
                current.reset();
                in_bad_section = true;
                continue;
            }
            // current takes the name the document stores, so a repeated header adds to the section
            // that already exists.
            current = doc.section_for(*name).name;
            in_bad_section = false;
            continue;
        }

        // The first '=' splits the key from the value, so a quoted value may contain '='; a key's
        // own '=' is written escaped.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            bad(line_number, "not a key=value line");
            continue;
        }
        if (!current) {
            bad(line_number, in_bad_section ? "key under a bad section header" : "key before any section header");
            continue;
        }
        auto key = parse_name(trim(line.substr(0, equals)));
        if (!key) {
            bad(line_number, "bad key");
            continue;
        }
        auto value = parse_value(trim(line.substr(equals + 1)));
        if (!value) {
            bad(line_number, "bad value");
            continue;
        }
        // A key that repeats in a section keeps its first place and takes the value of its last
        // line.
        doc.set(*current, *key, std::move(*value));
    }
    return doc;
}

// ---- memory_profile_storage

profile_storage::load_result memory_profile_storage::load(const std::string& root) {
    std::lock_guard lock(m_mutex);
    const auto it = m_texts.find(root);
    // A root that was never saved gives the default load_result.
    if (it == m_texts.end()) return {};
    return {load_result::state::loaded, it->second, {}};
}

// An in-memory save never fails, so error is left untouched.
bool memory_profile_storage::save(const std::string& root, std::string_view text, std::string&) {
    std::lock_guard lock(m_mutex);
    m_texts[root] = std::string(text);
    return true;
}

std::string memory_profile_storage::describe(const std::string& root) const {
    return "settings of \"" + root + "\" (in memory)";
}

std::optional<std::string> memory_profile_storage::text(const std::string& root) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_texts.find(root);
    if (it == m_texts.end()) return std::nullopt;
    return it->second;
}

void memory_profile_storage::set_text(const std::string& root, std::string text) {
    std::lock_guard lock(m_mutex);
    m_texts[root] = std::move(text);
}

// ---- file names and folders

std::optional<std::string> profile_file_name(std::string_view root) {
    if (root.empty()) return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < root.size(); ++i) {
        const auto c = static_cast<unsigned char>(root[i]);
        // Letters, digits, space, '-' and '_' stay, and so does '.' except as the first byte, so
        // no name starts with a dot; backslash becomes '+', and every other byte, '+' and '/'
        // included, becomes %HH. Example: "a/b" gives "a%2Fb.ini" and ".x" gives "%2Ex.ini".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '-' || c == '_' || (c == '.' && i != 0);
        if (plain) {
            name += static_cast<char>(c);
        } else if (c == '\\') {
            name += '+';
        } else {
            name += '%';
            name += k_hex_digits[c >> 4];
            name += k_hex_digits[c & 0xF];
        }
    }
    name += k_profile_file_suffix;
    // 84 bytes that each need %HH already give 252 + 4 = 256 bytes, which is refused.
    if (name.size() > k_file_name_limit) return std::nullopt;
    return name;
}

std::optional<std::filesystem::path> user_profile_folder(const environment_lookup& getenv) {
    auto absolute = [](const char* value) -> std::optional<std::filesystem::path> {
        if (value == nullptr || *value == '\0') return std::nullopt;
        std::filesystem::path p(value);
        if (!p.is_absolute()) return std::nullopt;  // XDG base directories must be absolute
        return p;
    };
    // XDG_CONFIG_HOME wins when it is set and absolute; otherwise HOME/.config is used. A relative
    // or empty value counts as unset.
    if (auto config = absolute(getenv("XDG_CONFIG_HOME"))) return *config / k_profile_folder_name;
    if (auto home = absolute(getenv("HOME"))) return *home / ".config" / k_profile_folder_name;
    return std::nullopt;
}

// Reads the process environment.
std::optional<std::filesystem::path> user_profile_folder() {
    return user_profile_folder([](const char* name) { return std::getenv(name); });
}

// ---- file_profile_storage

file_profile_storage::file_profile_storage(std::filesystem::path folder) : m_folder(std::move(folder)) {}

// An empty path means either no folder or no valid file name for the root; load and save both test
// for it.
std::filesystem::path file_profile_storage::path_for(const std::string& root) const {
    if (m_folder.empty()) return {};
    const auto name = profile_file_name(root);
    if (!name) return {};
    return m_folder / *name;
}

std::string file_profile_storage::describe(const std::string& root) const {
    const auto path = path_for(root);
    if (path.empty()) return "settings of \"" + root + "\"";
    return "settings file " + path.string();
}

profile_storage::load_result file_profile_storage::load(const std::string& root) {
    using state = load_result::state;
    if (m_folder.empty()) return {};  // nowhere to keep settings: every value reads as its default
    const auto path = path_for(root);
    if (path.empty()) return {};  // nothing can be stored under such a root; save says why

    // Non-blocking, so that a FIFO put in the file's place cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A missing file, or a path part that is not a folder, is not an error: the defaults
        // apply.
        if (error == ENOENT || error == ENOTDIR) return {};
        return {state::unreadable, {}, errno_text(error)};
    }
    load_result result{state::loaded, {}, {}};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = {state::unreadable, {}, errno_text(errno)};
    } else if (!S_ISREG(info.st_mode)) {
        result = {state::unreadable, {}, "not a regular file"};
    } else {
        // One byte beyond the limit is enough for the parser to see that the file is too large.
        const std::size_t limit = k_profile_max_file_bytes + 1;
        // Starts at the size fstat gave plus one, so reading a file of exactly that size ends with
        // a 0-byte read rather than a resize. Example: 100 bytes gives a 101-byte buffer.
        result.text.resize(
            std::min<std::size_t>(limit, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1));
        std::size_t filled = 0;
        while (filled < limit) {
            // A file that grew since fstat doubles the buffer, never past limit.
            if (filled == result.text.size()) result.text.resize(std::min(limit, result.text.size() * 2));
            const ssize_t n = ::read(fd, result.text.data() + filled, result.text.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = {state::unreadable, {}, errno_text(errno)};
                break;
            }
            if (n == 0) break;
            filled += static_cast<std::size_t>(n);
        }
        // Trims to what was read; a failed read has already replaced the whole result.
        if (result.status == state::loaded) result.text.resize(filled);
    }
    ::close(fd);
    return result;
}

// Loops over short writes and EINTR; any other error ends it with its text.
bool file_profile_storage::write_bytes(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno_text(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool file_profile_storage::save(const std::string& root, std::string_view text, std::string& error) {
    if (m_folder.empty()) {
        error = "there is no settings folder (neither XDG_CONFIG_HOME nor HOME gives one)";
        return false;
    }
    const auto path = path_for(root);
    if (path.empty()) {
        error = "the settings root has no valid file name";
        return false;
    }

    // Missing folders are made private, as XDG base directories should be.
    std::filesystem::path partial;
    // Each prefix of the folder path is made in turn; prefixes that are already folders are
    // skipped, and EEXIST covers a folder made by someone else in the meantime.
    for (const auto& part : m_folder) {
        partial /= part;
        struct stat info {};
        if (::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        if (::mkdir(partial.c_str(), k_profile_folder_mode) != 0 && errno != EEXIST) {
            error = "cannot create " + partial.string() + ": " + errno_text(errno);
            return false;
        }
    }

    // The callback opens, without O_CREAT, the temporary path that replace_file_with gives it,
    // writes the whole text and closes it. A close failure counts only when the writes succeeded,
    // so the first reason is kept.
    const file_write_result written =
        replace_file_with(path, [&](const std::filesystem::path& temporary, std::string& reason) {
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) {
                reason = errno_text(errno);
                return false;
            }
            bool ok = write_bytes(fd, text, reason);
            if (::close(fd) != 0 && ok) {
                reason = errno_text(errno);
                ok = false;
            }
            return ok;
        });
    if (!written) error = written.message;
    return written.ok;
}

// ---- profile_store

profile_store::profile_store(std::string root, std::shared_ptr<profile_storage> storage, warning_sink warn)
    : m_root(std::move(root)), m_storage(std::move(storage)), m_warn(warn ? std::move(warn) : stderr_warning) {}

// Storage is loaded each time, but the parsed document stays when status, text and error match
// what was last seen; this keeps values set while writes are held, and does not repeat a warning
// for the same damage.
void profile_store::refresh() {
    auto current = m_storage->load(m_root);
    if (m_loaded && current.status == m_seen.status && current.text == m_seen.text && current.error == m_seen.error)
        return;
    m_loaded = true;
    m_seen = std::move(current);
    // Each new load starts from an empty document, so absent or unreadable storage leaves every
    // value at its default.
    m_document = {};
    using state = profile_storage::load_result::state;
    if (m_seen.status == state::unreadable) {
        m_warn(m_storage->describe(m_root) + " cannot be read (" + m_seen.error + "); default settings are used");
    } else if (m_seen.status == state::loaded) {
        profile_parse_report report;
        m_document = profile_document::parse(m_seen.text, report);
        if (report.damaged()) {
            std::string message = m_storage->describe(m_root) + " is damaged: ";
            if (report.first_bad_line == 0) {
                message += report.first_problem;
            } else {
                message += std::to_string(report.bad_lines) + (report.bad_lines == 1 ? " line" : " lines") +
                           " could not be read (first at line " + std::to_string(report.first_bad_line) + ": " +
                           report.first_problem + ")";
            }
            m_warn(message + "; those settings take their defaults");
        }
    }
    note_profile_change();
}

// The first read loads lazily under the mutex; a value of the other type, such as a string where
// an int is asked for, gives the fallback.
std::int32_t profile_store::get_int(std::string_view section, std::string_view key, std::int32_t fallback) {
    std::lock_guard lock(m_mutex);
    if (!m_loaded) refresh();
    const profile_value* value = m_document.find(section, key);
    const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
    return number ? *number : fallback;
}

std::string profile_store::get_string(std::string_view section, std::string_view key, std::string_view fallback) {
    std::lock_guard lock(m_mutex);
    if (!m_loaded) refresh();
    const profile_value* value = m_document.find(section, key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(fallback);
}

bool profile_store::write_int(std::string_view section, std::string_view key, std::int32_t value) {
    return write_values(section, {{std::string(key), value}});
}

bool profile_store::write_string(std::string_view section, std::string_view key, std::string_view value) {
    return write_values(section, {{std::string(key), std::string(value)}});
}

// Names are checked before values; only string lengths are limited, and every int32 is valid.
bool profile_store::valid_value(std::string_view section, std::string_view key, const profile_value& value) {
    if (!valid_name(section) || !valid_name(key)) {
        m_warn("setting not saved: section and key names must have 1 to " + std::to_string(k_profile_max_name_bytes) +
               " bytes");
        return false;
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text && text->size() > k_profile_max_string_bytes) {
        m_warn("setting \"" + std::string(key) + "\" not saved: its text is longer than " +
               std::to_string(k_profile_max_string_bytes) + " bytes");
        return false;
    }
    return true;
}

bool profile_store::write_values(std::string_view section,
                                 const std::vector<std::pair<std::string, profile_value>>& values) {
    // Every pair is checked before anything changes, so one bad key stops all of them from being
    // saved.
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : values)
        if (!valid_value(section, key, value)) return false;
    // An empty list has nothing to check or store, and succeeds.
    if (values.empty()) return true;
    std::vector<held_value> changes;
    changes.reserve(values.size());
    for (const auto& [key, value] : values) changes.push_back({std::string(section), key, value});
    // Example: a single key "zoom" gives setting "zoom"; several keys name their section instead.
    const std::string what = values.size() == 1 ? "setting \"" + values.front().first + "\""
                                                : "settings of \"" + std::string(section) + "\"";
    // While writes are held, values go into the document, so reads see them at once, and into
    // m_held for release_writes; nothing reaches storage yet.
    if (m_holds > 0) {
        if (!m_loaded) refresh();
        // Unreadable storage refuses even held values, as store_values would refuse them later.
        if (m_seen.status == profile_storage::load_result::state::unreadable) {
            m_warn(what + " not saved: " + m_storage->describe(m_root) +
                   " exists but cannot be read, and is left as it is");
            return false;
        }
        for (held_value& change : changes) {
            m_document.set(change.section, change.key, change.value);
            m_held.push_back(std::move(change));
        }
        note_profile_change();
        return true;
    }
    return store_values(changes, what);
}

// Holds nest: each hold_writes needs its own release_writes.
void profile_store::hold_writes() {
    std::lock_guard lock(m_mutex);
    ++m_holds;
}

bool profile_store::release_writes() {
    std::lock_guard lock(m_mutex);
    // Only the release that brings the count to 0 stores anything; an unmatched release does
    // nothing and reports success.
    if (m_holds == 0 || --m_holds > 0 || m_held.empty()) return true;
    const std::vector<held_value> held = std::move(m_held);
    m_held.clear();
    if (store_values(held, "settings")) return true;
    // The held values were never stored: reads go back to what is.
    m_loaded = false;
    note_profile_change();
    return false;
}

bool profile_store::store_values(const std::vector<held_value>& values, const std::string& what) {
    refresh();  // keep what another instance wrote since we loaded
    if (m_seen.status == profile_storage::load_result::state::unreadable) {
        m_warn(what + " not saved: " + m_storage->describe(m_root) +
               " exists but cannot be read, and is left as it is");
        return false;
    }
    // The changes go into a copy, so a failed save leaves m_document as it was read from storage.
    profile_document updated = m_document;
    for (const held_value& v : values) updated.set(v.section, v.key, v.value);
    std::string text = updated.to_text();
    // The file already holds these very bytes: replacing it would only cost a flush to the disk.
    if (m_seen.status == profile_storage::load_result::state::loaded && text == m_seen.text) {
        m_document = std::move(updated);
        return true;
    }
    std::string error;
    if (!m_storage->save(m_root, text, error)) {
        m_warn(what + " not saved in " + m_storage->describe(m_root) + ": " + error);
        return false;
    }
    m_document = std::move(updated);
    // m_seen takes the written text, so the next refresh finds the same text and keeps this
    // document without parsing it again.
    m_seen = {profile_storage::load_result::state::loaded, std::move(text), {}};
    note_profile_change();
    return true;
}

// ---- the process-wide store

namespace {
// Guards the creation and swapping of g_profile, not the methods of the store itself.
std::mutex g_profile_mutex;
std::unique_ptr<profile_store> g_profile;
}  // namespace

std::unique_ptr<profile_store> make_user_profile(std::string root) {
    // Any value of QV_TESTING, even an empty one, selects a store kept in memory.
    if (std::getenv("QV_TESTING") != nullptr) return make_memory_profile(std::move(root));
    // Without a usable folder the file storage gets an empty path: reads give defaults and saves
    // fail with a warning.
    return std::make_unique<profile_store>(
        std::move(root),
        std::make_shared<file_profile_storage>(user_profile_folder().value_or(std::filesystem::path())));
}

std::unique_ptr<profile_store> make_memory_profile(std::string root, warning_sink warn) {
    return std::make_unique<profile_store>(std::move(root), std::make_shared<memory_profile_storage>(),
                                           std::move(warn));
}

// Made on first use; the reference is to the store installed at the time of the call.
profile_store& profile() {
    std::lock_guard lock(g_profile_mutex);
    if (!g_profile) g_profile = make_user_profile(std::string(k_profile_root));
    return *g_profile;
}

// Swaps store in and returns the store it replaces, which may be null; the change counter moves,
// so readers see a change.
std::unique_ptr<profile_store> install_profile(std::unique_ptr<profile_store> store) {
    std::lock_guard lock(g_profile_mutex);
    std::swap(g_profile, store);
    note_profile_change();
    return store;
}

// The acquire load pairs with the release increment in note_profile_change.
std::uint64_t profile_changes() { return g_profile_changes.load(std::memory_order_acquire); }

// Installs store for the lifetime of this object and puts the previous store back in the
// destructor, so nested scopes must end in reverse order.
scoped_profile::scoped_profile(std::unique_ptr<profile_store> store) : m_previous(install_profile(std::move(store))) {}

scoped_profile::~scoped_profile() { install_profile(std::move(m_previous)); }

}  // namespace qv::platform
