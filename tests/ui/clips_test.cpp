// The clips bar in the main window, on a temporary user-data folder: Make a Clip and a double click
// give the same equation back, drops read the drag's own data, cells and names, renaming in place,
// deleting, sorting and moving, the folder list and its dialogs, and folders that cannot be written.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/clips/clip_files.h"
#include "app/commands/command_ids.h"
#include "app/document/active_document.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "editing/editor/ceqn_editor.h"
#include "support/key_script.h"
#include "support/read_only_folder.h"
#include "ui/bars/clips_bar.h"
#include "ui/bars/color_list_bar.h"
#include "ui/bars/size_bar.h"
#include "ui/frame/edit_bar.h"
#include "ui/palettes/palette_road.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::ui;
namespace cmd = qv::app::cmd;

std::string content_of(ceqn_editor& e) {
    mystring out;
    ceqn_export_mgr::write_equation(&e, &out);
    const std::string text(out.data() == nullptr ? "" : out.data(), out.length());
    const auto at = text.find("\\CONTENT");
    return at == std::string::npos ? text : text.substr(at);
}

std::string equation_text(const std::string& typed, const char* title) {
    ceqn_editor e;
    for (char c : typed) EXPECT_TRUE(e.cmd_char(static_cast<std::uint16_t>(c)));
    e.title = title;
    mystring text;
    EXPECT_TRUE(ceqn_export_mgr::write_equation(&e, &text));
    return std::string(text.data(), text.length());
}

std::vector<std::string> names_of(const CMacroPalette* p) {
    std::vector<std::string> names;
    for (const qv::app::clip_entry& e : p->Clips().entries()) names.push_back(e.name);
    return names;
}

