// The MathML reader's entries, the preparation of the text for the XML parser, the search for the math element
// and its annotations, the element dispatcher with its walks over children, and the style attributes.
#include "convert/readers/mathml/ml_mathml.h"

#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

constexpr int kIllegalMathML = 5;
constexpr int kBlank = 32;

constexpr std::string_view kDtdName = "MATHML.DTD";
constexpr std::string_view kDtdFile = "mathml.dtd";
constexpr std::string_view kDoctype = "<!DOCTYPE";
constexpr std::string_view kStylesheet = "<?xml-stylesheet";
constexpr std::string_view kXmlInstruction = "<?xml";
constexpr std::string_view kStylesheetComment = "<!-- xml-stylesheet removed  -->";
constexpr std::string_view kXmlComment = "<!-- xml removed  -->";

constexpr char kUnsupportedTag[] = "The Tag is not supported. Ignored.";

// The colour "merror" and "mphantom" give their content.
constexpr int kErrorColor = 0xFF0000;
constexpr int kPhantomColor = 0xFFFFFF;

struct NamedColor {
    const char* name;
    int value;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},   {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},   {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
};

bool IsMathName(const std::string& name) {
    return name == "math" || name == "mathml" || name == "m:math" || name == "mml:math";
}

// What the dispatcher does with an element, by its name.
enum class Tag {
    kUnknown,
    kToken,      // mi, mn, mo: may take the next element as a body
    kTextToken,  // mtext, mglyph
    kMSpace,
    kMs,
    kMRow,
    kMFrac,
    kMSqrt,
    kMRoot,
    kMStyle,
    kMError,
    kContainer,  // its children in its place
    kMPhantom,
    kMAction,  // its selected child alone
    kMFenced,
    kMEnclose,
    kMSub,
    kMSup,
    kMSubSup,
    kMUnder,
    kMOver,
    kMUnderOver,
    kMMultiScripts,
    kMTable,
    kCSymbol,
    kSemantics,
    kIgnored,  // annotations and declarations
    // Content markup.
    kCN,
    kCI,
    kApply,  // apply, reln
    kFn,
    kInterval,
    kLambda,
    kPiecewise,
    kVector,
    kMatrix,
    kDomainOfApplication,
    kSetList,   // set, list
    kConstant,  // the constants and number sets
    kFunction,  // sin and its kin met on their own
};

