/*
 * Turns the two preference records into their file bytes and back, and finds, reads and writes the
 * files in the data folder. pref_writer appends fields to a byte string, and pref_reader takes
 * them off in the same order. Nothing in a file names its fields, so the field order in each
 * *_bytes function must match its *_from counterpart exactly. read_file checks a file's size
 * before any byte is parsed, and writes go through replace_file.
 */
#include "plugin/prefs/plugin_prefs.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/replace_file.h"

namespace qv::plugin {

namespace {

class pref_writer {
public:
    // Writes the low `bytes` bytes of value, lowest first, and drops any higher bits: 0x10203
    // written with 2 bytes becomes 03 02.
    void integer(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void flag(bool value) { integer(value ? 1 : 0, 2); }
    void text(const std::string& value) {
        // The 4-byte count comes before the bytes; the reader refuses a count above
        // k_pref_string_max_bytes.
        integer(value.size(), 4);
        out_.append(value);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads fields in order; after the first field that is not there whole, every read fails.
class pref_reader {
public:
    explicit pref_reader(std::string_view bytes) : bytes_(bytes) {}
    bool integer(std::uint64_t& value, int bytes) {
        // The subtraction keeps pos_ + bytes from overflowing. pos_ never passes bytes_.size(), so
        // the difference is the count left.
        if (failed_ || bytes_.size() - pos_ < static_cast<std::size_t>(bytes)) return fail();
        value = 0;
        // Little endian is built from the last byte back to the first: bytes 01 02 at width 2 give
        // (0x02 << 8) | 0x01 = 0x0201.
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        pos_ += static_cast<std::size_t>(bytes);
        return true;
    }
    void flag(bool& field) {
        std::uint64_t value = 0;
        // On failure the field keeps its default; any nonzero value reads as set.
        if (integer(value, 2)) field = value != 0;
    }
    void number16(std::uint16_t& field) {
        std::uint64_t value = 0;
        if (integer(value, 2)) field = static_cast<std::uint16_t>(value);
    }
    void text(std::string& field) {
        std::uint64_t size = 0;
        if (!integer(size, 4)) return;
        // The limit keeps a damaged count from claiming gigabytes, and the remaining-size test
        // refuses a count that runs past the end. Either way the reader fails for good, and this
        // field and all later ones keep their defaults.
        if (size > k_pref_string_max_bytes || bytes_.size() - pos_ < size) {
            fail();
            return;
        }
        field.assign(bytes_.substr(pos_, size));
        pos_ += size;
    }
    void pair(delimiter_pair& field) {
        text(field.begin);
        text(field.end);
        flag(field.enabled);
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Gives the whole file, or nullopt when it is not a regular file, its size cannot be taken or
// exceeds 16 × 32768 = 524288 bytes, or it cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // Far larger than any record: a bigger file is not ours.
    if (std::filesystem::file_size(file, ec) > 16 * k_pref_string_max_bytes || ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The is_directory test decides the result. A folder that already exists counts as success, and a
// path taken by a plain file counts as failure.
bool make_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

// Every delimiter pair starts enabled except native_text and the empty custom pair; target 0 is
// plain_tex.
conversion_prefs conversion_prefs::initial() {
    conversion_prefs prefs;
    prefs.caret = true;
    prefs.plain_tex = {"$$", "$$", true};
    prefs.latex = {"$", "$", true};
    prefs.mathml = {"<math", "</math>", true};
    prefs.native_text = {"{QVF", "QVF}", false};
    prefs.custom = {"", "", false};
    prefs.target = 0;
    prefs.target_choice = false;
    return prefs;
}

std::string plugin_prefs_bytes(const plugin_prefs& prefs) {
    pref_writer out;
    // Only the plug-in file starts with a version. The conversion file has none, so its reader
    // cannot tell a different layout from a short file.
    out.integer(static_cast<std::uint32_t>(k_plugin_pref_version), 4);
    out.flag(prefs.embed);
    out.flag(prefs.delete_unused);
    out.flag(prefs.stored_folder);
    out.flag(prefs.folder);
    out.flag(prefs.time_names);
    // The counter takes exactly 2 bytes, matching number16 on the reading side.
    out.integer(prefs.counter, 2);
    out.text(prefs.application_path);
    out.text(prefs.eps_folder);
    out.text(prefs.name_template);
    out.flag(prefs.reserved);
    return out.take();
}

plugin_prefs plugin_prefs_from(std::string_view bytes) {
    plugin_prefs prefs;
    pref_reader in(bytes);
    std::uint64_t version = 0;
    // A file too short for the version, or with another version, gives the untouched defaults, not
    // a partial record.
    if (!in.integer(version, 4) || version != static_cast<std::uint32_t>(k_plugin_pref_version)) return prefs;
    in.flag(prefs.embed);
    in.flag(prefs.delete_unused);
    in.flag(prefs.stored_folder);
    in.flag(prefs.folder);
    in.flag(prefs.time_names);
    in.number16(prefs.counter);
    in.text(prefs.application_path);
    in.text(prefs.eps_folder);
    in.text(prefs.name_template);
    in.flag(prefs.reserved);
    return prefs;
}

std::string conversion_prefs_bytes(const conversion_prefs& prefs) {
    pref_writer out;
    out.flag(prefs.caret);
    for (const delimiter_pair* pair :
         {&prefs.plain_tex, &prefs.latex, &prefs.mathml, &prefs.native_text, &prefs.custom}) {
        out.text(pair->begin);
        out.text(pair->end);
        out.flag(pair->enabled);
    }
    out.integer(prefs.target, 2);
    out.flag(prefs.target_choice);
    return out.take();
}

conversion_prefs conversion_prefs_from(std::string_view bytes) {
    // Starting from initial() rather than a default-built record means fields not read keep the
    // first-start delimiters, not empty strings.
    conversion_prefs prefs = conversion_prefs::initial();
    pref_reader in(bytes);
    in.flag(prefs.caret);
    for (delimiter_pair* pair : {&prefs.plain_tex, &prefs.latex, &prefs.mathml, &prefs.native_text, &prefs.custom})
        in.pair(*pair);
    in.number16(prefs.target);
    in.flag(prefs.target_choice);
    // A target outside the list would pick no conversion: the first one stands in.
    if (prefs.target >= k_conversion_target_count) prefs.target = 0;
    return prefs;
}

std::optional<std::filesystem::path> plugin_data_folder(const host::layout_host& host) {
    const std::filesystem::path documents = host.documents_folder();
    if (!documents.empty()) {
        std::filesystem::path folder = documents;
        for (const std::string_view name : k_plugin_data_folder_names) folder /= name;
        if (make_folder(folder)) return folder;
    }
    const std::filesystem::path application = host.application_folder();
    // Joining an empty path with the fallback name would give a relative folder, so an empty
    // application folder gives nullopt instead.
    if (application.empty()) return std::nullopt;
    const std::filesystem::path fallback = application / k_fallback_data_folder_name;
    if (make_folder(fallback)) return fallback;
    return std::nullopt;
}

plugin_prefs read_plugin_prefs(const std::filesystem::path& folder) {
    // A missing or oversized file gives the defaults. A present file is parsed field by field, so
    // a file cut short still gives its leading fields.
    const auto bytes = read_file(folder / k_plugin_pref_file_name);
    return bytes ? plugin_prefs_from(*bytes) : plugin_prefs{};
}

conversion_prefs read_conversion_prefs(const std::filesystem::path& folder) {
    const auto bytes = read_file(folder / k_conversion_pref_file_name);
    return bytes ? conversion_prefs_from(*bytes) : conversion_prefs::initial();
}

bool write_plugin_prefs(const std::filesystem::path& folder, const plugin_prefs& prefs) {
    // Only the ok flag of replace_file's result is passed on.
    return qv::platform::replace_file(folder / k_plugin_pref_file_name, plugin_prefs_bytes(prefs)).ok;
}

bool write_conversion_prefs(const std::filesystem::path& folder, const conversion_prefs& prefs) {
    return qv::platform::replace_file(folder / k_conversion_pref_file_name, conversion_prefs_bytes(prefs)).ok;
}

}  // namespace qv::plugin
