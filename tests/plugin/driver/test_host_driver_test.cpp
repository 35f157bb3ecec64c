// The test host's driver, run as a child: a described document, one action, the document printed.
#include <gtest/gtest.h>

#include "plugin/plugin_test_support.h"
#include "support/external_program.h"

namespace {

using namespace qv::test;

// `run` writes the equation EPS and the description into the test folder. It runs the driver with
// the description's path, then the action's words, then `--data` and a data folder, and returns
// whether the program ran, its status and its output.
class TestHostDriver : public plugin_test {
protected:
    program_result run(const std::string& description, std::vector<std::string> action) {
        write_file_bytes(dir_ / "eq.eps", small_equation_eps(20, 12));
        write_file_bytes(dir_ / "doc.txt", description);
        std::vector<std::string> argv = {QV_TEST_HOST_DRIVER, (dir_ / "doc.txt").string()};
        argv.insert(argv.end(), action.begin(), action.end());
        argv.push_back("--data");
        argv.push_back((dir_ / "data").string());
        return run_program(argv);
    }
};

TEST_F(TestHostDriver, RunsAnActionAndPrintsTheDocument) {
    const std::string eq = (dir_ / "eq.eps").string();
    // The description opens a saved document, adds text frame t on page 0 and an inline item e
    // anchored in t at 0 that links eq.eps. Each item goes on its own line.
    const std::string base = "document Report.indd " + (dir_ / "Report.indd").string() +
                             "\nt = text 0 so $$x^2$$ ok\\rnext\ne = inline t 0 " + eq + "\n";
    struct row {
        const char* what;
        std::string description;
        std::vector<std::string> action;
        int status;
        // Each expected line need only occur somewhere in the output; their order is not checked.
        std::vector<std::string> lines;  // each found in the output
    };
    const row rows[] = {
        {"text to equation",
         base + "select-text t 9 9\n",
         {"convert-text"},
         0,
         {"story 2 \"[anchor]so [anchor] ok\\rnext\"", "session mode 7 item 5 text \"$$x^2$$\"",
          "undo step Convert Text To Equation"}},
        {"shift baseline", base + "select t\n", {"shift-baseline"}, 0, {"(e) frame inline at 0 shift -8"}},
        {"export all",
         base,
         {"export-all", dir_.string()},
         0,
         {"alert \"Equations exported: 1\nembedded: 0, linked: 1\n\""}},
        {"closing the last document", base, {"close"}, 0, {"no document", "sessions stopped"}},
        {"nothing to edit", base + "select t\n", {"edit-equation"}, 1, {"action edit-equation not done"}},
    };
    // A failed action exits with status 1, and the row checks both the status and the text of the
    // output.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const program_result result = run(r.description, r.action);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, r.status) << result.out;
        for (const std::string& line : r.lines)
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

// A description that cannot be read exits with status 2. The message names the file and the line,
// here 2, where the unknown item kind stands.
TEST_F(TestHostDriver, ABadDescriptionSaysWhere) {
    const program_result result = run("document D.indd\nx = circle 0\n", {"states"});
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("doc.txt:2: no item kind circle"), std::string::npos) << result.out;
}

}  // namespace
