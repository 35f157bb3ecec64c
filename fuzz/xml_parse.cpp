// Outside XML text through the XML document layer: parse, walk every node, serialise; and the same text parsed
// into a read-only tree, which must refuse what the DOM parse refuses and otherwise hold the same nodes.
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads every node the way the MathML reader does; the parse bounds the depth of the recursion.
void Walk(const CMlXMLNode& node) {
    node.GetNodeName();
    node.GetNodeValue();
    node.HasNonAsciiValue();
    bool non_ascii = false;
    unsigned int code = 0;
    std::string text;
    for (std::size_t position = 0; !node.GetNextValueChar(non_ascii, code, text, position);) {}
    if (node.GetNodeType() == CMlXMLNode::kElement) CMlXMLElement(node).GetAttribute("encoding");
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) Walk(child);
}

// The values of a node one character at a time, as the readers take them.
std::string Characters(const CMlXMLNode& node) {
    std::string all;
    bool non_ascii = false;
    unsigned int code = 0;
    std::string text;
    for (std::size_t position = 0; !node.GetNextValueChar(non_ascii, code, text, position);)
        all += std::to_string(code) + ":" + text + "@" + std::to_string(position) + ";";
    return all;
}

bool SameNodes(const CMlXMLNode& dom, const CMlXMLNode& tree) {
    if (dom.IsNull() || tree.IsNull()) return dom.IsNull() == tree.IsNull();
    if (dom.GetNodeType() != tree.GetNodeType() || dom.GetNodeName() != tree.GetNodeName() ||
        dom.GetNodeValue() != tree.GetNodeValue() || Characters(dom) != Characters(tree))
        return false;
    const CMlXMLElement dom_element(dom);
    const CMlXMLElement tree_element(tree);
    if (dom_element.HasAttributes() != tree_element.HasAttributes()) return false;
    if (const xercesc::DOMNamedNodeMap* attributes = dom.GetDOMNode()->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const std::string name = cml_xml_to_utf8(attributes->item(i)->getNodeName());
            if (!tree_element.HasAttribute(name) || tree_element.GetAttribute(name) != dom_element.GetAttribute(name))
                return false;
        }
    }
    CMlXMLNode dom_child = dom.GetFirstChild();
    CMlXMLNode tree_child = tree.GetFirstChild();
    for (; !dom_child.IsNull() && !tree_child.IsNull();
         dom_child = dom_child.GetNextSibling(), tree_child = tree_child.GetNextSibling()) {
        if (!SameNodes(dom_child, tree_child)) return false;
    }
    return dom_child.IsNull() && tree_child.IsNull();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Held for the whole run, so that each document's own initialise and terminate only count.
    xercesc::XMLPlatformUtils::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    CMlXMLNamePrefixScope prefix("m:");
    CMlError::GetInstance().Reset();
    CMlXMLTree tree;
    const bool tree_parsed = tree.CreateByXML(xml);
    const std::string tree_message = CMlError::GetInstance().GetMessage();
    CMlError::GetInstance().Reset();
    CMlXMLDocument document;
    const bool parsed = document.CreateByXML(xml);
    if (parsed != tree_parsed || CMlError::GetInstance().GetMessage() != tree_message) __builtin_trap();
    if (!parsed) return 0;
    CMlXMLElement root = document.GetRootElement();
    if (!SameNodes(root.GetParentNode(), tree.GetRootElement().GetParentNode())) __builtin_trap();
    Walk(tree.GetRootElement());
    Walk(root);
    document.GetXML(false);
    // What a writer does with a parsed tree: import it into a document of its own and serialise that.
    CMlXMLDocument copy;
    if (copy.CreateByRoot("root", "")) {
        copy.GetRootElement().AppendChild(copy.ImportNode(root, true));
        copy.GetXML(true);
    }
    return 0;
}
