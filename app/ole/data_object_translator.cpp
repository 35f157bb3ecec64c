/*
 * Turns a pasted or dropped object into QVF text, judged by the user type name in its object
 * descriptor. Translate reads the descriptor and classifies it with kind_of. It hands the embedded
 * object to FindNativeText or ConvertMTEF; for MTEF objects it falls back to the embed source when
 * there is no embedded object. MTEF objects that fail to convert are searched for native text
 * next. FindNativeText cuts the QVF text out of the raw bytes by matching braces. ConvertMTEF
 * finds a bare MTEF header, adds the equation stream when the data is a compound file, and
 * converts with the current import options.
 */
#include "app/ole/data_object_translator.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/document/doc_open.h"
#include "convert/ml_convert.h"
#include "convert/readers/mathtype/ml_mathtype.h"

namespace qv::app {

namespace {

enum class object_kind { other, own, mtef };

// A type name as UTF-16 code units, compared unit by unit from the descriptor's name offset.
bool name_matches(std::string_view descriptor, std::u16string_view name) {
    // The descriptor must hold two bytes per unit past the offset; a shorter one never matches.
    if (descriptor.size() < k_descriptor_name_at + 2 * name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::size_t at = k_descriptor_name_at + 2 * i;
        // Units are little-endian: 'Q' is the byte pair 0x51, 0x00.
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(descriptor[at]) |
                                                static_cast<unsigned char>(descriptor[at + 1]) << 8);
        if (unit != name[i]) return false;
    }
    return true;
}

object_kind kind_of(std::string_view descriptor) {
    const std::size_t size = descriptor.size();
    // Each size test runs before its name comparison, and the names are tried in order, so the
    // first match decides the kind.
    if (size > 87 && name_matches(descriptor, u"Quorvelix Equation")) return object_kind::own;
    if (size > 93 && name_matches(descriptor, u"MathType 6.0 Equation")) return object_kind::mtef;
    // Microsoft Equation 3.0 under its Japanese name only.
    if (size >= 82 && name_matches(descriptor, u"Microsoft \u6570\u5f0f 3.")) return object_kind::mtef;
    return object_kind::other;
}

const std::uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Where a bare MTEF header starts; a product byte of 1 is taken for any.
std::optional<std::size_t> find_header(const std::uint8_t* bytes, std::size_t length,
                                       const std::array<std::uint8_t, 4>& header) {
    // i + 4 <= length keeps all four compared bytes inside the data; data shorter than 4 bytes
    // finds nothing.
    for (std::size_t i = 0; i + 4 <= length; ++i) {
        if (bytes[i] == header[0] && bytes[i + 1] == header[1] && (bytes[i + 2] == header[2] || bytes[i + 2] == 1) &&
            bytes[i + 3] == header[3]) {
            return i;
        }
    }
    return std::nullopt;
}

// The UTF-16 name of the equation stream's directory entry.
constexpr std::uint8_t k_equation_entry[16] = {'E', 0, 'q', 0, 'u', 0, 'a', 0, 't', 0, 'i', 0, 'o', 0, 'n', 0};
// Where the entry's stream size is, and where its sector lies from the entry's start.
constexpr std::size_t k_entry_size_at = 120;
constexpr std::size_t k_entry_stream_at = 512;

}  // namespace

int CDataObjectTranslator::Translate(const clipboard* data, std::string& out) {
    // Returning 0 leaves out as it was, here and on every other failing path.
    if (data == nullptr) return 0;
    const std::optional<std::string> descriptor = data->get(k_format_object_descriptor);
    if (!descriptor) return 0;
    switch (kind_of(*descriptor)) {
        case object_kind::own: {
            const std::optional<std::string> object = data->get(k_format_embedded_object);
            return object ? FindNativeText(bytes_of(*object), object->size(), out) : 0;
        }
        case object_kind::mtef: {
            std::optional<std::string> object = data->get(k_format_embedded_object);
            if (!object) object = data->get(k_format_embed_source);
            if (!object) return 0;
            // An MTEF object that does not convert may still carry native text, so that is
            // searched next.
            if (ConvertMTEF(bytes_of(*object), object->size(), out) == 1) return 1;
            return FindNativeText(bytes_of(*object), object->size(), out);
        }
        case object_kind::other:
            return 0;
    }
    return 0;
}

int CDataObjectTranslator::FindNativeText(const std::uint8_t* bytes, std::size_t length, std::string& out) {
    if (bytes == nullptr) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes), length);
    // start is where the output begins; "\CONTENT" is looked for only after it.
    const std::size_t start = text.find("\\INFORMATION");
    if (start == std::string_view::npos) return 0;
    const std::size_t content = text.find("\\CONTENT", start + 1);
    if (content == std::string_view::npos) return 0;
    int depth = 0;
    bool opened = false;
    // Scanning starts past the eight characters of "\CONTENT" and stops at the first point where a
    // brace has opened and the depth is back to zero. Example: for "\INFORMATION a\CONTENT
    // {x{y}z}" the result runs through the last '}'; with no closing brace, 0 is returned.
    for (std::size_t i = content + 8; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
            opened = true;
        } else if (text[i] == '}') {
            --depth;
        }
        if (opened && depth == 0) {
            out.assign(text.substr(start, i + 1 - start));
            return 1;
        }
    }
    return 0;
}

int CDataObjectTranslator::ConvertMTEF(const std::uint8_t* bytes, std::size_t length, std::string& out) {
    if (bytes == nullptr) return 0;
    std::optional<std::size_t> start;
    // Headers are tried in the table's order over the whole data, so an earlier header in the
    // table wins even when another one sits earlier in the bytes.
    for (const auto& header : mtef_bare_headers) {
        start = find_header(bytes, length, header);
        if (start) break;
    }
    if (!start) return 0;
    const std::uint8_t* from = bytes + *start;
    const std::uint8_t* end = bytes + length;
    // The directory entry is looked for only from the header onward.
    const std::uint8_t* entry = std::search(from, end, std::begin(k_equation_entry), std::end(k_equation_entry));
    std::string mtef;
    // With no entry, the MTEF runs from the header to the end of the data.
    if (entry == end) {
        mtef.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(end - from));
    } else {
        // Inside a compound file the MTEF runs on in the equation stream's sector: the entry's size
        // and the sector must lie inside the data.
        const std::size_t e = static_cast<std::size_t>(entry - bytes);
        if (e + k_entry_size_at + 2 > length) return 0;
        // The stream size is the entry's 16-bit little-endian value. Example: an entry at 1000 in
        // 2000 bytes reads its size from bytes 1120 and 1121, and the stream starting at 1512 may
        // be at most 488 bytes long.
        const std::size_t stream = bytes[e + k_entry_size_at] | bytes[e + k_entry_size_at + 1] << 8;
        if (e + k_entry_stream_at > length || stream > length - (e + k_entry_stream_at)) return 0;
        // The bytes from the header up to the entry are kept, and the stream's bytes follow them.
        mtef.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(entry - from));
        mtef.append(reinterpret_cast<const char*>(bytes + e + k_entry_stream_at), stream);
    }
    std::string qvf;
    const cml_import_settings_t settings = import_settings(impexp_options().GetOptions(), import_notation::mtef, 1);
    // out is replaced only when the conversion succeeds.
    if (!cml_mtef_to_qvf_or_direct(bytes_of(mtef), mtef.size(), qvf, settings)) return 0;
    out = std::move(qvf);
    return 1;
}

}  // namespace qv::app
