// Font services of the display device: logical-font requests, text metrics and glyph outline
// metrics, reported the way the editor's layout code expects them (device units, y up from the
// baseline for glyph origins, a 1 x 1 box at origin y 0 for blank glyphs).
//
// Measuring goes through the narrow `font_service` interface so that tests can replace it; the
// real one (make_system_font_service) sits on FreeType and fontconfig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// Longest face name a logical font keeps (the request's name field holds 32 bytes with its terminator).
inline constexpr std::size_t max_face_name_bytes = 31;

inline constexpr int font_weight_normal = 400;
inline constexpr int font_weight_bold = 700;
inline constexpr std::uint8_t default_char_set = 1;

// What a caller asks for. `height` < 0 asks for that character height (the em size in pixels),
// `height` > 0 for that cell height (ascent + descent), 0 for the default size. `width` 0 keeps the
// face's own proportions, otherwise it is the wanted average character width.
struct logical_font {
    std::string face_name;
    int height = 0;
    int width = 0;
    int weight = font_weight_normal;
    bool italic = false;
    std::uint8_t char_set = default_char_set;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;

    bool operator==(const logical_font&) const = default;
};

// The face name as a logical font stores it: at most its first 31 bytes.
std::string cut_face_name(std::string_view name);

struct text_metrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_char_width = 0;
    int max_char_width = 0;

    bool operator==(const text_metrics&) const = default;
};

// Outline metrics of one glyph at the selected font: black box, origin of the ink's top-left corner
// (y up from the baseline) and cell increment.
struct glyph_metrics {
    unsigned black_box_x = 0;
    unsigned black_box_y = 0;
    int origin_x = 0;
    int origin_y = 0;
    int cell_inc_x = 0;
    int cell_inc_y = 0;

    bool operator==(const glyph_metrics&) const = default;

    // A glyph without ink (a space) is reported as a 1 x 1 box at origin y 0.
    bool is_blank() const { return origin_y == 0 && black_box_x == 1 && black_box_y == 1; }
};

// Unicode character of an 8-bit code of the Windows-1252 code page (0x80-0x9F are the only codes that
// differ from Latin-1; the five unassigned ones map to themselves).
char32_t cp1252_to_unicode(std::uint8_t code);

// The outline of one glyph in pixels, x from the pen position and y up from the baseline: the very
// outline whose box measure_glyph reports, so that what is painted agrees with what was measured.
// Quadratic pieces are given as the equal cubic ones.
struct glyph_outline {
    enum class step : std::uint8_t { move, line, cubic, close };
    struct segment {
        step kind = step::move;
        // move and line: p[0]; cubic: control points p[0], p[1] and end point p[2].
        double p[3][2] = {};
    };
    std::vector<segment> segments;
};

class font_service {
public:
    virtual ~font_service() = default;

    // Text metrics of the face the request resolves to. Never all zero: an unresolvable request is
    // measured with the default serif face, or failing that with plain proportions of the height.
    virtual text_metrics measure_text(const logical_font& font) = 0;

    // Outline metrics of an 8-bit or double-byte code; nothing when the glyph cannot be measured.
    virtual std::optional<glyph_metrics> measure_glyph(const logical_font& font, std::uint16_t code) = 0;

    // Outline of the glyph that measure_glyph measures; a service without outlines paints nothing.
    virtual std::optional<glyph_outline> outline_glyph(const logical_font&, std::uint16_t) { return std::nullopt; }

    // Whether a face of that name is installed (the product's fonts included).
    virtual bool is_font_available(std::string_view face_name) = 0;

    // Family names of the installed faces, sorted, each once.
    virtual std::vector<std::string> installed_families() = 0;

    // The same families with their kind, for font lists that mark it: outline faces in TrueType or
    // OpenType form, and other outline faces (PostScript Type 1), which stand in for the fonts a
    // device brings. A service that cannot tell counts every family as TrueType.
    enum class family_kind : std::uint8_t { truetype = 1, device = 2 };
    struct installed_family {
        std::string name;
        family_kind kind = family_kind::truetype;
        bool operator==(const installed_family&) const = default;
    };
    virtual std::vector<installed_family> installed_family_kinds();
};

// Folder of the product's own fonts, searched before the system's: the folder set here when one was
// set, else the environment variable QV_FONT_DIR, else the folder "fonts" beside the program, else
// the folder the build wrote the fonts to. Setting it later only affects services made afterwards.
void set_font_dir(const std::filesystem::path& dir);
std::filesystem::path font_dir();

// A new FreeType/fontconfig service reading the product's fonts from `product_font_dir`.
std::unique_ptr<font_service> make_system_font_service(const std::filesystem::path& product_font_dir);

// The process-wide service over font_dir(), made on first use; its caches serve every display context.
std::shared_ptr<font_service> system_font_service();

}  // namespace qv::platform
