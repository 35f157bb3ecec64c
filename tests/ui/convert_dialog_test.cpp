// The File menu's Convert on Qt's offscreen platform: the dialog's target rows follow the file type,
// and Convert runs the batch over the chosen files, tells the count and closes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/batch/convert_dialog_model.h"
#include "ui/dialogs/convert_dialog.h"
#include "ui/frame/main_frame.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace fs = std::filesystem;

class ConvertDialog : public qv::test::ui_test {};

// Calls `act` with the first modal widget of class W to open within ten seconds.
template <class W>
void when_open(const std::function<void(W&)>& act) {
    auto* poll = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, deadline] {
        if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*widget);
        } else if (std::chrono::steady_clock::now() > deadline) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

TEST_F(ConvertDialog, TheFileMenusConvertConvertsTheChosenFilesAndTellsTheCount) {
    CQuorvelixApp& app = start({});
    const fs::path folder = m_folder / "equations";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "quadratic.qvf", folder / "quadratic.qvf");
    QAction* convert = app.MainFrame()->findChild<QAction*>("FileConvert");
    ASSERT_NE(convert, nullptr);
    bool seen = false;
    std::string told;
    when_open<CConvertFileDialog>([&](CConvertFileDialog& dialog) {
        seen = true;
        QComboBox* targets = dialog.Targets();
        EXPECT_EQ(targets->count(), 16);
        EXPECT_EQ(targets->itemText(0).toStdString(), qv::app::k_convert_same_format);
        // The Word documents' type has no "Same Format"; another type brings it back as row 0.
        const QStringList filters = dialog.Files()->nameFilters();
        Q_EMIT dialog.Files()->filterSelected(filters.last());
        EXPECT_EQ(targets->count(), 15);
        EXPECT_EQ(targets->currentData().toInt(), 1);
        Q_EMIT dialog.Files()->filterSelected(filters.first());
        EXPECT_EQ(targets->count(), 16);
        EXPECT_EQ(targets->currentIndex(), 0);
        targets->setCurrentIndex(9);  // SVG
        dialog.Files()->setDirectory(QString::fromStdString(folder.string()));
        dialog.Files()->selectFile("quadratic.qvf");
        when_open<QMessageBox>([&](QMessageBox& box) {
            told = box.text().toStdString();
            box.accept();
        });
        dialog.Convert();
    });
    convert->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(told, "1 of 1 files converted");
    EXPECT_TRUE(fs::exists(folder / "quadratic.svg"));
}

}  // namespace
