// What one read may build is bounded, and running out of memory never leaves the reader: text
// asking for more nodes, longer arguments or more font-name copies than a read holds fails with
// failure 1 and frees what it built; an allocation failure anywhere in a read is failure 1 too.
// Long rows read with every link in place, and the fonts a file names are asked about and
// reported once per name, in a bounded list.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "layout/qvf_test_support.h"

namespace {

using namespace qvf_test;

const std::string k_header = "\\INFORMATION{\\VERSION(5,6,0)}";

std::string with_content(const std::string& box) { return k_header + "\\SETTING{}\\CONTENT{" + box + "}"; }
std::string with_settings(const std::string& lines, const std::string& box = "\\B{\\C(a)}") {
    return k_header + "\\SETTING{" + lines + "}\\CONTENT{" + box + "}";
}
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class QvfLimits : public QvfFixture {
protected:
    // Reads with the limits a case sets on a fresh reader; the failure code, 0 when it read.
    template <typename Setup>
    std::uint32_t failure_with(const std::string& text, Setup setup) {
        ceqn_import_mgr reader;
        setup(reader);
        ceq* root = read_text(text, reader);
        ceq_free_tree(root);
        if (root != nullptr) return 0;
        EXPECT_NE(reader.failure, 0u);
        return reader.failure;
    }
};

TEST_F(QvfLimits, ANodeBudgetRefusesTextAskingForMoreNodes) {
    // The root box is one node of the budget; every character, box and strut another.
    struct limit_case {
        std::string content;
        std::uint32_t nodes;  // what the text makes
    };
    const limit_case cases[] = {
        {"\\B{" + repeated("\\C(x)", 99) + "}", 100},
        {"\\B{\\C(" + std::string(99, 'x') + ")}", 100},
        {"\\B{\\u(" + repeated("233,", 98) + "233)}", 100},
        {"\\B{\\S(" + repeated("1,", 98) + "1)}", 100},
        {"\\B{" + repeated("\\B{\\C(ab)}", 33) + "}", 100},
        {"\\B{" + repeated("\\MS", 99) + "}", 100},
        // Nodes made and given up count too: a line space is read as a node and folded away.
        {"\\B{" + repeated("\\LS(1,1,120)", 98) + "\\C(x)}", 100},
    };
    for (const auto& c : cases) {
        const std::string text = with_content(c.content);
        EXPECT_EQ(failure_with(text, [&](ceqn_import_mgr& r) { r.max_nodes = c.nodes; }), 0u) << c.content;
        EXPECT_EQ(failure_with(text, [&](ceqn_import_mgr& r) { r.max_nodes = c.nodes - 1; }), fail_out_of_memory)
            << c.content;
    }
}

// What the user is told: a text refused by the node budget names the bound, since no memory ran out; one refused
// for another bound, or for memory itself, gives no such reason.
TEST_F(QvfLimits, ARefusalByTheNodeBudgetNamesTheBound) {
    const std::string text = with_content("\\B{" + repeated("\\C(x)", 99) + "}");
    ceqn_import_mgr reader;
    reader.max_nodes = 99;
    ceq_free_tree(read_text(text, reader));
    EXPECT_EQ(reader.failure, fail_out_of_memory);
    EXPECT_EQ(reader.failure_reason, "more than 99 nodes, the most one equation holds");
    // The same reader reading again within its budget keeps no reason of the read before.
    reader.max_nodes = 100;
    ceq* root = read_text(text, reader);
    EXPECT_NE(root, nullptr);
    ceq_free_tree(root);
    EXPECT_EQ(reader.failure, 0u);
    EXPECT_EQ(reader.failure_reason, "");
    ceqn_import_mgr bytes;
    bytes.max_text_bytes = 10;
    ceq_free_tree(read_text(with_content("\\B{\\C(" + std::string(11, 'x') + ")}"), bytes));
    EXPECT_EQ(bytes.failure, fail_out_of_memory);
    EXPECT_EQ(bytes.failure_reason, "");
}

TEST_F(QvfLimits, ArgumentsGroupsAndKeywordsAreBoundedInBytes) {
    constexpr std::uint32_t k_bytes = 1000;
    const auto bounded = [](ceqn_import_mgr& r) { r.max_text_bytes = k_bytes; };
    struct text_case {
        std::string text;
        std::uint32_t failure;
    };
    const std::string fits(k_bytes, 'x');
    const std::string over(k_bytes + 1, 'x');
    const text_case cases[] = {
        {with_content("\\B{\\C(" + fits + ")}"), 0},
        {with_content("\\B{\\C(" + over + ")}"), fail_out_of_memory},
        // Each argument of a character item is taken alone.
        {with_content("\\B{\\C(" + fits + "," + fits + ")}"), 0},
        {"\\INFORMATION{\\TITLE(" + fits + ")}\\SETTING{}\\CONTENT{\\B{}}", 0},
        {"\\INFORMATION{\\TITLE(" + over + ")}\\SETTING{}\\CONTENT{\\B{}}", fail_out_of_memory},
        {with_settings("\\" + over + "(1)"), fail_out_of_memory},
        // The arguments of any other list are held together: their bytes add up.
        {with_settings("\\FONT(0," + std::string(k_bytes / 2, 'a') + "," + std::string(k_bytes / 2 - 10, 'b') + ")"),
         0},
        {with_settings("\\FONT(0," + std::string(k_bytes / 2, 'a') + "," + std::string(k_bytes / 2 + 1, 'b') + ")"),
         fail_out_of_memory},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_with(c.text, bounded), c.failure) << c.text.substr(0, 80);
}

TEST_F(QvfLimits, ListsOtherThanCharacterItemsHoldABoundedNumberOfArguments) {
    const auto ten = [](ceqn_import_mgr& r) { r.max_arguments = 10; };
    EXPECT_EQ(failure_with(with_settings("\\GAP(0,1,2,3,4,5,6,7,8,9,10)"), ten), fail_out_of_memory);
    EXPECT_EQ(failure_with(with_settings("\\ROOT(1,2,3,4,5)"), ten), 0u);
    // A character item's list is read one argument at a time and knows no such bound.
    EXPECT_EQ(failure_with(with_content("\\B{\\u(" + repeated("233,", 40) + "233)}"), ten), 0u);
}

TEST_F(QvfLimits, FontNamesCopiedIntoCharactersCountAgainstTheRead) {
    const std::string name(40, 'f');
    const auto hundred = [](ceqn_import_mgr& r) { r.max_font_name_bytes = 100; };
    EXPECT_EQ(failure_with(with_settings("\\FONT(0," + name + ")", "\\B{\\C[,,,,,0](xy)}"), hundred), 0u);
    EXPECT_EQ(failure_with(with_settings("\\FONT(0," + name + ")", "\\B{\\C[,,,,,0](xyz)}"), hundred),
              fail_out_of_memory);
    // A number no line named copies nothing.
    EXPECT_EQ(failure_with(with_settings("\\FONT(0," + name + ")", "\\B{\\C[,,,,,7](xyzxyz)}"), hundred), 0u);
}

TEST_F(QvfLimits, TheLastFontLineOfANumberNamesItsFont) {
    ceqn_import_mgr reader;
    ceq* root = read_text(with_settings("\\FONT(5,First)\\FONT(105,Other)\\FONT(5,Second)",
                                        "\\B{\\C[,,,,,5](a)\\C[,,,,,105](b)\\C[,,,,,205](c)}"),
                          reader);
    ASSERT_NE(root, nullptr) << reader.failure;
    const ceq* a = root->first_child;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->next, nullptr);
    ASSERT_NE(a->next->next, nullptr);
    EXPECT_TRUE(mystring_equal_cstr(a->cell.name, "Second"));
    EXPECT_TRUE(mystring_equal_cstr(a->next->cell.name, "Other"));
    EXPECT_TRUE(a->next->next->cell.name.empty());
    ceq_free_tree(root);
}

