// The XML document layer: small value-like handles over the Xerces-C DOM through which converters build, read and
// serialise XML, and over a light read-only tree (CMlXMLTree) that readers parse outside text into. Every name
// and text crosses this layer as an 8-bit UTF-8 std::string.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
class DOMNodeList;
class DOMLSSerializer;
XERCES_CPP_NAMESPACE_END

class CMlXMLNodeList;
class CMlXMLTree;

// Limits on outside XML text; larger or deeper input is refused with a parse error.
constexpr std::size_t kCmlMaxXmlTextBytes = 32u * 1024u * 1024u;
// Deepest nesting of elements the layer reads, and also writes or imports: the library serialises and imports
// by recursion (and indents each level when pretty printing), so a deeper tree built through the layer is
// refused with a parse error rather than overflowing the stack.
constexpr int kCmlMaxXmlElementDepth = 1000;
// Far above what MathML, SVG or Word elements carry (a Word document element declares a few dozen namespaces).
constexpr std::size_t kCmlMaxXmlAttributes = 256;
// DOM nodes of one document (elements, attributes, text runs, comments, processing instructions). A node costs the
// library about 250 bytes whatever its length in the text, so this bounds a parse to about 500 MB; a Word
// document part of 20 MB has about 1.5 million.
constexpr std::size_t kCmlMaxXmlNodes = 2000000;

// Named entity references expanded in one document (the bundled set has one reference per character).
constexpr std::size_t kCmlMaxEntityExpansions = 100000;

// The bounds of one parse that tests may lower; every caller parses with the defaults.
struct CMlXMLParseLimits {
    std::size_t max_nodes = kCmlMaxXmlNodes;
    std::size_t max_entity_expansions = kCmlMaxEntityExpansions;
};

// A library wide string made from an 8-bit UTF-8 string. Bytes that are not valid UTF-8 stand for themselves
// (as Latin-1), so that any byte string crosses the layer without an exception.
class xmlch_string {
public:
    explicit xmlch_string(const std::string& text);
    const XMLCh* get() const { return text_.c_str(); }

private:
    std::basic_string<XMLCh> text_;
};

// An 8-bit UTF-8 string made from a library wide string. A value that starts with INVISIBLE TIMES (U+2062)
// yields the empty string: readers treat such a text node as no text at all.
class xml_narrow_string {
public:
    explicit xml_narrow_string(const XMLCh* text);
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// UTF-16 to UTF-8 without the U+2062 rule; unpaired surrogates become U+FFFD.
std::string cml_xml_to_utf8(const XMLCh* text);

class CMlXMLNode {
public:
    // DOM node types as the library numbers them.
    enum NodeType {
        kElement = 1,
        kAttribute,
        kText,
        kCData,
        kEntityReference,
        kEntity,
        kProcessingInstruction,
        kComment,
        kDocument,
        kDocumentType,
        kDocumentFragment,
        kNotation
    };

