#include "platform/fonts/font_face_cache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace qv::platform {

// Named rather than anonymous: the cache below is declared in the header, and a member of a type with
// internal linkage in it is a warning wherever this file is compiled as part of a larger unit.
namespace face_cache_parts {

// Faces the editor names that a Linux system carries under metric-compatible names.
struct face_alias {
    std::string_view requested;
    std::string_view installed;
};
constexpr std::array<face_alias, 3> face_aliases = {{
    {"times new roman", "Liberation Serif"},
    {"arial", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
}};

// Where the font mapper lands when a requested face is absent: the default serif face.
constexpr std::string_view default_serif_face = "Times New Roman";
constexpr const char* fontconfig_serif = "serif";

// A request of height 0 gets this character height.
constexpr int default_char_height = 12;
// FreeType sizes are 16-bit; layout sizes (points x 32) stay far below this.
constexpr int max_ppem = 16384;
// Weights from this one up choose (or simulate) a bold face.
constexpr int bold_weight_threshold = 600;
// Slant of a simulated italic in 16.16.
constexpr FT_Fixed oblique_shear = static_cast<FT_Fixed>(simulated_italic_slant * 65536.0 + 0.5);
// Symbol-encoded fonts put their 8-bit codes at U+F000 + code.
constexpr FT_ULong symbol_code_base = 0xF000;

// Bounds on what the product folder may hold and on the caches; past them the caches start over.
constexpr std::size_t max_product_files = 4096;
constexpr FT_Long max_faces_per_file = 64;
constexpr std::size_t max_instances = 1024;
constexpr std::size_t max_resolved_names = 4096;
constexpr std::size_t max_cached_glyphs = std::size_t{1} << 18;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// |v| bounded by max_ppem, without overflowing for the most negative int.
int bounded_magnitude(int v) { return v < 0 ? (v < -max_ppem ? max_ppem : -v) : std::min(v, max_ppem); }

int fixed_to_int_round(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// v x num / den rounded half up, for non-negative num and positive den.
int mul_div_round(long long v, long long num, long long den) {
    long long p = v * num * 2;
    long long q = 2 * den;
    return static_cast<int>(p >= 0 ? (p + den) / q : -((-p + den) / q));
}

// What text metrics are made of: a face's design numbers in font units, as its tables give them
// (with the fallbacks a face lacking a table gets), and its own style.
struct design_metrics {
    long units_per_em = 0;
    long win_ascent = 0;
    long win_descent = 0;
    long line_gap = 0;
    long hhea_ascent = 0;
    long hhea_descent = 0;
    long avg_width = 0;
    long max_advance = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const design_metrics&) const = default;
};

struct face_file {
    std::string path;
    FT_Long index = 0;
    bool bold = false;
    bool italic = false;
    // Known without opening the file when the folder's index lists it.
    std::optional<design_metrics> metrics;
};

struct font_instance {
    face_choice choice;
    face_file file;
    // The face and its size are made when a glyph is first asked of the instance.
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool unusable = false;
    FT_F26Dot6 x_ppem = 0;
    bool symbol = false;
    bool embolden = false;
    bool oblique = false;
    FT_Pos embolden_strength = 0;
    text_metrics metrics;
};

struct instance_key {
    std::string path;
    FT_Long index;
    int ppem;
    FT_F26Dot6 x_ppem;
    bool embolden;
    bool oblique;
    auto operator<=>(const instance_key&) const = default;
};

struct logical_font_hash {
    std::size_t operator()(const logical_font& f) const {
        std::size_t h = std::hash<std::string>{}(f.face_name);
        for (int v :
             {f.height, f.width, f.weight, int(f.italic), int(f.char_set), int(f.quality), int(f.pitch_and_family)})
            h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};

// The index of a folder of fonts, written beside the fonts when they are generated (faces.tsv): one
// row per face, with what resolving a name and measuring text need, so that no file is opened before
// a glyph of it is wanted.
constexpr const char* face_index_name = "faces.tsv";
constexpr std::size_t face_index_columns = 13;
constexpr std::uintmax_t max_face_index_bytes = 1u << 20;

bool parse_long(std::string_view text, long& value) {
    if (text.empty() || text.size() > 10) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

// The derived numbers as make_instance uses them, from a face's tables.
design_metrics design_metrics_of(FT_Face face) {
    design_metrics m;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    m.units_per_em = face->units_per_EM;
    m.hhea_ascent = hhea ? hhea->Ascender : face->ascender;
    m.hhea_descent = hhea ? hhea->Descender : face->descender;
    m.line_gap = hhea ? hhea->Line_Gap : std::max<long>(0, face->height - (face->ascender - face->descender));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        m.win_ascent = os2->usWinAscent;
        m.win_descent = os2->usWinDescent;
    } else {
        m.win_ascent = m.hhea_ascent;
        m.win_descent = -m.hhea_descent;
    }
    if (m.win_ascent + m.win_descent <= 0) {
        m.win_ascent = face->units_per_EM;
        m.win_descent = 0;
    }
    m.avg_width = (os2 && os2->version != 0xFFFF) ? os2->xAvgCharWidth : 0;
    if (m.avg_width <= 0) m.avg_width = face->units_per_EM / 2;
    m.max_advance = face->max_advance_width;
    m.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    m.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return m;
}

// One index row: file, face number, family, bold, italic, units per em, Windows ascent and descent,
// hhea ascent, descent and line gap, average width, largest advance. The numbers are the tables' own;
// a face whose tables need the fallbacks of design_metrics_of is not described by a row.
bool parse_index_row(const std::array<std::string_view, face_index_columns>& cols, std::size_t count, std::string& file,
                     std::string& family, face_file& f) {
    if (count != face_index_columns) return false;
    long v[10];
    for (std::size_t i = 0; i < 10; ++i)
        if (!parse_long(cols[i + 3], v[i])) return false;
    long index = 0;
    if (!parse_long(cols[1], index) || index < 0 || index >= max_faces_per_file) return false;
    if ((v[0] != 0 && v[0] != 1) || (v[1] != 0 && v[1] != 1)) return false;
    design_metrics m;
    m.bold = v[0] != 0;
    m.italic = v[1] != 0;
    m.units_per_em = v[2];
    m.win_ascent = v[3];
    m.win_descent = v[4];
    m.hhea_ascent = v[5];
    m.hhea_descent = v[6];
    m.line_gap = v[7];
    m.avg_width = v[8];
    m.max_advance = v[9];
    if (m.units_per_em <= 0 || m.units_per_em > 16384 || m.win_ascent < 0 || m.win_descent < 0 ||
        m.win_ascent + m.win_descent <= 0 || m.avg_width <= 0 || m.max_advance < 0)
        return false;
    file = cols[0];
    family = cols[2];
    if (file.empty() || family.empty() || file.find('/') != std::string::npos) return false;
    f.index = index;
    f.bold = m.bold;
    f.italic = m.italic;
    f.metrics = m;
    return true;
}

}  // namespace face_cache_parts
using namespace face_cache_parts;

struct font_face_cache::impl {
    FT_Library library = nullptr;
    // Loaded when a system face is first asked for: the product's own faces need none of it.
    FcConfig* config = nullptr;
    bool config_loaded = false;
    std::filesystem::path product_dir;
    bool product_scanned = false;
    bool product_indexed = false;
    std::unordered_map<std::string, std::vector<face_file>> product_faces;  // by lower-case family
    std::vector<std::string> product_families;

    std::map<std::pair<std::string, FT_Long>, FT_Face> open_faces;
    std::map<instance_key, std::unique_ptr<font_instance>> instances;
    std::unordered_map<logical_font, font_instance*, logical_font_hash> by_request;
    // What a face name and style resolve to: the product folder is scanned once and fontconfig's
    // configuration is loaded once, so the answer never changes for this service.
    std::map<std::tuple<std::string, bool, bool>, std::optional<face_file>> resolved;
    // Whether a face name (lower case) is installed, for the same reason: a file may name the same
    // font on thousands of lines, and each question costs a fontconfig match.
    std::unordered_map<std::string, bool> available;
    // The face of each PostScript name asked for (nothing: none has it), for the same reason.
    std::map<std::string, std::optional<face_file>, std::less<>> by_postscript_name;
    std::unordered_map<const font_instance*, std::unordered_map<std::uint16_t, std::optional<glyph_metrics>>> glyphs;
    std::size_t glyph_count = 0;

    impl(std::filesystem::path dir) : product_dir(std::move(dir)) {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }

    ~impl() {
        forget_instances();
        for (auto& [key, face] : open_faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        if (config) FcConfigDestroy(config);
    }

    // The process's configuration, with a reference of our own: in the editor the window toolkit
    // has loaded it already, and loading a second one read every configuration file and font cache
    // of the system again at each start.
    FcConfig* fontconfig() {
        if (!config_loaded) {
            config_loaded = true;
            config = FcConfigReference(nullptr);
        }
        return config;
    }

    void forget_instances() {
        glyphs.clear();
        glyph_count = 0;
        by_request.clear();
        for (auto& [key, inst] : instances)
            if (inst->size) FT_Done_Size(inst->size);
        instances.clear();
    }

    // The names of the folder's font files, sorted: the same face in two files, the first name wins.
    // Asked at every start, so read with the plain directory calls rather than through path objects.
    std::vector<std::string> product_files() const {
        std::vector<std::string> files;
        DIR* dir = opendir(product_dir.c_str());
        if (!dir) return files;
        while (const dirent* entry = readdir(dir)) {
            if (files.size() >= max_product_files) break;
            const std::string_view name = entry->d_name;
            if (name.size() < 5 || name[0] == '.') continue;
            const auto ext = lower(name.substr(name.size() - 4));
            if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
            if (entry->d_type != DT_REG) {
                // A link, or a file system that does not say: ask for the file itself.
                struct stat st;
                const auto path = product_dir / std::string(name);
                if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
                if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            }
            files.emplace_back(name);
        }
        closedir(dir);
        std::sort(files.begin(), files.end());
        return files;
    }

    void add_product_face(face_file f, const std::string& family, std::set<std::string>& families) {
        product_faces[lower(family)].push_back(std::move(f));
        families.insert(family);
    }

    // The index stands for the folder only when it lists exactly the folder's font files and every row
    // reads; otherwise the files are opened and asked.
    bool read_index(const std::vector<std::string>& files, std::set<std::string>& families) {
        const auto path = product_dir / face_index_name;
        std::string text;
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            char chunk[16384];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() <= max_face_index_bytes)
                text.append(chunk, n);
            std::fclose(in);
        }
        if (text.empty() || text.size() > max_face_index_bytes) return false;
        std::set<std::string> listed;
        const std::string folder = (product_dir / "").string();
        std::vector<std::pair<face_file, std::string>> rows;
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (line.empty() || line[0] == '#') continue;
            std::array<std::string_view, face_index_columns> cols;
            std::size_t count = 0, start = 0;
            for (;;) {
                const std::size_t tab = line.find('\t', start);
                if (count < cols.size()) cols[count] = line.substr(start, tab - start);
                ++count;
                if (tab == std::string_view::npos) break;
                start = tab + 1;
            }
            std::string file, family;
            face_file f;
            if (!parse_index_row(cols, count, file, family, f)) return false;
            f.path = folder + file;
            listed.insert(file);
            rows.emplace_back(std::move(f), std::move(family));
        }
        if (!std::equal(listed.begin(), listed.end(), files.begin(), files.end())) return false;
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.path, a.first.index) < std::tie(b.first.path, b.first.index);
        });
        for (auto& [f, family] : rows) add_product_face(std::move(f), family, families);
        return true;
    }

    void scan_product_folder() {
        if (product_scanned) return;
        product_scanned = true;
        if (!library || product_dir.empty()) return;
        const auto files = product_files();
        std::set<std::string> families;
        product_indexed = read_index(files, families);
        if (!product_indexed) {
            product_faces.clear();
            families.clear();
            for (const auto& name : files) {
                const auto file = product_dir / name;
                FT_Face probe = nullptr;
                if (FT_New_Face(library, file.c_str(), -1, &probe) != 0) continue;
                FT_Long count = std::min(probe->num_faces, max_faces_per_file);
                FT_Done_Face(probe);
                for (FT_Long i = 0; i < count; ++i) {
                    FT_Face face = nullptr;
                    if (FT_New_Face(library, file.c_str(), i, &face) != 0) continue;
                    if (FT_IS_SCALABLE(face) && face->family_name) {
                        face_file ff{file.string(), i, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                     (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, std::nullopt};
                        add_product_face(std::move(ff), face->family_name, families);
                    }
                    FT_Done_Face(face);
                }
            }
        }
        product_families.assign(families.begin(), families.end());
    }

    static std::optional<face_file> best_style(const std::vector<face_file>& files, bool bold, bool italic) {
        const face_file* best = nullptr;
        int best_score = -1;
        for (const auto& f : files) {
            // Italic matters more than weight: an upright face cannot stand in for an italic one as well
            // as a regular face can be thickened.
            int score = (f.italic == italic ? 2 : 0) + (f.bold == bold ? 1 : 0);
            if (score > best_score) best = &f, best_score = score;
        }
        if (!best) return std::nullopt;
        return *best;
    }

    static std::optional<std::string_view> alias_of(std::string_view name) {
        auto key = lower(name);
        for (const auto& a : face_aliases)
            if (key == a.requested) return a.installed;
        return std::nullopt;
    }

    // A system face of exactly that family (fontconfig would otherwise answer with its best guess).
    std::optional<face_file> match_system(std::string_view family, bool bold, bool italic, bool exact) {
        FcConfig* fc = fontconfig();
        if (!fc) return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        std::string fam(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(fc, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(fc, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return std::nullopt;
        std::optional<face_file> found;
        bool family_ok = !exact;
        FcChar8* value = nullptr;
        for (int i = 0; exact && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
            if (lower(reinterpret_cast<const char*>(value)) == lower(family)) family_ok = true;
        FcBool scalable = FcFalse;
        FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
        FcChar8* file = nullptr;
        int index = 0;
        if (family_ok && scalable && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = face_file{reinterpret_cast<const char*>(file), index, false, false, std::nullopt};
        }
        FcPatternDestroy(match);
        return found;
    }

    std::optional<face_file> resolve(std::string_view name, bool bold, bool italic) {
        auto key = std::tuple{lower(name), bold, italic};
        if (auto it = resolved.find(key); it != resolved.end()) return it->second;
        if (resolved.size() >= max_resolved_names) resolved.clear();
        auto found = resolve_uncached(name, bold, italic);
        resolved.emplace(std::move(key), found);
        return found;
    }

    // Product fonts first, then the common Windows faces' stand-ins, then any system face of that name;
    // an absent face falls back to the default serif face.
    std::optional<face_file> resolve_uncached(std::string_view name, bool bold, bool italic) {
        scan_product_folder();
        if (!name.empty()) {
            if (auto it = product_faces.find(lower(name)); it != product_faces.end())
                return best_style(it->second, bold, italic);
            auto alias = alias_of(name);
            if (auto f = match_system(alias ? *alias : name, bold, italic, true)) return f;
            return resolve({}, bold, italic);  // the default face, resolved once
        }
        if (auto f = match_system(*alias_of(default_serif_face), bold, italic, true)) return f;
        return match_system(fontconfig_serif, bold, italic, false);
    }

    // The face whose PostScript name this is: the product folder's (in the order of its files), else
    // the first of fontconfig's by file and index.
    std::optional<face_file> face_named(std::string_view postscript_name) {
        scan_product_folder();
        std::vector<const face_file*> product;
        for (const auto& [family, files] : product_faces)
            for (const face_file& f : files) product.push_back(&f);
        std::sort(product.begin(), product.end(), [](const face_file* a, const face_file* b) {
            return std::tie(a->path, a->index) < std::tie(b->path, b->index);
        });
        for (const face_file* f : product) {
            FT_Face face = open_face(*f);
            const char* name = face ? FT_Get_Postscript_Name(face) : nullptr;
            if (name && postscript_name == name) return *f;
        }
        FcConfig* fc = fontconfig();
        if (!fc) return std::nullopt;
        const std::string wanted(postscript_name);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(wanted.c_str()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, nullptr);
        std::optional<face_file> found;
        if (FcFontSet* set = FcFontList(fc, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* name = nullptr;
                FcChar8* file = nullptr;
                int index = 0;
                // fontconfig compares names without case; the name must be the very one.
                if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch ||
                    wanted != reinterpret_cast<const char*>(name) ||
                    FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                face_file f{reinterpret_cast<const char*>(file), index, false, false, std::nullopt};
                if (!found || std::tie(f.path, f.index) < std::tie(found->path, found->index)) found = std::move(f);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return found;
    }

    // Each file is opened once, when it is first needed, and kept.
    FT_Face open_face(const face_file& f) {
        auto key = std::make_pair(f.path, f.index);
        if (auto it = open_faces.find(key); it != open_faces.end()) return it->second;
        FT_Face face = nullptr;
        if (!library || FT_New_Face(library, f.path.c_str(), f.index, &face) != 0) return nullptr;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        open_faces.emplace(key, face);
        return face;
    }

    // The design numbers of a face: from the index when it lists the face, else from the opened file.
    std::optional<design_metrics> metrics_of(const face_file& f) {
        if (f.metrics) return f.metrics;
        FT_Face face = open_face(f);
        if (!face) return std::nullopt;
        return design_metrics_of(face);
    }

    font_instance* instance_for(const logical_font& request) {
        if (auto it = by_request.find(request); it != by_request.end()) return it->second;
        bool bold = request.weight >= bold_weight_threshold;
        auto file = resolve(cut_face_name(request.face_name), bold, request.italic);
        auto metrics = file ? metrics_of(*file) : std::nullopt;
        if (!metrics && !request.face_name.empty()) {
            // A file that named itself but cannot be read: measured with the default serif face instead.
            file = resolve({}, bold, request.italic);
            metrics = file ? metrics_of(*file) : std::nullopt;
        }
        font_instance* inst = metrics ? make_instance(*metrics, *file, request, bold) : nullptr;
        // Requests differing only in what measuring ignores (quality, pitch) or in unknown face names
        // share instances, so their number is bounded apart from the instances'.
        if (by_request.size() >= max_cached_requests) by_request.clear();
        by_request.emplace(request, inst);
        return inst;
    }

    font_instance* make_instance(const design_metrics& m, const face_file& file, const logical_font& request,
                                 bool bold) {
        const long upem = m.units_per_em;
        const long cell = m.win_ascent + m.win_descent;

        int ppem = default_char_height;
        if (request.height < 0)
            ppem = bounded_magnitude(request.height);
        else if (request.height > 0)
            ppem = mul_div_round(bounded_magnitude(request.height), upem, cell);
        ppem = std::clamp(ppem, 1, max_ppem);

        // A requested average width stretches the face horizontally so that its average width is that.
        FT_F26Dot6 x_ppem = FT_F26Dot6{ppem} * 64;
        if (request.width != 0) {
            long long want = bounded_magnitude(request.width);
            x_ppem = static_cast<FT_F26Dot6>(
                std::clamp<long long>(want * upem * 64 / m.avg_width, 64, FT_F26Dot6{max_ppem} * 64));
        }

        bool embolden = bold && !m.bold;
        bool oblique = request.italic && !m.italic;
        instance_key key{file.path, file.index, ppem, x_ppem, embolden, oblique};
        if (auto it = instances.find(key); it != instances.end()) return it->second.get();
        if (instances.size() >= max_instances) forget_instances();

        auto inst = std::make_unique<font_instance>();
        inst->file = file;
        inst->x_ppem = x_ppem;
        inst->embolden = embolden;
        inst->oblique = oblique;
        inst->choice =
            face_choice{file.path, file.index, ppem, double(x_ppem) / (double(ppem) * 64), embolden, oblique};
        inst->embolden_strength = embolden ? FT_Pos{ppem} * 64 / simulated_bold_divisor : 0;

        text_metrics& tm = inst->metrics;
        tm.ascent = std::max(1, mul_div_round(m.win_ascent, ppem, upem));
        tm.descent = std::max(0, mul_div_round(m.win_descent, ppem, upem));
        tm.height = tm.ascent + tm.descent;
        tm.internal_leading = tm.height - ppem;
        long gap = m.line_gap - (cell - (m.hhea_ascent - m.hhea_descent));
        tm.external_leading = std::max(0, mul_div_round(std::max(0L, gap), ppem, upem));
        int extra = fixed_to_int_round(inst->embolden_strength);
        tm.ave_char_width = std::max(1, mul_div_round(m.avg_width * x_ppem, 1, upem * 64) + extra);
        tm.max_char_width = std::max(tm.ave_char_width, mul_div_round(m.max_advance * x_ppem, 1, upem * 64) + extra);
        font_instance* raw = inst.get();
        instances.emplace(key, std::move(inst));
        return raw;
    }

    // The instance's FreeType size, made when its first glyph is wanted; false when the face cannot
    // be opened or sized (its glyphs are then not measured).
    bool ready(font_instance& inst) {
        if (inst.size) return true;
        if (inst.unusable) return false;
        inst.unusable = true;
        FT_Face face = open_face(inst.file);
        if (!face || FT_New_Size(face, &inst.size) != 0) {
            inst.size = nullptr;
            return false;
        }
        FT_Activate_Size(inst.size);
        if (FT_Set_Char_Size(face, inst.x_ppem, FT_F26Dot6{inst.choice.ppem} * 64, 72, 72) != 0) {
            FT_Done_Size(inst.size);
            inst.size = nullptr;
            return false;
        }
        inst.face = face;
        inst.symbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
        if (!inst.symbol) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        inst.unusable = false;
        return true;
    }

    static FT_UInt glyph_index(const font_instance& inst, std::uint16_t code) {
        if (inst.symbol) {
            if (FT_UInt g = FT_Get_Char_Index(inst.face, symbol_code_base + code)) return g;
            return FT_Get_Char_Index(inst.face, code);
        }
        FT_ULong ch = code < 0x100 ? FT_ULong{cp1252_to_unicode(static_cast<std::uint8_t>(code))} : FT_ULong{code};
        // A code the face lacks is measured as its default glyph, as the display does.
        return FT_Get_Char_Index(inst.face, ch);
    }

    // Loads the glyph unhinted into the face's slot with the simulated styles applied; measuring and
    // painting both start here. Answers the advance, or nothing when there is no outline.
    std::optional<FT_Pos> load_outline(font_instance& inst, std::uint16_t code) {
        if (!ready(inst)) return std::nullopt;
        FT_Activate_Size(inst.size);
        if (FT_Load_Glyph(inst.face, glyph_index(inst, code), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            return std::nullopt;
        FT_GlyphSlot slot = inst.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
        FT_Pos advance = slot->advance.x;
        if (inst.oblique) {
            FT_Matrix shear{0x10000, oblique_shear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (inst.embolden && slot->outline.n_points > 0) {
            FT_Outline_EmboldenXY(&slot->outline, inst.embolden_strength, 0);
            advance += inst.embolden_strength;
        }
        return advance;
    }

    std::optional<glyph_metrics> measure(font_instance& inst, std::uint16_t code) {
        auto loaded = load_outline(inst, code);
        if (!loaded) return std::nullopt;
        FT_GlyphSlot slot = inst.face->glyph;
        FT_Pos advance = *loaded;
        glyph_metrics gm;
        gm.cell_inc_x = fixed_to_int_round(advance);
        gm.cell_inc_y = 0;
        FT_BBox box{};
        if (slot->outline.n_points > 0) FT_Outline_Get_CBox(&slot->outline, &box);
        if (slot->outline.n_points == 0 || (box.xMax <= box.xMin && box.yMax <= box.yMin)) {
            gm.black_box_x = gm.black_box_y = 1;
            gm.origin_x = gm.origin_y = 0;
            return gm;
        }
        FT_Pos left = box.xMin & ~FT_Pos{63};
        FT_Pos bottom = box.yMin & ~FT_Pos{63};
        FT_Pos right = (box.xMax + 63) & ~FT_Pos{63};
        FT_Pos top = (box.yMax + 63) & ~FT_Pos{63};
        gm.black_box_x = static_cast<unsigned>(std::max<FT_Pos>(1, (right - left) >> 6));
        gm.black_box_y = static_cast<unsigned>(std::max<FT_Pos>(1, (top - bottom) >> 6));
        gm.origin_x = static_cast<int>(left >> 6);
        gm.origin_y = static_cast<int>(top >> 6);
        return gm;
    }
};

font_face_cache::font_face_cache(std::filesystem::path product_font_dir)
    : impl_(std::make_unique<impl>(std::move(product_font_dir))) {}

font_face_cache::~font_face_cache() = default;

text_metrics font_face_cache::measure_text(const logical_font& font) {
    if (font_instance* inst = impl_->instance_for(font)) return inst->metrics;
    // No face at all on this system: plain proportions of the requested height, never zero.
    int h = font.height != 0 ? std::max(1, bounded_magnitude(font.height)) : default_char_height;
    text_metrics tm;
    tm.ascent = std::max(1, h * 4 / 5);
    tm.descent = h - tm.ascent;
    tm.height = h;
    tm.ave_char_width = std::max(1, font.width != 0 ? bounded_magnitude(font.width) : h / 2);
    tm.max_char_width = tm.ave_char_width;
    return tm;
}

namespace {

// Collects a FreeType outline as pixel segments (26.6 fixed point to pixels; quadratic pieces raised to
// the equal cubic ones).
struct outline_collector {
    glyph_outline out;
    double x = 0, y = 0;
    bool open = false;

    static double px(FT_Pos v) { return static_cast<double>(v) / 64.0; }
    void add(glyph_outline::step kind, std::initializer_list<std::pair<double, double>> pts) {
        glyph_outline::segment seg;
        seg.kind = kind;
        int i = 0;
        for (auto [a, b] : pts) seg.p[i][0] = a, seg.p[i][1] = b, ++i;
        out.segments.push_back(seg);
    }
    static int move_to(const FT_Vector* to, void* user) {
        auto& c = *static_cast<outline_collector*>(user);
        if (c.open) c.add(glyph_outline::step::close, {});
        c.x = px(to->x), c.y = px(to->y);
        c.add(glyph_outline::step::move, {{c.x, c.y}});
        c.open = true;
        return 0;
    }
    static int line_to(const FT_Vector* to, void* user) {
        auto& c = *static_cast<outline_collector*>(user);
        c.x = px(to->x), c.y = px(to->y);
        c.add(glyph_outline::step::line, {{c.x, c.y}});
        return 0;
    }
    static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto& c = *static_cast<outline_collector*>(user);
        double qx = px(control->x), qy = px(control->y), ex = px(to->x), ey = px(to->y);
        c.add(glyph_outline::step::cubic, {{c.x + 2.0 / 3.0 * (qx - c.x), c.y + 2.0 / 3.0 * (qy - c.y)},
                                           {ex + 2.0 / 3.0 * (qx - ex), ey + 2.0 / 3.0 * (qy - ey)},
                                           {ex, ey}});
        c.x = ex, c.y = ey;
        return 0;
    }
    static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto& c = *static_cast<outline_collector*>(user);
        c.x = px(to->x), c.y = px(to->y);
        c.add(glyph_outline::step::cubic, {{px(c1->x), px(c1->y)}, {px(c2->x), px(c2->y)}, {c.x, c.y}});
        return 0;
    }
};

}  // namespace

std::optional<glyph_outline> font_face_cache::outline_glyph(const logical_font& font, std::uint16_t code) {
    font_instance* inst = impl_->instance_for(font);
    if (!inst || !impl_->load_outline(*inst, code)) return std::nullopt;
    static const FT_Outline_Funcs funcs{&outline_collector::move_to,
                                        &outline_collector::line_to,
                                        &outline_collector::conic_to,
                                        &outline_collector::cubic_to,
                                        0,
                                        0};
    outline_collector collector;
    if (FT_Outline_Decompose(&inst->face->glyph->outline, &funcs, &collector) != 0) return std::nullopt;
    if (collector.open) collector.add(glyph_outline::step::close, {});
    return std::move(collector.out);
}

std::optional<glyph_metrics> font_face_cache::measure_glyph(const logical_font& font, std::uint16_t code) {
    font_instance* inst = impl_->instance_for(font);
    if (!inst) return std::nullopt;
    auto& per_code = impl_->glyphs[inst];
    if (auto it = per_code.find(code); it != per_code.end()) return it->second;
    auto gm = impl_->measure(*inst, code);
    if (impl_->glyph_count >= max_cached_glyphs) {
        for (auto& [i, codes] : impl_->glyphs) codes.clear();
        impl_->glyph_count = 0;
    }
    impl_->glyphs[inst].emplace(code, gm);
    ++impl_->glyph_count;
    return gm;
}

bool font_face_cache::is_font_available(std::string_view face_name) {
    auto name = cut_face_name(face_name);
    if (name.empty()) return false;
    auto key = lower(name);
    if (auto it = impl_->available.find(key); it != impl_->available.end()) return it->second;
    impl_->scan_product_folder();
    bool found = impl_->product_faces.count(key) != 0;
    if (!found) {
        auto alias = impl::alias_of(name);
        found = impl_->match_system(alias ? *alias : std::string_view(name), false, false, true).has_value();
    }
    if (impl_->available.size() >= max_resolved_names) impl_->available.clear();
    impl_->available.emplace(std::move(key), found);
    return found;
}

std::vector<std::string> font_face_cache::installed_families() {
    impl_->scan_product_folder();
    std::set<std::string> names(impl_->product_families.begin(), impl_->product_families.end());
    if (FcConfig* fc = impl_->fontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (FcFontSet* set = FcFontList(fc, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                    names.insert(reinterpret_cast<const char*>(family));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    // The common Windows faces are installed wherever their stand-ins are.
    for (const auto& a : face_aliases) {
        if (!names.count(std::string(a.installed))) continue;
        std::string shown(a.requested);
        bool start = true;
        for (char& c : shown) {
            if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            start = c == ' ';
        }
        names.insert(shown);
    }
    return {names.begin(), names.end()};
}

std::vector<font_service::installed_family> font_face_cache::installed_family_kinds() {
    // Start from the listed families (the program's own faces and the aliases among them), then
    // mark those fontconfig knows only in a form other than TrueType or OpenType.
    std::map<std::string, family_kind> kinds;
    for (std::string& name : installed_families()) kinds.emplace(std::move(name), family_kind::truetype);
    if (FcConfig* fc = impl_->fontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
        std::set<std::string> truetype;
        std::set<std::string> other;
        if (FcFontSet* set = FcFontList(fc, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                FcChar8* format = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
                const std::string name(reinterpret_cast<const char*>(family));
                const bool outline_tt = FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                                        (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
                                         std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0);
                (outline_tt ? truetype : other).insert(name);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        for (const std::string& name : other) {
            if (truetype.count(name) != 0) continue;
            if (auto it = kinds.find(name); it != kinds.end()) it->second = family_kind::device;
        }
    }
    std::vector<installed_family> out;
    out.reserve(kinds.size());
    for (auto& [name, kind] : kinds) out.push_back({name, kind});
    return out;
}

std::optional<face_choice> font_face_cache::resolve_face(const logical_font& font) {
    font_instance* inst = impl_->instance_for(font);
    if (!inst) return std::nullopt;
    return inst->choice;
}

std::optional<face_names> font_face_cache::names_of_face(const std::string& file, long index) {
    FT_Face face = impl_->open_face(face_file{file, index, false, false, std::nullopt});
    if (!face) return std::nullopt;
    face_names names;
    if (const char* postscript = FT_Get_Postscript_Name(face)) names.postscript = postscript;
    if (face->style_name) names.style = face->style_name;
    return names;
}

std::optional<face_choice> font_face_cache::face_of_postscript_name(std::string_view postscript_name) {
    if (postscript_name.empty()) return std::nullopt;
    auto known = impl_->by_postscript_name.find(postscript_name);
    if (known == impl_->by_postscript_name.end()) {
        if (impl_->by_postscript_name.size() >= max_resolved_names) impl_->by_postscript_name.clear();
        known =
            impl_->by_postscript_name.emplace(std::string(postscript_name), impl_->face_named(postscript_name)).first;
    }
    if (!known->second) return std::nullopt;
    face_choice choice;
    choice.file = known->second->path;
    choice.index = known->second->index;
    return choice;
}

std::size_t font_face_cache::cached_glyph_count() const { return impl_->glyph_count; }

std::size_t font_face_cache::cached_request_count() const { return impl_->by_request.size(); }

std::size_t font_face_cache::open_face_count() const { return impl_->open_faces.size(); }

bool font_face_cache::product_folder_indexed() {
    impl_->scan_product_folder();
    return impl_->product_indexed;
}

std::unique_ptr<font_service> make_system_font_service(const std::filesystem::path& product_font_dir) {
    return std::make_unique<font_face_cache>(product_font_dir);
}

}  // namespace qv::platform
