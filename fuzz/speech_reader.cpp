// Outside spoken text through the spoken-text reader: lines, the word classifier, every construct reader and the
// QVF text of what it read, with and without the character check; what was read is spoken again.
#include "convert/ml_convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::int16_t option : {0, 1}) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = 0;
        settings.version = 774;
        settings.math_index = 1;
        settings.speech_option = option;
        std::string qvf;
        if (!cml_mathspeech_to_qvf(text, qvf, settings)) continue;
        speech_options_t options;
        options.compact = 1;
        std::string again;
        cml_qvf_to_mathspeech(qvf, again, options);
    }
    return 0;
}
