#pragma once
// What automatic styling changed around an edit, kept with the edit's action. Styling a run of
// letters reads which letters are fresh and which already belong to a function name, so styling
// again after an undo or redo need not find what it found while the user typed ("ln" recognised
// when "n" followed "zael" stays unrecognised when the "n" merely comes back). The action notes
// every change styling makes while it runs; its undo and redo hold styling and give the noted
// nodes the styles they had before the edit, or after it.

#include "core/services/ceqn_style_journal.h"
#include "editing/editor/ceqn_editor.h"

class ceqn_style_undo {
public:
    // Runs the edit (or one more step of it), noting what styling changes.
    template <class Fn>
    bool edit(Fn&& run) {
        const ceqn_style_journal::scope listening(&noted_);
        return run();
    }
    // Runs the action's undo (redo) with styling held, then gives the noted nodes the styles they
    // had before (after) the edit.
    template <class Fn>
    bool undo(ceqn_editor* editor, Fn&& run) {
        return replay(editor, run, false);
    }
    template <class Fn>
    bool redo(ceqn_editor* editor, Fn&& run) {
        return replay(editor, run, true);
    }

private:
    template <class Fn>
    bool replay(ceqn_editor* editor, Fn& run, bool after) {
        ceqn_style_journal held(true);
        const ceqn_style_journal::scope listening(&held);
        if (!run()) return false;
        restore(editor, after);
        return true;
    }
    void restore(ceqn_editor* editor, bool after) const;

    ceqn_style_journal noted_;
};
