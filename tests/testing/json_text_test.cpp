// JSON strings as the JavaScript consumers and peers read them: what JSON escapes is escaped, the rest (UTF-8
// letters included) stands as it is.
#include <gtest/gtest.h>

#include <string>

#include "support/json_text.h"

namespace {

TEST(JsonText, EscapesWhatJsonEscapesAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"x^2+1", "\"x^2+1\""},
        {"\\frac{a}{b}", "\"\\\\frac{a}{b}\""},
        {"say \"x\"", "\"say \\\"x\\\"\""},
        {"a\nb\tc\rd", "\"a\\u000ab\\u0009c\\u000dd\""},
        {std::string("\0\x1f", 2), "\"\\u0000\\u001f\""},
        {"\xce\xb1 \xe2\x88\x91 \x7f", "\"\xce\xb1 \xe2\x88\x91 \x7f\""},
        {"<math><mi>x</mi></math>", "\"<math><mi>x</mi></math>\""},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::test::json_string(c.text), c.json) << c.text;
}

}  // namespace
