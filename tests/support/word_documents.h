#pragma once
// Word 97-2003 documents made from scratch for benchmarks and fuzz seeds: a FIB, one piece of 8-bit text holding
// each equation object's field separator and picture character, the character pages that mark them, and an
// object pool of MathType objects.

#include <cstdint>
#include <vector>

namespace qv::test {

// A .doc holding count MathType objects, each with the same "Equation Native" stream (its 28-byte header is
// written here before the MTEF given).
std::vector<std::uint8_t> word_document_with_objects(std::size_t count, const std::vector<std::uint8_t>& mtef);

}  // namespace qv::test
