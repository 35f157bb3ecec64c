// Golden files: their sections read and written back unchanged, the texts they can hold, and the
// runner's verdicts on a folder of cases, checking and rewriting.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/golden_file.h"

using qv::test::golden_file;
using qv::test::golden_output;
using qv::test::run_golden_folder;

namespace {

TEST(GoldenFile, SectionsAreReadInOrderAndWrittenBackUnchanged) {
    const std::string content =
        "# a case\n\n<<< qvf\n\\B{\\C(a)}\n\n>>> boxes\nbox 0/0\n  char 0/97\n"
        ">>> warnings\nnone\n\\ no line break at the end\n";
    const golden_file file = golden_file::parse(content);
    EXPECT_EQ(file.preamble(), "# a case\n\n");
    ASSERT_EQ(file.sections().size(), 3u);
    EXPECT_TRUE(file.sections()[0].input);
    EXPECT_EQ(file.input("qvf"), "\\B{\\C(a)}\n\n");
    ASSERT_NE(file.find(false, "boxes"), nullptr);
    EXPECT_EQ(file.find(false, "boxes")->text, "box 0/0\n  char 0/97\n");
    EXPECT_EQ(file.find(false, "warnings")->text, "none");
    // find separates inputs from outputs: boxes exists only as an output.
    EXPECT_EQ(file.find(true, "boxes"), nullptr);
    EXPECT_EQ(file.format(), content);
    // Asking for an input that is absent throws instead of answering empty.
    EXPECT_THROW(file.input("latex"), std::runtime_error);
}

TEST(GoldenFile, EveryTextReadsBackAsItWasSet) {
    // Covers the empty text, texts made only of line breaks, texts with and without a final break,
    // carriage returns, and a header-like line with a leading space.
    for (const char* text :
         {"", "a", "a\n", "a\n\n", "\n", "\n\n", "x\ny", "\r\\CONTENT\r{\r}", " <<< not at the start\n"}) {
        golden_file file = golden_file::parse("<<< in\nx\n");
        file.set_expected("out", text);
        // A section after "out" shows that a text without a final break does not run into the next
        // header.
        file.set_expected("last", "z\n");
        const golden_file again = golden_file::parse(file.format());
        ASSERT_NE(again.find(false, "out"), nullptr);
        EXPECT_EQ(again.find(false, "out")->text, text) << file.format();
        EXPECT_EQ(again.find(false, "last")->text, "z\n");
        EXPECT_EQ(again.input("in"), "x\n");
    }
}

TEST(GoldenFile, AMissingLineBreakAtTheEndOfTheFileIsAnEditorsAndNotTheTexts) {
    // A file ending without a line break reads as if it had one; only the marker line keeps a text
    // without a final break.
    EXPECT_EQ(golden_file::parse("<<< qvf\n\\B{}").input("qvf"), "\\B{}\n");
}

TEST(GoldenFile, SettingAnExpectedSectionReplacesItInPlaceOrAddsItLast) {
    golden_file file = golden_file::parse("<<< qvf\nq\n>>> boxes\nold\n<<< more\nm\n");
    // An existing output keeps its place between the inputs, and a new one is added after every
    // other section.
    file.set_expected("boxes", "new\n");
    file.set_expected("extra", "e\n");
    EXPECT_EQ(file.format(), "<<< qvf\nq\n>>> boxes\nnew\n<<< more\nm\n>>> extra\ne\n");
}

TEST(GoldenFile, MalformedFilesAreRefusedWithTheLine) {
    struct bad_case {
        const char* content;
        const char* line;
    };
    const bad_case cases[] = {
        {"<<<qvf\n", "line 1"},
        {"x\n<<< \n", "line 2"},
        {"<<< a b\n", "line 1"},
        {">>>\n", "line 1"},
        {"<<< qvf\na\n<<< qvf\n", "line 3"},
        {"\\ no line break at the end\n<<< qvf\n", "line 1"},
        {"<<< qvf\n\\ no line break at the end\n", "line 2"},
        {"<<< qvf\na\n\\ no line break at the end\nb\n", "line 3"},
    };
    for (const bad_case& c : cases) {
        try {
            golden_file::parse(c.content);
            ADD_FAILURE() << c.content << " was read";
        } catch (const std::runtime_error& e) {
            // The message must begin with the line number; rfind(…, 0) == 0 is a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.line, 0), 0u) << c.content << ": " << e.what();
        }
    }
    // The same name may stand once as an input and once as an output (a round trip).
    EXPECT_NO_THROW(golden_file::parse("<<< qvf\na\n>>> qvf\na\n"));
}

TEST(GoldenFile, TextsWithLinesThatLookLikeHeadersCannotBeKept) {
    // A leading space or a shorter ">>" is allowed; only a line starting with a header or the
    // marker is not.
    EXPECT_TRUE(qv::test::golden_text_fits("a\n <<< b\n>> c"));
    EXPECT_FALSE(qv::test::golden_text_fits("a\n<<< b\n"));
    EXPECT_FALSE(qv::test::golden_text_fits(">>>"));
    EXPECT_FALSE(qv::test::golden_text_fits("a\n\\ no line break at the end"));
}

// A fresh folder of cases, removed afterwards.
class GoldenFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus a counter keeps folders apart between parallel test processes and
        // between tests in one process.
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("qv_golden_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(folder_, ec);
    }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder_;
};

