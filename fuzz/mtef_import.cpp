// Outside MathType data through both MathType readers: the reader into the converter tree (the carrier detection
// and extraction of the text form, PICT, metafile comments and bare MTEF, every record of both layouts, and the QVF
// text of what was read, for both targets), and the direct import of the bare bytes and of the text form.
#include "convert/readers/mathtype/mtef_import.h"
#include "convert/ml_convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::int16_t platform : {0, 1}) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = platform;
        settings.version = platform == 0 ? 774 : 500;
        std::string qvf;
        cml_mtef_to_qvf(data, size, qvf, settings);
    }
    for (bool text_encoded : {false, true}) {
        std::string qvf;
        mtef_import(data, size, text_encoded, qvf);
    }
    return 0;
}
