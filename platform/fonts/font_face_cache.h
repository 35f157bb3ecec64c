// The FreeType/fontconfig font service. The product folder's faces are known from its index (written
// with the generated fonts) without opening any file; a file is opened when a glyph of it is first
// measured or drawn, and kept. System faces are found through fontconfig, whose configuration is
// loaded when a name outside the product folder is first asked for. Each distinct request (face,
// size, width, weight, italic) gets one sized instance with its text metrics, and glyph metrics are
// kept per instance and code. Everything that changes a measurement is part of these keys, so a
// cached answer is the answer a fresh measurement gives.
#pragma once

#include "platform/fonts/fonts.h"

#include <memory>

namespace qv::platform {

// Outlines are measured unhinted at `ppem` pixels per em (x stretched by `x_scale`); a style the face
// lacks is simulated: bold by thickening the outline horizontally by ppem / simulated_bold_divisor
// pixels (and widening the advance as much), italic by slanting it by simulated_italic_slant.
inline constexpr int simulated_bold_divisor = 24;
inline constexpr double simulated_italic_slant = 0x366A / 65536.0;  // about 12 degrees

// Most requests remembered with the instance they resolved to.
inline constexpr std::size_t max_cached_requests = 8192;

struct face_choice {
    std::string file;
    long index = 0;
    int ppem = 0;
    double x_scale = 1;
    bool simulated_bold = false;
    bool simulated_italic = false;
};

// The names a face file gives itself: its PostScript name (empty when it has none) and its style
// ("Regular", "Bold Italic", ...).
struct face_names {
    std::string postscript;
    std::string style;
};

class font_face_cache final : public font_service {
public:
    explicit font_face_cache(std::filesystem::path product_font_dir);
    ~font_face_cache() override;
    font_face_cache(const font_face_cache&) = delete;
    font_face_cache& operator=(const font_face_cache&) = delete;

    text_metrics measure_text(const logical_font& font) override;
    std::optional<glyph_metrics> measure_glyph(const logical_font& font, std::uint16_t code) override;
    std::optional<glyph_outline> outline_glyph(const logical_font& font, std::uint16_t code) override;
    bool is_font_available(std::string_view face_name) override;
    std::vector<std::string> installed_families() override;
    std::vector<installed_family> installed_family_kinds() override;

    // What a request resolves to, so that whatever paints text can load the very outlines that were
    // measured: nothing when no face at all could be found.
    std::optional<face_choice> resolve_face(const logical_font& font);

    // The names of a face of a file (a collection's face by its index), read with FreeType; nothing
    // when the file holds no such scalable face.
    std::optional<face_names> names_of_face(const std::string& file, long index);
    // The face that goes by a PostScript name: the product folder's faces first, then the system's
    // (fontconfig's); nothing when none does. Only `file` and `index` of the answer are set.
    std::optional<face_choice> face_of_postscript_name(std::string_view postscript_name);

    std::size_t cached_glyph_count() const;
    std::size_t cached_request_count() const;
    // Font files opened so far.
    std::size_t open_face_count() const;
    // Whether the product folder's faces were taken from its index (else every file was opened).
    bool product_folder_indexed();

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace qv::platform
