#pragma once
// Kind-specific records hanging from equation nodes. A node owns its record; records hold no
// memory of their own, and the nodes they point to (accents, phantom contents, matrix rules) are
// freed by the tree operations before the record goes.

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/base/cunit.h"
#include "core/base/myobj.h"
#include "core/base/mystring.h"

class ceq;

// Class names answered by is_kind_of; each is made on first use.
const mystring& ceq_class_name();
const mystring& ceq_info_class_name();
const mystring& cinfo_accent_class_name();
const mystring& cinfo_align_class_name();
const mystring& cinfo_box_class_name();
const mystring& cinfo_boxstyle_class_name();
const mystring& cinfo_char_class_name();
const mystring& cinfo_largeop_class_name();
const mystring& cinfo_matrix_class_name();
const mystring& cinfo_multibox_class_name();
const mystring& cinfo_phantom_class_name();
const mystring& cinfo_stretch_class_name();

class ceq_info : public myobj {
public:
    bool is_kind_of(const char* class_name) const override;
    // Records never compare equal.
    virtual bool equals(const myobj* other) const;
    virtual ~ceq_info() = default;
    // A fresh record for a duplicated node: what each kind carries over is given with the kind.
    virtual ceq_info* copy() const = 0;
    // Records are made with their nodes, and from the same pools (core/base/myblock_pool.h). The
    // nothrow form has no placement delete: no record's constructor throws.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record, std::size_t size);

protected:
    ceq_info() = default;
    ceq_info(const ceq_info&) = default;
    ceq_info& operator=(const ceq_info&) = default;
};

// Row box: where the next layout must start, and the extra space around the line.
class cinfo_box : public ceq_info {
public:
    cinfo_box() : space_before(cunit::unit_point, 0.0f), space_after(cunit::unit_point, 0.0f) {}
    bool is_kind_of(const char* class_name) const override;
    // Copies the two lengths; the copy has no dirty child.
    ceq_info* copy() const override;

    ceq* first_dirty = nullptr;
    cunit space_before;
    cunit space_after;
};

inline constexpr int k_multibox_slot_count = 32;

// Multi-line and row boxes: line alignment 0-6 and its value, and the tab slots.
class cinfo_multibox : public ceq_info {
public:
    cinfo_multibox() = default;
    cinfo_multibox(std::int32_t alignment_, std::int32_t value_) : alignment(alignment_), value(value_) {}
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    std::int32_t alignment = 0;
    std::int32_t value = 0;
    std::int32_t slots[k_multibox_slot_count] = {};
};

// Final: a template's layout tells its record by its type alone (ctempl_align_of).
class cinfo_align final : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    std::int32_t mode = 0;
    std::int32_t position = 0;
    std::int32_t value = 0;
};

inline constexpr int k_accent_position_count = 5;

// A character's accents: the first accent at each position and the attachment list (in the
// order attached, chained through the accents' next_accent).
class cinfo_char : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    // A duplicated character starts without accents and without a function entry.
    ceq_info* copy() const override;

    // Index 0-48 of the built-in function name matched over this character, -1 when none was
    // found, 0 before automatic styling ran.
    int function = 0;
    ceq* accent_slot[k_accent_position_count] = {};
    ceq* accents = nullptr;
};

class cinfo_accent : public ceq_info {
public:
    cinfo_accent() = default;
    explicit cinfo_accent(std::int32_t accent_) : accent(accent_) {}
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    std::int32_t accent = 0;  // accent code 0-29
};

class cinfo_stretch : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    // 1 when drawn as one sized variant glyph, 0 when built from pieces.
    std::uint8_t variant_used = 0;
    std::int32_t variant = 0;
};

class cinfo_boxstyle : public ceq_info {
public:
    cinfo_boxstyle() = default;
    explicit cinfo_boxstyle(std::int32_t frame_type_) : frame_type(frame_type_) {}
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    std::int32_t frame_type = 0;
};

class cinfo_largeop : public ceq_info {
public:
    cinfo_largeop() = default;
    cinfo_largeop(std::int32_t symbol_, std::int32_t value_) : symbol(symbol_), value(value_) {}
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override;

    std::int32_t symbol = 0;  // symbol-table index for a large operator, 0 for an integral
    std::int32_t value = 0;   // number of signs side by side
};

// A phantom owns its content box.
class cinfo_phantom : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    // The copy has no content.
    ceq_info* copy() const override;

    ceq* content = nullptr;
};

inline constexpr int k_matrix_rule_count = 32;

struct cinfo_matrix_rule {
    std::int32_t from = 0;
    std::int32_t to = 0;
    ceq* node = nullptr;  // the rule's line node, owned by the matrix
};

class cinfo_matrix : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    // Copies rows, columns and the extents of the rules in use (vertical 0..columns-2, horizontal
    // 0..rows-2), without their line nodes; alignments and flags start at 0.
    ceq_info* copy() const override;

    // Rule i between rows (hline) or columns (vline); zeros and null for i outside 0-31.
    void hline(int i, std::int32_t* from, std::int32_t* to, ceq** node) const;
    void vline(int i, std::int32_t* from, std::int32_t* to, ceq** node) const;
    // Ignored for i outside 0-31.
    void set_hline(int i, std::int32_t from, std::int32_t to, ceq* node);
    void set_vline(int i, std::int32_t from, std::int32_t to, ceq* node);
    ceq* hline_node(int i) const;
    ceq* vline_node(int i) const;

    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t row_align = 0;
    std::int32_t column_align = 0;
    std::uint8_t same_width = 0;
    std::uint8_t second_flag = 0;
    cinfo_matrix_rule hlines[k_matrix_rule_count] = {};
    cinfo_matrix_rule vlines[k_matrix_rule_count] = {};
};

// One parsed bracketed attribute list of QVF text; `present` uses the node flag bits.
struct ceq_attrib {
    std::int32_t nudge_x = 0;
    std::int32_t nudge_y = 0;
    std::int32_t size_level = 0;
    std::int32_t style = 0;
    std::int32_t spacing_class = 0;
    std::int32_t font_number = 0;  // index into the file's font table
    std::int32_t face = 0;
    float point_size = 0.0f;
    std::int32_t color = 0;
    std::int32_t back_color = 0;
    std::int32_t present = 0;
};
