// The LaTeX writer: reads the QVF text of one equation with the shared QVF-text parser and writes it as a LaTeX
// document, a math fragment, a MediaWiki fragment or the bare LaTeX body.
#pragma once

#include "convert/tree/ml_settings.h"
#include "convert/writers/ml_qvf_parser.h"

#include <cstdint>
#include <string>

class CMlQvfLtx {
public:
    // Asks the output step for the bare body, without delimiters or comments.
    static constexpr std::uint16_t kModeBare = 8;

    // translator, native and tex are written as comment lines beside the body.
    CMlQvfLtx(const latex_export_options_t& options, std::string translator, std::string native, std::string tex);
    virtual ~CMlQvfLtx() = default;
    CMlQvfLtx(const CMlQvfLtx&) = delete;
    CMlQvfLtx& operator=(const CMlQvfLtx&) = delete;

    bool ReadQvf(const std::string& text);
    // Replaces out with the LaTeX text; mode 8 gives the bare body, any other mode the options' flavour.
    bool OutputLatex(std::string& out, std::uint16_t mode);

    const latex_export_options_t& GetOptions() const { return options_; }
    CMlQvfParser& GetParser() { return parser_; }

private:
    latex_export_options_t options_;
    std::string translator_comment_;
    std::string native_comment_;
    std::string tex_comment_;
    CMlQvfParser parser_;
};
