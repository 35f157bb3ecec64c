#include "export/pdf/pdf_native.h"

#include <gtest/gtest.h>

#include <string>

#include "export/native/native_block.h"
#include "support/picture_fixtures.h"

namespace {

bool payload_of(const std::string& file, std::string& payload) {
    memory_byte_source source(file);
    std::string text;
    return pdf_native_text(source, text) && extract_native_block(text, payload);
}

TEST(PdfNative, TheAppendedBlockIsFound) {
    std::string payload;
    // cairo's PDF with the EPS block appended up to the last character of its end line.
    ASSERT_TRUE(payload_of(qv::test::pdf_with_appended(qv::test::comment_lines("HF9S")), payload));
    EXPECT_EQ(payload, "HF9S");
    EXPECT_FALSE(payload_of(qv::test::pdf_with_appended(""), payload));
}

// A PDF carries its fonts: the block after them must be found however large the PDF is.
TEST(PdfNative, TheBlockIsFoundAfterMoreThan204800BytesOfPdf) {
    std::string pdf = qv::test::pdf_with_appended("");
    pdf.insert(pdf.size() / 2, std::string(300000, ' '));
    pdf += qv::test::comment_lines(std::string(250, 'a'), "\r\n");
    std::string payload;
    ASSERT_TRUE(payload_of(pdf, payload));
    EXPECT_EQ(payload, std::string(250, 'a'));
}

TEST(PdfNative, FilesOutsideTheSizeRangeAreNotRead) {
    const std::string block = qv::test::comment_lines("HF9S");
    std::string payload;
    EXPECT_FALSE(payload_of(std::string(k_pdf_native_min_bytes - 1 - block.size(), ' ') + block, payload));
    EXPECT_TRUE(payload_of(std::string(k_pdf_native_min_bytes - block.size(), ' ') + block, payload));
    EXPECT_TRUE(payload_of(std::string(k_pdf_native_max_bytes - block.size(), ' ') + block, payload));
    EXPECT_FALSE(payload_of(std::string(k_pdf_native_max_bytes + 1 - block.size(), ' ') + block, payload));
}

}  // namespace
