/*
 * Gives the per-kind node records their class names, their pool allocation, their copy behaviour
 * and the bounds-checked matrix rule accessors. Each class-name function builds its mystring once,
 * on first call, and each is_kind_of compares against those names. The copy overrides make fresh
 * records for duplicated nodes and carry over only plain values, never the node pointers a record
 * holds. Out-of-range matrix rule indices read as zeros and null and are ignored on write.
 */
#include "core/model/ceq_info.h"

#include <algorithm>
#include <iterator>

#include "core/base/myblock_pool.h"

namespace {

// Wraps the string comparison so that each name test below reads as one call.
bool named(const mystring& constant, const char* class_name) { return mystring_equal_cstr(constant, class_name); }

// A record's own name, then "ceq_info" and "myobj".
bool record_is_kind_of(const mystring& own, const char* class_name) {
    // A null name matches nothing. Otherwise the record's own name, the common record name and the
    // base object name each answer true.
    return class_name != nullptr && (named(own, class_name) || named(ceq_info_class_name(), class_name) ||
                                     named(myobj_class_name(), class_name));
}

}  // namespace

// Records share the node pools. A pool failure surfaces here as std::bad_alloc, which the nothrow
// form below turns into null.
void* ceq_info::operator new(std::size_t size) { return mypool_allocate(size); }

void* ceq_info::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return mypool_allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The sized form hands back the size of the record actually being deleted. Through the virtual
// destructor that is the derived class's size, so each block returns to the pool it came from.
void ceq_info::operator delete(void* record, std::size_t size) { mypool_release(record, size); }

// Each generated function holds a function-local static, constructed on its first call and
// returned by reference from then on.
#define QV_CLASS_NAME(fn, text)           \
    const mystring& fn() {                \
        static const mystring name(text); \
        return name;                      \
    }
QV_CLASS_NAME(ceq_class_name, "ceq")
QV_CLASS_NAME(ceq_info_class_name, "ceq_info")
QV_CLASS_NAME(cinfo_accent_class_name, "cinfo_accent")
QV_CLASS_NAME(cinfo_align_class_name, "cinfo_align")
QV_CLASS_NAME(cinfo_box_class_name, "cinfo_box")
QV_CLASS_NAME(cinfo_boxstyle_class_name, "cinfo_boxstyle")
QV_CLASS_NAME(cinfo_char_class_name, "cinfo_char")
QV_CLASS_NAME(cinfo_largeop_class_name, "cinfo_largeop")
QV_CLASS_NAME(cinfo_matrix_class_name, "cinfo_matrix")
QV_CLASS_NAME(cinfo_multibox_class_name, "cinfo_multibox")
QV_CLASS_NAME(cinfo_phantom_class_name, "cinfo_phantom")
QV_CLASS_NAME(cinfo_stretch_class_name, "cinfo_stretch")
#undef QV_CLASS_NAME

bool ceq_info::is_kind_of(const char* class_name) const {
    // The base answers only the common record name and the base object name, never a derived
    // kind's name.
    return class_name != nullptr && (named(ceq_info_class_name(), class_name) || named(myobj_class_name(), class_name));
}

// Any comparison, even against the same record, gives false.
bool ceq_info::equals(const myobj*) const { return false; }

bool cinfo_box::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_box_class_name(), n); }
// first_dirty is left null in the copy, so the duplicate starts with no pending layout point.
ceq_info* cinfo_box::copy() const {
    auto* r = new cinfo_box;
    r->space_before = space_before;
    r->space_after = space_after;
    return r;
}

bool cinfo_multibox::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_multibox_class_name(), n); }
ceq_info* cinfo_multibox::copy() const {
    auto* r = new cinfo_multibox(alignment, value);
    // All 32 tab slots are copied, whether or not they are in use.
    std::copy(std::begin(slots), std::end(slots), std::begin(r->slots));
    return r;
}

bool cinfo_align::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_align_class_name(), n); }
ceq_info* cinfo_align::copy() const {
    auto* r = new cinfo_align;
    r->mode = mode;
    r->position = position;
    r->value = value;
    return r;
}

