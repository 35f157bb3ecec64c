// Placing and replacing equations over the in-memory host: inline at a text range and on the
// baseline, replacing in text (same index) and in a frame, the baseline mark, and every failing
// host step leaving the document as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// What a document holds, to compare before and after.
std::string describe(const test_host& host, document_id document) {
    // Writes every item as id, kind number, parent and link file name (marked when embedded), then
    // every story character as code point / anchored / shift, then the place gun size and the undo
    // step count, so two strings match only when all of these match.
    std::ostringstream out;
    const test_document& doc = host.document(document);
    for (const auto& [id, item] : doc.items) {
        out << id << ":" << static_cast<int>(item.kind) << " parent " << item.parent;
        if (item.link) out << " link " << item.link->file.filename() << (item.link->embedded ? " embedded" : "");
        out << "\n";
    }
    for (const auto& [id, story] : doc.stories) {
        out << "story " << id << ":";
        for (std::size_t i = 0; i < story.text.size(); ++i)
            out << ' ' << static_cast<unsigned>(story.text[i]) << '/' << story.anchored[i] << '/' << story.shift[i];
        out << "\n";
    }
    out << "gun " << doc.place_gun.size() << " steps " << doc.undo_steps.size();
    return out.str();
}

// The plug-in context is started on the host, then two EPS files are written: the exporter's
// output for the quadratic example, and a small one with a box 20 high and a baseline at 12. The
// document opened last has one text frame reading "ab cd ef".
class Placing : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        // The export is static, so it runs once per test process and every later test reuses the
        // same bytes.
        static const std::string eps = export_example(examples_folder() / "quadratic.qvf", false).eps;
        real_ = dir_ / "real.eps";
        write_file_bytes(real_, eps);
        small_ = dir_ / "small.eps";
        write_file_bytes(small_, small_equation_eps(20, 12));
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd ef");
        story_ = host_.story_of({doc_, frame_});
    }
    // host_ is a base-class member, so it is already constructed when context_ is built from it.
    plugin_context context_{host_};
    std::filesystem::path real_, small_;
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0;
};

