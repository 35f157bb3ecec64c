/*
 * Checks how the SVG reader finds the equation's native data: only a comment that begins with
 * QVFDATA and stands directly under the root element counts, and its rest is the data. A comment
 * placed elsewhere, a plain comment, or text that does not parse as XML gives false; of two data
 * comments, the first is taken.
 */
#include "export/svg/svg_native.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture_fixtures.h"

namespace {

TEST(SvgNative, TheCommentUnderTheRootElementCarriesTheData) {
    std::string data;
    ASSERT_TRUE(svg_read_native_data(qv::test::svg_with_comment("QVF.HF9S.qvf"), data));
    EXPECT_EQ(data, "QVF.HF9S.qvf");
}

TEST(SvgNative, ACommentElsewhereOrAnotherCommentDoesNotCount) {
    // Starts non-empty so that the check below shows a failed read empties the output.
    std::string data = "stale";
    EXPECT_FALSE(svg_read_native_data(qv::test::svg_with_comment("QVF.HF9S.qvf", true), data));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(svg_read_native_data("<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- drawn by hand --></svg>", data));
    // Before the root element is not under it.
    EXPECT_FALSE(svg_read_native_data("<!--QVFDATAQVF.HF9S.qvf--><svg xmlns=\"http://www.w3.org/2000/svg\"/>", data));
}

TEST(SvgNative, TheFirstOfTwoDataCommentsWins) {
    std::string data;
    ASSERT_TRUE(svg_read_native_data("<svg><!--QVFDATAfirst--><g/><!--QVFDATAsecond--></svg>", data));
    EXPECT_EQ(data, "first");
}

TEST(SvgNative, TextThatIsNoXmlGivesNothing) {
    std::string data;
    // The closing tag is cut short, so the data comment is there but the text is no XML.
    EXPECT_FALSE(svg_read_native_data("<svg><!--QVFDATAx--></sv", data));
    EXPECT_FALSE(svg_read_native_data("", data));
    // No entity from outside is fetched or expanded.
    EXPECT_FALSE(svg_read_native_data(
        "<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg>&e;<!--QVFDATAx--></svg>", data));
}

}  // namespace
