// Outside bytes as a Word 97-2003 document through the whole .doc import, pictures included: the FIB, the piece
// table, the character pages, the object pool, the MathType objects and the picture records.
#include "word_import_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_word_import(data, size, "doc");
}
