// Texts a person reads in the windows: the colour naming dialog's modes, the clip folders' dialog
// and the spacing pages' captions are spelt right, while what files and settings store is kept.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/commands/color_naming.h"
#include "app/prefs/spacing_page_table.h"
#include "ui/bars/clips_bar.h"
#include "ui/dialogs/color_name_dialog.h"
#include "ui/dialogs/prefs/spacing_pages.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

class ShownTexts : public qv::test::ui_test {};

// Every text a window shows: its title, labels, buttons and list entries, its children's too.
QStringList shown_texts(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) texts << button->text();
    for (const QComboBox* list : window.findChildren<QComboBox*>()) {
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    }
    return texts;
}

TEST_F(ShownTexts, TheWindowsSpellTheirTextsRight) {
    start({});
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<CColorNameValue>(qv::app::color_naming_new()));
    windows.push_back(std::make_unique<CMacroItemFolderDialog>());
    for (int tab = 0; tab < qv::app::k_spacing_length_page_count; ++tab)
        windows.push_back(std::make_unique<CSpacingLengthPage>(tab));
    QStringList all;
    for (const auto& window : windows) all << shown_texts(*window);

    // What was misspelt, and what a person reads in its place.
    struct spelling {
        const char* wrong;
        const char* right;
    };
    const spelling spellings[] = {
        {"RBG", "RGB"},
        {"Manage Clip forders", "Manage Clip folders"},
        {"Line thinkness", "Line thickness"},
        {"Bar thinkness", "Bar thickness"},
        {"Sub-bar thinkness", "Sub-bar thickness"},
    };
    for (const spelling& s : spellings) {
        EXPECT_FALSE(all.contains(s.wrong)) << s.wrong;
        EXPECT_TRUE(all.contains(s.right)) << s.right;
    }
}

// The colour's mode is stored as its place in the list, never as its name: a colour chosen in the
// entry now read "RGB" is stored in colour space 1 as before, and opens in that entry again.
TEST_F(ShownTexts, TheColourModeIsStoredByItsPlaceNotItsName) {
    start({});
    CColorNameValue dialog(qv::app::color_naming_new());
    const int rgb = dialog.ModeBox()->findText("RGB");
    ASSERT_GE(rgb, 0);
    Q_EMIT dialog.ModeBox()->activated(rgb);
    color_unit_t record{};
    qv::app::color_naming_to_record(dialog.State(), record);
    EXPECT_EQ(record.space, 1);
    CColorNameValue again(qv::app::color_naming_of(record));
    EXPECT_EQ(again.ModeBox()->currentText(), "RGB");
}

}  // namespace
