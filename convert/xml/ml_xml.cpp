#include "convert/xml/ml_xml.h"

#include "convert/tables/ml_entity_set.h"
#include "convert/tree/ml_error.h"
#include "core/base/utf8.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/framework/XMLValidityCodes.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDGrammar.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr int kParseErrorCode = 2;
constexpr char16_t kInvisibleTimes = 0x2062;
constexpr unsigned int kLastAscii = 126;
constexpr unsigned int kBlank = 32;
constexpr unsigned int kReplacementChar = 0xFFFD;
constexpr XMLSize_t kTranscodeBlock = 1024;
const XMLCh kLS[] = {chLatin_L, chLatin_S, chNull};
const char kMemoryBufferId[] = "memory_buffer";
const char kBundledEntitySetId[] = "MATHML.DTD";

const char kCtxConstructor[] = "CMlXMLDocument::CMlXMLDocument";
const char kCtxCreateByRoot[] = "CMlXMLDocument::CreateByRoot";
const char kCtxNoElement[] = "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.";
const char kCtxXmlException[] = "CMlXMLDocument::CreateByXML XML Exception";
const char kCtxDomException[] = "CMlXMLDocument::CreateByXML DOM Exception";
const char kCtxTooLarge[] = "CMlXMLDocument::CreateByXML Document too large";
const char kCtxTooDeep[] = "CMlXMLDocument::CreateByXML Elements nested too deeply";
const char kCtxInternalSubset[] = "CMlXMLDocument::CreateByXML Internal DTD subset refused";
const char kCtxTooManyAttributes[] = "CMlXMLDocument::CreateByXML Too many attributes on one element";
const char kCtxTooManyNodes[] = "CMlXMLDocument::CreateByXML Too many nodes";
const char kCtxExternal[] = "CMlXMLDocument::CreateByXML External DTD or entity refused";
const char kCtxExpansion[] = "CMlXMLDocument::CreateByXML Entity expansion limit exceeded";
const char kCtxRootElement[] = "CMlXMLDocument::GetRootElement";
const char kCtxGetXml[] = "CMlXMLDocument::GetXML";
const char kCtxGetXmlTooDeep[] = "CMlXMLDocument::GetXML Elements nested too deeply";
const char kCtxImportTooDeep[] = "CMlXMLDocument::ImportNode Elements nested too deeply";
const char kCtxImportRefused[] = "CMlXMLDocument::ImportNode DOM Exception";
const char kCtxWriteTooDeep[] = "cml_dom_writer::write_to_string Elements nested too deeply";

std::string g_read_name_prefix;

bool IsHighSurrogate(unsigned int c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(unsigned int c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads one code point of a 16-bit string at i; a surrogate pair counts as one, a lone surrogate as U+FFFD.
unsigned int NextCodePoint(const XMLCh* text, XMLSize_t length, XMLSize_t& i) {
    unsigned int c = text[i++];
    if (IsHighSurrogate(c) && i < length && IsLowSurrogate(text[i]))
        return 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned int>(text[i++]) - 0xDC00);
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) return kReplacementChar;
    return c;
}

std::basic_string<XMLCh> Widen(const std::string& text) {
    std::basic_string<XMLCh> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = utf8_decode(text, i, cp);
        if (length == 0) {
            // Not UTF-8: the byte stands for itself.
            cp = static_cast<unsigned char>(text[i]);
            length = 1;
        }
        i += length;
        if (cp >= 0x10000) {
            out += static_cast<XMLCh>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<XMLCh>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<XMLCh>(cp);
        }
    }
    return out;
}

// The parser passes errors to its own error() only while some handler is installed; this one adds nothing.
class CMlQuietErrorHandler : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override {}
    void fatalError(const SAXParseException&) override {}
    void resetErrors() override {}
};

// Stops a parse that meets something this layer refuses; caught in CreateByXML.
struct CMlXMLRefusal {
    const char* context;
};

// Starting the XML platform costs more than writing a whole equation, and stopping it when its last user ends
// throws that work away. The layer keeps one reference for the rest of the process, taken with the first
// document, so that each document's own start and stop only count.
void KeepXmlPlatform() {
    struct Keeper {
        Keeper() { XMLPlatformUtils::Initialize(); }
        ~Keeper() { XMLPlatformUtils::Terminate(); }
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
    };
    static Keeper keeper;
}

// The bundled entity set, parsed once into a DTD grammar that every parse of outside text reuses. The layer
// keeps its own reference on the XML platform for as long as the grammar lives (to the end of the process).
class CMlEntityGrammar {
public:
    static const CMlEntityGrammar& Get() {
        static CMlEntityGrammar instance;
        return instance;
    }
    static XMLGrammarPool* Pool() { return Get().pool_; }

    // Whether every named reference in the text is one the set declares (or one of XML's own five). Text that
    // may hold another goes to the validating parse, which alone tells an undeclared name from a declared one.
    bool DeclaresAllReferencesIn(const std::string& text) const {
        for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
            if (at + 1 < text.size() && text[at + 1] == '#') continue;
            const std::size_t end = text.find(';', at + 1);
            if (end == std::string::npos || end - at - 1 > kLongestName) return false;
            const std::string_view name(text.data() + at + 1, end - at - 1);
            if (!std::binary_search(names_.begin(), names_.end(), name, std::less<>())) return false;
        }
        return true;
    }

    CMlEntityGrammar(const CMlEntityGrammar&) = delete;
    CMlEntityGrammar& operator=(const CMlEntityGrammar&) = delete;

private:
    static constexpr std::size_t kLongestName = 64;

    CMlEntityGrammar() {
        XMLPlatformUtils::Initialize();
        pool_ = new XMLGrammarPoolImpl(XMLPlatformUtils::fgMemoryManager);
        {
            XercesDOMParser loader(nullptr, XMLPlatformUtils::fgMemoryManager, pool_);
            loader.setDisableDefaultEntityResolution(true);
            const std::string_view set = cml_mathml_entity_set();
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(set.data()), set.size(), kBundledEntitySetId,
                                     false);
            Grammar* grammar = loader.loadGrammar(source, Grammar::DTDGrammarType, true);
            if (grammar && grammar->getGrammarType() == Grammar::DTDGrammarType) {
                NameIdPoolEnumerator<DTDEntityDecl> entities = static_cast<DTDGrammar*>(grammar)->getEntityEnumerator();
                while (entities.hasMoreElements()) names_.push_back(cml_xml_to_utf8(entities.nextElement().getName()));
            }
        }
        for (const char* predefined : {"amp", "lt", "gt", "quot", "apos"}) names_.emplace_back(predefined);
        std::sort(names_.begin(), names_.end());
        pool_->lockPool();
    }

    ~CMlEntityGrammar() {
        delete pool_;
        XMLPlatformUtils::Terminate();
    }

    XMLGrammarPool* pool_ = nullptr;
    std::vector<std::string> names_;
};

