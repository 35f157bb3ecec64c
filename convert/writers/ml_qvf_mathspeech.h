// The spoken-text writer: reads the QVF text of one equation with the shared QVF-text parser and writes it as
// the English words a person reads it aloud with.
#pragma once

#include "convert/tree/ml_settings.h"
#include "convert/writers/ml_qvf_parser.h"

#include <string>

class CMlQvfMathSpeech {
public:
    explicit CMlQvfMathSpeech(const speech_options_t& options);
    virtual ~CMlQvfMathSpeech() = default;
    CMlQvfMathSpeech(const CMlQvfMathSpeech&) = delete;
    CMlQvfMathSpeech& operator=(const CMlQvfMathSpeech&) = delete;

    bool ReadQvf(const std::string& text);
    // Replaces out with the spoken text; does not fail.
    bool OutputMathSpeech(std::string& out);

    CMlQvfParser& GetParser() { return parser_; }

private:
    speech_options_t options_;
    CMlQvfParser parser_;
};
