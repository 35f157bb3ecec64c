// The application's own commands of the File and Help menus on Qt's offscreen platform: the Help
// menu's pages are our own files, written into the user-data folder and opened from there (nothing
// from the network), the shortcut keys page names the keymap's keys, and Print Setup is greyed
// without a document window and chooses the page Print then uses.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/command_ids.h"
#include "app/shell/help_pages.h"
#include "ui/frame/main_frame.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace fs = std::filesystem;
namespace cmd = qv::app::cmd;

class HelpMenu : public qv::test::ui_test {};

std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Calls `act` with the first modal dialog of class W to open within ten seconds; true when it did.
template <class W>
void when_open(bool& seen, const std::function<void(W&)>& act) {
    auto* poll = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, deadline, &seen] {
        if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            seen = true;
            act(*widget);
        } else if (std::chrono::steady_clock::now() > deadline) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

TEST_F(HelpMenu, EachPageIsOurOwnFileOpenedFromTheUserDataFolder) {
    std::vector<std::string> opened;
    qv::ui::app_options o = options();
    o.open_page = [&](const std::string& page) {
        opened.push_back(page);
        return true;
    };
    CQuorvelixApp& app = start({}, start_result::run, o);
    QMenu* help = app.MainFrame()->findChild<QMenu*>("HelpMenu");
    ASSERT_NE(help, nullptr);
    // The four pages lead the menu, before the update check.
    const QList<QAction*> items = help->actions();
    const char* labels[] = {"Quorvelix &HomePage", "Quorvelix &Shortcut Keys", "Report a &Bug...", "Ask a &Question"};
    ASSERT_GT(items.size(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i]->text().toStdString(), labels[i]);
    EXPECT_TRUE(items[4]->isSeparator());

    for (const qv::app::help_page& page : qv::app::help_pages()) {
        SCOPED_TRACE(page.file);
        opened.clear();
        QAction* item = help->findChild<QAction*>(QString("help_page_%1").arg(page.id));
        if (item == nullptr) item = app.MainFrame()->findChild<QAction*>(QString("help_page_%1").arg(page.id));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(opened.size(), 1u);
        const fs::path file = opened[0];
        EXPECT_EQ(file.filename(), page.file);
        EXPECT_EQ(file.parent_path().filename(), qv::app::k_help_folder_name);
        EXPECT_EQ(file.string().rfind((m_folder / "data").string(), 0), 0u) << file << " is in the user's data";
        const std::string text = text_of(file);
        EXPECT_NE(text.find("<title>Quorvelix Pro"), std::string::npos);
        // Nothing comes from the network, and every link leads to a page that is there.
        EXPECT_EQ(text.find("http:"), std::string::npos);
        EXPECT_EQ(text.find("https:"), std::string::npos);
        const QRegularExpression link("href=\"([^\"]+)\"");
        for (auto m = link.globalMatch(QString::fromStdString(text)); m.hasNext();) {
            const std::string target = m.next().captured(1).toStdString();
            EXPECT_TRUE(fs::exists(file.parent_path() / target)) << target;
        }
    }
}

// The shortcut keys page is the keymap's: Ctrl+Y is Redo's beside Ctrl+Shift+Z, and Show Controls,
// which has no chord, is not listed.
TEST_F(HelpMenu, TheShortcutKeysPageListsTheKeymap) {
    const std::string page = qv::app::help_page_text(qv::app::k_help_shortcut_keys);
    EXPECT_EQ(page.find("<!-- keys -->"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>Redo</td><td><kbd>Ctrl+Shift+Z</kbd>, <kbd>Ctrl+Y</kbd></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>Undo</td><td><kbd>Ctrl+Z</kbd>, <kbd>Alt+Backspace</kbd></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>Save As</td><td><kbd>Ctrl+Shift+S</kbd></td></tr>"), std::string::npos);
    EXPECT_EQ(page.find("Show Controls"), std::string::npos);
}

TEST_F(HelpMenu, PrintSetupIsGreyedWithoutADocumentWindowAndChoosesThePagePrintUses) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    QAction* setup = frame->CommandAction(cmd::print_setup);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->text().toStdString(), "P&rint Setup...");
    frame->UpdateCommandStates();
    ASSERT_TRUE(setup->isEnabled()) << "the first start opens a window";
    frame->findChild<QAction*>("CloseAll")->trigger();
    ASSERT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    frame->UpdateCommandStates();
    EXPECT_FALSE(setup->isEnabled());
    frame->findChild<QAction*>("NewFile")->trigger();
    frame->UpdateCommandStates();
    ASSERT_TRUE(setup->isEnabled());

    const QPageLayout before = application_page_layout();
    bool seen = false;
    when_open<QPageSetupDialog>(seen, [](QPageSetupDialog& dialog) {
        QRadioButton* landscape = dialog.findChild<QRadioButton*>("landscape");
        ASSERT_NE(landscape, nullptr);
        landscape->click();
        dialog.accept();
    });
    setup->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(application_page_layout().orientation(), QPageLayout::Landscape);

    // Print starts from that page.
    seen = false;
    QPageLayout::Orientation printed = QPageLayout::Portrait;
    when_open<QPrintDialog>(seen, [&](QPrintDialog& dialog) {
        printed = dialog.printer()->pageLayout().orientation();
        dialog.reject();
    });
    frame->CommandAction(cmd::print)->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(printed, QPageLayout::Landscape);
    application_page_layout() = before;
}

}  // namespace
