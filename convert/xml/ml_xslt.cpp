#include "convert/xml/ml_xslt.h"

#include "convert/xml/ml_xml.h"

#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xalanc/PlatformSupport/AttributesImpl.hpp>
#include <xalanc/PlatformSupport/FormatterListener.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanDocumentBuilder.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <sstream>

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
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

std::size_t Length(const XMLCh* text) {
    std::size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0) ++length;
    return length;
}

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
        CMlXsltResultHandler::Attributes around;
        for (CMlXMLNode at = element.GetParentNode(); !at.IsNull(); at = at.GetParentNode()) {
            if (at.GetNodeType() != CMlXMLNode::kElement) continue;
            for (auto& attribute : CMlXMLElement(at).GetAttributeList()) {
                if (!IsDeclaration(attribute.first)) continue;
                const bool known = std::any_of(around.begin(), around.end(),
                                               [&](const auto& kept) { return kept.first == attribute.first; });
                if (!known) around.push_back(std::move(attribute));
            }
        }
        Element(element, around);
    }

private:
    struct declaration {
        std::string prefix;
        std::u16string uri;
    };

    // Names and values are ASCII but for a few: those are widened a byte at a time.
    static std::u16string Wide(const std::string& text) {
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
            return xmlch_string(text).get();
        return std::u16string(text.begin(), text.end());
    }

    static bool IsDeclaration(const std::string& name) {
        return name.compare(0, 5, "xmlns") == 0 && (name.size() == 5 || name[5] == ':');
    }
    static std::string PrefixOf(const std::string& name) {
        const std::size_t colon = name.find(':');
        return colon == std::string::npos ? std::string() : name.substr(0, colon);
    }
    static std::string LocalOf(const std::string& name) {
        const std::size_t colon = name.find(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    const std::u16string& Uri(const std::string& prefix) const {
        static const std::u16string kNone;
        static const std::u16string kXml = u"http://www.w3.org/XML/1998/namespace";
        if (prefix == "xml") return kXml;
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (it->prefix == prefix) return it->uri;
        }
        return kNone;
    }

    void Element(const CMlXMLElement& element, const CMlXsltResultHandler::Attributes& around) {
        CMlXsltResultHandler::Attributes attributes = element.GetAttributeList();
        for (const auto& declared : around) {
            const bool own = std::any_of(attributes.begin(), attributes.end(),
                                         [&](const auto& attribute) { return attribute.first == declared.first; });
            if (!own) attributes.push_back(declared);
        }
        const std::size_t mark = scope_.size();
        for (const auto& [name, value] : attributes) {
            if (IsDeclaration(name)) scope_.push_back({name.size() == 5 ? std::string() : name.substr(6), Wide(value)});
        }
        static const std::u16string kDeclarations = u"http://www.w3.org/2000/xmlns/";
        static const std::u16string kNoNamespace;
        xalanc::AttributesImpl list;
        for (const auto& [name, value] : attributes) {
            const bool declaration = IsDeclaration(name);
            const std::string prefix = PrefixOf(name);
            const std::u16string& uri = declaration ? kDeclarations : prefix.empty() ? kNoNamespace : Uri(prefix);
            const std::u16string local = Wide(declaration && name.size() == 5 ? name : LocalOf(name));
            list.addAttribute(uri.c_str(), local.c_str(), Wide(name).c_str(), u"CDATA", Wide(value).c_str());
        }
        const std::string name = element.GetNodeName();
        const std::u16string& uri = Uri(PrefixOf(name));
        const std::u16string local = Wide(LocalOf(name));
        const std::u16string qualified = Wide(name);
        handler_.startElement(uri.c_str(), local.c_str(), qualified.c_str(), list);
        for (CMlXMLNode child = element.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
            const int type = child.GetNodeType();
            if (type == CMlXMLNode::kElement) {
                Element(CMlXMLElement(child), {});
            } else if (type == CMlXMLNode::kText || type == CMlXMLNode::kCData) {
                const std::u16string text = Wide(child.GetNodeValueAsIs());
                handler_.characters(text.c_str(), static_cast<XMLSize_t>(text.size()));
            }
        }
        handler_.endElement(uri.c_str(), local.c_str(), qualified.c_str());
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

struct CMlXsltTransformer::Impl {
    CMlNoEntities no_entities;
    std::unique_ptr<xalanc::XalanTransformer> transformer;
    const xalanc::XalanCompiledStylesheet* stylesheet = nullptr;
    // Why the last transformation into nodes failed when the engine itself found nothing wrong.
    std::string refused;
};

CMlXsltTransformer::CMlXsltTransformer() : impl_(std::make_unique<Impl>()) {
    KeepXalan();
    impl_->transformer = std::make_unique<xalanc::XalanTransformer>();
    impl_->transformer->setEntityResolver(&impl_->no_entities);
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
