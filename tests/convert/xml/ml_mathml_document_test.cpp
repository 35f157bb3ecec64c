// The MathML output's own document writes what the library's DOM serialiser writes for the same nodes: the same
// build steps are run on both documents and the texts compared, on one line and pretty printed.
#include "convert/xml/ml_mathml_document.h"
#include "convert/support/ml_mathml_margin.h"
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

class MathMLDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { CMlError::GetInstance().Reset(); }
};

// One build step; node and target index the nodes made so far (0 is the document element).
struct Step {
    enum Kind { kElement, kText, kComment, kReference, kAppend, kAttribute } kind;
    std::string name;
    std::string value;
    std::size_t node = 0;
    std::size_t target = 0;
};

// Texts that the escaping, the UTF-8 reading and the pretty printing treat apart.
const std::vector<std::string> kTexts = {
    "x",
    "",
    " ",
    "\n  ",
    "\n",
    "\r",
    "\t",
    " \r\n   ",
    "a\nb",
    "a&b",
    "&amp;",
    "&#x41;",
    "<x>",
    "\"q' ",
    "]]>",
    "\xC3\xA9",
    "\xE9",
    "\xF0\x9D\x90\x80",
    "\xE2\x81\xA2",
    "a\xC3",
    "\xED\xA0\x80",
    "mo--x",
    "\x7F\xC2\x85",
    // Past the block that short names and texts are copied in.
    "http://www.w3.org/1998/Math/MathML",
    "a text of printable characters that runs well past one block & more",
    // Each mark, and bytes outside printable ASCII, among the first eight bytes and past them.
    "abc<defghijk",
    "abc>defghijk",
    "abc&defghijk",
    "abc\"defghijk",
    "abcdefghijk>",
    "abc\tdefghij\n",
    "abcdefg\x7F"
    "hij",
    "abcdefghij\xC3\xA9"
    "klmnopq",
    "\xE9"
    "bcdefghijklmnop",
};
const std::vector<std::string> kElementNames = {
    "mi", "mrow", "m:mo", "annotation", "mspace", "m:an-element-name-longer-than-a-block-of-the-pool"};
const std::vector<std::string> kAttributeNames = {
    "zeta", "a", "B", "a-b", "xmlns", "xmlns:m", "mathvariant", "an-attribute-name-past-one-block"};
const std::vector<std::string> kReferenceNames = {"amp", "alpha", "lt"};

// A random build: nodes are made, appended (a node may move, never into its own subtree) and given attributes.
std::vector<Step> RandomSteps(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<Step> steps;
    std::vector<bool> is_element = {true};
    std::vector<std::size_t> parent = {SIZE_MAX};
    const auto inside = [&](std::size_t node, std::size_t ancestor) {
        for (std::size_t at = node; at != SIZE_MAX; at = parent[at])
            if (at == ancestor) return true;
        return false;
    };
    const std::size_t count = 10 + pick(60);
    for (std::size_t i = 0; i < count; ++i) {
        Step step{Step::kElement, {}, {}, 0, 0};
        switch (pick(8)) {
            case 0:
            case 1:
                step.name = kElementNames[pick(kElementNames.size())];
                is_element.push_back(true);
                parent.push_back(SIZE_MAX);
                break;
            case 2:
                step.kind = Step::kText;
                step.value = kTexts[pick(kTexts.size())];
                if (pick(3) == 0) step.value += kTexts[pick(kTexts.size())];
                is_element.push_back(false);
                parent.push_back(SIZE_MAX);
                break;
            case 3:
                step.kind = pick(2) ? Step::kComment : Step::kReference;
                step.value = kTexts[pick(kTexts.size())];
                step.name = kReferenceNames[pick(kReferenceNames.size())];
                is_element.push_back(false);
                parent.push_back(SIZE_MAX);
                break;
            case 4:
            case 5:
            case 6: {
                step.kind = Step::kAppend;
                step.node = 1 + pick(is_element.size() - 1 + (is_element.size() == 1));
                step.target = pick(is_element.size());
                if (step.node >= is_element.size() || !is_element[step.target] || inside(step.target, step.node))
                    continue;
                parent[step.node] = step.target;
                break;
            }
            default:
                step.kind = Step::kAttribute;
                step.target = pick(is_element.size());
                if (!is_element[step.target]) continue;
                step.name = kAttributeNames[pick(kAttributeNames.size())];
                step.value = kTexts[pick(kTexts.size())];
                break;
        }
        steps.push_back(step);
    }
    return steps;
}

