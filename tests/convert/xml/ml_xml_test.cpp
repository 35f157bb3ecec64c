/*
 * Tests the XML layer: CMlXMLDocument, a DOM document over the Xerces library, and CMlXMLTree, a
 * read-only tree, each parsed from text, and the DOM also built node by node, written, imported
 * and edited. A typed suite runs the same parse rules on both kinds: bundled MathML entities, DTDs
 * named by a document never read, internal subsets refused, and limits on attributes, nodes,
 * entity expansions, nesting depth and text size, each failing with error code 2 and a fixed
 * message. Every test resets the shared CMlError instance first, because results are read from it
 * after each call. Other tests walk a tree and a DOM of the same text side by side and check value
 * walking, importing and standalone element text.
 */
#include "convert/xml/ml_xml.h"
#include "convert/tree/ml_error.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The MathML namespace, used in xmlns declarations of the round-trip and tree tests.
const std::string kMathNs = "http://www.w3.org/1998/Math/MathML";
// The line the MathML reader puts in front of a document: the DTD named there is always the bundled set.
const std::string kDoctype = "<!DOCTYPE math SYSTEM \"MATHML.DTD\">\n";

// Base of every test here; the typed parse tests reach its statics as XmlTest::Message() and
// XmlTest::Code().
class XmlTest : public ::testing::Test {
protected:
    // CMlError is one instance for the whole process, so a message left by an earlier test would
    // otherwise be read as this test's.
    void SetUp() override { CMlError::GetInstance().Reset(); }
    // An empty prefix held for the whole test, so GetNodeName gives names whole; a test that opens
    // its own scope gets the fixture's behaviour back when that scope ends (as at the check after
    // the inner braces of the first test).
    CMlXMLNamePrefixScope no_prefix_{""};

    // Both read whatever the last failing call recorded, so a test resets before any call whose
    // error it checks.
    static std::string Message() { return CMlError::GetInstance().GetMessage(); }
    static int Code() { return CMlError::GetInstance().GetCode(); }

    // Text of the first child of the document element's first element child.
    template <class Parsed>
    static std::string FirstLeafText(Parsed& document) {
        // For "<math><mi>x</mi></math>" this is the text "x" under mi; the texts under test put
        // the checked value there, with no blank text before mi.
        CMlXMLNode leaf = document.GetRootElement().GetChildNodes().Item(0).GetChildNodes().Item(0);
        // GetNodeValue reads a value that opens with U+2062 as empty
        // (ValueCharactersAreWalkedOneByOne), which is why &InvisibleTimes; expects "".
        return leaf.GetNodeValue();
    }
};

// The rules of a parse of outside text hold alike for a DOM document and for a read-only tree.
template <class Parsed>
class XmlParseTest : public XmlTest {};

// Names each typed instantiation "Tree" or "Document" instead of its index, so a failure shows
// which parser broke the rule.
struct ParseKindName {
    template <class Parsed>
    static std::string GetName(int) {
        return std::is_same_v<Parsed, CMlXMLTree> ? "Tree" : "Document";
    }
};
using ParseKinds = ::testing::Types<CMlXMLDocument, CMlXMLTree>;
// Each TYPED_TEST below runs twice, with TypeParam as CMlXMLDocument and then as CMlXMLTree, so
// both parsers must agree on every rule.
TYPED_TEST_SUITE(XmlParseTest, ParseKinds, ParseKindName);

// A file in the temporary folder that a test removes again.
class TempFile {
public:
    // The process id is appended to the name so that test processes running at once do not write
    // the same file.
    TempFile(const std::string& name, const std::string& content)
        : path_(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before any parse names it.
        std::ofstream(path_) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    // A file URL that a DOCTYPE or an entity declaration can name; if the parser ever opened it,
    // its text would show in the result.
    std::string Url() const { return "file://" + path_.string(); }

private:
    std::filesystem::path path_;
};

// Prefixed MathML, with or without the DOCTYPE line, is written back exactly as the bare math
// text: the DOCTYPE line itself is never written.
TEST_F(XmlTest, PrefixedMathMLRoundTripsUnchanged) {
    const std::string math = "<m:math xmlns:m=\"" + kMathNs +
                             "\"><m:mrow><m:mi>x</m:mi><m:mo>+</m:mo>"
                             "<m:mfrac><m:mn>1</m:mn><m:mi mathvariant=\"bold\">y</m:mi></m:mfrac></m:mrow></m:math>";
    for (const std::string& text : {math, kDoctype + math}) {
        CMlXMLDocument document;
        ASSERT_TRUE(document.CreateByXML(text)) << Message();
        EXPECT_EQ(document.GetXML(false), math);

        // Readers compare names without the prefix once it is set.
        CMlXMLElement root = document.GetRootElement();
        // Under the fixture's empty prefix the name keeps its "m:".
        EXPECT_EQ(root.GetNodeName(), "m:math");
        {
            // Only while this scope lives is "m:" taken off, for the document element and its
            // children alike.
            CMlXMLNamePrefixScope prefix("m:");
            EXPECT_EQ(root.GetNodeName(), "math");
            EXPECT_EQ(root.GetChildNodes().Item(0).GetNodeName(), "mrow");
        }
        EXPECT_EQ(root.GetNodeName(), "m:math");
    }
}

TEST_F(XmlTest, DefaultNamespaceRoundTripsUnchanged) {
    // The character reference comes back as the character itself in UTF-8, while &lt; stays
    // escaped: only what XML needs is escaped on writing.
    const std::string math = "<math xmlns=\"" + kMathNs + "\" display=\"block\"><mi>&#945;</mi><mo>&lt;</mo></math>";
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByXML(kDoctype + math)) << Message();
    EXPECT_EQ(document.GetXML(false),
              "<math xmlns=\"" + kMathNs + "\" display=\"block\"><mi>\xCE\xB1</mi><mo>&lt;</mo></math>");
}

// The imported copy belongs to outer, so it is still written after inner is destroyed at the
// closing brace.
TEST_F(XmlTest, DocumentsNest) {
    CMlXMLDocument outer;
    ASSERT_TRUE(outer.CreateByRoot("outer", ""));
    {
        CMlXMLDocument inner;
        ASSERT_TRUE(inner.CreateByRoot("inner", ""));
        outer.GetRootElement().AppendChild(outer.ImportNode(inner.GetRootElement(), true));
    }
    EXPECT_EQ(outer.GetXML(false), "<outer><inner/></outer>");
}