// Sorted by name: one search per element instead of a comparison with every name before its own.
constexpr std::pair<std::string_view, Tag> kTags[] = {
    {"annotation", Tag::kIgnored},
    {"annotation-xml", Tag::kIgnored},
    {"apply", Tag::kApply},
    {"arccos", Tag::kFunction},
    {"arccosh", Tag::kFunction},
    {"arccot", Tag::kFunction},
    {"arccoth", Tag::kFunction},
    {"arccsc", Tag::kFunction},
    {"arccsch", Tag::kFunction},
    {"arcsec", Tag::kFunction},
    {"arcsech", Tag::kFunction},
    {"arcsin", Tag::kFunction},
    {"arcsinh", Tag::kFunction},
    {"arctan", Tag::kFunction},
    {"arctanh", Tag::kFunction},
    {"bvar", Tag::kContainer},
    {"ci", Tag::kCI},
    {"cn", Tag::kCN},
    {"complexes", Tag::kConstant},
    {"condition", Tag::kContainer},
    {"cos", Tag::kFunction},
    {"cosh", Tag::kFunction},
    {"cot", Tag::kFunction},
    {"coth", Tag::kFunction},
    {"csc", Tag::kFunction},
    {"csch", Tag::kFunction},
    {"csymbol", Tag::kCSymbol},
    {"declare", Tag::kIgnored},
    {"degree", Tag::kContainer},
    {"domainofapplication", Tag::kDomainOfApplication},
    {"emptyset", Tag::kConstant},
    {"eulergamma", Tag::kConstant},
    {"exponentiale", Tag::kConstant},
    {"false", Tag::kConstant},
    {"fn", Tag::kFn},
    {"ident", Tag::kConstant},
    {"imaginaryi", Tag::kConstant},
    {"infinity", Tag::kConstant},
    {"integers", Tag::kConstant},
    {"interval", Tag::kInterval},
    {"lambda", Tag::kLambda},
    {"list", Tag::kSetList},
    {"logbase", Tag::kContainer},
    {"lowlimit", Tag::kContainer},
    {"maction", Tag::kMAction},
    {"matrix", Tag::kMatrix},
    {"menclose", Tag::kMEnclose},
    {"merror", Tag::kMError},
    {"mfenced", Tag::kMFenced},
    {"mfrac", Tag::kMFrac},
    {"mglyph", Tag::kTextToken},
    {"mi", Tag::kToken},
    {"mmultiscripts", Tag::kMMultiScripts},
    {"mn", Tag::kToken},
    {"mo", Tag::kToken},
    {"momentabout", Tag::kContainer},
    {"mover", Tag::kMOver},
    {"mpadded", Tag::kContainer},
    {"mphantom", Tag::kMPhantom},
    {"mroot", Tag::kMRoot},
    {"mrow", Tag::kMRow},
    {"ms", Tag::kMs},
    {"mspace", Tag::kMSpace},
    {"msqrt", Tag::kMSqrt},
    {"mstyle", Tag::kMStyle},
    {"msub", Tag::kMSub},
    {"msubsup", Tag::kMSubSup},
    {"msup", Tag::kMSup},
    {"mtable", Tag::kMTable},
    {"mtd", Tag::kContainer},
    {"mtext", Tag::kTextToken},
    {"munder", Tag::kMUnder},
    {"munderover", Tag::kMUnderOver},
    {"naturalnumbers", Tag::kConstant},
    {"notanumber", Tag::kConstant},
    {"pi", Tag::kConstant},
    {"piecewise", Tag::kPiecewise},
    {"primes", Tag::kConstant},
    {"rationals", Tag::kConstant},
    {"reals", Tag::kConstant},
    {"reln", Tag::kApply},
    {"sec", Tag::kFunction},
    {"sech", Tag::kFunction},
    {"semantics", Tag::kSemantics},
    {"set", Tag::kSetList},
    {"sin", Tag::kFunction},
    {"sinh", Tag::kFunction},
    {"tan", Tag::kFunction},
    {"tanh", Tag::kFunction},
    {"true", Tag::kConstant},
    {"uplimit", Tag::kContainer},
    {"vector", Tag::kVector},
};
static_assert(std::is_sorted(std::begin(kTags), std::end(kTags),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

Tag TagOf(std::string_view name) {
    const auto* found =
        std::lower_bound(std::begin(kTags), std::end(kTags), name,
                         [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return found != std::end(kTags) && found->first == name ? found->second : Tag::kUnknown;
}

bool IsElement(const CMlXMLNode& node) { return node.GetNodeType() == CMlXMLNode::kElement; }

bool IsText(const CMlXMLNode& node) {
    const int type = node.GetNodeType();
    return type == CMlXMLNode::kText || type == CMlXMLNode::kCData;
}

}  // namespace

CMlMathML::CMlMathML(const cml_import_settings_t& settings) : frame_(settings, "CMlMathML", 0) {}

CMlMathML::~CMlMathML() = default;

void CMlMathML::SetNamePrefix(const std::string& prefix) {
    prefix_.reset();
    prefix_.emplace(prefix);
}

std::string CMlMathML::PrefixOf(const std::string& math_name) {
    if (math_name == "math" || math_name == "mathml") return {};
    if (math_name == "mml:math") return "mml:";
    return "m:";
}

// ---------------------------------------------------------------------------------------------------------------
// The text before parsing

bool CMlMathML::CleanUp(std::string& text, const char* entry, std::size_t& lines_put_before) const {
    lines_put_before = 0;
    const cml_import_settings_t& settings = frame_.GetSettings();
    std::string location(settings.dtd_path, strnlen(settings.dtd_path, sizeof settings.dtd_path));
    if (location.find(kDtdName) == std::string::npos) {
        if (!location.empty() && location.back() != '\\') location += '\\';
        location += kDtdFile;
    }
    // In place of the text's own it takes no line of its own, so that the parser's places stay those of the text.
    const std::string doctype = "<!DOCTYPE math SYSTEM \"" + location + "\">";

    if (settings.ignore_dtd_path != 0) {
        const std::size_t start = text.find(kDoctype);
        if (start != std::string::npos) {
            const std::size_t end = text.find('>', start);
            if (end == std::string::npos) {
                cml_report_error(kIllegalMathML, std::string("CMlMathML::") + entry);
                return false;
            }
            text.replace(start, end - start + 1, doctype);
        }
        const std::size_t sheet = text.find(kStylesheet);
        if (sheet != std::string::npos) {
            const std::size_t end = text.find('>', sheet);
            if (end != std::string::npos) text.replace(sheet, end - sheet + 1, kStylesheetComment);
        }
    }
    if (text.find(kDoctype) == std::string::npos) {
        text.insert(0, doctype + '\n');
        lines_put_before = 1;
    }

    // An XML declaration may only open the text; after the DOCTYPE it becomes a comment.
    const std::size_t from = text.find(kDoctype);
    for (;;) {
        const std::size_t at = text.find(kXmlInstruction, from);
        if (at == std::string::npos) break;
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        text.replace(at, end - at + 1, kXmlComment);
    }
    return true;
}

bool CMlMathML::Parse(const std::string& text, const char* entry, CMlXMLTree& document) const {
    std::string cleaned = text;
    std::size_t lines_put_before = 0;
    if (!CleanUp(cleaned, entry, lines_put_before)) return false;
    return document.CreateByXML(cleaned, {}, lines_put_before);
}

// ---------------------------------------------------------------------------------------------------------------
// Entries

bool CMlMathML::FindMathElement(const CMlXMLNode& node, CMlXMLElement& found, std::string& name, int wanted,
                                int& counter) {
    if (!IsElement(node)) return false;
    name = node.GetNodeName();
    if (IsMathName(name)) {
        if (++counter != wanted) return false;
        found = CMlXMLElement(node);
        return true;
    }
    const CMlChildNodes children = ChildNodes(node);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (FindMathElement(children[i], found, name, wanted, counter)) return true;
    }
    return false;
}

bool CMlMathML::FindQvfAnnotation(const CMlXMLNode& node, const std::string& encoding, std::string& text) {
    if (!IsElement(node)) return false;
    const CMlChildNodes children = ChildNodes(node);
    if (node.GetNodeName() == "annotation") {
        if (CMlXMLElement(node).GetAttribute("encoding") != encoding) return false;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (IsText(children[i])) {
                text = children[i].GetNodeValue();
                return true;
            }
        }
        return false;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (FindQvfAnnotation(children[i], encoding, text)) return true;
    }
    return false;
}

bool CMlMathML::ReadMathML(const std::string& text) {
    SetNamePrefix({});
    if (!frame_.SetUp("ReadMathML")) return false;
    CMlXMLTree document;
    if (!Parse(text, "ReadMathML", document)) return false;
    CMlXMLElement math;
    std::string name;
    int counter = 0;
    if (!FindMathElement(document.GetRootElement(), math, name, frame_.GetSettings().math_index, counter)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadMathML");
        return false;
    }
    return ReadMathElement(math);
}

bool CMlMathML::ReadMathElement(const CMlXMLElement& math) {
    SetNamePrefix(PrefixOf(math.GetNodeName()));
    CMlAttribute context = frame_.GetStyleSlot(2);
    context.face = CMlAttribute::kUnset;
    depth_ = 0;
    items_read_ = 0;
    if (!ReadChildren(ChildNodes(math), context, frame_.GetRoot(), 0, 0)) return false;
    frame_.GetRoot()->NormalizeStyle();
    DropUnsaidFormatting(*frame_.GetRoot(), context);
    return true;
}

void CMlMathML::CollectMathElements(const CMlXMLNode& node, std::vector<CMlXMLElement>& maths) {
    if (!IsElement(node)) return;
    if (IsMathName(node.GetNodeName())) {
        maths.emplace_back(node);
        return;
    }
    for (const CMlXMLNode& child : ChildNodes(node)) CollectMathElements(child, maths);
}

bool CMlMathML::Parse(const std::string& text, Parsed& parsed) {
    parsed.maths.clear();
    SetNamePrefix({});
    if (!Parse(text, "ReadMathML", parsed.document)) return false;
    CollectMathElements(parsed.document.GetRootElement(), parsed.maths);
    return true;
}

bool CMlMathML::ReadMathML(const Parsed& parsed, int n) {
    SetNamePrefix({});
    if (!frame_.SetUp("ReadMathML")) return false;
    if (n < 1 || static_cast<std::size_t>(n) > parsed.maths.size()) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadMathML");
        return false;
    }
    return ReadMathElement(parsed.maths[static_cast<std::size_t>(n - 1)]);
}

