// The Import/Export Options sheet on Qt's offscreen platform: every kind of control edits its field
// (OK keeps it, Cancel restores everything, Factory Setting refills every tab), the picture rates,
// and the rules between controls.
#include "ui/dialogs/impexp_sheet_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

#include "ui_fixture.h"

namespace {

using qv::app::impexp_page;
using qv::platform::k_section_settings;
using qv::ui::CImportExportSheet;

class ImpExpSheet : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        m_options.SetDefaultPathSaveAs("/home/user/equations");
        m_options.SetDefaultPathConvert("/home/user/converted");
        m_options.SetDefaultPathStyleSet("/home/user/styles");
        // Both end-clause flags start on, so every Cancel check below compares against a record in
        // which these two differ from a freshly made options object.
        m_options.m_options.MathSpeechAllEndClause = 1;
        m_options.m_options.MathSpeechEndClause = 1;
    }
    // The options object the sheet edits. OK writes into it, while Cancel must leave it exactly as
    // set up here.
    CImportExportOptions m_options;
    // An in-memory profile store. The picture rates (CopyRate, ExportRate, PNGRes) are read from
    // and written to it, not to the options, so the tests check them here.
    std::unique_ptr<qv::platform::profile_store> m_store = qv::platform::make_memory_profile();
};

// One edit of one kind of control. The name labels failures through SCOPED_TRACE, edit runs on a
// live sheet, and check runs on the options after OK.
struct edit_case {
    const char* name;
    std::function<void(CImportExportSheet&)> edit;
    // What the options hold after OK.
    std::function<void(const CImportExportOptions&)> check;
};

// Builds a fresh list on each call. No lambda captures anything, so every case can be replayed on
// a new sheet.
std::vector<edit_case> edit_cases() {
    return {
        {"check box", [](CImportExportSheet& s) { s.Check(impexp_page::general, "ClipboardOLE")->setChecked(false); },
         [](const CImportExportOptions& o) { EXPECT_EQ(o.GetOptions().ClipboardOLE, 0); }},
        {"list by index",
         [](CImportExportSheet& s) { s.List(impexp_page::mathml, "MathMLExpFormat")->setCurrentIndex(0); },
         [](const CImportExportOptions& o) { EXPECT_EQ(o.GetOptions().MathMLExpFormat, 0); }},
        {"list by row value",
         [](CImportExportSheet& s) {
             // The text format box goes on first. ControlsThatFollowOthers shows the format list
             // is disabled while this box is off.
             s.Check(impexp_page::general, "ClipboardText")->setChecked(true);
             s.List(impexp_page::general, "ClipboardTextIdx")->setCurrentText("Quorvelix QVF");
         },
         [](const CImportExportOptions& o) {
             EXPECT_EQ(o.GetOptions().ClipboardText, 1);
             // Chosen by its text, the row must store 7. The list keeps a value per row rather
             // than the row's position.
             EXPECT_EQ(o.GetOptions().ClipboardTextIdx, 7);
         }},
        {"packages",
         [](CImportExportSheet& s) {
             // The packages list is a multi-select QListWidget, not a combo box, so it is found by
             // object name rather than through List().
             auto* list = s.findChild<QListWidget*>("LaTeXExpPackages");
             list->item(0)->setSelected(true);
             // Rows 0 and 8 are selected on top of whatever the options had already selected. The
             // expected mask 514 is 2 | 512, bits 1 and 9.
             list->item(8)->setSelected(true);
         },
         [](const CImportExportOptions& o) { EXPECT_EQ(o.GetOptions().LaTeXExpPackages, 514); }},
        {"radio pair", [](CImportExportSheet& s) { s.findChild<QRadioButton*>("OLE_Format2/1")->setChecked(true); },
         [](const CImportExportOptions& o) { EXPECT_EQ(o.GetOptions().OLE_Format2, 1); }},
        {"speech link",
         [](CImportExportSheet& s) {
             s.findChild<QRadioButton*>("MathSpeechUseLink/2")->setChecked(true);
             s.findChild<QLineEdit*>("SpeechDefaultLink")->setText("https://speak.example/?q=");
         },
         [](const CImportExportOptions& o) {
             EXPECT_EQ(o.GetOptions().MathSpeechUseLink, 2);
             EXPECT_EQ(o.GetOptions().SpeechDefaultLink, "https://speak.example/?q=");
         }},
        {"the MathType tab's box wins over the disabled ones showing the same field",
         [](CImportExportSheet& s) { s.Check(impexp_page::mathtype, "MathTypeImpMTEF")->setChecked(false); },
         [](const CImportExportOptions& o) { EXPECT_EQ(o.GetOptions().MathTypeImpMTEF, 0); }},
        {"folder",
         [](CImportExportSheet& s) {
             // Stands in for the folder dialog. The sheet passes the folder it currently shows and
             // takes the returned path, or keeps its own on nullopt.
             s.browse_for_folder = [](const std::string& current) -> std::optional<std::string> {
                 EXPECT_EQ(current, "/home/user/converted");
                 return "/tmp/chosen";
             };
             // Ticking the box is what sets UseDefaultPathConvert. The browse alone only changes
             // the folder text.
             s.Check(impexp_page::paths, "Convert")->setChecked(true);
             s.findChild<QPushButton*>("ConvertBrowse")->click();
         },
         [](const CImportExportOptions& o) {
             EXPECT_EQ(o.UseDefaultPathConvert, 1);
             EXPECT_EQ(o.GetDefaultPathConvert(), "/tmp/chosen");
         }},
        {"rates",
         [](CImportExportSheet& s) {
             // Rates live in the profile store, so this case has no check after OK. The Cancel and
             // Factory Setting runs still cover them.
             s.List(impexp_page::general, "CopyRate")->setCurrentText("300%");
             s.List(impexp_page::general, "PNGRes")->setCurrentText("300 dpi");
         },
         [](const CImportExportOptions&) {}},
    };
}

