// XSLT 1.0 transformations through Xalan-C, for the stylesheets the program carries. The input is parsed with no
// DTD or external entity ever loaded: every entity the parser asks for resolves to nothing.
#pragma once

#include <memory>
#include <string>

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
    // The engine's last error text.
    std::string LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