// The rules of every parse of outside text, over the library parser it extends: the DOM parser for
// CMlXMLDocument, the event parser for CMlXMLTree. Named entities come only from the bundled entity set, which
// stands in for whatever external DTD the document names; nothing named by the text is ever opened.
//
// Validating, the library finds no declaration for any element or attribute (the set declares entities only)
// and formats a message for each of them, which costs about as much as building the document. Its one finding
// that matters is a reference to an entity the set does not declare; text whose every reference the set
// declares reads into the same document without validation.
template <class Parser>
class CMlGuardedParser : public Parser, public XMLEntityResolver {
public:
    explicit CMlGuardedParser(bool validate)
        : Parser(nullptr, XMLPlatformUtils::fgMemoryManager, CMlEntityGrammar::Pool()) {
        this->setValidationScheme(validate ? Parser::Val_Always : Parser::Val_Never);
        this->setDoNamespaces(true);
        // No reader asks for an XML Schema, and none is ever loaded; looking for one costs a grammar search per
        // element.
        this->setDoSchema(false);
        this->setLoadSchema(false);
        this->useCachedGrammarInParse(true);
        this->setXMLEntityResolver(this);
        this->setDisableDefaultEntityResolution(true);
        this->setErrorHandler(&quiet_);
    }

    // Readies the parser for one more document under the given limits.
    void Prepare(const CMlXMLParseLimits& limits, XMLFileLoc lines_put_before) {
        limits_ = limits;
        lines_put_before_ = lines_put_before;
        depth_ = 0;
        nodes_ = 0;
        fatal_ = undeclared_entity_ = expansion_limit_ = false;
        failure_.clear();
        security_.setEntityExpansionLimit(static_cast<XMLSize_t>(limits.max_entity_expansions));
        this->setSecurityManager(&security_);
    }

    bool Failed() const { return fatal_ || undeclared_entity_; }
    // What failed the parse, as the library put it, and where: the first finding that failed it, since
    // what follows a broken tag is mostly its echo.
    const std::string& Failure() const { return failure_; }
    bool ExpansionLimitHit() const { return expansion_limit_; }

    // Whatever external DTD the document names is answered with the bundled set (its system id finds the cached
    // grammar). A document's own DTD subset is refused before it is scanned, so no other external entity can be
    // declared, let alone asked for.
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override {
        if (resource->getResourceIdentifierType() != XMLResourceIdentifier::ExternalEntity)
            throw CMlXMLRefusal{kCtxExternal};
        const std::string_view set = cml_mathml_entity_set();
        return new MemBufInputSource(reinterpret_cast<const XMLByte*>(set.data()), set.size(), kBundledEntitySetId,
                                     false);
    }

    // No reader needs a DTD subset of the document's own, and one is where the costly declarations live: entity
    // bombs and references to outside files, attribute defaults copied into every element, content models whose
    // automaton grows exponentially. The library calls this before it scans the subset.
    void doctypeDecl(const DTDElementDecl& element, const XMLCh* const public_id, const XMLCh* const system_id,
                     const bool has_int_subset, const bool has_ext_subset) override {
        if (has_int_subset) throw CMlXMLRefusal{kCtxInternalSubset};
        Parser::doctypeDecl(element, public_id, system_id, has_int_subset, has_ext_subset);
    }

    // The bundled set declares no elements, so validity complaints about elements and attributes are expected
    // and ignored; an entity that the set does not define, and every fatal error, fail the parse.
    void error(const unsigned int code, const XMLCh* const domain, const XMLErrorReporter::ErrTypes type,
               const XMLCh* const text, const XMLCh* const system_id, const XMLCh* const public_id,
               const XMLFileLoc line, const XMLFileLoc column) override {
        const bool validity = XMLString::equals(domain, XMLUni::fgValidityDomain);
        const bool wellformedness = XMLString::equals(domain, XMLUni::fgXMLErrDomain);
        const bool failed_before = Failed();
        if (type == XMLErrorReporter::ErrType_Fatal) fatal_ = true;
        if (wellformedness && code == XMLErrs::EntityExpansionLimitExceeded) expansion_limit_ = fatal_ = true;
        if ((validity && code == XMLValid::VC_EntityNotFound) || (wellformedness && code == XMLErrs::EntityNotFound))
            undeclared_entity_ = true;
        if (!failed_before && Failed())
            failure_ = cml_xml_to_utf8(text) + " at line " +
                       std::to_string(line > lines_put_before_ ? line - lines_put_before_ : 1) + ", column " +
                       std::to_string(column);
        Parser::error(code, domain, type, text, system_id, public_id, line, column);
    }

protected:
    // An element starts, before it and its attributes become nodes: the library's attribute map finds a name by
    // a linear search, so the attribute cap keeps that quadratic cost small. Every element that enters leaves
    // once, an empty one as soon as it has entered.
    void EnterElement(XMLSize_t attribute_count) {
        if (depth_ + 1 > kCmlMaxXmlElementDepth) throw CMlXMLRefusal{kCtxTooDeep};
        if (attribute_count > kCmlMaxXmlAttributes) throw CMlXMLRefusal{kCtxTooManyAttributes};
        CountNodes(1 + attribute_count);
        ++depth_;
    }
    void LeaveElement() { --depth_; }

    // Each node costs a few allocations however little text it came from, so the number of nodes, not the length
    // of the text, bounds the time and memory of a parse.
    void CountNodes(XMLSize_t count) {
        nodes_ += count;
        if (nodes_ > limits_.max_nodes) throw CMlXMLRefusal{kCtxTooManyNodes};
    }

private:
    CMlXMLParseLimits limits_;
    SecurityManager security_;
    CMlQuietErrorHandler quiet_;
    int depth_ = 0;
    std::size_t nodes_ = 0;
    bool fatal_ = false;
    std::string failure_;
    XMLFileLoc lines_put_before_ = 0;
    bool undeclared_entity_ = false;
    bool expansion_limit_ = false;
};

// The DOM parser of CMlXMLDocument.
class CMlSafeDOMParser : public CMlGuardedParser<XercesDOMParser> {
public:
    explicit CMlSafeDOMParser(bool validate) : CMlGuardedParser(validate) {
        setCreateEntityReferenceNodes(false);
        setIncludeIgnorableWhitespace(true);
    }