// Runs the steps on a document of either kind; the element and node handle types are the document's.
template <class Document, class Element, class Node>
std::string Build(const std::vector<Step>& steps, bool pretty, Document& document) {
    std::vector<Node> nodes = {document.GetRootElement()};
    std::vector<Element> elements = {document.GetRootElement()};
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::kElement: {
                Element element = document.CreateElement(step.name);
                nodes.push_back(element);
                elements.push_back(element);
                break;
            }
            case Step::kText:
                nodes.push_back(document.CreateTextNode(step.value));
                elements.emplace_back();
                break;
            case Step::kComment:
                nodes.push_back(document.CreateComment(step.value));
                elements.emplace_back();
                break;
            case Step::kReference:
                nodes.push_back(document.CreateEntityReference(step.name));
                elements.emplace_back();
                break;
            case Step::kAppend:
                elements[step.target].AppendChild(nodes[step.node]);
                break;
            case Step::kAttribute:
                elements[step.target].SetAttribute(step.name, step.value);
                break;
        }
    }
    return document.GetXML(pretty);
}

std::string WithLibrary(const std::vector<Step>& steps, bool pretty) {
    CMlXMLDocument document;
    EXPECT_TRUE(document.CreateByRoot("root", ""));
    return Build<CMlXMLDocument, CMlXMLElement, CMlXMLNode>(steps, pretty, document);
}

std::string WithOwn(const std::vector<Step>& steps, bool pretty) {
    CMlMathMLDocument document;
    EXPECT_TRUE(document.CreateByRoot("root"));
    return Build<CMlMathMLDocument, CMlMathMLElement, CMlMathMLNode>(steps, pretty, document);
}

TEST_F(MathMLDocumentTest, WritesWhatTheLibrarySerialiserWritesForRandomDocuments) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::vector<Step> steps = RandomSteps(seed);
        for (const bool pretty : {false, true}) {
            const std::string expected = WithLibrary(steps, pretty);
            ASSERT_FALSE(expected.empty()) << seed;
            ASSERT_EQ(WithOwn(steps, pretty), expected) << "seed " << seed << (pretty ? " pretty" : "");
        }
    }
}

// Element, comment and blank-text layouts the pretty printer treats apart, written out so that a failure reads.
TEST_F(MathMLDocumentTest, PrettyPrintsAsTheLibrary) {
    // Node numbers in the comments; 0 is the document element.
    const std::vector<Step> steps = {
        {Step::kElement, "a", "", 0, 0},       {Step::kAppend, "", "", 1, 0},    // 1: a in the document element
        {Step::kElement, "b", "", 0, 0},       {Step::kAppend, "", "", 2, 1},    // 2: b in a
        {Step::kComment, "", "c1", 0, 0},      {Step::kAppend, "", "", 3, 2},    // 3: a comment beside elements
        {Step::kElement, "e", "", 0, 0},       {Step::kAppend, "", "", 4, 2},    // 4
        {Step::kText, "", "\n   ", 0, 0},      {Step::kAppend, "", "", 5, 2},    // 5: a blank text with a line feed
        {Step::kElement, "f", "", 0, 0},       {Step::kAppend, "", "", 6, 2},    // 6: an element after it
        {Step::kElement, "g", "", 0, 0},       {Step::kAppend, "", "", 7, 1},    // 7: texts only
        {Step::kText, "", "x\ny", 0, 0},       {Step::kAppend, "", "", 8, 7},    // 8
        {Step::kComment, "", "alone", 0, 0},   {Step::kAppend, "", "", 9, 7},    // 9: a comment among texts
        {Step::kElement, "h", "", 0, 0},       {Step::kAppend, "", "", 10, 1},   // 10: an empty text
        {Step::kText, "", "", 0, 0},           {Step::kAppend, "", "", 11, 10},  // 11
        {Step::kElement, "i", "", 0, 0},       {Step::kAppend, "", "", 12, 0},   // 12: a second child
        {Step::kText, "", "\r", 0, 0},         {Step::kAppend, "", "", 13, 12},  // 13: a carriage return
        {Step::kElement, "j", "", 0, 0},       {Step::kAppend, "", "", 14, 12},  // 14
        {Step::kAttribute, "zeta", "1", 0, 1}, {Step::kAttribute, "a", "\t&<>\"'", 0, 1},
    };
    for (const bool pretty : {false, true}) EXPECT_EQ(WithOwn(steps, pretty), WithLibrary(steps, pretty));
    EXPECT_EQ(WithOwn(steps, true),
              "\n<root>\n\n  <a a=\"&#x9;&amp;&lt;>&quot;'\" zeta=\"1\">\n    <b>\n      <!--c1-->\n      <e/>\n"
              "     <f/>\n    </b>\n    <g>x\ny<!--alone--></g>\n    <h></h>\n  </a>\n\n  <i>&#xD;    <j/></i>\n\n"
              "</root>");
}

