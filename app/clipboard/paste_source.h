// What Paste takes from the clipboard: the sources in their order (a dropped equation object, our
// QVF format, pictures that carry the native data, then the text as QVF, MathType data, MediaWiki
// math, MathML, LaTeX with native data, AsciiMath, spoken text, LaTeX), and the text typed when no
// reader takes it. Every length read from the data is checked against the data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/clipboard/clipboard.h"
#include "editing/actions/caction_clipboard.h"
#include "export/options/impexp_options.h"

namespace qv::app {

// Texts from this long are not looked at for web addresses and lone script marks.
inline constexpr std::size_t k_paste_short_text = 250;
// A PNG's native block shorter than this is not an equation.
inline constexpr std::size_t k_png_native_min_bytes = 100;

ceqn_paste_source find_paste_source(const clipboard& board, const ceqn_paste_inputs& inputs,
                                    const impexp_options_t& options);

// The wrapped native block of a PNG's "tEXt" chunk with the keyword "Quorvelix", found by its type
// and keyword anywhere in the bytes; nullopt when none lies wholly inside them.
std::optional<std::string_view> png_native_block(std::string_view png);

// "%24...%24" decoded when the part between the first and last "%24" is longer than 5 characters.
std::string decode_url_dollars(const std::string& text);

}  // namespace qv::app
