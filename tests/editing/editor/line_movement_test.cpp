// Caret movement between the lines of a root multi-line box, as a table of key scripts: each row
// starts at a position, replays its keys and names where the caret and the selection end up.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "editing/editor_fixture.h"

namespace {

class LineMovement : public editing_test::fixture {
protected:
    // The last caret and selection lines of the transcript.
    static std::string outcome(const std::string& transcript) {
        std::istringstream in(transcript);
        std::string line;
        std::string caret;
        std::string selection;
        while (std::getline(in, line)) {
            if (line.rfind("  caret ", 0) == 0) caret = line.substr(8);
            if (line.rfind("  selection ", 0) == 0) selection = line.substr(12);
            if (line.rfind("  error", 0) == 0) return line;
        }
        return caret + " | " + selection;
    }
};

TEST_F(LineMovement, KeysMoveBetweenLinesAndWrapAroundTheRoot) {
    struct row {
        const char* keys;
        const char* outcome;
    };
    const row rows[] = {
        {"goto /0:2\nright", "/1:0 | none"},
        {"goto /1:0\nleft", "/0:2 | none"},
        {"goto /0:1\ndown", "/1:1 | none"},
        {"goto /2:1\nup\nup", "/0:1 | none"},
        {"goto /0:1\nup", "/0:1 | none"},    // the first line of the root: nowhere to go
        {"goto /2:1\ndown", "/2:1 | none"},  // nor from the last
        {"goto /2:2\nright", "/2:2 | none"},
        {"goto /0:0\nleft", "/0:0 | none"},
        {"goto /0:0\ntab", "/0:2 | none"},
        {"goto /0:2\ntab", "/1:0 | none"},
        {"goto /2:2\ntab", "/0:0 | none"},        // from the last line back to the first
        {"goto /0:0\nshift+tab", "/2:2 | none"},  // and the other way
        {"goto /1:1\nshift+tab", "/1:0 | none"},
        {"goto /1:0\nshift+tab", "/0:2 | none"},
        {"goto /1:1\nctrl+down", "/2:2 | none"},
        {"goto /1:1\nctrl+up", "/0:0 | none"},
        {"goto /1:0\nshift+left", "/0:2 | /1:0 to /0:2"},
        {"goto /0:1\nshift+down", "/1:1 | /0:1 to /1:1"},
        {"goto /0:1\nshift+down\nshift+down\nshift+up", "/1:1 | /0:1 to /1:1"},
        {"goto /0:1\nshift+down\nup", "/0:1 | none"},  // collapses to the upper end
        {"goto /0:1\nshift+down\ndown", "/1:1 | none"},
        {"ctrl+a", "/0:0 | /0:0 to /2:2"},
        {"ctrl+a\nright", "/2:2 | none"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        lines({"ab", "ab", "ab"});
        // The lines one under the other, as a multi-line layout stacks them.
        int top = 0;
        for (ceq* line = editor->root->first_child; line != nullptr; line = line->next) {
            const int height = line->box.height();
            line->box.set(0, top, line->box.width(), top + height);
            top += height;
        }
        editor->save_cursor_rects();
        EXPECT_EQ(outcome(qv::test::run_key_script(*editor, r.keys)), r.outcome);
    }
}

}  // namespace

namespace {

// A multi-line box standing in a row of other nodes: between its lines Up and Down go to the goal
// column; from its first line Up acts as Left, from its last line Down stays where it is.
TEST_F(LineMovement, AMultiLineBoxInARowIsLeftByUpOnly) {
    struct row {
        const char* keys;
        const char* outcome;
    };
    const row rows[] = {
        {"goto /1/0:1\ndown", "/1/1:1 | none"},
        {"goto /1/1:1\nup", "/1/0:1 | none"},
        {"goto /1/0:1\nup", "/1/0:0 | none"},
        {"goto /1/1:1\ndown", "/1/1:1 | none"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        load("\\B{\\C(a)\\M(1,0){\\B{\\C(x)}\\B{\\C(y)}}\\C(b)}");
        ASSERT_EQ(editor->root->first_child->next->kind, ceq_kind_multibox);
        EXPECT_EQ(outcome(qv::test::run_key_script(*editor, r.keys)), r.outcome);
    }
}

}  // namespace
