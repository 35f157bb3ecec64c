// Profile settings: the program's persistent preferences, organised as application roots that hold
// sections ("QVSetting", "ImpExpOptions", "window size", ...) of keys with integer or string values.
//
// Storage. Each root is one text file in the user's configuration folder:
//     $XDG_CONFIG_HOME/Quorvelix/<file name of the root>.ini     (XDG_CONFIG_HOME set and absolute)
//     $HOME/.config/Quorvelix/<file name of the root>.ini         (otherwise)
// The file name of a root (profile_file_name) keeps ASCII letters, digits, blank, '-', '_' and '.',
// turns each backslash into '+', and writes every other byte as %XX (upper-case hex); a leading '.'
// becomes %2E so that no root makes a hidden file or "." / "..". The mapping is one-to-one, so two
// roots never share a file, and no root can name a path outside the folder: "Quorvelix Equation
// Editor\v7" is stored in "Quorvelix Equation Editor+v7.ini".
//
// Format (see profile_document): "[section]" headers and "key=value" lines; an integer value is
// plain decimal, a string value is quoted with backslash escapes, so any byte string round-trips.
// Section and key names compare case-insensitively (ASCII) and keep the spelling first written.
// Reading an integer from a string value, or a string from an integer value, gives the default, as
// the registry's typed values do.
//
// Write-through. Every write re-reads the file, applies the one change and writes the whole file
// to a temporary file in the same folder, which is fsync'ed and renamed over the old one. The
// program writes settings only at a handful of moments (a toggle, a dialog's OK, shut-down), so
// the cost is small, nothing is lost if the program is killed later, there is no flush that a
// caller could forget, and re-reading first keeps the keys another running instance wrote (two
// instances writing in the same instant are not locked against each other: the later file wins).
// An owner that saves a whole section at once uses write_values: one replacement for all of it.
// A moment that writes many sections (closing the editor) holds the writes with a
// profile_write_batch: reads see each value at once, and the file is replaced once, when the batch
// ends, re-read first as every write is. A write that would leave the file's text as it is does not
// replace the file. Reads are served from the copy loaded at the first access.
//
// Damage. A file that cannot be understood in part reads as defaults for those parts, with one
// warning through the store's warning sink; reading never rewrites the file. The next write keeps
// what was understood and drops the rest. A file that exists but cannot be read at all (an I/O or
// permission error) is never overwritten: writes fail until it is readable again.
//
// Tests: a store is made over any profile_storage (memory_profile_storage, or file_profile_storage
// over a temporary folder) and installed process-wide with scoped_profile. When the environment
// variable QV_TESTING is set, the process-wide default keeps its settings in memory, so a test
// that forgets to install a store still never touches the user's real configuration.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::platform {

// The application roots: normal and embedded mode share one; host mode keeps its own.
inline constexpr std::string_view k_profile_root = "Quorvelix Equation Editor\\v7";
inline constexpr std::string_view k_host_profile_root = "Quorvelix Equation Editor\\SDI\\v7";

inline constexpr std::string_view k_section_settings = "QVSetting";
inline constexpr std::string_view k_section_impexp_options = "ImpExpOptions";
inline constexpr std::string_view k_section_window_size = "window size";

// Bounds on what a settings file may hold; anything larger is damage, not a reason to allocate.
inline constexpr std::size_t k_profile_max_file_bytes = 1u << 20;
inline constexpr std::size_t k_profile_max_line_bytes = 1u << 17;
inline constexpr std::size_t k_profile_max_name_bytes = 255;         // section and key names
inline constexpr std::size_t k_profile_max_string_bytes = 1u << 14;  // stored texts
// An escape takes at most 4 bytes per byte, so the longest key with the longest text fits a line.
static_assert(4 * (k_profile_max_name_bytes + k_profile_max_string_bytes) + 3 <= k_profile_max_line_bytes);

