// What the LaTeX reader's tests share: the settings they read under, and the reader's QVF text as the editor
// takes it in (the equation with a document's settings, which the writers read).
#pragma once

#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_samples.h"

#include <cstdint>
#include <string>

inline cml_import_settings_t ml_latex_settings(int platform = 0, int version = 774) {
    cml_import_settings_t settings;
    settings.compact = 0;
    settings.platform = static_cast<std::int16_t>(platform);
    settings.version = static_cast<std::int16_t>(version);
    settings.math_index = 1;
    return settings;
}

// LaTeX to QVF text that the writers read: the reader's content and colours under the writers' sample settings
// (the reader writes no sizes and styles, which an equation takes from the document it goes into). False when the
// reader refuses; the reason is in CMlError.
inline bool ml_latex_to_writer_qvf(const std::string& latex, std::string& qvf, std::string& reason) {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
    bool plain = false;
    std::string plain_text;
    std::string read;
    if (!cml_latex_to_qvf(latex, read, ml_latex_settings(), plain, plain_text)) {
        reason = CMlError::GetInstance().GetCodeText() + ": " + CMlError::GetInstance().GetMessage();
        return false;
    }
    const auto block = [&](const std::string& keyword) {
        const std::size_t at = read.find(keyword);
        const std::size_t open = read.find('{', at);
        const std::size_t close = read.rfind('}', keyword == "\\CONTENT" ? std::string::npos : read.find("\\CONTENT"));
        return read.substr(open + 1, close - open - 1);
    };
    std::string colours;
    const std::string setting = block("\\SETTING");
    for (std::size_t at = setting.find("\\CLR("); at != std::string::npos; at = setting.find("\\CLR(", at + 1))
        colours += setting.substr(at, setting.find(')', at) + 1 - at);
    qvf = ml_sample_qvf(block("\\CONTENT"), ml_sample_creator(), ml_sample_settings() + colours);
    return true;
}
