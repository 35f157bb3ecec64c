// The equation folder of a document, the names new equation files get, and the folder's upkeep on
// Save and Save As, over the in-memory host with EPS files from the program's exporter.
#include <gtest/gtest.h>

#include "plugin/files/equation_files.h"
#include "plugin/placing/equation_items.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// Every test places the same exported EPS. `place_equation` writes it under the given path,
// creating its folders, and adds a graphic frame for it on page 0 of the document.
class EquationFiles : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        // Because `eps` is static, the export runs on the first `SetUp` only, and later tests copy
        // the stored bytes.
        static const std::string eps = export_example(examples_folder() / "quadratic.qvf", false).eps;
        eps_ = eps;
    }
    // An equation file in `folder`, placed as a frame on the document's first page.
    item_id place_equation(document_id document, const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        write_file_bytes(file, eps_);
        return host_.add_graphic_frame(document, 0, file);
    }
    plugin_context context_{host_};
    std::string eps_;
};

// An unsaved document always gets "EQ-temp.eqdb" in the data folder. A saved one gets its name
// with ".eqdb" in place of its extension, or appended when it has none. A common EPS folder is
// used only when the folder flag is clear and the folder is set, and an empty one falls back to
// the document's folder. Both values of the last argument give the same path, and the folder
// exists afterward.
TEST_F(EquationFiles, EachDocumentHasItsFolder) {
    const document_id unsaved = host_.open_document("Untitled-1");
    const document_id report = host_.open_document("Report.indd", dir_ / "Report.indd");
    const document_id bare = host_.open_document("Notes", dir_ / "Notes");
    struct row {
        const char* what;
        document_id document;
        bool folder_flag;
        std::string eps_folder;
        std::filesystem::path expected;
    };
    const std::filesystem::path temporary = context_.data_folder / "EQ-temp.eqdb";
    const row rows[] = {
        {"never saved", unsaved, true, "", temporary},
        {"never saved, EPS folder set", unsaved, false, (dir_ / "common").string(), temporary},
        {"saved", report, true, "", dir_ / "Report.eqdb"},
        {"saved without extension", bare, true, "", dir_ / "Notes.eqdb"},
        {"common EPS folder", report, false, (dir_ / "common").string(), dir_ / "common"},
        {"folder flag clear, no EPS folder", report, false, "", dir_ / "Report.eqdb"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        context_.prefs.folder = r.folder_flag;
        context_.prefs.eps_folder = r.eps_folder;
        EXPECT_EQ(equation_folder(context_, r.document, false), r.expected);
        EXPECT_EQ(equation_folder(context_, r.document, true), r.expected);
        EXPECT_TRUE(std::filesystem::is_directory(r.expected));
    }
    // A folder that cannot be made.
    write_file_bytes(dir_ / "Blocked.eqdb", "a file");
    const document_id blocked = host_.open_document("Blocked.indd", dir_ / "Blocked.indd");
    context_.prefs.folder = true;
    EXPECT_FALSE(equation_folder(context_, blocked, true));
    EXPECT_FALSE(save_equation_file(context_, blocked, eps_));
}

TEST_F(EquationFiles, NamesFollowTheTimeOrTheTemplate) {
    host_.open_document("Report.indd", dir_ / "Report.indd");
    host_.set_time({2026, 3, 5, 9, 7, 4});
    struct row {
        const char* what;
        bool time_names;
        std::string name_template;
        std::uint16_t counter;
        std::vector<std::string> existing;
        std::vector<std::string> expected;  // the names of successive files
        std::uint16_t counter_after;
    };
    // `{#4}` pads the counter to four digits, and a taken number is skipped. The counter ends one
    // past the last number used, and it wraps from 29999 to 1. Date tokens without "2" are
    // unpadded, and those with it give two digits; for example, the hour gives "9" for `{H}` and
    // "09" for `{H2}`. A template with no number adds 1, 2 and so on when its name is taken, and a
    // path separator becomes "_". A template that is too short, or a time-based name, gives "EQ-"
    // with the month and day and then the time, where a taken name moves the time on by one
    // second.
    const row rows[] = {
        {"template", false, "{DOCNAME}-{M2}{D2}-{#4}", 1, {}, {"Report-0305-0001.eps", "Report-0305-0002.eps"}, 3},
        {"template skips taken numbers", false, "{DOCNAME}-{#2}", 5, {"Report-05.eps"}, {"Report-06.eps"}, 7},
        {"number wraps after 29999", false, "{#}", 29999, {}, {"29999.eps", "1.eps", "2.eps"}, 3},
        {"bare number", false, "{#}", 1, {}, {"1.eps", "2.eps"}, 3},
        {"every date token",
         false,
         "{Y}{Y2}{M}{M2}{D}{D2}{H}{H2}{m}{m2}{S}{S2}",
         1,
         {},
         {"202626303505909707404.eps"},
         1},
        {"no number, name taken", false, "fixed", 1, {"fixed.eps", "fixed1.eps"}, {"fixed2.eps"}, 1},
        {"separators stay inside", false, "../{DOCNAME}/x", 1, {}, {".._Report_x.eps"}, 1},
        {"too short a template", false, "ab", 1, {}, {"EQ-0305-090704.eps"}, 1},
        {"time", true, "", 1, {}, {"EQ-0305-090704.eps", "EQ-0305-090705.eps"}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::filesystem::path folder = dir_ / "names" / r.what;
        std::filesystem::create_directories(folder);
        for (const std::string& name : r.existing) write_file_bytes(folder / name, "taken");
        context_.prefs.time_names = r.time_names;
        context_.prefs.name_template = r.name_template;
        context_.prefs.counter = r.counter;
        for (const std::string& expected : r.expected) {
            const auto name = make_equation_file_name(context_, folder);
            ASSERT_TRUE(name);
            EXPECT_EQ(*name, expected);
            // Writing each name makes it taken, so the next call must give a different one.
            write_file_bytes(folder / *name, "now taken");
        }
        EXPECT_EQ(context_.prefs.counter, r.counter_after);
    }
}

TEST_F(EquationFiles, SavingDeletesOnlyUnusedFilesThisDocumentMade) {
    const document_id report = host_.open_document("Report.indd", dir_ / "Report.indd");
    const std::filesystem::path folder = dir_ / "Report.eqdb";
    // Three equations the plug-in made for this document; one is deleted from the layout, one is
    // copied into another open document.
    std::vector<std::filesystem::path> made;
    // `tick(1)` advances the host's clock between saves.
    for (int i = 0; i < 3; ++i) {
        const auto path = save_equation_file(context_, report, eps_);
        ASSERT_TRUE(path);
        made.push_back(*path);
        host_.tick(1);
    }
    const item_id kept = host_.add_graphic_frame(report, 0, made[0]);
    const item_id removed = host_.add_graphic_frame(report, 0, made[1]);
    const item_id copied = host_.add_graphic_frame(report, 0, made[2]);
    const document_id other = host_.open_document("Other.indd", dir_ / "Other.indd");
    host_.add_graphic_frame(other, 0, made[2]);
    // A file of the user's own, which the plug-in did not make.
    write_file_bytes(folder / "mine.eps", eps_);
    ASSERT_TRUE(host_.delete_item({report, removed}));
    ASSERT_TRUE(host_.delete_item({report, copied}));

    // Nothing is deleted while `delete_unused` is off. Nothing is deleted either when the folder
    // flag is clear and no EPS folder is set.
    context_.prefs.delete_unused = false;
    ASSERT_TRUE(delete_unused_equation_files(context_, report));
    EXPECT_TRUE(std::filesystem::exists(made[1]));
    context_.prefs.delete_unused = true;
    context_.prefs.folder = false;
    context_.prefs.eps_folder = "";
    ASSERT_TRUE(delete_unused_equation_files(context_, report));
    EXPECT_TRUE(std::filesystem::exists(made[1]));

    // Only `made[1]` is deleted. `made[0]` still has a frame, `made[2]` is used in the other open
    // document, and "mine.eps" was not made by the plug-in.
    context_.prefs.folder = true;
    ASSERT_TRUE(delete_unused_equation_files(context_, report));
    EXPECT_TRUE(std::filesystem::exists(made[0]));
    EXPECT_FALSE(std::filesystem::exists(made[1]));
    EXPECT_TRUE(std::filesystem::exists(made[2]));
    EXPECT_TRUE(std::filesystem::exists(folder / "mine.eps"));
    EXPECT_TRUE(is_equation(host_, {report, kept}));

    // With nothing left to keep, the folder goes once it is empty.
    host_.close_document(other);
    ASSERT_TRUE(host_.delete_item({report, kept}));
    std::filesystem::remove(folder / "mine.eps");
    ASSERT_TRUE(delete_unused_equation_files(context_, report));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// After Save As, each file an item links is copied to the new folder and the item is relinked.
// That includes two frames that share "a.eps". A link to a file that does not exist keeps its old
// path, and the old files stay where they were.
TEST_F(EquationFiles, SaveAsCopiesTheFilesAndRelinksTheirItems) {
    const document_id report = host_.open_document("Report.indd", dir_ / "Report.indd");
    const std::filesystem::path old_folder = dir_ / "Report.eqdb";
    const item_id a = place_equation(report, old_folder / "a.eps");
    const item_id a_again = host_.add_graphic_frame(report, 0, old_folder / "a.eps");
    const item_id b = place_equation(report, old_folder / "b.eps");
    const item_id missing = host_.add_graphic_frame(report, 0, old_folder / "gone.eps");
    host_.save_document(report, dir_ / "Copy.indd", document_signal::after_save_as);
    ASSERT_TRUE(copy_equation_folder(context_, report));
    const std::filesystem::path new_folder = dir_ / "Copy.eqdb";
    for (const auto& [item, name] : {std::pair{a, "a.eps"}, {a_again, "a.eps"}, {b, "b.eps"}}) {
        EXPECT_EQ(host_.linked_file(report, item), new_folder / name);
        EXPECT_EQ(read_file_bytes(new_folder / name), eps_);
    }
    EXPECT_EQ(host_.linked_file(report, missing), old_folder / "gone.eps");
    EXPECT_TRUE(std::filesystem::exists(old_folder / "a.eps"));
    EXPECT_TRUE(std::filesystem::exists(old_folder / "b.eps"));

    // A document without equations leaves no empty folder behind.
    const document_id empty = host_.open_document("Empty.indd", dir_ / "Empty.indd");
    host_.save_document(empty, dir_ / "Empty2.indd", document_signal::after_save_as);
    ASSERT_TRUE(copy_equation_folder(context_, empty));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Empty2.eqdb"));
}

}  // namespace