// Characters XML does not allow make both writers give nothing; a NUL ends a text, as the library's strings end.
TEST_F(MathMLDocumentTest, RefusesWhatTheLibraryRefuses) {
    const std::vector<std::string> texts = {"a\x01", "\x0B", "\xEF\xBF\xBE", "\xEF\xBF\xBF", std::string("a\0\x01", 3)};
    for (const std::string& text : texts) {
        for (const Step::Kind kind : {Step::kText, Step::kComment, Step::kAttribute}) {
            std::vector<Step> steps = {{Step::kElement, "mi", "", 0, 0}, {Step::kAppend, "", "", 1, 0}};
            if (kind == Step::kAttribute) {
                steps.push_back({Step::kAttribute, "a", text, 0, 1});
            } else {
                steps.push_back({kind, "", text, 0, 0});
                steps.push_back({Step::kAppend, "", "", 2, 1});
            }
            const std::string own = WithOwn(steps, false);
            EXPECT_EQ(own, WithLibrary(steps, false)) << testing::PrintToString(text);
            if (text.find('\0') == std::string::npos) {
                EXPECT_TRUE(own.empty()) << testing::PrintToString(text);
                EXPECT_EQ(CMlError::GetInstance().GetMessage(),
                          "CMlMathMLDocument::Write Character not allowed in XML");
            }
        }
    }
    EXPECT_EQ(WithOwn({{Step::kText, "", std::string("a\0\x01", 3), 0, 0}, {Step::kAppend, "", "", 1, 0}}, false),
              "<root>a</root>");
}

TEST_F(MathMLDocumentTest, RefusesElementsNestedDeeperThanTheXmlLayerWrites) {
    for (const int depth : {kCmlMaxXmlElementDepth, kCmlMaxXmlElementDepth + 1}) {
        CMlMathMLDocument document;
        ASSERT_TRUE(document.CreateByRoot("root"));
        CMlMathMLElement parent = document.GetRootElement();
        for (int level = 1; level < depth; ++level) {
            CMlMathMLElement child = document.CreateElement("mrow");
            parent.AppendChild(child);
            parent = child;
        }
        CMlError::GetInstance().Reset();
        const std::string text = document.GetXML(true);
        if (depth > kCmlMaxXmlElementDepth) {
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(CMlError::GetInstance().GetCode(), 2);
            EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlMathMLDocument::Write Elements nested too deeply");
        } else {
            EXPECT_NE(text.find("<mrow/>"), std::string::npos);
        }
    }
}

// Deeper than a usual equation: the elements still open are kept past the writer's first room for them, and each
// end tag, attribute and sibling after the deep part comes out where the library puts it.
TEST_F(MathMLDocumentTest, WritesDeepElementsAsTheLibrary) {
    for (const std::size_t depth : {31, 32, 33, 64, 65, 200}) {
        std::vector<Step> steps;
        for (std::size_t level = 1; level <= depth; ++level) {
            // Node 2 * level - 1 is the element of that level, 2 * level a text after its child.
            steps.push_back({Step::kElement, level % 2 ? "mrow" : "mi", "", 0, 0});
            steps.push_back({Step::kAppend, "", "", 2 * level - 1, level == 1 ? 0 : 2 * level - 3});
            steps.push_back({Step::kAttribute, "depth", std::to_string(level), 0, 2 * level - 1});
            steps.push_back({Step::kText, "", "t" + std::to_string(level), 0, 0});
        }
        for (std::size_t level = depth; level >= 1; --level)
            steps.push_back({Step::kAppend, "", "", 2 * level, 2 * level - 1});
        for (const bool pretty : {false, true}) {
            const std::string expected = WithLibrary(steps, pretty);
            ASSERT_FALSE(expected.empty()) << depth;
            EXPECT_EQ(WithOwn(steps, pretty), expected) << "depth " << depth << (pretty ? " pretty" : "");
        }
    }
}

