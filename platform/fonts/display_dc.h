// The device context on the "DISPLAY" device on which the core measures text. A font is selected for
// a measurement and the one selected before is put back afterwards; the metrics come from the
// selected font through a font service, by default the process-wide FreeType one.
#pragma once

#include "platform/fonts/fonts.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qv::platform {

class display_dc {
public:
    // Measures with the process-wide system font service, made when first needed.
    display_dc() = default;
    explicit display_dc(std::shared_ptr<font_service> fonts) : fonts_(std::move(fonts)) {}
    virtual ~display_dc() = default;

    // Selects `font` and answers the font that was selected before, for restore_font.
    virtual logical_font select_font(const logical_font& font);
    virtual void restore_font(const logical_font& previous);
    const logical_font& selected_font() const { return selected_; }

    // Metrics of the selected font.
    virtual text_metrics get_text_metrics();
    // Outline metrics (no bitmap, identity transformation) of an 8-bit or double-byte code; nothing
    // when the glyph cannot be measured.
    virtual std::optional<glyph_metrics> get_glyph_outline_metrics(std::uint16_t code);
    // The outline of a code of the selected font (the one get_glyph_outline_metrics measures); nothing
    // when the font service has no outlines or the glyph cannot be read.
    virtual std::optional<glyph_outline> get_glyph_outline(std::uint16_t code);

    virtual bool is_font_available(std::string_view face_name);
    virtual std::vector<std::string> installed_families();

protected:
    font_service& fonts();

private:
    std::shared_ptr<font_service> fonts_;
    logical_font selected_;
};

// The device context the core owns when nothing else was installed.
std::unique_ptr<display_dc> make_display_dc();

// A display font selection for the length of a scope: the previous font comes back on every exit.
class scoped_font_selection {
public:
    scoped_font_selection(display_dc& dc, const logical_font& font) : dc_(dc), previous_(dc.select_font(font)) {}
    ~scoped_font_selection() { dc_.restore_font(previous_); }
    scoped_font_selection(const scoped_font_selection&) = delete;
    scoped_font_selection& operator=(const scoped_font_selection&) = delete;

private:
    display_dc& dc_;
    logical_font previous_;
};

}  // namespace qv::platform
