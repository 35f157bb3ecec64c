// The key-script golden files, tests/data/editing/keys/*.test: each case's equation ("<<< qvf") is
// loaded into an editor over the made-up fonts, its script ("<<< keys") replayed, and the
// transcript (caret, selection and content after every step) compared with ">>> steps". A new
// case needs only a file; QV_UPDATE_GOLDEN=1 writes the transcripts for a reviewer to read.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/editor_fixture.h"
#include "layout/templates/test_templates.h"
#include "support/golden_file.h"

namespace {

class KeyScriptGolden : public editing_test::fixture {
protected:
    std::vector<qv::test::golden_output> replay(const qv::test::golden_file& file) {
        editor = std::make_unique<ceqn_editor>();
        std::string error;
        if (!qv::test::load_editor_text(*editor, file.input("qvf"), error)) throw std::runtime_error(error);
        return {{"steps", qv::test::run_key_script(*editor, file.input("keys"))}};
    }
};

TEST_F(KeyScriptGolden, EveryScriptReplaysAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/editing/keys", [this](const qv::test::golden_file& f) { return replay(f); },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d key scripts rewritten\n", run.rewritten, run.cases);
}

// The same over templates: the stand-in stack templates of the template framework's tests (two
// boxes one above the other with a rule between, under the codes they are registered for) give
// the movements templates to enter, leave and tab through until the template families exist.
TEST_F(KeyScriptGolden, ScriptsOverTemplatesReplayAsTheirFilesSay) {
    template_test::scoped_elements stand_ins;
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/editing/keys_templates",
        [this](const qv::test::golden_file& f) { return replay(f); }, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d key scripts over templates rewritten\n", run.rewritten, run.cases);
}

}  // namespace
