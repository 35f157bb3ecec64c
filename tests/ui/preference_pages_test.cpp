// The shape, spacing-length and TeX spacing rule pages of the Equation Preferences as a person uses
// them: what a page shows of the settings comes back unchanged, each field lands in its own setting,
// the fields hold typed text to their rules, and the pages as they look at 100 % and 200 %.
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "app/prefs/shape_choices.h"
#include "ui/bars/nudge_bar.h"
#include "ui/dialogs/prefs/bounding_page.h"
#include "ui/dialogs/prefs/length_row.h"
#include "ui/dialogs/prefs/shape_page.h"
#include "ui/dialogs/prefs/size_page.h"
#include "ui/dialogs/prefs/spacing_pages.h"
#include "ui/dialogs/prefs/spacing_pictures.h"
#include "ui/dialogs/prefs/tex_spacing_page.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::arrowhead_value;
using qv::app::row_rule;
using qv::app::row_units;
using qv::app::style_sheet_settings;

class PreferencePages : public qv::test::ui_test {};

std::vector<std::unique_ptr<CSpacingLengthPage>> all_length_pages() {
    std::vector<std::unique_ptr<CSpacingLengthPage>> pages;
    for (int tab = 0; tab < qv::app::k_spacing_length_page_count; ++tab)
        pages.push_back(std::make_unique<CSpacingLengthPage>(tab));
    return pages;
}

// Settings in which every length, space code, shape, arrowhead and gap differs from the built-in
// ones, each within what its field accepts.
style_sheet_settings unusual_settings() {
    ceqn equation;
    style_sheet_settings s;
    qv::app::capture_style_sheet_settings(equation, s);
    for (const auto& page : qv::app::spacing_length_pages()) {
        for (const auto& row : page.rows) {
            const int i = row.spacing;
            if (row.units != row_units::all) {
                s.spacings[i] = cunit(cunit::unit_percent, row.rule == row_rule::clamp ? row.clamp_low + 3.5f : 7.25f);
            } else {
                // Every unit in turn; numbers with up to three decimals.
                s.spacings[i] = cunit(1 + i % 6, 1.0f + static_cast<float>(i % 7) * 0.125f);
            }
        }
    }
    s.space_bar_code = 8;
    s.shift_space_code = 22;
    s.sum_shape = 4;
    s.integral_shape = 3;
    qv::app::build_arrowheads({{70, 90, 45, 10, 30}}, s.left_arrowhead, s.right_arrowhead);
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) s.gap[r][c] = (r * 7 + c * 3) % 30;
    s.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] = 0x1 | 0x4;
    return s;
}

void expect_same(const style_sheet_settings& a, const style_sheet_settings& b) {
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(a.spacings[i].unit, b.spacings[i].unit) << "spacing " << i;
        EXPECT_FLOAT_EQ(a.spacings[i].value, b.spacings[i].value) << "spacing " << i;
    }
    EXPECT_EQ(a.space_bar_code, b.space_bar_code);
    EXPECT_EQ(a.shift_space_code, b.shift_space_code);
    EXPECT_EQ(a.sum_shape, b.sum_shape);
    EXPECT_EQ(a.integral_shape, b.integral_shape);
    EXPECT_TRUE(a.left_arrowhead.same_as(b.left_arrowhead));
    EXPECT_TRUE(a.right_arrowhead.same_as(b.right_arrowhead));
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) EXPECT_EQ(a.gap[r][c], b.gap[r][c]) << r << "," << c;
}

