// Outside MathType data through the MathType reader: the carrier detection and extraction (text form, PICT,
// metafile comments, bare MTEF), every record of both layouts into the converter tree, and the QVF text of what
// was read, for both targets.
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
    return 0;
}
