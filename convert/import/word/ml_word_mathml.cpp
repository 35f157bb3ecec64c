#include "convert/import/word/ml_word_mathml.h"

#include "convert/import/word/ml_word_docx.h"
#include "convert/tables/ml_form_table.h"
#include "convert/xml/ml_xml.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The version of the notation tables the decorations are looked up in.
constexpr int kTableVersion = 774;
constexpr char kInvisibleTimes[] = "\xE2\x81\xA2";

bool is_mathml_name(const std::string& name, const char* local) {
    return name == local ||
           (name.size() > 4 && name.compare(0, 4, "mml:") == 0 && name.compare(4, std::string::npos, local) == 0);
}

bool is_function_name(const std::string& text) {
    static const char* const kNames[] = {"sin",  "cos",  "tan",  "csc",  "sec", "cot", "sinh", "cosh",
                                         "tanh", "csch", "sech", "coth", "log", "lim", "max",  "min"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* name) { return text == name; });
}

// The first UTF-8 character of a text after its blanks; 0 when there is none.
unsigned int first_character(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    char32_t code = 0;
    if (at >= text.size() || utf8_decode(text, at, code) == 0) return 0;
    return code;
}

// Text as it is written between tags or within an attribute's quotes, so that a parser reads back exactly the same
// characters: a carriage return (and in an attribute a tab or a line feed) written as a reference, since a parser
// would otherwise change it.
void append_escaped(std::string& out, const std::string& text, bool in_attribute) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += in_attribute ? ">" : "&gt;";
                break;
            case '"':
                out += in_attribute ? "&quot;" : "\"";
                break;
            case '\r':
                out += "&#xD;";
                break;
            case '\n':
                out += in_attribute ? "&#xA;" : "\n";
                break;
            case '\t':
                out += in_attribute ? "&#x9;" : "\t";
                break;
            default:
                out += c;
        }
    }
}

// A CDATA section's text, whose end marker, should the text hold one, is split over two sections.
void append_cdata(std::string& out, const std::string& text) {
    out += "<![CDATA[";
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find("]]>", at);
        if (end == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, end + 2 - at);
        out += "]]><![CDATA[";
        at = end + 2;
    }
    out += "]]>";
}

}  // namespace

mathml_fixup_context::mathml_fixup_context(CWordImportStatus* status, std::uint16_t column)
    : status_(status), column_(column) {
    Clear();
}

void mathml_fixup_context::Clear() {
    nodes_.clear();
    nodes_.emplace_back();
    open_ = kDocument;
    depth_ = 0;
    refused_ = false;
}

mathml_fixup_context::index mathml_fixup_context::Add(node::kind_t kind, std::string name, std::string value) {
    node made;
    made.kind = kind;
    made.name = std::move(name);
    made.value = std::move(value);
    nodes_.push_back(std::move(made));
    return static_cast<index>(nodes_.size() - 1);
}

void mathml_fixup_context::AppendChild(index parent, index child) {
    node& n = nodes_[child];
    n.parent = parent;
    n.previous = nodes_[parent].last;
    n.next = kNone;
    if (n.previous != kNone) {
        nodes_[n.previous].next = child;
    } else {
        nodes_[parent].first = child;
    }
    nodes_[parent].last = child;
}

void mathml_fixup_context::InsertBefore(index child, index reference) {
    node& n = nodes_[child];
    const index parent = nodes_[reference].parent;
    n.parent = parent;
    n.next = reference;
    n.previous = nodes_[reference].previous;
    if (n.previous != kNone) {
        nodes_[n.previous].next = child;
    } else {
        nodes_[parent].first = child;
    }
    nodes_[reference].previous = child;
}