    // The library ends an empty element itself, through endElement.
    void startElement(const XMLElementDecl& element, const unsigned int uri_id, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t attribute_count, const bool is_empty,
                      const bool is_root) override {
        EnterElement(attribute_count);
        XercesDOMParser::startElement(element, uri_id, prefix, attributes, attribute_count, is_empty, is_root);
    }

    void endElement(const XMLElementDecl& element, const unsigned int uri_id, const bool is_root,
                    const XMLCh* const prefix) override {
        LeaveElement();
        XercesDOMParser::endElement(element, uri_id, is_root, prefix);
    }

    // Text outside the document element makes no node, nor does text that continues the current text node; a
    // CDATA section always starts one.
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
        if (StartsNode(cdata)) CountNodes(1);
        XercesDOMParser::docCharacters(chars, length, cdata);
    }

    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
        if (StartsNode(false)) CountNodes(1);
        XercesDOMParser::ignorableWhitespace(chars, length, cdata);
    }

    void docComment(const XMLCh* const comment) override {
        CountNodes(1);
        XercesDOMParser::docComment(comment);
    }

    void docPI(const XMLCh* const target, const XMLCh* const data) override {
        CountNodes(1);
        XercesDOMParser::docPI(target, data);
    }

private:
    bool StartsNode(bool cdata) {
        if (!fWithinElement) return false;
        DOMNode* current = getCurrentNode();
        return cdata || !current || current->getNodeType() != DOMNode::TEXT_NODE;
    }
};

// The parser of a parse. Setting a parser up costs as much as reading a small formula, so each thread keeps the
// non-validating one for its next document; a parse that fails or is refused (an exception thrown through the
// library's scanner) leaves the parser behind, and the next document gets a new one. The validating parser,
// needed only for text that names an entity the bundled set may lack, is made for its one document.
template <class Parser>
class CMlParserLease {
public:
    explicit CMlParserLease(bool validate) {
        if (validate) {
            own_ = std::make_unique<Parser>(true);
            parser_ = own_.get();
            return;
        }
        std::unique_ptr<Parser>& kept = Kept();
        own_ = kept ? std::move(kept) : std::make_unique<Parser>(false);
        parser_ = own_.get();
        reusable_ = true;
    }
    ~CMlParserLease() {
        if (reusable_ && keep_) Kept() = std::move(own_);
    }
    CMlParserLease(const CMlParserLease&) = delete;
    CMlParserLease& operator=(const CMlParserLease&) = delete;

    Parser& Get() { return *parser_; }
    // The parse went cleanly and what it made has been taken: the parser may serve the next document.
    void Keep() { keep_ = true; }

private:
    static std::unique_ptr<Parser>& Kept() {
        thread_local std::unique_ptr<Parser> kept;
        return kept;
    }

    std::unique_ptr<Parser> own_;
    Parser* parser_ = nullptr;
    bool reusable_ = false;
    bool keep_ = false;
};

// One parse of outside text by a parser of that kind: `begin(parser)` readies it, `take(parser)` takes what a
// clean parse made. False, with the parse error reported, when the text is refused or does not parse.
template <class Parser, class Begin, class Take>
bool ParseOutsideText(const std::string& xml, const CMlXMLParseLimits& limits, std::size_t lines_put_before,
                      Begin&& begin, Take&& take) {
    if (xml.size() > kCmlMaxXmlTextBytes) {
        cml_report_error(kParseErrorCode, kCtxTooLarge);
        return false;
    }
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), kMemoryBufferId, false);
        const bool validate = !CMlEntityGrammar::Get().DeclaresAllReferencesIn(xml);
        CMlParserLease<Parser> lease(validate);
        Parser& parser = lease.Get();
        parser.Prepare(limits, lines_put_before);
        begin(parser);
        parser.parse(source);
        if (parser.ExpansionLimitHit()) {
            cml_report_error(kParseErrorCode, kCtxExpansion);
            return false;
        }
        if (parser.Failed()) {
            const std::string& failure = parser.Failure();
            cml_report_error(kParseErrorCode,
                             failure.empty() ? std::string(kCtxXmlException) : kCtxXmlException + (": " + failure));
            return false;
        }
        take(parser);
        lease.Keep();
    } catch (const CMlXMLRefusal& refusal) {
        cml_report_error(kParseErrorCode, refusal.context);
        return false;
    } catch (const DOMException&) {
        cml_report_error(kParseErrorCode, kCtxDomException);
        return false;
    } catch (...) {
        // XMLException, the library's out-of-memory exception and anything else the parse throws.
        cml_report_error(kParseErrorCode, kCtxXmlException);
        return false;
    }
    return true;
}

}  // namespace

// Builds a CMlXMLTree from the parser's events the way the library's DOM parser builds its document from them:
// text outside the document element makes no node, text continues the text node just made, a CDATA section
// always starts a node of its own, comments and processing instructions are kept wherever they stand.
class CMlXMLTreeBuilder {
public:
    // A new tree for a text of that many bytes. Room is made for what such a text usually holds (MathML has a
    // node for every few dozen bytes, names and text for about half of them), at most a megabyte's worth.
    void Begin(CMlXMLTree& tree, std::size_t text_bytes) {
        tree_ = &tree;
        tree.nodes_.clear();
        tree.attributes_.clear();
        tree.text_.clear();
        const std::size_t bytes = std::min<std::size_t>(text_bytes, std::size_t{1} << 20);
        tree.nodes_.reserve(bytes / 16 + 2);
        tree.attributes_.reserve(bytes / 64 + 1);
        tree.text_.reserve(bytes / 2 + 16);
        CMlXMLTree::Node document;
        document.type = CMlXMLNode::kDocument;
        tree.nodes_.push_back(document);
        parent_ = current_ = 0;
        within_ = false;
    }

    void DocumentType(const XMLCh* name) { Append(CMlXMLNode::kDocumentType, Store(name), CMlXMLTree::kNone); }

    // The name is "prefix:local" when the parser bound the prefix to a namespace, the local name otherwise.
    void StartElement(const XMLCh* prefix, const XMLCh* local, const RefVectorOf<XMLAttr>& attributes, XMLSize_t count,
                      bool is_empty) {
        std::vector<XMLCh>& text = tree_->text_;
        const auto name = static_cast<std::uint32_t>(text.size());
        if (prefix && *prefix) {
            text.insert(text.end(), prefix, prefix + XMLString::stringLen(prefix));
            text.push_back(chColon);
        }
        text.insert(text.end(), local, local + XMLString::stringLen(local) + 1);
        const std::uint32_t element = Append(CMlXMLNode::kElement, name, CMlXMLTree::kNone);
        CMlXMLTree::Node& node = tree_->nodes_[element];
        node.first_attribute = static_cast<std::uint32_t>(tree_->attributes_.size());
        node.attribute_count = static_cast<std::uint32_t>(count);
        for (XMLSize_t i = 0; i < count; ++i) {
            const XMLAttr* attribute = attributes.elementAt(i);
            const std::uint32_t attribute_name = Store(attribute->getQName());
            tree_->attributes_.push_back({attribute_name, Store(attribute->getValue())});
        }
        within_ = true;
        if (is_empty) return EndOf(element);
        parent_ = element;
    }

