/*
 * Reads a PDF whose size lies within the bounds into a string, then cuts it to begin at its last
 * native-block start marker, so the block finder looks at the block appended after the PDF data.
 * The two-argument form passes no search record.
 */
#include "export/pdf/pdf_native.h"

#include "export/native/native_block.h"

#include <string>

bool pdf_native_text(byte_source& source, std::string& text) { return pdf_native_text(source, text, nullptr); }

bool pdf_native_text(byte_source& source, std::string& text, native_search* search) {
    text.clear();
    const std::uint64_t size = source.size();
    if (size < k_pdf_native_min_bytes || size > k_pdf_native_max_bytes) {
        if (search != nullptr) {
            search->missing =
                "it holds " + std::to_string(size) + " bytes, and the equation is looked for in PDF files of " +
                std::to_string(k_pdf_native_min_bytes) + " to " + std::to_string(k_pdf_native_max_bytes) + " bytes";
        }
        return false;
    }
    if (!source.read_string(0, static_cast<std::size_t>(size), text)) return false;
    const std::size_t begin = text.rfind(k_native_block_begin);
    // Without a marker the whole file stays, and text_offset reports 0.
    if (begin != std::string::npos) text.erase(0, begin);
    if (search != nullptr) {
        search->text_offset = begin == std::string::npos ? 0 : begin;
        search->searched = "after its PDF data";
    }
    return true;
}
