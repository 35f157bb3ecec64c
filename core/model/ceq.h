#pragma once
// The equation node. A node is a plain record; what it does is supplied by the stateless element
// object of its kind (and, for templates and stretchy symbols, its code). Nodes come from pools of
// blocks of their size and are linked into a tree owned by their equation.

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/base/mychar.h"
#include "core/base/myobj.h"
#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq_info.h"

enum ceq_kind : std::int32_t {
    ceq_kind_box = 1,
    ceq_kind_multibox = 2,
    ceq_kind_rowbox = 3,
    ceq_kind_template = 4,
    ceq_kind_char = 5,
    ceq_kind_accent = 6,
    ceq_kind_stretchy = 7,
    ceq_kind_largeop = 8,
    ceq_kind_widesymbol = 9,
    ceq_kind_integral = 10,
    ceq_kind_mathstrut = 11,
    ceq_kind_vphantom = 12,
    ceq_kind_hphantom = 13,
    ceq_kind_align = 14,
    ceq_kind_tab = 15,
    ceq_kind_space = 16,
    ceq_kind_hfill = 17,
    ceq_kind_mathstrut_ascent = 18,
    ceq_kind_mathstrut_descent = 19,
    ceq_kind_mathstrut_h = 20,
    ceq_kind_linespace = 21,
};
inline constexpr std::int32_t ceq_kind_first = ceq_kind_box;
inline constexpr std::int32_t ceq_kind_last = ceq_kind_linespace;

// Flag bits of ceq::flags.
// Marks of the Plain TeX reader and writer, read by nothing else.
inline constexpr std::uint32_t CEQ_TEX_SUBTREE = 0x1;
inline constexpr std::uint32_t CEQ_TEX_MULTILINE = 0x80;
inline constexpr std::uint32_t CEQ_TEX_TEMPLATE_A = 0x100;
inline constexpr std::uint32_t CEQ_TEX_TEMPLATE_B = 0x200;
inline constexpr std::uint32_t CEQ_TEX_OPERATOR_BOX = 0x400;
// Attributes set explicitly (written to QVF text, left alone by automatic styling).
inline constexpr std::uint32_t CEQ_HAS_SIZE = 0x2;
inline constexpr std::uint32_t CEQ_HAS_STYLE = 0x4;
inline constexpr std::uint32_t CEQ_HAS_CLASS = 0x8;
inline constexpr std::uint32_t CEQ_HAS_FONT = 0x10;
inline constexpr std::uint32_t CEQ_HAS_POINTSIZE = 0x20;
inline constexpr std::uint32_t CEQ_HAS_FACE = 0x40;
inline constexpr std::uint32_t CEQ_HAS_COLOR = 0x800;
// Layout state.
inline constexpr std::uint32_t CEQ_FRESH = 0x1000;
inline constexpr std::uint32_t CEQ_LAID_OUT = 0x2000;
inline constexpr std::uint32_t CEQ_NEEDS_LAYOUT = 0x4000;
// One more explicit-attribute bit, cleared by reset_layout.
inline constexpr std::uint32_t CEQ_HAS_EXTRA = 0x10000;
// A two-bit value carried in a box's attribute list.
inline constexpr std::uint32_t CEQ_BOX_RULE = 0xC0000;
inline constexpr int CEQ_BOX_RULE_SHIFT = 18;
inline constexpr std::uint32_t CEQ_UNDERLINE = 0x100000;
inline constexpr std::uint32_t CEQ_UNDERLINE_FULL = 0x200000;
inline constexpr std::uint32_t CEQ_HAS_BACKCOLOR = 0x400000;

inline constexpr std::uint32_t CEQ_EXPLICIT_MASK = 0x1007E;
inline constexpr std::uint32_t CEQ_NEW_FLAGS = CEQ_FRESH | CEQ_NEEDS_LAYOUT;
// What reset_layout keeps: everything but the explicit bits and CEQ_LAID_OUT (bit 0x8000 is free).
inline constexpr std::uint32_t CEQ_RESET_KEEP_MASK = 0xFFFE5F81;

// A style with this bit (the fixed fonts 33-37) survives reset_layout.
inline constexpr std::int32_t ceq_style_fixed_bit = 0x20;

// Size levels of integral signs.
inline constexpr std::int32_t ceq_level_symbol = 3;
inline constexpr std::int32_t ceq_level_sub_symbol = 4;
inline constexpr std::int32_t ceq_level_integral_symbol = 8;
inline constexpr std::int32_t ceq_level_integral_sub_symbol = 9;