    void EndElement() { EndOf(parent_); }

    // Whether text here makes a node (rather than nothing, or more of the current one).
    bool StartsNode(bool cdata) const {
        return within_ && (cdata || tree_->nodes_[current_].type != CMlXMLNode::kText);
    }

    void Characters(const XMLCh* chars, XMLSize_t length, bool cdata) {
        if (!within_) return;
        if (!StartsNode(cdata)) {
            // The current text node is the last thing stored: its text goes on where its NUL stood.
            std::vector<XMLCh>& text = tree_->text_;
            text.pop_back();
            text.insert(text.end(), chars, chars + length);
            text.push_back(chNull);
            return;
        }
        Append(cdata ? CMlXMLNode::kCData : CMlXMLNode::kText, CMlXMLTree::kNone, Store(chars, length));
    }

    void Comment(const XMLCh* comment) { Append(CMlXMLNode::kComment, CMlXMLTree::kNone, Store(comment)); }

    void ProcessingInstruction(const XMLCh* target, const XMLCh* data) {
        const std::uint32_t name = Store(target);
        Append(CMlXMLNode::kProcessingInstruction, name, Store(data));
    }

private:
    std::uint32_t Store(const XMLCh* chars, XMLSize_t length) {
        std::vector<XMLCh>& text = tree_->text_;
        const auto offset = static_cast<std::uint32_t>(text.size());
        text.insert(text.end(), chars, chars + length);
        text.push_back(chNull);
        return offset;
    }
    std::uint32_t Store(const XMLCh* chars) { return Store(chars, chars ? XMLString::stringLen(chars) : 0); }

    // A new last child of the current parent, and the current node.
    std::uint32_t Append(int type, std::uint32_t name, std::uint32_t value) {
        std::vector<CMlXMLTree::Node>& nodes = tree_->nodes_;
        const auto index = static_cast<std::uint32_t>(nodes.size());
        CMlXMLTree::Node node;
        node.type = type;
        node.name = name;
        node.value = value;
        node.parent = parent_;
        CMlXMLTree::Node& parent = nodes[parent_];
        node.previous = parent.last_child;
        if (parent.last_child == CMlXMLTree::kNone) {
            parent.first_child = index;
        } else {
            nodes[parent.last_child].next = index;
        }
        parent.last_child = index;
        nodes.push_back(node);
        current_ = index;
        return index;
    }

    void EndOf(std::uint32_t element) {
        current_ = element;
        parent_ = tree_->nodes_[element].parent;
        if (parent_ == 0) within_ = false;
    }

    CMlXMLTree* tree_ = nullptr;
    std::uint32_t parent_ = 0;
    std::uint32_t current_ = 0;
    bool within_ = false;
};

namespace {

// The event parser of CMlXMLTree: the library's scanner as the DOM parser drives it, with a tree builder in
// place of the DOM.
class CMlSafeTreeParser : public CMlGuardedParser<SAXParser> {
public:
    // The scanner reports document and DTD events only while handlers for them are installed; the overrides
    // below take the events, so the installed handler never hears of them.
    explicit CMlSafeTreeParser(bool validate) : CMlGuardedParser(validate) {
        setDocumentHandler(&unused_);
        setDTDHandler(&unused_);
    }

    void Fill(CMlXMLTree& tree, std::size_t text_bytes) {
        builder_.Begin(tree, text_bytes);
        version_1_1_ = false;
    }

    // The DOM parse refuses what its document cannot hold: an XML version other than 1.0 and 1.1, a DOCTYPE
    // name that is no qualified name, a name that is none in the document's version. The tree refuses the same
    // texts with the same error.
    void XMLDecl(const XMLCh* const version, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        version_1_1_ = version && XMLString::equals(version, XMLUni::fgVersion1_1);
        if (version && *version && !version_1_1_ && !XMLString::equals(version, XMLUni::fgVersion1_0))
            throw CMlXMLRefusal{kCtxDomException};
    }

    void doctypeDecl(const DTDElementDecl& element, const XMLCh* const public_id, const XMLCh* const system_id,
                     const bool has_int_subset, const bool has_ext_subset) override {
        CMlGuardedParser::doctypeDecl(element, public_id, system_id, has_int_subset, has_ext_subset);
        if (!IsQualifiedName(element.getFullName())) throw CMlXMLRefusal{kCtxDomException};
        builder_.DocumentType(element.getFullName());
    }

    void startElement(const XMLElementDecl& element, const unsigned int uri_id, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t attribute_count, const bool is_empty,
                      const bool) override {
        EnterElement(attribute_count);
        const XMLCh* bound = uri_id != getScanner().getEmptyNamespaceId() ? prefix : nullptr;
        builder_.StartElement(bound, element.getBaseName(), attributes, attribute_count, is_empty);
        if (is_empty) LeaveElement();
    }

    void endElement(const XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override {
        LeaveElement();
        builder_.EndElement();
    }

    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
        if (builder_.StartsNode(cdata)) CountNodes(1);
        builder_.Characters(chars, length, cdata);
    }

    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length, const bool) override {
        if (builder_.StartsNode(false)) CountNodes(1);
        builder_.Characters(chars, length, false);
    }

    void docComment(const XMLCh* const comment) override {
        CountNodes(1);
        builder_.Comment(comment);
    }

    void docPI(const XMLCh* const target, const XMLCh* const data) override {
        CountNodes(1);
        if (!IsName(target, XMLString::stringLen(target))) throw CMlXMLRefusal{kCtxDomException};
        builder_.ProcessingInstruction(target, data);
    }

    // Entity references make no nodes: their text joins the text around them.
    void startEntityReference(const XMLEntityDecl&) override {}
    void endEntityReference(const XMLEntityDecl&) override {}

private:
    bool IsName(const XMLCh* name, XMLSize_t length) const {
        return version_1_1_ ? XMLChar1_1::isValidName(name, length) : XMLChar1_0::isValidName(name, length);
    }

