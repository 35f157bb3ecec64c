#pragma once
// The element interface. A node is data only; what it does (measure itself, write and read its
// QVF text, paint itself, pass a size level to its children, give its spacing class to its
// neighbours) is supplied by one stateless element object per node kind, and for templates and
// stretchy symbols per code. The dispatchers of the core (QVF writer and reader, layout, painter)
// choose the object from the node and call it with the node as an argument.
//
// The element classes live above the core (layout/), so the core cannot name them. It keeps three
// tables of element pointers instead, which the element library fills by an explicit call
// (qv_startup(), made once by the entry point of every program, test, benchmark and fuzz
// main) rather than from static initialisers: the order in which static objects of different
// units are initialised is unspecified, and a registration from one that runs after the first
// equation is read would go unnoticed. Until an object is registered, its kind or code has no
// behaviour: the reader refuses its text as malformed (failure 2) and the writer writes nothing
// for it.

#include <cstdint>

#include "core/base/myclassarray.h"
#include "core/base/mystring.h"
#include "core/tables/ceqn_vocabulary.h"

class ceq;
class ceqn;
class ceqn_import_mgr;
class glyph_painter;
namespace qv::platform {
class draw_context;
}

// How the painter treats a node that a node holds besides its children (an extra child).
enum class ceq_extra_role {
    painted,           // drawn as the painter draws a child (a matrix's rule lines)
    painted_by_owner,  // drawn by its node's own painting (a character's accents)
    unpainted,         // measured but never drawn (a phantom's content)
};

// Hands each extra child, with its role, to a callable it refers to (it does not own it).
class ceq_extra_visitor {
public:
    template <typename Fn>
    explicit ceq_extra_visitor(Fn& fn) : target_(const_cast<void*>(static_cast<const void*>(&fn))), call_(&call<Fn>) {}
    void operator()(ceq* child, ceq_extra_role role) const { call_(target_, child, role); }

private:
    template <typename Fn>
    static void call(void* fn, ceq* child, ceq_extra_role role) {
        (*static_cast<Fn*>(fn))(child, role);
    }

    void* target_;
    void (*call_)(void*, ceq*, ceq_extra_role);
};

// What is particular to a template where it meets its neighbours in a row, beyond its spacing
// classes and its scripts: the row spacing asks it instead of testing codes.
struct ceqn_row_gap_traits {
    bool prime_after = false;     // an accent after its content (a prime): what follows keeps "Prime After gap"
    bool plain_frame = false;     // framed by plain lines, which meet another such frame with no gap
    bool curved_closing = false;  // closes with a curved fence: scripts after it keep the curved gaps
};

// Which of the editor's template commands act on a template: a command takes the nearest template
// around the caret that answers yes, instead of keeping lists of codes.
struct ceqn_template_roles {
    bool fence = false;           // a fence with delimiters or a bar: the fence alignment
    bool script = false;          // a script box: the script alignment
    bool aligned_parts = false;   // parts that the template alignment places (fraction-like)
    bool large_operator = false;  // an integral or an operator box: the large-operator alignment
    bool integral = false;        // an integral box
};

// What a node is to the editor's caret and selection, which ask it instead of testing kinds: where
// the caret stands, what a selection runs along, what holds its children as its own parts.
struct ceqn_edit_traits {
    bool row = false;    // a box: a row of nodes the caret stands between (each line of a multi-line box too)
    bool lines = false;  // a multi-line box: its children are its lines, each a box
    bool cells = false;  // a matrix's column: its children are its cells, each a box
    bool slots = false;  // a template: its children are its own boxes and symbols, not a row
    bool text = false;   // a character: text the user types; its children are its embellishments
    bool grid = false;   // a matrix: its columns of cells
};

// Every operation that takes a node does nothing (answering 0 or null) for a null node. The
// bodies given here are the shared trivial ones that a class keeps when it has nothing to do in
// that slot; each element class overrides what its own behaviour needs.
class ceqn_element {
public:
    constexpr ceqn_element() = default;
    ceqn_element(const ceqn_element&) = delete;
    ceqn_element& operator=(const ceqn_element&) = delete;
    virtual ~ceqn_element() = default;

