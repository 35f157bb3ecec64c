// The palettes through their real widgets on the offscreen platform: every cell of every group
// chosen the way a person chooses it, the grids at every scale, the user-item strip (Alt, drops,
// its file) and the palette bars of the main frame.
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QScreen>
#include <QToolTip>
#include <QUrl>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "app/commands/command_ids.h"
#include "app/document/active_document.h"
#include "core/base/mystring.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/tables/ceqn_tables.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/palette/palette_groups.h"
#include "editing/palette/palette_handlers.h"
#include "editing/palette/shortcut_keys.h"
#include "ui/bars/size_bar.h"
#include "ui/palettes/palette_bars.h"
#include "ui/palettes/palette_pictures.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

std::string content_of(ceqn_editor& e) {
    mystring out;
    ceqn_export_mgr::write_equation(&e, &out);
    const std::string text(out.data() == nullptr ? "" : out.data(), out.length());
    const auto at = text.find("\\CONTENT");
    return at == std::string::npos ? text : text.substr(at);
}

// What choosing the cell in a fresh equation gives, asked of the editor directly.
std::string expected_content(int kind, int group, int item, bool& inserted) {
    ceqn_editor e;
    inserted = kind == k_palette_kind_template ? e.cmd_template(group, item) : e.cmd_symbol(group, item);
    return content_of(e);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The dialogs of the frame and matrix cells answer at once with what they were opened with, so
// that pressing those cells inserts without a window waiting for the user.
class answering_dialogs final : public ceqn_palette_dialogs {
public:
    bool choose_frame(int initial_type, bool, ceqn_frame_choice& choice) override {
        choice = {initial_type, false};
        return true;
    }
    bool choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) override {
        choice = {columns, rows, 1, 0};
        return true;
    }
    void open_shape_preferences() override {}
};

class Palettes : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        m_app = &start({});
        m_window_dialogs = palette_dialogs();
        set_palette_dialogs(&m_answers);
        m_frame = m_app->MainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_bars = m_frame->Palettes();
        ASSERT_NE(m_bars, nullptr);
        m_doc = qv::app::get_active_document();
        ASSERT_NE(m_doc, nullptr);
        QApplication::processEvents();
    }

    CToolPalette* palette(int kind) const {
        return kind == k_palette_kind_template ? static_cast<CToolPalette*>(m_bars->TemplateBar()->Palette())
                                               : static_cast<CToolPalette*>(m_bars->SymbolBar()->Palette());
    }

    // Presses button `group` of the bar's palette: its grid opens under it.
    CToolPopup* open(int kind, int group) {
        CToolPalette* p = palette(kind);
        QTest::mousePress(p, Qt::LeftButton, {}, p->ButtonRect(group).center());
        return p->Popup();
    }

    void TearDown() override {
        set_palette_dialogs(m_window_dialogs);
        ui_test::TearDown();
    }

    answering_dialogs m_answers;
    ceqn_palette_dialogs* m_window_dialogs = nullptr;
    qv::ui::CQuorvelixApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    palette_bars* m_bars = nullptr;
    qv::app::CQuorvelixDoc* m_doc = nullptr;
};

// Press a button, release on cell k: the equation holds what the editor inserts for (group, k).
TEST_F(Palettes, EveryCellOfEveryGroupInsertsItsItemThroughTheGrid) {
    for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
        for (int group = 0; group < k_palette_group_count; ++group) {
            const palette_group* items = palette_group_at(family_of_kind(kind), group);
            ASSERT_NE(items, nullptr);
            const palette_group_layout& layout = palette_layout(kind, group);
            const int cells = layout.columns * layout.rows;
            // Every item has its cell; the last three of the upper Greek grid are blank.
            EXPECT_EQ(cells, static_cast<int>(items->items.size())) << items->name;
            if (kind == k_palette_kind_symbol && group == group_ugreek) {
                for (int k : {25, 26, 27}) EXPECT_EQ(items->items[k].action, palette_action::empty);
            }
            for (int k = 0; k < cells; ++k) {
                SCOPED_TRACE(std::string(items->name) + " cell " + std::to_string(k));
                ASSERT_TRUE(m_doc->OnNewDocument());
                const std::string empty = content_of(*m_doc);
                CToolPopup* popup = open(kind, group);
                ASSERT_TRUE(popup->isVisible());
                ASSERT_EQ(popup->SourceKind(), kind);
                ASSERT_EQ(popup->SourceButton(), group);
                ASSERT_EQ(popup->CellAt(popup->CellRect(k).center()), k);
                QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->CellRect(k).center());
                bool inserts = false;
                const std::string expected = static_cast<std::size_t>(k) < items->items.size()
                                                 ? expected_content(kind, group, k, inserts)
                                                 : empty;
                EXPECT_EQ(content_of(*m_doc), expected);
                if (inserts) {
                    EXPECT_NE(content_of(*m_doc), empty);
                }
                // Choosing closes the bars' grids.
                EXPECT_FALSE(popup->isVisible());
                EXPECT_FALSE(palette(kind)->PopupOpen());
            }
        }
    }
}

