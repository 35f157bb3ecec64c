// The FreeType/fontconfig font service. Faces are opened once; each distinct request (face, size,
// width, weight, italic) gets one sized instance with its text metrics, and glyph metrics are kept per
// instance and code. Everything that changes a measurement is part of these keys, so a cached answer
// is the answer a fresh measurement gives.
#pragma once

#include "platform/fonts.h"

#include <memory>

namespace qv::platform {

class font_face_cache final : public font_service {
public:
    explicit font_face_cache(std::filesystem::path product_font_dir);
    ~font_face_cache() override;
    font_face_cache(const font_face_cache&) = delete;
    font_face_cache& operator=(const font_face_cache&) = delete;

    text_metrics measure_text(const logical_font& font) override;
    std::optional<glyph_metrics> measure_glyph(const logical_font& font, std::uint16_t code) override;
    bool is_font_available(std::string_view face_name) override;
    std::vector<std::string> installed_families() override;

    // The file a request resolves to (empty when no face at all could be found), for diagnostics.
    std::string resolved_file(const logical_font& font);

    std::size_t cached_glyph_count() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace qv::platform