void mathml_fixup_context::Remove(index child) {
    node& n = nodes_[child];
    if (n.parent == kNone) return;
    node& parent = nodes_[n.parent];
    if (n.previous != kNone) {
        nodes_[n.previous].next = n.next;
    } else {
        parent.first = n.next;
    }
    if (n.next != kNone) {
        nodes_[n.next].previous = n.previous;
    } else {
        parent.last = n.previous;
    }
    n.parent = n.previous = n.next = kNone;
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void mathml_fixup_context::StartElement(const std::string& name, const Attributes& attributes) {
    if (refused_) return;
    if (++depth_ > kCmlMaxXmlElementDepth) {
        refused_ = true;
        return;
    }
    const index element = Add(node::kElement, name, {});
    nodes_[element].attributes = attributes;
    AppendChild(open_, element);
    open_ = element;
}

void mathml_fixup_context::EndElement() {
    if (refused_ || open_ == kDocument) return;
    --depth_;
    open_ = nodes_[open_].parent;
}

void mathml_fixup_context::Characters(const std::string& text) {
    if (refused_ || text.empty()) return;
    const index last = nodes_[open_].last;
    if (last != kNone && nodes_[last].kind == node::kText) {
        nodes_[last].value += text;
        return;
    }
    AppendChild(open_, Add(node::kText, {}, text));
}

void mathml_fixup_context::Comment(const std::string& text) {
    if (!refused_) AppendChild(open_, Add(node::kComment, {}, text));
}

void mathml_fixup_context::ProcessingInstruction(const std::string& target, const std::string& data) {
    if (!refused_) AppendChild(open_, Add(node::kInstruction, target, data));
}

bool mathml_fixup_context::Parse(const std::string& mathml) {
    Clear();
    CMlXMLTree document;
    if (!document.CreateByXML(mathml)) {
        status_->set_code(CWordImportStatus::kXmlParse,
                          "the MathML made of an Office Math zone: " + word_xml_failure());
        return false;
    }
    // The document element is copied with what it holds, node by node, in document order.
    struct copier {
        mathml_fixup_context& tree;
        void Copy(const CMlXMLNode& from, index parent) {
            switch (from.GetNodeType()) {
                case CMlXMLNode::kElement: {
                    const index element = tree.Add(node::kElement, from.GetNodeName(), {});
                    tree.nodes_[element].attributes = CMlXMLElement(from).GetAttributeList();
                    tree.AppendChild(parent, element);
                    for (CMlXMLNode child = from.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling())
                        Copy(child, element);
                    break;
                }
                case CMlXMLNode::kText:
                    tree.AppendChild(parent, tree.Add(node::kText, {}, from.GetNodeValueAsIs()));
                    break;
                case CMlXMLNode::kCData:
                    tree.AppendChild(parent, tree.Add(node::kCData, {}, from.GetNodeValueAsIs()));
                    break;
                case CMlXMLNode::kComment:
                    tree.AppendChild(parent, tree.Add(node::kComment, {}, from.GetNodeValueAsIs()));
                    break;
                case CMlXMLNode::kProcessingInstruction:
                    tree.AppendChild(parent, tree.Add(node::kInstruction, from.GetNodeName(), from.GetNodeValueAsIs()));
                    break;
                default:
                    break;
            }
        }
    };
    const CMlXMLElement root = document.GetRootElement();
    if (root.IsNull()) return false;
    copier{*this}.Copy(root, kDocument);
    return true;
}

void mathml_fixup_context::ChangeText(const std::function<void(std::string&)>& change) {
    for (node& n : nodes_) {
        if (n.kind != node::kElement && n.kind != node::kInstruction) change(n.value);
        for (auto& attribute : n.attributes) change(attribute.second);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the tree as the repairs do

bool mathml_fixup_context::IsElement(index n, const char* local) const {
    return nodes_[n].kind == node::kElement && is_mathml_name(nodes_[n].name, local);
}

std::vector<mathml_fixup_context::index> mathml_fixup_context::ElementChildren(index n) const {
    std::vector<index> children;
    for (index child = nodes_[n].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind == node::kElement) children.push_back(child);
    }
    return children;
}

std::vector<mathml_fixup_context::index> mathml_fixup_context::Children(index n) const {
    std::vector<index> children;
    for (index child = nodes_[n].first; child != kNone; child = nodes_[child].next) children.push_back(child);
    return children;
}

// The text of an element's first child when that child is text; a text that opens with INVISIBLE TIMES reads as
// no text, as the MathML reader reads it.
bool mathml_fixup_context::FirstText(index element, std::string& text) const {
    const index first = nodes_[element].first;
    if (first == kNone || nodes_[first].kind != node::kText) return false;
    const std::string& value = nodes_[first].value;
    text = value.compare(0, 3, kInvisibleTimes) == 0 ? std::string() : value;
    return true;
}

bool mathml_fixup_context::HasFunctionName(index element) const {
    for (index child = nodes_[element].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind != node::kElement) continue;
        std::string text;
        if (IsElement(child, "mi") && FirstText(child, text) && is_function_name(text)) return true;
        if (HasFunctionName(child)) return true;
    }
    return false;
}

mathml_fixup_context::index mathml_fixup_context::NewRow(index like) {
    return Add(node::kElement, nodes_[like].name.compare(0, 4, "mml:") == 0 ? "mml:mrow" : "mrow", {});
}

// A new row, named as `like` is (with or without the prefix), holding parts[first] to parts[last - 1] in order,
// each taken from where it stood. The caller puts the row where the parts are to stand as one.
mathml_fixup_context::index mathml_fixup_context::GatherIntoRow(index like, const std::vector<index>& parts,
                                                                std::size_t first, std::size_t last) {
    const index row = NewRow(like);
    for (std::size_t i = first; i < last; ++i) {
        Remove(parts[i]);
        AppendChild(row, parts[i]);
    }
    return row;
}

// ---------------------------------------------------------------------------------------------------------------
// Repairs

void mathml_fixup_context::Repair() {
    FixupRows(kDocument);
    FixupSqrt(kDocument);
    FixupUnderOver(kDocument);
    FixupScripts(kDocument);
    FixupIdentifiers(kDocument);
}

// A function name written with a placeholder row and operator before it ("?" left by a lost argument) loses both.
// The children are taken from the last: what is removed is a child and the one after it, never one still to come.
void mathml_fixup_context::FixupRows(index element) {
    for (index child = nodes_[element].last; child != kNone;) {
        const index previous = nodes_[child].previous;
        if (nodes_[child].kind == node::kElement) {
            const index next = nodes_[child].next;
            std::string text;
            if (IsElement(child, "mrow") && next != kNone && IsElement(next, "mo") && nodes_[next].next != kNone &&
                FirstText(next, text) && text == "?" && HasFunctionName(child)) {
                Remove(child);
                Remove(next);
            } else {
                FixupRows(child);
            }
        }
        child = previous;
    }
}

// The repairs below change only what a child holds, never the list of children they walk.
void mathml_fixup_context::FixupSqrt(index element) {
    for (index child = nodes_[element].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind != node::kElement) continue;
        if (IsElement(child, "msqrt") && ElementChildren(child).size() >= 2) {
            const std::vector<index> inner = Children(child);
            AppendChild(child, GatherIntoRow(child, inner, 0, inner.size()));
            continue;
        }
        FixupSqrt(child);
    }
}