    // A name with at most one colon, neither first nor last, and names on both sides of it.
    bool IsQualifiedName(const XMLCh* name) const {
        const XMLSize_t length = XMLString::stringLen(name);
        if (length == 0 || !IsName(name, length)) return false;
        XMLSize_t colons = 0;
        XMLSize_t colon = 0;
        for (XMLSize_t i = 0; i < length; ++i) {
            if (name[i] != chColon) continue;
            ++colons;
            colon = i;
        }
        if (colons == 0) return true;
        if (colons > 1 || colon == 0 || colon == length - 1) return false;
        return IsName(name, colon) && IsName(name + colon + 1, length - colon - 1);
    }

    HandlerBase unused_;
    CMlXMLTreeBuilder builder_;
    bool version_1_1_ = false;
};

DOMElement* AsElement(DOMNode* node) {
    return node && node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement*>(node) : nullptr;
}

// Whether elements nest deeper than kCmlMaxXmlElementDepth in the subtree of top (top itself counting when it
// is an element), found without recursion so that any depth can be asked about.
bool NestsTooDeeply(const DOMNode* top) {
    const auto level = [](const DOMNode* node) { return node->getNodeType() == DOMNode::ELEMENT_NODE ? 1 : 0; };
    const DOMNode* node = top;
    int depth = level(node);
    while (depth <= kCmlMaxXmlElementDepth) {
        if (const DOMNode* child = node->getFirstChild()) {
            node = child;
            depth += level(node);
            continue;
        }
        while (node != top && !node->getNextSibling()) {
            depth -= level(node);
            node = node->getParentNode();
        }
        if (node == top) return false;
        depth -= level(node);
        node = node->getNextSibling();
        depth += level(node);
    }
    return true;
}

// The first name of an element or attribute in the subtree of top (top itself included) that the document a node is
// copied into refuses: its names follow XML 1.0 as it stood before letters beyond U+FFFF were names, while the
// parser takes them. "element <name>" or "attribute name"; empty when every name is taken. The subtree is walked
// without recursion.
std::string FirstRefusedName(const DOMNode* top, bool deep) {
    const auto refused = [](const XMLCh* name) {
        return name != nullptr && !XMLChar1_0::isValidName(name, XMLString::stringLen(name));
    };
    const DOMNode* node = top;
    while (node != nullptr) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            if (refused(node->getNodeName())) return "element <" + cml_xml_to_utf8(node->getNodeName()) + ">";
            if (const DOMNamedNodeMap* attributes = node->getAttributes()) {
                for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                    const XMLCh* name = attributes->item(i)->getNodeName();
                    if (refused(name)) return "attribute " + cml_xml_to_utf8(name);
                }
            }
        }
        if (!deep) break;
        if (const DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != top && node->getNextSibling() == nullptr) node = node->getParentNode();
        node = node == top ? nullptr : node->getNextSibling();
    }
    return {};
}

