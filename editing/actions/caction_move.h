#pragma once
// The caret movement commands, Select All and the zoom: never kept for undo. A movement runs once,
// on a fresh action; with a selection active and no Shift held it only collapses the selection to
// the side it moves to.

#include "editing/editor/ceqn_action.h"

class caction_movement : public ceqn_action {
public:
    bool execute() override;
    bool undo() override { return false; }
    bool redo() override { return false; }

protected:
    caction_movement(ceqn_editor* editor_, std::int32_t kind_, bool toward_start, bool vertical)
        : ceqn_action(editor_, kind_, false), toward_start_(toward_start), vertical_(vertical) {}
    // The movement itself, without a selection to collapse.
    virtual void move() = 0;

private:
    bool toward_start_;
    bool vertical_;
};

class caction_left : public caction_movement {
public:
    explicit caction_left(ceqn_editor* e) : caction_movement(e, kind_left, true, false) {}

private:
    void move() override;
};

class caction_right : public caction_movement {
public:
    explicit caction_right(ceqn_editor* e) : caction_movement(e, kind_right, false, false) {}

private:
    void move() override;
};

class caction_up : public caction_movement {
public:
    explicit caction_up(ceqn_editor* e) : caction_movement(e, kind_up, true, true) {}

private:
    void move() override;
};

class caction_down : public caction_movement {
public:
    explicit caction_down(ceqn_editor* e) : caction_movement(e, kind_down, false, true) {}

private:
    void move() override;
};

class caction_home : public caction_movement {
public:
    explicit caction_home(ceqn_editor* e) : caction_movement(e, kind_home, true, false) {}

private:
    void move() override;
};

class caction_end : public caction_movement {
public:
    explicit caction_end(ceqn_editor* e) : caction_movement(e, kind_end, false, false) {}

private:
    void move() override;
};

class caction_top : public caction_movement {
public:
    explicit caction_top(ceqn_editor* e) : caction_movement(e, kind_top, true, false) {}

private:
    void move() override;
};

class caction_bottom : public caction_movement {
public:
    explicit caction_bottom(ceqn_editor* e) : caction_movement(e, kind_bottom, false, false) {}

private:
    void move() override;
};

class caction_tab : public caction_movement {
public:
    explicit caction_tab(ceqn_editor* e) : caction_movement(e, kind_tab, false, false) {}

private:
    void move() override;
};

class caction_backtab : public caction_movement {
public:
    explicit caction_backtab(ceqn_editor* e) : caction_movement(e, kind_backtab, true, false) {}

private:
    void move() override;
};

class caction_selectall : public ceqn_action {
public:
    explicit caction_selectall(ceqn_editor* e) : ceqn_action(e, kind_selectall, false) {}
    // False on an equation with nothing in it.
    bool execute() override;
    bool undo() override { return false; }
    bool redo() override { return false; }
};

class caction_viewrate : public ceqn_action {
public:
    explicit caction_viewrate(ceqn_editor* e) : ceqn_action(e, kind_viewrate, false) {}
    bool execute() override { return false; }
    // Lays the equation out again at a new view scale; false outside the zoom range.
    bool execute(int percent);
    bool undo() override { return false; }
    bool redo() override { return false; }
};
