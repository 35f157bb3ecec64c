// Where an EPS file keeps its header comments, and with them its native block: a DOS binary EPS
// (a 32-byte header, previews and the PostScript section) in its PostScript section, any other EPS
// at its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/native/byte_source.h"
#include "export/native/native_problem.h"

inline constexpr unsigned char k_dos_eps_magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
inline constexpr std::size_t k_dos_eps_header_bytes = 32;
// How much of the PostScript the native block is looked for in.
inline constexpr std::size_t k_eps_plain_search_bytes = 102400;
inline constexpr std::size_t k_eps_dos_search_bytes = 204800;

// The PostScript text the native block is looked for in: of a DOS binary EPS its PostScript
// section (offset and length from the header), else the file from its start, each cut to its
// search length. False when the file cannot be read, or when the header's section does not lie
// inside the file.
bool eps_postscript_text(byte_source& source, std::string& text);
// The same, telling `search` where the text starts in the file and what it is, or why there is none.
bool eps_postscript_text(byte_source& source, std::string& text, native_search* search);
