// Outside QVF text through the notation writers: the parser they share, the converter tree it builds and the
// LaTeX document, AsciiMath, Mathematica and spoken text written from it, in both settings-keyword forms.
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
        asciimath_options_t text_options;
        text_options.compact = compact;
        text_options.delimiter_type = 1;
        std::string text;
        cml_qvf_to_asciimath(qvf, text, text_options);
        cml_qvf_to_wolfram_query(qvf, text, text_options);
        speech_options_t speech;
        speech.compact = compact;
        cml_qvf_to_mathspeech(qvf, text, speech);
    }
    return 0;
}
