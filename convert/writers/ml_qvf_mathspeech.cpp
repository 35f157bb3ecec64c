#include "convert/writers/ml_qvf_mathspeech.h"

#include "convert/tree/ml_context.h"
#include "convert/tree/top/ml_top_equation.h"

#include <utility>

namespace {

// Every symbol id is written: the writers do not target an older version.
constexpr int kAllSymbols = -1;

}  // namespace

CMlQvfMathSpeech::CMlQvfMathSpeech(const speech_options_t& options)
    : options_(options), parser_("CMlQvfMathSpeech", options.compact) {}

bool CMlQvfMathSpeech::ReadQvf(const std::string& text) { return parser_.ReadQvf(text); }

bool CMlQvfMathSpeech::OutputMathSpeech(std::string& out) {
    out.clear();
    if (CMlTopEquation* root = parser_.GetRoot()) {
        CMlConversionScope scope(*std::as_const(parser_).GetPreference(), kAllSymbols);
        out = root->GenerateMathSpeech(options_);
    }
    return true;
}