TEST_F(Palettes, ReleasingOverTheGridWhileThePaletteHoldsTheMouseChoosesTheCell) {
    CToolPalette* p = palette(k_palette_kind_symbol);
    CToolPopup* popup = open(k_palette_kind_symbol, group_lgreek);
    const QPoint cell = popup->CellRect(2).center();
    // Qt gives the release to the widget that was pressed, at the point under the mouse.
    QTest::mouseRelease(p, Qt::LeftButton, {}, p->mapFromGlobal(popup->mapToGlobal(cell)));
    bool inserts = false;
    EXPECT_EQ(content_of(*m_doc), expected_content(k_palette_kind_symbol, group_lgreek, 2, inserts));
    EXPECT_TRUE(inserts);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Palettes, AQuickClickLeavesTheGridOpenAndTheNextPressClosesIt) {
    CToolPalette* p = palette(k_palette_kind_template);
    const QPoint fraction = p->ButtonRect(group_fraction).center();
    QTest::mouseClick(p, Qt::LeftButton, {}, fraction);
    EXPECT_TRUE(p->PopupOpen());
    EXPECT_TRUE(p->Popup()->isVisible());
    EXPECT_EQ(p->CurrentButton(), group_fraction);
    // Sliding along the palette moves the grid to each button passed.
    QTest::mouseMove(p, p->ButtonRect(group_root).center());
    EXPECT_EQ(p->CurrentButton(), group_root);
    EXPECT_EQ(p->Popup()->SourceButton(), group_root);
    // A press on another group's button opens that group's grid: the click is not lost.
    QTest::mouseClick(p, Qt::LeftButton, {}, fraction);
    EXPECT_TRUE(p->PopupOpen());
    EXPECT_TRUE(p->Popup()->isVisible());
    EXPECT_EQ(p->Popup()->SourceButton(), group_fraction);
    // A press on the open group's button closes its grid.
    QTest::mousePress(p, Qt::LeftButton, {}, fraction);
    EXPECT_FALSE(p->PopupOpen());
    EXPECT_FALSE(p->Popup()->isVisible());
    QTest::mouseRelease(p, Qt::LeftButton, {}, fraction);

    // Held longer than half a second, the release closes it.
    QTest::mousePress(p, Qt::LeftButton, {}, fraction);
    EXPECT_TRUE(p->Popup()->isVisible());
    m_ui.advance(501);
    QTest::mouseRelease(p, Qt::LeftButton, {}, fraction);
    EXPECT_FALSE(p->Popup()->isVisible());

    // A press beside every button opens nothing yet; moving onto a button then opens its grid.
    const QPoint beside(p->width() - 2, 1);
    QTest::mousePress(p, Qt::LeftButton, {}, beside);
    EXPECT_TRUE(p->PopupOpen());
    EXPECT_FALSE(p->Popup()->isVisible());
    QTest::mouseRelease(p, Qt::LeftButton, {}, beside);
    QTest::mouseMove(p, p->ButtonRect(group_sum).center());
    EXPECT_TRUE(p->Popup()->isVisible());
    EXPECT_EQ(p->Popup()->SourceButton(), group_sum);
}

