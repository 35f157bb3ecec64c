// New equations (the placeholder inline, in a drawn frame, or none for a free equation), the
// editor's result written and placed, Export All Equations' names and tallies, and the document
// watch over saves and closes.
#include <gtest/gtest.h>

#include "export/native/native_block.h"
#include "plugin/actions/document_watch.h"
#include "plugin/actions/new_equation.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/files/placeholder.h"
#include "plugin/placing/equation_items.h"
#include "plugin/plugin_test_support.h"
#include "support/external_program.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// The fixture exports the quadratic example to EPS text once, then opens Report.indd with a text
// frame holding "ab cd".
class NewEquation : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        context_.prefs.embed = false;
        // As a static, the example is exported only on the first SetUp, and every later test
        // reuses the text.
        static const std::string eps = export_example(examples_folder() / "quadratic.qvf", false).eps;
        eps_ = eps;
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd");
        story_ = host_.story_of({doc_, frame_});
    }
    plugin_context context_{host_};
    recorded_sessions sessions_;
    std::string eps_;
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0;
};

TEST_F(NewEquation, ThePlaceholderIsAnEmptyEquationGhostscriptDraws) {
    const std::string& eps = placeholder_eps();
    equation_header header;
    // The placeholder must carry a readable header with a bounding box and a baseline, and an
    // embedded native block that decodes and parses.
    ASSERT_TRUE(read_equation_header(eps, header));
    EXPECT_EQ(eps.substr(0, 23), "%!PS-Adobe-2.0 EPSF-1.2");
    ASSERT_TRUE(header.box);
    EXPECT_EQ(header.box->right, 6.688);
    EXPECT_EQ(header.box->bottom, 16.594);
    EXPECT_EQ(header.baseline, 11.375);
    std::string block;
    ASSERT_TRUE(extract_native_data(eps, block));
    const auto qvf = native_text_from_characters(block);
    ASSERT_TRUE(qvf);
    ceqn equation;
    std::uint32_t failure = 0;
    // On a parse failure, failure holds the reader's code, which is streamed into the message.
    ASSERT_TRUE(read_equation_text(qvf->data(), qvf->size(), equation, failure)) << failure;
    EXPECT_NE(equation_text(equation).find("\\CONTENT\r{\r\\B{}\r}"), std::string::npos);

    // The placeholder is written into the data folder's EQ-temp.eqdb.
    const auto file = save_empty_eps_file(context_);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, context_.data_folder / "EQ-temp.eqdb" / "EmptyEquation.eps");
    EXPECT_EQ(read_file_bytes(*file), eps);
    // Ghostscript's bbox device checks that the file actually draws. The test is skipped where gs
    // is not found.
    const std::string gs = find_program("gs");
    if (gs.empty()) GTEST_SKIP() << "Ghostscript is missing";
    const program_result drawn =
        run_program({gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", file->string(), "-c", "showpage"});
    EXPECT_EQ(drawn.status, 0) << drawn.out;
    // One already there is used as it is.
    write_file_bytes(*file, "changed");
    EXPECT_EQ(save_empty_eps_file(context_), file);
    EXPECT_EQ(read_file_bytes(*file), "changed");
}

TEST_F(NewEquation, ANewEquationStartsWhereTheSelectionIs) {
    // An insertion point: the placeholder goes inline first, then a mode-2 session for it.
    host_.select({doc_, {}, text_range{story_, 2, 2}});
    ASSERT_TRUE(add_new_equation(context_, sessions_));
    ASSERT_EQ(sessions_.started.size(), 1u);
    EXPECT_EQ(sessions_.started[0].mode, session_mode::new_inline);
    // The placeholder is anchored at the caret's index, 2, and the caret then moves past it to 3.
    EXPECT_EQ(host_.anchor(sessions_.started[0].item)->index, 2u);
    EXPECT_EQ(host_.linked_file(doc_, sessions_.started[0].item.item)->filename(), "EmptyEquation.eps");
    const selection after = host_.current_selection();
    ASSERT_TRUE(after.text);
    EXPECT_EQ(after.text->start, 3u);
    // When the placeholder cannot go in, no session starts.
    host_.fail_next("place_inline");
    EXPECT_FALSE(add_new_equation(context_, sessions_));
    EXPECT_EQ(sessions_.started.size(), 1u);
    // Nothing selected: a free equation, nothing inserted.
    host_.select({doc_, {}, std::nullopt});
    const std::u32string text = host_.story_text(doc_, story_);
    ASSERT_TRUE(add_new_equation(context_, sessions_));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::new_placed);
    // The story text is left unchanged, so nothing was inserted.
    EXPECT_EQ(host_.story_text(doc_, story_), text);
    // A frame drawn with the tool gets the placeholder and a mode-3 session.
    const item_id drawn = host_.add_graphic_frame(doc_, 0, dir_ / "none.eps");
    ASSERT_TRUE(replace_new_equation(context_, sessions_, {doc_, drawn}));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::new_in_frame);
    EXPECT_EQ(host_.linked_file(doc_, drawn)->filename(), "EmptyEquation.eps");
}

