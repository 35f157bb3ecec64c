// The colour window through its real widgets on the offscreen platform: colours chosen in either
// list and applied to the selection (and taken back with Undo), the naming dialog's mode changes,
// the user's colours kept in "UserDefaultColor" from one start to the next, and the tip of the day.
#include <QAction>
#include <QColor>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/commands/color_naming.h"
#include "app/commands/command_ids.h"
#include "app/commands/frame_commands.h"
#include "app/document/active_document.h"
#include "app/shell/tips.h"
#include "core/model/ceqn_program_values.h"
#include "ui/bars/color_list_bar.h"
#include "ui/dialogs/color_name_dialog.h"
#include "ui/dialogs/tips_dialog.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::ui;
using qv::app::frame_bar;
namespace cmd = qv::app::cmd;

class ColorBar : public qv::test::ui_test {
protected:
    void begin() {
        m_app = &start({});
        m_frame = m_app->MainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_doc = qv::app::get_active_document();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->FrameOf(m_doc)->View();
        m_view->setFocus();
        m_bar = m_frame->ColorBar();
        ASSERT_NE(m_bar, nullptr);
        QApplication::processEvents();
    }
    // Clicks the row of the colour named `name` in a list (scrolled to it first).
    void click_colour(CColorList* list, const char* name, bool twice = false) {
        qv::app::color_list_model& model = list->Model();
        for (int i = 0; i < model.total(); ++i) {
            color_unit_t c{};
            if (!model.entry(i, c) || std::string(c.name) != name) continue;
            model.scroll_to(i);
            list->Refresh();
            const QPoint at = list->RowRect(i - model.first_visible()).center();
            if (twice) {
                QTest::mouseDClick(list, Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(list, Qt::LeftButton, {}, at);
            }
            return;
        }
        ADD_FAILURE() << "no colour " << name;
    }
    // The colour every node of the selection has; -1 when they differ.
    int selection_colour() {
        int id = -1;
        return m_doc->selection_color(id) ? id : -1;
    }
    std::string colour_name(int id) {
        color_unit_t c{};
        return m_doc->find_color(id, &c) ? c.name : "";
    }

    CQuorvelixApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    qv::app::CQuorvelixDoc* m_doc = nullptr;
    CQuorvelixView* m_view = nullptr;
    CColorListDialogBar* m_bar = nullptr;
};

// At a first start on a 1280 x 1024 screen (a virtual X server): the window stands whole on the screen
// and the colour window's buttons are inside it, where they had been below its visible part; every
// bar shown is whole on the screen, and the nudge and size bars keep their own height.
TEST_F(ColorBar, AtAFirstStartTheColourButtonsAndEveryBarAreOnTheScreen) {
    constexpr const char* k_inner_switch = "QV_FIRST_START_ON_X";
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "ColorBar.AtAFirstStartTheColourButtonsAndEveryBarAreOnTheScreen");
        return;
    }
    begin();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame, qv::test::k_wait_limit_ms));
    const QRect screen = m_frame->screen()->availableGeometry();
    // The frame fits itself into the screen once the X server has told it that it is shown there,
    // and its bars' layout follows: wait for that rather than for a fixed time.
    EXPECT_TRUE(qv::test::wait_until([&] { return screen.contains(m_frame->frameGeometry()); }));
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(m_frame->frameGeometry())) << m_frame->frameGeometry().height();
    const QRect inside = m_frame->rect();
    for (color_bar_button b : {color_new, color_delete, color_reassign, color_apply}) {
        QPushButton* button = m_bar->Button(b);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(button->visibleRegion().isEmpty());
        const QRect shown(button->mapTo(m_frame, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(shown)) << shown.y() << " of " << inside.height();
        EXPECT_EQ(button->visibleRegion().boundingRect().size(), button->size());
    }
    for (QDockWidget* dock : m_frame->findChildren<QDockWidget*>()) {
        if (dock->isHidden()) continue;
        SCOPED_TRACE(dock->windowTitle().toStdString());
        const QRect at(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
    for (frame_bar bar : {frame_bar::nudge, frame_bar::size}) {
        QDockWidget* dock = m_frame->Bar(bar);
        EXPECT_LE(dock->height(), dock->sizeHint().height() * 6 / 5) << qv::app::frame_bar_keys_of(bar).caption;
    }
}

TEST_F(ColorBar, AFirstStartDocksTheColourWindowBesideTheEquationsWithTheNineBuiltInColours) {
    begin();
    QDockWidget* dock = m_frame->Bar(frame_bar::color);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(m_frame->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(dock->isVisible());
    // Clear of every tool bar.
    for (frame_bar bar : {frame_bar::edit, frame_bar::template_bar, frame_bar::symbol, frame_bar::user_item}) {
        const QDockWidget* other = m_frame->Bar(bar);
        EXPECT_FALSE(dock->geometry().intersects(other->geometry())) << qv::app::frame_bar_keys_of(bar).caption;
    }
    const qv::app::color_list_model& app = m_bar->ApplicationList()->Model();
    ASSERT_EQ(app.total(), 9);
    color_unit_t last{};
    ASSERT_TRUE(app.entry(8, last));
    EXPECT_STREQ(last.name, "Gray=50");
    // The document list shows the active equation's colours.
    EXPECT_EQ(m_bar->DocumentList()->Model().primary(), &m_doc->colors);
    // Its text colour, selected, is the user's too: neither copy arrow is on.
    EXPECT_EQ(m_bar->DocumentList()->Model().selected(), 0);
    EXPECT_FALSE(m_bar->ArrowOn(true));
    EXPECT_FALSE(m_bar->ArrowOn(false));
    // A colour the document lacks: the arrow towards it copies it there.
    click_colour(m_bar->ApplicationList(), "RGB-Red");
    ASSERT_TRUE(m_bar->ArrowOn(false));
    const QPoint arrow = m_bar->Arrow(false).boundingRect().center();
    QTest::mousePress(m_bar, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(m_bar, Qt::LeftButton, {}, arrow);
    color_unit_t red{};
    ASSERT_TRUE(m_bar->ApplicationColors().find_id(2, &red, nullptr));
    EXPECT_TRUE(qv::app::find_same_color(m_doc->colors, red));
    EXPECT_FALSE(m_bar->ArrowOn(false));
    // The Window menu hides and shows it.
    QAction* toggle = m_frame->FrameAction(qv::app::frame_cmd::color_window);
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_FALSE(dock->isVisible());
    toggle->trigger();
    EXPECT_TRUE(dock->isVisible());
}

// Apply takes the document's colour, or the user's colour as the document holds it, or a copy of
// it under a free name; Undo gives the selection its colour back.
TEST_F(ColorBar, ApplyColoursTheSelectionAndUndoTakesItBack) {
    begin();
    // A new equation holds its text colour alone. The user's own colours: one the document does
    // not have, and one whose name the document uses for another value.
    ASSERT_EQ(m_doc->colors.count(), 1u);
    color_unit_t ocean{};
    color_unit_set_name(ocean, "Ocean");
    ocean.space = color_space_rgb;
    ocean.components[2] = 40000;
    ocean.percent = 1.0f;
    ocean.option = 1;
    ASSERT_TRUE(m_bar->ApplicationList()->Model().add_entry(ocean));
    color_unit_t signal = ocean;
    color_unit_set_name(signal, "Signal");
    signal.components[0] = 30000;
    ASSERT_TRUE(m_bar->ApplicationList()->Model().add_entry(signal));
    signal.components[1] = 500;
    std::int32_t taken = 0;
    ASSERT_TRUE(m_doc->colors.add(signal, &taken));
    m_bar->RedrawLists();

    struct apply_case {
        bool from_document;
        const char* clicked;
        const char* applied;  // the name of the document's colour the selection then has
        int added;            // colours the document gained
    };
    const apply_case cases[] = {
        {false, "RGB-Green", "RGB-Green", 1}, {true, "RGB-Green", "RGB-Green", 0},
        {false, "RGB-Green", "RGB-Green", 0}, {false, "CMYK-Cyan", "CMYK-Cyan", 1},
        {false, "CMYK-Cyan", "CMYK-Cyan", 0}, {false, "Ocean", "Ocean", 1},
        {false, "Signal", "Signal - 2", 1},   {false, "Signal", "Signal - 2", 0},
        {true, "Signal", "Signal", 0},
    };
    QTest::keyClicks(m_view, "ab");
    for (const apply_case& c : cases) {
        SCOPED_TRACE(c.clicked);
        m_view->RunCommand(cmd::select_all);
        m_frame->UpdateCommandStates();
        ASSERT_EQ(selection_colour(), 0);
        const auto before = m_doc->colors.count();
        click_colour(c.from_document ? m_bar->DocumentList() : m_bar->ApplicationList(), c.clicked);
        ASSERT_TRUE(m_bar->Button(color_apply)->isEnabled());
        QTest::mouseClick(m_bar->Button(color_apply), Qt::LeftButton);
        m_view->RunCommand(cmd::select_all);
        EXPECT_EQ(colour_name(selection_colour()), c.applied);
        EXPECT_EQ(m_doc->colors.count(), before + c.added);
        m_view->RunCommand(cmd::undo);
        m_view->RunCommand(cmd::select_all);
        EXPECT_EQ(selection_colour(), 0);
    }
    // A double click applies at once.
    m_view->RunCommand(cmd::select_all);
    click_colour(m_bar->ApplicationList(), "RGB-Blue", true);
    m_view->RunCommand(cmd::select_all);
    const int blue = selection_colour();
    EXPECT_EQ(colour_name(blue), "RGB-Blue");
    // A colour in use is not deleted from the document; one not in use is.
    click_colour(m_bar->DocumentList(), "RGB-Blue");
    m_bar->RunCommand(color_delete);
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_EQ(m_ui.messages().back().request.text, qv::app::k_color_in_use);
    EXPECT_EQ(colour_name(blue), "RGB-Blue");
    click_colour(m_bar->DocumentList(), "Ocean");
    m_bar->RunCommand(color_delete);
    EXPECT_EQ(m_ui.messages().size(), 1u);
    EXPECT_FALSE(qv::app::find_same_color(m_doc->colors, ocean));
}

TEST_F(ColorBar, NewRefusesATakenNameAndAsksAgain) {
    begin();
    std::vector<std::string> offered;
    m_bar->ask_color = [&](qv::app::color_naming& state) {
        offered.push_back(state.name);
        if (offered.size() == 1) {
            state.name = "white";
        } else if (offered.size() == 2) {
            state.name = "Sea, light";
        } else if (offered.size() == 3) {
            state.name = "Sea";
        } else {
            return false;
        }
        return true;
    };
    m_bar->RunCommand(color_new);
    // Asked again with what was typed, each time after its message.
    EXPECT_EQ(offered, (std::vector<std::string>{"", "white", "Sea, light"}));
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0].request.text, qv::app::k_color_name_exists);
    EXPECT_EQ(m_ui.messages()[1].request.text, qv::app::k_color_name_bad_character);
    color_unit_t last{};
    ASSERT_TRUE(m_bar->ApplicationList()->Model().entry(9, last));
    EXPECT_STREQ(last.name, "Sea");
}

// The user's colours outlive the window: written when the frame goes, read at the next start,
// and colour 0 is what new equations write with.
TEST_F(ColorBar, UserDefaultColorRoundTrip) {
    const color_unit_t saved_default = ceqn_program().default_color;
    {
        begin();
        color_unit_t ink{};
        ASSERT_TRUE(m_bar->ApplicationColors().find_id(0, &ink, nullptr));
        m_bar->ask_color = [](qv::app::color_naming& state) {
            state.name = "Deep Ink";
            qv::app::change_color_mode(state, qv::app::color_mode_cmyk);
            EXPECT_TRUE(qv::app::set_color_value(state, 0, 100));
            EXPECT_TRUE(qv::app::set_color_value(state, 3, 60));
            return true;
        };
        click_colour(m_bar->ApplicationList(), "Normal Text");
        m_bar->RunCommand(color_reassign);
        ASSERT_TRUE(close_frame(*m_app));
    }
    const auto file = qv::app::application_colors_file();
    ASSERT_TRUE(file);
    std::ifstream in(*file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Deep Ink"), std::string::npos) << text;

    begin();
    color_unit_t back{};
    ASSERT_TRUE(m_bar->ApplicationColors().find_id(0, &back, nullptr));
    EXPECT_STREQ(back.name, "Deep Ink");
    EXPECT_EQ(back.space, color_space_cmyk);
    EXPECT_EQ(back.components[3], 39321);
    // A new equation's text colour is the user's colour 0.
    m_app->OpenDocumentFile(nullptr);
    color_unit_t zero{};
    ASSERT_TRUE(qv::app::get_active_document()->find_color(0, &zero));
    EXPECT_STREQ(zero.name, "Deep Ink");
    ceqn_program().default_color = saved_default;
}

TEST_F(ColorBar, ADamagedColourFileIsToldAndKept) {
    std::string folder;
    ASSERT_TRUE(qv::platform::get_color_folder(folder));
    const fs::path file = fs::path(folder) / qv::app::k_user_default_color_file;
    std::ofstream(file) << "\\INFORMATION{\\VERSION(7,5,0)}\\SETTING{\\COLOR(0,Normal Text,0,3,0,0,0,0,";
    begin();
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_NE(m_ui.messages().front().request.text.find("damaged"), std::string::npos);
    EXPECT_TRUE(fs::exists(file.string() + qv::app::k_damaged_color_file_suffix));
}

TEST_F(ColorBar, TheNamingDialogConvertsBetweenModes) {
    begin();
    qv::app::color_naming red = qv::app::color_naming_new();
    red.values[0] = 255;
    CColorNameValue dialog(red);
    struct step {
        int mode;
        std::vector<QString> values;
        QString first_label;
    };
    const step steps[] = {
        {qv::app::color_mode_cmyk, {"0", "100", "100", "0"}, "Cyan :"},
        {qv::app::color_mode_rgb, {"255", "0", "0"}, "Red :"},
        {qv::app::color_mode_gray, {"70", "30"}, "Black :"},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.mode);
        // Back to pure red before each switch: grey loses the hue.
        Q_EMIT dialog.ModeBox()->activated(s.mode);
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            EXPECT_EQ(dialog.ValueEdit(static_cast<int>(i))->text(), s.values[i]);
        }
        EXPECT_EQ(dialog.ValueLabel(0)->text(), s.first_label);
    }
    EXPECT_FALSE(dialog.Spot()->isEnabled());
    // A value above the limit is taken back.
    Q_EMIT dialog.ModeBox()->activated(qv::app::color_mode_rgb);
    QLineEdit* green = dialog.ValueEdit(1);
    green->selectAll();
    QTest::keyClicks(green, "300");
    EXPECT_EQ(green->text(), "30");
    EXPECT_EQ(dialog.State().values[1], 30u);
    // Web: 0, 255, 255 is Aqua, with its twin named in the note.
    Q_EMIT dialog.ModeBox()->activated(qv::app::color_mode_web);
    for (int i = 0; i < 3; ++i) {
        dialog.ValueEdit(i)->selectAll();
        QTest::keyClicks(dialog.ValueEdit(i), i == 0 ? "0" : "255");
    }
    EXPECT_TRUE(dialog.WebBox()->currentText().endsWith("Aqua"));
    EXPECT_EQ(dialog.WebNote()->text(), "(Aqua =\n Cyan)");
    EXPECT_EQ(dialog.Swatch()->Color(), QColor(0, 255, 255));
}

// Every named web colour has the value the SVG and CSS colour keywords give it (Qt's own table).
TEST(WebColors, EveryNameHasItsKeywordsValue) {
    for (const qv::app::web_color& c : qv::app::web_colors()) {
        const QColor keyword = QColor::fromString(QString::fromStdString(c.name).toLower());
        ASSERT_TRUE(keyword.isValid()) << c.name;
        EXPECT_EQ(QColor(c.r, c.g, c.b), keyword) << c.name;
    }
}

TEST_F(ColorBar, TipsResumeWhereTheyStoppedAndTheMenuShowsThem) {
    begin();
    const fs::path file = tips_file();
    ASSERT_FALSE(file.empty());
    std::ofstream(file) << "; mine\nfirst tip\nsecond tip\nthird tip\nfourth tip\n";
    std::vector<QString> seen;
    for (int showing = 0; showing < 3; ++showing) {
        CTipsDlgQV dialog(qv::platform::profile(), file);
        seen.push_back(dialog.TipText()->text());
        if (showing == 0) {
            dialog.NextTip()->click();
            dialog.NextTip()->click();
            seen.push_back(dialog.TipText()->text());
        }
        if (showing == 1) dialog.ShowAtStartUp()->setChecked(false);
        dialog.CloseButton()->click();
    }
    EXPECT_EQ(seen, (std::vector<QString>{"first tip", "third tip", "fourth tip", "first tip"}));
    EXPECT_FALSE(qv::app::tips_at_startup(qv::platform::profile()));
    // The Help menu's command shows the dialog.
    QAction* tips = m_frame->findChild<QAction*>("frame_command_32903");
    ASSERT_NE(tips, nullptr);
    tips->trigger();
    auto* shown = m_frame->findChild<CTipsDlgQV*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->TipText()->text(), "second tip");
    shown->reject();
}

