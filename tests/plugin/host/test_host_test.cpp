// The in-memory host the plug-in runs against: what the plug-in relies on of a host (a sequence
// that is not committed takes everything back, an anchor character and its inline item go
// together, placing from the place gun, signals) holds of it.
#include <gtest/gtest.h>

#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::test;

// Each test gets a document whose one text frame has the story "ab cd", plus an EPS file in the
// per-test folder whose bounding box 0 0 30 20 makes the graphic 30 wide and 20 high.
class TestHost : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        eps_ = dir_ / "a.eps";
        write_file_bytes(eps_, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 30 20\r");
        doc_ = host_.open_document("Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd");
        story_ = host_.story_of({doc_, frame_});
    }
    std::filesystem::path eps_;
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0;
};

TEST_F(TestHost, ASequenceNotCommittedTakesEveryChangeBack) {
    // The inline graphic is added before the snapshot, so the snapshot already holds its anchor
    // character at index 2 and the item itself.
    const item_id inline_item = host_.add_inline_graphic(doc_, frame_, 2, eps_);
    const test_document before = host_.document(doc_);
    {
        command_sequence sequence(host_, doc_, "Replace Equation");
        ASSERT_TRUE(host_.delete_item({doc_, inline_item}));
        ASSERT_TRUE(host_.insert_text(doc_, {story_, 0}, U"xyz"));
        const item_id loaded = host_.load_place_gun(doc_, eps_);
        ASSERT_NE(loaded, k_no_item);
        EXPECT_EQ(host_.story_text(doc_, story_), U"xyzab cd");
    }  // not committed
    // Leaving the scope without end(true) must bring back the text, the anchor, the item count and
    // the empty undo list, and must close the sequence.
    EXPECT_EQ(host_.story_text(doc_, story_), before.stories.at(story_).text);
    EXPECT_EQ(host_.inline_items(doc_, story_), std::vector<item_id>{inline_item});
    EXPECT_EQ(host_.document(doc_).items.size(), before.items.size());
    EXPECT_TRUE(host_.document(doc_).undo_steps.empty());
    EXPECT_EQ(host_.open_sequences(), 0);

    // A committed sequence keeps its change and records exactly one undo step under the sequence's
    // name.
    command_sequence sequence(host_, doc_, "Shift Baseline");
    ASSERT_TRUE(host_.set_baseline_shift({doc_, inline_item}, -8));
    EXPECT_TRUE(sequence.end(true));
    EXPECT_EQ(host_.baseline_shift({doc_, inline_item}), -8);
    EXPECT_EQ(host_.document(doc_).undo_steps, std::vector<std::string>{"Shift Baseline"});
}

TEST_F(TestHost, InlineItemsAndTheirAnchorsGoTogether) {
    const item_id first = host_.add_inline_graphic(doc_, frame_, 0, eps_);
    const item_id second = host_.add_inline_graphic(doc_, frame_, 4, eps_);
    EXPECT_EQ(host_.story_text(doc_, story_), U"\uFFFCab \uFFFCcd");
    EXPECT_EQ(host_.anchor({doc_, second})->index, 4u);
    // An inline item stands on the baseline, its height above it.
    EXPECT_EQ(host_.bounds({doc_, second})->top, -20);
    // Removing characters 0 and 1 takes the first anchor and 'a' with it, so the first item is
    // gone and the second anchor moves from 4 to 2.
    ASSERT_TRUE(host_.delete_text(doc_, {story_, 0, 2}));
    EXPECT_FALSE(host_.kind({doc_, first}));
    EXPECT_EQ(host_.anchor({doc_, second})->index, 2u);
    ASSERT_TRUE(host_.delete_item({doc_, second}));
    EXPECT_EQ(host_.story_text(doc_, story_), U"b cd");
    // Placing inline needs a free anchor character at the place.
    const item_id loaded = host_.load_place_gun(doc_, eps_);
    // Index 1 of "b cd" is a space, not an anchor character, so placing there fails until an
    // anchor is inserted.
    EXPECT_FALSE(host_.place_inline(doc_, loaded, {story_, 1}));
    ASSERT_TRUE(host_.insert_text(doc_, {story_, 1}, U"\uFFFC"));
    ASSERT_TRUE(host_.place_inline(doc_, loaded, {story_, 1}));
    // Once an item holds that anchor, another item cannot be placed on it.
    EXPECT_FALSE(host_.place_inline(doc_, host_.load_place_gun(doc_, eps_), {story_, 1}));
    ASSERT_TRUE(host_.clear_place_gun(doc_));
    // Clearing the gun drops the item loaded just before, so only `loaded` is left inline in the
    // story.
    EXPECT_EQ(host_.inline_items(doc_, story_), std::vector<item_id>{loaded});
    EXPECT_EQ(host_.linked_file(doc_, loaded), eps_);
}

TEST_F(TestHost, SignalsReachTheirListenersUntilUnsubscribed) {
    std::vector<std::pair<document_signal, document_id>> heard;
    // The listener captures `heard` by reference, and every signal and document it receives is
    // appended.
    const int subscription = host_.subscribe([&](document_signal s, document_id d) { heard.emplace_back(s, d); });
    host_.save_document(doc_, dir_ / "Report.indd");
    EXPECT_EQ(host_.document_file(doc_), dir_ / "Report.indd");
    // The listener is removed before the close, so only the save signal is recorded; after the
    // close the host has no front document.
    host_.unsubscribe(subscription);
    host_.close_document(doc_);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, document_signal::after_save);
    EXPECT_EQ(host_.front_document(), k_no_document);
}

}  // namespace