TEST_F(Palettes, AnOpenGridClosesOnEscapeOnAPressElsewhereAndForADialog) {
    CToolPalette* p = palette(k_palette_kind_template);
    const QPoint fraction = p->ButtonRect(group_fraction).center();
    QTest::mouseClick(p, Qt::LeftButton, {}, fraction);
    ASSERT_TRUE(p->Popup()->isVisible());
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_frame, Qt::Key_Escape);
    EXPECT_FALSE(p->PopupOpen());
    EXPECT_FALSE(p->Popup()->isVisible());

    QTest::mouseClick(p, Qt::LeftButton, {}, fraction);
    ASSERT_TRUE(p->Popup()->isVisible());
    QWidget* elsewhere = m_frame->StylePane();
    QTest::mousePress(elsewhere, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(elsewhere, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(p->Popup()->isVisible());

    QTest::mouseClick(p, Qt::LeftButton, {}, fraction);
    ASSERT_TRUE(p->Popup()->isVisible());
    QDialog dialog(m_frame);
    dialog.setModal(true);
    dialog.show();
    EXPECT_FALSE(p->Popup()->isVisible());
    dialog.hide();
    // The grid is a tool window of the frame, not a window over every other.
    EXPECT_FALSE(p->Popup()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Palettes, EachButtonSaysWhatItsGroupHolds) {
    for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
        CToolPalette* p = palette(kind);
        std::set<std::string> tips;
        for (int group = 0; group < k_palette_group_count; ++group) {
            const QRect r = p->ButtonRect(group);
            QHelpEvent help(QEvent::ToolTip, r.center(), p->mapToGlobal(r.center()));
            QApplication::sendEvent(p, &help);
            const std::string tip = QToolTip::text().toStdString();
            EXPECT_FALSE(tip.empty()) << kind << " " << group;
            EXPECT_TRUE(tips.insert(tip).second) << tip << " twice";
        }
        QToolTip::hideText();
    }
}

// Every cell of every grid, in the button's grid and torn off, names what it inserts in its tip; a
// cell a shortcut key inserts names that key too, as the shortcut tables give it, and a symbol cell
// names its symbol as the symbol table does. Blank cells have no tip.
TEST_F(Palettes, EveryCellSaysWhatItIsAndItsShortcut) {
    // The keys the tables give, written as the tip writes them, for the plain and shifted Ctrl keys.
    std::map<std::tuple<int, int, int>, std::string> ctrl_keys;
    for (const shortcut_row& row : shortcut_rows(shortcut_table::ctrl)) {
        if (!std::isalnum(row.key)) continue;
        const std::string key(1, static_cast<char>(row.key));
        for (const auto& [target, prefix] : {std::pair{row.plain, "Ctrl+"}, std::pair{row.shift, "Ctrl+Shift+"}}) {
            if (!target.valid()) continue;
            ctrl_keys.try_emplace({target.family == palette_family::templates ? 0 : 1, target.group, target.item},
                                  prefix + key);
        }
    }
    ASSERT_GT(ctrl_keys.size(), 10u);
    const auto tip_over = [](QWidget* grid, QPoint at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    int with_keys = 0;
    for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
        for (int group = 0; group < k_palette_group_count; ++group) {
            const palette_group* items = palette_group_at(family_of_kind(kind), group);
            ASSERT_NE(items, nullptr);
            CToolPopup* popup = open(kind, group);
            ASSERT_TRUE(popup->isVisible());
            m_bars->Detached().OpenFor(kind, group, QPoint(300, 300));
            CFloatDialogBar* torn = m_bars->Detached().Palette(qv::app::detached_palette_index(kind, group));
            ASSERT_NE(torn, nullptr);
            ASSERT_NE(torn->Grid(), nullptr);
            for (std::size_t k = 0; k < items->items.size(); ++k) {
                const int cell = static_cast<int>(k);
                SCOPED_TRACE(std::string(items->name) + " cell " + std::to_string(k));
                const palette_item& item = items->items[k];
                if (item.action == palette_action::empty) {
                    // A blank cell puts the tip away.
                    for (QWidget* grid : {static_cast<QWidget*>(popup), static_cast<QWidget*>(torn->Grid())}) {
                        tip_over(grid, (grid == popup ? popup->CellRect(cell) : torn->Grid()->CellRect(cell)).center());
                        EXPECT_TRUE(qv::test::wait_until([] { return !QToolTip::isVisible(); }));
                    }
                    continue;
                }
                const std::string tip = tip_over(popup, popup->CellRect(cell).center());
                EXPECT_EQ(tip_over(torn->Grid(), torn->Grid()->CellRect(cell).center()), tip);
                EXPECT_FALSE(tip.empty());
                if (item.action == palette_action::symbol) {
                    EXPECT_EQ(tip.rfind(ceqn_symbol_at(item.code)->name, 0), 0u) << tip;
                }
                const auto key = ctrl_keys.find({kind, group, cell});
                if (key != ctrl_keys.end()) {
                    ++with_keys;
                    EXPECT_NE(tip.find("(" + key->second + ")"), std::string::npos) << tip;
                }
            }
            torn->hide();
            palette(kind)->ClosePopup();
        }
    }
    EXPECT_EQ(with_keys, static_cast<int>(ctrl_keys.size()));
    QToolTip::hideText();
}

// The keyboard road opens button k at x = s 33 (k + 0.5), y = 24, whatever the scale, on a palette
// whose buttons stand in one row.
TEST_F(Palettes, TheKeyRoadOpensEachButtonsGrid) {
    for (int scale : {100, 200}) {
        m_bars->SetScale(scale);
        QApplication::processEvents();
        for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
            CToolPalette* p = palette(kind);
            p->resize(p->sizeHint());
            for (int k = 0; k < k_palette_group_count; ++k) {
                const QPoint at(static_cast<int>(scale / 100.0 * 33 * (k + 0.5)), 24);
                EXPECT_TRUE(p->SwitchPopupAt(at)) << scale << " " << k;
                EXPECT_EQ(p->Popup()->SourceButton(), k);
                EXPECT_FALSE(p->SwitchPopupAt(at));
            }
            p->ClosePopup();
        }
    }
}

