#pragma once
// Listening to automatic styling. Styling a run of letters reads which letters are fresh and which
// already belong to a function name, so styling again after an edit is undone or redone need not
// find what it found while the user typed. An editor therefore has styling note, in order, every
// change it makes to a node while an edit runs, and holds styling while the edit is undone or
// redone, putting the noted styles back itself. The journal listening is kept per thread: styling
// is reached from layout marks, readers and size changes alike, none of which carry the editor.

#include <cstdint>
#include <vector>

#include "core/model/ceq.h"

// What automatic styling sets on a node: its style, its function entry (characters) and whether
// the style counts as set explicitly (an upper-case letter under an overarrow).
struct ceqn_style_state {
    std::int32_t style = 0;
    int function = -1;
    bool explicit_style = false;
    bool operator==(const ceqn_style_state&) const = default;
};
ceqn_style_state ceqn_style_of(const ceq* node);
// Gives a node a style state as it stands; the caller marks it for layout.
void ceqn_set_style(ceq* node, const ceqn_style_state& state);

class ceqn_style_journal {
public:
    struct change {
        ceq* node;
        ceqn_style_state before;
        ceqn_style_state after;
    };

    // A held journal keeps styling from changing anything while it listens.
    explicit ceqn_style_journal(bool held = false) : held_(held) {}
    ceqn_style_journal(const ceqn_style_journal&) = delete;
    ceqn_style_journal& operator=(const ceqn_style_journal&) = delete;

    bool held() const { return held_; }
    // A change styling made to one node (nothing is noted when the state stayed as it was).
    void note(ceq* node, const ceqn_style_state& before);
    const std::vector<change>& changes() const { return changes_; }

    // The journal styling on this thread reports to; null when none listens.
    static ceqn_style_journal* listening();
    // Makes a journal the listening one while alive, the previous one again after.
    class scope {
    public:
        explicit scope(ceqn_style_journal* journal);
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;
        ~scope();

    private:
        ceqn_style_journal* previous_;
    };

private:
    bool held_;
    std::vector<change> changes_;
};