TEST_F(PreferencePages, WhatThePagesShowIsCollectedUnchanged) {
    const style_sheet_settings shown = unusual_settings();
    auto pages = all_length_pages();
    CDefineShapePage shape;
    CPageTeXRule rule;
    for (auto& page : pages) page->load(shown);
    shape.load(shown);
    rule.load(shown);
    EXPECT_TRUE(m_ui.messages().empty()) << "every value is in its range";
    // Collected into settings that differ everywhere, so that a field left out shows.
    ceqn other;
    style_sheet_settings collected;
    qv::app::capture_style_sheet_settings(other, collected);
    for (int i = 0; i < ceqn_spacing_count; ++i) collected.spacings[i] = shown.spacings[i];
    const style_sheet_settings untouched = collected;
    for (int i = 0; i < ceqn_spacing_count; ++i) collected.spacings[i] = cunit(cunit::unit_inch, -99.0f);
    for (auto& page : pages) page->collect(collected);
    shape.collect(collected);
    rule.collect(collected);
    // Lengths on no page of these keep what the settings held.
    for (int i : {38, 52, 53, 54, 123, 133, 134, 57, 58, 59, 60, 112, 117, 121, 122, 130}) {
        EXPECT_EQ(collected.spacings[i].value, -99.0f) << "spacing " << i << " is on no length page";
        collected.spacings[i] = untouched.spacings[i];
    }
    expect_same(collected, shown);
}

// Rows the page lists in another order than their lengths, from the pages as a person reads them.
TEST_F(PreferencePages, EachFieldLandsInTheLengthItsCaptionNames) {
    struct landing {
        int tab;
        int row;  // top to bottom
        const char* caption;
        int spacing;
    };
    const landing cases[] = {
        {0, 2, "Line height adjustment", 61},
        {0, 7, "Bold line thickness adjustment", 99},
        {1, 5, "Minimum gap to bar", 95},
        {1, 8, "Angle division height", 127},
        {3, 4, "Subspcript Before gap", 62},
        {4, 4, "Sub-Superscript gap", 118},
        {5, 2, "Script horizontal gap", 25},
        {5, 3, "Script vertical gap", 24},
        {5, 4, "Script gap raising ratio", 120},
        {6, 2, "Sub-box line thickness", 94},
        {7, 4, "Integral vertical shift", 129},
        {7, 5, "Integral subbox shift", 113},
        {8, 1, "Min. Line gap", 93},
        {9, 8, "Long arrow length", 64},
        {10, 7, "Minimum gap above", 36},
        {11, 5, "Corner Width", 137},
        {11, 8, "Circle line thickness", 135},
        {12, 1, "Bottom Overhang", 131},
        {13, 2, "Prime height", 39},
        {13, 9, "Upper accent gap", 109},
        {14, 4, "Line btwn Boxes Overhang", 128},
        {14, 5, "Baseline displacement", 98},
        {15, 2, "Variable Integrals", 69},
    };
    auto pages = all_length_pages();
    for (const landing& c : cases) {
        SCOPED_TRACE(c.caption);
        CSpacingLengthPage& page = *pages[static_cast<std::size_t>(c.tab)];
        ASSERT_LT(c.row, page.RowCount());
        EXPECT_STREQ(ceqn_spacing_label(page.Page().rows[static_cast<std::size_t>(c.row)].spacing), c.caption);
        EXPECT_EQ(page.Page().rows[static_cast<std::size_t>(c.row)].spacing, c.spacing);
    }
    // Every row of every page: a typed number in a chosen unit reaches its own length and no other.
    const style_sheet_settings start = unusual_settings();
    for (auto& page : pages) {
        page->load(start);
        for (int r = 0; r < page->RowCount(); ++r) {
            CLengthRow* field = page->Field(r);
            const bool percent = field->Units()->count() == 1;
            if (!percent) {
                field->Units()->setCurrentIndex(1);  // "pt", chosen as a person does
                Q_EMIT field->Units()->activated(1);
            }
            field->Edit()->selectAll();
            QTest::keyClicks(field->Edit(), "3");
            style_sheet_settings collected = start;
            page->collect(collected);
            const int target = page->Page().rows[static_cast<std::size_t>(r)].spacing;
            for (int i = 0; i < ceqn_spacing_count; ++i) {
                if (i == target) {
                    EXPECT_EQ(collected.spacings[i].unit, percent ? cunit::unit_percent : cunit::unit_point)
                        << page->Page().heading << " row " << r;
                    const auto& spec = page->Page().rows[static_cast<std::size_t>(r)];
                    const float expected = spec.rule == row_rule::clamp && 3 < spec.clamp_low ? spec.clamp_low : 3.0f;
                    EXPECT_EQ(collected.spacings[i].value, expected) << page->Page().heading << " row " << r;
                } else {
                    EXPECT_EQ(collected.spacings[i].value, start.spacings[i].value)
                        << page->Page().heading << " row " << r << " changed spacing " << i;
                }
            }
            page->load(start);
        }
    }
}

