// The document the MathML output is built in: the converter tree appends its elements, attributes, texts,
// comments and entity references here, and the document writes them as XML text in one pass, as the library's
// DOM serialiser writes the same nodes (its escaping, its attribute order and its pretty printing, character
// for character). The nodes live in one flat buffer: building and writing an equation costs a few allocations
// however many nodes it has, where a DOM costs several per node and a second copy of every text.
//
// The tree does not build in document order (it fills an element before it appends it, and sets attributes
// after children), so the nodes are kept until the text is asked for rather than written as they come.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMlMathMLDocument;

// A node of a CMlMathMLDocument; valid while its document lives. A null handle ignores every change.
class CMlMathMLNode {
public:
    CMlMathMLNode() = default;

    bool IsNull() const { return document_ == nullptr; }
    // The DOM's numbers: 1 element, 3 text, 5 entity reference, 8 comment; 0 for a null handle.
    int GetNodeType() const;
    // The element's or entity reference's name, "#text" or "#comment".
    std::string GetNodeName() const;
    // A text's or comment's value as it will be written (before escaping); empty for other nodes.
    std::string GetNodeValue() const;
    CMlMathMLNode GetFirstChild() const;
    CMlMathMLNode GetNextSibling() const;
    // Appends child as the last child of this element, taking it from where it stood before. Appending to
    // anything but an element, or an element to itself or into its own subtree, changes nothing.
    inline void AppendChild(const CMlMathMLNode& child);

protected:
    friend class CMlMathMLDocument;
    CMlMathMLNode(CMlMathMLDocument* document, std::uint32_t index) : document_(document), index_(index) {}

    CMlMathMLDocument* document_ = nullptr;
    std::uint32_t index_ = 0;
};

class CMlMathMLElement : public CMlMathMLNode {
public:
    CMlMathMLElement() = default;

    // Sets or replaces the attribute's value; the value keeps its place among the element's attributes,
    // which are written in the order of their names.
    inline void SetAttribute(std::string_view name, std::string_view value);
    // Names and values, in the order they are written.
    std::vector<std::pair<std::string, std::string>> GetAttributes() const;

private:
    friend class CMlMathMLDocument;
    CMlMathMLElement(CMlMathMLDocument* document, std::uint32_t index) : CMlMathMLNode(document, index) {}
};

class CMlMathMLDocument {
public:
    // Each thread keeps the buffers of its last document, and the room its last text was written in, for the
    // next: an equation's document then costs no allocation. Buffers larger than these are given back.
    static constexpr std::size_t kKeptDocumentBytes = std::size_t{32} << 10;
    static constexpr std::size_t kKeptTextBytes = std::size_t{32} << 10;

    CMlMathMLDocument() = default;
    ~CMlMathMLDocument();
    CMlMathMLDocument(const CMlMathMLDocument&) = delete;
    CMlMathMLDocument& operator=(const CMlMathMLDocument&) = delete;

    // The bytes the calling thread keeps: at most kKeptDocumentBytes + kKeptTextBytes.
    static std::size_t KeptBytes();

    // Starts the document afresh with a document element of that name (no namespace, no prefix).
    bool CreateByRoot(const std::string& root_name);
    // Null before CreateByRoot.
    CMlMathMLElement GetRootElement();

    // Stores the prefix followed by ":", put before the name of every element created from now on.
    void SetElementPrefix(const std::string& prefix);
    CMlMathMLElement CreateElement(std::string_view name) {
        return CMlMathMLElement(this, AddNode(Kind::kElement, name, true));
    }
    CMlMathMLNode CreateTextNode(std::string_view text) {
        return CMlMathMLNode(this, AddNode(Kind::kText, text, false));
    }
    CMlMathMLNode CreateEntityReference(std::string_view name);
    CMlMathMLNode CreateComment(std::string_view text);

    // The document element written as UTF-8, without an XML declaration, as the XML layer's GetXML writes
    // it; empty (with a parse error) when elements nest deeper than the XML layer writes or a text holds a
    // character XML does not allow.
    std::string GetXML(bool pretty);

    // The MathML writer's text of one element, written as it stands one level below the document element
    // but starting at its start tag. Up to the element raw_end (or everywhere when raw_end is null or not
    // inside element), texts and attribute values keep their ampersands unescaped, for the tree writes
    // character and entity references into them as text, and "&amp;" in comments and entity references
    // stands for a bare ampersand, as the serialiser's "&amp;" turned back would. False (with a parse error)
    // in the cases where GetXML is empty.
    bool WriteMathElement(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty, std::string& out);
    // The MathML writer's output: WriteMathElement's text with the margin the element stands in taken off
    // (RemoveOuterMargin), its tags starting at the left and its children one step in.
    bool WriteMathText(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty, std::string& out);
    // Takes the indentation of the text's last line off every later line that starts with that many spaces and
    // a tag; the lines move up in place, each as a whole. A line of a text's own, which starts otherwise, stays.
    static void RemoveOuterMargin(std::string& math);

private:
    friend class CMlMathMLNode;
    friend class CMlMathMLElement;

