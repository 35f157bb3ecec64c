#pragma once
// A small reader of OLE compound files, enough to take a named stream out of an embedded equation object: the
// header, the sector allocation table (from the header's first 109 entries), the directory and the short-stream
// container. Streams are read as far as their chains are sound; a damaged file gives no stream rather than a
// crash.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// The stream of that name (as the directory spells it) of a compound file, or nothing.
std::optional<std::vector<std::uint8_t>> compound_file_stream(const std::vector<std::uint8_t>& file,
                                                              const std::u16string& name);

// The MTEF an embedded equation's "Equation Native" stream holds after its header (the header's first 16-bit
// word is its own length).
std::optional<std::vector<std::uint8_t>> equation_native_mtef(const std::vector<std::uint8_t>& file);

}  // namespace qv::test
