// The tool bar's style boxes as a person sees them (at rest, under the mouse, pressed and with the
// style-set list dropped) and the StyleSet dialog at 100 % and 200 % screen scale: run on a virtual
// X server and compared loosely with tests/data/render/bars/ (QV_UPDATE_GOLDEN=1 writes the
// references anew; look at them first; QV_KEEP_SHOT=FOLDER keeps what was taken).
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <fstream>

#include "app/commands/style_sets.h"
#include "app/document/active_document.h"
#include "platform/system/system.h"
#include "ui/dialogs/style_set_dialog.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_STYLE_BOX_SHOTS";
constexpr const char* k_scale_switch = "QV_STYLE_BOX_SCALE";
constexpr int k_channel_tolerance = 64;
// Text and frame edges are well above this share of a picture's pixels.
constexpr double k_different_share = 0.004;

// Compares a picture with its reference (or writes it with QV_UPDATE_GOLDEN).
void check(const QImage& taken, const QString& name) {
    const QString folder = QString(QV_TEST_DATA_DIR) + "/render/bars";
    const QString file = QString("%1/%2.png").arg(folder, name);
    SCOPED_TRACE(file.toStdString());
    if (const char* keep = std::getenv("QV_KEEP_SHOT")) taken.save(QString("%1/%2.png").arg(keep, name));
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        QDir().mkpath(folder);
        ASSERT_TRUE(taken.save(file));
    }
    QImage expected(file);
    ASSERT_FALSE(expected.isNull()) << "no reference";
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(taken.size(), expected.size());
    EXPECT_LE(qv::test::different_share(taken, expected, k_channel_tolerance), k_different_share);
}

QImage screen_area(QWidget* on, const QRect& area) {
    return on->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class StyleBoxScreens : public qv::test::ui_test {};

TEST_F(StyleBoxScreens, TheBoxesInEachStateLookLikeTheirReferences) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "StyleBoxScreens.TheBoxesInEachStateLookLikeTheirReferences");
        return;
    }
    std::string folder;
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / "Journal.qvs") << "x";
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, qv::test::k_wait_limit_ms));
    CEditBar* bar = frame->EditBar();
    CFlatComboBox* sets = bar->StyleSetBox();
    // The four boxes and a margin around them.
    const auto boxes_area = [&] {
        QRect r(bar->FontBox()->mapToGlobal(QPoint(0, 0)), sets->mapToGlobal(QPoint(sets->width(), sets->height())));
        return r.adjusted(-4, -4, 4, 4);
    };
    const QPoint away = frame->mapToGlobal(QPoint(frame->width() / 2, frame->height() - 60));
    const QPoint over = sets->mapToGlobal(sets->rect().center());
    const QPalette colours = sets->palette();
    const QPoint corner = sets->mapToGlobal(QPoint(0, 0)) - boxes_area().topLeft();

    // The X server tells the box where the pointer went when it gets to it, and the box's timer
    // then draws it anew: each picture is taken once the box has drawn the look it is to show (a
    // fixed wait let a slow run take the picture before).
    QCursor::setPos(away);
    frame->ActiveView()->setFocus();
    ASSERT_TRUE(
        qv::test::wait_until([&] { return !sets->Following() && sets->FrameLook() == qv::app::flat_frame::normal; }));
    const QImage normal = screen_area(frame, boxes_area());
    EXPECT_EQ(normal.pixelColor(corner).rgb(), colours.color(QPalette::Button).rgb());
    check(normal, "style_boxes_normal_100");

    QCursor::setPos(over);
    ASSERT_TRUE(qv::test::wait_until([&] { return sets->FrameLook() == qv::app::flat_frame::raised; }));
    const QImage hover = screen_area(frame, boxes_area());
    EXPECT_EQ(hover.pixelColor(corner).rgb(), colours.color(QPalette::Dark).rgb());
    check(hover, "style_boxes_hover_100");

    QTest::mousePress(sets, Qt::LeftButton, {}, sets->rect().center());
    // The box with its dropped list below it, on the screen once the X server has shown the list.
    QWidget* list = sets->view()->window();
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list, qv::test::k_wait_limit_ms));
    EXPECT_TRUE(qv::test::wait_until([&] { return sets->FrameLook() == qv::app::flat_frame::pressed; }));
    const QRect dropped = boxes_area().united(list->frameGeometry()).adjusted(-2, -2, 2, 2);
    const QImage pressed = screen_area(frame, boxes_area());
    check(pressed, "style_boxes_pressed_100");
    const QImage open = screen_area(frame, dropped);
    check(open, "style_boxes_dropped_100");
    // Every entry of the list is there, the folder's set after the fixed five.
    EXPECT_EQ(sets->count(), 6);
    EXPECT_EQ(sets->itemText(5), "Journal");
    sets->hidePopup();
    QTest::mouseRelease(sets, Qt::LeftButton, {}, sets->rect().center());
}

void shoot_dialog(const QString& name, qv::app::CQuorvelixDoc& doc, const std::filesystem::path& folder) {
    CStyleSetDlg dialog(doc, folder);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, qv::test::k_wait_limit_ms));
    dialog.List()->setCurrentRow(0);
    QTest::qWait(300);
    // Nothing is cut off: every control lies inside the dialog and every text has its height.
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->parentWidget() != &dialog) continue;
        EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->metaObject()->className();
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text().remove('&')))
            << button->text().toStdString();
    }
    check(screen_area(&dialog, dialog.frameGeometry()), name);
}

TEST_F(StyleBoxScreens, TheStyleSetDialogAt100And200PercentLooksLikeItsReferences) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        for (const char* scale : {"1", "2"}) {
            qputenv("QT_SCALE_FACTOR", scale);
            qputenv(k_scale_switch, scale);
            run_under_virtual_screen(k_inner_switch,
                                     "StyleBoxScreens.TheStyleSetDialogAt100And200PercentLooksLikeItsReferences");
            qunsetenv("QT_SCALE_FACTOR");
            qunsetenv(k_scale_switch);
        }
        return;
    }
    std::string folder;
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
    std::filesystem::create_directories(folder);
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    ASSERT_NE(doc, nullptr);
    for (const char* name : {"Book", "Journal", "Slides"})
        ASSERT_TRUE(qv::app::write_style_set(*doc, qv::app::style_set_file(folder, name)));
    (void)app;
    const bool doubled = qgetenv(k_scale_switch) == "2";
    shoot_dialog(doubled ? "style_set_dialog_200" : "style_set_dialog_100", *doc, folder);
}

}  // namespace
