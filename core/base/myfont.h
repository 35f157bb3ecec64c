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

    // What a remembered measurement was made for: the font (a font request reads at most the first
    // 31 bytes of a name; longer names are not remembered), the scale and the measuring context.
    // Names are kept as plain bytes, so that a thread's table frees nothing when the thread ends.
    struct measured_font {
        static constexpr std::uint32_t name_bytes = 32;
        char name[name_bytes] = {};
        std::uint32_t name_length = 0;
        std::int32_t face = 0;
        float size = 0;
        float scale = 0;
        std::uint32_t generation = 0;
        bool used = false;

        static bool can_hold(const myfont& f) { return f.name.length() < name_bytes; }
        // A hash of the font and scale, for the table's slot.
        static std::uint32_t slot_hash(const myfont& f, float scale);
        bool same(const myfont& f, float scale, std::uint32_t context) const;
        void take(const myfont& f, float scale, std::uint32_t context);
    };

private:
    void measure_afresh(float scale);
};