TEST_F(ColorBar, TheTipsShowAtStartUpUnlessSwitchedOff) {
    qv::ui::app_options o = options();
    o.tips_at_startup = true;
    CQuorvelixApp& app = start({}, start_result::run, o);
    auto* shown = app.MainFrame()->findChild<CTipsDlgQV*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->TipText()->text(), "");
    shown->ShowAtStartUp()->setChecked(false);
    shown->CloseButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(close_frame(app));
    CQuorvelixApp& again = start({}, start_result::run, o);
    EXPECT_EQ(again.MainFrame()->findChild<CTipsDlgQV*>(), nullptr);
}

}  // namespace

namespace {

// The document list shows the active equation's colours and never those of one that closed.
TEST_F(ColorBar, TheDocumentListFollowsTheActiveEquationAndForgetsAClosedOne) {
    begin();
    qv::app::CQuorvelixDoc* first = m_doc;
    m_app->OpenDocumentFile(nullptr);
    qv::app::CQuorvelixDoc* second = qv::app::get_active_document();
    ASSERT_NE(second, first);
    m_frame->UpdateCommandStates();
    const qv::app::color_list_model& list = m_bar->DocumentList()->Model();
    EXPECT_EQ(list.primary(), &second->colors);
    m_frame->MdiArea()->closeActiveSubWindow();
    QTest::qWait(0);
    m_frame->UpdateCommandStates();
    EXPECT_EQ(list.primary(), &first->colors);
    m_frame->MdiArea()->closeAllSubWindows();
    QTest::qWait(0);
    // Painted before anyone told it: it still shows no table that is gone.
    m_bar->DocumentList()->repaint();
    EXPECT_EQ(list.primary(), nullptr);
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_bar->Button(color_apply)->isEnabled());
    EXPECT_FALSE(m_bar->Button(color_box_back)->isEnabled());
}

}  // namespace