void CMlMathML::DropUnsaidFormatting(CMlBase& node, const CMlAttribute& context) {
    // Leaves weigh their formatting against the style of their own class when they are made. A template
    // carries the formatting it was read in: where the markup said nothing, that is the reader's starting
    // formatting, which written out would give every template sign (fence, bar, integral, accent) an explicit
    // size of its own, the equation's size of the moment instead of the one its settings give.
    auto* group = dynamic_cast<CMlTemplate*>(&node);
    if (group == nullptr) return;
    if (node.attribute.present && node.attribute.IsEquivalent(context) && node.attribute.nudge_x == 0 &&
        node.attribute.nudge_y == 0)
        node.attribute.present = false;
    for (std::size_t i = 0; i < group->GetChildCount(); ++i) DropUnsaidFormatting(*group->GetChild(i), context);
}

bool CMlMathML::ReadMathML(const std::string& text, std::int16_t& count) {
    count = 0;
    SetNamePrefix({});
    CMlXMLTree document;
    if (!Parse(text, "ReadMathML", document)) return false;
    // One walk counts what a search for the 1st, 2nd, ... math element would find, without a walk per element.
    CMlXMLElement never;
    std::string name;
    int counter = 0;
    FindMathElement(document.GetRootElement(), never, name, 0, counter);
    count = static_cast<std::int16_t>(std::min(counter, static_cast<int>(INT16_MAX)));
    return true;
}