TEST_F(Placing, AnInlineEquationReplacesTheRangeAndSitsOnTheBaseline) {
    struct row {
        const char* what;
        text_range range;
        bool real;
        std::u32string text;
    };
    // Each row replaces its range with one anchor character. An end of 99 in an 8-character story
    // reaches the story's end, so "ef" is what gets replaced.
    const row rows[] = {
        {"insertion point", {0, 3, 3}, false, U"ab \uFFFCcd ef"},
        {"a range", {0, 3, 5}, false, U"ab \uFFFC ef"},
        {"a range past the story's end", {0, 6, 99}, true, U"ab cd \uFFFC"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row uses a new document, so its undo steps and story text do not mix with those of
        // earlier rows.
        const document_id doc = host_.open_document("Other.indd");
        const item_id frame = host_.add_text_frame(doc, 0, U"ab cd ef");
        const item_id story = host_.story_of({doc, frame});
        const auto item =
            insert_inline_equation(context_, doc, {story, r.range.start, r.range.end}, (r.real ? real_ : small_));
        ASSERT_TRUE(item);
        EXPECT_EQ(host_.story_text(doc, story), r.text);
        EXPECT_EQ(host_.linked_file(doc, *item), (r.real ? real_ : small_));
        EXPECT_EQ(host_.document(doc).undo_steps, std::vector<std::string>{"Insert Inline Equation"});
        EXPECT_TRUE(is_aligned_on_baseline(host_, {doc, *item}));
    }
    // Baseline 12 in a box 20 high: the item's top stands at -20 on the line, so the shift is -8.
    const auto item = insert_inline_equation(context_, doc_, {story_, 0, 0}, small_);
    ASSERT_TRUE(item);
    EXPECT_EQ(host_.bounds({doc_, *item})->top, -20);
    // With the top at -20 and the baseline 12 from the bottom of a 20-high box, the shift is -20 +
    // 12 = -8.
    EXPECT_EQ(host_.baseline_shift({doc_, *item}), -8);
}

TEST_F(Placing, ReplacingKeepsTheInlineIndexOrTheFrame) {
    // Both passes start from the same text because each pass deletes its placed item at the end.
    for (const bool embed : {false, true}) {
        SCOPED_TRACE(embed ? "embedded" : "linked");
        context_.prefs.embed = embed;
        // An anchor at 3 makes the story 9 characters long. Replacing must keep that length and
        // index 3, so the new item reuses the old anchor position instead of adding a character.
        const item_id old = host_.add_inline_graphic(doc_, frame_, 3, real_);
        const auto placed = replace_equation(context_, {doc_, old}, small_);
        ASSERT_TRUE(placed);
        EXPECT_FALSE(host_.kind({doc_, old}));
        EXPECT_EQ(host_.anchor({doc_, *placed})->index, 3u);
        EXPECT_EQ(host_.story_text(doc_, story_).size(), 9u);
        EXPECT_EQ(host_.baseline_shift({doc_, *placed}), -8);
        const selection after = host_.current_selection();
        ASSERT_TRUE(after.text);
        // After the replace, the text selection is a caret just past the anchor: 3 + 1 = 4.
        EXPECT_EQ(after.text->start, 4u);
        EXPECT_EQ(after.text->end, 4u);
        const auto graphic = equation_graphic(host_, {doc_, *placed});
        ASSERT_TRUE(graphic);
        EXPECT_EQ(host_.link(*graphic)->embedded, embed);
        EXPECT_EQ(host_.document(doc_).undo_steps.back(), "Replace Equation");
        // Replacing must not leave anything loaded in the place gun.
        EXPECT_TRUE(host_.document(doc_).place_gun.empty());
        ASSERT_TRUE(host_.delete_item({doc_, *placed}));
    }
    // A frame on the page keeps its place and gets the new graphic.
    context_.prefs.embed = false;
    const item_id frame = host_.add_graphic_frame(doc_, 0, real_, {10, 10, 200, 200});
    // For a frame on the page, replace_equation returns the same frame id and links the new file
    // into it.
    const auto placed = replace_equation(context_, {doc_, frame}, small_);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, frame);
    EXPECT_EQ(host_.linked_file(doc_, frame), small_);
    // The frame's left edge is at 10, so fitting it to the 30-wide small graphic puts its right
    // edge at 40.
    EXPECT_EQ(host_.bounds({doc_, frame})->right, 40);  // fitted to the 30-point graphic
}

TEST_F(Placing, AStepThatFailsLeavesTheDocumentAsItWas) {
    const item_id old = host_.add_inline_graphic(doc_, frame_, 3, real_);
    const item_id framed = host_.add_graphic_frame(doc_, 0, real_);
    // The snapshot is taken after both items are added, so every failed attempt below must leave
    // exactly this state.
    const std::string before = describe(host_, doc_);
    struct row {
        const char* step;
        bool replacing, inserting;  // whether each operation takes the step
    };
    // Each row names a host step that fail_next makes fail once. The flags follow the paths:
    // delete_text is used only when inserting over the range 0..2, and delete_item, fit_frame and
    // embed_link only when replacing.
    const row rows[] = {
        {"load_place_gun", true, true},  {"delete_item", true, false},       {"delete_text", false, true},
        {"insert_text", true, true},     {"place_inline", true, true},       {"fit_frame", true, false},
        {"clear_place_gun", true, true}, {"set_baseline_shift", true, true}, {"embed_link", true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.step);
        if (r.replacing) {
            // The failure is armed just before each call, so it hits that call and not the next
            // one.
            host_.fail_next(r.step);
            EXPECT_FALSE(replace_equation(context_, {doc_, old}, small_));
            EXPECT_EQ(describe(host_, doc_), before);
        }
        if (r.inserting) {
            host_.fail_next(r.step);
            EXPECT_FALSE(insert_inline_equation(context_, doc_, {story_, 0, 2}, small_));
            EXPECT_EQ(describe(host_, doc_), before);
        }
        // No command sequence may stay open after a failed operation.
        EXPECT_EQ(host_.open_sequences(), 0);
    }
    // A file that is missing changes nothing either.
    EXPECT_FALSE(replace_equation(context_, {doc_, framed}, dir_ / "missing.eps"));
    EXPECT_FALSE(insert_inline_equation(context_, doc_, {story_, 0, 2}, dir_ / "missing.eps"));
    EXPECT_FALSE(replace_equation(context_, {doc_, 999}, small_));
    EXPECT_EQ(describe(host_, doc_), before);
}