// An element reader that runs out of memory in the middle of a read.
class exhausted_element : public ceqn_element {
public:
    ceq* read_element(ceqn_import_mgr*, int) const override { throw std::bad_alloc(); }
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
};

class scoped_kind_element {
public:
    scoped_kind_element(int kind, const ceqn_element* element) : kind_(kind), saved_(ceqn_element_for_kind(kind)) {
        ceqn_register_kind_element(kind, element);
    }
    ~scoped_kind_element() { ceqn_register_kind_element(kind_, saved_); }

private:
    int kind_;
    const ceqn_element* saved_;
};

bool no_memory_for_fonts(const char*) { throw std::bad_alloc(); }

// Half-built boxes, runs and accents are freed on the way out (the sanitizer build checks that
// nothing leaks).
TEST_F(QvfLimits, RunningOutOfMemoryIsFailureOneAndLosesNothing) {
    const exhausted_element exhausted;
    scoped_kind_element fill(ceq_kind_hfill, &exhausted);
    const std::string contents[] = {
        "\\B{\\HF}",
        "\\B{\\C(ab)\\B{\\S(1,2)\\HF}\\C(c)}",
        "\\B{\\A(2,3){\\B{\\C(x)\\HF}}}",
        "\\B{\\VP\\B{\\HF}}",
    };
    for (const auto& content : contents) {
        ceqn_import_mgr reader;
        EXPECT_EQ(read_text(with_content(content), reader), nullptr) << content;
        EXPECT_EQ(reader.failure, fail_out_of_memory) << content;
    }

    // The settings block and the settings-only read too.
    ceqn_set_font_check(no_memory_for_fonts);
    ceqn_import_mgr reader;
    EXPECT_EQ(read_text(with_settings("\\FONT(0,Anything)"), reader), nullptr);
    EXPECT_EQ(reader.failure, fail_out_of_memory);
    const std::string text = with_settings("\\sz(3,2,14)\\FONT(0,Anything)\\sz(4,2,15)");
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    ceqn_import_mgr settings;
    settings.read_settings(&in);
    EXPECT_EQ(settings.failure, fail_out_of_memory);
    EXPECT_FLOAT_EQ(settings.sizes[3].value, 14.0f);  // what was read before the failure stays
}