TEST_F(Palettes, ARightClickClosesTheGridsInsertsNothingAndTearsTheButtonOff) {
    CToolPalette* p = palette(k_palette_kind_template);
    open(k_palette_kind_template, group_box);
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(1, 1));
    const std::string before = content_of(*m_doc);
    QTest::mouseClick(p, Qt::RightButton, {}, p->ButtonRect(group_root).center());
    EXPECT_FALSE(p->Popup()->isVisible());
    EXPECT_EQ(content_of(*m_doc), before);
    EXPECT_NE(m_bars->Detached().Palette(qv::app::detached_palette_index(k_palette_kind_template, group_root)),
              nullptr);
    // Pressed on one button and released on another, the right button tears nothing off.
    QTest::mousePress(p, Qt::RightButton, {}, p->ButtonRect(group_box).center());
    QTest::mouseRelease(p, Qt::RightButton, {}, p->ButtonRect(group_sum).center());
    EXPECT_EQ(m_bars->Detached().MadeCount(), 1);
}

TEST_F(Palettes, PressingOnePaletteClosesTheOthersGrid) {
    open(k_palette_kind_template, group_fence);
    EXPECT_TRUE(palette(k_palette_kind_template)->Popup()->isVisible());
    open(k_palette_kind_symbol, group_arrow);
    EXPECT_FALSE(palette(k_palette_kind_template)->Popup()->isVisible());
    EXPECT_TRUE(palette(k_palette_kind_symbol)->Popup()->isVisible());
}

TEST_F(Palettes, AltAddsTheCellToTheStripAndInsertsNothing) {
    const std::string before = content_of(*m_doc);
    CToolPopup* popup = open(k_palette_kind_symbol, group_arrow);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::AltModifier, popup->CellRect(5).center());
    popup = open(k_palette_kind_template, group_root);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::AltModifier, popup->CellRect(1).center());
    // The same cell again is not added twice.
    popup = open(k_palette_kind_symbol, group_arrow);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::AltModifier, popup->CellRect(5).center());
    EXPECT_EQ(content_of(*m_doc), before);
    const std::vector<palette_item_record> want{{1, group_arrow, 5}, {0, group_root, 1}};
    EXPECT_EQ(m_bars->user_items()->Items(), want);
}

TEST_F(Palettes, MovingWithTheCellHeldDragsTheItemRecordInsteadOfInserting) {
    std::vector<QByteArray> dragged;
    const drag_runner previous = set_drag_runner([&](QWidget*, QMimeData* data) {
        dragged.push_back(data->data(k_palette_item_mime));
        return Qt::CopyAction;
    });
    const std::string before = content_of(*m_doc);
    CToolPopup* popup = open(k_palette_kind_template, group_matrix);
    QTest::mouseRelease(palette(k_palette_kind_template), Qt::LeftButton, {}, QPoint(1, 1));
    const QPoint at = popup->CellRect(4).center();
    QTest::mousePress(popup, Qt::LeftButton, {}, at);
    QTest::mouseMove(popup, at + QPoint(1, 0));
    set_drag_runner(previous);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], QByteArray("\x00\x00\x00\x00\x0d\x00\x00\x00\x04\x00\x00\x00", 12));
    EXPECT_EQ(content_of(*m_doc), before);
}

