// Outside bytes as a Word Open XML package through the whole .docx import, pictures included: the package entries, the
// document and relationship parts, the embedded objects and the Office Math through the stylesheet.
#include "word_import_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_word_import(data, size, "docx");
}
