/*
 * Wraps the QVF-text parser: ReadQvf fills its tree, and each output method, when a root exists,
 * generates text inside a conversion scope built from the parser's settings. With no root, the
 * text is empty, though AsciiMath still adds its delimiters.
 */
#include "convert/writers/ml_qvf_asciimath.h"

#include "convert/tree/ml_context.h"
#include "convert/tree/top/ml_top_equation.h"

#include <utility>

namespace {

// Every symbol id is written: the writers do not target an older version.
constexpr int kAllSymbols = -1;

}  // namespace

CMlQvfAsciiMath::CMlQvfAsciiMath(const asciimath_options_t& options)
    : options_(options), parser_("CMlQvfAsciiMath", options.compact) {}

bool CMlQvfAsciiMath::ReadQvf(const std::string& text) { return parser_.ReadQvf(text); }

bool CMlQvfAsciiMath::OutputAsciiMath(std::string& out) {
    std::string text;
    if (CMlTopEquation* root = parser_.GetRoot()) {
        CMlConversionScope scope(*std::as_const(parser_).GetPreference(), kAllSymbols);
        text = root->GenerateAsciiMath(options_);
    }
    switch (options_.delimiter_type) {
        case kBackquotes:
            out = "`" + text + "`";
            break;
        case kAmathEndamath:
            out = "amath " + text + " endamath";
            break;
        case kAmath:
            out = "amath " + text;
            break;
        // No delimiter and any unknown type write the bare text.
        default:
            out = std::move(text);
            break;
    }
    return true;
}

bool CMlQvfAsciiMath::OutputMathematica(std::string& out) {
    out.clear();
    if (CMlTopEquation* root = parser_.GetRoot()) {
        CMlConversionScope scope(*std::as_const(parser_).GetPreference(), kAllSymbols);
        out = root->GenerateMathematica(options_);
    }
    return true;
}