TEST_F(PreferencePages, FieldsHoldTypedTextToTheirRules) {
    auto pages = all_length_pages();
    style_sheet_settings s = unusual_settings();
    s.spacings[1] = cunit(cunit::unit_percent, 10.0f);  // "Horizontal gap", percent
    s.spacings[2] = cunit(cunit::unit_point, 12.0f);    // "Line horizontal gap", points
    for (auto& page : pages) page->load(s);
    CSpacingLengthPage& fence = *pages[0];
    CLengthRow* gap = fence.Field(1);
    gap->Edit()->selectAll();
    QTest::keyClicks(gap->Edit(), "-600");
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].request.text, "Please enter a value between 0~999");
    EXPECT_EQ(gap->Edit()->text(), "100");
    gap->Edit()->selectAll();
    QTest::keyClicks(gap->Edit(), "-20");
    EXPECT_EQ(gap->Edit()->text(), "-20") << "within the percent range";
    EXPECT_EQ(m_ui.messages().size(), 1u);
    // Letters are refused; "p" writes picas.
    gap->Edit()->clear();
    QTest::keyClicks(gap->Edit(), "1a2");
    EXPECT_EQ(gap->Edit()->text(), "12");
    // The overhang takes any number.
    fence.Field(0)->Edit()->selectAll();
    QTest::keyClicks(fence.Field(0)->Edit(), "-900");
    EXPECT_EQ(fence.Field(0)->Edit()->text(), "-900");
    EXPECT_EQ(m_ui.messages().size(), 1u);
    // Clamps replace silently.
    CLengthRow* ascent = pages[14]->Field(6);  // "Min. Ascent reserve"
    ascent->Edit()->selectAll();
    QTest::keyClicks(ascent->Edit(), "150");
    EXPECT_EQ(ascent->Edit()->text(), "100");
    CLengthRow* circle = pages[7]->Field(6);  // "Integral circle size"
    circle->Edit()->setText("40");            // pasted: typed, its first digit would be clamped at once
    EXPECT_EQ(circle->Edit()->text(), "50");
    EXPECT_EQ(m_ui.messages().size(), 1u);
    // A unit change writes the number in the new unit, from the unit the text was in.
    CLengthRow* line = fence.Field(3);
    ASSERT_EQ(line->Edit()->text(), "12");
    const struct {
        int unit_entry;
        const char* text;
    } steps[] = {{3, "4.2333269"}, {1, "12"}, {5, "1p0"}, {1, "12"}};
    for (const auto& step : steps) {
        line->Units()->setCurrentIndex(step.unit_entry);
        Q_EMIT line->Units()->activated(step.unit_entry);
        EXPECT_EQ(line->Edit()->text().toStdString(), step.text);
        EXPECT_EQ(line->TextUnit(), step.unit_entry + 1);
    }
}

TEST_F(PreferencePages, FocusOnARowShowsItsPicture) {
    CSpacingLengthPage page(1);
    page.load(unusual_settings());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, qv::test::k_wait_limit_ms));
    EXPECT_EQ(page.CurrentPicture(), 0);
    page.activateWindow();
    // A control takes the keys only in the active window, which the platform makes active when
    // it gets to it.
    ASSERT_TRUE(qv::test::wait_until([&] { return page.isActiveWindow(); }));
    page.Field(4)->Units()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(page.CurrentPicture(), 4);
    page.Field(2)->Edit()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(page.CurrentPicture(), 2);
}

// Dark pixels inside a rectangle of a picture.
int ink_in(const QImage& picture, const QRect& area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom() && y < picture.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < picture.width(); ++x) ink += qGray(picture.pixel(x, y)) < 96;
    return ink;
}