// At every scale, every group's grid has its cells of trunc(30 s) pixels in its columns and rows,
// in a popup of trunc(W s) + 5 by trunc(H s) + 4 pixels.
TEST_F(Palettes, GridsKeepTheirCellsAtEveryScale) {
    for (int scale : k_palette_scales) {
        m_bars->SetScale(scale);
        EXPECT_EQ(stored_int(qv::platform::k_section_settings, "PaletteIconList"), scale);
        for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
            for (int group = 0; group < k_palette_group_count; ++group) {
                SCOPED_TRACE("scale " + std::to_string(scale) + " kind " + std::to_string(kind) + " group " +
                             std::to_string(group));
                CToolPopup* popup = open(kind, group);
                QTest::mouseRelease(palette(kind), Qt::LeftButton, {}, QPoint(1, 1));
                const QSize picture = grid_picture_size(kind, group);
                const cell_grid grid = popup->Grid();
                EXPECT_EQ(grid.pitch, 30 * scale / 100);
                EXPECT_EQ(grid.columns, palette_layout(kind, group).columns);
                EXPECT_EQ(grid.rows, palette_layout(kind, group).rows);
                EXPECT_EQ(popup->size(), QSize(picture.width() * scale / 100 + 5, picture.height() * scale / 100 + 4));
                ASSERT_NE(popup->Picture(), nullptr);
                EXPECT_EQ(popup->Picture()->Picture().size(),
                          QSize(picture.width() * scale / 100, picture.height() * scale / 100));
                palette(kind)->ClosePopup();
            }
        }
    }
}

TEST_F(Palettes, AtScale150TheUpperGreekGridIs4By7At45Pixels) {
    m_bars->SetScale(150);
    CToolPopup* popup = open(k_palette_kind_symbol, group_ugreek);
    const cell_grid grid = popup->Grid();
    EXPECT_EQ(grid.pitch, 45);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.rows, 7);
    EXPECT_EQ(popup->size(), QSize(184 + 5, 319 + 4));
    EXPECT_EQ(popup->CellAt(QPoint(3 * 45 + 44, 6 * 45 + 44)), 27);
    EXPECT_EQ(popup->CellAt(QPoint(4 * 45 + 1, 10)), -1);
    EXPECT_EQ(popup->CellRect(5), QRect(QPoint(4 + 45, 4 + 45), QPoint(4 + 90 - 1, 3 + 90 - 1)));
}

TEST_F(Palettes, TheBarsFollowTheScale) {
    for (int scale : k_palette_scales) {
        m_bars->SetScale(scale);
        QApplication::processEvents();
        CToolPalette* p = palette(k_palette_kind_template);
        const int side = round_to_int(32 * scale / 100.0) + 1;
        EXPECT_EQ(p->ButtonRect(0).size(), QSize(side, side));
        EXPECT_EQ(p->ButtonRect(1).left() - p->ButtonRect(0).left(), round_to_int(33 * scale / 100.0));
        // A row of buttons for every row the bar's width makes them take.
        std::set<int> rows;
        for (int k = 0; k < k_palette_group_count; ++k) rows.insert(p->ButtonRect(k).top());
        EXPECT_EQ(m_bars->TemplateBar()->height(), round_to_int(44 * scale / 100.0) * static_cast<int>(rows.size()));
        EXPECT_EQ(m_bars->UserItemBar()->height(), round_to_int(60 * scale / 100.0));
        EXPECT_EQ(p->ButtonPicture(0).GetWidth(), round_to_int(32 * scale / 100.0));
    }
    // A stored scale that is not offered is taken as 100.
    m_bars->SetScale(120);
    EXPECT_EQ(m_bars->Scale(), 100);
}