class Clips : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        m_app = &start({});
        m_frame = m_app->MainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_bar = m_frame->ClipsBar();
        ASSERT_NE(m_bar, nullptr);
        m_doc = qv::app::get_active_document();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->FrameOf(m_doc)->View();
        m_bar->resize(400, 500);
        QApplication::processEvents();
        std::string root;
        ASSERT_TRUE(qv::platform::get_clips_folder(root));
        m_root = root;
    }
    CMacroPalette* palette() const { return m_bar->Palette(); }

    bool drop(const QMimeData& data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(palette(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(palette(), &dropped);
        return dropped.isAccepted();
    }
    static std::unique_ptr<QMimeData> equation_data(const std::string& qvf) {
        auto data = std::make_unique<QMimeData>();
        data->setData(k_mime_equation, QByteArray::fromStdString(qvf));
        return data;
    }
    // A double click as the window system delivers it: a click, then the double click's press.
    void double_click(QPoint at) {
        QTest::mouseClick(palette(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(palette(), Qt::LeftButton, {}, at);
    }
    QPoint cell_centre(int index) const { return palette()->CellRect(index - palette()->FirstIndex()).center(); }

    qv::ui::CQuorvelixApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    CMacroItemDialogBar* m_bar = nullptr;
    qv::app::CQuorvelixDoc* m_doc = nullptr;
    CQuorvelixView* m_view = nullptr;
    fs::path m_root;
};

TEST_F(Clips, MakeAClipThenADoubleClickGivesTheSameEquation) {
    for (char c : std::string("x+y=2")) ASSERT_TRUE(m_doc->cmd_char(static_cast<std::uint16_t>(c)));
    const std::string made = content_of(*m_doc);
    m_view->RunCommand(cmd::select_all);
    m_view->RunCommand(cmd::make_clip);
    ASSERT_EQ(palette()->Count(), 1);
    EXPECT_EQ(palette()->Selected(), 0);
    EXPECT_EQ(m_bar->Counter()->text(), "   1 clip");
    EXPECT_TRUE(fs::exists(m_root / (palette()->Clips().entries()[0].name + ".qvc")));

    ASSERT_TRUE(m_doc->OnNewDocument());
    ASSERT_NE(content_of(*m_doc), made);
    double_click(cell_centre(0));
    EXPECT_EQ(content_of(*m_doc), made);
    // One undo step takes it out again.
    m_view->RunCommand(cmd::undo);
    EXPECT_NE(content_of(*m_doc), made);
}

// A clip put in by a double click is drawn as View > Refresh draws it: two lines in their own size and
// colour with a nudged part, made into a clip with Make a Clip, put into a new equation and into the
// middle of a row.
TEST_F(Clips, AClipDoubleClickedInIsDrawnAsARefreshDrawsIt) {
    std::ifstream file(std::string(QV_TEST_DATA_DIR) + "/editing/clips/two_lines_nudged_magenta.qvf", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(*m_doc, source, error)) << error;
    m_view->RunCommand(cmd::refresh);
    m_view->RunCommand(cmd::select_all);
    m_view->RunCommand(cmd::make_clip);
    ASSERT_EQ(palette()->Count(), 1);
    // Room for the whole equation at the window's zoom: the pictures compared are not scrolled apart.
    m_app->FrameOf(m_doc)->resize(900, 700);
    const auto picture = [this] {
        QApplication::processEvents();
        return m_view->viewport()->grab().toImage();
    };
    for (const char* target : {"", "ab"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(m_doc->OnNewDocument());
        for (const char* c = target; *c != 0; ++c) ASSERT_TRUE(m_doc->cmd_char(static_cast<std::uint16_t>(*c)));
        if (*target != 0) {
            ASSERT_TRUE(m_doc->cmd_left());
        }
        m_view->RunCommand(cmd::refresh);
        const QImage before = picture();
        double_click(cell_centre(0));
        const QImage inserted = picture();
        ASSERT_NE(content_of(*m_doc).find("\\M"), std::string::npos) << content_of(*m_doc);
        m_view->RunCommand(cmd::refresh);
        const QImage refreshed = picture();
        ASSERT_EQ(inserted.size(), refreshed.size());
        EXPECT_GT(qv::test::different_share(before, refreshed, 8), 0.0) << "the clip drawn";
        EXPECT_EQ(qv::test::different_share(inserted, refreshed, 8), 0.0);
    }
}

// A clip put in by a double click leaves the window as any other edit does: its title marked changed,
// Undo offered, the size bar and the size box measuring the equation with the clip as View > Refresh
// measures it, and the colour window on the screen listing the clip's colour (they all stayed as
// before the clip, with no mark and Undo grey, though closing asked to save).
TEST_F(Clips, ADoubleClickedClipLeavesTheWindowAsAnyEditDoes) {
    std::ifstream file(std::string(QV_TEST_DATA_DIR) + "/editing/clips/two_lines_nudged_magenta.qvf", std::ios::binary);
    ASSERT_TRUE(file);
    palette()->AddClip(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    ASSERT_EQ(palette()->Count(), 1);
    CChildFrame* window = m_app->FrameOf(m_doc);
    QAction* undo = m_frame->CommandAction(cmd::undo);
    m_frame->UpdateCommandStates();
    QApplication::processEvents();
    ASSERT_FALSE(window->isWindowModified());
    ASSERT_FALSE(undo->isEnabled());
    const auto measures = [this] {
        QApplication::processEvents();
        std::string shown;
        for (int i = 0; i < qv::app::k_size_bar_fields; ++i)
            shown += m_frame->SizeBar()->Field(i)->text().toStdString() + " ";
        return shown + "| " + m_frame->EditBar()->SizeBox()->currentText().toStdString();
    };
    // The colour window on the screen as it draws itself now (the list reads the document's colours).
    QWidget* colours = m_frame->ColorBar();
    const auto colours_shown_as_they_are = [this, colours] {
        return qv::test::wait_until([&] {
            const QRect at(colours->mapTo(m_frame, QPoint(0, 0)), colours->size());
            const QImage shown = m_frame->screen()->grabWindow(m_frame->winId()).copy(at).toImage();
            return shown.convertToFormat(QImage::Format_RGB32) ==
                   colours->grab().toImage().convertToFormat(QImage::Format_RGB32);
        });
    };
    const std::string before = measures();
    const QImage colours_before = colours->grab().toImage();

    double_click(cell_centre(0));
    const std::string inserted = measures();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(colours_shown_as_they_are());
    EXPECT_NE(colours->grab().toImage(), colours_before) << "the clip's colour listed";
    m_frame->CommandAction(cmd::refresh)->trigger();
    EXPECT_NE(measures(), before) << "the clip measured";
    EXPECT_EQ(inserted, measures());
}

// In a panel with room for one row, partly shown (its size at the first start), a clip just made is
// in view: the panel scrolls to the last clips' row, not past it.
TEST_F(Clips, AClipJustMadeIsInViewInAOneRowPanel) {
    m_bar->resize(200, 186);
    // The list's room for one row of clips, partly shown.
    palette()->resize(palette()->width(), k_clip_pitch_y);
    QApplication::processEvents();
    for (int made = 1; made <= 3; ++made) {
        SCOPED_TRACE(made);
        ASSERT_TRUE(m_doc->OnNewDocument());
        ASSERT_TRUE(m_doc->cmd_char(static_cast<std::uint16_t>('a' + made)));
        m_view->RunCommand(cmd::select_all);
        m_view->RunCommand(cmd::make_clip);
        ASSERT_EQ(palette()->Count(), made);
        const int shown = palette()->Selected() - palette()->FirstIndex();
        EXPECT_GE(shown, 0);
        EXPECT_FALSE(palette()->CellRect(shown).isEmpty());
        EXPECT_TRUE(palette()->rect().intersects(palette()->CellRect(shown)));
    }
}

TEST_F(Clips, ADoubleClickOnAClipNotYetSelectedSelectsItFirst) {
    palette()->AddClip(equation_text("a", "a"));
    palette()->AddClip(equation_text("b", "b"));
    ASSERT_EQ(palette()->Selected(), 1);
    const std::string empty = content_of(*m_doc);
    // The first click of the double click selects the clip, the second (the double click) inserts it.
    double_click(cell_centre(0));
    EXPECT_EQ(palette()->Selected(), 0);
    EXPECT_NE(content_of(*m_doc), empty);
}

TEST_F(Clips, ADropAddsTheDraggedEquationNotWhatTheClipboardHolds) {
    const std::string stale = equation_text("s", "stale");
    QGuiApplication::clipboard()->setMimeData(equation_data(stale).release());
    ASSERT_TRUE(drop(*equation_data(equation_text("d", "dragged")), QPoint(300, 400)));
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"dragged-1"}));
    // Files, plain text and text that is no equation add nothing.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.qvc")});
    files.setData(k_mime_equation, QByteArray::fromStdString(stale));
    EXPECT_FALSE(drop(files, QPoint(300, 400)));
    QMimeData text;
    text.setText("x");
    EXPECT_FALSE(drop(text, QPoint(300, 400)));
    drop(*equation_data("garbage"), QPoint(300, 400));
    EXPECT_EQ(palette()->Count(), 1);
    QGuiApplication::clipboard()->clear();
}

TEST_F(Clips, DropsAndDragsPlaceClipsBeforeTheClipUnderThePoint) {
    for (const char* t : {"a", "b", "c"}) palette()->AddClip(equation_text("x", t));
    // Dropped on the third clip's cell: it becomes the third clip, selected.
    ASSERT_TRUE(drop(*equation_data(equation_text("n", "new")), cell_centre(2)));
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"a-1", "b-1", "new-1", "c-1"}));
    EXPECT_EQ(palette()->Selected(), 2);
    // The first clip dragged onto the fourth's cell lands just before it; onto empty space, at the end.
    const auto drag_to = [this](QPoint target) {
        return set_drag_runner([this, target](QWidget*, QMimeData* data) {
            drop(*data, target);
            return Qt::MoveAction;
        });
    };
    drag_runner previous = drag_to(cell_centre(3));
    const QPoint first = cell_centre(0);
    QTest::mousePress(palette(), Qt::LeftButton, {}, first);
    QTest::mouseMove(palette(), first + QPoint(2, 0));
    QTest::mouseRelease(palette(), Qt::LeftButton, {}, first + QPoint(2, 0));
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"b-1", "new-1", "a-1", "c-1"}));
    drag_to(QPoint(390, 480));
    QTest::mousePress(palette(), Qt::LeftButton, {}, first);
    QTest::mouseMove(palette(), first + QPoint(2, 0));
    QTest::mouseRelease(palette(), Qt::LeftButton, {}, first + QPoint(2, 0));
    set_drag_runner(previous);
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"new-1", "a-1", "c-1", "b-1"}));
    // The order reaches "Clips.lst" when the set is left, and comes back with it.
    m_bar->OnFolderSelChange(0);
    std::ifstream list(m_root / "Clips.lst");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}), "new-1\na-1\nc-1\nb-1\n");
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"new-1", "a-1", "c-1", "b-1"}));
}