struct SerializerRelease {
    void operator()(DOMLSSerializer* writer) const { writer->release(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Strings

xmlch_string::xmlch_string(const std::string& text) : text_(Widen(text)) {}

std::string cml_xml_to_utf8(const XMLCh* text) {
    std::string out;
    if (!text) return out;
    const XMLSize_t length = XMLString::stringLen(text);
    // Names and most values are ASCII throughout: up to the first character that is not, one byte each.
    XMLSize_t i = 0;
    while (i < length && text[i] < 0x80) ++i;
    out.resize(i);
    std::transform(text, text + i, out.begin(), [](XMLCh c) { return static_cast<char>(c); });
    if (i == length) return out;
    out.reserve(length + 2 * (length - i));
    while (i < length) utf8_append(out, NextCodePoint(text, length, i));
    return out;
}

xml_narrow_string::xml_narrow_string(const XMLCh* text) {
    if (text && text[0] != kInvisibleTimes) text_ = cml_xml_to_utf8(text);
}

CMlXMLNamePrefixScope::CMlXMLNamePrefixScope(std::string prefix) : previous_(std::move(g_read_name_prefix)) {
    g_read_name_prefix = std::move(prefix);
}

CMlXMLNamePrefixScope::~CMlXMLNamePrefixScope() { g_read_name_prefix = std::move(previous_); }

// ---------------------------------------------------------------------------------------------------------------
// Nodes

namespace {

// The names the library gives nodes that have none of their own.
const char* FixedNodeName(int type) {
    switch (type) {
        case CMlXMLNode::kText:
            return "#text";
        case CMlXMLNode::kCData:
            return "#cdata-section";
        case CMlXMLNode::kComment:
            return "#comment";
        case CMlXMLNode::kDocument:
            return "#document";
        default:
            return "";
    }
}

}  // namespace

int CMlXMLNode::GetNodeType() const {
    if (tree_) return tree_->nodes_[index_].type;
    if (!node_) return 0;
    const int type = node_->getNodeType();
    return type >= kElement && type <= kNotation ? type : 0;
}

std::string CMlXMLNode::GetNodeName() const {
    std::string name;
    if (tree_) {
        const CMlXMLTree::Node& node = tree_->nodes_[index_];
        if (node.name == CMlXMLTree::kNone) return FixedNodeName(node.type);
        name = cml_xml_to_utf8(tree_->Text(node.name));
    } else if (node_) {
        name = cml_xml_to_utf8(node_->getNodeName());
    } else {
        return name;
    }
    if (!g_read_name_prefix.empty() && name.compare(0, g_read_name_prefix.size(), g_read_name_prefix) == 0)
        name.erase(0, g_read_name_prefix.size());
    return name;
}

const XMLCh* CMlXMLNode::Value() const {
    if (tree_) return tree_->Text(tree_->nodes_[index_].value);
    return node_ ? node_->getNodeValue() : nullptr;
}

std::string CMlXMLNode::GetNodeValue() const { return xml_narrow_string(Value()).str(); }

std::string CMlXMLNode::GetNodeValueAsIs() const { return cml_xml_to_utf8(Value()); }

std::u16string_view CMlXMLNode::GetNodeNameChars() const {
    const XMLCh* name = tree_ ? tree_->Text(tree_->nodes_[index_].name) : node_ ? node_->getNodeName() : nullptr;
    return name ? std::u16string_view(name) : std::u16string_view(u"", 0);
}

std::u16string_view CMlXMLNode::GetNodeValueChars() const {
    const XMLCh* value = Value();
    return value ? std::u16string_view(value) : std::u16string_view(u"", 0);
}

bool CMlXMLNode::HasNonAsciiValue() const {
    for (const XMLCh* value = Value(); value && *value; ++value) {
        if (*value > kLastAscii) return true;
    }
    return false;
}

bool CMlXMLNode::GetNextValueChar(bool& non_ascii, unsigned int& code, std::string& text, std::size_t& position) const {
    // The value is not measured: a caller walks it to its end, and measuring it at every character made that walk
    // quadratic. Its terminating zero ends it, and is no low surrogate for a high one before it to pair with.
    const XMLCh* value = Value();
    if (value == nullptr) return true;
    XMLSize_t i = position;
    while (value[i] != 0 && value[i] <= kBlank) ++i;
    if (value[i] == 0) return true;
    code = NextCodePoint(value, i + 2, i);
    non_ascii = code > kLastAscii;
    text.clear();
    if (code != kInvisibleTimes) utf8_append(text, code);
    position = i;
    return false;
}

CMlXMLNodeList CMlXMLNode::GetChildNodes() const {
    if (tree_) return CMlXMLNodeList(*this);
    return CMlXMLNodeList(node_ ? node_->getChildNodes() : nullptr);
}

namespace {

// The node of a tree at that index, or null.
CMlXMLNode TreeNode(const CMlXMLTree* tree, std::uint32_t index) {
    return index == 0xFFFFFFFFu ? CMlXMLNode() : CMlXMLNode(tree, index);
}

}  // namespace

CMlXMLNode CMlXMLNode::GetParentNode() const {
    if (tree_) return TreeNode(tree_, tree_->nodes_[index_].parent);
    return CMlXMLNode(node_ ? node_->getParentNode() : nullptr);
}

CMlXMLNode CMlXMLNode::GetPreviousSibling() const {
    if (tree_) return TreeNode(tree_, tree_->nodes_[index_].previous);
    return CMlXMLNode(node_ ? node_->getPreviousSibling() : nullptr);
}

CMlXMLNode CMlXMLNode::GetFirstChild() const {
    if (tree_) return TreeNode(tree_, tree_->nodes_[index_].first_child);
    return CMlXMLNode(node_ ? node_->getFirstChild() : nullptr);
}

CMlXMLNode CMlXMLNode::GetNextSibling() const {
    if (tree_) return TreeNode(tree_, tree_->nodes_[index_].next);
    return CMlXMLNode(node_ ? node_->getNextSibling() : nullptr);
}

void CMlXMLNode::AppendChild(const CMlXMLNode& child) {
    if (node_ && child.node_) node_->appendChild(child.node_);
}

void CMlXMLNode::InsertBefore(const CMlXMLNode& new_node, const CMlXMLNode& reference) {
    if (node_ && new_node.node_) node_->insertBefore(new_node.node_, reference.node_);
}

void CMlXMLNode::PrependChild(const CMlXMLNode& new_node) {
    if (node_ && new_node.node_) node_->insertBefore(new_node.node_, node_->getFirstChild());
}

bool CMlXMLNode::RemoveChild(const CMlXMLNode& child) {
    if (!node_ || !child.node_) return false;
    try {
        node_->removeChild(child.node_);
        return true;
    } catch (...) {
        return false;
    }
}

void CMlXMLElement::SetAttribute(const std::string& name, const std::string& value) {
    if (DOMElement* element = AsElement(node_))
        element->setAttribute(xmlch_string(name).get(), xmlch_string(value).get());
}

namespace {

// Whether a library name equals a UTF-8 name; bytes that are not UTF-8 stand for themselves, as in xmlch_string.
bool NameEquals(const XMLCh* wide, const std::string& name) {
    std::size_t i = 0;
    for (; i < name.size(); ++wide) {
        char32_t cp = 0;
        std::size_t length = utf8_decode(name, i, cp);
        if (length == 0) {
            cp = static_cast<unsigned char>(name[i]);
            length = 1;
        }
        i += length;
        if (cp >= 0x10000) {
            if (wide[0] != 0xD800 + ((cp - 0x10000) >> 10) || wide[1] != 0xDC00 + ((cp - 0x10000) & 0x3FF))
                return false;
            ++wide;
        } else if (*wide != cp || cp == 0) {
            return false;
        }
    }
    return *wide == 0;
}

// The value of the element's attribute of that name, or null when it has none. Readers ask every element for a
// dozen attributes that it mostly lacks: a walk over the few it has spares a wide copy of each name.
const XMLCh* DomAttributeValue(const DOMElement* element, const std::string& name) {
    const DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
    const XMLSize_t count = attributes ? attributes->getLength() : 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (NameEquals(attribute->getNodeName(), name)) return attribute->getNodeValue();
    }
    return nullptr;
}

}  // namespace

const XMLCh* CMlXMLElement::AttributeValue(const std::string& name) const {
    if (!tree_) return DomAttributeValue(AsElement(node_), name);
    const CMlXMLTree::Node& node = tree_->nodes_[index_];
    for (std::uint32_t i = 0; i < node.attribute_count; ++i) {
        const CMlXMLTree::Attribute& attribute = tree_->attributes_[node.first_attribute + i];
        if (NameEquals(tree_->Text(attribute.name), name)) return tree_->Text(attribute.value);
    }
    return nullptr;
}

bool CMlXMLElement::HasAttributes() const {
    if (tree_) return tree_->nodes_[index_].attribute_count != 0;
    const DOMElement* element = AsElement(node_);
    const DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
    return attributes && attributes->getLength() != 0;
}

bool CMlXMLElement::HasAttribute(const std::string& name) const { return AttributeValue(name) != nullptr; }

std::string CMlXMLElement::GetAttribute(const std::string& name) const { return cml_xml_to_utf8(AttributeValue(name)); }

std::vector<std::pair<std::string, std::string>> CMlXMLElement::GetAttributeList() const {
    std::vector<std::pair<std::string, std::string>> list;
    const std::size_t count = GetAttributeCount();
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each view ends where a NUL follows it.
        list.emplace_back(cml_xml_to_utf8(GetAttributeNameChars(i).data()),
                          cml_xml_to_utf8(GetAttributeValueChars(i).data()));
    }
    return list;
}

std::size_t CMlXMLElement::GetAttributeCount() const {
    if (tree_) return tree_->nodes_[index_].attribute_count;
    const DOMElement* element = AsElement(node_);
    const DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
    return attributes ? attributes->getLength() : 0;
}

std::u16string_view CMlXMLElement::GetAttributeNameChars(std::size_t i) const {
    if (tree_) return tree_->Text(tree_->attributes_[tree_->nodes_[index_].first_attribute + i].name);
    return AsElement(node_)->getAttributes()->item(i)->getNodeName();
}

std::u16string_view CMlXMLElement::GetAttributeValueChars(std::size_t i) const {
    if (tree_) return tree_->Text(tree_->attributes_[tree_->nodes_[index_].first_attribute + i].value);
    return AsElement(node_)->getAttributes()->item(i)->getNodeValue();
}

unsigned int CMlXMLElement::GetAttributeChar(const std::string& name) const {
    const XMLCh* value = AttributeValue(name);
    return value ? value[0] : 0;
}

namespace {

// Text as XML writes it within an element (`in_attribute` false) or within an attribute's quotes.
void AppendEscaped(std::string& out, const XMLCh* text, bool in_attribute) {
    if (!text) return;
    const XMLSize_t length = XMLString::stringLen(text);
    for (XMLSize_t i = 0; i < length;) {
        const unsigned int code = NextCodePoint(text, length, i);
        switch (code) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += in_attribute ? "&quot;" : "\"";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\n':
                out += in_attribute ? "&#10;" : "\n";
                break;
            case '\t':
                out += in_attribute ? "&#9;" : "\t";
                break;
            default:
                utf8_append(out, static_cast<char32_t>(code));
        }
    }
}

bool IsNamespaceDeclaration(const XMLCh* name) {
    return name && XMLString::startsWith(name, u"xmlns") && (name[5] == 0 || name[5] == chColon);
}

}  // namespace