// The element prefix is set before CreateByRoot, yet the document element stays "root"; only
// elements from CreateElement take "m:".
TEST_F(XmlTest, BuiltPrefixedDocumentSerialisesAndParsesBack) {
    std::string written;
    {
        CMlXMLDocument document;
        document.SetElementPrefix("m");
        ASSERT_TRUE(document.CreateByRoot("root", ""));
        CMlXMLElement math = document.CreateElement("math");
        // The namespace is declared by hand on math; the expected text shows it as the only
        // declaration.
        math.SetAttribute("xmlns:m", kMathNs);
        document.GetRootElement().AppendChild(math);
        CMlXMLElement mi = document.CreateElement("mi");
        math.AppendChild(mi);
        mi.AppendChild(document.CreateTextNode("x<y"));
        math.AppendChild(document.CreateComment("note : 3"));
        // Written inside the block, so the document is gone before the text is parsed again below.
        written = document.GetXML(false);
    }
    // The comment text, colons and spaces included, is written unchanged, and the "<" of the text
    // node becomes &lt;.
    EXPECT_EQ(written, "<root><m:math xmlns:m=\"" + kMathNs + "\"><m:mi>x&lt;y</m:mi><!--note : 3--></m:math></root>");

    CMlXMLDocument again;
    ASSERT_TRUE(again.CreateByXML(written)) << Message();
    // Parsing the written text and writing it again gives the same bytes, so the round trip is
    // stable.
    EXPECT_EQ(again.GetXML(false), written);
}

TEST_F(XmlTest, EmptyRootWithOneChildIsOneLineWithoutDeclaration) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    document.GetRootElement().AppendChild(document.CreateElement("math"));
    EXPECT_EQ(document.GetXML(false), "<root><math/></root>");
    const std::string pretty = document.GetXML(true);
    // The pretty form breaks lines but still adds no XML declaration.
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(pretty.find("<?xml"), std::string::npos);
}

TEST_F(XmlTest, OnlyElementsTakeThePrefix) {
    CMlXMLDocument document;
    document.SetElementPrefix("m");
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    // The prefix is added to element names only; text values and the document element are left as
    // given.
    EXPECT_EQ(document.CreateElement("mi").GetNodeName(), "m:mi");
    EXPECT_EQ(document.CreateTextNode("mi").GetNodeValue(), "mi");
    EXPECT_EQ(document.GetRootElement().GetNodeName(), "root");
}

TEST_F(XmlTest, EntityReferencesAreWrittenByName) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("math", ""));
    CMlXMLElement mo = document.CreateElement("mo");
    document.GetRootElement().AppendChild(mo);
    mo.AppendChild(document.CreateEntityReference("RightArrow"));
    // The reference is written by its name, not as the character the bundled set gives it when
    // parsed.
    EXPECT_EQ(document.GetXML(false), "<math><mo>&RightArrow;</mo></math>");
}

// A reference as it stands in the text, and the UTF-8 value the leaf must read as after the parse.
struct EntityCase {
    const char* reference;
    const char* utf8;
};

