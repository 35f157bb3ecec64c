#include "convert/xml/ml_mathml_document.h"

#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"
#include "core/base/short_copy.h"
#include "core/base/utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int kMathMLParseErrorCode = 2;
const char kCtxWriteTooDeep[] = "CMlMathMLDocument::Write Elements nested too deeply";
const char kCtxWriteBadChar[] = "CMlMathMLDocument::Write Character not allowed in XML";

constexpr std::size_t kTypicalPoolBytes = 1024;
constexpr std::size_t kTypicalNodes = 64;

constexpr char kEscapedAmpersandText[] = "&amp;";
constexpr std::size_t kEscapedAmpersandSize = sizeof kEscapedAmpersandText - 1;

// Characters XML 1.0 allows (tested one 16-bit unit at a time, as the serialiser does: a character above U+FFFF
// is a pair of surrogates, which pass).
bool IsXmlChar(unsigned int cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    return cp != 0xFFFE && cp != 0xFFFF;
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that may need a reference, as a table: most bytes of a text need none, and are passed over at one
// look-up each.
using ByteSet = std::array<bool, std::numeric_limits<unsigned char>::max() + 1>;
constexpr ByteSet MakeByteSet(std::string_view bytes) {
    ByteSet set{};
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
    return set;
}
constexpr ByteSet kCharDataSpecial = MakeByteSet("&<>\r");
constexpr ByteSet kAttributeSpecial = MakeByteSet("&<\"\t\n\r");

// The kinds of a byte as a stored text's: printable ASCII that is escaped in a text or an attribute value, and
// everything but printable ASCII.
constexpr unsigned kEscaped = 1;
constexpr unsigned kUnprintable = 2;

// The kinds of a word's bytes, taken together; a byte outside printable ASCII makes it kUnprintable alone. A word
// has a byte below a value when subtracting the value from every byte borrows into a top bit that was clear, and a
// byte equal to one when the two words' exclusive or has a zero byte.
[[gnu::always_inline]] inline unsigned WordKinds(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    const auto has_zero = [](std::uint64_t w) { return (w - kOnes) & ~w & kTops; };
    // Below the space, or the delete character and above (its top bit, or one carried into it).
    if ((((word - kOnes * ' ') & ~word) | (word + kOnes) | word) & kTops) return kUnprintable;
    // '"' and '&' differ in one bit alone, as '<' and '>' do.
    return has_zero((word | kOnes * 0x04) ^ (kOnes * '&')) | has_zero((word | kOnes * 0x02) ^ (kOnes * '>')) ? kEscaped
                                                                                                             : 0;
}

// The kinds of the text's bytes, taken together, a word at a time: the last word and a short text's word are
// read overlapping, which repeats bytes and changes nothing.
[[gnu::always_inline]] inline unsigned KindsOf(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        unsigned kinds = 0;
        std::uint64_t word = 0;
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            std::memcpy(&word, data + at, 8);
            kinds |= WordKinds(word);
        }
        std::memcpy(&word, data + size - 8, 8);
        return kinds | WordKinds(word);
    }
    if (size >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, data, 4);
        std::memcpy(&tail, data + size - 4, 4);
        return WordKinds(head | std::uint64_t{tail} << 32);
    }
    // The rest of the word holds a letter, which is of no kind.
    std::uint64_t word = 0x6161616161616161u;
    if (size != 0) {
        word = (word & ~std::uint64_t{0xFFFFFF}) | static_cast<unsigned char>(data[0]) |
               std::uint64_t{static_cast<unsigned char>(data[size / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(data[size - 1])} << 16;
    }
    return WordKinds(word);
}

// The text with each character that `escape_of` names (a null for the rest) replaced by its reference; only the
// bytes of `special` are asked about.
template <class Out, class EscapeOf>
void AppendEscaped(Out& out, std::string_view text, const ByteSet& special, EscapeOf escape_of) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!special[static_cast<unsigned char>(text[i])]) continue;
        const char* escape = escape_of(text[i]);
        if (escape == nullptr) continue;
        out.Put(text.substr(from, i - from));
        out.Put(std::string_view(escape));
        from = i + 1;
    }
    out.Put(text.substr(from));
}