// A bar narrower than its buttons wraps them onto further rows: at 200 % in a window 800 pixels wide
// every group's button is on the screen (none cut off at the window's edge), no two overlap, each
// opens its own group, and the bar is as high as its rows. Back at 100 % the buttons stand in one row.
TEST_F(Palettes, AtEveryScaleEveryGroupsButtonIsInsideTheWindow) {
    m_frame->resize(800, m_frame->height());
    for (int scale : {100, 150, 200}) {
        m_bars->SetScale(scale);
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
        for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " kind " + std::to_string(kind));
            CToolPalette* p = palette(kind);
            QWidget* bar = kind == k_palette_kind_template ? static_cast<QWidget*>(m_bars->TemplateBar())
                                                           : static_cast<QWidget*>(m_bars->SymbolBar());
            std::set<int> tops;
            std::vector<QRect> seen;
            for (int group = 0; group < k_palette_group_count; ++group) {
                const QRect r = p->ButtonRect(group);
                const QRect in_frame(p->mapTo(m_frame, r.topLeft()), r.size());
                EXPECT_TRUE(m_frame->rect().contains(in_frame)) << group;
                EXPECT_TRUE(p->rect().contains(r)) << group;
                for (const QRect& other : seen) EXPECT_FALSE(other.intersects(r)) << group;
                seen.push_back(r);
                tops.insert(r.top());
                EXPECT_TRUE(p->SwitchPopupAt(r.center())) << group;
                EXPECT_EQ(p->Popup()->SourceButton(), group);
            }
            p->ClosePopup();
            const int row = round_to_int(44 * scale / 100.0);
            EXPECT_EQ(bar->height(), row * static_cast<int>(tops.size()));
            if (scale == 100) {
                EXPECT_EQ(tops.size(), 1u);
            }
            if (scale == 200) {
                EXPECT_GT(tops.size(), 1u);
            }
        }
    }
    m_bars->SetScale(100);
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    EXPECT_EQ(m_bars->TemplateBar()->height(), 44);
}

// A grid taller than the room below its button opens above it, or, where neither side has room,
// wholly on the screen over the button: every cell is in reach, and the release of the click that
// opened it, over its own button, chooses no cell.
TEST_F(Palettes, ATallGridStaysOnTheScreenAndTheOpeningClickChoosesNothing) {
    m_bars->SetScale(200);
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    CToolPalette* p = palette(k_palette_kind_symbol);
    const std::string before = content_of(*m_doc);
    const QPoint button = p->ButtonRect(group_arrow).center();
    QTest::mouseClick(p, Qt::LeftButton, {}, button);
    CToolPopup* popup = p->Popup();
    ASSERT_TRUE(popup->isVisible());
    const QRect room = popup->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(popup->geometry())) << popup->geometry().y() << " " << popup->height();
    EXPECT_EQ(content_of(*m_doc), before);
    p->ClosePopup();
}

TEST_F(Palettes, EveryButtonAndCellThatInsertsSomethingHasAPicture) {
    palette_pictures& pictures = palette_pictures::shared();
    for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
        for (int group = 0; group < k_palette_group_count; ++group) {
            const palette_group* items = palette_group_at(family_of_kind(kind), group);
            const QImage& button = pictures.button(kind, group, 100);
            EXPECT_EQ(button.size(), QSize(32, 32));
            for (std::size_t k = 0; k < items->items.size(); ++k) {
                SCOPED_TRACE(std::string(items->name) + " " + std::to_string(k));
                bool inserts = false;
                expected_content(kind, group, static_cast<int>(k), inserts);
                const QImage cell = pictures.cell(kind, group, static_cast<int>(k), cell_picture_side(30));
                if (!inserts && items->items[k].action == palette_action::empty) {
                    EXPECT_TRUE(cell.isNull());
                    continue;
                }
                if (!inserts) continue;
                ASSERT_FALSE(cell.isNull());
                EXPECT_LE(cell.width(), cell_picture_side(30));
                EXPECT_LE(cell.height(), cell_picture_side(30));
                // Never the transparent colour: the pictures stay opaque.
                bool magenta = false;
                for (int y = 0; y < cell.height(); ++y)
                    for (int x = 0; x < cell.width(); ++x) magenta |= (cell.pixel(x, y) & 0xffffff) == 0xff00ff;
                EXPECT_FALSE(magenta);
            }
        }
    }
}

// ------------------------------------------------------------------------------- user-item strip

TEST(UserItemFile, TextIsThreeLinesPerItemThenTheEndMark) {
    EXPECT_EQ(user_item_text({{0, 3, 7}, {1, 17, 27}}), "0\r\n3\r\n7\r\n1\r\n17\r\n27\r\n123");
    EXPECT_EQ(user_item_text({}), "123");
}

