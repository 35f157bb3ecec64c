// Outside LaTeX through the LaTeX reader: the segment search, the tokenizer, every construct reader and the QVF
// text of what it read, for both targets, which the QVF reader takes in and the writer writes so that it reads
// back; what was read is written back as LaTeX.
#include "convert/ml_convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "qvf_round_trip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::prepare_round_trip();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string latex(reinterpret_cast<const char*>(data), size);
    for (std::int16_t platform : {0, 1}) {
        cml_import_settings_t settings;
        settings.compact = 1;
        settings.platform = platform;
        settings.version = platform == 0 ? 774 : 585;
        settings.math_index = 1;
        std::string qvf;
        bool plain_tex = false;
        std::string plain_text;
        if (!cml_latex_to_qvf(latex, qvf, settings, plain_tex, plain_text)) continue;
        qv::fuzz::check_round_trip(qvf);
        latex_export_options_t options;
        options.compact = 1;
        options.packages = CML_PKG_AMS | CML_PKG_COLOR;
        std::string again;
        cml_qvf_to_latex(qvf, again, options, "", "", "");
    }
    return 0;
}
