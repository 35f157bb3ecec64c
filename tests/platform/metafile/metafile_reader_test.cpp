/*
 * Tests the metafile reader. for_each_metafile_comment walks the records of enhanced and Windows
 * metafiles and hands each comment to a visitor in file order. The walk ends when the visitor
 * returns false or a record is damaged. Its result says whether the bytes were a metafile at all.
 * The files come from the picture_fixtures builders.
 */
#include "platform/metafile/metafile_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/picture_fixtures.h"

namespace {

using namespace qv::platform;

// Gathers every comment, and the walk's result when is_metafile is given.
std::vector<std::string> comments_of(const std::string& bytes, bool* is_metafile = nullptr) {
    std::vector<std::string> out;
    const bool ok = for_each_metafile_comment(bytes, [&](std::string_view c) {
        out.emplace_back(c);
        return true;
    });
    if (is_metafile != nullptr) *is_metafile = ok;
    return out;
}

TEST(MetafileReader, CommentsOfBothKindsInOrder) {
    // An empty comment is still a comment and keeps its place.
    const std::vector<std::string> expected = {"one", "two comments", ""};
    EXPECT_EQ(comments_of(qv::test::emf_with_comments({"one", "two comments", ""})), expected);
    EXPECT_EQ(comments_of(qv::test::wmf_with_comments({"one", "two comments", ""}, true)), expected);
    EXPECT_EQ(comments_of(qv::test::wmf_with_comments({"one", "two comments", ""}, false)), expected);
}

TEST(MetafileReader, AWindowsMetafileCarryingAnEnhancedOneGivesTheOriginalsComments) {
    const std::string emf = qv::test::emf_with_comments({"inside"});
    // The enhanced file travels in pieces of 50 bytes; the reader joins them and gives the inner
    // file's comments.
    EXPECT_EQ(comments_of(qv::test::wmf_carrying_emf(emf, 50)), std::vector<std::string>{"inside"});
    // Pieces that do not add up to the whole are no metafile: the escapes are taken as they are.
    std::string wmf = qv::test::wmf_carrying_emf(emf, 50);
    const std::size_t last_piece = wmf.rfind("WMFC");
    wmf[last_piece + 30] = static_cast<char>(wmf[last_piece + 30] + 1);  // a different whole size
    // Each piece is then reported as a comment of its own: ceil(emf.size() / 50), e.g. 3 for a
    // 120-byte file.
    EXPECT_EQ(comments_of(wmf).size(), (emf.size() + 49) / 50);
}

TEST(MetafileReader, VisitingStopsWhenAsked) {
    int seen = 0;
    for_each_metafile_comment(qv::test::emf_with_comments({"a", "b", "c"}),
                              [&](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

// Records come from the file: sizes that are too small, not whole words or run past the end
// end the walk with what came before.
TEST(MetafileReader, DamagedRecordsEndTheWalk) {
    std::string emf = qv::test::emf_with_comments({"a", "b"});
    // The comment data starts 12 bytes into its record, after type, size and data length, so this
    // is the second record's start; its size sits at +4 and its data length at +8.
    const std::size_t second = emf.find('b') - 12;
    std::string zero = emf;
    // A zero size would never advance the walk.
    zero.replace(second + 4, 4, std::string(4, '\0'));
    EXPECT_EQ(comments_of(zero), std::vector<std::string>{"a"});
    std::string odd = emf;
    // 13 is not a whole number of 4-byte words.
    odd[second + 4] = 13;
    EXPECT_EQ(comments_of(odd), std::vector<std::string>{"a"});
    std::string past = emf;
    past.replace(second + 4, 4, std::string("\0\0\0\x7F", 4));
    EXPECT_EQ(comments_of(past), std::vector<std::string>{"a"});
    std::string data_past = emf;
    data_past.replace(second + 8, 4, std::string("\x50\0\0\0", 4));
    EXPECT_EQ(comments_of(data_past), std::vector<std::string>{"a"});
    // The file is cut inside the second record's size field.
    EXPECT_EQ(comments_of(emf.substr(0, second + 6)), std::vector<std::string>{"a"});

    std::string wmf = qv::test::wmf_with_comments({"a", "b"});
    // The data of a Windows escape starts 10 bytes into its record: the size in words, the
    // function, the escape number and the byte count at +8.
    const std::size_t b_record = wmf.find('b') - 10;
    std::string wmf_zero = wmf;
    wmf_zero.replace(b_record, 4, std::string(4, '\0'));
    EXPECT_EQ(comments_of(wmf_zero), std::vector<std::string>{"a"});
    std::string wmf_count = wmf;
    wmf_count[b_record + 8] = 100;  // the byte count runs past the record
    EXPECT_EQ(comments_of(wmf_count), std::vector<std::string>{"a"});
}

TEST(MetafileReader, OtherBytesAreNoMetafile) {
    bool is_metafile = true;
    EXPECT_TRUE(comments_of("GIF89a and more bytes than a header needs, and then some more", &is_metafile).empty());
    EXPECT_FALSE(is_metafile);
    EXPECT_TRUE(comments_of("", &is_metafile).empty());
    EXPECT_FALSE(is_metafile);
    EXPECT_TRUE(is_enhanced_metafile(qv::test::emf_with_comments({})));
    EXPECT_FALSE(is_enhanced_metafile(qv::test::wmf_with_comments({})));
}

}  // namespace
