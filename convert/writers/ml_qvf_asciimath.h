// The AsciiMath and Mathematica writer: reads the QVF text of one equation with the shared QVF-text parser and
// writes it as AsciiMath, in the delimiters the caller chose, or as Mathematica input.
#pragma once

#include "convert/tree/ml_settings.h"
#include "convert/writers/ml_qvf_parser.h"

#include <string>

class CMlQvfAsciiMath {
public:
    // Delimiter types of the options: none, backquotes, "amath " and " endamath", "amath " only.
    static constexpr std::int16_t kNoDelimiter = 0;
    static constexpr std::int16_t kBackquotes = 1;
    static constexpr std::int16_t kAmathEndamath = 2;
    static constexpr std::int16_t kAmath = 3;

    explicit CMlQvfAsciiMath(const asciimath_options_t& options);
    virtual ~CMlQvfAsciiMath() = default;
    CMlQvfAsciiMath(const CMlQvfAsciiMath&) = delete;
    CMlQvfAsciiMath& operator=(const CMlQvfAsciiMath&) = delete;

    bool ReadQvf(const std::string& text);
    // Replace out with the equation's text; they do not fail.
    bool OutputAsciiMath(std::string& out);
    bool OutputMathematica(std::string& out);

    CMlQvfParser& GetParser() { return parser_; }

private:
    asciimath_options_t options_;
    CMlQvfParser parser_;
};