bool CMlMathML::GetQvfData(const std::string& text, std::string& comment, std::string& native, std::string& tex) {
    comment.clear();
    native.clear();
    tex.clear();
    SetNamePrefix({});
    CMlXMLTree document;
    if (!Parse(text, "GetQvfData", document)) return false;
    CMlXMLElement math;
    std::string name;
    int counter = 0;
    if (!FindMathElement(document.GetRootElement(), math, name, frame_.GetSettings().math_index, counter)) {
        cml_report_error(kIllegalMathML, "CMlMathML::GetQvfData");
        return false;
    }
    return QvfDataOf(math, comment, native, tex);
}

bool CMlMathML::GetQvfData(const Parsed& parsed, int n, std::string& comment, std::string& native, std::string& tex) {
    comment.clear();
    native.clear();
    tex.clear();
    SetNamePrefix({});
    if (n < 1 || static_cast<std::size_t>(n) > parsed.maths.size()) {
        cml_report_error(kIllegalMathML, "CMlMathML::GetQvfData");
        return false;
    }
    return QvfDataOf(parsed.maths[static_cast<std::size_t>(n - 1)], comment, native, tex);
}

bool CMlMathML::QvfDataOf(const CMlXMLElement& math, std::string& comment, std::string& native, std::string& tex) {
    SetNamePrefix(PrefixOf(math.GetNodeName()));
    const CMlXMLNode before = math.GetPreviousSibling();
    if (before.GetNodeType() == CMlXMLNode::kComment) comment = before.GetNodeValue();
    FindQvfAnnotation(math, "Quorvelix", native);
    FindQvfAnnotation(math, "TeX", tex);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The dispatcher

bool CMlMathML::CountItems(std::size_t items) {
    items_read_ += items;
    if (items_read_ <= kMaxItems) return true;
    cml_report_past_the_bound(kIllegalMathML, "CMlMathML::CountItems more than " + std::to_string(kMaxItems) +
                                                  " elements and characters, the most one equation holds");
    return false;
}

bool CMlMathML::ReadElement(const CMlXMLNode& node, const CMlAttribute& attribute, CMlTemplate* parent,
                            const Lookahead& lookahead, int extra) {
    if (!IsElement(node)) return true;
    // Each level of markup is a few frames here and in every later walk of the tree.
    if (depth_ >= kMaxReadDepth) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadElement Elements nested too deeply");
        return false;
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    if (!CountItems(1)) return false;

    const CMlXMLElement element(node);
    const std::string name = node.GetNodeName();
    const Lookahead none;
    const auto children = [&](const CMlAttribute& with) {
        return ReadChildren(ChildNodes(element), with, parent, 0, 0);
    };

    switch (TagOf(name)) {
        case Tag::kToken:
            return ReadToken(element, attribute, parent, lookahead);
        case Tag::kTextToken:
            return ReadToken(element, attribute, parent, none);
        case Tag::kMSpace:
            return ReadMSpace(element, parent);
        case Tag::kMs:
            return ReadMs(element, attribute, parent);
        case Tag::kMRow:
            return ReadMRow(element, attribute, parent);
        case Tag::kMFrac:
            return ReadMFrac(element, attribute, parent);
        case Tag::kMSqrt:
            return ReadMRoot(element, attribute, parent, true, extra != 0);
        case Tag::kMRoot:
            return ReadMRoot(element, attribute, parent, false, extra != 0);
        case Tag::kMStyle:
            return ReadMStyle(element, attribute, parent);
        case Tag::kMError: {
            CMlAttribute red = attribute;
            red.color = kErrorColor;
            return children(red);
        }
        case Tag::kContainer:
            return children(attribute);
        case Tag::kMPhantom:
            return ReadMPhantom(element, attribute, parent);
        case Tag::kMAction:
            return ReadMAction(element, attribute, parent);
        case Tag::kMFenced:
            return ReadMFenced(element, attribute, parent);
        case Tag::kMEnclose:
            return ReadMEnclose(element, attribute, parent);
        case Tag::kMSub:
            return ReadMScript(element, attribute, parent, true, false, lookahead);
        case Tag::kMSup:
            return ReadMScript(element, attribute, parent, false, true, lookahead);
        case Tag::kMSubSup:
            return ReadMScript(element, attribute, parent, true, true, lookahead);
        case Tag::kMUnder:
            return ReadMUnderOver(element, attribute, parent, true, false, lookahead);
        case Tag::kMOver:
            return ReadMUnderOver(element, attribute, parent, false, true, lookahead);
        case Tag::kMUnderOver:
            return ReadMUnderOver(element, attribute, parent, true, true, lookahead);
        case Tag::kMMultiScripts:
            return ReadMMultiScript(element, attribute, parent);
        case Tag::kMTable:
            return ReadMTable(element, attribute, parent);
        case Tag::kCSymbol: {
            if (CountElements(ChildNodes(element), 0) != 0) return children(attribute);
            const CMlChildNodes list = ChildNodes(element);
            if (list.size() != 0 && (IsText(list[0]) || list[0].GetNodeType() == CMlXMLNode::kEntityReference))
                ReadToken(element, attribute, parent, none);
            return true;
        }
        case Tag::kSemantics:
            return ReadSemantics(element, attribute, parent);
        case Tag::kIgnored:
            return true;
        case Tag::kCN:
            return ReadCN(element, attribute, parent);
        case Tag::kCI:
            return ReadCI(element, attribute, parent);
        case Tag::kApply:
            return ReadApply(element, attribute, parent);
        case Tag::kFn:
            return ReadFn(element, attribute, parent);
        case Tag::kInterval:
            return ReadInterval(element, attribute, parent);
        case Tag::kLambda:
            return ReadLambda(element, attribute, parent);
        case Tag::kPiecewise:
            return ReadPiecewise(element, attribute, parent);
        case Tag::kVector:
            return ReadVector(element, attribute, parent);
        case Tag::kMatrix:
            return ReadMatrix(element, attribute, parent);
        case Tag::kDomainOfApplication:
            return ReadDomainOfApplication(element, attribute, parent);
        case Tag::kSetList:
            return ReadSetList(element, attribute, name, parent);
        case Tag::kConstant:
            return ReadConstant(element, attribute, name, parent);
        case Tag::kFunction: {
            // The function on its own: its name, and the arguments an apply would give it (none here).
            const CMlChildNodes own = ChildNodes(element);
            return ReadTrig(Apply{element, own, attribute, parent, 0, name});
        }
        case Tag::kUnknown:
            break;
    }
    // Unknown markup: one warning, and the rest still converts.
    cml_add_warning(name, kUnsupportedTag);
    return true;
}

bool CMlMathML::ReadChildren(const CMlChildNodes& list, const CMlAttribute& attribute, CMlTemplate* parent,
                             std::size_t start, int extra) {
    const std::size_t length = list.size();
    for (std::size_t i = start; i < length; ++i) {
        const CMlXMLNode node = list[i];
        if (!IsElement(node)) continue;
        std::size_t last = i;
        if (!ReadElement(node, attribute, parent, LookaheadFrom(list, i + 1, length, &last), extra)) return false;
        i = last;
    }
    return true;
}

CMlMathML::Lookahead CMlMathML::LookaheadFrom(const CMlChildNodes& walk, std::size_t from, std::size_t end,
                                              std::size_t* last) {
    for (std::size_t next = from; next < end; ++next) {
        if (IsElement(walk[next])) return Lookahead{&walk, next, end, last};
    }
    return {};
}

bool CMlMathML::ReadChildNode(const CMlChildNodes& list, const CMlAttribute& attribute, CMlTemplate* box, int n,
                              std::size_t start) {
    CMlXMLElement element;
    if (!GetNthElement(list, n, start, element)) {
        cml_report_error(kIllegalMathML, "CMlMathML::ReadChildNode");
        return false;
    }
    return ReadElement(element, attribute, box, Lookahead{}, 0);
}

CMlChildNodes CMlMathML::ChildNodes(const CMlXMLNode& node) {
    CMlChildNodes children;
    if (node.IsNull()) return children;
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling())
        children.push_back(child);
    return children;
}