TEST_F(NewEquation, TheEditorsResultIsWrittenAndPlaced) {
    host_.select({doc_, {}, text_range{story_, 2, 2}});
    ASSERT_TRUE(add_new_equation(context_, sessions_));
    const item_ref placeholder = sessions_.started[0].item;
    // The placeholder is replaced by the saved equation, so the story still holds just one inline
    // item.
    ASSERT_TRUE(save_and_place_equation(context_, eps_, session_mode::new_inline, placeholder));
    const std::vector<item_id> inline_items = host_.inline_items(doc_, story_);
    ASSERT_EQ(inline_items.size(), 1u);
    const auto file = host_.linked_file(doc_, inline_items[0]);
    ASSERT_TRUE(file);
    // The saved file goes into a folder named after the document, beside it.
    EXPECT_EQ(file->parent_path(), dir_ / "Report.eqdb");
    EXPECT_EQ(read_file_bytes(*file), eps_);
    EXPECT_TRUE(is_equation(host_, {doc_, inline_items[0]}));
    // A free equation is loaded for placing.
    ASSERT_TRUE(save_and_place_equation(context_, eps_, session_mode::new_placed, {}));
    EXPECT_EQ(host_.document(doc_).place_gun.size(), 1u);
    // Placing a free equation loads the place gun and records this undo step.
    EXPECT_EQ(host_.document(doc_).undo_steps.back(), "New Equation On Layer");
    // A folder that cannot be written: nothing placed.
    const document_id blocked = host_.open_document("Blocked.indd", dir_ / "Blocked.indd");
    // A plain file takes the folder's path, so the folder cannot be created; the link is expected
    // to keep its old target.
    write_file_bytes(dir_ / "Blocked.eqdb", "a file");
    const item_id target = host_.add_graphic_frame(blocked, 0, dir_ / "Report.eqdb" / file->filename());
    EXPECT_FALSE(save_and_place_equation(context_, eps_, session_mode::edit, {blocked, target}));
    EXPECT_EQ(host_.linked_file(blocked, target), dir_ / "Report.eqdb" / file->filename());
}

TEST_F(NewEquation, ExportAllGivesEachFileAFreeName) {
    // Both linked files are named a.eps, and out already holds an a.eps. The export keeps that
    // file and writes the two as a#1 and a#2.
    const std::filesystem::path one = dir_ / "one" / "a.eps", two = dir_ / "two" / "a.eps";
    for (const auto& path : {one, two}) {
        std::filesystem::create_directories(path.parent_path());
        write_file_bytes(path, eps_);
    }
    host_.add_graphic_frame(doc_, 0, one);
    host_.add_inline_graphic(doc_, frame_, 0, two);
    const item_id embedded = host_.add_graphic_frame(doc_, 0, dir_ / "one" / "b.eps");
    write_file_bytes(dir_ / "one" / "b.eps", eps_);
    ASSERT_TRUE(host_.embed_link(*equation_graphic(host_, {doc_, embedded})));
    // With its disk file removed, b.eps can only come from the document's embedded copy, and it
    // counts as embedded.
    std::filesystem::remove(dir_ / "one" / "b.eps");
    const std::filesystem::path out = dir_ / "out";
    std::filesystem::create_directories(out);
    write_file_bytes(out / "a.eps", "already");
    const auto choose = [&](std::string_view) { return std::optional<std::filesystem::path>(out); };
    const auto tally = export_all_equations(context_, choose);
    ASSERT_TRUE(tally);
    EXPECT_EQ(tally->linked, 2);
    EXPECT_EQ(tally->embedded, 1);
    EXPECT_EQ(read_file_bytes(out / "a.eps"), "already");
    EXPECT_EQ(read_file_bytes(out / "a#1.eps"), eps_);
    EXPECT_EQ(read_file_bytes(out / "a#2.eps"), eps_);
    EXPECT_EQ(read_file_bytes(out / "b.eps"), eps_);
    EXPECT_EQ(host_.alerts().back().text, "Equations exported: 3\nembedded: 1, linked: 2\n");
    // No equation: the counts are 0; cancelled: nothing at all.
    host_.open_document("Empty.indd");
    ASSERT_TRUE(export_all_equations(context_, choose));
    EXPECT_EQ(host_.alerts().back().text, "Equations exported: 0\nembedded: 0, linked: 0\n");
    EXPECT_FALSE(
        export_all_equations(context_, [](std::string_view) { return std::optional<std::filesystem::path>(); }));
}