std::string CMlXMLElement::GetTreeXML() const {
    if (!tree_) return {};
    const CMlXMLTree& tree = *tree_;
    std::string out;
    // The declarations in force: the element's own, then those of its ancestors that it does not override.
    std::vector<const CMlXMLTree::Attribute*> declared;
    const auto declares = [&](const XMLCh* name) {
        return std::any_of(declared.begin(), declared.end(), [&](const CMlXMLTree::Attribute* attribute) {
            return XMLString::equals(tree.Text(attribute->name), name);
        });
    };
    for (std::uint32_t at = tree.nodes_[index_].parent; at != CMlXMLTree::kNone; at = tree.nodes_[at].parent) {
        const CMlXMLTree::Node& node = tree.nodes_[at];
        if (node.type != CMlXMLNode::kElement) continue;
        for (std::uint32_t i = 0; i < node.attribute_count; ++i) {
            const CMlXMLTree::Attribute& attribute = tree.attributes_[node.first_attribute + i];
            if (IsNamespaceDeclaration(tree.Text(attribute.name)) && !declares(tree.Text(attribute.name)))
                declared.push_back(&attribute);
        }
    }
    const auto write_attribute = [&](const CMlXMLTree::Attribute& attribute) {
        out += ' ';
        AppendEscaped(out, tree.Text(attribute.name), true);
        out += "=\"";
        AppendEscaped(out, tree.Text(attribute.value), true);
        out += '"';
    };
    // A walk without recursion: the tree's depth is bounded by the parse, but the text is written in one loop.
    std::uint32_t at = index_;
    bool first = true;
    for (;;) {
        const CMlXMLTree::Node& node = tree.nodes_[at];
        bool entered = false;
        if (node.type == CMlXMLNode::kElement) {
            out += '<';
            AppendEscaped(out, tree.Text(node.name), false);
            for (std::uint32_t i = 0; i < node.attribute_count; ++i)
                write_attribute(tree.attributes_[node.first_attribute + i]);
            if (first) {
                for (const CMlXMLTree::Attribute* attribute : declared) {
                    bool own = false;
                    for (std::uint32_t i = 0; i < node.attribute_count && !own; ++i)
                        own = XMLString::equals(tree.Text(tree.attributes_[node.first_attribute + i].name),
                                                tree.Text(attribute->name));
                    if (!own) write_attribute(*attribute);
                }
            }
            if (node.first_child == CMlXMLTree::kNone) {
                out += "/>";
            } else {
                out += '>';
                entered = true;
            }
        } else if (node.type == CMlXMLNode::kText || node.type == CMlXMLNode::kCData) {
            AppendEscaped(out, tree.Text(node.value), false);
        }
        first = false;
        if (entered) {
            at = node.first_child;
            continue;
        }
        // Up to the next sibling, closing each element left, and no further than the element itself.
        while (at != index_ && tree.nodes_[at].next == CMlXMLTree::kNone) {
            at = tree.nodes_[at].parent;
            out += "</";
            AppendEscaped(out, tree.Text(tree.nodes_[at].name), false);
            out += '>';
        }
        if (at == index_) break;
        at = tree.nodes_[at].next;
    }
    return out;
}

std::size_t CMlXMLNodeList::GetLength() const {
    if (list_) return list_->getLength();
    std::size_t length = 0;
    for (CMlXMLNode child = parent_.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) ++length;
    return length;
}

CMlXMLNode CMlXMLNodeList::Item(std::size_t index) const {
    if (list_) return CMlXMLNode(list_->item(index));
    CMlXMLNode child = parent_.IsNull() ? CMlXMLNode() : parent_.GetFirstChild();
    for (; index != 0 && !child.IsNull(); --index) child = child.GetNextSibling();
    return child;
}

// ---------------------------------------------------------------------------------------------------------------
// Tree

bool CMlXMLTree::CreateByXML(const std::string& xml, const CMlXMLParseLimits& limits, std::size_t lines_put_before) {
    nodes_.clear();
    attributes_.clear();
    text_.clear();
    try {
        KeepXmlPlatform();
    } catch (...) {
        cml_report_error(kParseErrorCode, kCtxConstructor);
        return false;
    }
    const bool parsed = ParseOutsideText<CMlSafeTreeParser>(
        xml, limits, lines_put_before, [&](CMlSafeTreeParser& parser) { parser.Fill(*this, xml.size()); },
        [](CMlSafeTreeParser&) {});
    if (parsed && RootIndex() != kNone) return true;
    nodes_.clear();
    attributes_.clear();
    text_.clear();
    if (parsed) cml_report_error(kParseErrorCode, kCtxNoElement);
    return false;
}

std::uint32_t CMlXMLTree::RootIndex() const {
    std::uint32_t child = nodes_.empty() ? kNone : nodes_[0].first_child;
    while (child != kNone && nodes_[child].type != CMlXMLNode::kElement) child = nodes_[child].next;
    return child;
}

CMlXMLElement CMlXMLTree::GetRootElement() const {
    const std::uint32_t child = RootIndex();
    if (child == kNone) {
        cml_report_error(kParseErrorCode, kCtxRootElement);
        return CMlXMLElement();
    }
    return CMlXMLElement(CMlXMLNode(this, child));
}

// ---------------------------------------------------------------------------------------------------------------
// Document

CMlXMLDocument::CMlXMLDocument() {
    try {
        KeepXmlPlatform();
        XMLPlatformUtils::Initialize();
        platform_initialised_ = true;
    } catch (...) {
        cml_report_error(kParseErrorCode, kCtxConstructor);
    }
}

