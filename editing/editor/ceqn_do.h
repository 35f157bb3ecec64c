#pragma once
// A palette group's handler: it performs one item of its group at its editor's caret and
// describes what it did in the record, so that the command that asked can undo it. The editor owns
// one handler per template and symbol palette group; a handler keeps no state besides its editor.

class ceqn_editor;
class ceqn_do_record;

class ceqn_do {
public:
    explicit ceqn_do(ceqn_editor* editor_) : editor(editor_) {}
    ceqn_do(const ceqn_do&) = delete;
    ceqn_do& operator=(const ceqn_do&) = delete;

    // True when the equation changed and the record describes the change.
    virtual bool insert_item(ceqn_do_record& record, int item) = 0;
    // The item as chosen with the ceqn_key_flags `flags`; a handler that reads none performs the
    // item alone.
    virtual bool insert_chosen_item(ceqn_do_record& record, int item, unsigned flags) {
        static_cast<void>(flags);
        return insert_item(record, item);
    }
    virtual ~ceqn_do() = default;

    ceqn_editor* editor;
};
