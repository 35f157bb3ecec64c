// JSON strings as the JavaScript consumers and peers read them: what JSON escapes is escaped, the rest (UTF-8
// letters included) stands as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The corpora's strings read back as the text they stand for, the reading ending past the closing quote.
TEST(JsonText, AStringReadsAsItsTextAndThePlaceMovesPastIt) {
    struct Case {
        std::string json;
        std::string text;
    };
    const Case cases[] = {
        {"\"\"", ""},
        {"\"\\\\frac{a}{b}\"", "\\frac{a}{b}"},
        {"\"say \\\"x\\\" a\\/b\"", "say \"x\" a/b"},
        {"\"a\\nb\\tc\\rd\"", "a\nb\tc\rd"},
        {"\"\\u0041\\u03b1\\u2211\"", "A\xce\xb1\xe2\x88\x91"},
        {"\"\\ud835\\udc2e\"", "\xf0\x9d\x90\xae"},  // a letter outside 16 bits, as a surrogate pair
        {"\"\xce\xb1 as it stands\"", "\xce\xb1 as it stands"},
    };
    for (const Case& c : cases) {
        const std::string json = c.json + ", \"next\"";
        std::size_t pos = 0;
        EXPECT_EQ(qv::test::read_json_string(json, pos), c.text) << c.json;
        EXPECT_EQ(json.substr(pos), ", \"next\"") << c.json;
    }
    // What json_string writes reads back unchanged.
    for (const std::string& text : {std::string("x^{2}\n\"\\"), std::string("\x01\x1f\xe2\x88\x91")}) {
        std::size_t pos = 0;
        EXPECT_EQ(qv::test::read_json_string(qv::test::json_string(text), pos), text);
    }
}

// A corpus's members found by name, whatever the spacing, and not where the name stands as a value.
TEST(JsonText, TheStringsOfAMemberNameAreFoundInOrder) {
    const std::string json = R"([{"name": "input", "input": "x^2"},
        {"name":"b","input" :"a\\/b"}, {"input": 3}, {"input":
        "\u03b1"}, {"inputs": "not this"}])";
    const std::vector<std::string> expected = {"x^2", "a\\/b", "\xce\xb1"};
    EXPECT_EQ(qv::test::json_strings_named(json, "input"), expected);
    EXPECT_EQ(qv::test::json_strings_named(json, "name"), (std::vector<std::string>{"input", "b"}));
    EXPECT_TRUE(qv::test::json_strings_named(json, "tex").empty());
}

}  // namespace