int CMlMathML::CountElements(const CMlChildNodes& list, std::size_t start) {
    int count = 0;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (IsElement(list[i])) ++count;
    }
    return count;
}

bool CMlMathML::GetNthElement(const CMlChildNodes& list, int n, std::size_t start, CMlXMLElement& out) {
    int seen = 0;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (!IsElement(list[i])) continue;
        if (++seen == n) {
            out = CMlXMLElement(list[i]);
            return true;
        }
    }
    return false;
}

std::vector<CMlXMLElement> CMlMathML::ElementChildren(const CMlXMLNode& node) {
    std::vector<CMlXMLElement> elements;
    const CMlChildNodes list = ChildNodes(node);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (IsElement(list[i])) elements.emplace_back(list[i]);
    }
    return elements;
}

bool CMlMathML::GetText(const CMlXMLNode& element, std::string& text, unsigned int& code, int& count) {
    // Depth first through the element children, without a frame per level: markup may nest very deep.
    int depth = 0;
    CMlXMLNode node = element.GetFirstChild();
    while (!node.IsNull()) {
        if (IsElement(node)) {
            const CMlXMLNode first = node.GetFirstChild();
            if (!first.IsNull()) {
                node = first;
                ++depth;
                continue;
            }
        } else if (IsText(node)) {
            bool high = false;
            unsigned int found = 0;
            std::string found_text;
            std::size_t position = 0;
            if (!node.GetNextValueChar(high, found, found_text, position)) {
                if (count == 0) {
                    code = found;
                    text = found_text;
                }
                ++count;
            }
        }
        // The next node: the sibling, else the sibling of the nearest parent that has one.
        while (node.GetNextSibling().IsNull() && depth > 0) {
            node = node.GetParentNode();
            --depth;
        }
        node = node.GetNextSibling();
    }
    return true;
}

