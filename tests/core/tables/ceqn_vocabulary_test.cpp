// The generated names of the model's numbers and the traits of the template and stretchy codes.
#include "core/tables/ceqn_vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/tables/ceqn_tables.h"

namespace {

// The spacing classes each template gives its neighbours, grouped as the row layout reads them.
TEST(TemplateSpacingPairs, EachCodeHasItsPair) {
    struct group {
        int left, right;
        std::vector<int> codes;
    };
    // Each code appears in exactly one group; together the groups cover codes 0 to 63.
    const std::vector<group> groups = {
        {5, 6, {0}},
        {5, 0, {1}},
        {0, 6, {2}},
        {8, 8, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 47, 48, 49, 50, 54, 55, 57, 60, 61, 62}},
        {0, 8, {15, 16, 17}},
        {8, 0, {18, 19, 20}},
        {1, 0, {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
        {4, 4, {40, 41, 42}},
        {0, 0, {21, 22, 23, 43, 44, 45, 46, 51, 52, 53, 56, 58, 59, 63}},
    };
    // seen counts every listed code, so the check after the loops proves the groups cover exactly
    // ctempl_code_count codes. A missing code would lower the count and a duplicate would raise
    // it.
    int seen = 0;
    for (const auto& g : groups) {
        for (int code : g.codes) {
            ASSERT_NE(ctempl_traits_of(code), nullptr) << code;
            EXPECT_EQ(ctempl_traits_of(code)->left, g.left) << code;
            EXPECT_EQ(ctempl_traits_of(code)->right, g.right) << code;
            ++seen;
        }
    }
    EXPECT_EQ(seen, ctempl_code_count);
    // 64 is one past the last template code, so it and -1 both give null.
    EXPECT_EQ(ctempl_traits_of(64), nullptr);
    EXPECT_EQ(ctempl_traits_of(-1), nullptr);
}

TEST(SpacingClasses, LabelsInTheirOrder) {
    EXPECT_STREQ(spacing_class_label(spacing_class_ordinary), "Ordinary character");
    EXPECT_STREQ(spacing_class_label(spacing_class_inner_template), "Inner Template");
    EXPECT_STREQ(spacing_class_label(spacing_class_numeric), "Numeric character");
    // 11 equals spacing_class_count, so it and -1 lie outside the classes and give an empty label.
    EXPECT_STREQ(spacing_class_label(11), "");
    EXPECT_STREQ(spacing_class_label(-1), "");
    EXPECT_EQ(spacing_class_count, 11);
    EXPECT_EQ(ctempl_code_centerarrow, 63);
    EXPECT_EQ(cvariable_code_rsqrt, 62);
    EXPECT_EQ(cvariable_code_horizontal_double_line, 25);
}

// The families stand for the code ranges the layout rules were written with; a row filed under a
// misspelt family would drop out of its rule.
TEST(TemplateFamilies, HoldTheCodesTheLayoutRulesName) {
    struct family_codes {
        ctempl_family family;
        std::set<int> codes;
    };
    const family_codes families[] = {
        {ctempl_family_fence, {0, 1, 2, 5}},
        {ctempl_family_fraction, {6, 7, 8, 9, 10}},
        {ctempl_family_radical, {11, 12, 61, 62}},
        {ctempl_family_division, {13, 14, 54, 55, 60}},
        {ctempl_family_script, {15, 16, 17, 18, 19, 20}},
        {ctempl_family_limit_operator, {24, 25, 26, 27, 28, 29}},
        {ctempl_family_integral, {30, 31, 32, 33, 34}},
        {ctempl_family_operator_box, {35, 36, 37, 38, 39}},
        {ctempl_family_bar, {43, 44, 45, 46, 63}},
        {ctempl_family_accent, {48, 49, 50}},
    };
    for (const auto& f : families) {
        // The loop runs from -1 through ctempl_code_count, one step past each end, so out-of-range
        // codes must belong to no family.
        for (int code = -1; code <= ctempl_code_count; ++code) {
            EXPECT_EQ(ctempl_in_family(code, f.family), f.codes.count(code) == 1) << code << " family " << f.family;
        }
    }
    // The right neighbour of under and over scripts, bars and arrows over and under (not the arrow
    // through the middle), accent templates, integrals and operator boxes meets an element inside.
    std::set<int> inner_first;
    std::set<int> inner_last;
    // The two sets differ only in the integrals 30 to 34 and the operator boxes 35 to 39, which
    // set inner_last alone.
    for (int code = 0; code < ctempl_code_count; ++code) {
        if (ctempl_traits_of(code)->inner_first) inner_first.insert(code);
        if (ctempl_traits_of(code)->inner_last) inner_last.insert(code);
    }
    EXPECT_EQ(inner_first, (std::set<int>{21, 22, 23, 43, 44, 45, 46, 48, 49, 50}));
    EXPECT_EQ(inner_last,
              (std::set<int>{21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 43, 44, 45, 46, 48, 49, 50}));
}

TEST(StretchyCodes, NamesFamiliesAndOrdinarySides) {
    // Every stretchy code offers ordinary spacing on both sides, and cvariable_code_count is one
    // past the last code with traits.
    for (int code = 0; code < cvariable_code_count; ++code) {
        const cvariable_traits* t = cvariable_traits_of(code);
        ASSERT_NE(t, nullptr) << code;
        EXPECT_EQ(t->left, spacing_class_ordinary) << code;
        EXPECT_EQ(t->right, spacing_class_ordinary) << code;
    }
    EXPECT_EQ(cvariable_traits_of(cvariable_code_count), nullptr);
    EXPECT_EQ(cvariable_traits_of(-1), nullptr);
    EXPECT_STREQ(cvariable_traits_of(cvariable_code_lparen)->name, "lparen");
    EXPECT_STREQ(ctempl_traits_of(ctempl_code_int_sub_super_box)->name, "int_sub_super_box");
    // Only the listed codes are asserted to be fences, and the slash is asserted not to be one;
    // other codes are not checked either way.
    const int fences[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 33, 34, 39, 40};
    for (int code : fences) EXPECT_TRUE(cvariable_in_family(code, cvariable_family_fence)) << code;
    EXPECT_FALSE(cvariable_in_family(cvariable_code_slash, cvariable_family_fence));
    EXPECT_TRUE(cvariable_in_family(cvariable_code_horizontal_double_line_c, cvariable_family_line));
    EXPECT_FALSE(cvariable_in_family(63, cvariable_family_line));
}

TEST(VocabularyNames, StandForTheRowsTheyName) {
    EXPECT_STREQ(ceqn_symbol_at(ceqn_symbol_plus)->name, "\\plus");
    EXPECT_STREQ(ceqn_symbol_at(ceqn_symbol_times)->name, "\\times");
    EXPECT_STREQ(ceqn_symbol_at(ceqn_symbol_Alpha)->name, "\\Alpha");
    EXPECT_STREQ(ceqn_symbol_at(ceqn_symbol_alpha)->name, "\\alpha");
    EXPECT_STREQ(ceqn_symbol_at(ceqn_symbol_idx_circdot)->name, "\\idx_circdot");
    // The sum constant must equal 450, the row that the symbol test names "\sum".
    EXPECT_EQ(ceqn_symbol_sum, 450);
    EXPECT_STREQ(ceqn_spacing_label(spacing_prime_after), "Prime After gap");
    EXPECT_STREQ(ceqn_spacing_label(spacing_sub_before), "Subspcript Before gap");
    EXPECT_STREQ(ceqn_spacing_label(spacing_integral_circle_size), "Integral circle size");
    EXPECT_STREQ(ceqn_spacing_label(spacing_corner_side_gap), "Corner Side gap");
    EXPECT_EQ(spacing_overhang_adjustment, 0);
    // spacing_corner_side_gap being ceqn_spacing_count - 1 makes it the last length, so a new
    // length added after it would break this check.
    EXPECT_EQ(spacing_corner_side_gap, ceqn_spacing_count - 1);
}

}  // namespace