bool cinfo_char::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_char_class_name(), n); }
// A fresh record, so function is 0 and the accent slots and list are empty; the original's accent
// nodes stay with the original.
ceq_info* cinfo_char::copy() const { return new cinfo_char; }

bool cinfo_accent::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_accent_class_name(), n); }
ceq_info* cinfo_accent::copy() const { return new cinfo_accent(accent); }

bool cinfo_stretch::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_stretch_class_name(), n); }
ceq_info* cinfo_stretch::copy() const {
    auto* r = new cinfo_stretch;
    r->variant_used = variant_used;
    r->variant = variant;
    return r;
}

bool cinfo_boxstyle::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_boxstyle_class_name(), n); }
ceq_info* cinfo_boxstyle::copy() const { return new cinfo_boxstyle(frame_type); }

bool cinfo_largeop::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_largeop_class_name(), n); }
ceq_info* cinfo_largeop::copy() const { return new cinfo_largeop(symbol, value); }

bool cinfo_phantom::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_phantom_class_name(), n); }
ceq_info* cinfo_phantom::copy() const { return new cinfo_phantom; }

bool cinfo_matrix::is_kind_of(const char* n) const { return record_is_kind_of(cinfo_matrix_class_name(), n); }

ceq_info* cinfo_matrix::copy() const {
    auto* r = new cinfo_matrix;
    r->rows = rows;
    r->columns = columns;
    // Only the rules between columns are copied, at most 32. With columns 4, rules 0 to 2 are
    // copied; with columns 0 or 1, none are; with columns 40, the cap stops at 31. Node pointers
    // are left null.
    for (int i = 0; i < columns - 1 && i < k_matrix_rule_count; ++i) {
        r->vlines[i].from = vlines[i].from;
        r->vlines[i].to = vlines[i].to;
    }
    for (int i = 0; i < rows - 1 && i < k_matrix_rule_count; ++i) {
        r->hlines[i].from = hlines[i].from;
        r->hlines[i].to = hlines[i].to;
    }
    return r;
}

namespace {

// The one range test shared by every matrix rule accessor: indices 0 to 31.
bool rule_index_ok(int i) { return i >= 0 && i < k_matrix_rule_count; }

void read_rule(const cinfo_matrix_rule* rules, int i, std::int32_t* from, std::int32_t* to, ceq** node) {
    // A value-initialized local stands in for an out-of-range index, so every requested output
    // gets 0, 0 or null.
    const cinfo_matrix_rule empty{};
    const cinfo_matrix_rule& r = rule_index_ok(i) ? rules[i] : empty;
    // Each output pointer may be null, and the caller then simply does not receive that part.
    if (from != nullptr) *from = r.from;
    if (to != nullptr) *to = r.to;
    if (node != nullptr) *node = r.node;
}

void write_rule(cinfo_matrix_rule* rules, int i, std::int32_t from, std::int32_t to, ceq* node) {
    if (!rule_index_ok(i)) return;
    // Replaces all three fields at once, node included. The node held before is not freed here.
    rules[i] = cinfo_matrix_rule{from, to, node};
}

}  // namespace

void cinfo_matrix::hline(int i, std::int32_t* from, std::int32_t* to, ceq** node) const {
    read_rule(hlines, i, from, to, node);
}
void cinfo_matrix::vline(int i, std::int32_t* from, std::int32_t* to, ceq** node) const {
    read_rule(vlines, i, from, to, node);
}
void cinfo_matrix::set_hline(int i, std::int32_t from, std::int32_t to, ceq* node) {
    write_rule(hlines, i, from, to, node);
}
void cinfo_matrix::set_vline(int i, std::int32_t from, std::int32_t to, ceq* node) {
    write_rule(vlines, i, from, to, node);
}
// Lets callers fetch a rule's line node without supplying output pointers; null when out of range.
ceq* cinfo_matrix::hline_node(int i) const { return rule_index_ok(i) ? hlines[i].node : nullptr; }
ceq* cinfo_matrix::vline_node(int i) const { return rule_index_ok(i) ? vlines[i].node : nullptr; }