std::string CMlMathML::GetWholeText(const CMlXMLNode& element) {
    std::string whole;
    int depth = 0;
    CMlXMLNode node = element.GetFirstChild();
    while (!node.IsNull()) {
        if (IsElement(node)) {
            const CMlXMLNode first = node.GetFirstChild();
            if (!first.IsNull()) {
                node = first;
                ++depth;
                continue;
            }
        } else if (IsText(node)) {
            whole += TrimBlanks(node.GetNodeValue());
        }
        while (node.GetNextSibling().IsNull() && depth > 0) {
            node = node.GetParentNode();
            --depth;
        }
        node = node.GetNextSibling();
    }
    return whole;
}

bool CMlMathML::ReadSemantics(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    for (const CMlXMLElement& child : ElementChildren(element)) {
        if (child.GetNodeName() != "annotation-xml") continue;
        if (child.GetAttribute("encoding") == "MathML-Presentation")
            return ReadChildren(ChildNodes(child), attribute, parent, 0, 0);
        break;
    }
    return ReadChildren(ChildNodes(element), attribute, parent, 0, 0);
}

bool CMlMathML::ReadMStyle(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlAttribute styled = attribute;
    ReadMathVariant(element, styled);
    return ReadChildren(ChildNodes(element), styled, parent, 0, 0);
}

