/*
 * Forwards each text and glyph query to the font service together with the currently selected
 * font, which is the only state the context keeps besides the service itself.
 */
#include "platform/fonts/display_dc.h"

#include <utility>

namespace qv::platform {

// The shared service is fetched on first use, so a context built without one makes no font service
// until it measures.
font_service& display_dc::fonts() {
    if (!fonts_) fonts_ = system_font_service();
    return *fonts_;
}

logical_font display_dc::select_font(const logical_font& font) {
    // The new font is made before the old one is given up: `font` may be the selected one itself.
    logical_font next = font;
    // The stored copy keeps only the first max_face_name_bytes bytes of the face name, so
    // selected_font() answers what is measured.
    next.face_name = cut_face_name(font.face_name);
    return std::exchange(selected_, std::move(next));
}

// Stored as given, without cutting: a font handed back by select_font was already cut when it was
// selected.
void display_dc::restore_font(const logical_font& previous) { selected_ = previous; }

text_metrics display_dc::get_text_metrics() { return fonts().measure_text(selected_); }

std::optional<glyph_metrics> display_dc::get_glyph_outline_metrics(std::uint16_t code) {
    return fonts().measure_glyph(selected_, code);
}

std::optional<glyph_outline> display_dc::get_glyph_outline(std::uint16_t code) {
    return fonts().outline_glyph(selected_, code);
}

bool display_dc::is_font_available(std::string_view face_name) { return fonts().is_font_available(face_name); }

std::vector<std::string> display_dc::installed_families() { return fonts().installed_families(); }

std::unique_ptr<display_dc> make_display_dc() { return std::make_unique<display_dc>(); }

}  // namespace qv::platform
