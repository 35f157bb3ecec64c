#pragma once
// The 200-node equation (bench/mixed_equation.h) loaded into an editor, for the key-latency benchmarks.
#include <string>

#include "bench/mixed_equation.h"
#include "core/services/ceqn_auto_style.h"
#include "editing/editor/ceqn_editor.h"
#include "support/key_script.h"
#include "support/tree_builders.h"

namespace qv::bench {

// Loads the equation into `editor`; false with `error` when it does not read.
inline bool load_mixed_equation(ceqn_editor& editor, std::string& error) {
    if (!qv::test::load_editor_text(editor, mixed_equation_text(), error)) return false;
    while (count_nodes(editor.root) < k_mixed_nodes)
        qv::test::append_child(editor.root, qv::test::styled_char(ceq_char_typed, 'z'));
    return true;
}

}  // namespace qv::bench