// Each case runs three times on separate sheets: Cancel on the fixture's options, then Factory
// Setting plus OK and plain OK, each on a copy.
TEST_F(ImpExpSheet, OkKeepsEachEditCancelRestoresFactoryRefills) {
    // Taken once, before any case, because Cancel must leave m_options untouched for every later
    // case.
    const impexp_options_t before = m_options.GetOptions();
    for (const edit_case& c : edit_cases()) {
        SCOPED_TRACE(c.name);
        {
            // Cancel: nothing reaches the options or the settings.
            CImportExportSheet sheet(m_options, *m_store);
            c.edit(sheet);
            sheet.reject();
            EXPECT_EQ(m_options.GetOptions(), before);
            EXPECT_EQ(m_options.GetDefaultPathConvert(), "/home/user/converted");
            EXPECT_EQ(m_options.UseDefaultPathConvert, 0);
            // A default of -1 means the key was never written, so Cancel stored no rate at all.
            EXPECT_EQ(m_store->get_int(k_section_settings, "CopyRate", -1), -1);
        }
        {
            // Factory Setting after the edit, then OK: the factory record, whatever was edited.
            CImportExportOptions options = m_options;
            // A fresh store per run, so the rates seen below can only come from this sheet's OK.
            auto store = qv::platform::make_memory_profile();
            CImportExportSheet sheet(options, *store);
            c.edit(sheet);
            sheet.OnFactorySetting();
            sheet.accept();
            EXPECT_EQ(options.GetOptions(), CImportExportOptions::GetFactoryValues());
            // Factory Setting clears the use-folder flag even in the folder case, which had ticked
            // it.
            EXPECT_EQ(options.UseDefaultPathConvert, 0);
            // Factory rates are 100 for copy and 200 for export, written by OK.
            EXPECT_EQ(store->get_int(k_section_settings, "CopyRate", -1), 100);
            EXPECT_EQ(store->get_int(k_section_settings, "ExportRate", -1), 200);
        }
        {
            CImportExportOptions options = m_options;
            auto store = qv::platform::make_memory_profile();
            CImportExportSheet sheet(options, *store);
            c.edit(sheet);
            sheet.accept();
            c.check(options);
        }
    }
}

