// PostScript names of installed fonts. An equation knows its fonts by family name and bold and
// italic bits, while EPS selects fonts by PostScript name: the scanner reads the 'name' tables of
// the font files in the font folders (the product's own first, then the system's) once, at the
// first lookup, and answers the PostScript name of a family in a face. A family the platform
// shows through a stand-in (the common Windows faces, drawn with metric-compatible free fonts)
// answers the stand-in's name, so that an interpreter draws the glyphs the screen shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/eps/eps_sfnt.h"

// How well a name-table language serves: 2 Macintosh English, 1 Windows English (primary language
// 9), 0 language 43, -1 any other.
int epsf_language_score(std::uint16_t language);
// Face bits of a subfamily name: 2 when it holds "italic", 1 when it holds "bold" (ASCII case
// ignored; a byte of 128 or more is skipped with the byte after it).
int epsf_face_bits(std::string_view subfamily);

// The names of one font (one face of a file).
class cepsf_fontinfo {
public:
    virtual ~cepsf_fontinfo() = default;
    // The first entry with the highest score above -1; null when none scores.
    const epsf_fontinfo_t* best() const;
    // From the best entry's subfamily; 0 without a best entry.
    int face_bits() const;

    std::vector<epsf_fontinfo_t> entries;
    std::string path;
    std::uint32_t offset = 0;
};

class cepsf_fontname {
public:
    // Folders scanned in order (each with its sub-folders).
    explicit cepsf_fontname(std::vector<std::filesystem::path> folders);
    virtual ~cepsf_fontname();
    cepsf_fontname(const cepsf_fontname&) = delete;
    cepsf_fontname& operator=(const cepsf_fontname&) = delete;

    // The PostScript name of the first font whose entries name the family exactly, whose face bits
    // equal `face` and which has a best entry; false (out unchanged) when none does.
    bool find(std::string_view family, int face, std::string& out);
    // Whether any scanned font names the family.
    bool has_family(std::string_view family);
    // The font of a file and face index, read now when the folders did not hold it.
    const cepsf_fontinfo* font_of_file(const std::string& path, long index);
    // The font whose best entry carries this PostScript name.
    const cepsf_fontinfo* font_of_postscript_name(std::string_view name);
    // Unicode character -> glyph name of the font of a PostScript name (empty when unknown).
    const std::unordered_map<std::uint32_t, std::string>& glyph_names(std::string_view postscript_name);

    // The answers of eps_installed_postscript_name, which depend only on what was scanned and on
    // the program's font service (made once): every glyph of every equation asks. At most
    // k_max_known_names are kept; clear() forgets them with the fonts.
    static constexpr std::size_t k_max_known_names = 1024;
    const std::optional<std::string>* known_postscript_name(std::string_view family, int face) const;
    void note_postscript_name(std::string_view family, int face, const std::optional<std::string>& name);

    // Reads the folders ("ttf" files, then "ttc", then "otf"); empties the list first when it was
    // read before.
    void scan();
    void clear();
    std::size_t font_count() const { return fonts_.size(); }

    // One file each; false when it cannot be read (or a collection's header does not match).
    bool read_ttf(const std::string& path);
    bool read_ttc(const std::string& path);
    bool read_otf(const std::string& path);

private:
    void ensure_scanned();
    bool read_fonts(const std::string& path, std::size_t max_fonts);
    // The fonts naming the family, in list order (null when none does). Every glyph of an
    // equation asks by family: the index spares a walk over every entry of every installed font.
    const std::vector<const cepsf_fontinfo*>* fonts_of_family(std::string_view family);

    struct family_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<std::filesystem::path> folders_;
    std::vector<std::unique_ptr<cepsf_fontinfo>> fonts_;
    // Fonts by the families their entries name, for the first indexed_ fonts of the list.
    std::unordered_map<std::string, std::vector<const cepsf_fontinfo*>, family_hash, std::equal_to<>> by_family_;
    std::size_t indexed_ = 0;
    std::unordered_map<std::string, std::unordered_map<std::uint32_t, std::string>> glyph_names_;
    // Family and face (one byte after the name) -> PostScript name.
    std::unordered_map<std::string, std::optional<std::string>, family_hash, std::equal_to<>> postscript_names_;
    bool scanned_ = false;
};

// The program's scanner over the product's font folder and the system's font folders. Lookups are
// serialised by eps_font_names_lock.
cepsf_fontname& eps_installed_fonts();
std::mutex& eps_font_names_lock();

// The PostScript name under which an interpreter finds the family in the face: an installed font
// of that family, or the stand-in the platform draws it with. Nullopt when neither is known.
std::optional<std::string> eps_installed_postscript_name(std::string_view family, int face);