void mathml_fixup_context::FixupUnderOver(index element) {
    for (index child = nodes_[element].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind != node::kElement) continue;
        const bool over = IsElement(child, "mover");
        if (over || IsElement(child, "munder") || IsElement(child, "munderover")) {
            const std::vector<index> parts = ElementChildren(child);
            if (!IsElement(child, "munderover") && parts.size() > 2) {
                // The last part is a decoration (an accent or a bar over or under) when the tables know its
                // character: the parts before it are its base; otherwise all after the first are the script.
                std::string text;
                bool decoration = false;
                if (IsElement(parts.back(), "mo") && FirstText(parts.back(), text) &&
                    std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 126; })) {
                    const auto code = static_cast<int32_t>(first_character(text));
                    const int kind = over ? cml_over_kind_by_char(code, column_, kTableVersion)
                                          : cml_under_kind_by_char(code, column_, kTableVersion);
                    decoration = kind != -1;
                }
                if (decoration) {
                    InsertBefore(GatherIntoRow(child, parts, 0, parts.size() - 1), parts.back());
                } else {
                    AppendChild(child, GatherIntoRow(child, parts, 1, parts.size()));
                }
                continue;
            }
            if (IsElement(child, "munderover") && parts.size() > 3) {
                InsertBefore(GatherIntoRow(child, parts, 1, parts.size() - 1), parts.back());
                continue;
            }
        }
        FixupUnderOver(child);
    }
}

