// The Import/Export Options sheet's logic: its lists as they fill from stored values, the typed
// rates, the rules between controls, and what Factory Setting and OK do to the copy and the options.
#include "app/shell/impexp_sheet.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qv::app;
using qv::platform::k_section_settings;

// The default list has 11 rows. A stored rate that is not on it, such as 175, is added as a
// twelfth row and selected. Rates already on the list (100, 800, 50) only select their row.
TEST(ImpExpSheetLists, RateListsAddAStoredValueOffTheList) {
    struct rate_case {
        int stored;
        std::size_t rows;
        const char* selected;
    };
    for (const rate_case& c : {rate_case{100, 11, "100%"}, {175, 12, "175%"}, {800, 11, "800%"}, {50, 11, "50%"}}) {
        const rate_list list = impexp_rate_list(c.stored);
        EXPECT_EQ(list.rows.size(), c.rows) << c.stored;
        EXPECT_EQ(list.rows.at(static_cast<std::size_t>(list.selected)), c.selected) << c.stored;
    }
    // Adding 175 leaves "50%" as the first row, so the added row is not put in front.
    EXPECT_EQ(impexp_rate_list(175).rows.front(), "50%");
}

TEST(ImpExpSheetLists, StoredRatesOutOfRangeReadAsTheirDefaults) {
    struct stored_case {
        int copy, exported, png;
        impexp_rates expected;
    };
    // Copy and export rates outside 50 to 800 fall back to 100 and 200, and a PNG resolution of
    // 1201 or -1 falls back to 72. The edge values 50 and 800 and a resolution of 0 are kept.
    const stored_case cases[] = {
        {175, 300, 300, {175, 300, 300}},
        {30, 900, 1201, {100, 200, 72}},
        {801, 49, -1, {100, 200, 72}},
        {50, 800, 0, {50, 800, 0}},
    };
    for (const stored_case& c : cases) {
        auto store = qv::platform::make_memory_profile();
        store->write_int(k_section_settings, "CopyRate", c.copy);
        store->write_int(k_section_settings, "ExportRate", c.exported);
        store->write_int(k_section_settings, "PNGRes", c.png);
        EXPECT_EQ(read_impexp_rates(*store), c.expected) << c.copy << " " << c.exported << " " << c.png;
    }
    auto empty = qv::platform::make_memory_profile();
    // A store with none of the three keys gives the same defaults, 100, 200 and 72.
    EXPECT_EQ(read_impexp_rates(*empty), (impexp_rates{100, 200, 72}));
}

