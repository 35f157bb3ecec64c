// The MathML writer's output against what the library's DOM makes of the same nodes: for every example and every
// golden input, in each namespace form, entity form and markup, indented or not, with annotations that need
// escaping, the nodes the tree writes are copied into a DOM document, serialised by the library, their references
// turned back and the math element cut out, and that text must be the writer's, character for character.
#include "convert/ml_convert.h"
#include "convert/support/ml_mathml_margin.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "convert/writers/ml_qvf_mathml.h"
#include "convert/xml/ml_mathml_document.h"
#include "convert/xml/ml_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Input {
    std::string name;
    std::string qvf;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    const std::filesystem::path examples =
        std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path() / "examples";
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".qvf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    for (MlWriterCase& c : ml_writer_cases("mathml")) inputs.push_back({c.name, std::move(c.qvf)});
    return inputs;
}

// Copies the children of from into to.
void CopyChildren(const CMlMathMLNode& from, CMlXMLDocument& document, CMlXMLNode to) {
    for (CMlMathMLNode child = from.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
        switch (child.GetNodeType()) {
            case 1: {
                CMlXMLElement element = document.CreateElement(child.GetNodeName());
                for (const auto& [name, value] : static_cast<const CMlMathMLElement&>(child).GetAttributes())
                    element.SetAttribute(name, value);
                to.AppendChild(element);
                CopyChildren(child, document, element);
                break;
            }
            case 3:
                to.AppendChild(document.CreateTextNode(child.GetNodeValue()));
                break;
            case 5:
                to.AppendChild(document.CreateEntityReference(child.GetNodeName()));
                break;
            default:
                to.AppendChild(document.CreateComment(child.GetNodeValue()));
                break;
        }
    }
}

struct Texts {
    std::string own;
    std::string dom;
};

// The math element both ways, as the writer builds it; nothing when the equation is refused.
bool WriteBothWays(const std::string& qvf, const mathml_export_options_t& options, const std::string& native,
                   const std::string& tex, Texts& texts) {
    CMlQvf writer(options, "", native, tex);
    if (!writer.ReadQvf(qvf)) return false;
    CMlConversionScope scope(*writer.GetParser().GetPreference(), -1);
    CMlMathMLDocument document;
    if (options.namespace_form == 1) document.SetElementPrefix("m");
    EXPECT_TRUE(document.CreateByRoot("root"));
    CMlMathMLElement math = document.CreateElement("math");
    document.GetRootElement().AppendChild(math);
    if (options.namespace_form == 2) math.SetAttribute("xmlns", kCmlMathMLNamespace);
    if (options.namespace_form == 1) math.SetAttribute("xmlns:m", kCmlMathMLNamespace);
    math.SetAttribute("display", "block");
    CMlMathMLElement semantics = document.CreateElement("semantics");
    math.AppendChild(semantics);
    if (!writer.GetParser().GetRoot()->GenerateMathML(document, semantics, false, false, options)) return false;
    CMlMathMLElement first_annotation;
    for (const auto& [encoding, text] : {std::pair{"Quorvelix", native}, std::pair{"TeX", tex}}) {
        if (text.empty()) continue;
        CMlMathMLElement annotation = document.CreateElement("annotation");
        semantics.AppendChild(annotation);
        annotation.SetAttribute("encoding", encoding);
        annotation.AppendChild(document.CreateTextNode(text));
        if (first_annotation.IsNull()) first_annotation = annotation;
    }
    EXPECT_TRUE(document.WriteMathElement(math, first_annotation, options.indent != 0, texts.own));

    CMlXMLDocument dom;
    EXPECT_TRUE(dom.CreateByRoot("root", ""));
    CopyChildren(document.GetRootElement(), dom, dom.GetRootElement());
    texts.dom = writer.ExtractMathElement(writer.UnescapeEntities(dom.GetXML(options.indent != 0)));
    if (options.indent != 0) {
        texts.own = ml_without_outer_margin(texts.own);
        texts.dom = ml_without_outer_margin(texts.dom);
    }
    return true;
}

TEST(MathMLDomAgreement, EveryExampleAndGoldenInputWritesAsTheDomWrote) {
    const std::vector<Input> inputs = Inputs();
    ASSERT_GT(inputs.size(), 100u);
    // Annotation texts that need every kind of escaping, and a native text as the editor gives it.
    const std::string tex = "\\matrix{a & b \\cr} &amp; <x> \"q\" &#x41;\r\n\xC3\xA9\xE9";
    const std::string native = "QVF.0A1b.qvf";
    int compared = 0;
    for (const Input& input : inputs) {
        const bool compact = input.qvf.find("\\sz(") != std::string::npos;
        for (int variant = 0; variant < 12; ++variant) {
            mathml_export_options_t options;
            options.compact = compact ? 1 : 0;
            options.namespace_form = static_cast<std::int16_t>(variant % 3);
            options.indent = static_cast<std::int16_t>(variant / 3 % 2);
            options.entity_form = static_cast<std::int16_t>(variant % 3);
            options.content_markup = static_cast<std::int16_t>(variant / 6);
            options.warning_comments = static_cast<std::int16_t>(variant % 2);
            const bool annotated = variant % 4 != 0;
            SCOPED_TRACE(input.name + " variant " + std::to_string(variant));
            Texts texts;
            if (!WriteBothWays(input.qvf, options, annotated ? native : "", annotated ? tex : "", texts)) continue;
            ASSERT_EQ(texts.own, texts.dom);
            // And the writer itself gives that text.
            std::string written;
            ASSERT_TRUE(
                cml_qvf_to_mathml(input.qvf, written, options, "", annotated ? native : "", annotated ? tex : ""));
            ASSERT_EQ(written, texts.own);
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