// The output "upper" is the input "in" in capitals; an input "fail" makes the producer throw.
std::vector<golden_output> upper(const golden_file& file) {
    // The "fail" input lets one case exercise the producer throwing.
    if (file.find(true, "fail") != nullptr) throw std::runtime_error("cannot produce");
    std::string text = file.input("in");
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {{"upper", text}};
}

TEST_F(GoldenFolder, EachCaseIsCheckedAndEveryFailureNamesItsFile) {
    struct case_file {
        const char* name;
        const char* content;
        const char* failure;  // how its failure begins; null: it passes
    };
    const case_file cases[] = {
        {"a_pass.test", "# passes\n<<< in\nab\ncd\n>>> upper\nAB\nCD\n", nullptr},
        {"b_differs.test", "<<< in\nab\ncd\n>>> upper\nAB\nCX\n",
         "b_differs.test: \">>> upper\" differs, first at line 2:\n  expected \"CX\"\n  produced \"CD\"\n"
         "produced:\nAB\nCD\n"},
        {"c_missing.test", "<<< in\nab\n", "c_missing.test: no expected section \">>> upper\""},
        {"d_unproduced.test", "<<< in\nab\n>>> upper\nAB\n>>> lower\nab\n",
         "d_unproduced.test: nothing produces the expected section \">>> lower\""},
        {"e_throws.test", "<<< in\nab\n<<< fail\n>>> upper\nAB\n", "e_throws.test: cannot produce"},
        {"f_no_input.test", ">>> upper\nAB\n", "f_no_input.test: no input section \"<<< in\""},
        {"g_malformed.test", "<<<in\n", "g_malformed.test: line 1"},
    };
    for (const case_file& c : cases) write(c.name, c.content);
    // A file without the .test ending is not counted as a case.
    write("notes.txt", "not a case\n");
    const auto run = run_golden_folder(folder_, upper, false);
    // All seven .test files count, the malformed one included.
    EXPECT_EQ(run.cases, 7);
    EXPECT_EQ(run.rewritten, 0);
    std::size_t next = 0;
    // Failures are expected in file name order, a to g, each starting with its file's name.
    for (const case_file& c : cases) {
        if (c.failure == nullptr) continue;
        ASSERT_LT(next, run.failures.size()) << c.name;
        EXPECT_EQ(run.failures[next].rfind(c.failure, 0), 0u) << run.failures[next];
        ++next;
    }
    EXPECT_EQ(next, run.failures.size());
    // Checking writes nothing.
    for (const case_file& c : cases) EXPECT_EQ(read(c.name), c.content);
}

