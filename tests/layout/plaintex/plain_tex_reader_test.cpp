// The Plain TeX reader on what its golden files cannot hold: hostile input (unbalanced braces and
// "$$", deep nesting, long lines and words, every byte value) gets a clean refusal with its place,
// and the nodes of a tree the reader builds have the fields the editor relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/model/ceq_tree.h"
#include "layout/plaintex/plain_tex.h"

namespace {

struct read_outcome {
    bool read = false;
    plain_tex_problem error;
};

read_outcome outcome_of(const std::string& text) {
    plain_tex_read_result r = read_plain_tex(text);
    read_outcome o{r.root != nullptr, r.error};
    ceq_free_tree(r.root);
    return o;
}

TEST(PlainTexReader, RefusesTextThatEndsInsideAControlWordWithItsPlace) {
    const read_outcome o = outcome_of("$$a\\");
    EXPECT_FALSE(o.read);
    EXPECT_EQ(o.error.place.line, 1);
    EXPECT_EQ(o.error.place.column, 4);
    EXPECT_EQ(o.error.message, "a backslash ends the text");
}

TEST(PlainTexReader, RefusesABackslashBeforeAByteNoControlSequenceBeginsWith) {
    const read_outcome o = outcome_of("$$a\\\n$$");
    EXPECT_FALSE(o.read);
    EXPECT_EQ(o.error.place.line, 1);
    EXPECT_EQ(o.error.place.column, 4);
    EXPECT_EQ(o.error.message, "a backslash before byte 10 is no control sequence of Plain TeX");
}

// Seconds, not milliseconds: the bound is there to catch a reader that slows down as the square of
// the text's length, not to time it.
constexpr double k_hostile_seconds = 5.0;

template <typename Fn>
double seconds_of(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PlainTexReader, RefusesDeepNestingCleanlyInLinearTime) {
    const std::string deep = "$$" + std::string(100000, '{') + "x" + std::string(100000, '}') + "$$";
    read_outcome o;
    EXPECT_LT(seconds_of([&] { o = outcome_of(deep); }), k_hostile_seconds);
    EXPECT_FALSE(o.read);
    EXPECT_NE(o.error.message.find("nested deeper than"), std::string::npos) << o.error.message;
    EXPECT_EQ(o.error.place.line, 1);
}

TEST(PlainTexReader, ReadsModerateNestingThatTheStackHolds) {
    const std::string nested = "$$" + std::string(40, '{') + "x" + std::string(40, '}') + "$$";
    EXPECT_TRUE(outcome_of(nested).read);
}

TEST(PlainTexReader, RefusesUnbalancedBracesAndDollarsWithTheirPlace) {
    struct bad {
        const char* text;
        int line;
        int column;
    };
    for (const bad& b : {bad{"$$a{b$$", 1, 6}, bad{"$$a+b", 1, 6}, bad{"$$\n{x\n", 3, 1}, bad{"$$x$$$$y", 1, 9}}) {
        const read_outcome o = outcome_of(b.text);
        EXPECT_FALSE(o.read) << b.text;
        EXPECT_EQ(o.error.place.line, b.line) << b.text << ": " << o.error.message;
        EXPECT_EQ(o.error.place.column, b.column) << b.text << ": " << o.error.message;
        EXPECT_FALSE(o.error.message.empty());
    }
}

TEST(PlainTexReader, ReadsATenMegabyteLineInLinearTime) {
    std::string line = "$$";
    while (line.size() < 10'000'000) line += "a+b-c=d ";
    line += "$$";
    plain_tex_read_result r;
    EXPECT_LT(seconds_of([&] { r = read_plain_tex(line); }), k_hostile_seconds * 4);
    // Either the equation or a refusal that says why, never a crash.
    EXPECT_TRUE(r.root != nullptr || !r.error.message.empty());
    ceq_free_tree(r.root);
}

TEST(PlainTexReader, RefusesControlWordsLongerThanATokenHolds) {
    const std::string word = "$$\\" + std::string(200, 'q') + " x$$";
    const read_outcome o = outcome_of(word);
    EXPECT_FALSE(o.read);
    EXPECT_EQ(o.error.place.column, 3);
    EXPECT_EQ(o.error.message, "a control word longer than 127 letters");
    // A word of 127 letters is a plain word, read as letters.
    EXPECT_TRUE(outcome_of("$$\\" + std::string(127, 'q') + " x$$").read);
}

TEST(PlainTexReader, SplitsLongRunsWithoutLosingCharacters) {
    const std::string run(300, 'a');
    plain_tex_read_result r = read_plain_tex("$$" + run + "$$");
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(ceq_sibling_count(r.root->first_child), 300);
    ceq_free_tree(r.root);
}

TEST(PlainTexReader, SurvivesEveryByteValueAfterEachPrefix) {
    for (const std::string prefix : {"$$", "$$\\", "$$x^", "$$\\left", "$$\\font\\f=\"", "$$\\size", "$$\\sqrt"}) {
        for (int b = 0; b < 256; ++b) {
            const std::string text = prefix + std::string(1, static_cast<char>(b)) + "y$$";
            plain_tex_read_result r = read_plain_tex(text);
            EXPECT_TRUE(r.root != nullptr || !r.error.message.empty()) << prefix << " byte " << b;
            ceq_free_tree(r.root);
        }
    }
}

TEST(PlainTexReader, ClampsAHugeSize) {
    plain_tex_read_result r = read_plain_tex("$${\\size=99999999999999999999 a}$$");
    ASSERT_NE(r.root, nullptr);
    const ceq* a = r.root->first_child;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cell.size, 1000.0f);
    ceq_free_tree(r.root);
}

TEST(PlainTexReader, KeepsTheCellsOfAMatrixTooLargeToBuild) {
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += "a & b \\cr ";
    // The last "\cr" before the closing brace closes the group: 40 rows, 2 columns, too many rows.
    plain_tex_read_result r = read_plain_tex("$$\\pmatrix{" + rows + "}$$");
    ASSERT_NE(r.root, nullptr);
    const ceq* fence = r.root->first_child;
    ASSERT_NE(fence, nullptr);
    ASSERT_EQ(fence->kind, ceq_kind_template);
    const ceq* content = fence->first_child->first_child;
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->kind, ceq_kind_multibox);
    EXPECT_EQ(ceq_sibling_count(content->first_child), 40);
    ceq_free_tree(r.root);
}

TEST(PlainTexReader, GivesAVerticalPhantomItsContent) {
    plain_tex_read_result r = read_plain_tex("$$\\vphantom{a \\over b} x$$");
    ASSERT_NE(r.root, nullptr);
    const ceq* phantom = r.root->first_child;
    ASSERT_NE(phantom, nullptr);
    ASSERT_EQ(phantom->kind, ceq_kind_vphantom);
    const auto* record = dynamic_cast<const cinfo_phantom*>(phantom->info);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->content, nullptr);
    EXPECT_EQ(record->content->first_child->kind, ceq_kind_template);
    ceq_free_tree(r.root);
}

}  // namespace
