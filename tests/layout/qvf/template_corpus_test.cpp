// The whole template corpus: examples/templates.qvf shows every template code 0-63 as a table,
// code 8r + c in row r and column c of a matrix. Every code has its class; each cell alone is read
// and written back exactly as the file holds it, and again unchanged; the whole file is written
// back as it stands (its date aside) and again unchanged.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "core/model/ceq_info.h"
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

// What the records of a tree hold that its text carries, in the order a walk meets them: the fields
// of every template's alignment record that its parameter shape writes (the value only in the script
// mode that uses it), its matrix record, and every stretchy symbol's count or frame type.
std::string records_of(const ceq* n) {
    std::string out;
    const auto* a = dynamic_cast<const cinfo_align*>(n->info);
    const ctempl_traits* t = n->kind == ceq_kind_template ? ctempl_traits_of(n->subkind) : nullptr;
    if (a != nullptr && t != nullptr) {
        constexpr std::int32_t shifted_mode = 5;
        const bool mode = t->shape == ctempl_shape_d || t->shape == ctempl_shape_e;
        const bool position = t->shape == ctempl_shape_b || t->shape == ctempl_shape_c;
        const bool value = t->shape == ctempl_shape_d || (t->shape == ctempl_shape_e && a->mode == shifted_mode);
        out += "T" + std::to_string(n->subkind) + "(" + (mode ? std::to_string(a->mode) : "") + "," +
               (position ? std::to_string(a->position) : "") + "," + (value ? std::to_string(a->value) : "") + ")";
    }
    if (const auto* m = dynamic_cast<const cinfo_matrix*>(n->info)) {
        out += "M(" + std::to_string(m->rows) + "," + std::to_string(m->columns) + "," + std::to_string(m->row_align) +
               "," + std::to_string(m->column_align) + "," + std::to_string(m->same_width) + "," +
               std::to_string(m->second_flag) + ")";
        for (int i = 0; i < k_matrix_rule_count; ++i) {
            if (const ceq* rule = m->hline_node(i))
                out += "HL" + std::to_string(i) + "(" + std::to_string(rule->color) + ")";
        }
    }
    if (n->kind == ceq_kind_stretchy) {
        const auto* frame = dynamic_cast<const cinfo_boxstyle*>(n->info);
        out += "V" + std::to_string(n->subkind) + "(" + std::to_string(n->code) + "," +
               std::to_string(frame != nullptr ? frame->frame_type : 0) + ")";
    }
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) out += records_of(c);
    return out;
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

// Whatever number the reader takes at a parameter position is written so that it reads back as the
// same number: every position of every template code's parameter list, and the value after a
// stretchy code, with negative, zero and extreme values. A negative number written as an unsigned
// one no longer read, and the equation was lost.
TEST_F(TemplateCorpus, EveryParameterTheReaderTakesIsWrittenSoThatItReadsBackTheSame) {
    const std::vector<std::string> cells = cells_by_code(file_);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(ctempl_code_count));
    const std::vector<long long> values = {INT_MIN, INT_MIN + 1, -100, -2, -1, 0, 1, 2, 5, 100, INT_MAX};
    // Text, read once, written, read again: the second reading holds what the first did, and the
    // text written from it is the same.
    std::string failing;
    const auto check = [&](const std::string& items) {
        ceqn_import_mgr first_reader;
        ceq* first = read_text("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + items + "}}", first_reader);
        if (first == nullptr) {
            failing += " " + items + " (not read, failure " + std::to_string(first_reader.failure) + ");";
            return;
        }
        const std::string held = records_of(first);
        const std::string written = write_read(first_reader, first);
        ceqn_import_mgr second_reader;
        ceq* second = read_text(written, second_reader);
        if (second == nullptr) {
            failing += " " + items + " (written text not read, failure " + std::to_string(second_reader.failure) + ");";
            return;
        }
        const std::string held_again = records_of(second);
        if (held_again != held) failing += " " + items + " (" + held + " came back as " + held_again + ");";
        if (write_read(second_reader, second) != written) failing += " " + items + " (written differently again);";
    };
    for (int code = 0; code < ctempl_code_count; ++code) {
        const std::string& cell = cells[static_cast<std::size_t>(code)];
        // The cell is "\B{...}" with the code's template first inside it.
        const std::size_t at = cell.find("\\T(");
        const std::size_t close = cell.find(')', at);
        ASSERT_NE(close, std::string::npos) << cell;
        const std::string before = cell.substr(3, at - 3);
        const std::string after = cell.substr(close + 1, cell.size() - close - 2);
        // The matrix keeps its size (its columns must hold that many cells) and varies the rest.
        const bool matrix = code == ctempl_code_matrix;
        const std::vector<std::string> kept = matrix ? std::vector<std::string>{"2", "2"} : std::vector<std::string>{};
        const int free_positions = 3;
        for (int count = 1; count <= free_positions; ++count) {
            for (int position = 0; position < count; ++position) {
                for (const long long v : values) {
                    std::string list = "\\T(" + std::to_string(code);
                    for (const std::string& k : kept) list += "," + k;
                    for (int p = 0; p < count; ++p)
                        list += "," + (p == position ? std::to_string(v) : std::string("0"));
                    check(before + list + ")" + after);
                }
            }
        }
    }
    // A matrix rule's colour, the one number of its item that any int may be.
    for (const long long v : values) {
        check("\\T(47,2,2,0,1){\\HL(23,0,0,1," + std::to_string(v) +
              ")\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}");
    }
    for (int code = 0; code < cvariable_code_count; ++code) {
        if (cvariable_traits_of(code)->parameter == cvariable_parameter::none) continue;
        for (const long long v : values) check("\\V(" + std::to_string(code) + "," + std::to_string(v) + ")");
    }
    EXPECT_EQ(failing, "");
}

}  // namespace
