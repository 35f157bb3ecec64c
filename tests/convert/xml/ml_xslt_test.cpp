#include "convert/xml/ml_xslt.h"

#include "convert/xml/ml_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the nodes it is handed as a line each, so that a test sees every node, its kind and where it ends.
class recorded_result : public CMlXsltResultHandler {
public:
    void StartElement(const std::string& name, const Attributes& attributes) override {
        text += "<" + name;
        for (const auto& [attribute, value] : attributes) text += " " + attribute + "=[" + value + "]";
        text += ">\n";
    }
    void EndElement() override { text += "</>\n"; }
    void Characters(const std::string& characters) override { text += "text[" + characters + "]\n"; }
    void Comment(const std::string& comment) override { text += "comment[" + comment + "]\n"; }
    void ProcessingInstruction(const std::string& target, const std::string& data) override {
        text += "pi[" + target + "|" + data + "]\n";
    }

    std::string text;
};

std::string stylesheet(const std::string& body) {
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns=\"http://www.w3.org/1998/Math/MathML\"><xsl:output method=\"xml\" omit-xml-declaration=\"yes\"/>"
           "<xsl:template match=\"/\">" +
           body + "</xsl:template></xsl:stylesheet>";
}

// The nodes a result is handed over as are those its text holds: names with their namespace declarations, attribute
// values and text as they are (not escaped), comments and instructions in their places, several elements at the
// top, and characters beyond 16 bits whole.
TEST(XsltTransformer, AResultHandedOverAsNodesHoldsWhatItsTextHolds) {
    CMlXsltTransformer transformer;
    ASSERT_TRUE(transformer.Compile(stylesheet(
        "<math><mi mathvariant=\"bold\" title=\"{in/@q}\"><xsl:value-of select=\"in\"/></mi><xsl:comment>note"
        "</xsl:comment><mo/><xsl:processing-instruction name=\"go\">on</xsl:processing-instruction></math>"
        "<math><mn>1</mn></math>")));
    const std::string input = "<in q=\"a&quot;&lt;&#9;b\">x &amp; &lt;y&gt; \xF0\x9D\x90\xAE</in>";
    std::string text;
    ASSERT_TRUE(transformer.Transform(input, text)) << transformer.LastError();
    EXPECT_NE(text.find("x &amp; &lt;y&gt; \xF0\x9D\x90\xAE"), std::string::npos) << text;
    recorded_result result;
    ASSERT_TRUE(transformer.Transform(input, result)) << transformer.LastError();
    EXPECT_EQ(result.text,
              "<math xmlns=[http://www.w3.org/1998/Math/MathML]>\n"
              "<mi mathvariant=[bold] title=[a\"<\tb]>\n"
              "text[x & <y> \xF0\x9D\x90\xAE]\n"
              "</>\n"
              "comment[note]\n"
              "<mo>\n"
              "</>\n"
              "pi[go|on]\n"
              "</>\n"
              "<math xmlns=[http://www.w3.org/1998/Math/MathML]>\n"
              "<mn>\n"
              "text[1]\n"
              "</>\n"
              "</>\n");
}

// Half of a surrogate pair is no character: the text output refuses it, and so does the result handed over as nodes,
// with the reason; the next transformation is made whole.
TEST(XsltTransformer, HalfASurrogatePairFailsTheResultEitherWay) {
    CMlXsltTransformer transformer;
    ASSERT_TRUE(transformer.Compile(stylesheet("<mi><xsl:value-of select=\"substring(in, 1, 1)\"/></mi>")));
    const std::string wide = "<in>\xF0\x9D\x90\xAE</in>";
    std::string text;
    EXPECT_FALSE(transformer.Transform(wide, text));
    recorded_result result;
    EXPECT_FALSE(transformer.Transform(wide, result));
    EXPECT_NE(transformer.LastError().find("surrogate"), std::string::npos) << transformer.LastError();
    recorded_result next;
    ASSERT_TRUE(transformer.Transform("<in>ab</in>", next)) << transformer.LastError();
    EXPECT_EQ(next.text, "<mi xmlns=[http://www.w3.org/1998/Math/MathML]>\ntext[a]\n</>\n");
}