// Pixels of the pictures' marking red.
int marked_in(const QImage& picture) {
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            marked += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return marked;
}

// A field that takes the focus shows its own picture: the equation with the part the field measures
// marked, and the field's caption. The size page shows none before a field has the focus; the
// export page starts with the left margin's, and its baseline list shows the chosen line's.
TEST_F(PreferencePages, TheSizeAndExportFieldsShowWhatTheyMeasure) {
    const style_sheet_settings s = unusual_settings();
    CDefineSizePage size;
    size.load(s);
    CPageBounding bounding;
    bounding.load(s);
    EXPECT_EQ(size.FocusedRow(), -1);
    EXPECT_TRUE(size.Picture()->Source().empty());
    EXPECT_EQ(size.Picture()->Caption(), "");
    EXPECT_EQ(bounding.Picture()->Caption(), "Left Margin");
    for (QWidget* page : {static_cast<QWidget*>(&size), static_cast<QWidget*>(&bounding)}) {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page, qv::test::k_wait_limit_ms));
    }

    const auto focus = [](QWidget* page, QWidget* control) {
        page->activateWindow();
        EXPECT_TRUE(qv::test::wait_until([&] { return page->isActiveWindow(); }));
        control->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    };
    const auto expect_marked_picture = [](const CPictureFrame* frame, const char* caption) {
        EXPECT_EQ(frame->Caption(), caption);
        const QImage shown = const_cast<CPictureFrame*>(frame)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(ink_in(shown, shown.rect().adjusted(2, 2, -2, -2)), 60) << caption;
        EXPECT_GT(marked_in(shown), 4) << caption << ": the measured part is marked (a third-level script is small)";
    };
    const char* size_captions[] = {
        "Full size",       "Subscript size",   "Sub-subscript size",  "Symbol size",
        "Sub-symbol size", "Subsub-Subscript", "User 1 size",         "User 2 size",
        "User 3 size",     "Integral Symbol",  "Integral Sub-Symbol",
    };
    ASSERT_TRUE(size.SeparateIntegralSizes()->isChecked()) << "the integral rows take the focus";
    for (int r = 0; r < CDefineSizePage::k_row_count; ++r) {
        SCOPED_TRACE(size_captions[r]);
        focus(&size, r % 2 == 0 ? static_cast<QWidget*>(size.Row(r)->Edit()) : size.Row(r)->Units());
        EXPECT_EQ(size.FocusedRow(), r);
        expect_marked_picture(size.Picture(), size_captions[r]);
    }

    const char* row_captions[] = {
        "Left Margin",         "Right Margin",         "Top Margin",           "Bottom Margin",
        "Max. Equation Width", "Overpint Black Limit", "Fake Bold face Shift", "Shift the EPS Baseline",
    };
    for (int r = 0; r < static_cast<int>(CPageBounding::k_row_spacings.size()); ++r) {
        SCOPED_TRACE(row_captions[r]);
        focus(&bounding, bounding.Row(r)->Edit());
        if (r == 5) {
            // Black against lighter ink: nothing red.
            EXPECT_EQ(bounding.Picture()->Caption(), row_captions[r]);
            continue;
        }
        // The width's arrow spans the equation: its picture has no marked part either.
        if (r == 4) {
            EXPECT_EQ(bounding.Picture()->Caption(), row_captions[r]);
            continue;
        }
        expect_marked_picture(bounding.Picture(), row_captions[r]);
    }
    // The baseline list shows the chosen line's picture when it takes the focus and at each choice.
    style_sheet_settings centre = s;
    centre.spacings[CPageBounding::k_baseline_spacing] = cunit(cunit::unit_percent, 2.0f);
    bounding.load(centre);
    focus(&bounding, bounding.Baseline());
    expect_marked_picture(bounding.Picture(), "Center line's baseline");
    const char* choices[] = {"First line's baseline", "Center line's baseline", "Last line's baseline",
                             "Bottom of equation",    "Top of equation",        "Baseline Displacement value"};
    for (int c = 0; c < 6; ++c) {
        bounding.Baseline()->setCurrentIndex(c);
        Q_EMIT bounding.Baseline()->activated(c);
        expect_marked_picture(bounding.Picture(), choices[c]);
    }
    style_sheet_settings collected = s;
    bounding.collect(collected);
    EXPECT_EQ(collected.spacings[CPageBounding::k_baseline_spacing].value, 6.0f);
}

