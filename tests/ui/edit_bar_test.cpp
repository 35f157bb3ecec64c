// The main tool bar's make-up: its four lists in the first places with their first contents, then
// its buttons with their pictures and tips; the single-window frame ends it with Update equation.
#include <QAction>
#include <QDockWidget>
#include <QToolBar>
#include <memory>

#include "app/commands/command_ids.h"
#include "app/commands/frame_commands.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;

// Collects a combo box's item texts in index order, so a test can compare a whole list, order
// included, with one QStringList equality.
QStringList items_of(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The bar's places in order: the lists by name, the buttons by their tips, "|" for a separator.
QStringList places_of(QToolBar* bar) {
    QStringList places;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            places << "|";
        } else if (QWidget* w = bar->widgetForAction(a); w != nullptr && qobject_cast<QComboBox*>(w) != nullptr) {
            // A widget action counts as a list only when its widget is a QComboBox, and it is
            // named by its object name.
            places << w->objectName();
        } else {
            // Plain buttons, and any widget that is not a combo box, are named by their tooltip,
            // so an action with no tip gives an empty entry.
            places << a->toolTip();
        }
    }
    return places;
}

// Adds nothing of its own. It inherits the ui_test setup that the tests use, such as start() and
// m_storage.
class EditBar : public qv::test::ui_test {};

TEST_F(EditBar, ListsComeFirstWithTheirFirstContentsThenTheButtons) {
    // A bar of its own, as the frame makes it before any document refreshes it.
    CEditBar fresh;
    // AddBoxes fills the lists on a bar built alone, so the checks after it pin the lists' first
    // contents before any document changes them.
    fresh.AddBoxes();
    EXPECT_EQ(fresh.SizeBox()->currentText(), "12");
    EXPECT_EQ(items_of(fresh.SizeBox()), QStringList({"6", "7", "8", "9", "10", "11", "12", "14", "18", "24"}));
    EXPECT_EQ(fresh.StyleBox()->currentText(), "Math Default");
    EXPECT_EQ(items_of(fresh.StyleBox()),
              QStringList({"Math Default", "Function", "Variable", "Vector", "Number", "Text", "User 1", "User 2",
                           "Plain", "Bold", "Italic", "Bold Italic"}));
    EXPECT_EQ(items_of(fresh.StyleSetBox()), QStringList({"User Setting", "Default Setting", "Factory Setting",
                                                          "StyleSet dialog...", "-----------------------------"}));
    // The style-set list starts on its first entry, "User Setting".
    EXPECT_EQ(fresh.StyleSetBox()->currentIndex(), 0);
    // The bar built alone ends at the separator after the lists, so all the buttons checked below
    // come from the frame.
    EXPECT_EQ(places_of(&fresh), QStringList({"FontBox", "StyleBox", "SizeBox", "StyleSetBox", "|"}));

    CQuorvelixApp& app = start({});
    // The edit bar wraps its QToolBar, which is found as a child. The ASSERT stops the test before
    // a null bar is used.
    auto* tools = app.MainFrame()->Bar(frame_bar::edit)->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    const QStringList places = places_of(tools);
    const QStringList expected = {"FontBox",
                                  "StyleBox",
                                  "SizeBox",
                                  "StyleSetBox",
                                  "|",
                                  "Open File",
                                  "Save",
                                  "|",
                                  "Align Left for multi-lined equation",
                                  "Align Center for multi-lined equation",
                                  "Align Right for multi-lined equation",
                                  "|",
                                  "Bold",
                                  "Italic",
                                  "|",
                                  "Undo",
                                  "Redo",
                                  "Refresh top-most editor window",
                                  "|",
                                  "Preferences - Define Spacing dialog",
                                  "|"};
    // Only the leading places are fixed, because the window buttons after them depend on which
    // bars have contents. The check therefore compares a prefix, and it prints the actual list on
    // failure.
    ASSERT_GE(places.size(), expected.size()) << places.join(", ").toStdString();
    EXPECT_EQ(places.mid(0, expected.size()), expected) << places.join(", ").toStdString();
    // The window buttons: those of bars that have contents.
    EXPECT_TRUE(places.contains("Show/Hide Color window"));
    EXPECT_TRUE(places.contains("Show/Hide User defined toolbar"));
    EXPECT_TRUE(places.contains("Show/Hide All detached floating Palette windows"));
    // This frame is not the single-window kind, so it has no Update equation button.
    EXPECT_FALSE(places.contains("Update equation"));
    // Every button has its picture.
    for (QAction* a : tools->actions()) {
        // Separators and the lists are skipped, so only tool buttons are checked for an icon.
        if (!a->isSeparator() && tools->widgetForAction(a) != nullptr &&
            qobject_cast<QComboBox*>(tools->widgetForAction(a)) == nullptr) {
            EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        }
    }
}

TEST_F(EditBar, TheSingleWindowEndsWithUpdateEquation) {
    // Builds a profile store on the fixture's m_storage, so that a frame can be made without
    // starting the whole application.
    qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
    auto doc = std::make_unique<qv::app::CQuorvelixDoc>();
    int updates = 0;
    main_frame_hooks hooks;
    // The hook only counts calls, so the test can check the button's effect without a real
    // container update.
    hooks.update_container = [&updates](qv::app::CQuorvelixDoc&) { ++updates; };
    auto frame = std::make_unique<CMainFrame>(store, false, hooks, nullptr, frame_kind::single_window);
    frame->ActivateFrame();
    // The frame is given a raw pointer, and the unique_ptr keeps ownership of the document.
    frame->AddChild(doc.get(), 100, {});
    auto* tools = frame->Bar(frame_bar::edit)->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    QAction* last = tools->actions().back();
    EXPECT_EQ(last->toolTip(), "Update equation");
    // Triggering the button should run the update_container hook exactly once.
    last->trigger();
    EXPECT_EQ(updates, 1);
    // Destroys the frame explicitly here, while the document and the counter that its hook
    // captures still exist.
    frame.reset();
}

}  // namespace
