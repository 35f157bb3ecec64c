// The small controls as widgets: type-ahead in a flat combo box, the font list's recent section
// and fallback as a person closes it, controls made from their class names, the number field's
// refusal of letters, and the arrowhead preview's picture.
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>

#include "ui/bars/custom_controls.h"
#include "ui/bars/nudge_bar.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using kind = qv::platform::font_service::family_kind;
using family = qv::platform::font_service::installed_family;

class CustomControls : public qv::test::ui_test {};

TEST_F(CustomControls, TypingCompletesFromTheListAndTheNextKeyReplacesTheTail) {
    HFlatComboBox box;
    box.addItems({"Times", "Tahoma"});
    box.lineEdit()->clear();
    QTest::keyClicks(box.lineEdit(), "Ti");
    EXPECT_EQ(box.currentText(), "Times");
    EXPECT_EQ(box.lineEdit()->selectedText(), "mes");
    QTest::keyClicks(box.lineEdit(), "x");
    EXPECT_EQ(box.currentText(), "Tix") << "begins no entry: stands as typed";
    box.lineEdit()->clear();
    box.SetCompletion(false);
    QTest::keyClicks(box.lineEdit(), "Ta");
    EXPECT_EQ(box.currentText(), "Ta");
}

TEST_F(CustomControls, AFlatBoxIsDrawnRaisedUnderTheMouseOnlyWhileItIsOnTheScreen) {
    HFlatComboBox box(nullptr, false);
    // Without the keyboard, so that only the mouse raises it.
    box.setFocusPolicy(Qt::NoFocus);
    box.setGeometry(200, 200, 120, 24);
    const QPoint middle = box.rect().center();
    // Painted before it is shown (a window's first picture): the mouse at its place is not over it.
    QCursor::setPos(box.mapToGlobal(middle));
    box.grab();
    EXPECT_EQ(box.FrameLook(), qv::app::flat_frame::normal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QCursor::setPos(box.mapToGlobal(middle));
    box.grab();
    EXPECT_EQ(box.FrameLook(), qv::app::flat_frame::raised);
    // Away again: once the box has seen the mouse leave, it is drawn flat.
    QCursor::setPos(box.mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(qv::test::wait_until([&] { return !box.Following() && !box.Hot(); }));
    box.grab();
    EXPECT_EQ(box.FrameLook(), qv::app::flat_frame::normal);
}

TEST_F(CustomControls, TheFontListKeepsTheSixLatestFontsAtTheTopWithTheirKinds) {
    HFontComboBox box;
    std::vector<family> families;
    for (const char* n : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"})
        families.push_back({n, kind::truetype});
    families.push_back({"Printer", kind::device});
    box.Fill(families);
    ASSERT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemText(0), "Alpha");
    for (const char* n : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"}) {
        box.setCurrentIndex(box.findText(n, Qt::MatchExactly));
        box.CloseUp();
        EXPECT_EQ(box.currentText(), n);
    }
    ASSERT_EQ(box.count(), 14);
    const char* top[] = {"Eta", "Zeta", "Epsilon", "Delta", "Gamma", "Beta"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box.itemText(i).toStdString(), top[i]) << i;
    EXPECT_EQ(box.itemText(6), "Alpha");
    // The kinds' pictures differ.
    const QImage truetype = box.itemIcon(0).pixmap(15, 15).toImage();
    const QImage device = box.itemIcon(box.findText("Printer")).pixmap(15, 15).toImage();
    EXPECT_FALSE(truetype.isNull());
    EXPECT_NE(truetype, device);
    // A typed name that is no font gives way to the fallback text (empty unless set).
    box.setCurrentIndex(-1);
    box.setEditText("Nonesuch");
    box.CloseUp();
    EXPECT_EQ(box.currentText(), "");
    box.SetFallbackText("Beta");
    box.setCurrentIndex(-1);
    box.setEditText("Nonesuch");
    box.CloseUp();
    EXPECT_EQ(box.currentText(), "Beta");
    EXPECT_EQ(box.itemText(0), "Beta");
    // Closing the open list does the same once the box has taken the entry.
    box.showPopup();
    box.setCurrentIndex(box.findText("Printer"));
    box.hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(box.itemText(0), "Printer");
    EXPECT_EQ(box.currentText(), "Printer");
    EXPECT_EQ(box.Fonts().recent_count(), 6u);
}

TEST_F(CustomControls, TheSystemFontListHoldsEveryInstalledFamilyOnceInCollatedOrder) {
    HFontComboBox box;
    box.FillFromSystem();
    ASSERT_GT(box.count(), 0);
    const auto families = qv::platform::system_font_service()->installed_family_kinds();
    EXPECT_EQ(static_cast<std::size_t>(box.count()), families.size());
    for (const family& f : families) EXPECT_GE(box.findText(QString::fromStdString(f.name)), 0) << f.name;
    for (int i = 0; i < box.count(); ++i) EXPECT_FALSE(box.itemText(i).startsWith('@'));
    for (int i = 1; i < box.count(); ++i) {
        EXPECT_FALSE(qv::app::font_name_before(box.itemText(i).toStdString(), box.itemText(i - 1).toStdString()))
            << box.itemText(i - 1).toStdString() << " before " << box.itemText(i).toStdString();
    }
}

TEST_F(CustomControls, ADialogGetsALiveControlFromItsClassName) {
    QWidget dialog;
    QWidget* buttons = create_control("nudgebuttons", &dialog);
    ASSERT_NE(qobject_cast<CNudgeButtonsItem*>(buttons), nullptr);
    EXPECT_EQ(buttons->parentWidget(), &dialog);
    auto* preview = qobject_cast<CArrowPreviewItem*>(create_control("arrowpreview", &dialog));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Values().head_height, -1);
    EXPECT_EQ(create_control("nosuchclass", &dialog), nullptr);
    // A name is one class: registering it again succeeds only with the same maker.
    control_maker maker = [](QWidget* parent) -> QWidget* { return new CNumEdit(parent); };
    control_maker other = [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); };
    EXPECT_TRUE(register_control_class("numedit_for_test", maker));
    EXPECT_TRUE(register_control_class("numedit_for_test", maker));
    EXPECT_FALSE(register_control_class("numedit_for_test", other));
    EXPECT_FALSE(register_control_class("nudgebuttons", other));
    EXPECT_NE(qobject_cast<CNumEdit*>(create_control("numedit_for_test", &dialog)), nullptr);
}