TEST_F(Placing, EquationsAreFramesWithOneReadableEquationEps) {
    // plain has a bounding box but no native block. big is the real equation padded to one byte
    // past k_equation_eps_max_bytes, so its size alone rules it out.
    const std::filesystem::path plain = dir_ / "plain.eps", big = dir_ / "big.eps";
    write_file_bytes(plain, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 10 10\r");
    std::string large = read_file_bytes(real_);
    // Appending k_equation_eps_max_bytes + 1 - size spaces makes the file exactly one byte over
    // the limit.
    large.append(k_equation_eps_max_bytes + 1 - large.size(), ' ');
    write_file_bytes(big, large);
    const item_id equation = host_.add_graphic_frame(doc_, 0, real_);
    const item_id picture = host_.add_graphic_frame(doc_, 0, plain);
    const item_id too_big = host_.add_graphic_frame(doc_, 0, big);
    const item_id missing = host_.add_graphic_frame(doc_, 0, dir_ / "missing.eps");
    const item_id inline_item = host_.add_inline_graphic(doc_, frame_, 0, small_);
    // The group holds one more framed equation, made inline in the argument list.
    const item_id group = host_.add_group(doc_, 0, {host_.add_graphic_frame(doc_, 0, real_)});
    struct row {
        item_id item;
        page_item_class expected;
    };
    // Only readable equation files within the size limit count as equations, whether framed or
    // inline. The text frame has its own class, and the group is "other" even though it holds an
    // equation.
    const row rows[] = {{equation, page_item_class::equation},    {picture, page_item_class::other},
                        {too_big, page_item_class::other},        {missing, page_item_class::other},
                        {inline_item, page_item_class::equation}, {frame_, page_item_class::text_frame},
                        {group, page_item_class::other}};
    for (const row& r : rows) EXPECT_EQ(classify_page_item(host_, {doc_, r.item}), r.expected) << r.item;
    // The document's equations: on the page, inline in the text frame, inside the group; each once.
    const std::vector<item_id> found = document_equations(host_, doc_);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_NE(std::find(found.begin(), found.end(), inline_item), found.end());
    EXPECT_EQ(found, page_equations(host_, doc_, 0));
}

TEST_F(Placing, TheBaselineMarkIsRewrittenInPlace) {
    const item_id item = host_.add_graphic_frame(doc_, 0, real_);
    const std::string before = read_file_bytes(real_);
    // The flag is turned on, off and on again. Each rewrite must keep the file size the same, so
    // the mark is overwritten in place and never lengthened.
    for (const bool on : {true, false, true}) {
        ASSERT_TRUE(set_show_baseline_flag(context_, {doc_, item}, real_, on));
        const auto header = read_item_header(host_, {doc_, item});
        ASSERT_TRUE(header && header->show_baseline);
        EXPECT_EQ(*header->show_baseline, on);
        EXPECT_EQ(read_file_bytes(real_).size(), before.size());
    }
    std::string block_before, block_after;
    ASSERT_TRUE(extract_native_data(before, block_before));
    ASSERT_TRUE(extract_native_data(read_file_bytes(real_), block_after));
    // Changing the mark must leave the native data block byte for byte as exported.
    EXPECT_EQ(block_before, block_after);
    // Without the line, the file stays as it is.
    const std::filesystem::path plain = dir_ / "plain.eps";
    // This file has no native data block and only a bare /SHOWBSLINE token, so setting the flag
    // fails and the bytes must stay exactly the same.
    write_file_bytes(plain, "%!PS\r%%BoundingBox: 0 0 1 1\r/SHOWBSLINE\r");
    EXPECT_FALSE(set_show_baseline_flag(context_, {doc_, item}, plain, true));
    EXPECT_EQ(read_file_bytes(plain), "%!PS\r%%BoundingBox: 0 0 1 1\r/SHOWBSLINE\r");
}

}  // namespace