TEST(ImpExpSheetLists, TypedRatesAreReadOrRefused) {
    struct typed_case {
        const char* text;
        int fallback;
        int value;
        bool refused;
    };
    // A leading space, a trailing "%" and trailing letters after the digits are all tolerated.
    // Text without digits gives the fallback without a refusal. Out-of-range or overflowing
    // numbers give the fallback and are refused.
    const typed_case cases[] = {
        {"150%", 100, 150, false},
        {"175", 100, 175, false},
        {" 60%", 200, 60, false},
        {"900%", 200, 200, true},
        {"49%", 100, 100, true},
        {"-120%", 100, 100, true},
        {"", 100, 100, false},
        {"abc", 200, 200, false},
        {"%", 200, 200, false},
        {"120abc", 100, 120, false},
        {"99999999999999999999", 100, 100, true},
    };
    for (const typed_case& c : cases) {
        // The flag starts as the opposite of the expected result, so each case proves that the
        // function sets it either way.
        bool refused = !c.refused;
        EXPECT_EQ(impexp_read_rate(c.text, c.fallback, refused), c.value) << c.text;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
}

TEST(ImpExpSheetLists, ValuedRowsAndPackages) {
    // impexp_row_of returns the index of the row whose value matches, or -1 when no row carries
    // it.
    EXPECT_EQ(impexp_row_of(impexp_text_format_rows(), 7), 5);
    EXPECT_EQ(impexp_row_of(impexp_text_format_rows(), 6), -1) << "no row carries 6";
    EXPECT_EQ(impexp_row_of(impexp_png_rows(), 0), 12);
    EXPECT_EQ(impexp_row_of(impexp_png_rows(), 96), 6);
    EXPECT_EQ(impexp_row_of(impexp_png_rows(), 97), -1);

    std::vector<bool> chosen(impexp_package_rows().size(), false);
    chosen.front() = chosen.back() = true;  // color.sty and eurosym.sty
    // The first and last package rows carry 2 and 512, so choosing just those two sums to 514.
    EXPECT_EQ(impexp_packages_of(chosen), 514);
    EXPECT_EQ(impexp_packages_selected(514), chosen);
    // The value 1 sets a bit that no row uses, so no row is selected.
    EXPECT_EQ(impexp_packages_selected(1), std::vector<bool>(impexp_package_rows().size(), false));
    // Every row is one bit of its own, 2^(n+1), so any sum reads back as the rows it came from.
    for (std::size_t i = 0; i < impexp_package_rows().size(); ++i)
        EXPECT_EQ(impexp_package_rows()[i].value, 2 << i) << impexp_package_rows()[i].text;
    // 0x3FE has every package bit from 2 to 512 set, and converting it to rows and back returns
    // the same sum.
    EXPECT_EQ(impexp_packages_of(impexp_packages_selected(0x3FE)), 0x3FE);
}

TEST(ImpExpSheetTables, EveryRecordFieldButTheHiddenOnesHasAControl) {
    // Each page's controls name fields of the record; no two controls of one page edit the same one.
    std::set<std::string> named;
    for (const impexp_page_info& page : impexp_pages()) {
        std::set<std::string> on_page;
        for (const impexp_check_row& row : impexp_checks(page.page)) {
            // insert(...).second is false for a name already on this page, which fails the check
            // and names the page and field.
            EXPECT_TRUE(on_page.insert(row.field.name).second) << page.tab << " " << row.field.name;
            named.insert(row.field.name);
        }
        for (const impexp_list_row& row : impexp_lists(page.page)) {
            EXPECT_TRUE(on_page.insert(row.field.name).second) << page.tab << " " << row.field.name;
            named.insert(row.field.name);
        }
    }
    // The fields with controls of their own (the lists above plus the General and Speech pages'
    // special ones) cover the record but "CompactFormat", which no page shows.
    for (const char* special : {"ClipboardTextIdx", "OLE_Format2", "LaTeXExpPackages", "MathSpeechUseLink"})
        named.insert(special);
    // 45 distinct field names are covered by the controls plus the four special fields.
    EXPECT_EQ(named.size(), 45u);
    EXPECT_EQ(impexp_pages().size(), static_cast<std::size_t>(k_impexp_page_count));
    // The third tab's caption begins with a space, and the comparison keeps it.
    EXPECT_STREQ(impexp_pages()[2].tab, " TeX");
}

TEST(ImpExpSheetRules, ControlsThatDependOnOthers) {
    impexp_options_t o;
    o.MathMLImpUseMathBlockForMSWord = 1;
    // The MathML comments control is enabled only while MathMLImpUseMathBlockForMSWord is 0.
    EXPECT_FALSE(impexp_mathml_comments_enabled(o));
    o.MathMLImpUseMathBlockForMSWord = 0;
    EXPECT_TRUE(impexp_mathml_comments_enabled(o));
    o.MathSpeechAllEndClause = 0;
    EXPECT_FALSE(impexp_end_clause_enabled(o));

    struct link_case {
        int choice;
        std::string typed;
        std::int16_t stored;
        std::string link;
    };
    const std::string long_link(200, 'a');
    // The choice is stored as MathSpeechUseLink. Only choice 2 replaces the link with the typed
    // text, cut to its first 126 characters, and only choice 2 enables the link field.
    const link_case cases[] = {
        {0, "https://typed.example/", 0, "kept"},
        {1, "https://typed.example/", 1, "kept"},
        {2, "https://typed.example/", 2, "https://typed.example/"},
        {2, long_link, 2, long_link.substr(0, 126)},
    };
    for (const link_case& c : cases) {
        impexp_options_t options;
        options.SpeechDefaultLink = "kept";
        impexp_store_speech_link(options, c.choice, c.typed);
        EXPECT_EQ(options.MathSpeechUseLink, c.stored) << c.choice;
        EXPECT_EQ(options.SpeechDefaultLink, c.link) << c.choice;
        EXPECT_EQ(impexp_link_enabled(options), c.choice == 2);
    }
}

// The fixture gives the options values that differ from the factory ones and turns on all three
// default folders. It also stores rates of 175, 300 and 300, so that a copy, a reset and an Apply
// can each be told apart.
class ImpExpSheetModel : public ::testing::Test {
protected:
    void SetUp() override {
        m_options.m_options.ClipboardOLE = 0;
        m_options.m_options.LaTeXExpPackages = 514;
        m_options.m_options.MathSpeechUseLink = 2;
        m_options.m_options.SpeechDefaultLink = "https://speak.example/?q=";
        m_options.UseDefaultPathSaveAs = 1;
        m_options.SetDefaultPathSaveAs("/home/user/equations");
        m_options.UseDefaultPathConvert = 1;
        m_options.SetDefaultPathConvert("/home/user/converted");
        m_options.UseDefaultPathStyleSet = 1;
        m_options.SetDefaultPathStyleSet("/home/user/styles");
        m_store->write_int(k_section_settings, "CopyRate", 175);
        m_store->write_int(k_section_settings, "ExportRate", 300);
        m_store->write_int(k_section_settings, "PNGRes", 300);
    }
    CImportExportOptions m_options;
    std::unique_ptr<qv::platform::profile_store> m_store = qv::platform::make_memory_profile();
};

TEST_F(ImpExpSheetModel, TheSheetEditsACopyThatOnlyApplyHandsBack) {
    const impexp_options_t before = m_options.GetOptions();
    // The sheet starts from a copy of the options and of the stored rates.
    impexp_sheet_model sheet(m_options, *m_store);
    EXPECT_EQ(sheet.Options(), before);
    EXPECT_EQ(sheet.Rates(), (impexp_rates{175, 300, 300}));
    sheet.Options().ClipboardOLE = 1;
    sheet.SaveAs().folder = "/elsewhere";
    sheet.Rates().copy_rate = 150;
    EXPECT_EQ(m_options.GetOptions(), before) << "nothing reaches the options before Apply";
    EXPECT_EQ(m_options.GetDefaultPathSaveAs(), "/home/user/equations");
    EXPECT_EQ(m_store->get_int(k_section_settings, "CopyRate", 0), 175);

    // Apply carries the edited record, the Save As folder and the copy rate back.
    // LaTeXExpPackages, which was not edited, stays 514.
    sheet.Apply(m_options, *m_store);
    EXPECT_EQ(m_options.GetOptions().ClipboardOLE, 1);
    EXPECT_EQ(m_options.GetOptions().LaTeXExpPackages, 514);
    EXPECT_EQ(m_options.GetDefaultPathSaveAs(), "/elsewhere");
    EXPECT_EQ(m_store->get_int(k_section_settings, "CopyRate", 0), 150);
    // The record reaches the options' own section only when the program ends.
    EXPECT_EQ(m_store->get_int(qv::platform::k_section_impexp_options, "ClipboardOLE", -7), -7);
}

TEST_F(ImpExpSheetModel, FactorySettingResetsTheRecordFlagsAndRatesButKeepsFoldersAndResolution) {
    impexp_sheet_model sheet(m_options, *m_store);
    // Factory Setting resets the copy only, so Apply must follow before the options show it.
    sheet.FactorySetting();
    sheet.Apply(m_options, *m_store);
    EXPECT_EQ(m_options.GetOptions(), CImportExportOptions::GetFactoryValues());
    EXPECT_EQ(m_options.UseDefaultPathSaveAs, 0);
    EXPECT_EQ(m_options.UseDefaultPathConvert, 0);
    EXPECT_EQ(m_options.UseDefaultPathStyleSet, 0);
    // The three folder paths survive the reset; only their Use flags are cleared to 0.
    EXPECT_EQ(m_options.GetDefaultPathSaveAs(), "/home/user/equations");
    EXPECT_EQ(m_options.GetDefaultPathConvert(), "/home/user/converted");
    EXPECT_EQ(m_options.GetDefaultPathStyleSet(), "/home/user/styles");
    // The copy and export rates return to 100 and 200, but the PNG resolution stays at the stored
    // 300.
    EXPECT_EQ(read_impexp_rates(*m_store), (impexp_rates{100, 200, 300}));
}

}  // namespace
