// Outside bytes as a compound file: the header, the allocation tables, the directory and every stream, then the
// lookups the Word import makes. Every walk must stay inside the bytes and end.
#include "convert/import/word/ml_compound_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CWordImportStatus status;
    CCompoundFile file(std::vector<std::uint8_t>(data, data + size), &status);
    const std::uint8_t* stream = nullptr;
    std::size_t length = 0;
    for (const char16_t* name : {u"WordDocument", u"1Table", u"Data", u"Equation Native", u"Contents"}) {
        if (file.FindStream(name, &stream, &length) && length > 0) {
            volatile std::uint8_t last = stream[length - 1];
            (void)last;
        }
    }
    std::uint8_t entry[CCompoundFile::kEntrySize];
    for (std::uint32_t index = 0; index < 8; ++index) file.FindEntryByIndex(index, entry);
    return 0;
}
