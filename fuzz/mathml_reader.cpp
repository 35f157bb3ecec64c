// Outside MathML through the MathML reader: the counting entry, the annotations, the tree of the first math
// element and its QVF text, which the QVF reader takes in and the writer writes so that it reads back, and
// that QVF text written as MathML again.
#include "convert/ml_convert.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "qvf_round_trip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Held for the whole run, so that each document's own initialise and terminate only count.
    xercesc::XMLPlatformUtils::Initialize();
    qv::fuzz::prepare_round_trip();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cml_import_settings_t settings;
    settings.version = 774;
    settings.ignore_dtd_path = static_cast<std::int16_t>(size % 2);
    settings.math_index = 1;
    std::int16_t count = 0;
    cml_mathml_file_to_qvf(text, settings, count);
    std::string comment, native, tex;
    cml_mathml_get_qvf_data(text, settings, comment, native, tex);
    std::string qvf;
    if (!cml_mathml_to_qvf(text, qvf, settings)) return 0;
    qv::fuzz::check_round_trip(qvf);
    mathml_export_options_t options;
    options.namespace_form = 1;
    std::string mathml;
    cml_qvf_to_mathml(qvf, mathml, options, "", "", "");
    return 0;
}
