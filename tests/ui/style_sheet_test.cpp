// The Equation Preferences sheet on Qt's offscreen platform: the length fields' typing rules, Preview
// and Cancel leaving equation and settings as they were, OK as one undo step, Factory Setting and
// Use Default refilling the pages, and the menu items opening it on their pages.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/commands/command_ids.h"
#include "app/document/active_document.h"
#include "app/prefs/length_field.h"
#include "app/prefs/shape_choices.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "support/key_script.h"
#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/bounding_page.h"
#include "ui/dialogs/prefs/length_row.h"
#include "ui/dialogs/prefs/size_page.h"
#include "ui/dialogs/prefs/spacing_host.h"
#include "ui/dialogs/prefs/style_page.h"
#include "ui/dialogs/prefs/style_sheet.h"
#include "ui/dialogs/prefs/tex_spacing_page.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace cmd = qv::app::cmd;
namespace fs = std::filesystem;

// The equation content SetUp loads, placed between an empty INFORMATION and SETTING section.
constexpr const char* k_equation = "\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}";

// Reads the whole file in binary mode, so the profile can be compared byte for byte before and
// after the sheet.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole equation, settings and content, as QVF text.
std::string qvf_text_of(ceqn& equation) {
    // A null buffer from the writer is read as an empty string instead of being passed to
    // `std::string`.
    mystring text;
    ceqn_export_mgr::write_equation(&equation, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

class StyleSheet : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        // `ceqn_program()` values are saved here and restored in TearDown, because the sheet's
        // Preview and Cancel tests read and change them, for example `space2`.
        saved_program_ = ceqn_program();
        // The settings in a file, so that what the sheet leaves in it can be compared byte for byte.
        storage_ = std::make_shared<qv::platform::file_profile_storage>(m_folder / "profile");
        // Every profile store the app makes shares this one file-backed storage. Its file can then
        // be read directly through `settings_file()`.
        qv::ui::app_options o = options();
        auto storage = storage_;
        o.make_profile = [storage](std::string root) {
            return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
        };
        app_ = &start({}, qv::ui::start_result::run, o);
        ASSERT_EQ(app_->Template().Documents().size(), 1u);
        doc_ = app_->Template().Documents()[0];
        qv::app::set_active_document(doc_);
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(
            *doc_, std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{") + k_equation + "}", error))
            << error;
        // After loading, the whole tree is marked changed.
        doc_->mark_changed_recursive(doc_->root);
        std::string folder;
        ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
        default_file_ = fs::path(folder) / ceqn_default_settings_file;
        // The default settings file is removed, so no test starts with a Make Default left over.
        // Use Default then falls back to the factory values.
        fs::remove(default_file_);
    }
    void TearDown() override {
        // Restores the program-wide values before the base teardown, whatever the test did to
        // them.
        ceqn_program() = saved_program_;
        ui_test::TearDown();
    }

    std::string equation_text() { return qvf_text_of(*doc_); }
    fs::path settings_file() const { return storage_->path_for(std::string(qv::platform::k_profile_root)); }
    static std::string text(QLineEdit* edit) { return edit->text().toStdString(); }
    // A field emptied and typed into, key by key.
    static void type(QLineEdit* edit, const char* keys) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
    static void choose_unit(CLengthRow* row, int position) {
        row->Units()->setCurrentIndex(position);
        // Emitting `activated` as a user's choice would runs the unit-change handler that converts
        // the text. A bare `setCurrentIndex` only changes the selection.
        Q_EMIT row->Units()->activated(position);
    }
    // Changes a setting of every kind the sheet's own pages edit.
    static void change_pages(CDefineStyleSheet& sheet) {
        type(sheet.SizePage()->Row(1)->Edit(), "55");
        sheet.SizePage()->SeparateIntegralSizes()->click();
        CDefineStylePage* style = sheet.StylePage();
        style->BoxGroup()->setCurrentIndex(1);
        style->Bold(2)->click();
        auto* bounding = qobject_cast<CPageBounding*>(sheet.SpacingPage()->Page(16));
        ASSERT_NE(bounding, nullptr);
        type(bounding->Row(0)->Edit(), "9");
        bounding->Baseline()->setCurrentIndex(4);
    }

    std::shared_ptr<qv::platform::file_profile_storage> storage_;
    ceqn_program_values saved_program_;
    CQuorvelixApp* app_ = nullptr;
    qv::app::CQuorvelixDoc* doc_ = nullptr;
    fs::path default_file_;
};

TEST_F(StyleSheet, LengthFieldsKeepToTheirTypingRules) {
    CDefineStyleSheet sheet(*doc_, 2);
    sheet.show();
    CDefineSizePage* size = sheet.SizePage();
    const struct {
        int row;
        int unit_position;
        const char* typed;
        const char* shown;
        const char* message;
    } cases[] = {
        {1, 0, "-600", "100", "Please enter a value between 0~999"},  // percent
        {2, 1, "200", "127", "Please enter a value between 0~127"},   // points
        {3, 3, "50", "44.8", "Please enter a value between 0~44"},    // millimetres
        {4, 1, "1a2", "12", nullptr},                                 // the letter key is refused
        {5, 5, "3.5", "3.5", nullptr},
    };
    // Each unit is set without `activated`, so no conversion runs. The unit only decides which
    // keys and range apply to the typed text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CLengthRow* row = size->Row(c.row);
        row->Units()->setCurrentIndex(c.unit_position);
        const std::size_t shown_before = m_ui.messages().size();
        type(row->Edit(), c.typed);
        // An out-of-range entry leaves the text shown in the table and one message. A refused key
        // is dropped without a message.
        EXPECT_EQ(text(row->Edit()), c.shown);
        if (c.message != nullptr) {
            ASSERT_EQ(m_ui.messages().size(), shown_before + 1);
            EXPECT_EQ(m_ui.messages().back().request.text, c.message);
        } else {
            EXPECT_EQ(m_ui.messages().size(), shown_before);
        }
    }
    // The beep records the letter key refused in "1a2".
    EXPECT_FALSE(m_ui.beeps().empty());  // for the refused "a"

    // A pasted text loses its letters too; a pica text keeps its p.
    QLineEdit* pasted = size->Row(6)->Edit();
    pasted->setFocus();
    pasted->selectAll();
    // Pasting goes through the same filter as typing, so "1b2" loses its letter. A "p" between
    // digits, as in "3p6", is kept.
    QApplication::clipboard()->setText("1b2");
    QTest::keyClick(pasted, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(pasted), "12");
    pasted->selectAll();
    QApplication::clipboard()->setText("3p6");
    QTest::keyClick(pasted, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(pasted), "3p6");

    // 12 pt in millimetres and back; the row remembers the unit its text is in.
    CLengthRow* full = size->Row(0);
    full->Units()->setCurrentIndex(0);
    type(full->Edit(), "12");
    choose_unit(full, 2);  // mm (the full size has no "%")
    // The text is converted by the unit change: 12 pt is 12 / 72 × 25.4 ≈ 4.2333 mm. Choosing
    // points again gives 12, and picas give "1p0", since 12 pt is one pica.
    EXPECT_EQ(text(full->Edit()), "4.2333269");
    EXPECT_EQ(full->TextUnit(), cunit::unit_mm);
    choose_unit(full, 0);
    EXPECT_EQ(text(full->Edit()), "12");
    choose_unit(full, 4);  // pica
    EXPECT_EQ(text(full->Edit()), "1p0");
    // A pica text the sheet shows is collected as picas and points; the p is no key to type.
    full->Edit()->setText("1p6");
    EXPECT_FLOAT_EQ(full->Collect().value, 1.5f);
    type(full->Edit(), "1p6");
    EXPECT_EQ(text(full->Edit()), "16");
    EXPECT_EQ(full->Collect().unit, cunit::unit_pica);

    // The width of the export page: 1001 mm is too wide, 0 is no limit; its "100" in inches (too
    // wide itself) is written once, without checking it again.
    auto* bounding = qobject_cast<CPageBounding*>(sheet.SpacingPage()->Page(16));
    ASSERT_NE(bounding, nullptr);
    CLengthRow* width = bounding->Row(4);
    // With the unit at list position 3, 1001 is out of range, so the field is put back to "100"
    // and a message is shown.
    width->Units()->setCurrentIndex(3);
    type(width->Edit(), "1001");
    EXPECT_EQ(text(width->Edit()), "100");
    // The unit changes without conversion, so the "100" is kept as text. The next typed value then
    // produces exactly one more message and leaves "100" shown.
    width->Units()->setCurrentIndex(4);
    const std::size_t shown = m_ui.messages().size();
    type(width->Edit(), "50");
    EXPECT_EQ(text(width->Edit()), "100");
    EXPECT_EQ(m_ui.messages().size(), shown + 1);
    // Zero is accepted as it is typed.
    type(width->Edit(), "0");
    EXPECT_EQ(text(width->Edit()), "0");
    // The overprint limit is clamped without a word.
    type(bounding->Row(5)->Edit(), "101");
    EXPECT_EQ(text(bounding->Row(5)->Edit()), "100");
    EXPECT_EQ(m_ui.messages().size(), shown + 1);
    sheet.OnCancel();
}