TYPED_TEST(XmlParseTest, BundledEntitiesResolveToTheirCharacters) {
    const EntityCase cases[] = {
        {"&alpha;", "\xCE\xB1"},
        {"&RightArrow;", "\xE2\x86\x92"},
        {"&InvisibleTimes;", ""},                     // a value starting with U+2062 reads as empty
        {"&Afr;", "\xF0\x9D\x94\x84"},                // plane 1: fraktur A
        {"&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},  // two characters
        {"&amp;&lt;", "&<"},
        {"&#x3B2;", "\xCE\xB2"},
    };
    // Each reference is parsed in a document of its own under kDoctype, so one failing case leaves
    // the others checked.
    for (const EntityCase& c : cases) {
        TypeParam document;
        ASSERT_TRUE(document.CreateByXML(kDoctype + "<math><mi>" + c.reference + "</mi></math>")) << c.reference;
        EXPECT_EQ(XmlTest::FirstLeafText(document), c.utf8) << c.reference;
    }
}

// Both DOCTYPE forms name the temporary file; the parse must still resolve &alpha; from the
// bundled set and never read the file.
TYPED_TEST(XmlParseTest, ExternalDtdNamedByTheDocumentIsNeverRead) {
    // If this file were read, alpha would turn into its text and secret would resolve.
    TempFile dtd("qv_external_dtd_", "<!ENTITY alpha \"LEAKED-ALPHA\"><!ENTITY secret \"LEAKED-SECRET\">");
    const std::string doctypes[] = {
        "<!DOCTYPE math SYSTEM \"" + dtd.Url() + "\">",
        "<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" \"" + dtd.Url() + "\">",
    };
    for (const std::string& doctype : doctypes) {
        TypeParam document;
        // The parse succeeds, so the DOCTYPE's system identifier is passed over rather than
        // reported as unreadable.
        ASSERT_TRUE(document.CreateByXML(doctype + "<math><mi>&alpha;</mi></math>")) << XmlTest::Message();
        EXPECT_EQ(XmlTest::FirstLeafText(document), "\xCE\xB1");
        // Only the DOM can be written back; a tree has no GetXML.
        if constexpr (std::is_same_v<TypeParam, CMlXMLDocument>) {
            EXPECT_EQ(document.GetXML(false).find("LEAKED"), std::string::npos);
        }

        TypeParam other;
        // secret is declared only in the file, so its reference is undefined and the parse fails
        // with code 2.
        EXPECT_FALSE(other.CreateByXML(doctype + "<math><mi>&secret;</mi></math>"));
        EXPECT_EQ(XmlTest::Code(), 2);
    }
}

// The readers never need a DTD subset of the document's own; any such subset is refused before the library
// scans it, whatever it declares.
TYPED_TEST(XmlParseTest, InternalDtdSubsetsAreRefused) {
    // The file that the external entity declarations below point to.
    TempFile secret("qv_external_entity_", "LEAKED-SECRET");
    // Ten levels, each entity naming the one below ten times: &lol9; would expand to ten to the
    // ninth copies of "lol".
    std::string laughs = "<!DOCTYPE math [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level < 10; ++level) {
        laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) laughs += "&lol" + std::to_string(level - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><math><mi>&lol9;</mi></math>";
    // An attribute default is copied into every element of that name.
    std::string defaults = "<!DOCTYPE math [<!ATTLIST mi";
    // A thousand defaults on mi and a thousand mi elements: a million attributes out of a text of
    // some tens of kilobytes.
    for (int i = 0; i < 1000; ++i) defaults += " a" + std::to_string(i) + " CDATA 'x'";
    defaults += ">]><math>";
    for (int i = 0; i < 1000; ++i) defaults += "<mi/>";
    defaults += "</math>";
    // The content model's automaton doubles with every further term (a few suffice to show the refusal).
    std::string model = "<!DOCTYPE math [<!ELEMENT math ((a|b)*,a";
    for (int i = 0; i < 6; ++i) model += ",(a|b)";
    model += ")>]><math><a/></math>";
    // Harmful, harmless and empty subsets alike are refused, so the refusal depends on a subset
    // being present, not on what it declares.
    const std::string texts[] = {
        "<!DOCTYPE math [<!ENTITY x SYSTEM \"" + secret.Url() + "\">]><math><mi>&x;</mi></math>",
        "<!DOCTYPE math [<!ENTITY % p SYSTEM \"" + secret.Url() + "\"> %p;]><math/>",
        laughs,
        "<!DOCTYPE math SYSTEM \"MATHML.DTD\" [<!ENTITY alpha \"LEAKED\">]><math><mi>&alpha;</mi></math>",
        defaults,
        model,
        model.substr(0, model.size() - 7),  // malformed: the document element never ends
        "<!DOCTYPE math [<!ATTLIST mi mathvariant CDATA #IMPLIED>]><math><mi>x</mi></math>",
        "<!DOCTYPE math []><math/>",
        kDoctype.substr(0, kDoctype.size() - 2) + " []>\n<math/>",
    };
    for (const std::string& text : texts) {
        CMlError::GetInstance().Reset();
        TypeParam document;
        EXPECT_FALSE(document.CreateByXML(text)) << text.substr(0, 120);
        EXPECT_EQ(XmlTest::Code(), 2);
        EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Internal DTD subset refused") << text.substr(0, 120);
    }
}

TYPED_TEST(XmlParseTest, AttributesPerElementAreLimited) {
    // A text of "<math><mi a0=\"1\" a1=\"1\" …>x</mi></math>" with the given count of attributes.
    auto element_with = [](std::size_t attributes) {
        std::string text = "<math><mi";
        for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
        return text + ">x</mi></math>";
    };
    {
        TypeParam document;
        // Exactly the limit parses, and the last attribute, a(limit - 1), is found.
        ASSERT_TRUE(document.CreateByXML(element_with(kCmlMaxXmlAttributes))) << XmlTest::Message();
        CMlXMLElement mi(document.GetRootElement().GetChildNodes().Item(0));
        EXPECT_EQ(mi.GetAttribute("a" + std::to_string(kCmlMaxXmlAttributes - 1)), "1");
    }
    // One past the limit and a count far past it get the same message.
    for (std::size_t attributes : {kCmlMaxXmlAttributes + 1, std::size_t{40000}}) {
        CMlError::GetInstance().Reset();
        TypeParam document;
        EXPECT_FALSE(document.CreateByXML(element_with(attributes))) << attributes;
        EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Too many attributes on one element");
    }
}

// Every DOM node counts (elements, attributes, text runs, CDATA sections, comments, processing instructions),
// whatever little text it came from; text continued after a character or entity reference stays one node.
TYPED_TEST(XmlParseTest, NodesPerDocumentAreLimited) {
    // math, mi, its attribute, "x&#945;&alpha;y" (one text node), a comment, a CDATA section, a PI, mo and "+"
    const std::string text = kDoctype +
                             "<math><mi a=\"1\">x&#945;&alpha;y</mi><!--c--><![CDATA[<]]><?pi d?>"
                             "<mo>+</mo></math>";
    // Exactly the nine nodes listed above; the next parse, with a limit of eight, fails.
    const std::size_t nodes = 9;
    {
        TypeParam document;
        EXPECT_TRUE(document.CreateByXML(text, CMlXMLParseLimits{nodes})) << XmlTest::Message();
        // The character reference and the entity are joined with x and y into one text node, read
        // as x, alpha, alpha, y.
        EXPECT_EQ(XmlTest::FirstLeafText(document), "x\xCE\xB1\xCE\xB1y");
    }
    TypeParam document;
    EXPECT_FALSE(document.CreateByXML(text, CMlXMLParseLimits{nodes - 1}));
    EXPECT_EQ(XmlTest::Code(), 2);
    EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Too many nodes");

    // Nodes before the document element count as well.
    TypeParam comments;
    // Two comments and a processing instruction come before math, four nodes against a limit of
    // three.
    EXPECT_FALSE(comments.CreateByXML("<!--a--><!--b--><?c?><math/>", CMlXMLParseLimits{3}));
    EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Too many nodes");
}

// Checked against a lowered limit: every expansion costs the library a reader of its own, and a hundred
// thousand of them take minutes under the address sanitizer. Every caller parses with the default.
TYPED_TEST(XmlParseTest, EntityExpansionsAreLimited) {
    // The default that every caller parses with is the library constant.
    EXPECT_EQ(CMlXMLParseLimits{}.max_entity_expansions, kCmlMaxEntityExpansions);
    auto document_with = [](std::size_t references) {
        std::string text = kDoctype + "<math><mi>";
        for (std::size_t i = 0; i < references; ++i) text += "&alpha;";
        return text + "</mi></math>";
    };
    CMlXMLParseLimits limits;
    limits.max_entity_expansions = 400;
    {
        TypeParam document;
        // Two hundred references, half the lowered limit, parse.
        EXPECT_TRUE(document.CreateByXML(document_with(limits.max_entity_expansions / 2), limits))
            << XmlTest::Message();
    }
    TypeParam document;
    // Four hundred and one references, one past the lowered limit, fail.
    EXPECT_FALSE(document.CreateByXML(document_with(limits.max_entity_expansions + 1), limits));
    EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Entity expansion limit exceeded");
    // A document well within the default limit parses with it.
    EXPECT_TRUE(document.CreateByXML(document_with(1000))) << XmlTest::Message();
}

// Empty text, text with no element, mismatched tags, an undeclared entity with the bundled DTD,
// and an entity with no DTD at all.
TYPED_TEST(XmlParseTest, MalformedTextFailsWithAParseError) {
    const std::string texts[] = {
        "",
        "just text",
        "<math><mi>x</mo></math>",
        kDoctype + "<math><mi>&undefinedname;</mi></math>",
        "<math><mi>&alpha;</mi></math>",  // no DTD: nothing declares alpha
    };
    for (const std::string& text : texts) {
        CMlError::GetInstance().Reset();
        TypeParam document;
        EXPECT_FALSE(document.CreateByXML(text)) << text;
        EXPECT_EQ(XmlTest::Code(), 2) << text;
        // Either message is accepted for each text and parser kind; which of the two a case gives
        // is not checked.
        EXPECT_TRUE(XmlTest::Message().starts_with("CMlXMLDocument::CreateByXML XML Exception") ||
                    XmlTest::Message() ==
                        "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.")
            << text << " -> " << XmlTest::Message();
    }
}

// Documents parsed one after another, refused ones among them, each start from nothing: no count, limit or
// finding of one parse reaches the next.
TYPED_TEST(XmlParseTest, EachParseStartsAfresh) {
    // Nine nodes: math, mi, its attribute, the text "x&alpha;", the comment, mo, "+", mn and "2".
    const std::string nine_nodes = kDoctype + "<math><mi a=\"1\">x&alpha;</mi><!--c--><mo>+</mo><mn>2</mn></math>";
    std::string deep;
    // One more mrow than the depth limit, opened and then closed.
    for (int i = 0; i <= kCmlMaxXmlElementDepth; ++i) deep += "<mrow>";
    for (int i = 0; i <= kCmlMaxXmlElementDepth; ++i) deep += "</mrow>";
    struct Step {
        std::string text;
        std::size_t max_nodes;
        const char* error;  // null: the parse succeeds
    };
    // Each refused parse is followed by the nine-node text with a limit of exactly nine, which
    // fails if a count, a lowered limit or an error from before were carried over.
    const Step steps[] = {
        {nine_nodes, 9, nullptr},
        {nine_nodes, 9, nullptr},
        {nine_nodes, 8, "CMlXMLDocument::CreateByXML Too many nodes"},
        {nine_nodes, 9, nullptr},
        {deep, kCmlMaxXmlNodes, "CMlXMLDocument::CreateByXML Elements nested too deeply"},
        {nine_nodes, 9, nullptr},
        {kDoctype + "<math><mi>&undefinedname;</mi></math>", kCmlMaxXmlNodes,
         "CMlXMLDocument::CreateByXML XML Exception"},
        {nine_nodes, 9, nullptr},
        {"<math><mi>x</mo></math>", kCmlMaxXmlNodes, "CMlXMLDocument::CreateByXML XML Exception"},
        {nine_nodes, 9, nullptr},
    };
    int index = 0;
    for (const Step& step : steps) {
        CMlError::GetInstance().Reset();
        TypeParam document;
        // Fresh limits each time, so every field but max_nodes keeps its default.
        CMlXMLParseLimits limits;
        limits.max_nodes = step.max_nodes;
        const bool parsed = document.CreateByXML(step.text, limits);
        EXPECT_EQ(parsed, step.error == nullptr) << "step " << index << ": " << XmlTest::Message();
        if (step.error) {
            // A parse error goes on to say what the parser found and where.
            EXPECT_TRUE(XmlTest::Message().starts_with(step.error)) << "step " << index << ": " << XmlTest::Message();
        } else {
            // Each good parse must still read x followed by alpha.
            EXPECT_EQ(XmlTest::FirstLeafText(document), "x\xCE\xB1") << "step " << index;
        }
        ++index;
    }
}

// Names the bundled set lacks, where the text holds no reference to them, parse: only references count.
TYPED_TEST(XmlParseTest, UndeclaredNamesOutsideReferencesParse) {
    // In a comment and in a CDATA section the name is only text, so no lookup happens and both
    // parse.
    const std::string texts[] = {
        kDoctype + "<math><!-- &nosuchname; --><mi>x</mi></math>",
        kDoctype + "<math><mi><![CDATA[&nosuchname;]]></mi></math>",
        kDoctype + "<math><mi>a &amp; b &#x3B1; &alpha;</mi></math>",
    };
    for (const std::string& text : texts) {
        TypeParam document;
        EXPECT_TRUE(document.CreateByXML(text)) << text << ": " << XmlTest::Message();
    }
    TypeParam in_attribute;
    // In an attribute value the same name is a reference, so the parse fails with code 2.
    EXPECT_FALSE(in_attribute.CreateByXML(kDoctype + "<math><mi title=\"&nosuchname;\">x</mi></math>"));
    EXPECT_EQ(XmlTest::Code(), 2);
    TypeParam declared_in_attribute;
    ASSERT_TRUE(declared_in_attribute.CreateByXML(kDoctype + "<math><mi title=\"&alpha;\">x</mi></math>"));
    CMlXMLElement mi(declared_in_attribute.GetRootElement().GetChildNodes().Item(0));
    // A declared entity in an attribute is replaced by its character, as in text.
    EXPECT_EQ(mi.GetAttribute("title"), "\xCE\xB1");
}

// An attribute is found by its whole name, prefix included, whatever characters it holds.
TYPED_TEST(XmlParseTest, AttributesAreFoundByTheirWholeName) {
    // A prefixed name and a name with non-ASCII letters sit beside a plain one.
    TypeParam document;
    ASSERT_TRUE(document.CreateByXML(
        "<math xmlns:xlink=\"http://www.w3.org/1999/xlink\"><mi mathcolor=\"red\" xlink:href=\"#a\" "
        "gr\xC3\xB6\xC3\x9F"
        "e=\"3\">x</mi><mo>+</mo></math>"))
        << XmlTest::Message();
    const CMlXMLNodeList children = document.GetRootElement().GetChildNodes();
    const CMlXMLElement mi(children.Item(0));
    const CMlXMLElement mo(children.Item(1));
    EXPECT_TRUE(mi.HasAttributes());
    EXPECT_FALSE(mo.HasAttributes());
    EXPECT_EQ(mi.GetAttribute("mathcolor"), "red");
    // A shorter name, a longer one, other case, the local name without its prefix and the empty
    // name all miss, and a missing attribute reads as "".
    for (const char* near_miss : {"mathcolo", "mathcolorx", "Mathcolor", "href", ""}) {
        EXPECT_FALSE(mi.HasAttribute(near_miss)) << near_miss;
        EXPECT_EQ(mi.GetAttribute(near_miss), "") << near_miss;
    }
    EXPECT_EQ(mi.GetAttribute("xlink:href"), "#a");
    EXPECT_EQ(mi.GetAttribute("gr\xC3\xB6\xC3\x9F"
                              "e"),
              "3");
    // The leading part of the non-ASCII name is not a match either.
    EXPECT_FALSE(mi.HasAttribute("gr\xC3\xB6\xC3\x9F"));
    // For the value "red" this gives the code of 'r'.
    EXPECT_EQ(mi.GetAttributeChar("mathcolor"), static_cast<unsigned int>('r'));
}

TYPED_TEST(XmlParseTest, NestingDepthIsLimited) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<mrow>";
        for (int i = 0; i < depth; ++i) text += "</mrow>";
        return text;
    };
    {
        TypeParam document;
        // Exactly the limit of nested elements parses.
        EXPECT_TRUE(document.CreateByXML(nested(kCmlMaxXmlElementDepth))) << XmlTest::Message();
    }
    TypeParam document;
    EXPECT_FALSE(document.CreateByXML(nested(kCmlMaxXmlElementDepth + 1)));
    EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Elements nested too deeply");
    // The outer a adds one level to the limit's mrow chain, so the parse fails before the empty b
    // is reached.
    EXPECT_FALSE(document.CreateByXML("<a>" + nested(kCmlMaxXmlElementDepth) + "<b/></a>"));
    // Empty elements leave as they enter: a run of them before deep nesting leaves no room below the limit.
    std::string empties;
    for (int i = 0; i < 5; ++i) empties += "<b/>";
    // The five empty elements come and go before the deep chain, yet a plus the chain still passes
    // the limit.
    EXPECT_FALSE(document.CreateByXML("<a>" + empties + nested(kCmlMaxXmlElementDepth) + "</a>"));
    EXPECT_EQ(XmlTest::Message(), "CMlXMLDocument::CreateByXML Elements nested too deeply");
    // With one mrow fewer, a plus the chain reaches the limit exactly and parses, so the empty
    // elements left no level behind.
    EXPECT_TRUE(document.CreateByXML("<a>" + empties + nested(kCmlMaxXmlElementDepth - 1) + "</a>"))
        << XmlTest::Message();
}

