#include "convert_job.h"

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

int job_convert(const char* path, const char* notation, const char* out_path) {
    if (std::strcmp(notation, "latex") != 0) {
        std::fprintf(stderr, "quorvelix: cannot convert to %s (known: latex)\n", notation);
        return 2;
    }
    std::vector<char> bytes;
    if (!read_input_file(path, k_render_max_qvf_bytes, bytes)) return 1;
    const std::string qvf(bytes.begin(), bytes.end());
    std::string latex;
    const bool converted = cml_qvf_to_latex(qvf, latex, latex_document_options(qvf), "", "", "");
    print_warnings();
    if (!converted) {
        const CMlError& error = CMlError::GetInstance();
        std::fprintf(stderr, "quorvelix: %s cannot be converted: %s from %s\n", path, error.GetCodeText().c_str(),
                     error.GetMessage().c_str());
        return 1;
    }
    if (out_path == nullptr) {
        std::fwrite(latex.data(), 1, latex.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return write_output_file(out_path, latex.data(), latex.size()) ? 0 : 1;
}