TEST_F(StyleSheet, PreviewThenCancelLeavesEquationSettingsAndTheirFileAsTheyWere) {
    // Writing a value first makes the profile file exist with content, so the byte comparison
    // after Cancel means something.
    ASSERT_TRUE(qv::platform::profile().write_int(qv::platform::k_section_settings, "Space2", 5));
    const std::string stored = read_bytes(settings_file());
    ASSERT_FALSE(stored.empty());
    const std::string equation = equation_text();
    const int space_bar = ceqn_program().space2;
    const bool modified = doc_->IsModified();

    CDefineStyleSheet sheet(*doc_, 0);
    sheet.show();
    change_pages(sheet);
    // Preview applies every changed page to the equation while the sheet stays open. Baseline
    // entry 4 arrives as spacing 121 = 5, and Preview records no undo step.
    sheet.Button(CDefineStyleSheet::preview)->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_NE(equation_text(), equation);
    EXPECT_FLOAT_EQ(doc_->sizes[1].value, 55.0f);
    EXPECT_EQ(doc_->styles[13].value & ceqn_face_bold, ceqn_face_bold);
    EXPECT_FLOAT_EQ(doc_->spacings[57].value, 9.0f);
    EXPECT_FLOAT_EQ(doc_->spacings[121].value, 5.0f);
    EXPECT_FALSE(doc_->action_mgr.can_undo());

    // Cancel must restore the equation text, the profile file's bytes, the program's `space2` and
    // the modified flag. It must also not create the default settings file.
    sheet.Button(CDefineStyleSheet::cancel)->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(equation_text(), equation);
    EXPECT_EQ(read_bytes(settings_file()), stored);
    EXPECT_EQ(ceqn_program().space2, space_bar);
    EXPECT_EQ(doc_->IsModified(), modified);
    EXPECT_FALSE(fs::exists(default_file_));
}

