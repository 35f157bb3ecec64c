// The index of the generated faces against the faces themselves: a service that answers from the
// index must answer exactly as one that opens every file, open nothing before a glyph is wanted,
// and keep each file it opens. An index that does not describe its folder is not used.
#include "platform/fonts/font_face_cache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/read_tsv.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

const fs::path generated_dir = QV_FONT_DIR;
const fs::path test_font_dir = fs::path(QV_TEST_DATA_DIR) / "fonts";

struct indexed_face {
    std::string file, family;
    bool bold, italic;
};

std::vector<indexed_face> index_rows() {
    std::vector<indexed_face> rows;
    for (const auto& cols : qv::test::read_tsv((generated_dir / "faces.tsv").string()))
        rows.push_back({cols.at(0), cols.at(2), cols.at(3) == "1", cols.at(4) == "1"});
    return rows;
}

logical_font request(const std::string& face, int height, int width, bool bold, bool italic) {
    logical_font f;
    f.face_name = face;
    f.height = height;
    f.width = width;
    f.weight = bold ? font_weight_bold : font_weight_normal;
    f.italic = italic;
    return f;
}

// A folder of its own, removed afterwards.
class scratch_dir {
public:
    explicit scratch_dir(const std::string& tag)
        : path_(fs::temp_directory_path() / ("qv_face_index_" + tag + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~scratch_dir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FaceIndex, GeneratedFolderIsIndexedAndListsEveryFile) {
    font_face_cache fonts(generated_dir);
    EXPECT_TRUE(fonts.product_folder_indexed());
    std::set<std::string> listed;
    for (const auto& row : index_rows()) listed.insert(row.file);
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(generated_dir))
        if (entry.path().extension() == ".ttf") present.insert(entry.path().filename().string());
    EXPECT_EQ(listed, present);
    EXPECT_GT(listed.size(), 100u);
}

// Every generated face at several sizes, widths and styles, through the index and through a folder of
// the same files without it (whose service opens every file and reads its tables).
TEST(FaceIndex, AnswersEqualThoseReadFromTheFiles) {
    scratch_dir plain("plain");
    for (const auto& row : index_rows()) fs::create_symlink(generated_dir / row.file, plain.path() / row.file);
    font_face_cache indexed(generated_dir);
    font_face_cache opened(plain.path());
    ASSERT_TRUE(indexed.product_folder_indexed());
    ASSERT_FALSE(opened.product_folder_indexed());
    const struct {
        int height, width;
    } sizes[] = {{-12, 0}, {-384, 0}, {37, 0}, {-100, 41}, {0, 0}};
    std::set<std::string> families;
    for (const auto& row : index_rows()) {
        families.insert(row.family);
        EXPECT_TRUE(indexed.is_font_available(row.family)) << row.family;
        for (const auto& size : sizes) {
            for (bool bold : {false, true}) {
                for (bool italic : {false, true}) {
                    const auto lf = request(row.family, size.height, size.width, bold, italic);
                    const auto choice_a = indexed.resolve_face(lf);
                    const auto choice_b = opened.resolve_face(lf);
                    ASSERT_TRUE(choice_a && choice_b) << row.family;
                    EXPECT_EQ(fs::path(choice_a->file).filename(), fs::path(choice_b->file).filename());
                    EXPECT_EQ(choice_a->ppem, choice_b->ppem) << row.family;
                    EXPECT_EQ(choice_a->x_scale, choice_b->x_scale) << row.family;
                    EXPECT_EQ(choice_a->simulated_bold, choice_b->simulated_bold) << row.family;
                    EXPECT_EQ(choice_a->simulated_italic, choice_b->simulated_italic) << row.family;
                    EXPECT_EQ(indexed.measure_text(lf), opened.measure_text(lf)) << row.family << " " << size.height;
                }
            }
        }
        // Glyphs of the face's own style: the first use opens the file behind the index.
        const auto lf = request(row.family, -200, 0, row.bold, row.italic);
        for (std::uint16_t code : {std::uint16_t{'a'}, std::uint16_t{'('}, std::uint16_t{' '}, std::uint16_t{200}})
            EXPECT_EQ(indexed.measure_glyph(lf, code), opened.measure_glyph(lf, code)) << row.family << " " << code;
    }
    const auto listed = indexed.installed_families();
    for (const auto& family : families)
        EXPECT_NE(std::find(listed.begin(), listed.end(), family), listed.end()) << family;
}

TEST(FaceIndex, FilesOpenOnTheFirstGlyphAndStayOpen) {
    font_face_cache fonts(generated_dir);
    const auto rows = index_rows();
    ASSERT_GE(rows.size(), 2u);
    for (const auto& row : rows) fonts.measure_text(request(row.family, -40, 0, row.bold, row.italic));
    EXPECT_EQ(fonts.open_face_count(), 0u) << "text metrics come from the index";
    const auto& first = rows.front();
    for (int height : {-10, -40, -300})
        fonts.measure_glyph(request(first.family, height, 0, first.bold, first.italic), 'x');
    EXPECT_EQ(fonts.open_face_count(), 1u) << "one file for every size of one face";
    fonts.outline_glyph(request(first.family, -55, 0, first.bold, first.italic), 'y');
    EXPECT_EQ(fonts.open_face_count(), 1u);
    const auto& second = rows[1];
    fonts.measure_glyph(request(second.family, -40, 0, second.bold, second.italic), 'x');
    EXPECT_EQ(fonts.open_face_count(), first.file == second.file ? 1u : 2u);
}

// An index that names a file the folder lacks, misses one it holds, or cannot be read is passed over:
// the files are opened and asked, as in a folder without an index.
TEST(FaceIndex, IndexNotDescribingItsFolderIsNotUsed) {
    const std::string good_row = "QVTestSymbol.ttf\t0\tQVTest Symbol\t0\t0\t1000\t800\t200\t800\t-200\t90\t500\t900\n";
    const struct {
        const char* name;
        std::string index;
        bool used;
    } cases[] = {
        {"matching", good_row, true},
        {"names a missing file", good_row + "Gone.ttf\t0\tGone\t0\t0\t1000\t800\t200\t800\t-200\t90\t500\t900\n",
         false},
        {"misses a file", "", false},
        {"short row", "QVTestSymbol.ttf\t0\tQVTest Symbol\t0\t0\t1000\n", false},
        {"not a number", "QVTestSymbol.ttf\t0\tQVTest Symbol\t0\t0\tmany\t800\t200\t800\t-200\t90\t500\t900\n", false},
        {"zero em", "QVTestSymbol.ttf\t0\tQVTest Symbol\t0\t0\t0\t800\t200\t800\t-200\t90\t500\t900\n", false},
        {"path in the name", "../QVTestSymbol.ttf\t0\tQVTest Symbol\t0\t0\t1000\t800\t200\t800\t-200\t90\t500\t900\n",
         false},
    };
    for (const auto& c : cases) {
        scratch_dir dir("stale");
        fs::copy_file(test_font_dir / "QVTestSymbol.ttf", dir.path() / "QVTestSymbol.ttf");
        write_text(dir.path() / "faces.tsv", "# file\tface\tfamily\n" + c.index);
        font_face_cache fonts(dir.path());
        EXPECT_EQ(fonts.product_folder_indexed(), c.used) << c.name;
        const auto lf = request("QVTest Symbol", -1000, 0, false, false);
        EXPECT_EQ(fs::path(fonts.resolve_face(lf)->file).filename(), "QVTestSymbol.ttf") << c.name;
        const auto tm = fonts.measure_text(lf);
        EXPECT_EQ(tm.ascent, 800) << c.name;
        EXPECT_EQ(tm.ave_char_width, 500) << c.name;
        EXPECT_EQ(tm.external_leading, 90) << c.name;
        EXPECT_EQ(fonts.measure_glyph(lf, 'M')->cell_inc_x, 900) << c.name;
    }
}

}  // namespace
}  // namespace qv::platform