// Text content: the serialiser escapes "&", "<", ">" and a carriage return; raw keeps "&".
template <class Out>
void AppendCharData(Out& out, std::string_view text, bool raw) {
    AppendEscaped(out, text, kCharDataSpecial, [raw](char c) -> const char* {
        switch (c) {
            case '&':
                return raw ? nullptr : "&amp;";
            case '<':
                return "&lt;";
            case '>':
                return "&gt;";
            case '\r':
                return "&#xD;";
            default:
                return nullptr;
        }
    });
}

// An attribute value in double quotation marks: "&", "<", the quotation mark and the three blanks other than
// the space are escaped; raw keeps "&".
template <class Out>
void AppendAttributeValue(Out& out, std::string_view text, bool raw) {
    AppendEscaped(out, text, kAttributeSpecial, [raw](char c) -> const char* {
        switch (c) {
            case '&':
                return raw ? nullptr : "&amp;";
            case '<':
                return "&lt;";
            case '"':
                return "&quot;";
            case '\t':
                return "&#x9;";
            case '\n':
                return "&#xA;";
            case '\r':
                return "&#xD;";
            default:
                return nullptr;
        }
    });
}

// Markup written as it stands, except that in raw mode each "&amp;" (left to right) is a bare ampersand.
template <class Out>
void AppendMarkup(Out& out, std::string_view text, bool raw) {
    if (!raw) {
        out.Put(text);
        return;
    }
    std::size_t from = 0;
    for (std::size_t at = text.find(kEscapedAmpersandText); at != std::string_view::npos;
         at = text.find(kEscapedAmpersandText, from)) {
        out.Put(text.substr(from, at - from));
        out.Put('&');
        from = at + kEscapedAmpersandSize;
    }
    out.Put(text.substr(from));
}

// A block of blanks for the indentation, copied whole.
constexpr std::size_t kBlankBlock = 32;
constexpr std::array<char, kBlankBlock> MakeBlanks() {
    std::array<char, kBlankBlock> blanks{};
    for (char& c : blanks) c = ' ';
    return blanks;
}
constexpr std::array<char, kBlankBlock> kBlanks = MakeBlanks();

// The elements open while a document is written: room for a usual equation's depth in place, so that writing one
// allocates nothing, and on the heap beyond it. It points into itself, so it stays where it was made.
template <class T, std::size_t kInPlace>
class OpenStack {
public:
    OpenStack() = default;
    OpenStack(const OpenStack&) = delete;
    OpenStack& operator=(const OpenStack&) = delete;

    std::size_t size() const { return size_; }
    const T& back() const { return data_[size_ - 1]; }
    void pop_back() { --size_; }
    void push_back(const T& value) {
        if (size_ == room_) Grow();
        data_[size_++] = value;
    }

private:
    [[gnu::noinline]] void Grow() {
        auto larger = std::make_unique<T[]>(room_ * 2);
        std::copy(data_, data_ + size_, larger.get());
        heap_ = std::move(larger);
        data_ = heap_.get();
        room_ *= 2;
    }