// The percent-only rows of the spacing pages: most show a length kept in another unit with no unit
// selected, a few always under "%"; each is collected as a percentage.
TEST_F(PreferencePages, PercentOnlyRowsShowTheStoredUnitAsTheirTableSays) {
    style_sheet_settings s = unusual_settings();
    s.spacings[98] = cunit(cunit::unit_point, 7.0f);  // "Baseline displacement", percent by its unit
    s.spacings[99] = cunit(cunit::unit_point, 7.0f);  // "Bold line thickness adjustment", always "%"
    CSpacingLengthPage text(14);
    CSpacingLengthPage fence(0);
    text.load(s);
    fence.load(s);
    CLengthRow* displacement = text.Field(5);
    CLengthRow* bold = fence.Field(7);
    ASSERT_EQ(text.Page().rows[5].spacing, 98);
    ASSERT_EQ(fence.Page().rows[7].spacing, 99);
    EXPECT_EQ(displacement->Units()->currentIndex(), -1);
    EXPECT_EQ(displacement->TextUnit(), cunit::unit_point);
    EXPECT_EQ(bold->Units()->currentIndex(), 0);
    EXPECT_EQ(bold->TextUnit(), cunit::unit_percent);
    style_sheet_settings collected = s;
    text.collect(collected);
    fence.collect(collected);
    EXPECT_EQ(collected.spacings[98].unit, cunit::unit_percent);
    EXPECT_EQ(collected.spacings[99].unit, cunit::unit_percent);
    EXPECT_EQ(collected.spacings[98].value, 7.0f);
}

TEST_F(PreferencePages, TheShapePageStoresSpaceCodesShapesAndArrowheads) {
    style_sheet_settings s = unusual_settings();
    s.space_bar_code = 27;  // no entry stands for it
    CDefineShapePage page;
    page.load(s);
    EXPECT_EQ(page.SpaceBarList()->currentText(), "Space char of the font");
    EXPECT_EQ(page.SumList()->currentText(), "Eastern Modern shape");
    EXPECT_EQ(page.IntegralList()->currentText(), "Vertical shape");
    EXPECT_EQ(page.ArrowValues(), (qv::app::arrowhead_values{{70, 90, 45, 10, 30}}));
    EXPECT_EQ(page.ValueSpin(arrowhead_value::scale)->text(), "1/30");
    page.ShiftSpaceList()->setCurrentIndex(4);
    page.SumList()->setCurrentIndex(0);
    page.IntegralList()->setCurrentIndex(1);
    style_sheet_settings out = s;
    page.collect(out);
    EXPECT_EQ(out.space_bar_code, 5) << "the font's space, as shown";
    EXPECT_EQ(out.shift_space_code, 8) << "1/4 Em Space";
    EXPECT_EQ(out.sum_shape, 1);
    EXPECT_EQ(out.integral_shape, 2);

    // A click moves a value by its step; the height stops at the thickness.
    CArrowValueSpin* height = page.ValueSpin(arrowhead_value::height);
    height->stepBy(1);
    EXPECT_EQ(height->value(), 72);
    for (int i = 0; i < 40; ++i) height->stepBy(-1);
    EXPECT_EQ(height->value(), 10) << "never below the thickness";
    CArrowValueSpin* scale = page.ValueSpin(arrowhead_value::scale);
    scale->stepBy(1);
    EXPECT_EQ(scale->value(), 29) << "up makes the head larger: the denominator smaller";
    page.collect(out);
    ceqn_glyph expected_left, expected_right;
    qv::app::build_arrowheads({{10, 90, 45, 10, 29}}, expected_left, expected_right);
    EXPECT_TRUE(out.left_arrowhead.same_as(expected_left));
    EXPECT_TRUE(out.right_arrowhead.same_as(expected_right));

    // A preset sets its values and locks them; "Document Setting" brings back the loaded head.
    const int diamond = page.PresetList()->findText("Diamond 2");
    page.PresetList()->setCurrentIndex(diamond);
    Q_EMIT page.PresetList()->activated(diamond);
    EXPECT_EQ(page.ArrowPreset(), 8);
    EXPECT_EQ(page.ArrowValues(), (qv::app::arrowhead_values{{60, 40, 80, 8, 28}}));
    EXPECT_FALSE(height->isEnabled());
    EXPECT_EQ(page.Preview()->Values().head_height, 60);
    EXPECT_EQ(page.Preview()->Values().back_x, 40) << "the wings stand at the peak distance";
    EXPECT_EQ(page.Preview()->Values().joint_x, 80) << "the shaft joins at the center distance";
    page.collect(out);
    qv::app::build_arrowheads({{60, 40, 80, 8, 28}}, expected_left, expected_right);
    EXPECT_TRUE(out.left_arrowhead.same_as(expected_left));
    page.PresetList()->setCurrentIndex(0);
    Q_EMIT page.PresetList()->activated(0);
    EXPECT_EQ(page.ArrowValues(), (qv::app::arrowhead_values{{70, 90, 45, 10, 30}}));
    EXPECT_TRUE(height->isEnabled());
}

