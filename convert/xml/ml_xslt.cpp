#include "convert/xml/ml_xslt.h"

#include "convert/xml/ml_xml.h"
#include "core/base/utf8.h"

#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xalanc/PlatformSupport/AttributesImpl.hpp>
#include <xalanc/PlatformSupport/FormatterListener.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanDocumentBuilder.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

// The engine is started once for the process and kept: starting it costs far more than a transformation, and
// stopping it while another transformer lives would pull the ground from under it.
void KeepXalan() {
    struct Keeper {
        Keeper() {
            xercesc::XMLPlatformUtils::Initialize();
            xalanc::XalanTransformer::initialize();
        }
        ~Keeper() {
            xalanc::XalanTransformer::terminate();
            xercesc::XMLPlatformUtils::Terminate();
        }
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
    };
    static Keeper keeper;
}

// UTF-16 to UTF-8, appended to out; false at half of a surrogate pair, which is no character.
bool AppendUtf8(const XMLCh* text, std::size_t length, std::string& out) {
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        utf8_append(out, c);
    }
    return true;
}

std::size_t Length(const XMLCh* text) { return text != nullptr ? xercesc::XMLString::stringLen(text) : 0; }

// The engine's result events turned into the handler's, in UTF-8. What cannot be put in UTF-8 is noted, and the
// transformation then fails as the text output fails on it.
class CMlXsltEvents : public xalanc::FormatterListener {
public:
    explicit CMlXsltEvents(CMlXsltResultHandler& result) : FormatterListener(OUTPUT_METHOD_XML), result_(result) {}

    bool Refused() const { return refused_; }

    void startElement(const XMLCh* const name, xercesc::AttributeList& attributes) override {
        if (!Utf8(name, Length(name), name_)) return;
        const XMLSize_t count = attributes.getLength();
        attributes_.resize(count);
        for (XMLSize_t i = 0; i < count; ++i) {
            const XMLCh* attribute = attributes.getName(i);
            const XMLCh* value = attributes.getValue(i);
            if (!Utf8(attribute, Length(attribute), attributes_[i].first) ||
                !Utf8(value, Length(value), attributes_[i].second))
                return;
        }
        result_.StartElement(name_, attributes_);
    }
    void endElement(const XMLCh* const) override {
        if (!refused_) result_.EndElement();
    }
    void characters(const XMLCh* const chars, const size_type length) override {
        if (Utf8(chars, length, text_)) result_.Characters(text_);
    }
    // Text the stylesheet asked to be written unescaped, and CDATA sections, are text all the same in the nodes.
    void charactersRaw(const XMLCh* const chars, const size_type length) override { characters(chars, length); }
    void cdata(const XMLCh* const chars, const size_type length) override { characters(chars, length); }
    void ignorableWhitespace(const XMLCh* const chars, const size_type length) override { characters(chars, length); }
    void comment(const XMLCh* const data) override {
        if (Utf8(data, Length(data), text_)) result_.Comment(text_);
    }
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
        if (Utf8(target, Length(target), name_) && Utf8(data, Length(data), text_))
            result_.ProcessingInstruction(name_, text_);
    }
    // A result has no entity references of its own: the engine hands their text over as characters.
    void entityReference(const XMLCh* const) override {}
    void setDocumentLocator(const xercesc::Locator* const) override {}
    void startDocument() override {}
    void endDocument() override {}
    void resetDocument() override {}

private:
    bool Utf8(const XMLCh* text, std::size_t length, std::string& out) {
        out.clear();
        if (!refused_ && AppendUtf8(text, length, out)) return true;
        refused_ = true;
        return false;
    }

    CMlXsltResultHandler& result_;
    bool refused_ = false;
    std::string name_;
    std::string text_;
    CMlXsltResultHandler::Attributes attributes_;
};

// Elements of a light tree handed to an engine's content handler as a parser hands what it reads: names with their
// namespaces resolved, namespace declarations among the attributes, adjacent text and CDATA as characters; comments
// and processing instructions are left out, as the element's text leaves them out.
class CMlTreeSource {
public:
    explicit CMlTreeSource(xercesc::ContentHandler& handler) : handler_(handler) {}