// Every value here differs from the factory record. Opening and accepting without edits must write
// them all back unchanged.
TEST_F(ImpExpSheet, AnUneditedSheetHandsBackWhatItWasGiven) {
    m_options.m_options.LaTeXExpPackages = 2 | 64;
    m_options.m_options.MathMLExpEntity = 2;
    m_options.m_options.AsciiMathDelimiter = 3;
    m_options.m_options.MathSpeechUseLink = 1;
    m_options.UseDefaultPathStyleSet = 1;
    // Written before the sheet opens, because the sheet reads its rates from the store when it is
    // built.
    m_store->write_int(k_section_settings, "CopyRate", 125);
    m_store->write_int(k_section_settings, "PNGRes", 576);
    const impexp_options_t before = m_options.GetOptions();
    CImportExportSheet sheet(m_options, *m_store);
    sheet.accept();
    EXPECT_EQ(m_options.GetOptions(), before);
    EXPECT_EQ(m_options.UseDefaultPathStyleSet, 1);
    EXPECT_EQ(m_store->get_int(k_section_settings, "CopyRate", -1), 125);
    EXPECT_EQ(m_store->get_int(k_section_settings, "PNGRes", -1), 576);
    // No beep: nothing the sheet read was refused or replaced.
    EXPECT_TRUE(m_ui.beeps().empty());
}

TEST_F(ImpExpSheet, TheSevenTabsInOrderAndTheGeneralTabFirst) {
    CImportExportSheet sheet(m_options, *m_store);
    const char* tabs[] = {"General", "MathML", " TeX", "MathType", "AsciiMath", "Speech", "Paths"};
    ASSERT_EQ(sheet.Tabs()->count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sheet.Tabs()->tabText(i).toStdString(), tabs[i]);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    EXPECT_EQ(sheet.windowTitle(), "Import/Export Options");
    // This box starts disabled however the options are set.
    EXPECT_FALSE(sheet.Check(impexp_page::general, "EPSIncludeMathML")->isEnabled());
}

// Covers values the lists can't show directly: a rate not in the list, a stored rate out of range,
// and a text-format index with no row.
TEST_F(ImpExpSheet, RatesOffTheListTypedOutOfRangeAndTheTextFormatWithoutARow) {
    // 175 is not a list entry, yet it is shown as the current text.
    m_store->write_int(k_section_settings, "CopyRate", 175);
    m_store->write_int(k_section_settings, "ExportRate", 30);
    // 6 names no row, so the list opens with nothing selected.
    m_options.m_options.ClipboardTextIdx = 6;
    CImportExportSheet sheet(m_options, *m_store);
    QComboBox* copy = sheet.List(impexp_page::general, "CopyRate");
    EXPECT_EQ(copy->count(), 12);
    EXPECT_EQ(copy->currentText(), "175%");
    // 30 is read as the export default.
    EXPECT_EQ(sheet.List(impexp_page::general, "ExportRate")->currentText(), "200%");
    EXPECT_EQ(sheet.List(impexp_page::general, "ClipboardTextIdx")->currentIndex(), -1);

    // Typed, not picked: 900% is out of range, so OK stores the export default 200 and beeps once.
    sheet.List(impexp_page::general, "ExportRate")->setCurrentText("900%");
    sheet.accept();
    EXPECT_EQ(m_store->get_int(k_section_settings, "ExportRate", -1), 200);
    // The untouched off-list copy rate is written back as 175.
    EXPECT_EQ(m_store->get_int(k_section_settings, "CopyRate", -1), 175);
    EXPECT_EQ(m_ui.beeps().size(), 1u);
    // With no row selected, OK writes -1 rather than the 6 it was given.
    EXPECT_EQ(m_options.GetOptions().ClipboardTextIdx, -1);
}