class ceq : public myhash {
public:
    ceq(std::int32_t kind_, std::int32_t subkind_, std::int32_t code_);
    ceq(const ceq&) = delete;
    ceq& operator=(const ceq&) = delete;
    // Frees the record (whatever it points to must have been freed before).
    ~ceq() override;
    // Nodes are made by the hundred thousand: they come from the pools of core/base/myblock_pool.h.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* node, std::size_t size);
    static void operator delete(void* node, const std::nothrow_t&) noexcept;

    // True for "ceq" and "myobj".
    bool is_kind_of(const char* class_name) const override;
    // True for any node: tables keyed by nodes match through the stored hash, the id.
    bool equals(const myobj* other) const override;
    std::int32_t hash() const override { return id; }

    // Back to the state of a fresh node (see the flag constants); a node in a fixed-font style
    // keeps its style and its cell's font name and face.
    void reset_layout(std::int32_t new_size_level);
    void set_flag(std::uint32_t bits, bool on);
    bool has_flag(std::uint32_t bits) const { return (flags & bits) != 0; }
    // Says that the node changed in a way its look may show (its content, its style, its place among
    // its neighbours): whoever keeps something made from it, a painter's pixels, makes it again.
    // Layout and editing call it; changed_at orders the changes.
    void mark_changed();
    // The size level as layout, drawing and writing read it: an integral sign at the symbol
    // levels 3 and 4 answers the integral-symbol levels 8 and 9.
    std::int32_t size_index() const;

    // What every pass over a row reads of each node (its links, its kind and record, when it last
    // changed, its boxes, its flags) lies in the node's first 128 bytes (two or three cache lines:
    // the pool aligns a node to 16 bytes only): a row is walked node by node several times an edit
    // (layout, painting), and each line a node spreads over is one more wait.
    std::int32_t id = 0;
    std::int32_t kind = 0;
    ceq* next = nullptr;
    ceq* first_child = nullptr;
    ceq* parent = nullptr;
    // When the node last changed (mark_changed), on a clock that counts up over the whole process.
    std::uint64_t changed_at = 0;
    ceq_info* info = nullptr;
    myrect box;
    myrect extent;
    mypoint nudge;
    std::int32_t baseline = 0;
    std::uint32_t flags = CEQ_NEW_FLAGS;
    ceq* previous = nullptr;
    std::int32_t subkind = 0;
    std::int32_t style = 0;
    std::int32_t size_level = 0;
    std::int32_t spacing_class = 0;
    std::int32_t color = 0;
    std::int32_t back_color = 0;
    std::int32_t code = 0;
    float param = 0.0f;
    std::uint8_t visited = 0;
    // Font name, face bits, point size, metrics, character code and glyph box of the node's text.
    mychar cell;
    ceq* next_accent = nullptr;

private:
    void init_fields();
};

// A new node.
ceq* ceq_new(std::int32_t kind, std::int32_t subkind, std::int32_t code);

// Bounds the nodes made while it is in force. The QVF reader holds one for each read, so that text
// asking for more nodes than an equation may hold fails with fail_out_of_memory, as a read that ran
// out of memory would, long before memory does run out. Budgets nest; the innermost one counts.
class ceq_node_budget {
public:
    explicit ceq_node_budget(std::uint32_t limit);
    ~ceq_node_budget();
    ceq_node_budget(const ceq_node_budget&) = delete;
    ceq_node_budget& operator=(const ceq_node_budget&) = delete;

    // Counts one more node; fail_out_of_memory when the limit is reached.
    void charge();
    std::uint32_t made() const { return made_; }

private:
    ceq_node_budget* outer_;
    std::uint32_t limit_;
    std::uint32_t made_ = 0;
};

// The next id a node will get (ids count up from 0 over the whole process).
std::int32_t ceq_next_id();

// The node's record, null for a null node.
ceq_info* ceq_info_of(const ceq* node);

// A character's record (a character node carries one, or none), null for any other node; asked of
// every node many walks pass, so it is not looked up by a checked cast.
inline cinfo_char* ceq_char_info(const ceq* node) {
    return node != nullptr && node->kind == ceq_kind_char ? static_cast<cinfo_char*>(node->info) : nullptr;
}
// Whether a node is a character with accents.
inline bool ceq_has_accents(const ceq* node) {
    const cinfo_char* info = ceq_char_info(node);
    return info != nullptr && info->accents != nullptr;
}
// The character record of any node that carries one (a character's is a character's).
inline cinfo_char* ceq_char_record(const ceq* node) {
    if (node == nullptr) return nullptr;
    return node->kind == ceq_kind_char ? static_cast<cinfo_char*>(node->info) : dynamic_cast<cinfo_char*>(node->info);
}
