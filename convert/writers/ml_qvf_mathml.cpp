#include "convert/writers/ml_qvf_mathml.h"

#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/xml/ml_mathml_document.h"

#include <algorithm>
#include <utility>

namespace {

// Every symbol id is written: the writers do not target an older version.
constexpr int kAllSymbols = -1;
constexpr int kIllegalQvf = 3;

constexpr char kEscapedAmpersand[] = "&amp;";
constexpr std::size_t kEscapedAmpersandLength = sizeof kEscapedAmpersand - 1;

}  // namespace

CMlQvf::CMlQvf(const mathml_export_options_t& options, std::string comment, std::string native, std::string tex)
    : options_(options),
      comment_text_(std::move(comment)),
      native_annotation_(std::move(native)),
      tex_annotation_(std::move(tex)),
      parser_("CMlQvf", options.compact) {
    parser_.ReadForMathML(options_.warning_comments == 1);
}

bool CMlQvf::ReadQvf(const std::string& text) {
    // The script sizes are not handed down to the script boxes: MathML's script elements shrink their scripts
    // themselves, and a size of their own on top of that would shrink them twice. So the MathML needs no size
    // settings, and takes equations whose settings name none (those the notation readers write).
    return parser_.ReadQvf(text);
}

bool CMlQvf::OutputMathML(std::string& out) {
    CMlTopEquation* root = parser_.GetRoot();
    if (root == nullptr) {
        cml_report_error(kIllegalQvf, "CMlQvf::OutputMathML");
        return false;
    }
    CMlConversionScope scope(*std::as_const(parser_).GetPreference(), kAllSymbols);
    // Without a comment or a page the math element is the whole output, written straight into out.
    const bool bare = comment_text_.empty() && options_.html_page == 0;
    std::string math;
    {
        // The document lives for the writing only.
        CMlMathMLDocument document;
        if (IsPrefixed()) document.SetElementPrefix("m");
        if (!document.CreateByRoot("root")) return false;
        CMlMathMLElement math_element = document.CreateElement("math");
        document.GetRootElement().AppendChild(math_element);
        if (options_.namespace_form == kDefaultNamespace) math_element.SetAttribute("xmlns", kCmlMathMLNamespace);
        if (IsPrefixed()) math_element.SetAttribute("xmlns:m", kCmlMathMLNamespace);
        // The program's equations are displays: set in line, a fraction shrinks and a sum takes its limits beside it.
        math_element.SetAttribute("display", "block");
        CMlMathMLElement semantics = document.CreateElement("semantics");
        math_element.AppendChild(semantics);
        if (!root->GenerateMathML(document, semantics, false, false, options_)) return false;
        // The tree's texts hold its references as they are to stand; the annotations' texts are the caller's
        // and are escaped whole.
        CMlMathMLElement first_annotation;
        const auto annotate = [&](const char* encoding, const std::string& annotation) {
            if (annotation.empty()) return;
            CMlMathMLElement element = document.CreateElement("annotation");
            semantics.AppendChild(element);
            element.SetAttribute("encoding", encoding);
            element.AppendChild(document.CreateTextNode(annotation));
            if (first_annotation.IsNull()) first_annotation = element;
        };
        annotate("Quorvelix", native_annotation_);
        annotate("TeX", tex_annotation_);
        // The writer has reported why: output without the equation would be no MathML at all.
        // The serialiser would indent the math element as the child of the document element; cut out, its
        // lines would keep that margin, which goes.
        if (!document.WriteMathText(math_element, first_annotation, options_.indent != 0, bare ? out : math))
            return false;
    }
    if (!bare) out = Assemble(std::move(math));
    return true;
}

std::string CMlQvf::UnescapeEntities(std::string text) const {
    // Only the equation's part: an annotation's text is the caller's, and comes back as it was given. In the
    // serialised text a "<" stands only for a tag, so the first annotation start tag is where that part ends.
    const std::string annotation_tag = std::string("<") + (IsPrefixed() ? "m:" : "") + "annotation encoding=";
    const std::size_t limit = std::min(text.find(annotation_tag), text.size());
    // Each "&amp;" the serialiser wrote stands for one ampersand of a node's text. Turning them back, from left
    // to right and each search going on right after the ampersand just put back, undoes the escaping exactly:
    // a reference comes back as the node wrote it and a literal ampersand ("&amp;" in the node) as "&amp;".
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kEscapedAmpersand); at < limit; at = text.find(kEscapedAmpersand, from)) {
        result.append(text, from, at - from);
        result += '&';
        from = at + kEscapedAmpersandLength;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string CMlQvf::ExtractMathElement(std::string text) const {
    const std::string name = IsPrefixed() ? "m:math" : "math";
    const std::size_t start = text.find("<" + name);
    if (start != std::string::npos) text.erase(0, start);
    const std::string end_tag = "</" + name + ">";
    const std::size_t end = text.find(end_tag);
    if (end != std::string::npos) text.erase(end + end_tag.size());
    return text;
}

std::string CMlQvf::Assemble(std::string math) const {
    const std::string comment = comment_text_.empty() ? std::string() : "<!-- " + comment_text_ + " -->\n";
    if (options_.html_page == 0) return comment.empty() ? std::move(math) : comment + math;
    std::string page =
        std::string("<!DOCTYPE html PUBLIC \"") + kCmlXhtmlMathPublicId + "\"  \"" + kCmlXhtmlMathSystemId + "\">\n";
    // The page is XHTML: its elements are in the XHTML namespace, and the prefix, when the math element uses
    // it, is declared beside it.
    page += std::string("<html xmlns=\"") + kCmlXhtmlNamespace + "\"";
    if (IsPrefixed()) page += std::string(" xmlns:m=\"") + kCmlMathMLNamespace + "\"";
    page += " xml:lang=\"en\">\n";
    page += std::string("<head>\n<title>Quorvelix Equation - ") + kCmlProductHost + " </title>\n";
    page += std::string("<script type=\"text/javascript\" src=\"") + kCmlMathJaxLoader + "\"></script>\n";
    page += "</head>\n\n<body>\n\n";
    page += comment;
    page += math;
    page += "\n\n</body>\n</html>\n";
    return page;
}