TEST_F(Clips, RenamingInPlaceTakesTheNameAndEscapeOrABadNameKeepsTheOld) {
    palette()->AddClip(equation_text("a", "a"));
    palette()->SelectIndex(0);
    struct rename_case {
        const char* what;
        std::string typed;
        int key;
        std::string name;
        bool told;
    };
    const rename_case cases[] = {
        {"return takes it", "alpha", Qt::Key_Return, "alpha", false},
        {"escape keeps the old", "beta", Qt::Key_Escape, "alpha", false},
        {"empty", "", Qt::Key_Return, "alpha", true},
        {"separators", "../../up", Qt::Key_Return, "alpha", true},
        {"dots", "..", Qt::Key_Return, "alpha", true},
        {"reserved", "a:b", Qt::Key_Return, "alpha", true},
    };
    for (const rename_case& c : cases) {
        const std::size_t messages = m_ui.messages().size();
        palette()->BeginRename();
        ASSERT_TRUE(palette()->Renaming()) << c.what;
        EXPECT_TRUE(palette()->RenameEdit()->isVisibleTo(palette()));
        palette()->RenameEdit()->setText(QString::fromStdString(c.typed));
        QTest::keyClick(palette()->RenameEdit(), static_cast<Qt::Key>(c.key));
        EXPECT_FALSE(palette()->Renaming()) << c.what;
        EXPECT_FALSE(palette()->RenameEdit()->isVisibleTo(palette())) << c.what;
        EXPECT_EQ(names_of(palette())[0], c.name) << c.what;
        EXPECT_EQ(m_ui.messages().size(), messages + (c.told ? 1 : 0)) << c.what;
        if (c.told) {
            EXPECT_EQ(m_ui.messages().back().request.text, qv::app::k_clip_rename_failed) << c.what;
        }
    }
    // The rename field takes no more than a name's length.
    palette()->BeginRename();
    QTest::keyClicks(palette()->RenameEdit(), QString(10000, 'z').left(200));
    EXPECT_LE(palette()->RenameEdit()->text().size(), static_cast<int>(qv::app::k_clip_name_max_bytes) + 5);
    palette()->CancelRename();
    EXPECT_TRUE(fs::exists(m_root / "alpha.qvc"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
}

TEST_F(Clips, DeleteAsksUnlessCheckIsOffAndSortingFollowsTheLabel) {
    for (const char* t : {"b", "c", "a"}) palette()->AddClip(equation_text("x", t));
    m_ui.push_answer(qv::platform::message_answer::cancel);
    EXPECT_FALSE(palette()->DeleteClip(0));
    EXPECT_EQ(palette()->Count(), 3);
    m_ui.push_answer(qv::platform::message_answer::ok);
    EXPECT_TRUE(palette()->DeleteClip(0));
    EXPECT_FALSE(fs::exists(m_root / "b-1.qvc"));
    EXPECT_EQ(m_bar->Counter()->text(), "   2 clips");
    qv::platform::profile().write_int(qv::platform::k_section_settings, "Check", 0);
    const std::size_t messages = m_ui.messages().size();
    EXPECT_TRUE(palette()->DeleteClip(0));
    EXPECT_EQ(m_ui.messages().size(), messages);
    EXPECT_EQ(m_bar->Counter()->text(), "   1 clip");

    palette()->AddClip(equation_text("x", "z"));
    palette()->AddClip(equation_text("x", "m"));
    EXPECT_EQ(m_bar->SortLabel()->text(), k_ascending_view);
    // The label sorts the other way from the direction it shows.
    QTest::mouseClick(m_bar->SortLabel(), Qt::LeftButton);
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"z-1", "m-1", "a-1"}));
    EXPECT_EQ(m_bar->SortLabel()->text(), k_descending_view);
    QTest::mouseClick(m_bar->SortLabel(), Qt::LeftButton);
    EXPECT_EQ(names_of(palette()), (std::vector<std::string>{"a-1", "m-1", "z-1"}));
}

