// Finds and unpacks the native block of arbitrary text, as the EPS and PDF readers do. Checks what
// can be known without the finder: a found payload holds no line break and is no longer than the
// text; the decoder gives three bytes for every four characters; the characters of any bytes
// decode back to them in both forms; and a block that unpacks packs again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/native/native_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string payload;
    if (extract_native_block(text, payload)) {
        if (payload.size() > text.size()) __builtin_trap();
        if (payload.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        const std::string bytes = decode_native_block(payload);
        // A bare payload gives three bytes per four characters, one less than its characters for
        // a last group of two or three, and nothing for a lone last character.
        const std::size_t n = payload.size();
        if (!payload.starts_with(k_native_wrap_prefix) && bytes.size() != 3 * (n / 4) + (n % 4 != 0 ? n % 4 - 1 : 0))
            __builtin_trap();
        if (const auto qvf = unpack_native_block(bytes)) {
            const auto again = pack_native_text(*qvf);
            if (!again || unpack_native_block(*again) != *qvf) __builtin_trap();
        }
    }
    // Any bytes: both forms of their characters decode back to them.
    const std::string bare = pack_6bit(data, size);
    const std::string wrapped = encode_native_block(data, size);
    if (decode_native_block(bare) != text) __builtin_trap();
    if (decode_native_block(wrapped) != text) __builtin_trap();
    (void)native_text_from_characters(text);
    return 0;
}