// Receives one line of text per problem worth telling the user about.
using warning_sink = std::function<void(const std::string&)>;
void stderr_warning(const std::string& message);

// ASCII case-insensitive ordering, as the registry compares names.
struct profile_name_less {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
bool profile_names_equal(std::string_view a, std::string_view b);

using profile_value = std::variant<std::int32_t, std::string>;

// What a parse could not understand: the number of lines dropped and the first of them.
struct profile_parse_report {
    std::size_t bad_lines = 0;
    std::size_t first_bad_line = 0;  // 1-based; 0 when the whole text was refused (too large)
    std::string first_problem;
    bool damaged() const { return bad_lines != 0; }
};

// The parsed content of one root: sections in the order first seen, keys likewise.
class profile_document {
public:
    const profile_value* find(std::string_view section, std::string_view key) const;
    // Sets a value; a new section or key takes the spelling given, an existing one keeps its own.
    void set(std::string_view section, std::string_view key, profile_value value);
    bool empty() const { return m_sections.empty(); }

    std::string to_text() const;
    // Never fails: lines it cannot understand are dropped and counted in the report.
    static profile_document parse(std::string_view text, profile_parse_report& report);

    bool operator==(const profile_document& other) const;

private:
    struct entry {
        std::string key;
        profile_value value;
    };
    struct section {
        std::string name;
        std::vector<entry> entries;
        std::map<std::string, std::size_t, profile_name_less> index;
    };
    section& section_for(std::string_view name);

    std::vector<section> m_sections;
    std::map<std::string, std::size_t, profile_name_less> m_index;
};

// Where the text of each root is kept.
class profile_storage {
public:
    struct load_result {
        enum class state { absent, loaded, unreadable };
        state status = state::absent;
        std::string text;   // when loaded
        std::string error;  // when unreadable
    };
    virtual ~profile_storage() = default;
    virtual load_result load(const std::string& root) = 0;
    // Replaces the whole text of a root; on failure the old text is still there and `error` says why.
    virtual bool save(const std::string& root, std::string_view text, std::string& error) = 0;
    // Names the place of a root in messages.
    virtual std::string describe(const std::string& root) const = 0;
};

class memory_profile_storage : public profile_storage {
public:
    load_result load(const std::string& root) override;
    bool save(const std::string& root, std::string_view text, std::string& error) override;
    std::string describe(const std::string& root) const override;

    std::optional<std::string> text(const std::string& root) const;
    void set_text(const std::string& root, std::string text);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_texts;
};

class file_profile_storage : public profile_storage {
public:
    // `folder` is created (mode 0700) at the first save; an empty path makes every save fail.
    explicit file_profile_storage(std::filesystem::path folder);

    load_result load(const std::string& root) override;
    bool save(const std::string& root, std::string_view text, std::string& error) override;
    std::string describe(const std::string& root) const override;

    const std::filesystem::path& folder() const { return m_folder; }
    // Empty when the root has no valid file name.
    std::filesystem::path path_for(const std::string& root) const;

protected:
    // Writes all bytes to the temporary file; a test overrides it to fail part-way.
    virtual bool write_bytes(int fd, std::string_view bytes, std::string& error);

private:
    std::filesystem::path m_folder;
};

// The file name of a root (see the top of this header); nullopt for an empty root or one whose name
// would exceed the file system's name limit.
std::optional<std::string> profile_file_name(std::string_view root);

// The user's settings folder ending in "Quorvelix", from the environment as `getenv` reports it;
// nullopt when neither XDG_CONFIG_HOME nor HOME gives an absolute path.
using environment_lookup = std::function<const char*(const char*)>;
std::optional<std::filesystem::path> user_profile_folder(const environment_lookup& getenv);
std::optional<std::filesystem::path> user_profile_folder();

// The settings of one root. Thread-safe; reads and writes are serialised. The warning sink is
// called with the store locked, so it must not use the store.
class profile_store {
public:
    profile_store(std::string root, std::shared_ptr<profile_storage> storage, warning_sink warn = stderr_warning);