// Walks a DOM node and a tree node side by side: the same kind, name, value and attributes, the same children.
void ExpectSameNodes(const CMlXMLNode& dom, const CMlXMLNode& tree, const std::string& where) {
    // A null node on one side must be null on the other; two nulls end the walk for that node.
    ASSERT_EQ(tree.IsNull(), dom.IsNull()) << where;
    if (dom.IsNull()) return;
    EXPECT_EQ(tree.GetNodeType(), dom.GetNodeType()) << where;
    EXPECT_EQ(tree.GetNodeName(), dom.GetNodeName()) << where;
    EXPECT_EQ(tree.GetNodeValue(), dom.GetNodeValue()) << where;
    EXPECT_EQ(tree.HasNonAsciiValue(), dom.HasNonAsciiValue()) << where;
    // Both values are walked one character at a time; GetNextValueChar returns true at the end and
    // moves the position past each character.
    std::size_t dom_at = 0;
    std::size_t tree_at = 0;
    for (;;) {
        bool dom_high = false;
        bool tree_high = false;
        unsigned int dom_code = 0;
        unsigned int tree_code = 0;
        std::string dom_text;
        std::string tree_text;
        const bool dom_end = dom.GetNextValueChar(dom_high, dom_code, dom_text, dom_at);
        // An assertion, so a value that ends early on one side returns from this walk instead of
        // reading on.
        ASSERT_EQ(tree.GetNextValueChar(tree_high, tree_code, tree_text, tree_at), dom_end) << where;
        if (dom_end) break;
        EXPECT_EQ(tree_code, dom_code) << where;
        EXPECT_EQ(tree_text, dom_text) << where;
        EXPECT_EQ(tree_at, dom_at) << where;
    }
    // Wrapped as elements whatever their kind, so HasAttributes is compared for text and comment
    // nodes too.
    const CMlXMLElement dom_element(dom);
    const CMlXMLElement tree_element(tree);
    EXPECT_EQ(tree_element.HasAttributes(), dom_element.HasAttributes()) << where;
    // The DOM's attribute map, null for nodes without attributes, is the list the tree is checked
    // against by name.
    if (const xercesc::DOMNamedNodeMap* attributes = dom.GetDOMNode()->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const std::string name = cml_xml_to_utf8(attributes->item(i)->getNodeName());
            EXPECT_TRUE(tree_element.HasAttribute(name)) << where << " @" << name;
            EXPECT_EQ(tree_element.GetAttribute(name), dom_element.GetAttribute(name)) << where << " @" << name;
            EXPECT_EQ(tree_element.GetAttributeChar(name), dom_element.GetAttributeChar(name)) << where;
        }
    }
    CMlXMLNode dom_child = dom.GetFirstChild();
    CMlXMLNode tree_child = tree.GetFirstChild();
    // The child counts must agree even if one list runs past the other.
    EXPECT_EQ(tree.GetChildNodes().GetLength(), dom.GetChildNodes().GetLength()) << where;
    for (int i = 0; !dom_child.IsNull() || !tree_child.IsNull(); ++i) {
        const std::string child_where = where + "/" + std::to_string(i);
        ExpectSameNodes(dom_child, tree_child, child_where);
        // If one side ran out, the recursive call has already failed; the walk stops here.
        if (dom_child.IsNull() || tree_child.IsNull()) return;
        // The tree's navigation is checked too: only the first child has no previous sibling, the
        // parent is of this node's kind, and Item(i) gives the same child.
        EXPECT_EQ(tree_child.GetPreviousSibling().IsNull(), i == 0) << child_where;
        EXPECT_EQ(tree_child.GetParentNode().GetNodeType(), tree.GetNodeType()) << child_where;
        EXPECT_EQ(tree.GetChildNodes().Item(i).GetNodeName(), tree_child.GetNodeName()) << child_where;
        dom_child = dom_child.GetNextSibling();
        tree_child = tree_child.GetNextSibling();
    }
}

