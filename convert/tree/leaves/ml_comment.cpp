#include "convert/tree/leaves/ml_comment.h"

#include "convert/tree/ml_text.h"

#include <utility>

namespace {

// XML comments may not hold "--" nor end with "-": the serialiser would write them as they are and no parser
// would read the document back. A blank goes between such hyphens and after a final one.
std::string LegalCommentText(const std::string& text) {
    std::string legal;
    for (char c : text) {
        if (c == '-' && !legal.empty() && legal.back() == '-') legal += ' ';
        legal += c;
    }
    if (!legal.empty() && legal.back() == '-') legal += ' ';
    return legal;
}

}  // namespace

CMlComment::CMlComment(std::string text) : text(std::move(text)) {}

bool CMlComment::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool, bool,
                                const mathml_export_options_t&) {
    parent.AppendChild(document.CreateComment(LegalCommentText(text)));
    return true;
}

std::string CMlComment::GenerateLatex(const latex_export_options_t& options) {
    const std::string newline = cml_line_end(options);
    std::string result = "%";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += newline + "%";
        } else {
            result += c;
        }
    }
    return result + newline;
}
