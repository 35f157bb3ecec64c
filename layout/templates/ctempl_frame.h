#pragma once
// What every template class shares besides its layout: the node with its alignment record and
// where the record's defaults come from, the "\T" item's parameters after the code (by the code's
// shape) and its brace group of children, the size level a template passes to its children (by the
// code's size form), and the fetching of a template's children. The "\T" prefix and the attribute
// list are the QVF writer's and reader's; the class continues from the parameter list.

#include <cstdint>
#include <span>

#include "core/base/myclassarray.h"
#include "core/base/mystring.h"
#include "core/model/ceq.h"
#include "core/tables/ceqn_vocabulary.h"

class ceqn;
class ceqn_import_mgr;

// The first n children (1-4) of a template, first child first, into the out-pointers. False, with
// the out-pointers untouched, for a null node, an n outside 1-4, a missing out-pointer or fewer than
// n children: a layout that gets false stops at once.
bool get_template_boxes(ceq* node, int n, ceq** first, ceq** second = nullptr, ceq** third = nullptr,
                        ceq** fourth = nullptr);

// --- The alignment record and its defaults ---------------------------------------------------------

// The fence alignment mode new fences take: the setting "valign" (default 2), read at every call.
std::int32_t ctempl_default_fence_mode();
// The position new operator boxes and integrals take: the setting "lopalign" (default 0), read at
// every call.
std::int32_t ctempl_default_limit_position();
// The script-box alignment (mode and value) of a script template inserted at a typing size level:
// the settings "sbalign1"/"sbalign1val" at levels 1, 4 and 9, "sbalign2"/"sbalign2val" at 2 and 10,
// else "sbalign"/"sbalignval" (all default 0), read at every call.
struct ctempl_script_alignment {
    std::int32_t mode = 0;
    std::int32_t value = 0;
};
ctempl_script_alignment ctempl_default_script_alignment(int typing_size_level);

// A new alignment record with the defaults the code takes when a node is made (the program's
// template alignment, "valign" or "lopalign"; script templates take theirs at insertion, so their
// record starts at zero like every other field).
cinfo_align* ctempl_new_align_record(std::int32_t code);
// A new template node of the code (kind 4, code 0) at size level 0, with a new alignment record
// as ctempl_new_align_record makes it when with_record is true. No children.
ceq* ctempl_new_node(std::int32_t code, bool with_record = true);

// --- The "\T" item -----------------------------------------------------------------------------------

// The alignment record of a template, null when it has none.
cinfo_align* ctempl_align_of(const ceq* node);

// Appends "(", the code and the parameters the shape writes from the node's alignment record (none
// for a node without one, or for shape F, whose class writes its own list), ")".
void ctempl_write_parameters(ctempl_shape shape, mystring* out, const ceq* node);
// Reads the parameters after the code (list element 0) into the record by the shape: B the position
// from exactly two parameters; C the position from the second when present; D and E the mode from the
// second and the value from the third when present; A and F nothing. A parameter is a number as the
// reader cleans it and parses it with "%d" ("2.7" reads 2); a malformed one throws 5.
void ctempl_read_parameters(ctempl_shape shape, myclassarray<mystring>& params, cinfo_align* record);

// The whole item after the attribute list: the parameters, "{", the children as their writers write
// them, "}". Answers the node's next sibling (null for a null node, which writes nothing).
ceq* ctempl_write_frame(ceqn* eqn, mystring* out, const ceq* node, ctempl_shape shape);
// The part after the parameters: "{", the children, "}"; answers the node's next sibling.
ceq* ctempl_write_frame_children(ceqn* eqn, mystring* out, const ceq* node);

// One child of a template as its "\T" item holds it.
struct ctempl_child_slot {
    enum class role : std::uint8_t { box, symbol };
    // The size level a child is read at, from the template's level.
    enum class level : std::uint8_t { same, script, symbol };

    role what = role::box;
    std::int32_t box_subkind = 0;  // boxes: the subkind a "\B" box is read with
    level at = level::same;
    bool takes_stretchy = true;     // symbols: a "\V" item is accepted
    const char* keyword = nullptr;  // symbols: the element keyword also accepted ("\L", "\I", "\VS", "\A")
    std::int32_t element_kind = 0;  // the node kind whose element reads that keyword

    // A box slot: "\B" (with the subkind) or "\M".
    static constexpr ctempl_child_slot box(std::int32_t subkind, level at_level = level::same) {
        return {role::box, subkind, at_level, false, nullptr, 0};
    }
    // A stretchy-symbol slot: "\V".
    static constexpr ctempl_child_slot stretchy(level at_level = level::same) {
        return {role::symbol, 0, at_level, true, nullptr, 0};
    }
    // A symbol slot that holds an element of its own kind (and "\V" too when takes_stretchy).
    static constexpr ctempl_child_slot element(const char* keyword_, std::int32_t kind, bool takes_stretchy_,
                                               level at_level = level::same) {
        return {role::symbol, 0, at_level, takes_stretchy_, keyword_, kind};
    }
};

// How a class reads its item; each class describes itself with one.
struct ctempl_read_rule {
    std::int32_t code = 0;
    ctempl_shape shape = ctempl_shape_a;
    // Fewer parameters than this (the code counts) throw 2.
    std::uint32_t required_parameters = 0;
    // The class carries an alignment record.
    bool with_record = true;
    std::span<const ctempl_child_slot> children;
};

// Reads a template's item after its parameter list: checks the count, requires "{", makes the node
// at the level with its record and parameters (shape F: the class reads its own list into the node
// it gets back), reads each child by its slot at the slot's level,
// links them in reading order and requires "}". Malformed text throws 2; whatever ends the read, the
// node built so far is freed first and the failure passes on unchanged.
ceq* ctempl_read_frame(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level,
                       const ctempl_read_rule& rule);

// --- Size levels -----------------------------------------------------------------------------------

// Passes level L to the children by the form (the template's own level is set already). A form of
// "own", or a child missing from the form's list, is left alone.
void ctempl_pass_size_level(ctempl_size_form form, ceq* node, int level);
