/*
 * Checks that metafile_native_comment finds the comment carrying a packed block in enhanced
 * metafiles and in Windows metafiles, both placeable and not, including those that carry an
 * enhanced metafile split into pieces. It also checks that metafile_native_block and
 * unpack_native_block get the block and its text back from what was found. Other tests cover how
 * several comments compete, how a comment whose length overruns it ends the search, and input that
 * yields nothing.
 */
#include "export/metafile/metafile_native.h"

#include <gtest/gtest.h>

#include <string>

#include "export/native/native_block.h"
#include "support/picture_fixtures.h"

namespace {

using namespace qv::test;

// The block is packed once, when the test program starts, and every test in this file shares it.
const std::string k_block = *pack_native_text("\\INFORMATION\r{\r}\r");

TEST(MetafileNative, TheCommentOfAnEnhancedMetafile) {
    const std::string comment = metafile_native_comment_data(k_block);
    std::string found;
    // A foreign comment stands first, so the search has to pass over it before reaching the
    // carrier.
    ASSERT_TRUE(metafile_native_comment(emf_with_comments({"another program's comment", comment}), found));
    EXPECT_EQ(found, comment);
    EXPECT_EQ(metafile_native_block(found), k_block);
    EXPECT_EQ(unpack_native_block(metafile_native_block(found)), "\\INFORMATION\r{\r}\r");
}

TEST(MetafileNative, TheSignatureMayStandAnywhereInAComment) {
    // The text before and after the signature checks that the signature is searched for inside the
    // comment data rather than only at its start.
    const std::string comment = "prefix" + metafile_native_comment_data(k_block) + "suffix";
    std::string found;
    ASSERT_TRUE(metafile_native_comment(emf_with_comments({comment}), found));
    EXPECT_EQ(metafile_native_block(found), k_block);
}

TEST(MetafileNative, WindowsMetafiles) {
    const std::string comment = metafile_native_comment_data(k_block);
    std::string found;
    for (bool placeable : {true, false}) {
        ASSERT_TRUE(metafile_native_comment(wmf_with_comments({"x", comment}, placeable), found)) << placeable;
        EXPECT_EQ(found, comment);
    }
    // One converted from an enhanced metafile carries the original in pieces.
    const std::string emf = emf_with_comments({comment});
    // A 64-byte and a 100-byte piece split the enhanced metafile over several comments, while
    // emf.size() carries it whole in one.
    for (std::size_t piece : {std::size_t{64}, std::size_t{100}, emf.size()}) {
        ASSERT_TRUE(metafile_native_comment(wmf_carrying_emf(emf, piece), found)) << piece;
        EXPECT_EQ(found, comment);
    }
}

TEST(MetafileNative, TheLastCommentThatFitsWinsAndOneRunningPastItsEndStops) {
    const std::string first = metafile_native_comment_data(k_block);
    const std::string second = metafile_native_comment_data(*pack_native_text("second"));
    std::string found;
    ASSERT_TRUE(metafile_native_comment(emf_with_comments({first, second}), found));
    EXPECT_EQ(found, second);
    std::string overlong = first;
    overlong[9] = static_cast<char>(0xFF);  // the length now runs past the comment
    // The overlong comment stands between the two good ones, so the search stops there and the
    // first good comment is the last one that fits.
    ASSERT_TRUE(metafile_native_comment(emf_with_comments({first, overlong, second}), found));
    EXPECT_EQ(found, first);
    // When the overlong comment comes first, the search stops before it ever reaches a good one.
    EXPECT_FALSE(metafile_native_comment(emf_with_comments({overlong, first}), found));
}

TEST(MetafileNative, NoCommentOrNoMetafile) {
    std::string found;
    EXPECT_FALSE(metafile_native_comment(emf_with_comments({}), found));
    EXPECT_FALSE(metafile_native_comment(emf_with_comments({"Quorvelix"}), found));
    EXPECT_FALSE(metafile_native_comment("not a metafile at all", found));
    EXPECT_FALSE(metafile_native_comment("", found));
    // A block cut short after its signature gives an empty result.
    EXPECT_TRUE(metafile_native_block("Quorvelix\x05\0\0\0abc").empty());
}

}  // namespace
