#include "app/document/naming_macro.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace qv::app;

std::tm at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(NamingMacro, EveryMacroExpandsInOnePass) {
    struct name_case {
        const char* name_template;
        const char* document;
        int counter;
        const char* expected;
    };
    const std::tm when = at(2024, 3, 5, 9, 7, 4);
    const name_case cases[] = {
        {"Eq-{Y}-{M2}{D2}-{#3}", "Untitled", 7, "Eq-2024-0305-007"},
        {"{DOCNAME}_{#}", "Untitled", 12, "Untitled_12"},
        {"{Y2}{M}{D}{H}{m}{S}", "x", 1, "2435974"},
        {"{H2}:{m2}:{S2}", "x", 1, "09:07:04"},
        {"{#9}", "x", 42, "000000042"},
        {"no macros here", "x", 3, "no macros here"},
        // Macro text that arrives with a value is not read again.
        {"{DOCNAME}-{#2}", "{DOCNAME}{#}", 5, "{DOCNAME}{#}-05"},
        // A width that is no digit 1 to 9 leaves the text as it stands.
        {"a{#s}b{#0}c{#}", "x", 4, "a{#s}b{#0}c4"},
        {"{#", "x", 4, "{#"},
        {"{Y{M}}", "x", 1, "{Y3}"},
        {"}{", "x", 1, "}{"},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(expand_name_template(c.name_template, c.document, when, c.counter), c.expected) << c.name_template;
    }
    // Before 2000 the short year is 0.
    EXPECT_EQ(expand_name_template("{Y2}", "x", at(1999, 12, 31), 1), "00");
}

TEST(NamingMacro, LongTemplatesAndNamesStopAtTheirBound) {
    const std::tm when = at(2024, 3, 5);
    // A document name of 300 characters goes in cut at 255.
    EXPECT_EQ(expand_name_template("{DOCNAME}", std::string(300, 'd'), when, 1).size(), k_name_docname_max);
    // Many names in one template stop at the bound, quickly.
    std::string many;
    while (many.size() + 9 <= k_name_template_max) many += "{DOCNAME}";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(expand_name_template(many, std::string(255, 'd'), when, 1).size(), k_name_template_max);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The template itself is read up to its bound.
    EXPECT_EQ(expand_name_template(std::string(k_name_template_max, 'a') + "{#}", "x", when, 1),
              std::string(k_name_template_max, 'a'));
}

TEST(NamingMacro, TheDefaultFormatIsTheDocumentsName) {
    const std::tm when = at(2024, 3, 5);
    naming_state state{true, "Eq-{#3}", 7};
    EXPECT_EQ(proposed_save_name(state, document_name_of("Untitled.qvf"), when), "Untitled");
    state.default_format = false;
    EXPECT_EQ(proposed_save_name(state, document_name_of("Untitled.qvf"), when), "Eq-007");
    EXPECT_EQ(document_name_of("/home/a.b/my.eq.qvf"), "my.eq");
    EXPECT_EQ(document_name_of("plain"), "plain");
}

TEST(NamingMacro, TheCounterAdvancesOnlyWhenTheTemplateUsesIt) {
    struct counter_case {
        bool default_format;
        const char* name_template;
        int counter;
        int after;
    };
    const counter_case cases[] = {
        {false, "Eq{#}", 5, 6},
        {false, "Eq{#4}", 5, 6},
        {false, "Eq{#s}", 5, 5},
        {false, "Eq{Y}", 5, 5},
        {true, "Eq{#}", 5, 5},
        {false, "Eq{#}", k_name_counter_max, 1},
        {false, "Eq{#}", k_name_counter_max - 1, k_name_counter_max},
    };
    for (const counter_case& c : cases) {
        const naming_state after = naming_state_after_save({c.default_format, c.name_template, c.counter});
        EXPECT_EQ(after.counter, c.after) << c.name_template << " " << c.counter;
        EXPECT_EQ(after.name_template, c.name_template);
        EXPECT_EQ(after.default_format, c.default_format);
    }
}

}  // namespace