// A tree has the nodes that the DOM parse of the same text has, down to text runs split by comments and CDATA
// sections, entity text joined to the text around it, and what stands before and after the document element;
// text that one refuses the other refuses with the same error.
TEST_F(XmlTest, TreeHasTheNodesOfTheDocument) {
    // The failing texts are kept so that the tree's errors are compared with the DOM's as well.
    std::vector<std::string> texts = {
        kDoctype + "<math><mi>x</mi></math>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--before--><?pi data?>" + kDoctype +
            "<!--just before--><m:math xmlns:m=\"" + kMathNs + "\"><m:mi m:a=\"1\">y</m:mi></m:math>\n<!--after-->",
        kDoctype + "<math xmlns=\"" + kMathNs + "\" display=\"block\">a&amp;b&#x3B1;&alpha;&Afr;c<!--c-->d" +
            "<![CDATA[e<]]>f<![CDATA[g]]><![CDATA[h]]>i<?p q?>j<mi/><mo stretchy='false' lspace=\"&alpha;&lt;\">" +
            "&InvisibleTimes;</mo>\n  \t</math>",
        "<root><p:a xmlns:p=\"urn:p\"><p:b/>x</p:a><q:c>unbound</q:c><d xmlns=\"\">e</d></root>",
        "<math><mtext>\xF0\x9D\x90\x80 caf\xC3\xA9 &#x1D400;&#65;</mtext><mi>\xE2\x81\xA2x</mi></math>",
        "<math>",
        "<math><mi>x</mo></math>",
        kDoctype + "<math><mi>&nosuchname;</mi></math>",
        "<!DOCTYPE math [<!ENTITY a \"b\">]><math/>",
        // What the DOM cannot hold: an XML version it does not know, a DOCTYPE name that is no qualified name.
        "<?xml version=\"1.0o\" encoding=\"UTF-8\"?>\n<math><mstyle><mi>&#x3B1;</mi></m|tyle></math>",
        "<?xml version=\"1.0o\"?><math/>",
        "<?xml version=\"1.1\"?><math/>",
        "<!DOCTYPE a:b:c SYSTEM \"MATHML.DTD\"><math/>",
        "<!DOCTYPE :a SYSTEM \"MATHML.DTD\"><math/>",
        "<!DOCTYPE m:math SYSTEM \"MATHML.DTD\"><m:math xmlns:m=\"" + kMathNs + "\"/>",
    };
    // Every MathML reader golden file adds the text between its "<<< mathml" line and the next
    // "\n>>>", with kDoctype in front.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QV_TEST_DATA_DIR) / "convert" /
                                                                 "mathml" / "reader")) {
        std::ifstream in(entry.path());
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t start = file.find("<<< mathml\n");
        // Files without a MathML section add nothing.
        if (start == std::string::npos) continue;
        const std::size_t from = start + std::strlen("<<< mathml\n");
        // With no closing marker find gives npos; the length npos - from is clamped by substr, so
        // the rest of the file is taken.
        texts.push_back(kDoctype + file.substr(from, file.find("\n>>>", from) - from));
    }
    for (const std::string& text : texts) {
        CMlError::GetInstance().Reset();
        CMlXMLDocument document;
        // The DOM parses first and its message is saved, then the error is reset so that the
        // tree's message is its own.
        const bool dom_parsed = document.CreateByXML(text);
        const std::string dom_message = Message();
        CMlError::GetInstance().Reset();
        CMlXMLTree tree;
        ASSERT_EQ(tree.CreateByXML(text), dom_parsed) << text;
        EXPECT_EQ(Message(), dom_message) << text;
        if (!dom_parsed) continue;
        // The walk starts from the document node, the parent of the document element, so nodes
        // before and after the document element are compared as well.
        ExpectSameNodes(document.GetRootElement().GetParentNode(), tree.GetRootElement().GetParentNode(),
                        text.substr(0, 80));
    }
}