TEST_F(PreferencePages, TheRulePageStoresThePairTheClassListsName) {
    style_sheet_settings s = unusual_settings();
    s.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] = 0x1;
    CPageTeXRule page;
    QSignalSpy changed(&page, &CPageTeXRule::TableChanged);
    page.load(s);
    EXPECT_EQ(page.LeftList()->count(), 9);
    EXPECT_EQ(page.PairList()->currentIndex(), qv::app::space_kind_entry(s.gap[0][0]));
    const auto choose = [](QComboBox* list, int entry) {
        list->setCurrentIndex(entry);
        Q_EMIT list->activated(entry);
    };
    choose(page.LeftList(), 4);   // Relation
    choose(page.RightList(), 5);  // Opening
    EXPECT_EQ(page.CurrentPicture(), 5) << "the class chosen last";
    EXPECT_EQ(page.PairList()->currentIndex(), qv::app::space_kind_entry(s.gap[4][5]));
    choose(page.PairList(), 4);  // "1/4 Em Space"
    choose(page.FunctionList(), 6);
    page.CommaBox()->click();
    style_sheet_settings out = s;
    page.collect(out);
    EXPECT_EQ(out.gap[4][5], 8);
    EXPECT_EQ(out.gap[ceqn_gap_flag_row][0], 4);
    EXPECT_EQ(out.gap[ceqn_gap_flag_row][ceqn_gap_flag_column], 0x1 | 0x4);
    EXPECT_EQ(changed.count(), 3);

    // The letters and digits classes come and go with their switch; a list whose class went has
    // no selection and stores nothing until a class is chosen again.
    page.SeparateBox()->click();
    EXPECT_EQ(page.LeftList()->count(), 11);
    choose(page.LeftList(), 10);
    page.SeparateBox()->click();
    EXPECT_EQ(page.LeftList()->count(), 9);
    EXPECT_EQ(page.LeftList()->currentIndex(), -1);
    style_sheet_settings before = out;
    page.collect(before);
    choose(page.PairList(), 16);
    style_sheet_settings after = out;
    page.collect(after);
    EXPECT_EQ(std::memcmp(before.gap, after.gap, sizeof before.gap), 0);
}

// ---------------------------------------------------------------------------------- screenshots

constexpr const char* k_inner_switch = "QV_PREFERENCE_PAGE_SHOTS";

