// Outside XML text through the XML document layer: parse, walk every node, serialise.
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"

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
    if (node.GetNodeType() == CMlXMLNode::kElement) CMlXMLElement(node.GetDOMNode()).GetAttribute("encoding");
    for (xercesc::DOMNode* child = node.GetDOMNode()->getFirstChild(); child; child = child->getNextSibling())
        Walk(CMlXMLNode(child));
}

}  // namespace

// Debian's Xerces-C 3.2 loses the entity record of every external DTD subset it scans (its fix for
// CVE-2018-1311); the XML layer scans only the bundled entity set, once per process.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XercesDOMParser::loadGrammar\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Held for the whole run, so that each document's own initialise and terminate only count.
    xercesc::XMLPlatformUtils::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMlError::GetInstance().Reset();
    CMlXMLNamePrefixScope prefix("m:");
    CMlXMLDocument document;
    if (!document.CreateByXML(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    CMlXMLElement root = document.GetRootElement();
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
