// The File menu's Convert on Qt's offscreen platform: the dialog lists the files of a folder of the
// type chosen, its target rows follow the file type, "Select All" takes every file, and Convert runs
// the batch over them with a progress dialog whose Cancel stops between files, tells the count and
// closes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "app/batch/convert_dialog_model.h"
#include "ui/dialogs/convert_dialog.h"
#include "ui/frame/main_frame.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace fs = std::filesystem;

constexpr int k_folder_files = 20;

class ConvertDialog : public qv::test::ui_test {
protected:
    // A folder of `count` copies of an example, "eq01.qvf" on, with a sub-folder and a file of no
    // readable type beside them.
    fs::path equations_folder(int count) {
        const fs::path folder = m_folder / "equations";
        fs::create_directories(folder / "older");
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "eq%02d.qvf", i);
            fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "quadratic.qvf", folder / name);
        }
        std::ofstream(folder / "notes.odt") << "not an equation";
        return folder;
    }
    static int files_ending(const fs::path& folder, const std::string& extension) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
        return count;
    }
    // Opens File > Convert, runs `act` in the dialog, and answers the message box at the end.
    std::string run_convert(const std::function<void(CConvertFileDialog&)>& act) {
        CQuorvelixApp& app = start({});
        QAction* convert = app.MainFrame()->findChild<QAction*>("FileConvert");
        EXPECT_NE(convert, nullptr);
        if (convert == nullptr) return {};
        bool seen = false;
        std::string told;
        std::unique_ptr<QTimer> answer;
        const std::unique_ptr<QTimer> opened = when_open<CConvertFileDialog>([&](CConvertFileDialog& dialog) {
            seen = true;
            answer = when_open<QMessageBox>([&](QMessageBox& box) {
                told = box.text().toStdString();
                box.accept();
            });
            act(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
        convert->trigger();
        EXPECT_TRUE(seen);
        return told;
    }

    // Calls `act` with the first modal widget of class W to open within a minute, while the timer
    // given back lives.
    template <class W>
    static std::unique_ptr<QTimer> when_open(const std::function<void(W&)>& act) {
        auto poll = std::make_unique<QTimer>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        QTimer* timer = poll.get();
        QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
            if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
                timer->stop();
                act(*widget);
            } else if (std::chrono::steady_clock::now() > deadline) {
                timer->stop();
            }
        });
        timer->start(10);
        return poll;
    }
};

QStringList listed(const CConvertFileDialog& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.Files()->count(); ++i) names << dialog.Files()->item(i)->text();
    return names;
}

TEST_F(ConvertDialog, TheFileMenusConvertConvertsTheChosenFilesAndTellsTheCount) {
    const fs::path folder = equations_folder(1);
    const std::string told = run_convert([&](CConvertFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Convert files and folders");
        QComboBox* targets = dialog.Targets();
        EXPECT_EQ(targets->count(), 16);
        EXPECT_EQ(targets->itemText(0).toStdString(), qv::app::k_convert_same_format);
        // The Word documents' type has no "Same Format"; another type brings it back as row 0.
        dialog.SetFileType(dialog.FileTypes()->count() - 1);
        EXPECT_EQ(targets->count(), 15);
        EXPECT_EQ(targets->currentData().toInt(), 1);
        dialog.SetFileType(0);
        EXPECT_EQ(targets->count(), 16);
        EXPECT_EQ(targets->currentIndex(), 0);
        targets->setCurrentIndex(9);  // SVG
        ASSERT_TRUE(dialog.SetFolder(QString::fromStdString(folder.string())));
        EXPECT_FALSE(dialog.ConvertButton()->isEnabled()) << "nothing chosen yet";
        ASSERT_TRUE(dialog.SelectFile("eq01.qvf"));
        EXPECT_TRUE(dialog.ConvertButton()->isEnabled());
        dialog.Convert();
    });
    EXPECT_EQ(told, "1 of 1 files converted");
    EXPECT_TRUE(fs::exists(folder / "eq01.svg"));
}

