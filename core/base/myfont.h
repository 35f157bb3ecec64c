#pragma once
// A font description (face name, bold/italic bits, size in points) with the line metrics measured
// for it on the display device context.

#include <cstdint>

#include "core/base/mystring.h"
#include "platform/fonts/fonts.h"

// Bits of myfont::face.
inline constexpr std::int32_t myfont_bold = 0x1;
inline constexpr std::int32_t myfont_italic = 0x2;

// Output quality of every font the editor makes: proof quality (smoothed where the system smooths
// text) unless "AntiAliasingOFF" asks for non-antialiased text. A program-wide value read at start-up.
inline constexpr std::uint8_t font_quality_proof = 2;
inline constexpr std::uint8_t font_quality_nonantialiased = 3;
std::uint8_t font_quality();
void set_font_quality(std::uint8_t quality);

class myfont {
public:
    myfont() = default;
    // The size is kept only when it is above 0.
    myfont(const mystring& name, std::int32_t face, float size);
    myfont(const myfont&) = default;
    myfont& operator=(const myfont&) = default;
    virtual ~myfont() = default;

    // Stores size + value (relative) or value; a result of 0 or less leaves the size as it was.
    void set_size(float value, bool relative);
    // Copies name, face, size (when above 0) and the line metrics into other.
    bool copy_to(myfont& other) const;

    // Fills ascent, descent and leading at scale (percent: 100 measures in points, the equation's
    // scale in layout units).
    void measure(float scale);

    mystring name;
    std::int32_t face = 0;
    float size = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    float leading = 0;

protected:
    // The logical font a measurement at scale asks for (quality and pitch left 0).
    qv::platform::logical_font logical_font_at(float scale) const;
};
