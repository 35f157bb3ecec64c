// The nudge and size bars through their real widgets on the offscreen platform: clicks at the
// buttons' edges move the selection by the editor's step at both palette sizes, a press taken
// off its button does nothing, the fields keep signed integers and Apply sets the offset; the size
// bar shows the equation in every unit of its list.
#include <vector>

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLabel>

#include "app/commands/frame_commands.h"
#include "app/commands/nudge_bar.h"
#include "app/commands/size_bar.h"
#include "app/document/active_document.h"
#include "core/base/cunit.h"
#include "support/key_script.h"
#include "ui/bars/nudge_bar.h"
#include "ui/bars/size_bar.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;
namespace frame_cmd = qv::app::frame_cmd;

class LengthBars : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        m_app = &start({});
        m_frame = m_app->MainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_doc = qv::app::get_active_document();
        ASSERT_NE(m_doc, nullptr);
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(*m_doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(ab)}}", error))
            << error;
        m_doc->mark_changed_recursive(m_doc->root);
        m_app->FrameOf(m_doc)->View()->UpdateScrollSizes();
        QApplication::processEvents();
    }
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(*m_doc, line, error);
        ASSERT_EQ(error, "") << line;
        m_frame->UpdateCommandStates();
    }
    mypoint offset() {
        mypoint p;
        EXPECT_TRUE(m_doc->selection_nudge(p));
        return p;
    }
    void set_palette_size(int percent) {
        const int id = percent == 200 ? frame_cmd::palette_list_200 : frame_cmd::palette_list_100;
        m_frame->FrameAction(id)->trigger();
        QApplication::processEvents();
    }
    // The control at its picture's size, as a dock lays it out.
    CNudgeButtonsItem* buttons() {
        CNudgeButtonsItem* b = m_frame->NudgeBar()->Buttons();
        b->resize(b->sizeHint());
        return b;
    }

    CQuorvelixApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    qv::app::CQuorvelixDoc* m_doc = nullptr;
};

TEST_F(LengthBars, BothBarsAreOfferedWithTheirContents) {
    for (frame_bar bar : {frame_bar::nudge, frame_bar::size}) {
        QDockWidget* dock = m_frame->Bar(bar);
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(dock->toggleViewAction()->isVisible());
    }
    EXPECT_EQ(m_frame->Bar(frame_bar::nudge)->widget(), m_frame->NudgeBar());
    EXPECT_EQ(m_frame->Bar(frame_bar::size)->widget(), m_frame->SizeBar());
}

// Palette size 200 % and back to 100 %: the nudge bar (docked beside the equations, as at a first
// start) and the size bar (floating) come back to their size, and the window to the size it had, where
// they had stayed stretched and the window grown.
TEST_F(LengthBars, BackAtTheirFirstSizeTheBarsAndTheWindowAreAsBefore) {
    m_frame->resize(1000, 700);
    QDockWidget* docked = m_frame->Bar(frame_bar::nudge);
    QDockWidget* floating = m_frame->Bar(frame_bar::size);
    floating->setFloating(true);
    QApplication::processEvents();
    ASSERT_FALSE(docked->isFloating());
    const QSize nudge = docked->size();
    const QSize size = floating->size();
    const QSize window = m_frame->size();
    set_palette_size(200);
    ASSERT_GT(docked->height(), nudge.height());
    ASSERT_GT(floating->height(), size.height());
    set_palette_size(100);
    QApplication::processEvents();
    // Their height again, give or take what the dock area shares out beside the colour window.
    EXPECT_LE(docked->height(), nudge.height() * 6 / 5);
    EXPECT_LE(floating->height(), size.height() * 6 / 5);
    EXPECT_EQ(floating->width(), size.width());
    EXPECT_EQ(m_frame->size(), window);
}

// The bars beside the equations take back the width they had once the palettes are small again:
// the room beside the equations stayed as wide as the large bars had made it (some 620 pixels, 330
// at a first start).
TEST_F(LengthBars, BackAtTheirFirstSizeTheBarsBesideTheEquationsTakeTheirFirstWidth) {
    m_frame->resize(1000, 700);
    QApplication::processEvents();
    std::vector<int> widths;
    for (frame_bar bar : {frame_bar::nudge, frame_bar::size, frame_bar::color})
        widths.push_back(m_frame->Bar(bar)->width());
    set_palette_size(200);
    ASSERT_GT(m_frame->Bar(frame_bar::nudge)->width(), widths[0]);
    set_palette_size(100);
    QApplication::processEvents();
    std::vector<int> again;
    for (frame_bar bar : {frame_bar::nudge, frame_bar::size, frame_bar::color})
        again.push_back(m_frame->Bar(bar)->width());
    EXPECT_EQ(again, widths);
}