// The list is there at the size the dialog opens with, shows the folder's sub-folders and its
// files of the chosen type, and the fifteen types name every kind the batch reads.
TEST_F(ConvertDialog, TheListShowsTheFilesOfTheChosenTypeAmongTheFifteen) {
    const fs::path folder = equations_folder(2);
    for (const char* name : {"report.docx", "old.doc", "spoken.mathtxt", "formula.tex", "page.mml", "sum.amath"})
        std::ofstream(folder / name) << "x";
    run_convert([&](CConvertFileDialog& dialog) {
        QComboBox* types = dialog.FileTypes();
        ASSERT_EQ(types->count(), 15);
        EXPECT_TRUE(types->itemText(0).startsWith("All Readable ("));
        EXPECT_EQ(types->itemText(1), "Quorvelix file (*.qvf)");
        EXPECT_EQ(types->itemText(11), "All TeX files (*.tex;*.lat;*.latex;*.txt)");
        EXPECT_EQ(types->itemText(13), "Speech Text file (*.mathtxt)");
        EXPECT_EQ(types->itemText(14), "Microsoft Word file (*.doc, *.docx)");
        ASSERT_TRUE(dialog.SetFolder(QString::fromStdString(folder.string())));
        EXPECT_TRUE(dialog.Files()->isVisible());
        EXPECT_GE(dialog.Files()->height(), 200);
        EXPECT_GE(dialog.Files()->width(), 300);
        struct type_case {
            int type;
            QStringList names;
        };
        const type_case cases[] = {
            {0,
             {"..", "older", "eq01.qvf", "eq02.qvf", "formula.tex", "old.doc", "page.mml", "report.docx",
              "spoken.mathtxt", "sum.amath"}},
            {1, {"..", "older", "eq01.qvf", "eq02.qvf"}},
            {13, {"..", "older", "spoken.mathtxt"}},
            {14, {"..", "older", "old.doc", "report.docx"}},
        };
        for (const type_case& c : cases) {
            dialog.SetFileType(c.type);
            EXPECT_EQ(listed(dialog), c.names) << c.type;
        }
        // A folder alone cannot be converted; a double click on it opens it.
        dialog.SetFileType(1);
        dialog.Files()->item(1)->setSelected(true);
        EXPECT_FALSE(dialog.ConvertButton()->isEnabled());
        Q_EMIT dialog.Files()->itemActivated(dialog.Files()->item(1));
        EXPECT_EQ(dialog.Folder().toStdString(), (folder / "older").string());
        EXPECT_EQ(listed(dialog), QStringList{".."});
    });
}

// Select All takes every file of the folder (it took one), and the twenty convert with a progress
// dialog counting them.
TEST_F(ConvertDialog, AFolderOfTwentyConvertsWithProgress) {
    const fs::path folder = equations_folder(k_folder_files);
    std::set<int> values_seen;
    int most = 0;
    const std::string told = run_convert([&](CConvertFileDialog& dialog) {
        ASSERT_TRUE(dialog.SetFolder(QString::fromStdString(folder.string())));
        dialog.SelectAllButton()->click();
        EXPECT_EQ(dialog.ChosenPaths().size(), static_cast<std::size_t>(k_folder_files));
        EXPECT_EQ(dialog.Files()->selectedItems().size(), k_folder_files) << "folders are left as they are";
        dialog.Targets()->setCurrentIndex(9);  // SVG
        // The progress dialog as it stands whenever the run lets the window breathe.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* progress = dialog.findChild<QProgressDialog*>("ConvertProgress");
                progress != nullptr && progress->isVisible()) {
                values_seen.insert(progress->value());
                most = std::max(most, progress->maximum());
            }
        });
        watch.start(0);
        dialog.Convert();
    });
    EXPECT_EQ(told, "20 of 20 files converted");
    EXPECT_EQ(files_ending(folder, ".svg"), k_folder_files);
    EXPECT_EQ(most, k_folder_files);
    EXPECT_GE(values_seen.size(), 10u) << "the count goes up file by file";
    EXPECT_TRUE(values_seen.count(k_folder_files));
}