// The MathML writer's part: from its start tag, one level in, references in texts, attributes, comments and
// entity references kept as the tree wrote them up to the first annotation, and everything escaped from there.
TEST_F(MathMLDocumentTest, WritesTheMathElementWithTheTreesReferences) {
    CMlMathMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root"));
    CMlMathMLElement math = document.CreateElement("math");
    document.GetRootElement().AppendChild(math);
    CMlMathMLElement mo = document.CreateElement("mo");
    math.AppendChild(mo);
    mo.SetAttribute("a", "&#x41;<\"");
    mo.AppendChild(document.CreateTextNode("&#x2261;&amp;<>\r"));
    mo.AppendChild(document.CreateEntityReference("amp"));
    mo.AppendChild(document.CreateComment("&amp;x"));
    CMlMathMLElement annotation = document.CreateElement("annotation");
    math.AppendChild(annotation);
    annotation.SetAttribute("encoding", "TeX&");
    annotation.AppendChild(document.CreateTextNode("a & b <x> &amp;"));
    annotation.AppendChild(document.CreateEntityReference("amp"));
    std::string out = "unchanged";
    ASSERT_TRUE(document.WriteMathElement(math, annotation, false, out));
    EXPECT_EQ(out,
              "<math><mo a=\"&#x41;&lt;&quot;\">&#x2261;&amp;&lt;&gt;&#xD;&<!--&x--></mo><annotation "
              "encoding=\"TeX&amp;\">a &amp; b &lt;x&gt; &amp;amp;&amp;</annotation></math>");
    ASSERT_TRUE(document.WriteMathElement(math, annotation, true, out));
    EXPECT_EQ(out,
              "<math>\n    <mo a=\"&#x41;&lt;&quot;\">&#x2261;&amp;&lt;&gt;&#xD;&<!--&x--></mo>\n    <annotation "
              "encoding=\"TeX&amp;\">a &amp; b &lt;x&gt; &amp;amp;&amp;</annotation>\n  </math>");
    // The writer's text stands at the left.
    ASSERT_TRUE(document.WriteMathText(math, annotation, true, out));
    EXPECT_EQ(out,
              "<math>\n  <mo a=\"&#x41;&lt;&quot;\">&#x2261;&amp;&lt;&gt;&#xD;&<!--&x--></mo>\n  <annotation "
              "encoding=\"TeX&amp;\">a &amp; b &lt;x&gt; &amp;amp;&amp;</annotation>\n</math>");
    // Without an annotation everything is the tree's.
    ASSERT_TRUE(document.WriteMathElement(mo, CMlMathMLNode(), false, out));
    EXPECT_EQ(out, "<mo a=\"&#x41;&lt;&quot;\">&#x2261;&amp;&lt;&gt;&#xD;&<!--&x--></mo>");
}