// With more room beside the equations than they need (the colour window floating), the nudge and
// size bars keep their own height at either palette size: the margin fields grew to hundreds of
// pixels, the nudge buttons stood in the middle of a tall empty bar.
TEST_F(LengthBars, WithRoomToSpareTheBarsKeepTheirOwnHeight) {
    m_frame->resize(1000, 900);
    m_frame->Bar(frame_bar::color)->setFloating(true);
    QApplication::processEvents();
    for (int percent : {100, 200, 100}) {
        SCOPED_TRACE(percent);
        set_palette_size(percent);
        QApplication::processEvents();
        for (QWidget* bar : {static_cast<QWidget*>(m_frame->NudgeBar()), static_cast<QWidget*>(m_frame->SizeBar())}) {
            EXPECT_EQ(bar->height(), bar->sizeHint().height()) << bar->objectName().toStdString();
        }
        // A line of text: no taller than the unit list beside them.
        for (int i = 0; i < qv::app::k_size_bar_fields; ++i) {
            EXPECT_LE(m_frame->SizeBar()->Field(i)->height(), m_frame->SizeBar()->Units()->sizeHint().height()) << i;
        }
    }
}

TEST_F(LengthBars, ClicksAtTheButtonsEdgesMoveTheSelectionByTheStepAtBothSizes) {
    step("select /:0 /:2");
    const int s = m_doc->nudge_step();
    struct click {
        int x, y;  // on an edge pixel of the button at scale 100
        int dx, dy;
    };
    const click cases[] = {
        {5, 5, -1, -1}, {21, 10, 0, -1}, {37, 10, 0, -1}, {53, 5, 1, -1}, {0, 30, -1, 0},
        {57, 30, 1, 0}, {5, 54, -1, 1},  {29, 46, 0, 1},  {29, 58, 0, 1}, {53, 54, 1, 1},
    };
    for (int scale : {100, 200}) {
        set_palette_size(scale);
        CNudgeButtonsItem* control = buttons();
        ASSERT_EQ(control->Scale(), scale);
        ASSERT_TRUE(control->isEnabled());
        for (const click& c : cases) {
            // The same edge pixel, as far in at the larger size.
            const QPoint at = control->Origin() + QPoint(c.x * scale / 100, c.y * scale / 100);
            const mypoint before = offset();
            QTest::mouseClick(control, Qt::LeftButton, {}, at);
            const mypoint after = offset();
            EXPECT_EQ(after.x - before.x, c.dx * s) << c.x << "," << c.y << " at " << scale << " %";
            EXPECT_EQ(after.y - before.y, c.dy * s) << c.x << "," << c.y << " at " << scale << " %";
        }
        // The fields show the offset the buttons left.
        EXPECT_EQ(m_frame->NudgeBar()->XField()->text().toInt(), offset().x);
        EXPECT_EQ(m_frame->NudgeBar()->YField()->text().toInt(), offset().y);
        // The centre puts it back.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->Origin() + QPoint(29, 30) * scale / 100);
        EXPECT_EQ(offset().x, 0);
        EXPECT_EQ(offset().y, 0);
    }
}