// Cancel in the progress dialog stops the run after the file it is converting: the files before
// are converted, the rest are not touched, and the message says so.
TEST_F(ConvertDialog, ACancelledRunStopsBetweenFiles) {
    const fs::path folder = equations_folder(k_folder_files);
    constexpr int k_cancel_after = 5;
    int cancelled_at = -1;
    const std::string told = run_convert([&](CConvertFileDialog& dialog) {
        ASSERT_TRUE(dialog.SetFolder(QString::fromStdString(folder.string())));
        dialog.SelectAll();
        dialog.Targets()->setCurrentIndex(9);  // SVG
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = dialog.findChild<QProgressDialog*>("ConvertProgress");
            if (cancelled_at >= 0 || progress == nullptr || progress->value() < k_cancel_after) return;
            cancelled_at = progress->value();
            // The user's click on the dialog's Cancel button.
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
        watch.start(0);
        dialog.Convert();
    });
    ASSERT_GE(cancelled_at, k_cancel_after);
    ASSERT_LT(cancelled_at, k_folder_files);
    EXPECT_EQ(files_ending(folder, ".svg"), cancelled_at);
    const std::string count = std::to_string(cancelled_at);
    EXPECT_EQ(told, count + " of " + count + " files converted\nCancelled: " +
                        std::to_string(k_folder_files - cancelled_at) + " of the 20 files chosen were not converted.");
}

// The dialog as a person sees it on a virtual X server: the file list beside the settings with the
// folder's twenty files selected, and the progress dialog halfway through their conversion. The
// pictures are kept under the test's folder (QV_KEEP_SHOT names another folder to keep them in).
TEST_F(ConvertDialog, OnTheScreenTheListAndTheProgressShow) {
    constexpr const char* k_inner_switch = "QV_CONVERT_SHOTS";
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "ConvertDialog.OnTheScreenTheListAndTheProgressShow");
        return;
    }
    const char* keep = std::getenv("QV_KEEP_SHOT");
    const QString shots = QString::fromStdString(keep != nullptr ? std::string(keep) : m_folder.string());
    QDir().mkpath(shots);
    const fs::path folder = equations_folder(k_folder_files);
    start({});
    CConvertFileDialog dialog;
    ASSERT_TRUE(dialog.SetFolder(QString::fromStdString(folder.string())));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, qv::test::k_wait_limit_ms));
    dialog.SelectAll();
    dialog.Targets()->setCurrentIndex(9);  // SVG
    QTest::qWait(100);
    const QImage whole = dialog.grab().toImage();
    EXPECT_TRUE(whole.save(shots + "/convert_dialog.png"));
    // The list stands inside the dialog with its rows drawn: the selected rows' highlight is there.
    QListWidget* list = dialog.Files();
    ASSERT_TRUE(list->isVisible());
    const QRect in_dialog(list->mapTo(&dialog, QPoint(0, 0)), list->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), dialog.size()).contains(in_dialog));
    const QRect last_row = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_TRUE(list->viewport()->rect().intersects(last_row) || list->verticalScrollBar()->isVisible());
    const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb active = list->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = list->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const int column = list->visualItemRect(list->item(2)).center().x();
    int highlighted = 0;
    for (int y = 0; y < rows.height(); ++y) {
        const QRgb p = rows.pixel(column, y);
        highlighted += p == active || p == inactive;
    }
    EXPECT_GT(highlighted, 5 * list->visualItemRect(list->item(2)).height()) << "the selected rows are drawn";

    bool progress_shot = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = dialog.findChild<QProgressDialog*>("ConvertProgress");
        if (progress_shot || progress == nullptr || !progress->isVisible() || progress->value() < k_folder_files / 2)
            return;
        progress_shot = true;
        const QImage picture = progress->grab().toImage();
        EXPECT_TRUE(picture.save(shots + "/convert_progress.png"));
        EXPECT_GT(picture.width(), 100);
    });
    watch.start(0);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_TRUE(box->grab().toImage().save(shots + "/convert_message.png"));
            box->accept();
        }
    });
    answer.start(20);
    dialog.Convert();
    EXPECT_TRUE(progress_shot);
    EXPECT_EQ(dialog.LastMessage(), "20 of 20 files converted");
}

}  // namespace