TEST_F(Clips, CellsFollowTheSizeAndTheWheelScrollsRows) {
    EXPECT_EQ(clip_rows_for(104 + 11), 1);
    EXPECT_EQ(clip_rows_for(22), 0);
    EXPECT_EQ(clip_rows_for(23), 1);
    EXPECT_EQ(clip_rows_for(128), 2);
    EXPECT_EQ(clip_columns_for(253), 2);
    EXPECT_EQ(clip_columns_for(252), 1);
    // Narrower than two pitches still shows one column.
    EXPECT_EQ(clip_columns_for(100), 1);
    for (int i = 0; i < 20; ++i) palette()->AddClip(equation_text("x", "w"));
    palette()->SelectIndex(0);
    const int rows = palette()->Rows();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(palette()->FirstRow(), 0);
    const QPoint at = palette()->rect().center();
    QWheelEvent down(at, palette()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(palette(), &down);
    EXPECT_EQ(palette()->FirstRow(), 1);
    QWheelEvent odd(at, palette()->mapToGlobal(at), {}, QPoint(0, -60), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(palette(), &odd);
    EXPECT_EQ(palette()->FirstRow(), 1);
    EXPECT_TRUE(m_bar->WheelScroll(1, m_bar->mapToGlobal(QPoint(5, 5))));
    EXPECT_EQ(palette()->FirstRow(), 0);
    EXPECT_FALSE(m_bar->WheelScroll(-1, m_bar->mapToGlobal(QPoint(-50, -50))));
    // A long name is cut with "..." and the clip keeps it whole.
    const QFontMetrics metrics(palette()->font());
    const QString shown = clip_shown_name(QString(80, 'W'), metrics);
    EXPECT_TRUE(shown.endsWith("..."));
    EXPECT_LT(metrics.horizontalAdvance(shown), 99);
    EXPECT_EQ(clip_shown_name("ab", metrics), "ab");
}

TEST_F(Clips, FolderListAndItsDialogs) {
    CSeparatorComboBox* list = m_bar->FolderList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), k_default_clips_entry);
    EXPECT_EQ(list->itemText(1), k_manage_folders_entry);
    EXPECT_TRUE(list->SeparatorRows().empty());

    // The management dialog, answered by a script: New, Rename and Delete through the name dialog.
    struct name_answer {
        QString typed;
        bool ok;
    };
    std::vector<name_answer> answers;
    CMacroItemFolderDialog::SetNameDialogRunner([&](CMacroItemFolderNameDialog& d) {
        const name_answer a = answers.front();
        answers.erase(answers.begin());
        d.NameEdit()->setText(a.typed);
        if (!a.ok) return static_cast<int>(QDialog::Rejected);
        d.OnOK();
        return d.result();
    });
    CMacroItemDialogBar::SetFolderDialogRunner([&](CMacroItemFolderDialog& d) {
        EXPECT_FALSE(d.RenameButton()->isEnabled());
        answers = {{"Greek", true}};
        d.OnNew();
        answers = {{"../evil", true}};
        d.OnNew();
        answers = {{"Logic", true}};
        d.OnNew();
        answers = {{"Old", true}};
        d.OnNew();
        EXPECT_EQ(d.List()->count(), 3);
        d.List()->setCurrentRow(d.List()->row(d.List()->findItems("Old", Qt::MatchExactly).front()));
        EXPECT_TRUE(d.RenameButton()->isEnabled());
        answers = {{"Logic", true}};
        d.OnRename();
        answers = {{"Older", true}};
        d.OnRename();
        d.List()->setCurrentRow(d.List()->row(d.List()->findItems("Logic", Qt::MatchExactly).front()));
        m_ui.push_answer(qv::platform::message_answer::ok);
        d.OnDelete();
        return static_cast<int>(QDialog::Accepted);
    });
    m_bar->OnFolderSelChange(1);
    CMacroItemDialogBar::SetFolderDialogRunner(nullptr);
    CMacroItemFolderDialog::SetNameDialogRunner(nullptr);
    std::vector<std::string> told;
    for (const auto& m : m_ui.messages()) told.push_back(m.request.text);
    EXPECT_EQ(told, (std::vector<std::string>{qv::app::k_folder_create_failed, qv::app::k_folder_exists,
                                              qv::app::k_folder_delete_question}));
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->SeparatorRows(), (std::vector<int>{1}));
    std::vector<std::string> folders;
    for (int i = 2; i < list->count(); ++i) folders.push_back(list->itemText(i).toStdString());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"Greek", "Older"}));
    EXPECT_FALSE(fs::exists(m_root.parent_path() / "evil"));

    // Choosing a folder shows its clips; a clip added there stays inside it.
    list->setCurrentIndex(list->findText("Greek"));
    m_bar->OnFolderSelChange(list->findText("Greek"));
    EXPECT_EQ(palette()->FolderName(), "Greek");
    palette()->AddClip(equation_text("g", "../../../greek"));
    EXPECT_TRUE(fs::exists(m_root / "Greek" / "greek-1.qvc"));
    EXPECT_EQ(m_bar->Counter()->text(), "   1 clip");
    m_bar->OnFolderSelChange(0);
    EXPECT_EQ(palette()->Count(), 0);
    EXPECT_EQ(m_bar->Counter()->text(), "   0 clip");
}

TEST_F(Clips, AReadOnlyFolderKeepsTheClipShownAndSaysSo) {
    ASSERT_TRUE(qv::app::create_clip_folder("locked"));
    m_bar->RefreshFolders();
    m_bar->OnFolderSelChange(m_bar->FolderList()->findText("locked"));
    ASSERT_EQ(palette()->FolderName(), "locked");
    qv::test::read_only_folder locked(m_root / "locked");
    if (!locked.held()) GTEST_SKIP() << "no folder can be made read-only here";
    palette()->AddClip(equation_text("a", "a"));
    EXPECT_EQ(palette()->Count(), 1);
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_EQ(m_ui.messages().back().request.text.rfind(qv::app::k_clip_save_failed, 0), 0u)
        << m_ui.messages().back().request.text;
    EXPECT_FALSE(palette()->SaveClipList());
    EXPECT_EQ(m_ui.messages().back().request.text.rfind(qv::app::k_clip_list_save_failed, 0), 0u);
    locked.release();
    // Once the folder can be written again the order is kept.
    EXPECT_TRUE(palette()->SaveClipList());
    EXPECT_TRUE(fs::exists(m_root / "locked" / "Clips.lst"));
}

}  // namespace
