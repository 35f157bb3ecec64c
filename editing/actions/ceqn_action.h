#pragma once
// An undoable editing command. Execute does the work the first time; undo and redo swap the tree
// between the states before and after it.

#include <cstdint>

class ceqn_action {
public:
    explicit ceqn_action(std::int32_t kind_) : kind(kind_) {}
    ceqn_action(const ceqn_action&) = delete;
    ceqn_action& operator=(const ceqn_action&) = delete;
    virtual ~ceqn_action() = default;

    virtual bool execute() = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;

    std::int32_t kind;
};