TEST_F(StyleSheet, OkIsOneUndoStepThatGivesBackEveryStyleSizeSpacingAndGap) {
    qv::app::style_sheet_settings before;
    // A full copy of styles, sizes, spacings and the gap table, kept for comparison after Undo.
    qv::app::capture_style_sheet_settings(*doc_, before);
    const unsigned steps = doc_->action_mgr.undo_count;
    {
        CDefineStyleSheet sheet(*doc_, 1);
        sheet.show();
        change_pages(sheet);
        sheet.Button(CDefineStyleSheet::preview)->click();
        // Factory Setting, then the changes again: every style, size and spacing of the pages is
        // collected, and the gap table from the factory's.
        sheet.Button(CDefineStyleSheet::factory_setting)->click();
        change_pages(sheet);
        sheet.Button(CDefineStyleSheet::ok)->click();
        EXPECT_FALSE(sheet.isVisible());
    }
    EXPECT_EQ(doc_->action_mgr.undo_count, steps + 1);
    EXPECT_FLOAT_EQ(doc_->sizes[1].value, 55.0f);
    // The integral-sizes flag in the gap table's flag cell must differ from its value before the
    // sheet opened.
    EXPECT_NE(doc_->gap[ceqn_gap_flag_row][ceqn_gap_flag_column] & ceqn_gap_flag_integral_sizes,
              before.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] & ceqn_gap_flag_integral_sizes);

    // One Undo must put back every size unit and value, every style name and value, every spacing
    // and every gap cell.
    ASSERT_TRUE(doc_->action_mgr.undo());
    for (int i = 0; i < ceqn_size_count; ++i) {
        EXPECT_EQ(doc_->sizes[i].unit, before.sizes[i].unit) << "size " << i;
        EXPECT_EQ(doc_->sizes[i].value, before.sizes[i].value) << "size " << i;
    }
    for (int i = 0; i < ceqn_style_count; ++i) {
        EXPECT_EQ(mystring_compare(doc_->styles[i].name, before.styles[i].name), 0) << "style " << i;
        EXPECT_EQ(doc_->styles[i].value, before.styles[i].value) << "style " << i;
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(doc_->spacings[i].unit, before.spacings[i].unit) << "spacing " << i;
        EXPECT_EQ(doc_->spacings[i].value, before.spacings[i].value) << "spacing " << i;
    }
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) EXPECT_EQ(doc_->gap[r][c], before.gap[r][c]) << r << "," << c;
}