    CMlXMLNode() = default;
    explicit CMlXMLNode(xercesc::DOMNode* node) : node_(node) {}
    CMlXMLNode(const CMlXMLTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
    virtual ~CMlXMLNode() = default;
    CMlXMLNode(const CMlXMLNode&) = default;
    CMlXMLNode& operator=(const CMlXMLNode&) = default;

    bool IsNull() const { return node_ == nullptr && tree_ == nullptr; }
    // Null for a node of a CMlXMLTree, which has no DOM behind it.
    xercesc::DOMNode* GetDOMNode() const { return node_; }

    int GetNodeType() const;
    // The name without the installed read-name prefix (CMlXMLNamePrefixScope) when it starts with it.
    std::string GetNodeName() const;
    std::string GetNodeValue() const;
    // The value as it stands, a leading INVISIBLE TIMES too.
    std::string GetNodeValueAsIs() const;
    // The name and the value as the library holds them (a value that starts with INVISIBLE TIMES too), for a caller
    // that hands them on to the library: empty when the node has none. Valid while the node lives.
    std::u16string_view GetNodeNameChars() const;
    std::u16string_view GetNodeValueChars() const;
    bool HasNonAsciiValue() const;
    // Walks the value one character at a time from position (16-bit units), skipping characters up to 32.
    // Returns true at the end of the value (outputs unchanged). Otherwise gives the character's code (a
    // surrogate pair is taken as one character), whether it is above 126 and its UTF-8 text (empty for
    // U+2062), moves position past it and returns false.
    bool GetNextValueChar(bool& non_ascii, unsigned int& code, std::string& text, std::size_t& position) const;

    CMlXMLNodeList GetChildNodes() const;
    CMlXMLNode GetParentNode() const;
    CMlXMLNode GetPreviousSibling() const;
    CMlXMLNode GetFirstChild() const;
    CMlXMLNode GetNextSibling() const;

    // A tree's nodes are read-only: these change only DOM nodes.
    void AppendChild(const CMlXMLNode& child);
    void InsertBefore(const CMlXMLNode& new_node, const CMlXMLNode& reference);
    void PrependChild(const CMlXMLNode& new_node);
    bool RemoveChild(const CMlXMLNode& child);

protected:
    // The value of a DOM node or of a tree node, null when the node has none.
    const XMLCh* Value() const;

    xercesc::DOMNode* node_ = nullptr;
    const CMlXMLTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

class CMlXMLElement : public CMlXMLNode {
public:
    CMlXMLElement() = default;
    explicit CMlXMLElement(xercesc::DOMNode* element) : CMlXMLNode(element) {}
    explicit CMlXMLElement(const CMlXMLNode& element) : CMlXMLNode(element) {}

    void SetAttribute(const std::string& name, const std::string& value);
    // Whether the element carries any attribute at all.
    bool HasAttributes() const;
    bool HasAttribute(const std::string& name) const;
    std::string GetAttribute(const std::string& name) const;
    // Every attribute as (name, value), in the order the element holds them, namespace declarations among them.
    std::vector<std::pair<std::string, std::string>> GetAttributeList() const;
    // The same one at a time, as the library holds them, for a caller that hands them on to the library; each view
    // ends where a NUL follows it. Valid while the element lives.
    std::size_t GetAttributeCount() const;
    std::u16string_view GetAttributeNameChars(std::size_t i) const;
    std::u16string_view GetAttributeValueChars(std::size_t i) const;
    // The first 16-bit character of the value, 0 when the attribute is absent or empty.
    unsigned int GetAttributeChar(const std::string& name) const;
    // An element of a CMlXMLTree written as XML text that stands alone: its markup and text (comments and
    // processing instructions left out), with every namespace declared around it written on it. Empty for a DOM
    // element, which cml_dom_writer writes.
    std::string GetTreeXML() const;

private:
    const XMLCh* AttributeValue(const std::string& name) const;
};

class CMlXMLText : public CMlXMLNode {
public:
    CMlXMLText() = default;
    explicit CMlXMLText(xercesc::DOMNode* text) : CMlXMLNode(text) {}
};

class CMlXMLComment : public CMlXMLNode {
public:
    CMlXMLComment() = default;
    explicit CMlXMLComment(xercesc::DOMNode* comment) : CMlXMLNode(comment) {}
};

class CMlXMLEntityReference : public CMlXMLNode {
public:
    CMlXMLEntityReference() = default;
    explicit CMlXMLEntityReference(xercesc::DOMNode* reference) : CMlXMLNode(reference) {}
};

class CMlXMLNodeList {
public:
    CMlXMLNodeList() = default;
    explicit CMlXMLNodeList(xercesc::DOMNodeList* list) : list_(list) {}
    // The children of a node of a tree.
    explicit CMlXMLNodeList(const CMlXMLNode& parent) : parent_(parent) {}
    virtual ~CMlXMLNodeList() = default;
    CMlXMLNodeList(const CMlXMLNodeList&) = default;
    CMlXMLNodeList& operator=(const CMlXMLNodeList&) = default;

    std::size_t GetLength() const;
    CMlXMLNode Item(std::size_t index) const;

private:
    xercesc::DOMNodeList* list_ = nullptr;
    CMlXMLNode parent_;
};

// Outside text parsed into a light read-only tree, for readers that only walk what they read: the parser's
// events make its nodes directly, at a fraction of what the DOM costs to build. The parse follows the same
// rules as CMlXMLDocument::CreateByXML (the bundled entity set as the only DTD, nothing fetched, no DTD subset
// of the text's own, the same limits) and reports the same errors; the tree has the nodes a DOM parse of the
// same text has (no entity reference nodes, adjacent text in one node, the DOCTYPE as a node before the
// document element), with the same names and values. Handles taken from it are valid while it lives.
class CMlXMLTree {
public:
    CMlXMLTree() = default;
    CMlXMLTree(const CMlXMLTree&) = delete;
    CMlXMLTree& operator=(const CMlXMLTree&) = delete;

    // `lines_put_before`: lines the caller put in front of the outside text (a DOCTYPE); a parse error
    // names its place in the text as it came.
    bool CreateByXML(const std::string& xml, const CMlXMLParseLimits& limits = {}, std::size_t lines_put_before = 0);
    // A null handle (with a parse error) when nothing has been parsed.
    CMlXMLElement GetRootElement() const;

private:
    friend class CMlXMLNode;
    friend class CMlXMLElement;
    friend class CMlXMLTreeBuilder;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Node {
        int type = 0;
        std::uint32_t parent = kNone;
        std::uint32_t first_child = kNone;
        std::uint32_t last_child = kNone;
        std::uint32_t previous = kNone;
        std::uint32_t next = kNone;
        // Offsets of NUL-terminated strings in text_; a node without a value has kNone.
        std::uint32_t name = kNone;
        std::uint32_t value = kNone;
        // Its attributes: attributes_[first_attribute, first_attribute + attribute_count).
        std::uint32_t first_attribute = 0;
        std::uint32_t attribute_count = 0;
    };
    struct Attribute {
        std::uint32_t name;
        std::uint32_t value;
    };

    const XMLCh* Text(std::uint32_t offset) const { return offset == kNone ? nullptr : text_.data() + offset; }
    // The document element's index, kNone when there is none.
    std::uint32_t RootIndex() const;

    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    std::vector<XMLCh> text_;
};

// One XML document. Owns every node created in it; handles taken from it are valid while it lives.
class CMlXMLDocument {
public:
    CMlXMLDocument();
    virtual ~CMlXMLDocument();
    CMlXMLDocument(const CMlXMLDocument&) = delete;
    CMlXMLDocument& operator=(const CMlXMLDocument&) = delete;

    bool CreateByRoot(const std::string& root_name, const std::string& namespace_uri);
    // Parses outside text. The document's DTD is always the bundled MathML entity set (never a file or address
    // named by the text); a DTD subset of the text itself, external entities and documents past the size, depth,
    // attribute, node or entity-expansion limits are refused with a parse error.
    bool CreateByXML(const std::string& xml, const CMlXMLParseLimits& limits = {});
    CMlXMLElement GetRootElement();
    // The document element serialised as UTF-8, without an XML declaration; empty (with a parse error) when its
    // elements nest deeper than kCmlMaxXmlElementDepth.
    std::string GetXML(bool pretty);

    void SetElementPrefix(const std::string& prefix);
    CMlXMLElement CreateElement(const std::string& name);
    CMlXMLText CreateTextNode(const std::string& text);
    CMlXMLEntityReference CreateEntityReference(const std::string& name);
    CMlXMLComment CreateComment(const std::string& text);
    // A null handle (with a parse error) for a deep import of elements nested deeper than kCmlMaxXmlElementDepth.
    CMlXMLNode ImportNode(const CMlXMLNode& node, bool deep);

private:
    void ReleaseDocument();

    xercesc::DOMDocument* document_ = nullptr;
    std::string element_prefix_;
    bool platform_initialised_ = false;
};

// Installs the read-name prefix ("m:", "mml:" or empty) that GetNodeName removes, for its lifetime; the
// prefix before it comes back when it ends. One read at a time.
class CMlXMLNamePrefixScope {
public:
    explicit CMlXMLNamePrefixScope(std::string prefix);
    ~CMlXMLNamePrefixScope();
    CMlXMLNamePrefixScope(const CMlXMLNamePrefixScope&) = delete;
    CMlXMLNamePrefixScope& operator=(const CMlXMLNamePrefixScope&) = delete;

private:
    std::string previous_;
};

// A DOM serialiser for handing document fragments on as UTF-8.
class cml_dom_writer {
public:
    cml_dom_writer() = default;
    ~cml_dom_writer();
    cml_dom_writer(const cml_dom_writer&) = delete;
    cml_dom_writer& operator=(const cml_dom_writer&) = delete;

    bool create();
    // Empty (with a parse error) for elements nested deeper than kCmlMaxXmlElementDepth.
    std::string write_to_string(const CMlXMLNode& node);
    void reset();
    // A new NUL-terminated UTF-8 buffer, or null when no UTF-8 transcoder can be made.
    static std::unique_ptr<char[]> to_utf8(const XMLCh* text);

private:
    xercesc::DOMLSSerializer* writer_ = nullptr;
};