TEST_F(CustomControls, TheNumberFieldRefusesLettersWithTheAsteriskSound) {
    CNumEdit field;
    QTest::keyClicks(&field, "1a-2.5Zp");
    EXPECT_EQ(field.text(), "1-2.5");
    ASSERT_EQ(m_ui.beeps().size(), 3u);
    for (auto beep : m_ui.beeps()) EXPECT_EQ(beep, qv::platform::message_icon::information);
}

TEST_F(CustomControls, TheArrowPreviewPaintsOnlyOnceItsValuesAreSet) {
    CArrowPreviewItem preview;
    preview.resize(160, 24);
    const QImage unset = preview.grab().toImage();
    preview.SetValues({20, 12, 9, 4});
    const QImage set = preview.grab().toImage();
    EXPECT_EQ(QColor(set.pixel(100, 9)), QColor(0x3A, 0x3A, 0x3A));
    EXPECT_EQ(QColor(set.pixel(100, 10)), QColor(0, 0, 0xFF));
    EXPECT_NE(unset.pixel(100, 9), set.pixel(100, 9));
}

TEST_F(CustomControls, ASeparatorComboBoxDrawsUnderTheEntriesItNamesAndAnIconListAddsPlainLines) {
    CSeparatorComboBox box;
    box.addItems({"one", "two", "three", "four"});
    box.AddSeparator(1);
    box.AddSeparator(-1);
    box.AddSeparator(3);
    EXPECT_EQ(box.SeparatorRows(), (std::vector<int>{1, 2}));
    CIconListBox list;
    list.SetImageList({QIcon()});
    EXPECT_EQ(list.AddItem("a"), 0);
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(5, "c"), -1);
    EXPECT_EQ(list.item(1)->text(), "a");
    EXPECT_EQ(list.item(0)->data(Qt::UserRole + 1).toInt(), -1);
}

}  // namespace