    const std::string& root() const { return m_root; }

    std::int32_t get_int(std::string_view section, std::string_view key, std::int32_t fallback);
    std::string get_string(std::string_view section, std::string_view key, std::string_view fallback);
    // False when the value could not be stored (bad or overlong name or value, storage failure);
    // the reason went to the warning sink and the old value stays.
    bool write_int(std::string_view section, std::string_view key, std::int32_t value);
    bool write_string(std::string_view section, std::string_view key, std::string_view value);
    // Writes many values of one section with a single file replacement (all or none), for owners
    // that save a whole section at once, such as the import/export options at exit.
    bool write_values(std::string_view section, const std::vector<std::pair<std::string, profile_value>>& values);

    // Writes made while writes are held go to the storage together when the last hold is let go
    // (profile_write_batch holds them for a scope). Letting go is false when they could not be
    // stored (the reason went to the warning sink); reads then give what is stored.
    void hold_writes();
    bool release_writes();

private:
    struct held_value {
        std::string section;
        std::string key;
        profile_value value;
    };
    // Brings the cached document up to the stored text; warns once per distinct damaged text.
    void refresh();
    bool valid_value(std::string_view section, std::string_view key, const profile_value& value);
    // Re-reads the stored text, applies `values` and replaces the stored text when that changed it.
    bool store_values(const std::vector<held_value>& values, const std::string& what);

    std::string m_root;
    std::shared_ptr<profile_storage> m_storage;
    warning_sink m_warn;
    std::mutex m_mutex;
    bool m_loaded = false;
    profile_storage::load_result m_seen;  // the stored state the cache was made from
    profile_document m_document;
    int m_holds = 0;
    std::vector<held_value> m_held;  // written while held, in order, not yet stored
};

// Holds the writes of a store while it lives: they reach the storage in one replacement when it ends
// or at commit().
class profile_write_batch {
public:
    explicit profile_write_batch(profile_store& store) : m_store(store) { m_store.hold_writes(); }
    ~profile_write_batch() {
        if (!m_released) m_store.release_writes();
    }
    profile_write_batch(const profile_write_batch&) = delete;
    profile_write_batch& operator=(const profile_write_batch&) = delete;

    // False when the held writes could not be stored.
    bool commit() {
        m_released = true;
        return m_store.release_writes();
    }

private:
    profile_store& m_store;
    bool m_released = false;
};

// A store for `root` in the user's settings folder (or in memory when QV_TESTING is set).
std::unique_ptr<profile_store> make_user_profile(std::string root);
// A store that keeps its settings in memory only, for tests of the code that uses profile().
std::unique_ptr<profile_store> make_memory_profile(std::string root = std::string(k_profile_root),
                                                   warning_sink warn = stderr_warning);

// The process-wide store that the rest of the program reads and writes; made at first use for the
// normal-mode root. The application installs the host-mode store at start-up in host mode.
profile_store& profile();
// A count that moves on at every change of what a store's reads give (its settings taken in at the
// first read or again before a write, or written) and at every store installed process-wide. A
// setting read at every layout is kept with the count read before it and looked up again only once
// the count has moved.
std::uint64_t profile_changes();

// Replaces the process-wide store and returns the previous one. Install only while no other thread
// uses profile(): the reference it returned before stays valid only as long as the old store lives.
std::unique_ptr<profile_store> install_profile(std::unique_ptr<profile_store> store);

// Installs a store for the lifetime of the object and puts the previous one back afterwards.
class scoped_profile {
public:
    explicit scoped_profile(std::unique_ptr<profile_store> store);
    ~scoped_profile();
    scoped_profile(const scoped_profile&) = delete;
    scoped_profile& operator=(const scoped_profile&) = delete;

private:
    std::unique_ptr<profile_store> m_previous;
};

}  // namespace qv::platform