TEST(UserItemFile, ReadingTakesTriplesToTheEnd) {
    struct row {
        const char* text;
        std::vector<palette_item_record> items;
    };
    const row rows[] = {
        {"0\r\n3\r\n7\r\n1\r\n17\r\n27\r\n123", {{0, 3, 7}, {1, 17, 27}}},
        {"0\r\n3\r\n7\r\n1\r\n17\r\n27\r\n", {{0, 3, 7}, {1, 17, 27}}},  // no end mark
        {"0\n3\n7", {{0, 3, 7}}},                                        // bare line ends
        {"x\r\n3\r\n7y\r\n", {{0, 3, 7}}},                               // not numbers: 0 and the digits
        {"0\r\n3\r\n7\r\n0\r\n3\r\n7\r\n123", {{0, 3, 7}}},              // equal items once
        {"123\r\n1\r\n2\r\n1\r\n2\r\n3\r\n123", {{1, 2, 3}}},            // a triple of the end mark skipped
        {"1\r\n2", {}},                                                  // a broken triple
        {"", {}},
    };
    for (const row& r : rows) EXPECT_EQ(parse_user_items(r.text), r.items) << r.text;
}

class UserItems : public Palettes {
protected:
    CUserItemPalette* strip() const { return m_bars->user_items(); }

    // A drag over the strip and its drop, with the drag's own data.
    bool drop(const QMimeData& data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(strip(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(strip(), &dropped);
        return dropped.isAccepted();
    }
    static std::unique_ptr<QMimeData> item_data(palette_item_record r) {
        auto data = std::make_unique<QMimeData>();
        data->setData(k_palette_item_mime, encode_palette_item(r));
        return data;
    }
};

TEST_F(UserItems, ADropAddsTheDraggedItemNotWhatTheClipboardHolds) {
    // Something else on the clipboard, in the very format of palette items.
    auto stale = item_data({1, group_mathbb, 3});
    QGuiApplication::clipboard()->setMimeData(stale.release());
    auto dragged = item_data({0, group_integral, 9});
    ASSERT_TRUE(drop(*dragged, strip()->Slot(0).center()));
    EXPECT_EQ(strip()->Items(), (std::vector<palette_item_record>{{0, group_integral, 9}}));

    // Files and foreign data are refused.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.qvf")});
    files.setData(k_palette_item_mime, encode_palette_item({1, 1, 1}));
    EXPECT_FALSE(drop(files, strip()->Slot(0).center()));
    QMimeData text;
    text.setText("x");
    EXPECT_FALSE(drop(text, strip()->Slot(0).center()));
    QMimeData short_record;
    short_record.setData(k_palette_item_mime, QByteArray(8, '\0'));
    EXPECT_FALSE(drop(short_record, strip()->Slot(0).center()));
    EXPECT_EQ(strip()->Items().size(), 1u);
    QGuiApplication::clipboard()->clear();
}

TEST_F(UserItems, ADropGoesBeforeTheItemUnderThePointAndMovesWithinTheStrip) {
    for (int cell : {0, 1, 2}) strip()->AddItem(1, group_pm, cell);
    auto dragged = item_data({0, group_fence, 4});
    ASSERT_TRUE(drop(*dragged, strip()->Slot(1).center()));
    EXPECT_EQ(strip()->Items(), (std::vector<palette_item_record>{
                                    {1, group_pm, 0}, {0, group_fence, 4}, {1, group_pm, 1}, {1, group_pm, 2}}));
    EXPECT_EQ(strip()->Mark(), -1);

    // Dragging an item of the strip onto the place of another moves it just before that one.
    const drag_runner previous = set_drag_runner([&](QWidget*, QMimeData* data) {
        drop(*data, strip()->Slot(3).center());
        return Qt::MoveAction;
    });
    const QPoint first = strip()->Slot(0).center();
    QTest::mousePress(strip(), Qt::LeftButton, {}, first);
    QTest::mouseMove(strip(), first + QPoint(1, 0));
    QTest::mouseRelease(strip(), Qt::LeftButton, {}, first + QPoint(1, 0));
    set_drag_runner(previous);
    EXPECT_EQ(strip()->Items(), (std::vector<palette_item_record>{
                                    {0, group_fence, 4}, {1, group_pm, 1}, {1, group_pm, 0}, {1, group_pm, 2}}));
}

TEST_F(UserItems, AClickInsertsTheItemAndAltClickDeletesIt) {
    strip()->AddItem(1, group_lgreek, 0);
    strip()->AddItem(0, group_fraction, 0);
    const QPoint second = strip()->Slot(1).center();
    QTest::mouseClick(strip(), Qt::LeftButton, {}, second);
    bool inserts = false;
    EXPECT_EQ(content_of(*m_doc), expected_content(0, group_fraction, 0, inserts));
    EXPECT_TRUE(inserts);

    // Asked first (the "Check" setting's default); Cancel keeps the item, OK deletes it.
    m_ui.push_answer(qv::platform::message_answer::cancel);
    QTest::mouseMove(strip(), second);
    QTest::mouseClick(strip(), Qt::LeftButton, Qt::AltModifier, second);
    EXPECT_EQ(strip()->Items().size(), 2u);
    m_ui.push_answer(qv::platform::message_answer::ok);
    QTest::mouseClick(strip(), Qt::LeftButton, Qt::AltModifier, second);
    EXPECT_EQ(strip()->Items(), (std::vector<palette_item_record>{{1, group_lgreek, 0}}));
}

// A cell of a grid and an item of the strip reach the equation past its view; the window learns of
// the edit as of any other: its title marked changed, Undo offered, the size bar measuring the
// equation (all stayed as before the insertion).
TEST_F(UserItems, ACellOrAnItemPutInIsShownInTheTitleUndoAndTheSizeBar) {
    strip()->AddItem(0, group_fraction, 0);
    struct way {
        const char* name;
        std::function<void()> put_in;
    };
    const way ways[] = {
        {"grid",
         [this] {
             CToolPopup* popup = open(k_palette_kind_template, group_fraction);
             QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->CellRect(0).center());
         }},
        {"strip", [this] { QTest::mouseClick(strip(), Qt::LeftButton, {}, strip()->Slot(0).center()); }},
    };
    QAction* undo = m_frame->CommandAction(qv::app::cmd::undo);
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        // A new window: nothing to undo yet.
        m_frame->findChild<QAction*>("NewFile")->trigger();
        QApplication::processEvents();
        qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
        ASSERT_NE(doc, m_doc);
        CChildFrame* window = m_app->FrameOf(doc);
        ASSERT_FALSE(window->isWindowModified());
        ASSERT_FALSE(undo->isEnabled());
        const QString width = m_frame->SizeBar()->Field(0)->text();
        w.put_in();
        QApplication::processEvents();
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_NE(m_frame->SizeBar()->Field(0)->text(), width);
    }
}

