// Every dialog of the alignment, fence height, line spacing, matrix, file, preference, notice and
// local input kinds as a person sees it: drawn on a virtual X server at 100 % and at 200 % (Qt's
// scale factor), each picture kept under the test's folder (QV_KEEP_SHOT names another folder to
// keep them in) and checked for its size at each scale and for the matrix picture's rules.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSpinBox>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "app/document/quorvelix_doc.h"
#include "app/shell/app_settings.h"
#include "support/key_script.h"
#include "ui/dialogs/adjust_dialogs.h"
#include "ui/dialogs/alignment_dialogs.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/matrix_dialog.h"
#include "ui/dialogs/notice_dialogs.h"
#include "ui/dialogs/preference_dialog.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_DIALOG_SHOTS";
constexpr const char* k_fence = "\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}";

class DialogScreens : public qv::test::ui_test {
protected:
    // The document the fence and line dialogs work on, the caret inside its fence.
    void load_fence() {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(
            doc_, std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{") + k_fence + "}", error))
            << error;
        ASSERT_TRUE(qv::test::run_key_step(doc_, "goto /0/0:1", error)) << error;
    }
    qv::app::CQuorvelixDoc doc_;
};

// The picture of a dialog shown on the screen, at the screen's scale.
QImage shot_of(QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, qv::test::k_wait_limit_ms));
    QTest::qWait(50);
    QApplication::processEvents();
    QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    dialog.hide();
    return image;
}

