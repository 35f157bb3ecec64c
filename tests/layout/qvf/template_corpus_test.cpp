// The whole template corpus: examples/templates.qvf shows every template code 0-63 as a table,
// code 8r + c in row r and column c of a matrix. Every code has its class; each cell alone is read
// and written back exactly as the file holds it, and again unchanged; the whole file is written
// back as it stands (its date aside) and again unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/services/ceqn_element.h"
#include "layout/qvf_test_support.h"

namespace {

constexpr int k_columns = 8;
constexpr int k_rows = 8;

std::string examples_path(const char* name) { return std::string(QV_TEST_DATA_DIR) + "/../../examples/" + name; }

// The position just past the brace group that opens at `open` ("{"), with backslash escapes and
// keywords passed over; npos when the group does not close.
std::size_t past_group(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// The items "<key>...{...}" that follow one another from `at` up to `end`, each with its group.
std::vector<std::string> items(const std::string& text, std::size_t at, std::size_t end, const std::string& key) {
    std::vector<std::string> out;
    while (at < end && text.compare(at, key.size(), key) == 0) {
        const std::size_t open = text.find('{', at);
        const std::size_t next = open == std::string::npos ? open : past_group(text, open);
        if (next == std::string::npos || next > end) break;
        out.push_back(text.substr(at, next - at));
        at = next;
    }
    return out;
}

// The cells of the table, by code (empty when the file is not laid out as a table of 64).
std::vector<std::string> cells_by_code(const std::string& text) {
    const std::string table = "\\T(47,8,8,";
    const std::size_t at = text.find(table, text.find("\\CONTENT"));
    if (at == std::string::npos) return {};
    const std::size_t open = text.find('{', at);
    const std::size_t end = past_group(text, open);
    if (end == std::string::npos) return {};
    const std::vector<std::string> columns = items(text, open + 1, end - 1, "\\R(");
    if (columns.size() != k_columns) return {};
    std::vector<std::string> cells(k_columns * k_rows);
    for (int c = 0; c < k_columns; ++c) {
        const std::string& column = columns[static_cast<std::size_t>(c)];
        const std::size_t first = column.find('{');
        const std::vector<std::string> rows = items(column, first + 1, column.size() - 1, "\\B{");
        if (rows.size() != k_rows) return {};
        for (int r = 0; r < k_rows; ++r)
            cells[static_cast<std::size_t>(r * k_columns + c)] = rows[static_cast<std::size_t>(r)];
    }
    return cells;
}

// The code of the first template item in a cell, -1 when it has none.
int first_template_code(const std::string& cell) {
    const std::size_t at = cell.find("\\T(");
    if (at == std::string::npos) return -1;
    return std::atoi(cell.c_str() + at + 3);
}

std::string without_date(std::string text) {
    const std::size_t at = text.find("\\DATE(");
    if (at == std::string::npos) return text;
    const std::size_t end = text.find('\r', at);
    return text.erase(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string code_name(int code) {
    const ctempl_traits* t = ctempl_traits_of(code);
    return std::to_string(code) + " " + (t != nullptr ? t->name : "?");
}

class TemplateCorpus : public qvf_test::QvfFixture {
protected:
    const std::string file_ = qvf_test::read_file(examples_path("templates.qvf"));
};

TEST_F(TemplateCorpus, EveryTemplateCodeHasItsClass) {
    std::string missing;
    for (int code = 0; code < ctempl_code_count; ++code) {
        if (template_element_for_code(code) == nullptr) missing += " " + code_name(code) + ";";
    }
    EXPECT_EQ(missing, "") << "template codes without a class";
}

TEST_F(TemplateCorpus, TheExampleShowsEveryCodeInOrder) {
    ASSERT_FALSE(file_.empty());
    const std::vector<std::string> cells = cells_by_code(file_);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(ctempl_code_count)) << "not a table of 8 columns of 8 cells";
    for (int code = 0; code < ctempl_code_count; ++code)
        EXPECT_EQ(first_template_code(cells[static_cast<std::size_t>(code)]), code)
            << cells[static_cast<std::size_t>(code)];
}

TEST_F(TemplateCorpus, EachCodeAloneIsWrittenAsTheExampleHoldsItAndAgainUnchanged) {
    const std::vector<std::string> cells = cells_by_code(file_);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(ctempl_code_count));
    std::string failing;
    for (int code = 0; code < ctempl_code_count; ++code) {
        const std::string& cell = cells[static_cast<std::size_t>(code)];
        SCOPED_TRACE(code_name(code) + ": " + cell);
        ceqn_import_mgr reader;
        ceq* root = read_text("\\INFORMATION{}\\SETTING{}\\CONTENT{" + cell + "}", reader);
        if (root == nullptr) {
            failing += " " + code_name(code) + " (failure " + std::to_string(reader.failure) + ");";
            continue;
        }
        const std::string first = write_read(reader, root);
        const std::size_t content = first.find("\\CONTENT\r{\r");
        ASSERT_NE(content, std::string::npos);
        EXPECT_EQ(first.substr(content), "\\CONTENT\r{\r" + cell + "\r}\r");
        EXPECT_EQ(round_trip(first), first);
    }
    EXPECT_EQ(failing, "") << "codes that do not read";
}

TEST_F(TemplateCorpus, TheWholeExampleIsWrittenBackAsItStands) {
    ASSERT_FALSE(file_.empty());
    ceqn_import_mgr reader;
    ceq* root = read_text(file_, reader);
    ASSERT_NE(root, nullptr) << "failure " << reader.failure;
    std::set<int> codes;
    std::vector<const ceq*> stack{root};
    while (!stack.empty()) {
        const ceq* n = stack.back();
        stack.pop_back();
        if (n->kind == ceq_kind_template) codes.insert(n->subkind);
        for (const ceq* c = n->first_child; c != nullptr; c = c->next) stack.push_back(c);
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(ctempl_code_count));
    const std::string first = write_read(reader, root);
    EXPECT_EQ(without_date(first), without_date(file_));
    EXPECT_EQ(round_trip(first), first);
}

}  // namespace
