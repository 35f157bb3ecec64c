/*
 * Makes, numbers, resets and frees equation nodes. Every constructed node is charged to the
 * innermost ceq_node_budget and takes the next process-wide id from node_counter. Nodes and their
 * records come from the block pools through class-specific operator new and delete. The destructor
 * also deletes the node's record. A budget pushes itself onto active_budget when constructed and
 * pops back to the enclosing one when destroyed, so budgets must be destroyed in reverse order of
 * construction.
 */
#include "core/model/ceq.h"

#include <new>

#include "core/base/failure_codes.h"
#include "core/base/myblock_pool.h"

namespace {

// Ids are unique within the process: the counter is never reset.
std::int32_t node_counter = 0;

// The innermost budget in force, or null when nodes are unbounded; each budget keeps the one it
// shadows in outer_.
ceq_node_budget* active_budget = nullptr;

}  // namespace

ceq_node_budget::ceq_node_budget(std::uint32_t limit) : outer_(active_budget), limit_(limit) { active_budget = this; }

ceq_node_budget::~ceq_node_budget() { active_budget = outer_; }

void ceq_node_budget::charge() {
    // The check comes before the increment, so made_ never exceeds limit_. With limit 2, the first
    // two charges pass and the third throws with made_ still 2.
    if (made_ >= limit_) throw fail_out_of_memory;
    ++made_;
}

ceq::ceq(std::int32_t kind_, std::int32_t subkind_, std::int32_t code_) {
    // Before anything else: a node over the budget is never made.
    if (active_budget != nullptr) active_budget->charge();
    init_fields();
    kind = kind_;
    subkind = subkind_;
    code = code_;
}

void* ceq::operator new(std::size_t size) { return mypool_allocate(size); }

void* ceq::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return mypool_allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ceq::operator delete(void* node, std::size_t size) { mypool_release(node, size); }

// Called only when a constructor throws after the nothrow form made the node: a node of ceq's size.
void ceq::operator delete(void* node, const std::nothrow_t&) noexcept { mypool_release(node, sizeof(ceq)); }

// Only the record is deleted here; children, accents and other nodes the record points to are not
// touched.
ceq::~ceq() {
    delete info;
    info = nullptr;
}

void ceq::init_fields() {
    kind = 0;
    subkind = 0;
    style = 0;
    size_level = 0;
    spacing_class = 0;
    color = 0;
    back_color = 0;
    code = 0;
    info = nullptr;
    baseline = 0;
    param = 0.0f;
    flags = CEQ_NEW_FLAGS;
    visited = 0;
    next = previous = parent = first_child = next_accent = nullptr;
    // Post-increment: the first node ever made gets id 0, and ceq_next_id then reports 1.
    id = node_counter++;
}

bool ceq::is_kind_of(const char* class_name) const {
    return class_name != nullptr &&
           (mystring_equal_cstr(ceq_class_name(), class_name) || mystring_equal_cstr(myobj_class_name(), class_name));
}

bool ceq::equals(const myobj* other) const { return other != nullptr && other->is_kind_of("ceq"); }

void ceq::reset_layout(std::int32_t new_size_level) {
    spacing_class = 0;
    param = 0.0f;
    size_level = new_size_level;
    const bool fixed_style = (style & ceq_style_fixed_bit) != 0;
    if (!fixed_style) {
        style = 0;
        cell.name.clear();
        cell.face = 0;
    }
    // The mask drops the explicit bits and CEQ_LAID_OUT, then CEQ_FRESH and CEQ_NEEDS_LAYOUT are
    // set again. A fixed-style node such as style 0x21 gets CEQ_HAS_STYLE back, because its style
    // was kept.
    flags = (flags & CEQ_RESET_KEEP_MASK) | CEQ_NEW_FLAGS;
    if (fixed_style) flags |= CEQ_HAS_STYLE;
}

void ceq::set_flag(std::uint32_t bits, bool on) {
    if (on) {
        flags |= bits;
    } else {
        flags &= ~bits;
    }
}

std::int32_t ceq::size_index() const {
    // Only integral signs are remapped: an integral at level 3 reads as 8, at 4 as 9, and every
    // other kind or level is returned unchanged.
    if (kind == ceq_kind_integral) {
        if (size_level == ceq_level_symbol) return ceq_level_integral_symbol;
        if (size_level == ceq_level_sub_symbol) return ceq_level_integral_sub_symbol;
    }
    return size_level;
}

ceq* ceq_new(std::int32_t kind, std::int32_t subkind, std::int32_t code) { return new ceq(kind, subkind, code); }

std::int32_t ceq_next_id() { return node_counter; }

ceq_info* ceq_info_of(const ceq* node) { return node != nullptr ? node->info : nullptr; }
