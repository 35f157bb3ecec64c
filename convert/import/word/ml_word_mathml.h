// The MathML an Office Math zone becomes, held in a small tree of its own: built from the stylesheet's result as the
// engine makes it (or from MathML text), repaired for the MathML reader, and written as text one math element at a
// time. A document's zones are many thousands of nodes: the tree costs a fraction of a DOM to build, change and
// write, and no text is written only to be read again between the stylesheet and the repairs.
#pragma once

#include "convert/import/word/ml_word_import.h"
#include "convert/xml/ml_xslt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The repairs: children of scripts, roots and under/over forms that the stylesheet can leave several are gathered
// into one row, a function name left before a lost argument's placeholder goes with it, and a few text forms are
// cleaned. They look at an element's children and below, starting from the elements at the top.
class mathml_fixup_context : public CMlXsltResultHandler {
public:
    mathml_fixup_context(CWordImportStatus* status, std::uint16_t column);

    // The tree of a MathML text; false (code 10 in the status) when it is not well-formed.
    bool Parse(const std::string& mathml);
    // Changes every text, attribute value and comment of the tree in place (before the repairs, which read them).
    void ChangeText(const std::function<void(std::string&)>& change);
    // Repairs the tree and writes its first element at the top (the document element); false when there is none.
    bool Fixup(std::string& mathml);
    // Repairs the tree and writes each element at the top, in their order (a result of many math elements).
    bool FixupEach(std::vector<std::string>& each);

    // The tree is built from a transformation's result as it comes; nodes deeper than any MathML text is read
    // refuse the whole tree.
    void StartElement(const std::string& name, const Attributes& attributes) override;
    void EndElement() override;
    void Characters(const std::string& text) override;
    void Comment(const std::string& text) override;
    void ProcessingInstruction(const std::string& target, const std::string& data) override;

private:
    using index = std::uint32_t;
    static constexpr index kNone = 0xFFFFFFFFu;
    static constexpr index kDocument = 0;

    struct node {
        enum kind_t { kElement, kText, kCData, kComment, kInstruction };
        kind_t kind = kElement;
        // The element's name or the instruction's target; the text, comment or instruction data.
        std::string name;
        std::string value;
        Attributes attributes;
        index parent = kNone;
        index first = kNone;
        index last = kNone;
        index previous = kNone;
        index next = kNone;
    };

    void Clear();
    index Add(node::kind_t kind, std::string name, std::string value);
    void AppendChild(index parent, index child);
    void InsertBefore(index child, index reference);
    void Remove(index child);
    bool IsElement(index n, const char* local) const;
    std::vector<index> ElementChildren(index n) const;
    std::vector<index> Children(index n) const;
    bool FirstText(index element, std::string& text) const;
    bool HasFunctionName(index element) const;
    index NewRow(index like);
    index GatherIntoRow(index like, const std::vector<index>& parts, std::size_t first, std::size_t last);
    void Repair();
    void FixupRows(index element);
    void FixupSqrt(index element);
    void FixupUnderOver(index element);
    void FixupScripts(index element);
    void FixupIdentifiers(index element);
    void Write(index n, std::string& out) const;

    CWordImportStatus* status_;
    std::uint16_t column_;
    std::vector<node> nodes_;
    // The element the result's next node goes into while the tree is built.
    index open_ = kDocument;
    int depth_ = 0;
    bool refused_ = false;
};