TEST_F(DialogScreens, EveryDialogAtOneAndTwoTimesItsSize) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        // The outer run: this very test again on a virtual X server, once per scale.
        for (const char* scale : {"1", "2"}) {
            QProcess inner;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(k_inner_switch, scale);
            qv::test::without_test_sharding(env);
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("QT_SCALE_FACTOR", scale);
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.string()));
            const auto suppressions = m_folder / "lsan.supp";
            std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libfontconfig\n";
            env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
            inner.setProcessEnvironment(env);
            inner.setProcessChannelMode(QProcess::MergedChannels);
            inner.start("xvfb-run", {"-a", "-s", "-screen 0 1600x1200x24", QCoreApplication::applicationFilePath(),
                                     "--gtest_filter=DialogScreens.EveryDialogAtOneAndTwoTimesItsSize"});
            ASSERT_TRUE(inner.waitForFinished(qv::test::k_child_run_limit_ms));
            const QString output = QString::fromUtf8(inner.readAll());
            EXPECT_EQ(inner.exitCode(), 0) << scale << "\n" << output.toStdString();
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << scale << "\n" << output.toStdString();
        }
        return;
    }
    const int scale = std::atoi(std::getenv(k_inner_switch));
    ASSERT_TRUE(scale == 1 || scale == 2);
    const char* keep = std::getenv("QV_KEEP_SHOT");
    const QString folder = QString::fromStdString(keep != nullptr ? std::string(keep) : m_folder.string());
    QDir().mkpath(folder);
    load_fence();
    qv::app::application_settings settings;

    ceqn_matrix_choice matrix{4, 3, 1, 0};
    matrix.horizontal[0] = {true, 1, 0, 2};
    matrix.vertical[1] = {true, 0, 0, 2};
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;

    struct shown_dialog {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const shown_dialog dialogs[] = {
        {"fence_alignment", [] { return std::make_unique<COptionDlg>(qv::app::option_dialog::fence, 2, nullptr); }},
        {"large_operator_alignment",
         [] { return std::make_unique<COptionDlg>(qv::app::option_dialog::large_operator, 0, nullptr); }},
        {"template_alignment",
         [] { return std::make_unique<COptionDlg>(qv::app::option_dialog::template_align, 1, nullptr); }},
        {"script_box_alignment", [] { return std::make_unique<CScriptBoxAlignment>(1, 5, 20, nullptr); }},
        {"frame_types", [] { return std::make_unique<CFrameCornerDlg>(3, true); }},
        {"fence_height", [this] { return std::make_unique<CAdjustFenceHeight>(doc_, nullptr, 3); }},
        {"line_spacing", [this] { return std::make_unique<CAdjustLineSpacing>(doc_); }},
        {"matrix", [&] { return std::make_unique<CMatrixDialog>(matrix); }},
        {"file_open", [] { return std::make_unique<CKSFileDialog>(true, "", "", "Equations (*.qvf)"); }},
        {"naming_macro_save",
         [&] {
             auto d =
                 std::make_unique<CNamingMacroSaveFileDialog>(qv::app::naming_state{false, "Eq-{Y}-{M2}{D2}-{#3}", 7},
                                                              false, "", "qvf", "Untitled.qvf", "Equations (*.qvf)");
             d->SetTime(when);
             return d;
         }},
        {"application_preferences", [&] { return std::make_unique<CPreferenceDlg>(settings); }},
        {"notice", [] { return std::make_unique<NoticeBox>("The picture of this equation is drawn again."); }},
        {"local_input", [] { return std::make_unique<CLocalInput>(); }},
    };
    for (const shown_dialog& s : dialogs) {
        std::unique_ptr<QDialog> dialog = s.make();
        const QSize logical = dialog->sizeHint();
        const QImage image = shot_of(*dialog);
        ASSERT_FALSE(image.isNull()) << s.name;
        // The picture has the screen's pixels: twice the dialog's size at 200 %.
        EXPECT_EQ(image.width(), dialog->width() * scale) << s.name;
        EXPECT_EQ(image.height(), dialog->height() * scale) << s.name;
        EXPECT_GE(dialog->width(), logical.width() / 2) << s.name;
        EXPECT_TRUE(image.save(QString("%1/%2_%3.png").arg(folder, s.name).arg(scale * 100))) << s.name;

        if (auto* m = dynamic_cast<CMatrixDialog*>(dialog.get())) {
            // The rules drawn on the picture: black where a rule is, the light line where none is.
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), qv::test::k_wait_limit_ms));
            const QImage view = m->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            dialog->hide();
            const qv::app::matrix_grid& g = m->Picker().grid();
            const auto pixel = [&](int x, int y) { return view.pixel(x * scale, y * scale) & 0xFFFFFF; };
            const qv::app::matrix_rect below_row_0 = qv::app::horizontal_rule_zone(g, 4, 0);
            const qv::app::matrix_rect below_row_1 = qv::app::horizontal_rule_zone(g, 4, 1);
            const qv::app::matrix_rect right_of_1 = qv::app::vertical_rule_zone(g, 3, 1);
            const int y0 = (below_row_0.top + below_row_0.bottom - 1) / 2;
            const int y1 = (below_row_1.top + below_row_1.bottom - 1) / 2;
            const int x1 = (right_of_1.left + right_of_1.right - 1) / 2;
            const qv::app::matrix_rect first_cell = qv::app::matrix_cell(g, 0, 0);
            // The solid vertical rule over row 0's middle, no rule below row 1, grey cells.
            EXPECT_EQ(pixel(x1, (first_cell.top + first_cell.bottom) / 2), 0x000000u);
            EXPECT_EQ(pixel((first_cell.left + first_cell.right) / 2, y1), 0xC8C8C8u);
            EXPECT_EQ(pixel(first_cell.left + 3, first_cell.top + 3), 0xC6C6C6u);
            // The dashed rule below row 0 is black somewhere along column 0, not past column 2.
            int black = 0;
            for (int x = first_cell.left; x < first_cell.right; ++x) black += pixel(x, y0) == 0;
            EXPECT_GT(black, 0);
            const qv::app::matrix_rect last_cell = qv::app::matrix_cell(g, 3, 0);
            for (int x = last_cell.left + 2; x < last_cell.right; ++x) EXPECT_NE(pixel(x, y0), 0u) << x;
        }
    }
}

}  // namespace
