// The Equation Preferences sheet as a person sees it, each of its pages (and the spacing page's
// export page) at 100 % and 200 % screen scale: run on a virtual X server and compared loosely with
// tests/data/render/prefs/ (QV_UPDATE_GOLDEN=1 writes the references anew; look at them first;
// QV_KEEP_SHOT=FOLDER keeps the shots taken).
#include <QDir>
#include <QImage>
#include <QTabWidget>

#include "app/document/active_document.h"
#include "support/key_script.h"
#include "ui/dialogs/prefs/spacing_host.h"
#include "ui/dialogs/prefs/style_sheet.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_STYLE_SHEET_SHOTS";
constexpr const char* k_test_name = "StyleSheetScreens.EveryPageLooksLikeItsReferenceAtBothScales";
constexpr int k_channel_tolerance = 64;
// Labels, fields and frames are well above this share of the sheet's pixels.
constexpr double k_different_share = 0.004;
constexpr int k_export_page = 16;

class StyleSheetScreens : public qv::test::ui_test {};

TEST_F(StyleSheetScreens, EveryPageLooksLikeItsReferenceAtBothScales) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        for (const char* scale : {"1", "2"}) {
            qputenv("QT_SCALE_FACTOR", scale);
            run_under_virtual_screen(k_inner_switch, k_test_name);
        }
        qunsetenv("QT_SCALE_FACTOR");
        return;
    }
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR") * 100;
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    ASSERT_NE(app.MainFrame(), nullptr);
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    ASSERT_NE(doc, nullptr);
    const QString folder = QString(QV_TEST_DATA_DIR) + "/render/prefs";
    const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
    if (update) QDir().mkpath(folder);
    const char* keep = std::getenv("QV_KEEP_SHOT");

    CDefineStyleSheet sheet(*doc, 0);
    sheet.resize(sheet.sizeHint());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, qv::test::k_wait_limit_ms));
    const std::pair<int, const char*> shots[] = {
        {-1, "spacing"}, {0, "export"}, {1, "style"}, {2, "size"}, {3, "shape"}};
    for (const auto& [page, name] : shots) {
        if (page < 0) {
            sheet.Pages()->setCurrentIndex(0);
        } else if (page == 0) {
            sheet.SpacingPage()->SetCurrentPage(k_export_page);
        } else {
            sheet.Pages()->setCurrentIndex(page);
        }
        QTest::qWait(100);
        QApplication::processEvents();
        const QImage taken = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString file = QString("%1/%2_%3.png").arg(folder).arg(name).arg(scale);
        SCOPED_TRACE(file.toStdString());
        if (keep != nullptr) taken.save(QString("%1/%2_%3.png").arg(keep).arg(name).arg(scale));
        if (update) {
            ASSERT_TRUE(taken.save(file));
        }
        QImage expected(file);
        ASSERT_FALSE(expected.isNull()) << "no reference";
        expected = expected.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(taken.size(), expected.size());
        EXPECT_LE(qv::test::different_share(taken, expected, k_channel_tolerance), k_different_share);
    }
    sheet.OnCancel();
}

}  // namespace