// Appends a chain of `levels` nested elements to the document element and returns the innermost.
CMlXMLElement Nest(CMlXMLDocument& document, int levels) {
    // Appends `levels` mrow elements in a chain below the document element, so the innermost is
    // levels + 1 elements deep.
    CMlXMLElement inner = document.GetRootElement();
    for (int i = 0; i < levels; ++i) {
        CMlXMLElement child = document.CreateElement("mrow");
        inner.AppendChild(child);
        inner = child;
    }
    return inner;
}

// A tree built through the layer (as a writer builds MathML) is written, handed on and imported only as deep as
// the layer reads; deeper ones are refused, however deep, instead of overflowing the stack.
TEST_F(XmlTest, BuiltTreesNestNoDeeperThanTheLayerReads) {
    {
        CMlXMLDocument document;
        ASSERT_TRUE(document.CreateByRoot("math", ""));
        // The limit minus one mrow levels below math: the innermost mrow is exactly at the limit.
        Nest(document, kCmlMaxXmlElementDepth - 1).AppendChild(document.CreateTextNode("x"));
        const std::string written = document.GetXML(false);
        EXPECT_NE(written.find("<mrow>x</mrow></mrow>"), std::string::npos);
        EXPECT_FALSE(document.GetXML(true).empty());
        cml_dom_writer writer;
        ASSERT_TRUE(writer.create());
        // The standalone writer gives the same text as GetXML(false).
        EXPECT_EQ(writer.write_to_string(document.GetRootElement()), written);
        CMlXMLDocument again;
        EXPECT_TRUE(again.CreateByXML(written)) << Message();
        CMlXMLDocument target;
        ASSERT_TRUE(target.CreateByRoot("root", ""));
        EXPECT_FALSE(target.ImportNode(document.GetRootElement(), true).IsNull());
    }
    // One level past what the parser reads, and a chain so long that a walk down it by recursion
    // would fail.
    for (int levels : {kCmlMaxXmlElementDepth, 100000}) {
        CMlXMLDocument document;
        ASSERT_TRUE(document.CreateByRoot("math", ""));
        Nest(document, levels).AppendChild(document.CreateTextNode("x"));
        for (bool pretty : {false, true}) {
            CMlError::GetInstance().Reset();
            // Neither form is written: each gives "" with code 2.
            EXPECT_EQ(document.GetXML(pretty), "") << levels;
            EXPECT_EQ(Code(), 2);
            EXPECT_EQ(Message(), "CMlXMLDocument::GetXML Elements nested too deeply");
        }
        cml_dom_writer writer;
        ASSERT_TRUE(writer.create());
        EXPECT_EQ(writer.write_to_string(document.GetRootElement()), "");
        EXPECT_EQ(Message(), "cml_dom_writer::write_to_string Elements nested too deeply");

        CMlXMLDocument target;
        ASSERT_TRUE(target.CreateByRoot("root", ""));
        EXPECT_TRUE(target.ImportNode(document.GetRootElement(), true).IsNull());
        EXPECT_EQ(Message(), "CMlXMLDocument::ImportNode Elements nested too deeply");
        // A shallow import copies only the math element, so it succeeds where the deep one was
        // refused.
        CMlXMLNode shallow = target.ImportNode(document.GetRootElement(), false);
        ASSERT_FALSE(shallow.IsNull());
        target.GetRootElement().AppendChild(shallow);
        EXPECT_EQ(target.GetXML(false), "<root><math/></root>");
    }
}

TEST_F(XmlTest, OversizedTextIsRefusedBeforeParsing) {
    std::string text = "<math>";
    // "<math>" padded with spaces to one byte past the size limit; the text is malformed anyway,
    // so the size message shows the check runs before the parser.
    text.resize(kCmlMaxXmlTextBytes + 1, ' ');
    CMlXMLDocument document;
    EXPECT_FALSE(document.CreateByXML(text));
    EXPECT_EQ(Message(), "CMlXMLDocument::CreateByXML Document too large");
}

TEST_F(XmlTest, NamePrefixIsRemovedOnlyFromTheFront) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    CMlXMLNamePrefixScope prefix("mml:");
    // The scope's "mml:" is taken off when a name starts with it; a name without it, or with
    // another prefix, comes back unchanged.
    EXPECT_EQ(document.CreateElement("mml:mfrac").GetNodeName(), "mfrac");
    EXPECT_EQ(document.CreateElement("mfrac").GetNodeName(), "mfrac");
    EXPECT_EQ(document.CreateElement("m:mfrac").GetNodeName(), "m:mfrac");
}

