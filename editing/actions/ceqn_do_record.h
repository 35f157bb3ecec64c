#pragma once
// The record of one palette or typing command: what it inserted, so that undo can take it out
// again. The command's do-record owns the insertion record handed to it.

#include <cstdint>
#include <memory>

class ceq;
class caction_blockdelete;

// Base of the insertion records.
class cinfo_do {
public:
    cinfo_do() = default;
    cinfo_do(const cinfo_do&) = delete;
    cinfo_do& operator=(const cinfo_do&) = delete;
    virtual ~cinfo_do();
};

// An inserted node and the removal of the selection it replaced (owned; null when none). A run of
// nodes inserted as one step (the spaced hyphen) names its first node too; null: the node alone.
class cinfo_do_insert_node : public cinfo_do {
public:
    ~cinfo_do_insert_node() override;

    ceq* node = nullptr;
    ceq* first = nullptr;
    caction_blockdelete* blockdelete = nullptr;
};

class cinfo_do_insert_template : public cinfo_do_insert_node {};
class cinfo_do_insert_char : public cinfo_do_insert_node {};
// Symbols and alignment marks.
class cinfo_do_insert_symbol : public cinfo_do_insert_node {};
// Spaces and struts.
class cinfo_do_insert_phantom : public cinfo_do_insert_node {};

class cinfo_do_append_accent : public cinfo_do {
public:
    ceq* character = nullptr;
    ceq* accent = nullptr;
};

inline constexpr int k_do_accent_slot_count = 5;

// The accents taken off a character as they hung on it: the first accent at each position and the
// attachment list.
class cinfo_do_delete_accent : public cinfo_do {
public:
    ceq* character = nullptr;
    ceq* slots[k_do_accent_slot_count] = {};
    ceq* accents = nullptr;
};

class ceqn_do_record {
public:
    enum : std::int32_t {
        kind_none = 0,
        kind_insert_template = 1,
        kind_insert_symbol = 2,
        kind_insert_char = 3,
        kind_insert_phantom = 4,
        kind_append_accent = 5,
        kind_delete_accent = 6,
    };

    void set_insert_template(cinfo_do_insert_template* record) { set(kind_insert_template, record); }
    void set_insert_symbol(cinfo_do_insert_symbol* record) { set(kind_insert_symbol, record); }
    void set_insert_char(cinfo_do_insert_char* record) { set(kind_insert_char, record); }
    void set_insert_phantom(cinfo_do_insert_phantom* record) { set(kind_insert_phantom, record); }
    void set_append_accent(cinfo_do_append_accent* record) { set(kind_append_accent, record); }
    void set_delete_accent(cinfo_do_delete_accent* record) { set(kind_delete_accent, record); }

    std::int32_t kind() const { return kind_; }
    cinfo_do* record() const { return record_.get(); }
    cinfo_do* info() const { return record_.get(); }

private:
    void set(std::int32_t kind, cinfo_do* record) {
        kind_ = kind;
        record_.reset(record);
    }

    std::int32_t kind_ = kind_none;
    std::unique_ptr<cinfo_do> record_;
};