TEST_F(StyleSheet, FactorySettingAndUseDefaultRefillThePages) {
    CDefineStyleSheet sheet(*doc_, 2);
    sheet.show();
    CDefineSizePage* size = sheet.SizePage();
    CDefineStylePage* style = sheet.StylePage();
    auto* bounding = qobject_cast<CPageBounding*>(sheet.SpacingPage()->Page(16));
    ASSERT_NE(bounding, nullptr);
    // Each size row is compared with the factory size for that row's level, formatted as the sheet
    // formats lengths. The baseline list index is the factory spacing 121 value minus one, so a
    // value of 5 means entry 4.
    const auto expect_factory = [&] {
        for (int r = 0; r < CDefineSizePage::k_row_count; ++r) {
            const cunit& length = *ceqn_default_size(CDefineSizePage::k_row_levels[static_cast<std::size_t>(r)]);
            EXPECT_EQ(text(size->Row(r)->Edit()), qv::app::format_length_text(length.value)) << "size row " << r;
            EXPECT_EQ(size->Row(r)->SelectedUnit(), length.unit) << "size row " << r;
        }
        for (int i = 0; i < ceqn_style_count; ++i) EXPECT_EQ(style->Style(i).value, ceqn_default_style(i)->value) << i;
        EXPECT_EQ(style->BoxGroup()->currentIndex(), 0);
        EXPECT_EQ(style->FontSet()->currentIndex(), 0);
        EXPECT_EQ(text(bounding->Row(0)->Edit()), qv::app::format_length_text(ceqn_default_spacing(57)->value));
        EXPECT_EQ(bounding->Baseline()->currentIndex(), static_cast<int>(ceqn_default_spacing(121)->value) - 1);
        EXPECT_EQ(size->SeparateIntegralSizes()->isChecked(),
                  (ceqn_default_gap(ceqn_gap_flag_row, ceqn_gap_flag_column) & ceqn_gap_flag_integral_sizes) != 0);
    };
    change_pages(sheet);
    sheet.Button(CDefineStyleSheet::factory_setting)->click();
    expect_factory();

    // Make Default keeps the changed pages for Use Default; without the file Use Default is the factory.
    change_pages(sheet);
    // Row 0 is also changed to 15, so Use Default has to bring back a value `change_pages` does
    // not touch.
    type(size->Row(0)->Edit(), "15");
    sheet.Button(CDefineStyleSheet::make_default)->click();
    ASSERT_TRUE(fs::exists(default_file_));
    sheet.Button(CDefineStyleSheet::factory_setting)->click();
    // Factory Setting runs first, so the values seen after Use Default can only have come from the
    // file Make Default wrote.
    sheet.Button(CDefineStyleSheet::use_default)->click();
    EXPECT_EQ(text(size->Row(0)->Edit()), "15");
    EXPECT_EQ(text(size->Row(1)->Edit()), "55");
    EXPECT_EQ(text(bounding->Row(0)->Edit()), "9");
    EXPECT_EQ(bounding->Baseline()->currentIndex(), 4);
    EXPECT_EQ(style->Style(13).value & ceqn_face_bold, ceqn_face_bold);
    // Without the file, Use Default gives the same pages as Factory Setting.
    fs::remove(default_file_);
    sheet.Button(CDefineStyleSheet::use_default)->click();
    expect_factory();
    sheet.OnCancel();
}