    // An element that stands alone: the declarations in force around it are made its own.
    void TopElement(const CMlXMLElement& element) {
        scope_.clear();
        std::vector<std::pair<std::u16string_view, std::u16string_view>> around;
        for (CMlXMLNode at = element.GetParentNode(); !at.IsNull(); at = at.GetParentNode()) {
            if (at.GetNodeType() != CMlXMLNode::kElement) continue;
            const CMlXMLElement ancestor(at);
            for (std::size_t i = 0; i < ancestor.GetAttributeCount(); ++i) {
                const std::u16string_view name = ancestor.GetAttributeNameChars(i);
                if (!IsDeclaration(name)) continue;
                const bool known =
                    std::any_of(around.begin(), around.end(), [&](const auto& kept) { return kept.first == name; });
                if (!known) around.emplace_back(name, ancestor.GetAttributeValueChars(i));
            }
        }
        Element(element, around);
    }

private:
    using view = std::u16string_view;
    struct declaration {
        view prefix;
        view uri;
    };

    static bool IsDeclaration(view name) {
        return name.substr(0, 5) == u"xmlns" && (name.size() == 5 || name[5] == u':');
    }
    static view PrefixOf(view name) {
        const std::size_t colon = name.find(u':');
        return colon == view::npos ? view() : name.substr(0, colon);
    }
    static view LocalOf(view name) {
        const std::size_t colon = name.find(u':');
        return colon == view::npos ? name : name.substr(colon + 1);
    }
    view Uri(view prefix) const {
        if (prefix == u"xml") return u"http://www.w3.org/XML/1998/namespace";
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (it->prefix == prefix) return it->uri;
        }
        return {};
    }

    // The engine takes its names and values NUL-terminated.
    static const XMLCh* Terminated(view text, std::u16string& room) {
        room.assign(text.begin(), text.end());
        return room.c_str();
    }

    void Element(const CMlXMLElement& element, const std::vector<std::pair<view, view>>& around) {
        std::vector<std::pair<view, view>> attributes;
        for (std::size_t i = 0; i < element.GetAttributeCount(); ++i)
            attributes.emplace_back(element.GetAttributeNameChars(i), element.GetAttributeValueChars(i));
        for (const auto& declared : around) {
            const bool own = std::any_of(attributes.begin(), attributes.end(),
                                         [&](const auto& attribute) { return attribute.first == declared.first; });
            if (!own) attributes.push_back(declared);
        }
        const std::size_t mark = scope_.size();
        for (const auto& [name, value] : attributes) {
            if (IsDeclaration(name)) scope_.push_back({name.size() == 5 ? view() : name.substr(6), value});
        }
        xalanc::AttributesImpl list;
        std::u16string uri;
        std::u16string local;
        for (const auto& [name, value] : attributes) {
            const bool declaration = IsDeclaration(name);
            const view prefix = PrefixOf(name);
            const view space = declaration      ? view(u"http://www.w3.org/2000/xmlns/")
                               : prefix.empty() ? view()
                                                : Uri(prefix);
            Terminated(space, uri);
            Terminated(declaration && name.size() == 5 ? name : LocalOf(name), local);
            list.addAttribute(uri.c_str(), local.c_str(), name.data(), u"CDATA", value.data());
        }
        const view name = element.GetNodeNameChars();
        std::u16string element_uri;
        std::u16string element_local;
        Terminated(Uri(PrefixOf(name)), element_uri);
        Terminated(LocalOf(name), element_local);
        handler_.startElement(element_uri.c_str(), element_local.c_str(), name.data(), list);
        for (CMlXMLNode child = element.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
            const int type = child.GetNodeType();
            if (type == CMlXMLNode::kElement) {
                Element(CMlXMLElement(child), {});
            } else if (type == CMlXMLNode::kText || type == CMlXMLNode::kCData) {
                const view text = child.GetNodeValueChars();
                handler_.characters(text.data(), static_cast<XMLSize_t>(text.size()));
            }
        }
        handler_.endElement(element_uri.c_str(), element_local.c_str(), name.data());
        scope_.resize(mark);
    }

    xercesc::ContentHandler& handler_;
    std::vector<declaration> scope_;
};

}  // namespace

// Every DTD or external entity the input names resolves to an empty text: nothing is read from a file or fetched.
class CMlNoEntities : public xercesc::EntityResolver {
public:
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, "refused", false);
    }
};

