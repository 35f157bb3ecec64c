// Outside AsciiMath through the AsciiMath reader: segments and lines, the tokenizer, every construct builder and
// the QVF text of what it read, for both targets; what was read is written back as AsciiMath.
#include "convert/ml_convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::int16_t platform : {0, 1}) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = platform;
        settings.version = platform == 0 ? 774 : 500;
        settings.math_index = 1;
        settings.asciimath_option = platform;
        std::string qvf;
        if (!cml_asciimath_to_qvf(text, qvf, settings)) continue;
        asciimath_options_t options;
        options.compact = 1;
        std::string again;
        cml_qvf_to_asciimath(qvf, again, options);
    }
    return 0;
}