// Every item of a long row ends up a child of the row, in order, with its links both ways.
TEST_F(QvfLimits, ALongRowOfItemsReadsWithEveryLinkInPlace) {
    constexpr int k_items = 20000;
    std::string row = "\\B{";
    for (int i = 0; i < k_items; ++i) {
        // Single characters, runs of two, a tab (no node), a line space (folded into the row) and
        // symbols, in turn.
        switch (i % 5) {
            case 0:
                row += "\\C(x)";
                break;
            case 1:
                row += "\\C(ab)";
                break;
            case 2:
                row += "#\\S(1)";
                break;
            case 3:
                row += "\\LS(1,1,120)\\MS";
                break;
            default:
                row += "\\u(233)";
                break;
        }
    }
    ceqn_import_mgr reader;
    ceq* root = read_text(with_content(row + "}"), reader);
    ASSERT_NE(root, nullptr) << reader.failure;
    int count = 0;
    const ceq* previous = nullptr;
    for (const ceq* n = root->first_child; n != nullptr; n = n->next) {
        ASSERT_EQ(n->parent, root) << count;
        ASSERT_EQ(n->previous, previous) << count;
        ASSERT_NE(n->kind, ceq_kind_linespace) << count;
        previous = n;
        ++count;
    }
    EXPECT_EQ(count, k_items / 5 * 6);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->code, 233);
    const auto* record = dynamic_cast<const cinfo_box*>(root->info);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->space_before.value, 120.0f);
    ceq_free_tree(root);
}

// Counts the questions asked of the font system; names starting "Nowhere" are not installed.
int font_questions = 0;
bool nowhere_is_missing(const char* name) {
    ++font_questions;
    return std::string(name).rfind("Nowhere", 0) != 0;
}

TEST_F(QvfLimits, EachFontNameIsAskedOnceAReadAndReportedOnce) {
    ceqn_set_font_check(nowhere_is_missing);
    const char* names[] = {"Nowhere Sans", "Here Serif", "Nowhere Mono"};
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "\\FONT(" + std::to_string(i) + "," + names[i % 3] + ")";
    const std::string text = with_settings(lines);

    font_questions = 0;
    EXPECT_EQ(failure_of(text), 0u);
    EXPECT_EQ(font_questions, 3);
    EXPECT_EQ(text_of(ceqn_missing_fonts()), "Nowhere Sans, Nowhere Mono");

    // Another read asks again, but a name already in the list is not listed twice.
    EXPECT_EQ(failure_of(text), 0u);
    EXPECT_EQ(font_questions, 6);
    EXPECT_EQ(text_of(ceqn_missing_fonts()), "Nowhere Sans, Nowhere Mono");

    // Once the document has reported and emptied the list, the names are listed afresh.
    ceqn_missing_fonts().clear();
    EXPECT_EQ(failure_of(with_settings("\\FONT(0,Nowhere Mono)")), 0u);
    EXPECT_EQ(text_of(ceqn_missing_fonts()), "Nowhere Mono");
}

TEST_F(QvfLimits, TheMissingFontListIsBounded) {
    ceqn_set_font_check(nowhere_is_missing);
    std::string lines;
    std::vector<std::string> faces;
    for (int i = 0; i < 40; ++i) {
        // Longer than a face name may be: the font system sees only its first 31 bytes.
        const std::string number = std::to_string(100 + i);
        const std::string name = "Nowhere " + number + std::string(40, '-') + "end";
        faces.push_back(name.substr(0, 31));
        lines += "\\FONT(" + std::to_string(i) + "," + name + ")";
    }
    font_questions = 0;
    EXPECT_EQ(failure_of(with_settings(lines)), 0u);
    EXPECT_EQ(font_questions, 40);
    std::string expected;
    for (std::size_t i = 0; i < ceqn_missing_fonts_max_names; ++i) expected += faces[i] + ", ";
    expected += ceqn_missing_fonts_more;
    EXPECT_EQ(text_of(ceqn_missing_fonts()), expected);
}

TEST_F(QvfLimits, AReadAsksAboutABoundedNumberOfFaces) {
    ceqn_set_font_check(nowhere_is_missing);
    std::string lines;
    for (std::size_t i = 0; i < ceqn_qvf_max_font_checks + 100; ++i) {
        lines += "\\FONT(" + std::to_string(i) + ",Here " + std::to_string(i) + ")";
    }
    font_questions = 0;
    EXPECT_EQ(failure_of(with_settings(lines)), 0u);
    EXPECT_EQ(font_questions, static_cast<int>(ceqn_qvf_max_font_checks));
    EXPECT_TRUE(ceqn_missing_fonts().empty());
}

}  // namespace
