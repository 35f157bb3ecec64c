// Opening a LaTeX or MathML file in the window tells once what its reader could not keep, in one notice, as the
// command line lists it; a file read whole opens without a word.
#include <QAction>
#include <QMdiSubWindow>
#include <fstream>

#include "app/shell/file_open.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

// Fixture that adds to ui_test a way to write a case's file and a way to read back every message
// text the window has shown.
class OpenLosses : public qv::test::ui_test {
protected:
    // Binary mode keeps the case's bytes as written; the temporary stream flushes and closes at
    // the end of the statement, before the path is returned.
    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns every message recorded so far, in order; callers slice it from a count they saved.
    std::vector<std::string> message_texts() const {
        std::vector<std::string> texts;
        for (const auto& m : m_ui.messages()) texts.push_back(m.request.text);
        return texts;
    }
};

TEST_F(OpenLosses, TheWindowTellsOnceWhatTheReaderCouldNotKeep) {
    struct open_case {
        const char* name;
        const char* text;
        const char* loss;  // null: read whole
    };
    const open_case cases[] = {
        {"unknown.tex", "$a \\lorr b + \\lorr c$", "  \\lorr: The Command was ignored (2 times)\n"},
        {"face.mml", "<math><mi>x</mi><mi>\xF0\x9F\x98\x80</mi></math>", "  A character was replaced by '?': U+1F600"},
        {"content.mml", "<math><apply><sign/><ci>x</ci></apply></math>", "  sign: The Tag is not supported. Ignored."},
        {"whole.tex", "$\\frac{a}{b}$", nullptr},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file(c.name, c.text);
        // The message list keeps growing across cases, so only messages after this count belong to
        // this case.
        const std::size_t before = m_ui.messages().size();
        // From the command line, and by File Open.
        CQuorvelixApp& app = start({path});
        // Messages from the command-line start alone; a lossy file must give exactly one here, so
        // the File Open run gives the other.
        const std::size_t from_start = m_ui.messages().size() - before;
        auto o = options();
        o.ask_open_file = [path] {
            return std::optional<app_options::open_file_choice>({path, qv::app::k_open_filter_all_files});
        };
        CQuorvelixApp& again = start({}, start_result::run, o);
        again.MainFrame()->findChild<QAction*>("OpenFile")->trigger();
        const std::vector<std::string> all = message_texts();
        const std::vector<std::string> texts(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // The streamed front() is evaluated only when the expectation fails, and then the list is
        // not empty.
        if (c.loss == nullptr) {
            EXPECT_TRUE(texts.empty()) << texts.front();
        } else {
            EXPECT_EQ(from_start, 1u);
            ASSERT_EQ(texts.size(), 2u);
            for (const std::string& text : texts) {
                EXPECT_EQ(text.find(path + " lacks what the reader could not keep:\n"), 0u) << text;
                EXPECT_NE(text.find(c.loss), std::string::npos) << text;
            }
        }
        // Losses still open the file: the command-line app holds exactly one document.
        EXPECT_EQ(app.Template().Documents().size(), 1u);
        close_frame(app);
        close_frame(again);
    }
}

}  // namespace
