#pragma once
// What the insertion tests start from: an editor whose root row holds the letters "a" and "b",
// an empty record for the insertion, settings kept in memory, and the program values put back as
// they were after each test.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceqn_program_values.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace insert_test {

class typed_row : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        for (int i = 0; i < 2; ++i) {
            chars[i] = qv::test::typed('a' + i);
            qv::test::append_child(editor.root, chars[i]);
        }
    }
    void TearDown() override { ceqn_program() = saved_; }

    // What an insertion with the caret after "a" put there.
    ceq* inserted() { return chars[0]->next; }

    qv::platform::scoped_profile profile_{qv::platform::make_memory_profile()};
    ceqn_editor editor;
    ceqn_do_record record;
    ceq* chars[2] = {};

private:
    ceqn_program_values saved_;
};

}  // namespace insert_test
