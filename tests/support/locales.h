// The locale the number tests switch to, to show that no text of ours depends on the C library's:
// one whose decimal point is a comma. scripts/setup makes it (Debian package locales, localedef).
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace qv::test {

inline constexpr const char* k_decimal_comma_locale = "de_DE.UTF-8";

// While it lives, `category` is in `name` when the machine has that locale (held()); it puts back the
// locale it found.
class scoped_locale {
public:
    scoped_locale(int category, const char* name) : category_(category) {
        const char* current = std::setlocale(category, nullptr);
        previous_ = current != nullptr ? current : "C";
        held_ = std::setlocale(category, name) != nullptr;
    }
    ~scoped_locale() { std::setlocale(category_, previous_.c_str()); }
    scoped_locale(const scoped_locale&) = delete;
    scoped_locale& operator=(const scoped_locale&) = delete;

    bool held() const { return held_; }

private:
    int category_;
    std::string previous_;
    bool held_ = false;
};

}  // namespace qv::test

// In a test body: LC_NUMERIC in the decimal-comma locale while `variable` lives, or the reason it cannot be: a
// failure in CI (scripts/setup makes the locale), a skip elsewhere. A locale of that name whose decimal point is
// not a comma would prove nothing, and fails.
#define QV_REQUIRE_DECIMAL_COMMA_LOCALE(variable)                                                                \
    qv::test::scoped_locale variable(LC_NUMERIC, qv::test::k_decimal_comma_locale);                              \
    if (!variable.held()) {                                                                                      \
        const char* ci = std::getenv("CI");                                                                      \
        if (ci != nullptr && std::string(ci) == "true")                                                          \
            FAIL() << qv::test::k_decimal_comma_locale << " is missing (scripts/setup makes it with localedef)"; \
        GTEST_SKIP() << qv::test::k_decimal_comma_locale << " is not installed (scripts/setup makes it)";        \
    }                                                                                                            \
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",") << qv::test::k_decimal_comma_locale
