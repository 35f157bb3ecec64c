// XSLT 1.0 transformations through Xalan-C, for the stylesheets the program carries. The input is parsed with no
// DTD or external entity ever loaded: every entity the parser asks for resolves to nothing.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a transformation's result is handed to, node by node, when it is to be worked on rather than written as text:
// the nodes the text would hold, in its order, with names, values and text in UTF-8.
class CMlXsltResultHandler {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    virtual ~CMlXsltResultHandler() = default;
    // The attributes in their order, the namespace declarations the text would write among them.
    virtual void StartElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void EndElement() = 0;
    // Text, in pieces that may split a run of text anywhere between two characters.
    virtual void Characters(const std::string& text) = 0;
    virtual void Comment(const std::string& text) = 0;
    virtual void ProcessingInstruction(const std::string& target, const std::string& data) = 0;
};

class CMlXMLElement;

class CMlXsltTransformer {
public:
    CMlXsltTransformer();
    ~CMlXsltTransformer();
    CMlXsltTransformer(const CMlXsltTransformer&) = delete;
    CMlXsltTransformer& operator=(const CMlXsltTransformer&) = delete;

    // Compiles the stylesheet text once for every later Transform; false when it is not a stylesheet.
    bool Compile(const std::string& stylesheet);
    // Transforms a document (UTF-8 text) into the stylesheet's output (UTF-8); false when either fails.
    bool Transform(const std::string& input, std::string& output);
    // Transforms a document into the nodes of its result, handed to `result` as they are made, with no text written
    // and read again; false when either fails, or when the result holds what no UTF-8 text can (half of a surrogate
    // pair), which the text output refuses too. Whatever was handed over before a failure is to be thrown away.
    bool Transform(const std::string& input, CMlXsltResultHandler& result);
    // Transforms the document that elements of a light tree make under one element named `wrapper` (what the text
    // "<wrapper>", each element's GetTreeXML(), "</wrapper>" would be read into), handed to the engine node by node
    // with their namespaces resolved, with no text written and parsed again; as above otherwise.
    bool Transform(const std::string& wrapper, const std::vector<CMlXMLElement>& elements,
                   CMlXsltResultHandler& result);
    // The engine's last error text.
    std::string LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
