// Equation objects from OLE data: a pasted or dropped object that is one of our own embedded
// equations (the QVF text is inside its data) or a MathType-family equation (its MTEF data is
// converted) becomes QVF text. The object's formats are read by name from a data object; there is
// no OLE here, so the data comes from whatever carries it (tests give the bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/clipboard/clipboard.h"

namespace qv::app {

inline constexpr std::string_view k_format_embedded_object = "Embedded Object";
inline constexpr std::string_view k_format_embed_source = "Embed Source";
inline constexpr std::string_view k_format_object_descriptor = "Object Descriptor";
// Where the full user type name starts in an object descriptor.
inline constexpr std::size_t k_descriptor_name_at = 52;

class CDataObjectTranslator {
public:
    virtual ~CDataObjectTranslator() = default;

    // 1 when `out` holds QVF text of the object, else 0 (out unchanged).
    int Translate(const clipboard* data, std::string& out);
    // The QVF text from "\INFORMATION" through the brace that closes the first one opened after
    // "\CONTENT"; 1 when found.
    static int FindNativeText(const std::uint8_t* bytes, std::size_t length, std::string& out);
    // The MTEF data behind the first header pattern found (and, inside a compound file, the
    // equation stream's bytes), converted; 1 only when the conversion gave QVF text.
    static int ConvertMTEF(const std::uint8_t* bytes, std::size_t length, std::string& out);
};

}  // namespace qv::app