TEST_F(GoldenFolder, UpdatingRewritesOnlyWhatDiffersOrIsMissingAndThenEveryCasePasses) {
    struct case_file {
        const char* name;
        const char* before;
        const char* after;
    };
    const case_file cases[] = {
        {"a_pass.test", "# passes\n<<< in\nab\n>>> upper\nAB\n", "# passes\n<<< in\nab\n>>> upper\nAB\n"},
        // The free text, the inputs and the order of the sections stay.
        {"b_differs.test", "# the description stays\n\n<<< in\nab\ncd\n>>> upper\nAB\nCX\n<<< later\nkept\n",
         "# the description stays\n\n<<< in\nab\ncd\n>>> upper\nAB\nCD\n<<< later\nkept\n"},
        {"c_missing.test", "<<< in\nno break", "<<< in\nno break\n>>> upper\nNO BREAK\n"},
        // A case with a section nothing produces is left for its author.
        {"d_unproduced.test", "<<< in\nab\n>>> upper\nXX\n>>> lower\nab\n",
         "<<< in\nab\n>>> upper\nXX\n>>> lower\nab\n"},
    };
    for (const case_file& c : cases) write(c.name, c.before);
    const auto run = run_golden_folder(folder_, upper, true);
    EXPECT_EQ(run.cases, 4);
    // Only b and c change; a already passes and d keeps its failure.
    EXPECT_EQ(run.rewritten, 2);
    ASSERT_EQ(run.failures.size(), 1u);
    EXPECT_EQ(run.failures[0], "d_unproduced.test: nothing produces the expected section \">>> lower\"");
    for (const case_file& c : cases) EXPECT_EQ(read(c.name), c.after) << c.name;
    // No temporary .tmp file is left beside a rewritten case.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b_differs.test.tmp"));

    std::filesystem::remove(folder_ / "d_unproduced.test");
    // Once the case nothing can satisfy is gone, a plain check of the three left passes.
    const auto again = run_golden_folder(folder_, upper, false);
    EXPECT_EQ(again.cases, 3);
    EXPECT_TRUE(again.failures.empty()) << again.failures.front();
}

TEST_F(GoldenFolder, AFolderWithoutCasesFails) {
    write("readme.txt", "no cases\n");
    const auto run = run_golden_folder(folder_, upper, false);
    // An empty folder is one failure, not a silent pass, and so is a folder that does not exist.
    EXPECT_EQ(run.cases, 0);
    ASSERT_EQ(run.failures.size(), 1u);
    const auto missing = run_golden_folder(folder_ / "absent", upper, false);
    EXPECT_EQ(missing.failures.size(), 1u);
}

TEST(GoldenUpdate, OnlyTheValueOneAsksForRewriting) {
    struct env_case {
        const char* value;  // null: unset
        bool update;
    };
    // The variable's value is saved first and restored at the end, so later tests see it as
    // before.
    const char* saved = std::getenv("QV_UPDATE_GOLDEN");
    const std::string saved_value = saved != nullptr ? saved : "";
    // Only the exact value "1" asks for rewriting; unset, "0", empty and "yes" do not.
    for (const env_case& c : {env_case{nullptr, false}, env_case{"1", true}, env_case{"0", false}, env_case{"", false},
                              env_case{"yes", false}}) {
        if (c.value == nullptr) {
            ::unsetenv("QV_UPDATE_GOLDEN");
        } else {
            ::setenv("QV_UPDATE_GOLDEN", c.value, 1);
        }
        EXPECT_EQ(qv::test::golden_update_requested(), c.update) << (c.value != nullptr ? c.value : "unset");
    }
    if (saved != nullptr) {
        ::setenv("QV_UPDATE_GOLDEN", saved_value.c_str(), 1);
    } else {
        ::unsetenv("QV_UPDATE_GOLDEN");
    }
}

}  // namespace
