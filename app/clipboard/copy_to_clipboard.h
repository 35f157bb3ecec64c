// Copy: one equation, given as QVF text, put on the clipboard in every format the flag word asks
// for. The Copy and Copy As commands of the editor come here with the QVF text of the selection.
#pragma once

#include <cstdint>
#include <string>

#include "export/options/impexp_options.h"

namespace qv::app {

// The flag word (bit 0 lowest). A group marked "any" is used when one of its bits is set.
namespace clip_bits {
inline constexpr std::uint32_t ole = 0xF;               // any: the embedded object (no OLE here)
inline constexpr std::uint32_t native = 0xF0;           // any: our QVF text
inline constexpr std::uint32_t metafile = 0xF00;        // any: the vector picture (SVG here)
inline constexpr std::uint32_t bitmap = 0x1000;         // a bitmap (PNG here)
inline constexpr std::uint32_t png = 0x2000;            // PNG with the native data
inline constexpr std::uint32_t plain_tex = 0x10000;     // Plain TeX text
inline constexpr std::uint32_t latex = 0x20000;         // LaTeX text, flavour 0
inline constexpr std::uint32_t ams_latex = 0x40000;     // flavour 1
inline constexpr std::uint32_t mediawiki = 0x80000;     // flavour 2
inline constexpr std::uint32_t bare_latex = 0x100000;   // flavour 8 when no other LaTeX bit is set
inline constexpr std::uint32_t google_docs = 0x200000;  // with plain_tex: the Google Docs form
inline constexpr std::uint32_t mathml = 0x400000;
inline constexpr std::uint32_t qvf_text = 0x800000;  // the QVF text itself as text
inline constexpr std::uint32_t asciimath = 0x1000000;
inline constexpr std::uint32_t speech = 0x2000000;
inline constexpr std::uint32_t wolfram = 0x4000000;  // Mathematica text
}  // namespace clip_bits

// The flag word of Copy under the import/export options.
std::uint32_t copy_format_bits(const impexp_options_t& options);
// Copy's flag word on this desktop: the options' word and, when the options ask for no text, the
// formula as LaTeX without comments or native data (a person's paste into any text field gives
// the formula, not nothing).
std::uint32_t desktop_copy_bits(const impexp_options_t& options);

// The text a Google Docs equation longer than this warns about.
inline constexpr std::size_t k_google_docs_long_text = 200;

// Puts the equation on the active clipboard in the formats of `flags`, replacing what was there.
// True when every requested format was placed. Nothing is placed (false) when the text does not
// parse or there is no active document. A picture whose writer is not available, or a text whose
// converter fails, is reported to the user; the formats made before it are still placed, and a
// failed text ends the placing. The active document is not touched.
bool copy_to_clipboard(const std::string& qvf, std::uint32_t flags);

}  // namespace qv::app