// Input that does not parse fails the transformation with the parser's reason for the caller to word: nothing of the
// library's own is printed on the standard error stream, and the next transformation is made whole.
TEST(XsltTransformer, InputThatDoesNotParseFailsWithoutPrintingAnything) {
    CMlXsltTransformer transformer;
    ASSERT_TRUE(transformer.Compile(stylesheet("<mi><xsl:value-of select=\"in\"/></mi>")));
    for (const char* input : {"<in><\xEE\x80\x80/></in>", "<in>a</out>", "<in"}) {
        SCOPED_TRACE(input);
        testing::internal::CaptureStderr();
        std::string text;
        EXPECT_FALSE(transformer.Transform(input, text));
        const std::string text_error = transformer.LastError();
        recorded_result result;
        EXPECT_FALSE(transformer.Transform(input, result));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_NE(text_error.find("SAXParseException"), std::string::npos) << text_error;
        EXPECT_NE(transformer.LastError().find("SAXParseException"), std::string::npos) << transformer.LastError();
    }
    recorded_result next;
    ASSERT_TRUE(transformer.Transform("<in>ab</in>", next)) << transformer.LastError();
    EXPECT_EQ(next.text, "<mi xmlns=[http://www.w3.org/1998/Math/MathML]>\ntext[ab]\n</>\n");
}

// Elements of a light tree handed to the engine as nodes make the document their text makes: the same names,
// namespaces (declared around them, on them, by default), attributes and text, under the element named for them.
TEST(XsltTransformer, ElementsOfATreeMakeTheDocumentTheirTextMakes) {
    CMlXsltTransformer transformer;
    ASSERT_TRUE(transformer.Compile(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"*\"><e n=\"{name()}\" u=\"{namespace-uri()}\" l=\"{local-name()}\">"
        "<xsl:for-each select=\"@*\"><a n=\"{name()}\" u=\"{namespace-uri()}\" v=\"{.}\"/></xsl:for-each>"
        "<xsl:apply-templates/></e></xsl:template>"
        "<xsl:template match=\"text()\"><t><xsl:value-of select=\".\"/></t></xsl:template>"
        "</xsl:stylesheet>"));
    CMlXMLTree tree;
    ASSERT_TRUE(tree.CreateByXML(
        "<w:document xmlns:w=\"urn:w\" xmlns:m=\"urn:m\"><w:body><m:z a=\"1\" m:b=\"2\" xml:lang=\"en\"><m:y>t&amp;x "
        "\xCE\xB1</m:y><![CDATA[c<]]><q xmlns=\"urn:q\"><r m:c=\"3\"/></q><w:s xmlns:w=\"urn:v\"/></m:z>"
        "<m:z>2</m:z></w:body></w:document>"));
    std::vector<CMlXMLElement> zones;
    std::string text = "<zones>";
    const CMlXMLNode body = tree.GetRootElement().GetFirstChild();
    for (CMlXMLNode zone = body.GetFirstChild(); !zone.IsNull(); zone = zone.GetNextSibling()) {
        zones.emplace_back(zone);
        text += zones.back().GetTreeXML();
    }
    text += "</zones>";
    ASSERT_EQ(zones.size(), 2u);
    recorded_result from_text;
    ASSERT_TRUE(transformer.Transform(text, from_text)) << transformer.LastError();
    recorded_result from_nodes;
    ASSERT_TRUE(transformer.Transform("zones", zones, from_nodes)) << transformer.LastError();
    EXPECT_EQ(from_nodes.text, from_text.text);
    for (const char* expected :
         {"<e n=[m:z] u=[urn:m] l=[z]>", "<a n=[m:b] u=[urn:m] v=[2]>",
          "<a n=[xml:lang] u=[http://www.w3.org/XML/1998/namespace] v=[en]>", "text[t&x \xCE\xB1]", "text[c<]",
          "<e n=[q] u=[urn:q] l=[q]>", "<e n=[r] u=[urn:q] l=[r]>", "<a n=[m:c] u=[urn:m] v=[3]>",
          "<e n=[w:s] u=[urn:v] l=[s]>", "text[2]"})
        EXPECT_NE(from_nodes.text.find(expected), std::string::npos) << expected << "\n" << from_nodes.text;
}

}  // namespace
