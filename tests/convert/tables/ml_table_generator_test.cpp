// The build turns resources/convert/ into the notation tables; data that does not have the shape the look-ups
// rely on must stop the build in the generator, not slip through as a shorter table or a compiler error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(QV_RESOURCE_DIR) / "convert";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the table data in a temporary folder, removed again by the destructor.
class TableCopy {
public:
    TableCopy() : root_(fs::temp_directory_path() / ("qv_ml_tables_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "convert");
        for (const fs::directory_entry& entry : fs::directory_iterator(kSourceDir)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), root_ / "convert" / entry.path().filename());
        }
    }
    ~TableCopy() { fs::remove_all(root_); }

    // Replaces the first occurrence of from in the file; false when it is not there.
    bool Edit(const std::string& file, const std::string& from, const std::string& to) {
        const fs::path path = root_ / "convert" / file;
        std::string text = ReadFile(path);
        const std::size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    }

    // The generator's exit status (0 on success).
    int Generate() const {
        const std::string command = "/usr/bin/python3 '" + (root_ / "convert" / "gen_ml_tables.py").string() + "' '" +
                                    root_.string() + "' '" + (root_ / "out.inc").string() + "' 2>/dev/null";
        return std::system(command.c_str());
    }

    fs::path Output() const { return root_ / "out.inc"; }

private:
    fs::path root_;
};

TEST(MlTableGenerator, ShippedDataGenerates) {
    TableCopy copy;
    ASSERT_EQ(copy.Generate(), 0);
    EXPECT_NE(ReadFile(copy.Output()).find("k_symbol_rows"), std::string::npos);
}

TEST(MlTableGenerator, MisshapenDataFailsTheGenerator) {
    struct Case {
        const char* what;
        const char* file;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"a table short of a row", "ml_small_tables.txt", "145\tU+2210\t200\t440\t\\coprod\t?\n", ""},
        {"a row with an extra field", "ml_small_tables.txt", "wide\t523\tU+2227\t200\t440",
         "wide\t523\tU+2227\t200\t440\t1"},
        {"a number that is not one", "ml_small_tables.txt", "43\t1\t0\tU+2232", "4x\t1\t0\tU+2232"},
        {"a table given twice", "ml_small_tables.txt", "@operator\tid\tcharacter\n",
         "@operator\tid\tcharacter\n187\t=\n@operator\tid\tcharacter\n"},
        {"an unknown space unit", "ml_small_tables.txt", "6\t1\tem\t", "6\t1\tex\t"},
        {"a version row of no platform", "ml_small_tables.txt", "0\t200\t530\t", "2\t200\t530\t"},
        {"MathType codes short of a byte", "ml_symbol_table.tsv", "\t046104B103\t", "\t046104B1\t"},
        {"a code-page byte that is not hex", "ml_character_table.tsv", "\t80\tDB\t", "\t8G\tDB\t"},
        {"a symbol row short of a field", "ml_symbol_table.tsv", "\talpha\talpha\talpha\t", "\talpha\talpha\t"},
    };
    for (const Case& c : cases) {
        TableCopy copy;
        ASSERT_TRUE(copy.Edit(c.file, c.from, c.to)) << c.what;
        EXPECT_NE(copy.Generate(), 0) << c.what;
    }
}

}  // namespace
