/*
 * Finds and keeps the PostScript names of installed fonts and the glyph names inside their files.
 * eps_installed_postscript_name asks the platform's font cache which real face draws a family in a
 * bold/italic face, and it keeps each answer, misses included, by family and face.
 * eps_font_file_of locates the file and table offset behind a PostScript name. eps_glyph_names
 * reads that file's Unicode-to-glyph-name map once per name. Both caches live in one static
 * known_fonts and are shared under the single mutex eps_font_names_lock.
 */
#include "export/eps/eps_font_names.h"

#include <map>

#include "export/eps/eps_sfnt.h"
#include "platform/fonts/font_face_cache.h"
#include "platform/fonts/fonts.h"

namespace {

// The largest font file read for its glyph names.
constexpr std::size_t k_max_file_bytes = 64u << 20;
// Answers kept by family and face; past this many they start over.
constexpr std::size_t k_max_known_names = 1024;

// Returns null when the system font service is not a font_face_cache. Every lookup then finds
// nothing and answers nullopt or an empty map.
qv::platform::font_face_cache* font_faces() {
    static const std::shared_ptr<qv::platform::font_service> service = qv::platform::system_font_service();
    return dynamic_cast<qv::platform::font_face_cache*>(service.get());
}

// What the lookups found, kept: every glyph of every equation asks.
struct known_fonts {
    // By family and face (one byte after the name).
    std::map<std::string, std::optional<std::string>, std::less<>> postscript_names;
    // Keyed by PostScript name. Unlike postscript_names this map is never cleared, so the
    // references eps_glyph_names hands out keep pointing at live entries.
    std::map<std::string, std::unordered_map<std::uint32_t, std::string>, std::less<>> glyph_names;
};

known_fonts& known() {
    static known_fonts k;
    return k;
}

// Rejects any face the platform would synthesise. It also rejects a face whose own style name
// gives other face bits, for example a bold request (1) that resolves to a face styled Regular
// (0).
std::optional<std::string> find_postscript_name(std::string_view family, int face) {
    qv::platform::font_face_cache* faces = font_faces();
    if (faces == nullptr || !faces->is_font_available(family)) return std::nullopt;
    qv::platform::logical_font request;
    request.face_name = qv::platform::cut_face_name(family);
    request.weight = (face & 1) != 0 ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    request.italic = (face & 2) != 0;
    const auto choice = faces->resolve_face(request);
    if (!choice || choice->simulated_bold || choice->simulated_italic) return std::nullopt;
    const auto names = faces->names_of_face(choice->file, choice->index);
    if (!names || names->postscript.empty() || epsf_face_bits(names->style) != face) return std::nullopt;
    return names->postscript;
}

}  // namespace

// For example, "Bold Italic" gives 3, "SemiBold" gives 1, and "Oblique" or "Regular" gives 0.
int epsf_face_bits(std::string_view style) {
    std::string lower;
    for (std::size_t i = 0; i < style.size(); ++i) {
        const auto c = static_cast<unsigned char>(style[i]);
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

std::mutex& eps_font_names_lock() {
    static std::mutex m;
    return m;
}

std::optional<std::string> eps_installed_postscript_name(std::string_view family, int face) {
    std::lock_guard<std::mutex> lock(eps_font_names_lock());
    auto& names = known().postscript_names;
    std::string key(family);
    // The face is appended as one raw byte, so ("Foo", 1) and ("Foo", 2) are separate keys.
    key.push_back(static_cast<char>(face));
    if (auto it = names.find(key); it != names.end()) return it->second;
    std::optional<std::string> name = find_postscript_name(family, face);
    // Misses are stored as nullopt so they are not asked again. Once 1024 entries are kept, the
    // whole map starts over instead of evicting a single entry.
    if (names.size() >= k_max_known_names) names.clear();
    names.emplace(std::move(key), name);
    return name;
}

std::optional<eps_font_file> eps_font_file_of(std::string_view postscript_name) {
    qv::platform::font_face_cache* faces = font_faces();
    if (faces == nullptr) return std::nullopt;
    const auto choice = faces->face_of_postscript_name(postscript_name);
    // A negative face index gives no usable file.
    if (!choice || choice->index < 0) return std::nullopt;
    eps_font_file found;
    found.path = choice->file;
    if (choice->index > 0) {
        // A collection's face: its tables start where the collection's header says.
        sfnt_file file;
        if (!file.load(found.path, k_max_file_bytes)) return std::nullopt;
        // Asks for index+1 offsets. A file holding fewer faces than that fails the size check
        // below.
        const auto offsets = sfnt_font_offsets(file, static_cast<std::size_t>(choice->index) + 1);
        if (static_cast<std::size_t>(choice->index) >= offsets.size()) return std::nullopt;
        found.offset = offsets[static_cast<std::size_t>(choice->index)];
    }
    return found;
}

const std::unordered_map<std::uint32_t, std::string>& eps_glyph_names(std::string_view postscript_name) {
    auto& all = known().glyph_names;
    if (auto it = all.find(postscript_name); it != all.end()) return it->second;
    std::unordered_map<std::uint32_t, std::string> names;
    if (const auto font = eps_font_file_of(postscript_name)) {
        sfnt_file file;
        // A font that cannot be found or loaded still gets an entry, an empty map, so it is not
        // searched for again.
        if (file.load(font->path, k_max_file_bytes)) names = sfnt_unicode_glyph_names(file, font->offset);
    }
    return all.emplace(std::string(postscript_name), std::move(names)).first->second;
}