TEST_F(UserItems, At548PixelsTheStripHas17Places) {
    strip()->resize(548, strip()->height());
    const int bar = strip()->ScrollBar()->height();
    strip()->resize(548, 40 + bar);
    ASSERT_EQ(strip()->PlaceArea().width(), 548);
    EXPECT_EQ(strip()->VisibleCount(), 17);
    EXPECT_EQ(strip()->Slot(0), QRect(0, (40 - 29) / 2, 31, 30));
    EXPECT_EQ(strip()->Slot(16).left(), 16 * 32);
    // Standing, it has none.
    strip()->resize(40, 400);
    EXPECT_EQ(strip()->VisibleCount(), 0);
}

TEST_F(UserItems, TheListIsWrittenWhenTheFrameGoesAndReadAtTheNextStart) {
    strip()->AddItem(1, group_arrow, 5);
    strip()->AddItem(0, group_root, 1);
    const std::filesystem::path file = strip()->ItemFile();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(close_frame(*m_app));
    m_apps.clear();
    EXPECT_EQ(read_file(file), "1\r\n2\r\n5\r\n0\r\n5\r\n1\r\n123");

    CQuorvelixApp& again = start({});
    CUserItemPalette* loaded = again.MainFrame()->Palettes()->user_items();
    EXPECT_EQ(loaded->Items(), (std::vector<palette_item_record>{{1, group_arrow, 5}, {0, group_root, 1}}));
}

TEST_F(UserItems, AListOfManyItemsIsReadWhole) {
    // Distinct items (a repeated one is kept once), enough for a file of several kilobytes.
    std::vector<palette_item_record> items;
    for (int button = 0; button < 30; ++button) {
        for (int cell = 0; cell < 40; ++cell) items.push_back({button % 2, button, cell});
    }
    const std::string text = user_item_text(items);
    ASSERT_GT(text.size(), 8192u);
    strip()->SetFolder(m_folder);
    {
        std::ofstream out(strip()->ItemFile(), std::ios::binary);
        out << text;
    }
    strip()->LoadItemList();
    EXPECT_EQ(strip()->Items(), items);
}

TEST_F(UserItems, AFailedWriteLeavesTheOldFileAndSaysSo) {
    strip()->SetFolder(m_folder / "missing" / "folder");
    strip()->AddItem(1, 0, 0);
    const qv::platform::file_write_result saved = strip()->SaveItemList();
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message.find("UserItemList.qvd"), std::string::npos) << saved.message;
}

}  // namespace