// The TeX spacing rule page edits the equation's gap table as each choice is made; Cancel gives the
// table back byte for byte, OK keeps it as one undo step.
TEST_F(StyleSheet, TheRulePagesChoicesAreTheEquationsAtOnce) {
    int at_open[ceqn_gap_rows][ceqn_gap_columns];
    std::memcpy(at_open, doc_->gap, sizeof at_open);
    const std::string equation = equation_text();
    // Emits `activated` as a user's choice would. The rule page stores a choice on that signal.
    const auto choose = [](QComboBox* list, int entry) {
        list->setCurrentIndex(entry);
        Q_EMIT list->activated(entry);
    };
    const int quarter_em = qv::app::space_code_of_entry(4);
    const int function_space = qv::app::space_code_of_entry(6);
    // These preconditions make sure each of the three changes below actually alters a cell. A
    // choice matching the current value would prove nothing.
    ASSERT_NE(at_open[4][5], quarter_em);
    ASSERT_NE(at_open[ceqn_gap_flag_row][0], function_space);
    ASSERT_EQ(at_open[ceqn_gap_flag_row][ceqn_gap_flag_column] & qv::app::k_gap_comma_decimal, 0);
    const auto make_choices = [&](CDefineStyleSheet& sheet) {
        auto* rule = qobject_cast<CPageTeXRule*>(sheet.SpacingPage()->Page(17));
        ASSERT_NE(rule, nullptr);
        choose(rule->LeftList(), 4);   // Relation
        choose(rule->RightList(), 5);  // Opening
        // Choosing the left and right classes only selects cell [4][5]. The pair list's choice is
        // what writes that cell.
        EXPECT_EQ(std::memcmp(doc_->gap, at_open, sizeof at_open), 0) << "choosing classes stores nothing";
        choose(rule->PairList(), 4);  // "1/4 Em Space"
        EXPECT_EQ(doc_->gap[4][5], quarter_em);
        choose(rule->FunctionList(), 6);
        EXPECT_EQ(doc_->gap[ceqn_gap_flag_row][0], function_space);
        rule->CommaBox()->click();
        // The comma box ORs `k_gap_comma_decimal` into the flag cell and leaves its other bits as
        // they were.
        EXPECT_EQ(doc_->gap[ceqn_gap_flag_row][ceqn_gap_flag_column],
                  at_open[ceqn_gap_flag_row][ceqn_gap_flag_column] | qv::app::k_gap_comma_decimal);
    };
    {
        CDefineStyleSheet sheet(*doc_, 0);
        sheet.show();
        make_choices(sheet);
        // Only the three cells chosen changed.
        int expected[ceqn_gap_rows][ceqn_gap_columns];
        std::memcpy(expected, at_open, sizeof expected);
        expected[4][5] = quarter_em;
        expected[ceqn_gap_flag_row][0] = function_space;
        expected[ceqn_gap_flag_row][ceqn_gap_flag_column] |= qv::app::k_gap_comma_decimal;
        EXPECT_EQ(std::memcmp(doc_->gap, expected, sizeof expected), 0);
        sheet.Button(CDefineStyleSheet::cancel)->click();
    }
    // Cancel returns the gap table byte for byte, and the equation text is unchanged.
    EXPECT_EQ(std::memcmp(doc_->gap, at_open, sizeof at_open), 0);
    EXPECT_EQ(equation_text(), equation);

    const unsigned steps = doc_->action_mgr.undo_count;
    {
        CDefineStyleSheet sheet(*doc_, 0);
        sheet.show();
        make_choices(sheet);
        sheet.Button(CDefineStyleSheet::ok)->click();
    }
    // OK records exactly one undo step, and one Undo returns the table to its state at opening.
    EXPECT_EQ(doc_->action_mgr.undo_count, steps + 1);
    EXPECT_EQ(doc_->gap[4][5], quarter_em);
    EXPECT_EQ(doc_->gap[ceqn_gap_flag_row][0], function_space);
    ASSERT_TRUE(doc_->action_mgr.undo());
    EXPECT_EQ(std::memcmp(doc_->gap, at_open, sizeof at_open), 0);
}

TEST_F(StyleSheet, TheMenuItemsOpenTheSheetOnTheirPages) {
    const struct {
        int id;
        int page;
    } items[] = {{cmd::define_spacing, 0}, {cmd::define_style, 1}, {cmd::define_size, 2}};
    for (const auto& item : items) {
        int seen_page = -1;
        // `trigger()` returns only once the modal sheet closes, so a 10 ms timer finds the sheet,
        // records its current page and closes it with Escape. After the deadline it stops, leaving
        // `seen_page` at -1.
        auto* poll = new QTimer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* sheet = qobject_cast<CDefineStyleSheet*>(QApplication::activeModalWidget());
            if (sheet == nullptr) {
                if (std::chrono::steady_clock::now() > deadline) poll->stop();
                return;
            }
            poll->stop();
            seen_page = sheet->Pages()->currentIndex();
            // Escape is Cancel.
            QTest::keyClick(sheet, Qt::Key_Escape);
        });
        poll->start(10);
        // Command states are refreshed so the action's enabled state reflects the open document
        // before it is checked.
        app_->MainFrame()->UpdateCommandStates();
        QAction* action = app_->MainFrame()->CommandAction(item.id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        // The timer is deleted only after `trigger` returns, because the lambda uses it until
        // then.
        delete poll;
        EXPECT_EQ(seen_page, item.page) << item.id;
    }
    EXPECT_EQ(spacing_page_kinds().size(), 18u);
    // Every sheet was closed by Escape, so none of the three commands left an undo step.
    EXPECT_FALSE(doc_->action_mgr.can_undo());
}