    enum class Kind : std::uint8_t { kElement, kText, kComment, kEntityReference };
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // What writing a stored text needs to know of it.
    struct Form {
        bool valid = true;      // only characters XML allows
        bool printable = true;  // printable ASCII only: no line feed, no blank but the space
        bool plain = true;      // printable, and nothing in it is escaped in a text or an attribute value
    };
    // A slice of pool_.
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    struct Node {
        Kind kind = Kind::kElement;
        Form form;  // a text's or comment's
        std::uint32_t parent = kNone;
        std::uint32_t first_child = kNone;
        std::uint32_t last_child = kNone;
        std::uint32_t next_sibling = kNone;
        std::uint32_t first_attribute = kNone;
        Span text;  // an element's or reference's name, a text's or comment's value
    };
    struct Attribute {
        Span name;
        Span value;
        Form form;
        std::uint32_t next = kNone;
    };
    class Sink;
    class Writer;
    struct Spare;
    static Spare& ThreadSpare();
    // Takes the thread's kept buffers, when there are some, for a document that has none yet.
    void TakeSpare();
    // Gives the buffers to the thread, unless it holds some already or they pass the bound.
    void GiveSpare();
    std::size_t BufferBytes() const;

    std::uint32_t AddNode(Kind kind, std::string_view text, bool with_prefix);
    // Stores text as the library would give it back: well-formed UTF-8 stays, every other byte stands for
    // itself as Latin-1. Returns whether every character is one XML allows.
    Form Store(std::string_view text, Span& span);
    // Store for a text with bytes outside printable ASCII.
    Form StoreUnusual(std::string_view text, Span& span);
    // Spans always lie inside the pool.
    std::string_view View(Span span) const { return std::string_view(pool_.get() + span.at, span.size); }
    // Makes room for count more bytes (and the pad after them).
    void PoolReserve(std::size_t count) {
        if (pool_room_ - pool_size_ < count) GrowPool(std::max(pool_room_ * 2, pool_size_ + count));
    }
    // Appends to the pool; every name and text passes here, so the common case is inlined.
    void PoolPut(std::string_view part);
    // Moves the pool into room of that size (and the pad), which holds what it holds.
    void GrowPool(std::size_t room);
    void GrowPoolAndPut(std::string_view part);
    void Append(std::uint32_t parent, std::uint32_t child);
    void Detach(std::uint32_t child);
    void SetAttribute(std::uint32_t element, std::string_view name, std::string_view value);
    // margin levels are left out of every indentation; irregular tells whether that differs from taking them
    // off the lines afterwards (a text's own line feeds).
    bool Write(std::uint32_t top, int level, bool skip_lead, std::uint32_t raw_end, bool raw, bool pretty, int margin,
               Sink& out, bool& irregular) const;
    bool WriteMath(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty, bool at_left,
                   std::string& out);
    // Room for the text written, so that it seldom grows.
    std::size_t ExpectedSize() const { return pool_size_ * 2 + nodes_.size() * 16; }

    // Every name and text, one after the other: pool_size_ bytes in room for pool_room_, and kPoolPad bytes more
    // that the writing may read past a short slice's end and the building may write past its end, so that both
    // copy short slices a fixed block at a time. An element's name is stored between "<" and "></" and ">" again,
    // an attribute's as " name=\"" with its value and the closing quotation mark after it, so that its tags, and
    // a plain attribute whole, are one slice each.
    static constexpr std::size_t kPoolPad = 32;
    std::unique_ptr<char[]> pool_;
    std::size_t pool_size_ = 0;
    std::size_t pool_room_ = 0;
    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    std::string element_prefix_;
    std::uint32_t root_ = kNone;
};

// The tree appends and sets attributes a few times for each node it writes: the handles' checks are inlined there.
inline void CMlMathMLNode::AppendChild(const CMlMathMLNode& child) {
    if (document_ && child.document_ == document_) document_->Append(index_, child.index_);
}

inline void CMlMathMLElement::SetAttribute(std::string_view name, std::string_view value) {
    if (document_) document_->SetAttribute(index_, name, value);
}