    T in_place_[kInPlace];
    std::unique_ptr<T[]> heap_;
    T* data_ = in_place_;
    std::size_t size_ = 0;
    std::size_t room_ = kInPlace;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Handles

std::string CMlMathMLNode::GetNodeName() const {
    if (!document_) return {};
    const auto& node = document_->nodes_[index_];
    switch (node.kind) {
        case CMlMathMLDocument::Kind::kText:
            return "#text";
        case CMlMathMLDocument::Kind::kComment:
            return "#comment";
        default:
            return std::string(document_->View(node.text));
    }
}

int CMlMathMLNode::GetNodeType() const {
    if (!document_) return 0;
    switch (document_->nodes_[index_].kind) {
        case CMlMathMLDocument::Kind::kElement:
            return 1;
        case CMlMathMLDocument::Kind::kText:
            return 3;
        case CMlMathMLDocument::Kind::kEntityReference:
            return 5;
        default:
            return 8;
    }
}

std::string CMlMathMLNode::GetNodeValue() const {
    const int type = GetNodeType();
    if (type != 3 && type != 8) return {};
    return std::string(document_->View(document_->nodes_[index_].text));
}

CMlMathMLNode CMlMathMLNode::GetFirstChild() const {
    if (!document_ || document_->nodes_[index_].first_child == CMlMathMLDocument::kNone) return {};
    return CMlMathMLNode(document_, document_->nodes_[index_].first_child);
}

CMlMathMLNode CMlMathMLNode::GetNextSibling() const {
    if (!document_ || document_->nodes_[index_].next_sibling == CMlMathMLDocument::kNone) return {};
    return CMlMathMLNode(document_, document_->nodes_[index_].next_sibling);
}

std::vector<std::pair<std::string, std::string>> CMlMathMLElement::GetAttributes() const {
    std::vector<std::pair<std::string, std::string>> list;
    if (!document_) return list;
    for (std::uint32_t at = document_->nodes_[index_].first_attribute; at != CMlMathMLDocument::kNone;
         at = document_->attributes_[at].next) {
        const auto& attribute = document_->attributes_[at];
        list.emplace_back(document_->View(attribute.name), document_->View(attribute.value));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------------------------
// Building

// ---------------------------------------------------------------------------------------------------------------
// Buffers kept by the thread

struct CMlMathMLDocument::Spare {
    std::unique_ptr<char[]> pool;
    std::size_t pool_room = 0;
    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    // Room for the text written: its size is the room, and what one writing leaves in it is never read by the
    // next.
    std::string text;
};

CMlMathMLDocument::Spare& CMlMathMLDocument::ThreadSpare() {
    thread_local Spare spare;
    return spare;
}

std::size_t CMlMathMLDocument::KeptBytes() {
    const Spare& spare = ThreadSpare();
    return (spare.pool ? spare.pool_room + kPoolPad : 0) + spare.nodes.capacity() * sizeof(Node) +
           spare.attributes.capacity() * sizeof(Attribute) + spare.text.capacity();
}

std::size_t CMlMathMLDocument::BufferBytes() const {
    return (pool_ ? pool_room_ + kPoolPad : 0) + nodes_.capacity() * sizeof(Node) +
           attributes_.capacity() * sizeof(Attribute);
}

void CMlMathMLDocument::TakeSpare() {
    Spare& spare = ThreadSpare();
    if (pool_ || !spare.pool) return;
    pool_ = std::move(spare.pool);
    pool_room_ = std::exchange(spare.pool_room, 0);
    nodes_ = std::move(spare.nodes);
    attributes_ = std::move(spare.attributes);
    spare.nodes = {};
    spare.attributes = {};
}

void CMlMathMLDocument::GiveSpare() {
    Spare& spare = ThreadSpare();
    if (!pool_ || spare.pool || BufferBytes() > kKeptDocumentBytes) return;
    spare.pool = std::move(pool_);
    spare.pool_room = std::exchange(pool_room_, 0);
    spare.nodes = std::move(nodes_);
    spare.attributes = std::move(attributes_);
}

CMlMathMLDocument::~CMlMathMLDocument() { GiveSpare(); }

bool CMlMathMLDocument::CreateByRoot(const std::string& root_name) {
    TakeSpare();
    pool_size_ = 0;
    nodes_.clear();
    attributes_.clear();
    // Room for a typical equation, so that building one seldom moves the buffers.
    if (pool_room_ < kTypicalPoolBytes) GrowPool(kTypicalPoolBytes);
    nodes_.reserve(kTypicalNodes);
    attributes_.reserve(kTypicalNodes / 2);
    root_ = AddNode(Kind::kElement, root_name, false);
    return true;
}

CMlMathMLElement CMlMathMLDocument::GetRootElement() {
    if (root_ == kNone) return {};
    return CMlMathMLElement(this, root_);
}

void CMlMathMLDocument::SetElementPrefix(const std::string& prefix) { element_prefix_ = prefix + ":"; }

CMlMathMLNode CMlMathMLDocument::CreateEntityReference(std::string_view name) {
    return CMlMathMLNode(this, AddNode(Kind::kEntityReference, name, false));
}

CMlMathMLNode CMlMathMLDocument::CreateComment(std::string_view text) {
    return CMlMathMLNode(this, AddNode(Kind::kComment, text, false));
}

[[gnu::always_inline]] inline void CMlMathMLDocument::PoolPut(std::string_view part) {
    if (pool_room_ - pool_size_ < part.size()) {
        GrowPoolAndPut(part);
        return;
    }
    copy_short(pool_.get() + pool_size_, part.data(), part.size());
    pool_size_ += part.size();
}

[[gnu::always_inline]] inline CMlMathMLDocument::Form CMlMathMLDocument::Store(std::string_view given, Span& span) {
    // Most texts and every name are printable ASCII, which goes in as it stands; what their writing needs to know
    // is gathered on the way, byte by byte from a table.
    const unsigned kinds = KindsOf(given);
    if ((kinds & kUnprintable) != 0) return StoreUnusual(given, span);
    span.at = static_cast<std::uint32_t>(pool_size_);
    PoolPut(given);
    span.size = static_cast<std::uint32_t>(given.size());
    return {true, true, kinds == 0};
}

std::uint32_t CMlMathMLDocument::AddNode(Kind kind, std::string_view text, bool with_prefix) {
    Node& node = nodes_.emplace_back();
    node.kind = kind;
    if (kind == Kind::kElement) {
        // Names come from the program, never from input: they are taken as they stand. Only texts and comments
        // are checked when written. "<name></name>": both tags are ready to copy.
        const std::string_view prefix = with_prefix ? std::string_view(element_prefix_) : std::string_view();
        const std::size_t size = prefix.size() + text.size();
        PoolReserve(2 * size + 5);
        char* const start = pool_.get() + pool_size_;
        start[0] = '<';
        copy_short(start + 1, prefix.data(), prefix.size());
        copy_short(start + 1 + prefix.size(), text.data(), text.size());
        start[1 + size] = '>';
        start[2 + size] = '<';
        start[3 + size] = '/';
        // The pool's pad makes the name's first block readable, and the copy reads it before it writes.
        if (size <= kBlankBlock) {
            char block[kBlankBlock];
            std::memcpy(block, start + 1, kBlankBlock);
            std::memcpy(start + 4 + size, block, kBlankBlock);
        } else {
            std::memcpy(start + 4 + size, start + 1, size);
        }
        start[4 + 2 * size] = '>';
        node.text.at = static_cast<std::uint32_t>(pool_size_ + 1);
        node.text.size = static_cast<std::uint32_t>(size);
        pool_size_ += 2 * size + 5;
    } else if (kind == Kind::kEntityReference) {
        node.text.at = static_cast<std::uint32_t>(pool_size_);
        PoolPut(text);
        node.text.size = static_cast<std::uint32_t>(text.size());
    } else {
        node.form = Store(text, node.text);
    }
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

[[gnu::noinline]] CMlMathMLDocument::Form CMlMathMLDocument::StoreUnusual(std::string_view given, Span& span) {
    span.at = static_cast<std::uint32_t>(pool_size_);
    // The library's strings end at a NUL character.
    const std::string text(given.substr(0, given.find('\0')));
    const std::size_t end = text.size();
    Form form{true, false, false};
    std::size_t from = 0;
    for (std::size_t i = 0; i < end;) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 && !IsXmlChar(byte)) form.valid = false;
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = utf8_decode(text, i, cp);
        if (length != 0) {
            if (!IsXmlChar(cp)) form.valid = false;
            i += length;
            continue;
        }
        // Not UTF-8: the byte stands for the Latin-1 character of its value.
        std::string latin1;
        utf8_append(latin1, byte);
        PoolPut(std::string_view(text).substr(from, i - from));
        PoolPut(latin1);
        from = ++i;
    }
    PoolPut(std::string_view(text).substr(from));
    span.size = static_cast<std::uint32_t>(pool_size_ - span.at);
    return form;
}

void CMlMathMLDocument::GrowPool(std::size_t room) {
    auto grown = std::make_unique_for_overwrite<char[]>(room + kPoolPad);
    if (pool_size_ != 0) std::memcpy(grown.get(), pool_.get(), pool_size_);
    pool_ = std::move(grown);
    pool_room_ = room;
}

[[gnu::noinline]] void CMlMathMLDocument::GrowPoolAndPut(std::string_view part) {
    // The part may lie in the pool itself: the old room goes only after it is copied.
    const std::unique_ptr<char[]> old = std::move(pool_);
    pool_room_ = std::max(pool_room_ * 2, pool_size_ + part.size());
    pool_ = std::make_unique_for_overwrite<char[]>(pool_room_ + kPoolPad);
    if (pool_size_ != 0) std::memcpy(pool_.get(), old.get(), pool_size_);
    std::memcpy(pool_.get() + pool_size_, part.data(), part.size());
    pool_size_ += part.size();
}

void CMlMathMLDocument::Detach(std::uint32_t child) {
    const std::uint32_t parent = nodes_[child].parent;
    if (parent == kNone) return;
    Node& p = nodes_[parent];
    std::uint32_t previous = kNone;
    for (std::uint32_t at = p.first_child; at != child; at = nodes_[at].next_sibling) previous = at;
    if (previous == kNone)
        p.first_child = nodes_[child].next_sibling;
    else
        nodes_[previous].next_sibling = nodes_[child].next_sibling;
    if (p.last_child == child) p.last_child = previous;
    nodes_[child].parent = kNone;
    nodes_[child].next_sibling = kNone;
}

void CMlMathMLDocument::Append(std::uint32_t parent, std::uint32_t child) {
    if (nodes_[parent].kind != Kind::kElement || parent == child) return;
    // Only a node with children can hold the parent; the walk up is needed for those alone.
    if (nodes_[child].first_child != kNone) {
        for (std::uint32_t at = nodes_[parent].parent; at != kNone; at = nodes_[at].parent)
            if (at == child) return;
    }
    if (nodes_[child].parent != kNone) Detach(child);
    Node& p = nodes_[parent];
    if (p.last_child == kNone)
        p.first_child = child;
    else
        nodes_[p.last_child].next_sibling = child;
    p.last_child = child;
    nodes_[child].parent = parent;
}

void CMlMathMLDocument::SetAttribute(std::uint32_t element, std::string_view name, std::string_view value) {
    if (nodes_[element].kind != Kind::kElement) return;
    // Kept in the order of their names, as the library's attribute map keeps them.
    std::uint32_t previous = kNone;
    std::uint32_t at = nodes_[element].first_attribute;
    for (; at != kNone; previous = at, at = attributes_[at].next) {
        const int order = View(attributes_[at].name).compare(name);
        if (order == 0) {
            attributes_[at].form = Store(value, attributes_[at].value);
            PoolPut("\"");
            return;
        }
        if (order > 0) break;
    }
    Attribute attribute;
    // A name, as an element's: " name=\"" before the value and the mark after it. A printable value goes in
    // with its name in one step.
    const unsigned kinds = KindsOf(value);
    const bool printable = (kinds & kUnprintable) == 0;
    PoolReserve(name.size() + 4 + (printable ? value.size() : 0));
    char* const start = pool_.get() + pool_size_;
    start[0] = ' ';
    copy_short(start + 1, name.data(), name.size());
    start[1 + name.size()] = '=';
    start[2 + name.size()] = '"';
    attribute.name = {static_cast<std::uint32_t>(pool_size_ + 1), static_cast<std::uint32_t>(name.size())};
    pool_size_ += name.size() + 3;
    if (printable) {
        copy_short(start + 3 + name.size(), value.data(), value.size());
        start[3 + name.size() + value.size()] = '"';
        attribute.value = {static_cast<std::uint32_t>(pool_size_), static_cast<std::uint32_t>(value.size())};
        attribute.form = {true, true, kinds == 0};
        pool_size_ += value.size() + 1;
    } else {
        attribute.form = StoreUnusual(value, attribute.value);
        PoolPut("\"");
    }
    attribute.next = at;
    attributes_.push_back(attribute);
    const auto index = static_cast<std::uint32_t>(attributes_.size() - 1);
    if (previous == kNone)
        nodes_[element].first_attribute = index;
    else
        attributes_[previous].next = index;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

// The text being written. Its bytes go into room made ahead, a test and a store each, where the string's own
// appends cost a call apiece; the text is cut to what was written when it is finished. The sink keeps where it
// writes and where the room ends, so that a put reads neither the string's size nor its data.
class CMlMathMLDocument::Sink {
public:
    // Writes from the start of text, whose size is the room to write in; it grows to what is expected.
    Sink(std::string& text, std::size_t expected) : text_(text) {
        if (text_.size() < expected) text_.resize(expected);
        at_ = text_.data();
        end_ = at_ + text_.size();
    }

    // Every byte of the output passes here, a few at a time: the puts are inlined where they are called, and only
    // the rare growth is a call.
    [[gnu::always_inline]] void Put(char c) {
        if (at_ == end_) Grow(1);
        *at_++ = c;
    }
    [[gnu::always_inline]] void Put(std::string_view part) {
        if (Room() < part.size()) Grow(part.size());
        std::memcpy(at_, part.data(), part.size());
        at_ += part.size();
    }
    // A slice of the pool, which may be read a block past its end: a short one is copied as a whole block.
    [[gnu::always_inline]] void PutPooled(const char* from, std::size_t count) {
        if (count > kPoolPad) {
            Put(std::string_view(from, count));
            return;
        }
        if (Room() < kPoolPad) Grow(kPoolPad);
        std::memcpy(at_, from, kPoolPad);
        at_ += count;
    }
    [[gnu::always_inline]] void PutBlanks(std::size_t count) {
        if (count > kBlankBlock) {
            if (Room() < count) Grow(count);
            std::memset(at_, ' ', count);
        } else {
            if (Room() < kBlankBlock) Grow(kBlankBlock);
            std::memcpy(at_, kBlanks.data(), kBlankBlock);
        }
        at_ += count;
    }
    void Finish() { text_.resize(Used()); }
    std::string_view Written() const { return std::string_view(text_.data(), Used()); }

private:
    std::size_t Room() const { return static_cast<std::size_t>(end_ - at_); }
    std::size_t Used() const { return static_cast<std::size_t>(at_ - text_.data()); }
    [[gnu::noinline]] void Grow(std::size_t needed) {
        const std::size_t used = Used();
        text_.resize(std::max(text_.size() * 2, used + needed));
        at_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string& text_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// The serialiser's pretty printing, state for state: a newline and indentation before each element, before a
// comment beside elements, and before an end tag whose element took more than one line; a whitespace text with
// a line feed stands in for the next newline and takes its own spaces off the next indentation; the children
// of the document element stand a blank line apart.
//
// A margin of some levels can be left out of every indentation, for the MathML writer's text, which stands at
// the left rather than one level in. That equals taking the margin off the lines afterwards only while every
// line is the writer's own, begun by a newline and indented in full; a line feed of a text, comment or name, or a
// blank text standing in for a newline, makes the writing irregular, and the caller writes it again with the
// margin in place.
class CMlMathMLDocument::Writer {
public:
    Writer(bool pretty, int margin, Sink& out) : pretty_(pretty), margin_(margin), out_(out) {}

    [[gnu::always_inline]] void NewLine() {
        if (!pretty_) return;
        ++line_;
        out_.Put('\n');
    }

    [[gnu::always_inline]] void Indent(int level) {
        if (!pretty_) return;
        if (last_blank_ != 0) {
            const int taken = static_cast<int>(last_blank_ / 2);
            last_blank_ = 0;
            level = taken < level ? level - taken : 0;
        }
        out_.PutBlanks(static_cast<std::size_t>(level > margin_ ? level - margin_ : 0) * 2);
    }

    // Before a start tag; skip_lead leaves out the newlines and indentation of the first element written.
    [[gnu::always_inline]] void BeforeElement(int level, bool skip_lead) {
        if (skip_lead) return;
        if (!line_feed_in_text_) {
            if (level == 1) NewLine();
            NewLine();
        } else {
            line_feed_in_text_ = false;
        }
        Indent(level);
    }

    [[gnu::always_inline]] void BeforeEndTag(int level, int start_line) {
        if (start_line == line_) return;
        if (!line_feed_in_text_)
            NewLine();
        else
            line_feed_in_text_ = false;
        if (level == 0) NewLine();
        Indent(level);
    }

    // A printable text holds no line feed and is blank only with spaces: it changes nothing but to end what an
    // earlier text began.
    void Text(std::string_view text, bool printable) {
        if (!pretty_) return;
        line_feed_in_text_ = false;
        last_blank_ = 0;
        if (printable) return;
        bool blank = true;
        for (const char c : text) {
            if (c == '\n' || c == '\r') irregular_ = true;
            if (!IsXmlBlank(c)) blank = false;
        }
        if (!blank) return;
        std::size_t at = text.rfind('\n');
        if (at == std::string_view::npos) at = text.rfind('\r');
        if (at != std::string_view::npos) {
            line_feed_in_text_ = true;
            last_blank_ = static_cast<unsigned int>(text.size() - at);
        }
    }

    // A comment's text or a reference's name, written as it stands.
    void Markup(std::string_view text) {
        if (pretty_ && text.find('\n') != std::string_view::npos) irregular_ = true;
    }

    void BeforeComment(int level, bool beside_elements) {
        if (!beside_elements && level != 0) return;
        if (level == 1) NewLine();
        NewLine();
        Indent(level);
    }

    int Line() const { return line_; }
    bool Irregular() const { return irregular_; }

private:
    const bool pretty_;
    const int margin_;
    Sink& out_;
    bool irregular_ = false;
    int line_ = 0;
    bool line_feed_in_text_ = false;
    unsigned int last_blank_ = 0;
};

bool CMlMathMLDocument::Write(std::uint32_t top, int level, bool skip_lead, std::uint32_t raw_end, bool raw,
                              bool pretty, int margin, Sink& out, bool& irregular) const {
    // The XML layer writes nothing whose elements nest deeper than it reads, counting from the document element.
    int depth_above = 0;
    for (std::uint32_t at = nodes_[top].parent; at != kNone; at = nodes_[at].parent) ++depth_above;
    Writer writer(pretty, margin, out);
    struct Open {
        std::uint32_t node;
        int start_line;
    };
    constexpr std::size_t kUsualDepth = 32;
    OpenStack<Open, kUsualDepth> open;
    std::uint32_t node = top;
    // Depth first without recursion: visit node, then its first child, else its next sibling, else the next
    // sibling of the nearest open element, closing elements on the way up.
    while (true) {
        const Node& n = nodes_[node];
        const int node_level = level + static_cast<int>(open.size());
        if (n.kind == Kind::kElement) {
            if (node == raw_end) raw = false;
            if (depth_above + static_cast<int>(open.size()) + 1 > kCmlMaxXmlElementDepth) {
                cml_report_error(kMathMLParseErrorCode, kCtxWriteTooDeep);
                return false;
            }
            writer.BeforeElement(node_level, skip_lead && node == top);
            const int start_line = writer.Line();
            const char* const tag = pool_.get() + n.text.at - 1;
            if (n.first_child != kNone && n.first_attribute == kNone) {
                // "<name>", as stored.
                out.PutPooled(tag, n.text.size + 2);
                open.push_back({node, start_line});
                node = n.first_child;
                continue;
            }
            out.PutPooled(tag, n.text.size + 1);
            for (std::uint32_t a = n.first_attribute; a != kNone; a = attributes_[a].next) {
                const Attribute& attribute = attributes_[a];
                if (!attribute.form.valid) {
                    cml_report_error(kMathMLParseErrorCode, kCtxWriteBadChar);
                    return false;
                }
                // " name=\"", and the value with its closing mark after it when it needs no escaping; the whole
                // when the value was stored with its name.
                const char* const lead = pool_.get() + attribute.name.at - 1;
                if (attribute.form.plain && attribute.value.at == attribute.name.at + attribute.name.size + 2) {
                    out.PutPooled(lead, attribute.name.size + attribute.value.size + 4);
                    continue;
                }
                out.PutPooled(lead, attribute.name.size + 3);
                if (attribute.form.plain) {
                    out.PutPooled(pool_.get() + attribute.value.at, attribute.value.size + 1);
                } else {
                    AppendAttributeValue(out, View(attribute.value), raw);
                    out.Put('"');
                }
            }
            if (n.first_child != kNone) {
                out.Put('>');
                open.push_back({node, start_line});
                node = n.first_child;
                continue;
            }
            out.Put("/>");
        } else {
            if (!n.form.valid) {
                cml_report_error(kMathMLParseErrorCode, kCtxWriteBadChar);
                return false;
            }
            const std::string_view text = View(n.text);
            switch (n.kind) {
                case Kind::kText:
                    writer.Text(text, n.form.printable);
                    if (n.form.plain)
                        out.PutPooled(text.data(), text.size());
                    else
                        AppendCharData(out, text, raw);
                    break;
                case Kind::kComment: {
                    bool beside_elements = false;
                    if (n.parent != kNone) {
                        for (std::uint32_t at = nodes_[n.parent].first_child; at != kNone && !beside_elements;
                             at = nodes_[at].next_sibling)
                            beside_elements = nodes_[at].kind == Kind::kElement;
                    }
                    writer.BeforeComment(node_level, beside_elements);
                    writer.Markup(text);
                    out.Put("<!--");
                    AppendMarkup(out, text, raw);
                    out.Put("-->");
                    break;
                }
                default:
                    writer.Markup(text);
                    // "&amp;" turned back is the bare ampersand; no other name holds one.
                    if (raw && text == "amp") {
                        out.Put('&');
                    } else {
                        out.Put('&');
                        out.Put(text);
                        out.Put(';');
                    }
                    break;
            }
        }
        // On to the next node: a sibling, or up through the elements this one ends.
        if (node == top) {
            irregular = writer.Irregular();
            return true;
        }
        while (nodes_[node].next_sibling == kNone) {
            const Open closing = open.back();
            open.pop_back();
            const int closing_level = level + static_cast<int>(open.size());
            writer.BeforeEndTag(closing_level, closing.start_line);
            // "</name>", as stored after the start tag.
            const Span name = nodes_[closing.node].text;
            out.PutPooled(pool_.get() + name.at + name.size + 1, name.size + 3);
            if (closing.node == top) {
                irregular = writer.Irregular();
                return true;
            }
            node = closing.node;
        }
        node = nodes_[node].next_sibling;
    }
}

std::string CMlMathMLDocument::GetXML(bool pretty) {
    if (root_ == kNone) {
        cml_report_error(kMathMLParseErrorCode, "CMlMathMLDocument::GetXML");
        return {};
    }
    std::string out;
    Sink sink(out, ExpectedSize());
    bool irregular = false;
    if (!Write(root_, 0, false, kNone, false, pretty, 0, sink, irregular)) return {};
    sink.Finish();
    return out;
}

bool CMlMathMLDocument::WriteMathElement(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty,
                                         std::string& out) {
    return WriteMath(element, raw_end, pretty, false, out);
}

bool CMlMathMLDocument::WriteMathText(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty,
                                      std::string& out) {
    return WriteMath(element, raw_end, pretty, true, out);
}

bool CMlMathMLDocument::WriteMath(const CMlMathMLElement& element, const CMlMathMLNode& raw_end, bool pretty,
                                  bool at_left, std::string& out) {
    if (element.document_ != this) return false;
    const std::uint32_t end = raw_end.document_ == this ? raw_end.index_ : kNone;
    // The element stands one level below the document element.
    constexpr int kMathLevel = 1;
    // The text is written in the thread's room and copied out, into room the caller's string mostly has.
    std::string& room = ThreadSpare().text;
    const auto write = [&] {
        Sink sink(room, ExpectedSize());
        bool irregular = false;
        if (!Write(element.index_, kMathLevel, true, end, true, pretty, at_left ? kMathLevel : 0, sink, irregular))
            return false;
        if (!at_left || !irregular) {
            out.assign(sink.Written());
            return true;
        }
        // Lines of the texts' own: written in full, the margin is taken off line by line.
        Sink again(room, ExpectedSize());
        if (!Write(element.index_, kMathLevel, true, end, true, pretty, 0, again, irregular)) return false;
        std::string text(again.Written());
        RemoveOuterMargin(text);
        out = std::move(text);
        return true;
    };
    const bool written = write();
    if (room.capacity() > kKeptTextBytes) std::string().swap(room);
    return written;
}

void CMlMathMLDocument::RemoveOuterMargin(std::string& math) {
    const std::size_t last_line = math.rfind('\n');
    if (last_line == std::string::npos) return;
    const std::size_t margin = math.find_first_not_of(' ', last_line + 1) - (last_line + 1);
    if (margin == 0) return;
    char* const data = math.data();
    const std::size_t size = math.size();
    std::size_t from = 0;
    std::size_t to = 0;
    while (true) {
        const void* line_end = std::memchr(data + from, '\n', size - from);
        const std::size_t end = line_end ? static_cast<const char*>(line_end) - data + 1 : size;
        std::memmove(data + to, data + from, end - from);
        to += end - from;
        from = end;
        if (line_end == nullptr) break;
        // Only a line that starts with a tag is the serialiser's: a text's own lines (an annotation's) stay as
        // they were given, and a "<" in a text is always escaped.
        std::size_t first = from;
        while (first < size && data[first] == ' ') ++first;
        if (first < size && first - from >= margin && data[first] == '<') from += margin;
    }
    math.resize(to);
}