void shoot_every_page(int scale) {
    const char* keep = std::getenv("QV_KEEP_SHOT");
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> pages;
    const style_sheet_settings s = unusual_settings();
    for (int tab = 0; tab < qv::app::k_spacing_length_page_count; ++tab) {
        auto page = std::make_unique<CSpacingLengthPage>(tab);
        page->load(s);
        pages.emplace_back(QString("spacing_%1").arg(tab, 2, 10, QChar('0')), std::move(page));
    }
    auto shape = std::make_unique<CDefineShapePage>();
    shape->load(s);
    pages.emplace_back("shape", std::move(shape));
    auto rule = std::make_unique<CPageTeXRule>();
    rule->load(s);
    pages.emplace_back("tex_rule", std::move(rule));
    auto size = std::make_unique<CDefineSizePage>();
    size->load(s);
    pages.emplace_back("size", std::move(size));
    auto bounding = std::make_unique<CPageBounding>();
    bounding->load(s);
    pages.emplace_back("export", std::move(bounding));
    for (auto& [name, page] : pages) {
        SCOPED_TRACE(name.toStdString());
        page->resize(page->sizeHint().expandedTo(QSize(520, 330)));
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), qv::test::k_wait_limit_ms));
        // The size page shows a picture once a field has the focus: the subscript's.
        if (auto* sizes = dynamic_cast<CDefineSizePage*>(page.get())) {
            page->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), qv::test::k_wait_limit_ms));
            sizes->Row(1)->Edit()->setFocus(Qt::OtherFocusReason);
            EXPECT_TRUE(qv::test::wait_until([&] { return sizes->FocusedRow() == 1; }));
        }
        QApplication::processEvents();
        const QImage taken = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(taken.width(), page->width() * scale / 100);
        if (keep != nullptr) taken.save(QString("%1/%2_%3.png").arg(keep).arg(name).arg(scale));
        // The picture beside the rows holds an equation's ink.
        QRect frame;
        if (auto* lengths = dynamic_cast<CSpacingLengthPage*>(page.get())) frame = lengths->PictureFrame();
        if (auto* rules = dynamic_cast<CPageTeXRule*>(page.get())) frame = rules->PictureFrame();
        if (auto* sizes = dynamic_cast<CDefineSizePage*>(page.get())) frame = sizes->PictureFrame();
        if (auto* exports = dynamic_cast<CPageBounding*>(page.get())) frame = exports->PictureFrame();
        if (frame.isValid()) {
            const QRect pixels(frame.topLeft() * scale / 100, frame.size() * scale / 100);
            EXPECT_GT(ink_in(taken, pixels.adjusted(2, 2, -2, -2)), 20 * scale / 100);
        }
        page->hide();
    }
}

TEST_F(PreferencePages, EveryPageAt100Percent) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        qunsetenv("QT_SCALE_FACTOR");
        run_under_virtual_screen(k_inner_switch, "PreferencePages.EveryPageAt100Percent");
        return;
    }
    shoot_every_page(100);
}

TEST_F(PreferencePages, EveryPageAt200Percent) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        qputenv("QT_SCALE_FACTOR", "2");
        run_under_virtual_screen(k_inner_switch, "PreferencePages.EveryPageAt200Percent");
        qunsetenv("QT_SCALE_FACTOR");
        return;
    }
    shoot_every_page(200);
}

// Every picture the pages offer is an equation that reads and paints.
TEST_F(PreferencePages, EveryPictureIsAnEquationThatPaints) {
    for (const auto& page : qv::app::spacing_length_pages()) {
        for (const auto& row : page.rows) {
            const std::string_view source = qv::app::picture_of(page, row);
            const QImage picture = equation_picture(source, k_spacing_picture_size);
            ASSERT_FALSE(picture.isNull()) << source;
            EXPECT_EQ(picture.size(), k_spacing_picture_size);
            EXPECT_GT(ink_in(picture, picture.rect()), 20) << source;
        }
    }
    for (int shape = 1; shape <= 4; ++shape) {
        const QImage sum = equation_picture("$$\\sum$$", k_shape_picture_size, 1.0, shape, 0);
        EXPECT_GT(ink_in(sum, sum.rect()), 10);
    }
}

}  // namespace
