#include "export/pdf/pdf_native.h"

#include "export/native/native_block.h"

bool pdf_native_text(byte_source& source, std::string& text) {
    text.clear();
    const std::uint64_t size = source.size();
    if (size < k_pdf_native_min_bytes || size > k_pdf_native_max_bytes) return false;
    if (!source.read_string(0, static_cast<std::size_t>(size), text)) return false;
    const std::size_t begin = text.rfind(k_native_block_begin);
    if (begin != std::string::npos) text.erase(0, begin);
    return true;
}