CMlXMLDocument::~CMlXMLDocument() {
    ReleaseDocument();
    if (platform_initialised_) XMLPlatformUtils::Terminate();
}

void CMlXMLDocument::ReleaseDocument() {
    if (document_) {
        document_->release();
        document_ = nullptr;
    }
}

bool CMlXMLDocument::CreateByRoot(const std::string& root_name, const std::string& namespace_uri) {
    ReleaseDocument();
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLS);
    if (!implementation) return false;
    try {
        const xmlch_string uri(namespace_uri);
        document_ = implementation->createDocument(namespace_uri.empty() ? nullptr : uri.get(),
                                                   xmlch_string(root_name).get(), nullptr);
        return document_ != nullptr;
    } catch (...) {
        cml_report_error(kParseErrorCode, kCtxCreateByRoot);
        return false;
    }
}

bool CMlXMLDocument::CreateByXML(const std::string& xml, const CMlXMLParseLimits& limits) {
    ReleaseDocument();
    const bool parsed = ParseOutsideText<CMlSafeDOMParser>(
        xml, limits, 0, [](CMlSafeDOMParser&) {},
        [&](CMlSafeDOMParser& parser) { document_ = parser.adoptDocument(); });
    if (!parsed) return false;
    if (!document_ || !document_->getDocumentElement()) {
        ReleaseDocument();
        cml_report_error(kParseErrorCode, kCtxNoElement);
        return false;
    }
    return true;
}

CMlXMLElement CMlXMLDocument::GetRootElement() {
    DOMElement* root = document_ ? document_->getDocumentElement() : nullptr;
    if (!root) cml_report_error(kParseErrorCode, kCtxRootElement);
    return CMlXMLElement(root);
}

std::string CMlXMLDocument::GetXML(bool pretty) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLS);
    DOMElement* root = document_ ? document_->getDocumentElement() : nullptr;
    if (!implementation || !root) {
        cml_report_error(kParseErrorCode, kCtxGetXml);
        return {};
    }
    if (NestsTooDeeply(root)) {
        cml_report_error(kParseErrorCode, kCtxGetXmlTooDeep);
        return {};
    }
    try {
        std::unique_ptr<DOMLSSerializer, SerializerRelease> writer(implementation->createLSSerializer());
        DOMConfiguration* config = writer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, pretty))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, pretty);
        XMLCh* text = writer->writeToString(root);
        std::string result = xml_narrow_string(text).str();
        XMLString::release(&text);
        return result;
    } catch (...) {
        cml_report_error(kParseErrorCode, kCtxGetXml);
        return {};
    }
}

void CMlXMLDocument::SetElementPrefix(const std::string& prefix) { element_prefix_ = prefix + ":"; }

CMlXMLElement CMlXMLDocument::CreateElement(const std::string& name) {
    return CMlXMLElement(document_ ? document_->createElement(xmlch_string(element_prefix_ + name).get()) : nullptr);
}

CMlXMLText CMlXMLDocument::CreateTextNode(const std::string& text) {
    return CMlXMLText(document_ ? document_->createTextNode(xmlch_string(text).get()) : nullptr);
}

CMlXMLEntityReference CMlXMLDocument::CreateEntityReference(const std::string& name) {
    return CMlXMLEntityReference(document_ ? document_->createEntityReference(xmlch_string(name).get()) : nullptr);
}

CMlXMLComment CMlXMLDocument::CreateComment(const std::string& text) {
    return CMlXMLComment(document_ ? document_->createComment(xmlch_string(text).get()) : nullptr);
}

CMlXMLNode CMlXMLDocument::ImportNode(const CMlXMLNode& node, bool deep) {
    if (!document_ || !node.GetDOMNode()) return CMlXMLNode();
    if (deep && NestsTooDeeply(node.GetDOMNode())) {
        cml_report_error(kParseErrorCode, kCtxImportTooDeep);
        return CMlXMLNode();
    }
    try {
        return CMlXMLNode(document_->importNode(node.GetDOMNode(), deep));
    } catch (const DOMException& exception) {
        // The copy is refused as a whole: said with the name the document would not take, else with the library's
        // own words.
        const std::string name = FirstRefusedName(node.GetDOMNode(), deep);
        cml_report_error(kParseErrorCode, std::string(kCtxImportRefused) + ": " +
                                              (name.empty() ? cml_xml_to_utf8(exception.getMessage())
                                                            : "the " + name +
                                                                  " was refused: a name of the copy holds only the "
                                                                  "characters XML 1.0 allows in names, none beyond "
                                                                  "U+FFFF"));
        return CMlXMLNode();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// DOM writer

cml_dom_writer::~cml_dom_writer() { reset(); }

bool cml_dom_writer::create() {
    reset();
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLS);
    if (implementation) writer_ = implementation->createLSSerializer();
    return writer_ != nullptr;
}

std::string cml_dom_writer::write_to_string(const CMlXMLNode& node) {
    if (!writer_ || !node.GetDOMNode()) return {};
    if (NestsTooDeeply(node.GetDOMNode())) {
        cml_report_error(kParseErrorCode, kCtxWriteTooDeep);
        return {};
    }
    XMLCh* text = writer_->writeToString(node.GetDOMNode());
    std::unique_ptr<char[]> utf8 = to_utf8(text);
    XMLString::release(&text);
    return utf8 ? std::string(utf8.get()) : std::string();
}

void cml_dom_writer::reset() {
    if (writer_) {
        writer_->release();
        writer_ = nullptr;
    }
}

std::unique_ptr<char[]> cml_dom_writer::to_utf8(const XMLCh* text) {
    XMLTransService::Codes result;
    std::unique_ptr<XMLTranscoder> transcoder(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor("UTF-8", result, kTranscodeBlock));
    if (!transcoder) return nullptr;
    std::string buffer;
    const XMLSize_t length = text ? XMLString::stringLen(text) : 0;
    XMLByte block[kTranscodeBlock];
    for (XMLSize_t done = 0; done < length;) {
        XMLSize_t eaten = 0;
        const XMLSize_t count = std::min(length - done, kTranscodeBlock);
        const XMLSize_t bytes =
            transcoder->transcodeTo(text + done, count, block, kTranscodeBlock, eaten, XMLTranscoder::UnRep_Throw);
        buffer.append(reinterpret_cast<const char*>(block), bytes);
        if (eaten == 0) break;
        done += eaten;
    }
    std::unique_ptr<char[]> out(new char[buffer.size() + 1]);
    std::copy(buffer.begin(), buffer.end(), out.get());
    out[buffer.size()] = '\0';
    return out;
}
