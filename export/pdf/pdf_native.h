// The native block of a PDF: the EPS block the PDF was made from, appended after the PDF data
// ("%%QVFDataBegin" to "%%QVFDataEnd").
#pragma once

#include <cstdint>
#include <string>

#include "export/native/byte_source.h"
#include "export/native/native_problem.h"

// PDF files shorter or longer than these are not looked at.
inline constexpr std::uint64_t k_pdf_native_min_bytes = 100;
inline constexpr std::uint64_t k_pdf_native_max_bytes = 2048000;

// The text the native block is looked for in: the file from its last "%%QVFDataBegin" on, since the
// block follows the PDF data (the embedded fonts alone make a PDF larger than the text the block
// finder looks at); the whole file when there is none. False for a file outside the size range or
// one that cannot be read.
bool pdf_native_text(byte_source& source, std::string& text);
// The same, telling `search` where the text starts in the file and what it is, or why there is none.
bool pdf_native_text(byte_source& source, std::string& text, native_search* search);