TEST_F(LengthBars, APressTakenOffItsButtonIsDarkenedOnlyWhileOverItAndSendsNothing) {
    step("select /:0 /:2");
    CNudgeButtonsItem* control = buttons();
    const QPoint on = control->Origin() + QPoint(29, 8);  // the top button
    const QImage plain = control->grab().toImage();
    QTest::mousePress(control, Qt::LeftButton, {}, on);
    EXPECT_EQ(control->Pressed(), 1);
    const QImage pressed = control->grab().toImage();
    EXPECT_LT(qGray(pressed.pixel(on)), qGray(plain.pixel(on)));
    QTest::mouseMove(control, control->Origin() + QPoint(29, 30));
    QMouseEvent away(QEvent::MouseMove, QPointF(control->Origin() + QPoint(29, 30)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &away);
    EXPECT_FALSE(control->Inside());
    EXPECT_EQ(control->grab().toImage().pixel(on), plain.pixel(on));
    QTest::mouseRelease(control, Qt::LeftButton, {}, control->Origin() + QPoint(29, 30));
    EXPECT_EQ(control->Pressed(), -1);
    EXPECT_EQ(offset().x, 0);
    EXPECT_EQ(offset().y, 0);
}

TEST_F(LengthBars, TheFieldsKeepSignedIntegersAndApplySetsTheOffset) {
    step("select /:0 /:2");
    CNudgeDialogBar* bar = m_frame->NudgeBar();
    struct typed {
        const char* keys;
        const char* field;
        int beeps;  // letters refused by the field itself
    };
    const typed cases[] = {
        {"1a2", "12", 1},     {"--5", "-5", 0}, {"-600 %", "-600", 0},
        {"1e308", "1308", 1}, {"3p6", "36", 1}, {"12345", "1234", 0},
    };
    for (const typed& t : cases) {
        bar->XField()->clear();
        const std::size_t beeps = m_ui.beeps().size();
        QTest::keyClicks(bar->XField(), t.keys);
        EXPECT_EQ(bar->XField()->text().toStdString(), t.field) << t.keys;
        EXPECT_EQ(m_ui.beeps().size() - beeps, static_cast<std::size_t>(t.beeps)) << t.keys;
    }
    bar->XField()->setText("-40");
    bar->YField()->setText("");
    bar->ApplyButton()->click();
    EXPECT_EQ(offset().x, -40);
    EXPECT_EQ(offset().y, 0);
    EXPECT_EQ(bar->YField()->text(), "0");
    // Without a selection the buttons and fields are disabled; Apply stays on.
    step("goto /:1");
    EXPECT_FALSE(bar->Buttons()->isEnabled());
    EXPECT_FALSE(bar->XField()->isEnabled());
    EXPECT_TRUE(bar->ApplyButton()->isEnabled());
}

TEST_F(LengthBars, TheSizeBarShowsTheEquationInEveryUnit) {
    CSizeInfoDialogBar* bar = m_frame->SizeBar();
    m_frame->UpdateCommandStates();
    ASSERT_TRUE(bar->Units()->isEnabled());
    ASSERT_EQ(bar->Units()->count(), 5);
    for (int entry = 0; entry < bar->Units()->count(); ++entry) {
        bar->Units()->setCurrentIndex(entry);
        const qv::app::size_bar_texts expected = qv::app::size_bar_texts_of(m_doc, qv::app::size_bar_unit(entry));
        for (int i = 0; i < qv::app::k_size_bar_fields; ++i) {
            EXPECT_EQ(bar->Field(i)->text().toStdString(), expected[static_cast<std::size_t>(i)])
                << bar->Units()->itemText(entry).toStdString() << " field " << i;
            EXPECT_FALSE(bar->Field(i)->text().isEmpty());
        }
    }
    // The width in points and in millimetres are the same length.
    bar->Units()->setCurrentIndex(0);
    const double points = bar->Field(0)->text().toDouble();
    bar->Units()->setCurrentIndex(2);
    EXPECT_NEAR(bar->Field(0)->text().toDouble(), points / 2.834646, 0.011);
    bar->Units()->setCurrentIndex(4);
    EXPECT_TRUE(bar->Field(0)->text().contains('p'));
    // Without a document the bar is blank.
    bar->UpdateFromDocument(nullptr);
    EXPECT_FALSE(bar->Units()->isEnabled());
    for (int i = 0; i < qv::app::k_size_bar_fields; ++i) EXPECT_TRUE(bar->Field(i)->text().isEmpty());
}

// Each field has its picture, not a letter: the equation's box with, in red, what the field measures; the
// seven differ, and each puts its red where its length lies (a table of the picture's regions, at both sizes).
TEST_F(LengthBars, EachSizeFieldHasThePictureOfWhatItMeasures) {
    struct Case {
        int field;
        QRect red;     // where red must be, in 16ths of the picture
        QRect no_red;  // where it must not
    };
    const Case cases[] = {
        {0, {4, 13, 8, 2}, {13, 4, 2, 8}}, {1, {13, 4, 2, 8}, {4, 13, 8, 2}}, {2, {1, 9, 14, 1}, {4, 1, 8, 2}},
        {3, {1, 5, 2, 6}, {13, 5, 2, 6}},  {4, {13, 5, 2, 6}, {1, 5, 2, 6}},  {5, {5, 1, 6, 2}, {5, 13, 6, 2}},
        {6, {5, 13, 6, 2}, {5, 1, 6, 2}},
    };
    const auto reddish = [](QRgb c) { return qAlpha(c) > 128 && qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
    for (int pixels : {16, 32}) {
        std::vector<QImage> pictures;
        for (const Case& c : cases) {
            const QImage image = size_field_picture(c.field, pixels).toImage();
            ASSERT_EQ(image.width(), pixels);
            const auto count_red = [&](QRect sixteenths) {
                int found = 0;
                const int k = pixels / 16;
                for (int y = sixteenths.top() * k; y < (sixteenths.bottom() + 1) * k; ++y)
                    for (int x = sixteenths.left() * k; x < (sixteenths.right() + 1) * k; ++x)
                        found += reddish(image.pixel(x, y)) ? 1 : 0;
                return found;
            };
            EXPECT_GT(count_red(c.red), 0) << "field " << c.field << " at " << pixels;
            EXPECT_EQ(count_red(c.no_red), 0) << "field " << c.field << " at " << pixels;
            for (const QImage& other : pictures) EXPECT_NE(image, other) << "field " << c.field;
            pictures.push_back(image);
        }
    }
    CSizeInfoDialogBar* bar = m_frame->SizeBar();
    for (int i = 0; i < qv::app::k_size_bar_fields; ++i) {
        const auto* picture = bar->findChild<QLabel*>(QString("size_picture_%1").arg(i));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->text().isEmpty());
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_FALSE(picture->toolTip().isEmpty());
    }
}

}  // namespace
