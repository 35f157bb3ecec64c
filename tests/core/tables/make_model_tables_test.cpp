// The generator of the model's tables and vocabulary (resources/tables/make_model_tables.py): the
// shipped tables pass, and a defective row stops it with the file and line before anything is
// written, so that the build stops there instead of compiling a wrong table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Folder given at build time through QV_RESOURCE_DIR; it holds the tables/ folder,
// fonts/symbols.tsv and the generator script that every test runs.
const std::string resource_dir = QV_RESOURCE_DIR;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, because the
// iterator range is then empty.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies of the tables in a folder of their own (tests run in parallel), removed again by the
// destructor, and the generator run on them.
class table_copy {
public:
    // mkdtemp fills in the XXXXXX in the buffer itself, so afterwards pattern holds the new
    // folder's name. Only the .tsv files of tables/ are copied. symbols.tsv comes from fonts/ and
    // goes to the top of the folder, which is where table() looks for it.
    table_copy() {
        std::string pattern = (fs::temp_directory_path() / "qv_model_tables_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        base_ = pattern;
        fs::create_directories(base_ / "tables");
        fs::create_directories(base_ / "out");
        for (const auto& entry : fs::directory_iterator(resource_dir + "/tables")) {
            if (entry.path().extension() == ".tsv")
                fs::copy_file(entry.path(), base_ / "tables" / entry.path().filename());
        }
        fs::copy_file(resource_dir + "/fonts/symbols.tsv", base_ / "symbols.tsv");
    }
    // Copying is deleted because two owners would each remove_all the same folder.
    table_copy(const table_copy&) = delete;
    table_copy& operator=(const table_copy&) = delete;
    ~table_copy() { fs::remove_all(base_); }

    // symbols.tsv is the one table kept outside tables/, mirroring where the constructor put it.
    fs::path table(const std::string& name) const {
        return name == "symbols.tsv" ? base_ / name : base_ / "tables" / name;
    }

    // Replaces the start of the first line that starts with `from` (a row's opening fields) and
    // answers its line number; 0 when no line does. An empty `to` drops the row.
    int replace_row(const std::string& name, const std::string& from, const std::string& to) const {
        // The whole file is read and written back, changing at most one row. For example, with
        // from "102\tprime_after\t" and to "102\tsup_after\t", only that prefix changes and the
        // rest of the row stays as it was.
        std::ifstream in(table(name));
        std::string text;
        std::string line;
        int number = 0;
        int found = 0;
        while (std::getline(in, line)) {
            ++number;
            // rfind(from, 0) == 0 is a prefix test. The found == 0 guard makes only the first
            // match change, so later rows with the same start stay as they are.
            if (found == 0 && line.rfind(from, 0) == 0) {
                found = number;
                // A dropped row is still counted, so the answer is the number that row had. The
                // rows after it move up by one.
                if (to.empty()) continue;
                line = to + line.substr(from.size());
            }
            text += line + "\n";
        }
        // Binary mode writes "\n" untranslated. A last line without a newline gains one.
        std::ofstream(table(name), std::ios::binary | std::ios::trunc) << text;
        return found;
    }

    // Runs the generator; answers its exit status and what it printed.
    int generate(std::string& output) const {
        // The generator's three arguments are the symbol table, the tables folder and the output
        // folder. 2>&1 brings the error messages into output, which is where the tests look for
        // them.
        const std::string command = "/usr/bin/python3 '" + resource_dir + "/tables/make_model_tables.py' '" +
                                    table("symbols.tsv").string() + "' '" + (base_ / "tables").string() + "' '" +
                                    (base_ / "out").string() + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        // -1 means the pipe could not be opened, which the tests count as a nonzero status.
        if (pipe == nullptr) return -1;
        char buffer[512];
        output.clear();
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        // pclose answers the wait status, not the bare exit code. The tests only check whether it
        // is 0.
        return ::pclose(pipe);
    }

    std::string output_file(const std::string& name) const { return read_file(base_ / "out" / name); }
    // The constructor creates out/ empty, so an empty out/ means the generator wrote no file at
    // all.
    bool wrote_nothing() const { return fs::is_empty(base_ / "out"); }

private:
    fs::path base_;
};

// The numbers expected here are those of the shipped tables, so changing a row in them changes
// these expectations.
TEST(ModelTablesScript, TheShippedTablesGiveTheVocabulary) {
    const table_copy copy;
    std::string output;
    ASSERT_EQ(copy.generate(output), 0) << output;
    const std::string ids = copy.output_file("ceqn_vocabulary_ids.inc");
    EXPECT_NE(ids.find("    ctempl_code_centerarrow = 63,\n"), std::string::npos);
    EXPECT_NE(ids.find("inline constexpr int cvariable_code_count = 63;\n"), std::string::npos);
    EXPECT_NE(ids.find("    spacing_prime_after = 102,\n"), std::string::npos);
    EXPECT_NE(ids.find("    spacing_class_inner_template = 8,\n"), std::string::npos);
    const std::string symbols = copy.output_file("ceqn_symbol_ids.inc");
    EXPECT_NE(symbols.find("ceqn_symbol_plus = 378,\n"), std::string::npos);
    const std::string rows = copy.output_file("ceqn_vocabulary_rows.inc");
    EXPECT_NE(rows.find("{\"int_box\", ctempl_family_integral, spacing_class_large_operator, spacing_class_ordinary, "
                        "false, true, ctempl_shape_c, ctempl_size_form_own, ctempl_align_default_lopalign},"),
              std::string::npos);
}

TEST(ModelTablesScript, ADefectiveRowStopsItWithFileAndLine) {
    // Each defect names a row by its opening fields, the text that replaces them, and the message
    // expected after "path:line: ".
    struct defect {
        const char* file;
        const char* row;          // how the row starts
        const char* replacement;  // what it starts with instead ("" drops the row)
        const char* message;      // what follows "file:line: "
    };
    const defect defects[] = {
        {"spacing.tsv", "102\tprime_after\t", "102\tsup_after\t", "id 'sup_after' already on line"},
        {"spacing.tsv", "102\tprime_after\t", "102\tPrime_after\t", "id 'Prime_after' is not a lower-case name"},
        {"spacing_classes.tsv", "3\tbinary_operator\tBinary operator", "3\tbinary_operator\t", "class 3 has no label"},
        {"templates.tsv", "50\tright_accent\taccent\tinner_template", "50\tright_accent\taccent\tinner_tmplate",
         "left 'inner_tmplate' is no spacing class"},
        {"templates.tsv", "21\tunder_over_script\tunder_over\tordinary\tordinary\tboth",
         "21\tunder_over_script\tunder_over\tordinary\tordinary\tfirst", "inner must be one of none, last, both"},
        {"templates.tsv", "47\tmatrix", "48\tmatrix", "code 48 out of order (expected 47)"},
        {"templates.tsv", "6\tvertical_fraction\tfraction", "6\tvertical_fraction\tFraction",
         "family 'Fraction' is not a lower-case name"},
        {"stretchy.tsv", "3\tlparen\tfence\tordinary\tordinary\t12", "3\tlparen\tfence\tordinary\tordinary\t16",
         "font slot 16 outside 0-15"},
        {"stretchy.tsv", "61\thorizontal_double_line_c", "61\thorizontal_double_line_b",
         "name 'horizontal_double_line_b' already on line"},
        {"stretchy.tsv", "3\tlparen\tfence\tordinary\tordinary\t12\tstretch",
         "3\tlparen\tfence\tordinary\tordinary\t12\tglyphs", "record must be one of none, stretch, boxstyle"},
        {"stretchy.tsv", "1\tintegral\tintegral\tordinary\tordinary\t15\tstretch\tcount",
         "1\tintegral\tintegral\tordinary\tordinary\t15\tstretch\tnumber",
         "parameter must be one of none, count, frame_type"},
        {"stretchy.tsv",
         "60\thorizontal_double_line_b\tline\tordinary\tordinary\t9\tnone\tnone\thorizontal_double_line",
         "60\thorizontal_double_line_b\tline\tordinary\tordinary\t9\tnone\tnone\tdouble_line",
         "instance 'double_line' names no code"},
        {"stretchy.tsv",
         "61\thorizontal_double_line_c\tline\tordinary\tordinary\t9\tnone\tnone\thorizontal_double_line",
         "61\thorizontal_double_line_c\tline\tordinary\tordinary\t9\tnone\tnone\thorizontal_double_line_b",
         "instance 'horizontal_double_line_b' is itself served by another class"},
        {"symbols.tsv", "2\t\\Beta\t", "2\t\\Alpha\t", "name '\\\\Alpha' already on line"},
        {"symbols.tsv", "543\t\\idx_circdot\t", "543\t\\idx-circdot\t", "name must be a backslash"},
        {"symbols.tsv", "0\t\\Alpha\t4\t9\t", "0\t\\Alpha\t4\t11\t", "spacing class 11 outside 0-10"},
    };
    for (const defect& d : defects) {
        // A fresh copy for each defect, so that each run sees exactly one defect.
        const table_copy copy;
        const int line = copy.replace_row(d.file, d.row, d.replacement);
        // A 0 here means the shipped table no longer has a row starting this way, and the defect
        // would test nothing.
        ASSERT_NE(line, 0) << d.row;
        std::string output;
        EXPECT_NE(copy.generate(output), 0) << d.file << ": " << d.row;
        // The path is the copy's own path, so the generator must report the file it was given, not
        // a shipped one.
        const std::string where = copy.table(d.file).string() + ":" + std::to_string(line) + ": ";
        EXPECT_NE(output.find(where + d.message), std::string::npos) << output << "expected: " << where << d.message;
        // A defect must stop the generator before any output file exists.
        EXPECT_TRUE(copy.wrote_nothing()) << d.file << ": " << d.row;
    }
}

TEST(ModelTablesScript, AMissingRowIsCountedAgainstTheTable) {
    const table_copy copy;
    // Dropping the row that starts "62\trsqrt\t" leaves stretchy.tsv with 62 rows, against the 63
    // it must have.
    ASSERT_NE(copy.replace_row("stretchy.tsv", "62\trsqrt\t", ""), 0);
    std::string output;
    EXPECT_NE(copy.generate(output), 0);
    EXPECT_NE(output.find(copy.table("stretchy.tsv").string() + ":0: 62 stretchy rows, expected 63"), std::string::npos)
        << output;
    EXPECT_TRUE(copy.wrote_nothing());
}

}  // namespace
