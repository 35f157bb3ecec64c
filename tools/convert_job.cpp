#include "convert_job.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "layout/paint/equation_render.h"
#include "tool_io.h"

bool qvf_text_is_compact(const std::string& qvf) {
    return qvf.find("\\sz(") != std::string::npos || qvf.find("\\st(") != std::string::npos;
}

namespace {

// A whole LaTeX document that loads what the converter's output may ask for.
latex_export_options_t latex_document_options(const std::string& qvf) {
    latex_export_options_t options;
    options.compact = qvf_text_is_compact(qvf) ? 1 : 0;
    options.flavour = 0;
    options.packages = CML_PKG_AMS | CML_PKG_COLOR;
    options.display = 1;
    options.document = 1;
    return options;
}

void print_warnings() {
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (!warnings.empty()) std::fprintf(stderr, "quorvelix: warnings:\n%s", warnings.c_str());
}

}  // namespace

namespace {

// The equation in the notation; false when it does not convert.
bool convert_to(const std::string& notation, const std::string& qvf, std::string& text) {
    const std::int16_t compact = qvf_text_is_compact(qvf) ? 1 : 0;
    if (notation == "latex") return cml_qvf_to_latex(qvf, text, latex_document_options(qvf), "", "", "");
    if (notation == "asciimath" || notation == "mathematica") {
        asciimath_options_t options;
        options.compact = compact;
        const bool converted = notation == "asciimath" ? cml_qvf_to_asciimath(qvf, text, options)
                                                       : cml_qvf_to_mathematica(qvf, text, options);
        // A text file ends with a line break.
        if (converted) text += '\n';
        return converted;
    }
    speech_options_t options;
    options.compact = compact;
    const bool converted = cml_qvf_to_mathspeech(qvf, text, options);
    if (converted) text += '\n';
    return converted;
}

}  // namespace

int job_convert(const char* path, const char* notation, const char* out_path) {
    const std::string to = notation;
    if (to != "latex" && to != "asciimath" && to != "mathematica" && to != "speech") {
        std::fprintf(stderr, "quorvelix: cannot convert to %s (known: %s)\n", notation, k_convert_notations);
        return 2;
    }
    std::vector<char> bytes;
    if (!read_input_file(path, k_render_max_qvf_bytes, bytes)) return 1;
    const std::string qvf(bytes.begin(), bytes.end());
    std::string text;
    const bool converted = convert_to(to, qvf, text);
    print_warnings();
    if (!converted) {
        const CMlError& error = CMlError::GetInstance();
        std::fprintf(stderr, "quorvelix: %s cannot be converted: %s from %s\n", path, error.GetCodeText().c_str(),
                     error.GetMessage().c_str());
        return 1;
    }
    if (out_path == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return write_output_file(out_path, text.data(), text.size()) ? 0 : 1;
}