// Written at the left in one pass, the writer's text is the element's text with the margin taken off afterwards:
// every element child of the document element of random documents, whose texts, comments and blank texts bring
// line feeds and carriage returns of their own, with the references kept up to its first child or throughout.
TEST_F(MathMLDocumentTest, WritesTheMathTextAsTheElementWithoutItsMargin) {
    int compared = 0;
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::vector<Step> steps = RandomSteps(seed);
        CMlMathMLDocument document;
        ASSERT_TRUE(document.CreateByRoot("root"));
        Build<CMlMathMLDocument, CMlMathMLElement, CMlMathMLNode>(steps, false, document);
        for (CMlMathMLNode child = document.GetRootElement().GetFirstChild(); !child.IsNull();
             child = child.GetNextSibling()) {
            if (child.GetNodeType() != 1) continue;
            const auto& element = static_cast<const CMlMathMLElement&>(child);
            for (const CMlMathMLNode& raw_end : {CMlMathMLNode(), child.GetFirstChild()}) {
                for (const bool pretty : {false, true}) {
                    std::string whole = "whole";
                    std::string at_left = "at left";
                    const bool written = document.WriteMathElement(element, raw_end, pretty, whole);
                    ASSERT_EQ(document.WriteMathText(element, raw_end, pretty, at_left), written) << seed;
                    if (!written) continue;
                    ASSERT_EQ(at_left, pretty ? ml_without_outer_margin(whole) : whole)
                        << "seed " << seed << (pretty ? " pretty" : "");
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

// A math element of `items` identifiers, written as the MathML writer writes it; `fault` gives the last one a
// character XML does not allow, so that the writing fails.
std::string WriteItems(std::size_t items, bool pretty, bool fault = false) {
    CMlMathMLDocument document;
    EXPECT_TRUE(document.CreateByRoot("root"));
    CMlMathMLElement math = document.CreateElement("math");
    document.GetRootElement().AppendChild(math);
    math.SetAttribute("xmlns", "http://www.w3.org/1998/Math/MathML");
    for (std::size_t i = 0; i < items; ++i) {
        CMlMathMLElement mi = document.CreateElement(i % 2 ? "mi" : "mn");
        math.AppendChild(mi);
        mi.SetAttribute("mathvariant", i % 3 ? "normal" : "bold-italic");
        mi.AppendChild(document.CreateTextNode(fault && i + 1 == items ? "\x01" : "x" + std::to_string(i) + "&lt;"));
    }
    std::string out = "before";
    if (!document.WriteMathText(math, CMlMathMLNode(), pretty, out)) {
        EXPECT_EQ(out, "before");
    }
    return out;
}

// The buffers a thread keeps from one document and text for the next change nothing: a document written after
// larger ones, after one that failed, or after buffers too large to keep, writes as on a thread that never wrote
// one; and the thread keeps no more than its bound.
TEST_F(MathMLDocumentTest, BuffersKeptForTheNextDocumentChangeNothingAndStayBounded) {
    const std::size_t kSmall = 3;
    const std::size_t kMedium = 60;    // kept
    const std::size_t kLarge = 20000;  // beyond the bound
    std::string small_fresh;
    std::string medium_fresh;
    std::string large_fresh;
    std::thread([&] { small_fresh = WriteItems(kSmall, true); }).join();
    std::thread([&] { medium_fresh = WriteItems(kMedium, false); }).join();
    std::thread([&] { large_fresh = WriteItems(kLarge, true); }).join();
    ASSERT_NE(small_fresh.find("<mn mathvariant=\"bold-italic\">x0&lt;</mn>"), std::string::npos);

    EXPECT_EQ(WriteItems(kMedium, false), medium_fresh);
    EXPECT_GT(CMlMathMLDocument::KeptBytes(), std::size_t{1} << 10);
    EXPECT_EQ(WriteItems(kSmall, true), small_fresh);
    EXPECT_EQ(WriteItems(kMedium, true, true), "before");
    EXPECT_EQ(WriteItems(kSmall, true), small_fresh);
    EXPECT_EQ(WriteItems(kLarge, true), large_fresh);
    EXPECT_LE(CMlMathMLDocument::KeptBytes(),
              CMlMathMLDocument::kKeptDocumentBytes + CMlMathMLDocument::kKeptTextBytes);
    EXPECT_EQ(WriteItems(kSmall, true), small_fresh);
    EXPECT_EQ(WriteItems(kMedium, false), medium_fresh);
    // Two documents at once: the second finds nothing kept, and only one gives its buffers back.
    {
        CMlMathMLDocument first;
        ASSERT_TRUE(first.CreateByRoot("root"));
        EXPECT_EQ(WriteItems(kSmall, true), small_fresh);
    }
    EXPECT_LE(CMlMathMLDocument::KeptBytes(),
              CMlMathMLDocument::kKeptDocumentBytes + CMlMathMLDocument::kKeptTextBytes);
    EXPECT_EQ(WriteItems(kSmall, true), small_fresh);
}

}  // namespace
