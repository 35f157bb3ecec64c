#include "export/eps/eps_font_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/fonts/font_face_cache.h"
#include "platform/fonts/fonts.h"

namespace {

// Fonts read of one collection, files read per scan, and the largest file read.
constexpr std::size_t k_max_collection_fonts = 10;
constexpr std::size_t k_max_files = 20000;
constexpr std::size_t k_max_file_bytes = 64u << 20;
constexpr std::uint16_t k_language_mask = 0x3FF;

bool has_extension(const std::filesystem::path& p, std::string_view ext) {
    std::string e = p.extension().string();
    if (e.size() != ext.size() + 1) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = e[i + 1];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ext[i]) return false;
    }
    return true;
}

std::vector<std::filesystem::path> files_below(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (files.size() >= k_max_files) break;
        std::error_code fec;
        if (it->is_regular_file(fec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::filesystem::path> default_font_folders() {
    std::vector<std::filesystem::path> folders{qv::platform::font_dir()};
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data_home != nullptr && *data_home == '/')
        folders.emplace_back(std::filesystem::path(data_home) / "fonts");
    else if (home != nullptr && *home == '/')
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    if (home != nullptr && *home == '/') folders.emplace_back(std::filesystem::path(home) / ".fonts");
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

}  // namespace

int epsf_language_score(std::uint16_t language) {
    switch (language & k_language_mask) {
        case 0:
            return 2;
        case 9:
            return 1;
        case 43:
            return 0;
        default:
            return -1;
    }
}

int epsf_face_bits(std::string_view subfamily) {
    std::string lower;
    for (std::size_t i = 0; i < subfamily.size(); ++i) {
        const auto c = static_cast<unsigned char>(subfamily[i]);
        if (c >= 128) {
            ++i;  // a double-byte character
            continue;
        }
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    }
    int bits = 0;
    if (lower.find("italic") != std::string::npos) bits |= 2;
    if (lower.find("bold") != std::string::npos) bits |= 1;
    return bits;
}

const epsf_fontinfo_t* cepsf_fontinfo::best() const {
    const epsf_fontinfo_t* found = nullptr;
    int score = -1;
    for (const epsf_fontinfo_t& e : entries) {
        const int s = epsf_language_score(e.language);
        if (s > score) {
            score = s;
            found = &e;
        }
    }
    return found;
}

int cepsf_fontinfo::face_bits() const {
    const epsf_fontinfo_t* b = best();
    return b != nullptr ? epsf_face_bits(b->subfamily) : 0;
}

cepsf_fontname::cepsf_fontname(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

cepsf_fontname::~cepsf_fontname() { clear(); }

void cepsf_fontname::clear() {
    fonts_.clear();
    by_family_.clear();
    indexed_ = 0;
    glyph_names_.clear();
    postscript_names_.clear();
    scanned_ = false;
}

namespace {

std::string family_face_key(std::string_view family, int face) {
    std::string key(family);
    key.push_back(static_cast<char>(face));
    return key;
}

}  // namespace

const std::optional<std::string>* cepsf_fontname::known_postscript_name(std::string_view family, int face) const {
    // The key is put together on the stack: the look-up is made for every glyph.
    char key[256];
    if (family.size() >= sizeof key) {
        const auto it = postscript_names_.find(family_face_key(family, face));
        return it != postscript_names_.end() ? &it->second : nullptr;
    }
    std::memcpy(key, family.data(), family.size());
    key[family.size()] = static_cast<char>(face);
    const auto it = postscript_names_.find(std::string_view(key, family.size() + 1));
    return it != postscript_names_.end() ? &it->second : nullptr;
}

void cepsf_fontname::note_postscript_name(std::string_view family, int face, const std::optional<std::string>& name) {
    if (postscript_names_.size() >= k_max_known_names) postscript_names_.clear();
    postscript_names_.emplace(family_face_key(family, face), name);
}

void cepsf_fontname::ensure_scanned() {
    if (!scanned_) scan();
}

void cepsf_fontname::scan() {
    if (scanned_) clear();
    for (const auto& folder : folders_) {
        const std::vector<std::filesystem::path> files = files_below(folder);
        for (const auto& f : files)
            if (has_extension(f, "ttf")) read_ttf(f.string());
        for (const auto& f : files)
            if (has_extension(f, "ttc")) read_ttc(f.string());
        for (const auto& f : files)
            if (has_extension(f, "otf")) read_otf(f.string());
    }
    scanned_ = true;
}

bool cepsf_fontname::read_fonts(const std::string& path, std::size_t max_fonts) {
    sfnt_file file;
    if (!file.load(path, k_max_file_bytes)) return false;
    for (const std::uint32_t offset : sfnt_font_offsets(file, max_fonts)) {
        auto font = std::make_unique<cepsf_fontinfo>();
        font->entries = sfnt_read_names(file, offset);
        font->path = path;
        font->offset = offset;
        if (!font->entries.empty()) fonts_.push_back(std::move(font));
    }
    return true;
}

namespace {

bool is_collection(const std::string& path) {
    sfnt_file head;
    return head.load(path, k_max_file_bytes) && head.bytes().substr(0, 4) == "ttcf";
}

}  // namespace

bool cepsf_fontname::read_ttf(const std::string& path) { return read_fonts(path, 1); }

bool cepsf_fontname::read_ttc(const std::string& path) {
    if (!is_collection(path)) return false;
    return read_fonts(path, k_max_collection_fonts);
}

bool cepsf_fontname::read_otf(const std::string& path) {
    if (is_collection(path)) return false;
    return read_fonts(path, 1);
}

const std::vector<const cepsf_fontinfo*>* cepsf_fontname::fonts_of_family(std::string_view family) {
    // Fonts are only ever added at the end of the list (or all dropped by clear), so the index
    // takes in those added since it was last asked.
    for (; indexed_ < fonts_.size(); ++indexed_) {
        const cepsf_fontinfo* font = fonts_[indexed_].get();
        for (const epsf_fontinfo_t& e : font->entries) {
            auto& named = by_family_[e.family];
            if (named.empty() || named.back() != font) named.push_back(font);
        }
    }
    const auto it = by_family_.find(family);
    return it != by_family_.end() ? &it->second : nullptr;
}

bool cepsf_fontname::find(std::string_view family, int face, std::string& out) {
    ensure_scanned();
    const auto* named = fonts_of_family(family);
    if (named == nullptr) return false;
    for (const cepsf_fontinfo* font : *named) {
        if (font->face_bits() != face) continue;
        const epsf_fontinfo_t* b = font->best();
        if (b == nullptr) continue;
        out = b->postscript;
        return true;
    }
    return false;
}

bool cepsf_fontname::has_family(std::string_view family) {
    ensure_scanned();
    return fonts_of_family(family) != nullptr;
}

const cepsf_fontinfo* cepsf_fontname::font_of_file(const std::string& path, long index) {
    ensure_scanned();
    sfnt_file file;
    if (!file.load(path, k_max_file_bytes)) return nullptr;
    const std::vector<std::uint32_t> offsets = sfnt_font_offsets(file, static_cast<std::size_t>(index) + 1);
    if (index < 0 || static_cast<std::size_t>(index) >= offsets.size()) return nullptr;
    const std::uint32_t offset = offsets[static_cast<std::size_t>(index)];
    for (const auto& font : fonts_)
        if (font->path == path && font->offset == offset) return font.get();
    auto font = std::make_unique<cepsf_fontinfo>();
    font->entries = sfnt_read_names(file, offset);
    font->path = path;
    font->offset = offset;
    if (font->entries.empty()) return nullptr;
    fonts_.push_back(std::move(font));
    return fonts_.back().get();
}

const cepsf_fontinfo* cepsf_fontname::font_of_postscript_name(std::string_view name) {
    ensure_scanned();
    for (const auto& font : fonts_) {
        const epsf_fontinfo_t* b = font->best();
        if (b != nullptr && b->postscript == name) return font.get();
    }
    return nullptr;
}

const std::unordered_map<std::uint32_t, std::string>& cepsf_fontname::glyph_names(std::string_view postscript_name) {
    const std::string key(postscript_name);
    if (auto it = glyph_names_.find(key); it != glyph_names_.end()) return it->second;
    std::unordered_map<std::uint32_t, std::string> names;
    if (const cepsf_fontinfo* font = font_of_postscript_name(postscript_name)) {
        sfnt_file file;
        if (file.load(font->path, k_max_file_bytes)) names = sfnt_unicode_glyph_names(file, font->offset);
    }
    return glyph_names_.emplace(key, std::move(names)).first->second;
}

cepsf_fontname& eps_installed_fonts() {
    static cepsf_fontname scanner(default_font_folders());
    return scanner;
}

std::mutex& eps_font_names_lock() {
    static std::mutex m;
    return m;
}

namespace {

std::optional<std::string> find_postscript_name(cepsf_fontname& fonts, std::string_view family, int face) {
    std::string name;
    if (fonts.find(family, face, name)) return name;
    if (fonts.has_family(family)) return std::nullopt;
    // A family no font file names: the common Windows faces, which the platform draws with their
    // stand-ins. The stand-in's own face is taken only when it has that face; a face the platform
    // would simulate has no PostScript font of its own.
    auto service = qv::platform::system_font_service();
    auto* faces = dynamic_cast<qv::platform::font_face_cache*>(service.get());
    if (faces == nullptr || !faces->is_font_available(family)) return std::nullopt;
    qv::platform::logical_font request;
    request.face_name = qv::platform::cut_face_name(family);
    request.weight = (face & 1) != 0 ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    request.italic = (face & 2) != 0;
    const auto choice = faces->resolve_face(request);
    if (!choice || choice->simulated_bold || choice->simulated_italic) return std::nullopt;
    const cepsf_fontinfo* font = fonts.font_of_file(choice->file, choice->index);
    const epsf_fontinfo_t* best = font != nullptr ? font->best() : nullptr;
    if (best == nullptr || best->postscript.empty() || font->face_bits() != face) return std::nullopt;
    return best->postscript;
}

}  // namespace

std::optional<std::string> eps_installed_postscript_name(std::string_view family, int face) {
    std::lock_guard<std::mutex> lock(eps_font_names_lock());
    cepsf_fontname& fonts = eps_installed_fonts();
    if (const std::optional<std::string>* known = fonts.known_postscript_name(family, face)) return *known;
    std::optional<std::string> name = find_postscript_name(fonts, family, face);
    fonts.note_postscript_name(family, face, name);
    return name;
}
