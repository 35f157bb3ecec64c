#include "convert/tree/ml_attribute.h"

bool CMlAttribute::IsEquivalent(const CMlAttribute& other) const {
    if (style != other.style || color != other.color || color_index != other.color_index ||
        size_unit != other.size_unit || size != other.size)
        return false;
    const bool same_face = face == other.face || face == kUnset || other.face == kUnset;
    if (same_face && font_name == other.font_name && font_number == other.font_number) return true;
    return face == kFaceItalic && other.face == 0 && other.font_name == font_name + " Italic" &&
           font_number == other.font_number;
}

bool CMlAttribute::AllowsSymbol(const CMlAttribute& other) const {
    return color == other.color && (size == other.size || size == kUnsetSize) &&
           (face == other.face || face == kUnset) && style != kStyleDoubleStruck && style != kStyleScript &&
           style != kStyleFraktur;
}