TEST_F(XmlTest, ValueCharactersAreWalkedOneByOne) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    bool non_ascii = false;
    unsigned int code = 0;
    std::string text;

    CMlXMLText plain = document.CreateTextNode("  x");
    std::size_t position = 0;
    // False means a character was read: the two leading spaces are passed over and x is read,
    // leaving the position at 3, past it.
    EXPECT_FALSE(plain.GetNextValueChar(non_ascii, code, text, position));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(code, 'x');
    EXPECT_FALSE(non_ascii);
    EXPECT_EQ(position, 3u);
    // At the end the call returns true and leaves the position where it was.
    EXPECT_TRUE(plain.GetNextValueChar(non_ascii, code, text, position));
    EXPECT_EQ(position, 3u);
    EXPECT_FALSE(plain.HasNonAsciiValue());

    CMlXMLText times = document.CreateTextNode(
        "\xE2\x81\xA2"
        "a");
    // GetNodeValue reads this value as empty because it opens with U+2062.
    EXPECT_EQ(times.GetNodeValue(), "");
    EXPECT_TRUE(times.HasNonAsciiValue());
    position = 0;
    // The walk still yields U+2062, flagged as non-ASCII and with no text, and then the a.
    EXPECT_FALSE(times.GetNextValueChar(non_ascii, code, text, position));
    EXPECT_EQ(code, 0x2062u);
    EXPECT_TRUE(non_ascii);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(times.GetNextValueChar(non_ascii, code, text, position));
    EXPECT_EQ(text, "a");

    CMlXMLText fraktur = document.CreateTextNode("\xF0\x9D\x94\x84");
    position = 0;
    EXPECT_FALSE(fraktur.GetNextValueChar(non_ascii, code, text, position));
    EXPECT_EQ(code, 0x1D504u);
    EXPECT_EQ(text, "\xF0\x9D\x94\x84");
    // Positions count 16-bit units: one character above U+FFFF takes two, while its UTF-8 text
    // takes four bytes.
    EXPECT_EQ(position, 2u);
}

// A byte that does not start valid UTF-8 becomes the character of that byte's value: 0xE9 comes
// back as C3 A9, and a lone 0xCE as C3 8E.
TEST_F(XmlTest, BytesThatAreNotUtf8StandForThemselves) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    EXPECT_EQ(document
                  .CreateTextNode("a\xE9"
                                  "b")
                  .GetNodeValue(),
              "a\xC3\xA9"
              "b");
    EXPECT_EQ(document.CreateTextNode("\xCE").GetNodeValue(), "\xC3\x8E");
}

TEST_F(XmlTest, AttributesAndTreeEditing) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    CMlXMLElement root = document.GetRootElement();
    CMlXMLElement a = document.CreateElement("a");
    CMlXMLElement b = document.CreateElement("b");
    CMlXMLElement c = document.CreateElement("c");
    root.AppendChild(b);
    // PrependChild puts a first and InsertBefore puts c before b, giving a, c, b.
    root.PrependChild(a);
    root.InsertBefore(c, b);
    EXPECT_EQ(document.GetXML(false), "<root><a/><c/><b/></root>");
    EXPECT_EQ(b.GetPreviousSibling().GetNodeName(), "c");
    EXPECT_EQ(b.GetParentNode().GetNodeName(), "root");
    EXPECT_TRUE(a.GetPreviousSibling().IsNull());

    EXPECT_TRUE(root.RemoveChild(c));
    // c is no longer a child, so a second removal returns false and changes nothing.
    EXPECT_FALSE(root.RemoveChild(c));
    EXPECT_EQ(root.GetChildNodes().GetLength(), 2u);

    a.SetAttribute("open", "(");
    // Setting the attribute again replaces its value.
    a.SetAttribute("open", "[");
    EXPECT_TRUE(a.HasAttribute("open"));
    EXPECT_EQ(a.GetAttribute("open"), "[");
    EXPECT_EQ(a.GetAttributeChar("open"), static_cast<unsigned int>('['));
    EXPECT_FALSE(a.HasAttribute("close"));
    EXPECT_EQ(a.GetAttribute("close"), "");
    // A missing attribute reads as "" and its character as 0.
    EXPECT_EQ(a.GetAttributeChar("close"), 0u);
    EXPECT_EQ(root.GetNodeType(), CMlXMLNode::kElement);
    // A null node's type is 0.
    EXPECT_EQ(CMlXMLNode().GetNodeType(), 0);
}

TEST_F(XmlTest, NodesImportIntoAnotherDocument) {
    CMlXMLDocument source;
    ASSERT_TRUE(source.CreateByXML("<math><mi>x</mi></math>"));
    CMlXMLDocument target;
    ASSERT_TRUE(target.CreateByRoot("root", ""));
    target.GetRootElement().AppendChild(target.ImportNode(source.GetRootElement(), true));
    EXPECT_EQ(target.GetXML(false), "<root><math><mi>x</mi></math></root>");
}

// The parser takes a name made of a letter beyond U+FFFF; the document a node is copied into does not. The copy is
// refused with the name it would not take, and the document it was to go into stays as it was.
TEST_F(XmlTest, ANodeWhoseNameTheCopyRefusesIsNotImported) {
    // Each case is a text, whether the import is deep, and the part of the message naming what the
    // target refused.
    const struct {
        const char* xml;
        bool deep;
        const char* refused;
    } cases[] = {
        {"<\U0001D465/>", true, "the element <\U0001D465> was refused"},
        {"<\U0001D465/>", false, "the element <\U0001D465> was refused"},
        {"<math><mrow><mi>a</mi><\U0001D465>b</\U0001D465></mrow></math>", true,
         "the element <\U0001D465> was refused"},
        {"<math><mi \U0001D466=\"1\">a</mi></math>", true, "the attribute \U0001D466 was refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        CMlXMLDocument source;
        ASSERT_TRUE(source.CreateByXML(c.xml)) << Message();
        CMlXMLDocument target;
        ASSERT_TRUE(target.CreateByRoot("root", ""));
        CMlError::GetInstance().Reset();
        // The import gives a null node with code 2, a message starting with the DOM exception
        // prefix and naming the refused name.
        EXPECT_TRUE(target.ImportNode(source.GetRootElement(), c.deep).IsNull());
        EXPECT_EQ(Code(), 2);
        EXPECT_EQ(Message().rfind("CMlXMLDocument::ImportNode DOM Exception: ", 0), 0u) << Message();
        EXPECT_NE(Message().find(c.refused), std::string::npos) << Message();
        // Nothing of the refused copy reaches the target.
        EXPECT_EQ(target.GetXML(false), "<root/>");
    }
    // What lies below a node copied alone is not asked about.
    CMlXMLDocument source;
    ASSERT_TRUE(source.CreateByXML("<math><\U0001D465/></math>"));
    CMlXMLDocument target;
    ASSERT_TRUE(target.CreateByRoot("root", ""));
    // The shallow copy of math leaves the refused child behind, so it is imported and written.
    target.GetRootElement().AppendChild(target.ImportNode(source.GetRootElement(), false));
    EXPECT_EQ(target.GetXML(false), "<root><math/></root>");
}

TEST_F(XmlTest, FailedDocumentReportsItsRootElement) {
    CMlXMLDocument document;
    // A document never created reports a null document element, and its message is the method name
    // alone.
    EXPECT_TRUE(document.GetRootElement().IsNull());
    EXPECT_EQ(Message(), "CMlXMLDocument::GetRootElement");
    EXPECT_EQ(document.GetXML(false), "");
    EXPECT_EQ(Message(), "CMlXMLDocument::GetXML");
}

TEST_F(XmlTest, DomWriterHandsOnUtf8) {
    CMlXMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root", ""));
    document.GetRootElement().AppendChild(document.CreateTextNode("\xCE\xB1"));
    cml_dom_writer writer;
    ASSERT_TRUE(writer.create());
    EXPECT_EQ(writer.write_to_string(document.GetRootElement()), "<root>\xCE\xB1</root>");
    // A null-ended 16-bit string holding the one character U+03B1.
    const XMLCh alpha[] = {0x3B1, 0};
    // to_utf8 returns the converted text in an owned array, freed when the pointer goes.
    std::unique_ptr<char[]> utf8 = cml_dom_writer::to_utf8(alpha);
    ASSERT_TRUE(utf8);
    EXPECT_STREQ(utf8.get(), "\xCE\xB1");
}

}  // namespace

