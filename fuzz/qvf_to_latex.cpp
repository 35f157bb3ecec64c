// Outside QVF text through the LaTeX writer: the parser of the notation writers, the converter tree it builds
// and the document written from it, in both settings-keyword forms.
#include "convert/ml_convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string qvf(reinterpret_cast<const char*>(data), size);
    for (std::int16_t compact : {0, 1}) {
        latex_export_options_t options;
        options.compact = compact;
        options.document = 1;
        options.packages = CML_PKG_AMS | CML_PKG_COLOR;
        options.warning_comments = 1;
        std::string latex;
        cml_qvf_to_latex(qvf, latex, options, "", "", "");
    }
    return 0;
}