// The engine's parser prints what stops a parse on the standard error stream unless a handler is installed. This one
// prints nothing and stops the parse as the engine's own does, by throwing: the engine then fails the transformation
// with the parser's message as its last error, which the caller words for the user.
class CMlQuietParseErrors : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& exception) override { throw exception; }
    void fatalError(const xercesc::SAXParseException& exception) override { throw exception; }
    void resetErrors() override {}
};

struct CMlXsltTransformer::Impl {
    CMlNoEntities no_entities;
    CMlQuietParseErrors quiet;
    std::unique_ptr<xalanc::XalanTransformer> transformer;
    const xalanc::XalanCompiledStylesheet* stylesheet = nullptr;
    // Why the last transformation into nodes failed when the engine itself found nothing wrong.
    std::string refused;
};

CMlXsltTransformer::CMlXsltTransformer() : impl_(std::make_unique<Impl>()) {
    KeepXalan();
    impl_->transformer = std::make_unique<xalanc::XalanTransformer>();
    impl_->transformer->setEntityResolver(&impl_->no_entities);
    impl_->transformer->setErrorHandler(&impl_->quiet);
    impl_->transformer->setUseValidation(false);
}

CMlXsltTransformer::~CMlXsltTransformer() {
    if (impl_->stylesheet != nullptr) impl_->transformer->destroyStylesheet(impl_->stylesheet);
}

bool CMlXsltTransformer::Compile(const std::string& stylesheet) {
    std::istringstream in(stylesheet);
    xalanc::XSLTInputSource source(in);
    return impl_->transformer->compileStylesheet(source, impl_->stylesheet) == 0 && impl_->stylesheet != nullptr;
}

bool CMlXsltTransformer::Transform(const std::string& input, std::string& output) {
    impl_->refused.clear();
    if (impl_->stylesheet == nullptr) return false;
    std::istringstream in(input);
    std::ostringstream out;
    xalanc::XSLTInputSource source(in);
    xalanc::XSLTResultTarget target(out);
    if (impl_->transformer->transform(source, impl_->stylesheet, target) != 0) return false;
    output = out.str();
    return true;
}

bool CMlXsltTransformer::Transform(const std::string& input, CMlXsltResultHandler& result) {
    impl_->refused.clear();
    if (impl_->stylesheet == nullptr) return false;
    std::istringstream in(input);
    xalanc::XSLTInputSource source(in);
    CMlXsltEvents events(result);
    xalanc::XSLTResultTarget target(events);
    if (impl_->transformer->transform(source, impl_->stylesheet, target) != 0) return false;
    if (!events.Refused()) return true;
    impl_->refused = "the result holds half of a surrogate pair, which is no character";
    return false;
}

bool CMlXsltTransformer::Transform(const std::string& wrapper, const std::vector<CMlXMLElement>& elements,
                                   CMlXsltResultHandler& result) {
    impl_->refused.clear();
    if (impl_->stylesheet == nullptr) return false;
    xalanc::XalanTransformer& transformer = *impl_->transformer;
    xalanc::XalanDocumentBuilder* builder = transformer.createDocumentBuilder();
    if (builder == nullptr) return false;
    struct release {
        xalanc::XalanTransformer& transformer;
        xalanc::XalanDocumentBuilder* builder;
        ~release() { transformer.destroyDocumentBuilder(builder); }
    } released{transformer, builder};
    try {
        xercesc::ContentHandler& handler = *builder->getContentHandler();
        const xmlch_string name(wrapper);
        const xalanc::AttributesImpl none;
        handler.startDocument();
        handler.startElement(u"", name.get(), name.get(), none);
        CMlTreeSource source(handler);
        for (const CMlXMLElement& element : elements) source.TopElement(element);
        handler.endElement(u"", name.get(), name.get());
        handler.endDocument();
    } catch (...) {
        // The engine's own exceptions (out of memory among them) fail the document.
        return false;
    }
    CMlXsltEvents events(result);
    xalanc::XSLTResultTarget target(events);
    if (transformer.transform(*builder, impl_->stylesheet, target) != 0) return false;
    if (!events.Refused()) return true;
    impl_->refused = "the result holds half of a surrogate pair, which is no character";
    return false;
}

std::string CMlXsltTransformer::LastError() const {
    return impl_->refused.empty() ? std::string(impl_->transformer->getLastError()) : impl_->refused;
}