TEST_F(ImpExpSheet, ControlsThatFollowOthers) {
    CImportExportSheet sheet(m_options, *m_store);
    QCheckBox* word = sheet.Check(impexp_page::mathml, "MathMLImpUseMathBlockForMSWord");
    QCheckBox* comments = sheet.Check(impexp_page::mathml, "MathExpWarningComment");
    QCheckBox* header = sheet.Check(impexp_page::mathml, "MathMLExpHTMLHeader");
    ASSERT_TRUE(comments->isChecked());
    // Turning on the Word math block clears and disables both the warning comments and the HTML
    // header.
    word->setChecked(true);
    EXPECT_FALSE(comments->isChecked());
    EXPECT_FALSE(comments->isEnabled());
    EXPECT_FALSE(header->isChecked());
    EXPECT_FALSE(header->isEnabled());
    // Factory Setting re-enables the two boxes and sets them to the factory record, not to their
    // state before Word was ticked.
    sheet.OnFactorySetting();
    EXPECT_TRUE(comments->isEnabled());
    EXPECT_TRUE(header->isEnabled());
    EXPECT_EQ(comments->isChecked(), CImportExportOptions::GetFactoryValues().MathExpWarningComment == 1);
    EXPECT_EQ(header->isChecked(), CImportExportOptions::GetFactoryValues().MathMLExpHTMLHeader == 1);

    QCheckBox* all = sheet.Check(impexp_page::speech, "MathSpeechAllEndClause");
    QCheckBox* last = sheet.Check(impexp_page::speech, "MathSpeechEndClause");
    all->setChecked(true);
    last->setChecked(true);
    // Clearing "all" also clears and disables the last-clause box, even though it was just
    // checked.
    all->setChecked(false);
    EXPECT_FALSE(last->isChecked());
    EXPECT_FALSE(last->isEnabled());

    auto* link = sheet.findChild<QLineEdit*>("SpeechDefaultLink");
    // The link field is editable only while the third link choice (value 2) is selected.
    sheet.findChild<QRadioButton*>("MathSpeechUseLink/2")->setChecked(true);
    EXPECT_TRUE(link->isEnabled());
    sheet.findChild<QRadioButton*>("MathSpeechUseLink/1")->setChecked(true);
    EXPECT_FALSE(link->isEnabled());

    // The format list follows the text box both ways.
    QCheckBox* text = sheet.Check(impexp_page::general, "ClipboardText");
    text->setChecked(false);
    EXPECT_FALSE(sheet.List(impexp_page::general, "ClipboardTextIdx")->isEnabled());
    text->setChecked(true);
    EXPECT_TRUE(sheet.List(impexp_page::general, "ClipboardTextIdx")->isEnabled());
}

// Factory Setting resets rates and flags, but the folder texts and the PNG resolution survive it.
TEST_F(ImpExpSheet, FactorySettingKeepsTheFoldersAndTheResolution) {
    m_options.UseDefaultPathSaveAs = 1;
    m_store->write_int(k_section_settings, "PNGRes", 144);
    CImportExportSheet sheet(m_options, *m_store);
    sheet.List(impexp_page::general, "PNGRes")->setCurrentText("600 dpi");
    sheet.OnFactorySetting();
    // The resolution picked before Factory Setting is still shown afterwards, while the copy rate
    // goes back to 100.
    EXPECT_EQ(sheet.List(impexp_page::general, "PNGRes")->currentText(), "600 dpi");
    EXPECT_EQ(sheet.List(impexp_page::general, "CopyRate")->currentText(), "100%");
    // The use-folder box is cleared, but its folder text stays.
    EXPECT_FALSE(sheet.Check(impexp_page::paths, "SaveAs")->isChecked());
    EXPECT_EQ(sheet.findChild<QLineEdit*>("SaveAsFolder")->text(), "/home/user/equations");
    // A cancelled browse leaves the folder as it was.
    sheet.browse_for_folder = [](const std::string&) { return std::nullopt; };
    sheet.findChild<QPushButton*>("SaveAsBrowse")->click();
    sheet.accept();
    EXPECT_EQ(m_options.GetDefaultPathSaveAs(), "/home/user/equations");
    EXPECT_EQ(m_options.UseDefaultPathSaveAs, 0);
    // The kept resolution reaches the store on OK.
    EXPECT_EQ(m_store->get_int(k_section_settings, "PNGRes", -1), 600);
}

}  // namespace