namespace {

// An element of a light tree written as text that stands alone: the namespaces declared around it are declared on
// it (unless it declares the prefix itself), text and attribute values are escaped as XML needs, comments and
// processing instructions are left out, CDATA is written as text, and an element without children closes itself.
// What is written parses to the same nodes again. A DOM element has no such text.
TEST_F(XmlTest, ATreeElementIsWrittenAsTextThatStandsAlone) {
    const struct {
        std::string document;
        std::string written;
    } cases[] = {
        {"<w:document xmlns:w=\"urn:w\" xmlns:m=\"urn:m\"><m:oMath><m:r><m:t>a&amp;b&lt;c&gt;\"d'</m:t>"
         "</m:r><m:rPr m:val=\"x&quot;&lt;&amp;&#9;'\"/></m:oMath><w:body/></w:document>",
         "<m:oMath xmlns:w=\"urn:w\" xmlns:m=\"urn:m\"><m:r><m:t>a&amp;b&lt;c&gt;\"d'</m:t></m:r>"
         "<m:rPr m:val=\"x&quot;&lt;&amp;&#9;'\"/></m:oMath>"},
        {"<a xmlns=\"urn:a\" xmlns:m=\"urn:m\"><b xmlns:m=\"urn:n\"><m:c xmlns:m=\"urn:o\"><!--note--><?pi x?>"
         "<![CDATA[1<2]]> \xF0\x9D\x90\xAE</m:c></b></a>",
         "<b xmlns:m=\"urn:n\" xmlns=\"urn:a\"><m:c xmlns:m=\"urn:o\">1&lt;2 \xF0\x9D\x90\xAE</m:c></b>"},
        {"<a><e/></a>", "<e/>"},
    };
    // Each document is parsed as a tree, and its document element's first child is written alone.
    for (const auto& [document, written] : cases) {
        CMlXMLTree tree;
        ASSERT_TRUE(tree.CreateByXML(document)) << document;
        const CMlXMLElement element(tree.GetRootElement().GetFirstChild());
        const std::string text = element.GetTreeXML();
        EXPECT_EQ(text, written) << document;
        CMlXMLTree again;
        ASSERT_TRUE(again.CreateByXML(text)) << text;
        // The written text, parsed again and written from its document element, gives the same
        // text.
        EXPECT_EQ(CMlXMLElement(again.GetRootElement()).GetTreeXML(), text);
    }
    CMlXMLDocument dom;
    ASSERT_TRUE(dom.CreateByXML("<a><e/></a>"));
    // A DOM element gives "" for this call.
    EXPECT_EQ(dom.GetRootElement().GetTreeXML(), "");
}

// The attributes of an element, from a tree or a DOM, come in the order the element holds them, namespace
// declarations among them, with their values as they stand; a text's value as it stands keeps an INVISIBLE TIMES
// that opens it, which GetNodeValue reads as no text.
TEST_F(XmlTest, AttributesAndValuesAreListedAsTheyStand) {
    const std::string text = "<m:a xmlns:m=\"urn:m\" z=\"1\" m:b=\"x&quot;&lt;y\" a=\"\">\xE2\x81\xA2x</m:a>";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"xmlns:m", "urn:m"}, {"z", "1"}, {"m:b", "x\"<y"}, {"a", ""}};
    CMlXMLTree tree;
    ASSERT_TRUE(tree.CreateByXML(text));
    // A tree lists the attributes in the order of the text, namespace declaration included, with
    // entities and character references resolved.
    EXPECT_EQ(tree.GetRootElement().GetAttributeList(), expected);
    // The value as it stands keeps the opening U+2062 that GetNodeValue reads as empty.
    EXPECT_EQ(tree.GetRootElement().GetFirstChild().GetNodeValueAsIs(), "\xE2\x81\xA2x");
    EXPECT_EQ(tree.GetRootElement().GetFirstChild().GetNodeValue(), "");
    CMlXMLDocument dom;
    ASSERT_TRUE(dom.CreateByXML(text));
    std::vector<std::pair<std::string, std::string>> listed = dom.GetRootElement().GetAttributeList();
    // The DOM's attribute order is not compared: both lists are sorted before the check.
    std::sort(listed.begin(), listed.end());
    std::vector<std::pair<std::string, std::string>> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    EXPECT_EQ(dom.GetRootElement().GetFirstChild().GetNodeValueAsIs(), "\xE2\x81\xA2x");
    // The same as the library holds them, one at a time.
    const CMlXMLElement tree_root = tree.GetRootElement();
    ASSERT_EQ(tree_root.GetAttributeCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Names and values come as 16-bit strings in the tree's order, index by index as in the
        // expected list, and are copied to UTF-8 for the comparison.
        EXPECT_EQ(cml_xml_to_utf8(std::u16string(tree_root.GetAttributeNameChars(i)).c_str()), expected[i].first);
        EXPECT_EQ(cml_xml_to_utf8(std::u16string(tree_root.GetAttributeValueChars(i)).c_str()), expected[i].second);
    }
    EXPECT_EQ(tree_root.GetNodeNameChars(), u"m:a");
    EXPECT_EQ(tree_root.GetFirstChild().GetNodeValueChars(), u"\u2062x");
    // An element has no value of its own, so its characters are empty.
    EXPECT_EQ(tree_root.GetNodeValueChars(), u"");
    const CMlXMLElement dom_root = dom.GetRootElement();
    ASSERT_EQ(dom_root.GetAttributeCount(), expected.size());
    std::vector<std::pair<std::string, std::string>> held;
    for (std::size_t i = 0; i < dom_root.GetAttributeCount(); ++i)
        held.emplace_back(cml_xml_to_utf8(std::u16string(dom_root.GetAttributeNameChars(i)).c_str()),
                          cml_xml_to_utf8(std::u16string(dom_root.GetAttributeValueChars(i)).c_str()));
    // The DOM's attributes, read by index, are sorted before they are compared, as the list above
    // was.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, sorted);
    EXPECT_EQ(dom_root.GetNodeNameChars(), u"m:a");
}

}  // namespace
