// The MathML writer: reads the QVF text of one equation with the shared QVF-text parser, read as MathML needs
// it, and writes it as a MathML 2.0 "math" element (without a namespace, with the "m:" prefix or with the
// default namespace) holding the equation and, as annotations, the equation's native text and its Plain TeX;
// on request inside a complete XHTML page.
#pragma once

#include "convert/tree/ml_settings.h"
#include "convert/writers/ml_qvf_parser.h"

#include <cstdint>
#include <string>

// The MathML namespace name, the XHTML plus MathML page's document type and the script that shows the page's
// mathematics in browsers without MathML of their own.
inline constexpr char kCmlMathMLNamespace[] = "http://www.w3.org/1998/Math/MathML";
inline constexpr char kCmlXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";
inline constexpr char kCmlXhtmlMathPublicId[] = "-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN";
inline constexpr char kCmlXhtmlMathSystemId[] = "http://www.w3.org/Math/DTD/mathml2/xhtml-math11-f.dtd";
inline constexpr char kCmlMathJaxLoader[] = "https://cdn.jsdelivr.net/npm/mathjax@3/es5/mml-chtml.js";
inline constexpr char kCmlProductHost[] = "www.quorvelix.com";

class CMlQvf {
public:
    // Namespace forms of the options.
    static constexpr std::int16_t kNoNamespace = 0;
    static constexpr std::int16_t kPrefixed = 1;
    static constexpr std::int16_t kDefaultNamespace = 2;

    // comment is written as an XML comment before the math element; native and tex, when not empty, as the
    // annotations "Quorvelix" and "TeX".
    CMlQvf(const mathml_export_options_t& options, std::string comment, std::string native, std::string tex);
    virtual ~CMlQvf() = default;
    CMlQvf(const CMlQvf&) = delete;
    CMlQvf& operator=(const CMlQvf&) = delete;

    bool ReadQvf(const std::string& text);
    // Replaces out with the MathML text; out stays as it was when the output fails.
    bool OutputMathML(std::string& out);

    // The text of a DOM serialisation of the writer's document, turned into the writer's output: the tree's
    // nodes write character and entity references into their texts as they stand, and a literal ampersand as
    // "&amp;", and a serialiser escapes every ampersand again; this gives the references back in the serialised
    // equation, before its annotations, whose texts stay as the serialiser wrote them. The writer's own document
    // writes that text directly (CMlMathMLDocument::WriteMathElement); these two steps remain the reference it
    // is held to.
    std::string UnescapeEntities(std::string text) const;
    // The math element of the serialised document, start tag to end tag; an end without its tag stays.
    std::string ExtractMathElement(std::string text) const;

    const mathml_export_options_t& GetOptions() const { return options_; }
    CMlQvfParser& GetParser() { return parser_; }

private:
    bool IsPrefixed() const { return options_.namespace_form == kPrefixed; }
    // The page around the math element, as the options ask.
    std::string Assemble(std::string math) const;

    mathml_export_options_t options_;
    std::string comment_text_;
    std::string native_annotation_;
    std::string tex_annotation_;
    CMlQvfParser parser_;
};
