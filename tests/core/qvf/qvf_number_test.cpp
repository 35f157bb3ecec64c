// QVF numbers are written as C printf writes them in the "C" locale, whatever locale is set, and
// parsed with '.' as the decimal point.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/qvf/qvf_number.h"
#include "support/locales.h"

namespace {

struct format_case {
    const char* printf_format;
    char conversion;
    int precision;
    int width;
    bool zero_pad;
};

constexpr format_case k_formats[] = {
    {"%g", 'g', 6, 0, false},
    {"%.4g", 'g', 4, 0, false},
    {"%f", 'f', 6, 0, false},
    {"%2.1f", 'f', 1, 2, false},
    {"%03.3g", 'g', 3, 3, true},
    // Fields wider than the formatting buffer pads on its own.
    {"%70.3f", 'f', 3, 70, false},
    {"%080.3g", 'g', 3, 80, true},
};

const double k_values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           12.0,
                           14.5,
                           100.0,
                           120.0,
                           0.1,
                           1.0 / 3.0,
                           2.0 / 3.0,
                           123456.0,
                           1234567.0,
                           1e-5,
                           0.0001,
                           1e15,
                           -2.5e-7,
                           99999.95,
                           0.00012345,
                           7.0,
                           9.5,
                           0.25,
                           0.35,
                           1e300,
                           -1e-300,
                           65535.0,
                           0.05,
                           0.15,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1.0f / 255.0f,
                           12.345678f};

std::string printed(const char* format, double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

std::string ours(const format_case& f, double v) {
    mystring out;
    qvf_append_number(out, v, f.conversion, f.precision, f.width, f.zero_pad);
    return std::string(out.data() == nullptr ? "" : out.data(), out.length());
}

TEST(QvfNumber, FormatsAsPrintfInTheCLocale) {
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    for (const auto& f : k_formats) {
        for (double v : k_values) EXPECT_EQ(ours(f, v), printed(f.printf_format, v)) << f.printf_format << " " << v;
    }
}

TEST(QvfNumber, ADecimalCommaLocaleChangesNothing) {
    QV_REQUIRE_DECIMAL_COMMA_LOCALE(comma);
    EXPECT_EQ(ours(k_formats[0], 14.5), "14.5");
    EXPECT_EQ(ours(k_formats[3], 1.0), "1.0");
    float f = 0;
    EXPECT_TRUE(qvf_parse_float("2.75", f));
    EXPECT_FLOAT_EQ(f, 2.75f);
}

// The writer's "%g": printf's text unless that has an exponent, which no reader takes; then plain
// decimals of the value rounded to the same significant digits.
TEST(QvfNumber, WriterGeneralFormNeverHasAnExponent) {
    struct plain_case {
        double value;
        int precision;
        int width;
        bool zero_pad;
        const char* text;
    };
    const plain_case cases[] = {
        {14.0, 3, 3, true, "014"},
        {12.5, 6, 0, false, "12.5"},
        {1000.0, 3, 3, true, "1000"},
        {1234.0, 3, 3, true, "1230"},
        {1e-5, 6, 0, false, "0.00001"},
        {2e6, 6, 0, false, "2000000"},
        {1234567.0, 6, 0, false, "1234570"},
        {-2.5e-7, 6, 0, false, "-0.00000025"},
        {123456789.0, 3, 3, true, "123000000"},
    };
    for (const auto& c : cases) {
        mystring out;
        qvf_append_g_plain(out, c.value, c.precision, c.width, c.zero_pad);
        EXPECT_EQ(std::string(out.data(), out.length()), c.text) << c.value;
    }
}

// The writer's settings lines format into a buffer of their own: the same text as the string form.
TEST(QvfNumber, WriterGeneralFormIntoABufferIsTheStringForm) {
    for (const double v : k_values) {
        for (const int width : {0, 3, 64}) {
            mystring out;
            qvf_append_g_plain(out, v, 6, width, width == 3);
            char text[qvf_number_room];
            const std::size_t length = qvf_format_g_plain(text, v, 6, width, width == 3);
            EXPECT_EQ(std::string(text, length), std::string(out.data(), out.length())) << v << " width " << width;
        }
    }
}

TEST(QvfNumber, ParsesIntegersAsScanfDoesAndRefusesOverflow) {
    struct int_case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const int_case cases[] = {{"12", true, 12},
                              {"-7", true, -7},
                              {"3-", true, 3},
                              {"2.7", true, 2},
                              {"", false, 0},
                              {"-", false, 0},
                              {".5", false, 0},
                              {"2147483647", true, 2147483647},
                              {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
                              {"2147483648", false, 0},
                              {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(qvf_parse_int(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(QvfNumber, ParsesDecimals) {
    struct float_case {
        const char* text;
        bool ok;
        float value;
    };
    const float_case cases[] = {{"12.5", true, 12.5f}, {"-0.25", true, -0.25f}, {".5", true, 0.5f},
                                {"3-", true, 3.0f},    {"", false, 0.0f},       {"-", false, 0.0f}};
    for (const auto& c : cases) {
        float v = -1.0f;
        EXPECT_EQ(qvf_parse_float(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    float huge = 0.0f;
    ASSERT_TRUE(qvf_parse_float("99999999999999999999999999999999999999999999999.0", huge));
    EXPECT_TRUE(std::isfinite(huge));
}

}  // namespace
