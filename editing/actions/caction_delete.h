#pragma once
// Delete and Backspace. Without a selection they remove what lies beside the caret: an ordinary
// node (a run of presses grows one chain that undoes as one step), the last accent of a character,
// the wrapper of an accent template (Backspace), or the break between two lines; a template is
// selected instead, so that the next press deletes it. The removed nodes are kept, not copied, and
// put back on undo; one tagged record says what was removed.

#include <memory>

#include "core/model/ceq_info.h"
#include "editing/actions/ceqn_style_undo.h"
#include "editing/editor/ceqn_action.h"

class ceq;
class caction_blockdelete;

// A run of removed nodes, chained first to last; `latest` is the node removed most recently.
class cdelete_normal_info : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override { return nullptr; }

    ceq* box = nullptr;
    ceq* before = nullptr;
    ceq* latest = nullptr;
    ceq* first = nullptr;
    ceq* last = nullptr;
};

// Two lines joined in a multi-line box that keeps two lines or more.
class cdelete_multibox_to_multibox_info : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override { return nullptr; }

    ceq* kept_line = nullptr;
    ceq* removed_line = nullptr;
    ceq* boundary = nullptr;
};

// The only two lines of a multi-line box joined into one box that took its place.
class cdelete_multibox_to_box_info : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override { return nullptr; }

    ceq* multibox = nullptr;
    ceq* new_box = nullptr;
    ceq* boundary = nullptr;
};

class cdelete_accent_info : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override { return nullptr; }

    ceq* character = nullptr;
    ceq* accent = nullptr;
};

// An accent template taken out of its row, its content left in the row. `before` is the node in
// front of the template, which places the template again when its content was empty (then `first`
// and `last` are null).
class cdelete_template_accent_info : public ceq_info {
public:
    bool is_kind_of(const char* class_name) const override;
    ceq_info* copy() const override { return nullptr; }

    ceq* template_node = nullptr;
    ceq* first = nullptr;
    ceq* last = nullptr;
    ceq* box = nullptr;
    ceq* before = nullptr;
};

class ceqn_delete_info {
public:
    enum : int {
        tag_none = 0,
        tag_normal = 1,
        tag_lines = 2,
        tag_lines_to_box = 3,
        tag_accent = 4,
        tag_template_accent = 5
    };

    cdelete_normal_info* set_normal() { return set<cdelete_normal_info>(tag_normal); }
    cdelete_multibox_to_multibox_info* set_multibox_to_multibox() {
        return set<cdelete_multibox_to_multibox_info>(tag_lines);
    }
    cdelete_multibox_to_box_info* set_multibox_to_box() { return set<cdelete_multibox_to_box_info>(tag_lines_to_box); }
    cdelete_accent_info* set_accent() { return set<cdelete_accent_info>(tag_accent); }
    cdelete_template_accent_info* set_template_accent() {
        return set<cdelete_template_accent_info>(tag_template_accent);
    }
    ceq_info* get_record() const { return record_.get(); }
    template <class Record>
    Record* as() const {
        return static_cast<Record*>(record_.get());
    }

    int tag = tag_none;

private:
    template <class Record>
    Record* set(int t) {
        auto* r = new Record;
        record_.reset(r);
        tag = t;
        return r;
    }
    std::unique_ptr<ceq_info> record_;
};

// What Delete and Backspace share; `forward` tells Delete from Backspace.
class caction_delete_base : public ceqn_action {
public:
    caction_delete_base(ceqn_editor* editor, std::int32_t kind, bool forward);
    ~caction_delete_base() override;

    bool undo() override;
    bool redo() override;
    // The node a merged press would remove is one a run may take: it exists and is neither a
    // character with accents nor, for Backspace, an accent template.
    bool can_continue_run() const;

    ceqn_delete_info info;
    caction_blockdelete* selection_delete = nullptr;
    // What styling did to the letters the removal brought together or apart, for undo and redo.
    ceqn_style_undo styles;

protected:
    bool delete_selection();
    bool remove_node(ceq* node);
    bool remove_accent(ceq* character);
    void select_template(ceq* node);
    bool join_lines(ceq* upper, ceq* lower);
    void finish_removal();

private:
    bool put_back();
    bool take_out_again();

    const bool forward_;
};

class caction_delete : public caction_delete_base {
public:
    explicit caction_delete(ceqn_editor* editor);
    bool execute() override;

private:
    bool remove_next();
};

class caction_backdelete : public caction_delete_base {
public:
    explicit caction_backdelete(ceqn_editor* editor);
    bool execute() override;

private:
    bool remove_previous();
};
