#pragma once
// A character cell: a font with one character code and the advance, left bearing and ink box
// measured for it. Every node of the equation carries one.

#include <cstdint>

#include "core/base/myfont.h"
#include "core/base/myrect.h"

class mychar : public myfont {
public:
    mychar() = default;
    mychar(const mychar&) = default;
    mychar& operator=(const mychar&) = default;
    ~mychar() override = default;

    // Copies code, advance, origin and box, then the font part, into other.
    bool copy_to(mychar& other) const;
    using myfont::copy_to;
    void assign(const mychar& other);

    myrect glyph_box() const { return box; }
    void set_box(const myrect& r);
    void set_box_coords(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    // Fills the line metrics and advance, origin_x and the ink box for code. The box is (0, ink
    // bottom, ink width, ink top) with y upward from the baseline; a blank glyph gets (0, 0, average
    // width, ascent). `code` itself is left as it was. The thread's recent measurements answer for
    // a cell measured again.
    void measure(float scale);

    std::uint16_t code = 0;
    std::int32_t advance = 0;
    std::int32_t origin_x = 0;
    myrect box;

private:
    void measure_afresh(float scale);
};

// Codes drawn as a minus or dash as wide as another glyph (a digit, "n" or "M"); 208 and 209 only
// in the editor's own faces. Measuring widens them, painting stretches a hyphen over their ink.
bool mychar_is_widened_dash(std::int32_t code, const mystring& font_name);
