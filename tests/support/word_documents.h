#pragma once
// Word documents made from scratch for tests, benchmarks and fuzz seeds. A Word 97-2003 document: a FIB, one piece
// of 8-bit text holding each equation object's field separator and picture character, the character pages that
// mark them, and an object pool of MathType objects. A Word 2007 package: the document part with one OLE object
// or Office Math zone per equation, its relationships and the embedded compound files.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// A .doc holding count MathType objects, each with the same "Equation Native" stream (its 28-byte header is
// written here before the MTEF given).
std::vector<std::uint8_t> word_document_with_objects(std::size_t count, const std::vector<std::uint8_t>& mtef);

// A .docx written to path holding one MathType object (ProgID "Equation.DSMT4") for each MTEF given, in order, each
// embedded as a compound file whose "Equation Native" stream has the 28-byte header before it, with a stand-in for
// its picture. False when the package could not be written.
bool write_word_package_with_objects(const std::string& path, const std::vector<std::vector<std::uint8_t>>& mtefs);

// A .docx written to path holding one Office Math zone for each content given (the children of its m:oMath), in
// order. False when the package could not be written.
bool write_word_package_with_office_math(const std::string& path, const std::vector<std::string>& zones);

}  // namespace qv::test