    // Spacing classes of the element's left and right side (0, ordinary, by default).
    virtual int left_spacing_class() const;
    virtual int right_spacing_class() const;
    // The box that takes the caret right after the element was inserted (none by default).
    virtual ceq* entry_box(ceq* node) const;
    // Measures the node and sets its box, extent and baseline (nothing by default: a stretchy
    // symbol, for one, is sized by the template that holds it). The answer is not used.
    virtual int layout(ceqn* eqn, ceq* node) const;
    // Passes a size level into the node's subtree (nothing by default).
    virtual int set_size_level(ceq* node, int level) const;
    // Templates and stretchy symbols: builds the node from the parameter list of a "\T" or "\V"
    // item (element 0 is the code) and reads what follows. Null by default.
    virtual ceq* read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const;
    // Reads an item whose keyword the reader has already taken. Null by default.
    virtual ceq* read_element(ceqn_import_mgr* reader, int level) const;
    // Appends the node's QVF text and answers the node at which writing goes on.
    virtual ceq* write(ceqn* eqn, mystring* out, ceq* node) const = 0;
    // Paints the node's own marks at its absolute position (nothing by default).
    virtual void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const;
    // Characters only: reads a run of characters of one class. Null by default.
    virtual ceq* read_char(ceqn_import_mgr* reader, int char_class, int level) const;
    // Writes the node as the node writer sees it, with the node at which a selection ends (null
    // for none): an element that writes a run of siblings as one item (characters) stops after
    // `stop`. By default the same as write.
    virtual ceq* write_run(ceqn* eqn, mystring* out, ceq* node, ceq* stop) const;

    // Questions about what is particular to a construct, asked by those who walk or paint trees
    // (ceq_walk.h, the painter, the spacing between neighbours) instead of testing kinds.
    // The nodes the node holds besides its children, each with its role (none by default).
    virtual void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const;
    // The node whose side stands at the node's left (right) edge and so meets the neighbour on
    // that side: the node itself by default. A template that shows its first box's content at an
    // edge answers the first (last) visible element of that content, or null when it shows none.
    virtual const ceq* edge_element(const ceq* node, bool right_edge) const;
    // How the node meets its row neighbours (nothing particular by default).
    virtual ceqn_row_gap_traits row_gap_traits(const ceq* node) const;
    // Which of the editor's template commands act on the element (none by default).
    virtual ceqn_template_roles template_roles() const;
    // What the node is to the editor's caret and selection (nothing particular by default).
    virtual ceqn_edit_traits edit_traits() const;
    // Paints what lies under a node's children (a background) before the painter draws them, and
    // what lies over them afterwards. Nothing by default; called only for a node with children.
    virtual void draw_under_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const;
    virtual void draw_over_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const;
};

// Reads a brace group of elements into a new box (the box element's reader); templates and the
// reader's own accent routine read their boxes through it.
using ceqn_box_reader = ceq* (*)(ceqn_import_mgr* reader, std::int32_t subkind, int level);

// Registration (layout fills these; a later registration replaces an earlier one).
void ceqn_register_kind_element(int kind, const ceqn_element* element);
void ceqn_register_template_element(int code, const ceqn_element* element);
void ceqn_register_variable_element(int code, const ceqn_element* element);
void ceqn_register_box_reader(ceqn_box_reader reader);
// Forgets every registration (tests).
void ceqn_clear_element_registry();

// The object of a node kind other than template (4) and stretchy symbol (7); null for those two,
// for kinds outside 1-21 and for kinds nothing registered.
const ceqn_element* ceqn_element_for_kind(int kind);
// The object of template code 0-63 / stretchy code 0-62; null outside the tables (the reader
// refuses such codes before it looks up) and when nothing is registered.
const ceqn_element* template_element_for_code(int code);
const ceqn_element* variable_element_for_code(int code);
// The object of a node by its kind, and by its code for templates and stretchy symbols.
const ceqn_element* ceqn_element_for_node(const ceq* node);
// The edit traits of a node's element; none for a null node and for one without an element.
ceqn_edit_traits ceqn_edit_traits_of(const ceq* node);
// A node that its parent holds as one of its own parts (a template's box or symbol, a character's
// embellishment) rather than in a row.
bool ceqn_is_part_of_parent(const ceq* node);
ceqn_box_reader ceqn_registered_box_reader();