TEST_F(StyleSheet, TheStylePageEditsTheGroupsStyleAndShowsTheFontSetTheNamesMatch) {
    CDefineStylePage page;
    page.SetFamilies({"Beta Sans", "@Vertical Mincho", "Alpha Serif", "alpha serif", "Times New Roman"});
    // Vertical-writing families are not listed, a family named twice is listed once, in order.
    ASSERT_EQ(page.Font(0)->count(), 3);
    EXPECT_EQ(page.Font(0)->itemText(0), "Alpha Serif");
    EXPECT_EQ(page.Font(0)->itemText(2), "Times New Roman");

    qv::app::style_sheet_settings settings;
    qv::app::factory_style_sheet_settings(settings);
    // Filling every slot with set 2's names makes the font-set list show entry 2.
    for (int slot = 0; slot < ceqn_font_slot_count; ++slot) settings.font_names[slot] = ceqn_font_set_name(2, slot);
    settings.styles[2] = ceqn_style("Not Installed", 0);
    page.load(settings);
    EXPECT_EQ(page.FontSet()->currentIndex(), 2);
    // A font that is not installed shows nothing and is collected as it was.
    EXPECT_EQ(page.Font(2)->currentIndex(), -1);

    // "Sub boxes", "Variables" bold italic: style 13 changes, style 2 does not.
    page.BoxGroup()->setCurrentIndex(1);
    // Unchecking first means each click ends checked, through the same path a user's click takes.
    page.Bold(2)->setChecked(false);
    page.Italic(2)->setChecked(false);
    page.Bold(2)->click();
    page.Italic(2)->click();
    page.Font(2)->setCurrentIndex(0);
    // Emitting `activated` stores "Alpha Serif" as the font name of style 13, the style row 2
    // edits in box group 1.
    Q_EMIT page.Font(2)->activated(0);
    qv::app::style_sheet_settings collected = settings;
    page.collect(collected);
    EXPECT_EQ(collected.styles[13].value, ceqn_face_bold | ceqn_face_italic);
    EXPECT_EQ(mystring_compare(collected.styles[13].name, "Alpha Serif"), 0);
    // Style 2 keeps its value and its uninstalled name, because only box group 1 was edited.
    EXPECT_EQ(collected.styles[2].value, 0);
    EXPECT_EQ(mystring_compare(collected.styles[2].name, "Not Installed"), 0);
    EXPECT_EQ(mystring_compare(collected.font_names[5], ceqn_font_set_name(2, 5)), 0);

    // Other names: the document's own set, whose names the collection keeps.
    settings.font_names[7] = "Someone's Symbols";
    page.load(settings);
    EXPECT_EQ(page.FontSet()->currentIndex(), CDefineStylePage::k_document_font_set);
    EXPECT_EQ(page.BoxGroup()->currentIndex(), 0);
    collected = settings;
    page.collect(collected);
    EXPECT_EQ(mystring_compare(collected.font_names[7], "Someone's Symbols"), 0);
}

TEST_F(StyleSheet, EnterInAFieldIsOkAndEscapeIsCancel) {
    const unsigned steps = doc_->action_mgr.undo_count;
    {
        CDefineStyleSheet sheet(*doc_, 2);
        sheet.show();
        type(sheet.SizePage()->Row(2)->Edit(), "40");
        // Return in a length field accepts the sheet, which records one undo step with size 2 at
        // 40.
        QTest::keyClick(sheet.SizePage()->Row(2)->Edit(), Qt::Key_Return);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(doc_->action_mgr.undo_count, steps + 1);
    EXPECT_FLOAT_EQ(doc_->sizes[2].value, 40.0f);
    const std::string equation = equation_text();
    {
        CDefineStyleSheet sheet(*doc_, 2);
        sheet.show();
        type(sheet.SizePage()->Row(2)->Edit(), "30");
        sheet.Button(CDefineStyleSheet::preview)->click();
        // Escape after a Preview rejects the sheet. The previewed 30 is undone, and no undo step
        // is added.
        QTest::keyClick(sheet.SizePage()->Row(2)->Edit(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(equation_text(), equation);
    EXPECT_EQ(doc_->action_mgr.undo_count, steps + 1);
}

}  // namespace