bool CMlMathML::ReadMPhantom(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    CMlAttribute hidden = attribute;
    ReadMathVariant(element, hidden);
    hidden.color = kPhantomColor;
    hidden.color_index = frame_.GetPreference()->GetColorIndex(kPhantomColor, true, Platform() != 0);
    return ReadChildren(ChildNodes(element), hidden, parent, 0, 0);
}

// An action shows one of its children, the one its selection names (the first by default); the others are what
// a reader's interaction would show instead. A selection naming no child shows the first.
bool CMlMathML::ReadMAction(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent) {
    const std::vector<CMlXMLElement> shown = ElementChildren(element);
    if (shown.empty()) return true;
    std::size_t selected = 1;
    const std::string selection = element.GetAttribute("selection");
    if (!selection.empty() && selection.find_first_not_of("0123456789") == std::string::npos && selection.size() < 10) {
        selected = static_cast<std::size_t>(std::stoul(selection));
        if (selected == 0 || selected > shown.size()) selected = 1;
    }
    return ReadElement(shown[selected - 1], attribute, parent, Lookahead{}, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Style attributes

void CMlMathML::ReadMathVariant(const CMlXMLElement& element, CMlAttribute& attribute) {
    // Most elements carry no attribute: nothing to look up.
    if (!element.HasAttributes()) return;
    const std::string variant = element.GetAttribute("mathvariant");
    if (variant == "bold-italic" || variant == "sans-serif-bold-italic") {
        attribute.face = CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic;
    } else if (variant == "bold" || variant == "bold-fraktur" || variant == "bold-script" ||
               variant == "bold-sans-serif") {
        attribute.face = CMlAttribute::kFaceBold;
    } else if (variant == "italic" || variant == "sans-serif-italic") {
        attribute.face = CMlAttribute::kFaceItalic;
    } else if (variant == "normal") {
        attribute.face = 0;
    }
    if (element.HasAttribute("mathsize")) ReadSizeValue(element.GetAttribute("mathsize"), attribute);
    const auto color = [&](const std::string& value) {
        if (value.empty()) return;
        attribute.color = ParseColor(value);
        attribute.color_index = frame_.GetPreference()->GetColorIndex(attribute.color, true, Platform() != 0);
    };
    color(element.GetAttribute("mathcolor"));
    if (element.HasAttribute("fontsize")) ReadSizeValue(element.GetAttribute("fontsize"), attribute);
    const std::string weight = element.GetAttribute("fontweight");
    const std::string style = element.GetAttribute("fontstyle");
    if (!weight.empty() || !style.empty()) {
        if (weight == "bold" && style == "italic") {
            attribute.face = CMlAttribute::kFaceBold | CMlAttribute::kFaceItalic;
        } else if (weight == "bold") {
            attribute.face = CMlAttribute::kFaceBold;
        } else if (style == "italic") {
            attribute.face = CMlAttribute::kFaceItalic;
        } else if (weight == "normal" && style == "normal") {
            attribute.face = 0;
        }
    }
    color(element.GetAttribute("color"));
    const std::string family = element.GetAttribute("fontfamily");
    if (!family.empty()) attribute.font_name = family;
}

int CMlMathML::ParseColor(const std::string& text) {
    if (!text.empty() && text[0] == '#') {
        // As strtol reads base 16: blanks, a sign, an optional "0x", digits.
        const long value = std::strtol(text.c_str() + 1, nullptr, 16);
        return static_cast<int>(value & 0xFFFFFF);
    }
    for (const NamedColor& named : kNamedColors) {
        if (text == named.name) return named.value;
    }
    return 0;
}

void CMlMathML::ReadSizeValue(const std::string& text, CMlAttribute& attribute) {
    std::size_t n = 0;
    while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
    const double number = n == 0 ? 0.0 : std::strtod(text.substr(0, n).c_str(), nullptr);
    const std::string unit = text.substr(n);
    if (unit == "%") {
        attribute.size = attribute.size * number / 100;
    } else {
        attribute.size = number;
        attribute.size_unit = unit;
    }
}

std::string CMlMathML::TrimBlanks(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> CMlMathML::SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::vector<std::string> CMlMathML::SplitCharacters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        // One UTF-8 sequence per character.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        length = std::min(length, text.size() - i);
        if (static_cast<unsigned char>(text[i]) > kBlank) characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}