void mathml_fixup_context::FixupScripts(index element) {
    for (index child = nodes_[element].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind != node::kElement) continue;
        const bool one_script = IsElement(child, "msup") || IsElement(child, "msub");
        if (one_script || IsElement(child, "msubsup")) {
            const std::vector<index> parts = ElementChildren(child);
            if (one_script && parts.size() >= 3) {
                AppendChild(child, GatherIntoRow(child, parts, 1, parts.size()));
                continue;
            }
            if (!one_script && parts.size() >= 4) {
                InsertBefore(GatherIntoRow(child, parts, 1, parts.size() - 1), parts.back());
                continue;
            }
        }
        FixupScripts(child);
    }
}

// An identifier whose text the stylesheet left as "  &" and a name loses those three characters.
void mathml_fixup_context::FixupIdentifiers(index element) {
    for (index child = nodes_[element].first; child != kNone; child = nodes_[child].next) {
        if (nodes_[child].kind != node::kElement) continue;
        if (!IsElement(child, "mi")) {
            FixupIdentifiers(child);
            continue;
        }
        for (index inner = nodes_[child].first; inner != kNone; inner = nodes_[inner].next) {
            if (nodes_[inner].kind != node::kText) continue;
            const std::string& text = nodes_[inner].value;
            if (text.compare(0, 3, "  &") == 0) {
                const index rest = Add(node::kText, {}, text.substr(3));
                Remove(inner);
                AppendChild(child, rest);
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void mathml_fixup_context::Write(index n, std::string& out) const {
    const node& written = nodes_[n];
    switch (written.kind) {
        case node::kElement:
            out += '<';
            out += written.name;
            for (const auto& [name, value] : written.attributes) {
                out += ' ';
                out += name;
                out += "=\"";
                append_escaped(out, value, true);
                out += '"';
            }
            if (written.first == kNone) {
                out += "/>";
                break;
            }
            out += '>';
            for (index child = written.first; child != kNone; child = nodes_[child].next) Write(child, out);
            out += "</";
            out += written.name;
            out += '>';
            break;
        case node::kText:
            append_escaped(out, written.value, false);
            break;
        case node::kCData:
            append_cdata(out, written.value);
            break;
        case node::kComment:
            out += "<!--" + written.value + "-->";
            break;
        case node::kInstruction:
            out += "<?" + written.name + (written.value.empty() ? "" : " " + written.value) + "?>";
            break;
    }
}

bool mathml_fixup_context::Fixup(std::string& mathml) {
    if (refused_) return false;
    Repair();
    const std::vector<index> top = ElementChildren(kDocument);
    if (top.empty()) return false;
    mathml.clear();
    Write(top.front(), mathml);
    return true;
}

bool mathml_fixup_context::FixupEach(std::vector<std::string>& each) {
    if (refused_) return false;
    Repair();
    for (const index math : ElementChildren(kDocument)) {
        std::string text;
        Write(math, text);
        each.push_back(std::move(text));
    }
    return true;
}