// Records each call in order, so a test can compare the exact sequence.
class counted_sessions : public session_control {
public:
    void clear_flags() override { calls += "clear "; }
    void stop_all() override { calls += "stop "; }
    void release_all() override { calls += "release "; }
    std::string calls;
};

TEST_F(NewEquation, TheLastDocumentClosedStopsEverySession) {
    counted_sessions sessions;
    document_watch watch(context_, sessions);
    const document_id second = host_.open_document("Second.indd", dir_ / "Second.indd");
    const document_id third = host_.open_document("Third.indd");
    // doc_, opened in SetUp before the watch existed, is not counted.
    EXPECT_EQ(watch.open_documents(), 2);  // those opened while it watches
    host_.close_document(third);
    EXPECT_EQ(sessions.calls, "");
    host_.close_document(second);
    // Closing third leaves one document watched, so nothing is called; closing second brings the
    // count to 0 and brings this sequence.
    EXPECT_EQ(sessions.calls, "clear clear stop release ");
    // A close with the count already at 0 stops them again and the count stays at 0.
    sessions.calls.clear();
    host_.close_document(doc_);
    EXPECT_EQ(watch.open_documents(), 0);
    EXPECT_EQ(sessions.calls, "clear stop release ");

    // Saving keeps the folder in step: Save As copies and relinks.
    const document_id report = host_.open_document("R.indd", dir_ / "R.indd");
    // R.indd's equation folder is R.eqdb beside it; after Save As to S.indd, the link is expected
    // to point into S.eqdb.
    std::filesystem::create_directories(dir_ / "R.eqdb");
    write_file_bytes(dir_ / "R.eqdb" / "x.eps", eps_);
    const item_id item = host_.add_graphic_frame(report, 0, dir_ / "R.eqdb" / "x.eps");
    host_.save_document(report, dir_ / "S.indd", document_signal::after_save_as);
    EXPECT_EQ(host_.linked_file(report, item), dir_ / "S.eqdb" / "x.eps");

    // Save a Copy: the copy gets its own folder and links to it; the document keeps its file,
    // its folder and its links.
    host_.save_document(report, dir_ / "C.indd", document_signal::after_save_a_copy);
    // saved_copy gives the host's record of the copy. Its copy of the frame holds the graphic as
    // its one child, and that child's link is checked.
    const test_document* copy = host_.saved_copy(dir_ / "C.indd");
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->items.at(item).children.size(), 1u);
    EXPECT_EQ(copy->items.at(copy->items.at(item).children[0]).link->file, dir_ / "C.eqdb" / "x.eps");
    EXPECT_EQ(read_file_bytes(dir_ / "C.eqdb" / "x.eps"), eps_);
    EXPECT_EQ(host_.linked_file(report, item), dir_ / "S.eqdb" / "x.eps");
    EXPECT_EQ(host_.document_file(report), dir_ / "S.indd");
    // doc_, second and third were all closed above, and the saved copy is never opened, so only
    // report remains.
    EXPECT_EQ(host_.documents(), std::vector<document_id>{report});
}

}  // namespace
