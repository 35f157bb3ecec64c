// The formatting of one converter-tree node: nudges, colour, size, face, font and letter style.
#pragma once

#include <string>

class CMlAttribute {
public:
    // Nudges are kept in these units per em.
    static constexpr int kNudgeUnitsPerEm = 220;
    static constexpr double kUnsetSize = -1;
    static constexpr int kUnset = -1;
    // Face codes and bit values.
    static constexpr int kFacePlain = 1;
    static constexpr int kFaceBold = 2;
    static constexpr int kFaceItalic = 4;
    // Styles from this bit value on are letter styles.
    static constexpr int kLetterStyleBit = 0x20;
    static constexpr int kStyleDoubleStruck = 33;
    static constexpr int kStyleScript = 34;
    static constexpr int kStyleFraktur = 35;
    static constexpr int kStyleSansSerif = 36;
    static constexpr int kStyleMonospace = 37;

    CMlAttribute() = default;
    CMlAttribute(const CMlAttribute&) = default;
    CMlAttribute& operator=(const CMlAttribute&) = default;
    // Moved as well as copied: attributes are handed on by value all through the tree, and a copy costs its
    // names.
    CMlAttribute(CMlAttribute&&) noexcept = default;
    CMlAttribute& operator=(CMlAttribute&&) noexcept = default;
    virtual ~CMlAttribute() = default;

    // Whether two formattings read as the same (an italic face of a font equals that font's " Italic" family).
    bool IsEquivalent(const CMlAttribute& other) const;
    // Whether text in the other formatting may be written as a symbol node of this one.
    bool AllowsSymbol(const CMlAttribute& other) const;

    bool present = false;  // false: everything is inherited from the nearest ancestor that has its own
    int nudge_x = 0;
    int nudge_y = 0;        // positive is down
    int color = 0;          // 0xRRGGBB
    int color_index = 0;    // number in the settings' colour list; 0 none
    std::string size_unit;  // "pt", "%", "q", "mm", "inch", "pc"; empty means points
    double size = kUnsetSize;
    int face = kUnset;  // 1 plain, bit values 2 bold and 4 italic; 0 none given
    std::string font_name;
    int font_number = kUnset;  // number in the settings' font list
    int style = kUnset;        // QVF style number; 32 and above are letter styles
    int size_level = kUnset;   // QVF size level given to the node itself (1 subscript, 2 sub-subscript ...)
};
