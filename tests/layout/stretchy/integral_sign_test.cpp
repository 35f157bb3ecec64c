// The stretchy integral signs: their height about the integrand, baseline, width for one to three
// signs, the glyph of the equation's own INT shape or the pieces, the count through QVF text, and
// pictures of every class with one, two and three signs under each INT shape.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/tables/ceqn_tables.h"
#include "layout/qvf_test_support.h"
#include "layout/stretchy/cvariable_integrals.h"
#include "platform/system/system.h"
#include "stretchy_pictures.h"
#include "support/ink_box.h"
#include "support/tree_builders.h"

namespace {

// A rectangle's edges (left, top, right, bottom), comparable and printable.
std::array<int, 4> edges(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr std::uint32_t k_scale = 3200;  // 32 units per point
// One font size of the template's level (12 pt) at that scale, and the least sign height.
constexpr int k_em = 384;
constexpr int k_least_height = 2 * k_em - 1;
// The first code of the sized series of each INT shape, in font slot 15.
constexpr int k_series_first[] = {33, 43, 53};
constexpr int k_integral_codes[] = {cvariable_code_integral, cvariable_code_ointegral, cvariable_code_oint_arrow_r,
                                    cvariable_code_oint_arrow_l};

// An equation whose integral template (size level 0) holds an integrand box and a stretchy sign at
// the symbol size level the templates give it.
struct integral_setup {
    std::unique_ptr<ceqn> eqn = std::make_unique<ceqn>();
    ceq* templ = ceq_new(ceq_kind_template, ctempl_code_int_box, 0);
    ceq* integrand = nullptr;
    ceq* sign = nullptr;

    explicit integral_setup(int code = cvariable_code_integral, int count = 1, std::uint32_t scale = k_scale,
                            int int_choice = 1, ceq* body = nullptr) {
        eqn->scale = scale;
        eqn->set_int_choice(int_choice);
        integrand = body != nullptr ? body : ceq_new_box(0, 0);
        qv::test::append_child(templ, integrand);
        sign = cvariable_new_node(code, count);
        sign->size_level = ceq_level_symbol;
        qv::test::append_child(templ, sign);
        eqn->set_root(templ);
    }
    // The integrand's box from (0, top) and its ink from `ink_top` to `ink_bottom`.
    void set_integrand(int height, int top = 0, int ink_top = 0, int ink_bottom = -1) {
        integrand->box.set(0, top, 200, top + height);
        integrand->extent.set(0, ink_top, 200, ink_bottom < 0 ? height : ink_bottom);
    }
    void stretch() { cvariable_integral::instance.stretch(eqn.get(), sign, integrand); }
    const cinfo_stretch& choice() const { return dynamic_cast<const cinfo_stretch&>(*sign->info); }
};

class IntegralSign : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
    }
    void TearDown() override { ceqn_program() = saved_; }

private:
    ceqn_program_values saved_;
};

TEST_F(IntegralSign, HeightIsSymmetricAboutTheIntegrandsCentreAndAtLeastTwoFontSizes) {
    struct row {
        const char* what;
        int height, top, ink_top, ink_bottom;
        int want_height;
    };
    const row rows[] = {
        // Shorter than a font size: 2 x 384 - 1.
        {"short", 200, 0, 0, 200, k_least_height},
        // Centre 1000 of an ink 2000 high.
        {"tall", 2000, 0, 0, 2000, 1999},
        // The same integrand placed 300 down: k takes the offset out again.
        {"placed lower", 2000, 300, 0, 2000, 1999},
        // Ink reaching 200 above the box: centre 600, half 600.
        {"ink above the box", 1000, 0, -200, 1000, 1199},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        integral_setup s;
        s.set_integrand(r.height, r.top, r.ink_top, r.ink_bottom);
        s.stretch();
        EXPECT_EQ(s.sign->box.left, 0);
        EXPECT_EQ(s.sign->box.top, 0);
        EXPECT_EQ(s.sign->box.bottom, r.want_height);
        EXPECT_EQ(edges(s.sign->extent), edges(s.sign->box));
    }
}

TEST_F(IntegralSign, BaselineLiesBelowTheMiddleByTheDisplacementShare) {
    // Sign 767 high, middle 383; C = (384 (100 - p) / 100 - 384 p / 100) / 2.
    const struct {
        float percent;
        int baseline;
    } rows[] = {{50, 383}, {25, 383 + 96}, {15, 383 + 134}, {75, 383 - 96}};
    for (const auto& r : rows) {
        integral_setup s;
        s.eqn->spacings[spacing_baseline_displacement].value = r.percent;
        s.set_integrand(200);
        s.stretch();
        EXPECT_EQ(s.sign->baseline, r.baseline) << r.percent;
    }
}

TEST_F(IntegralSign, EveryShapeAndCountUsesItsOwnSeriesAndAddsOneAdvancePerSign) {
    for (int code : k_integral_codes) {
        for (int shape = 1; shape <= 3; ++shape) {
            int single_width = 0;
            for (int count = 1; count <= 3; ++count) {
                SCOPED_TRACE(testing::Message() << "code " << code << " INT " << shape << " count " << count);
                integral_setup s(code, count, k_scale, shape);
                s.set_integrand(4 * k_em);
                s.stretch();
                ASSERT_EQ(s.choice().variant_used, 1);
                EXPECT_GT(s.choice().variant, 0);
                EXPECT_EQ(s.sign->cell.code, k_series_first[shape - 1] + s.choice().variant);
                EXPECT_EQ(qvf_test::text_of(s.sign->cell.name), qvf_test::text_of(s.eqn->font_names[15]));
                EXPECT_GT(s.sign->cell.advance, 0);
                const int signs =
                    (count == 1 ? s.sign->cell.glyph_box().width() : single_width) + (count - 1) * s.sign->cell.advance;
                if (count == 1) single_width = s.sign->cell.glyph_box().width();
                if (code == cvariable_code_integral) {
                    EXPECT_EQ(s.sign->box.width(), signs);
                } else {
                    // A contour wider than the signs (an arrow's set off the middle, to either side)
                    // widens the box.
                    const int a = s.eqn->int_sign_advance(s.sign);
                    const int contour = a + (count - 1) * s.sign->cell.advance;
                    const int shift = code == cvariable_code_ointegral ? 0 : static_cast<int>(0.07 * contour + 0.5);
                    EXPECT_EQ(s.sign->box.width(), std::max(signs, contour + 2 * shift));
                }
            }
        }
    }
}

TEST_F(IntegralSign, VariantGrowsWithTheIntegrandThenPiecesTakeOver) {
    int previous = -1;
    bool pieces = false;
    for (int quarters = 1; quarters <= 80 && !pieces; ++quarters) {
        integral_setup s(cvariable_code_integral, 2);
        s.set_integrand(quarters * k_em / 4);
        s.stretch();
        if (s.choice().variant_used == 0) {
            pieces = true;
            // The pieces were chosen only past the largest glyph of the series.
            EXPECT_EQ(previous, 9);
            EXPECT_EQ(s.choice().variant, 0);
            // The cell is the top piece, in the integral font of slot 9.
            EXPECT_EQ(s.sign->cell.code, 99);
            EXPECT_EQ(qvf_test::text_of(s.sign->cell.name), qvf_test::text_of(s.eqn->font_names[9]));
            EXPECT_EQ(
                s.sign->box.width() - s.sign->cell.advance,
                s.sign->cell.glyph_box().right + s.sign->cell.origin_x - [&] {
                    mychar bottom = s.sign->cell;
                    bottom.code = 101;
                    bottom.measure(static_cast<float>(k_scale));
                    return bottom.origin_x;
                }());
            break;
        }
        EXPECT_GE(s.choice().variant, previous) << quarters;
        previous = s.choice().variant;
    }
    EXPECT_TRUE(pieces);
}

// The size variant is picked among the glyphs of the equation's own shape: glyph v is taken while
// the sign's height is below the mean of the ink heights of glyphs v and v + 1.
TEST_F(IntegralSign, TheVariantFitsTheHeightAmongTheShapesOwnGlyphs) {
    for (int shape = 1; shape <= 3; ++shape) {
        for (int ems = 2; ems <= 7; ++ems) {
            SCOPED_TRACE(testing::Message() << "INT " << shape << ", " << ems << " em");
            integral_setup s(cvariable_code_integral, 1, k_scale, shape);
            s.set_integrand(ems * k_em);
            s.stretch();
            if (s.choice().variant_used == 0) continue;
            auto ink_height = [&](int i) {
                mychar c;
                c.name = s.eqn->font_names[15];
                c.size = s.eqn->font_size_for_node(s.sign);
                c.code = static_cast<std::uint16_t>(k_series_first[shape - 1] + i);
                c.measure(100.0f);
                return c.glyph_box().height();
            };
            const int v = s.choice().variant;
            const int h = s.sign->box.height();
            if (v < 9) {
                EXPECT_LT(h, (ink_height(v) + ink_height(v + 1)) / 2);
            }
            if (v > 0) {
                EXPECT_GE(h, (ink_height(v - 1) + ink_height(v)) / 2);
            }
        }
    }
}

TEST_F(IntegralSign, AMultiLineIntegrandIsCentredOnTheSign) {
    ceq* lines = ceq_new(ceq_kind_multibox, 0, 0);
    integral_setup s(cvariable_code_integral, 1, k_scale, 1, lines);
    s.set_integrand(1000);
    lines->baseline = 100;
    s.stretch();
    // 500 + 134.4 (p = 15 %).
    EXPECT_EQ(lines->baseline, 634);
    // A plain box keeps its baseline.
    integral_setup plain;
    plain.set_integrand(1000);
    plain.integrand->baseline = 100;
    plain.stretch();
    EXPECT_EQ(plain.integrand->baseline, 100);
}

TEST_F(IntegralSign, NothingChangesWithoutEquationIntegrandOrParent) {
    integral_setup s;
    s.set_integrand(200);
    s.sign->box.set(1, 2, 3, 4);
    const myrect before = s.sign->box;
    cvariable_integral::instance.stretch(nullptr, s.sign, s.integrand);
    cvariable_integral::instance.stretch(s.eqn.get(), s.sign, nullptr);
    cvariable_integral::instance.stretch(s.eqn.get(), nullptr, s.integrand);
    ceq* orphan = cvariable_integral::new_node(1);
    orphan->box = before;
    cvariable_integral::instance.stretch(s.eqn.get(), orphan, s.integrand);
    EXPECT_EQ(edges(s.sign->box), edges(before));
    EXPECT_EQ(edges(orphan->box), edges(before));
    ceq_free_tree(orphan);
}

// An INT setting outside 1-3 would pick a row outside the shape's column of the integral table (or
// outside the table): whatever the setting was given, the signs keep to the default shape.
TEST_F(IntegralSign, AnIntSettingOutsideOneToThreeKeepsTheDefaultShape) {
    integral_setup want(cvariable_code_integral, 1, k_scale, ceqn_default_int_choice);
    want.set_integrand(2 * k_em);
    want.stretch();
    for (int setting : {0, 4, -1, 9, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(setting);
        integral_setup s(cvariable_code_integral, 1, k_scale, setting);
        s.set_integrand(2 * k_em);
        s.stretch();
        EXPECT_EQ(s.sign->cell.code, want.sign->cell.code);
        EXPECT_EQ(qvf_test::text_of(s.sign->cell.name), qvf_test::text_of(want.sign->cell.name));
        EXPECT_EQ(edges(s.sign->box), edges(want.sign->box));
    }
}

// One equation's shape never reaches another's signs nor the shared symbol rows.
TEST_F(IntegralSign, EachEquationKeepsItsOwnShape) {
    const int shared_code = ceqn_symbol_at(ceqn_symbol_xint)->code;
    integral_setup square(cvariable_code_integral, 1, k_scale, 2);
    square.set_integrand(2 * k_em);
    square.stretch();
    pictures::canvas c(400, 900, square.eqn.get());
    c.painter.draw_element(&c.dc, square.sign);
    integral_setup normal(cvariable_code_integral, 1, k_scale, 1);
    normal.set_integrand(2 * k_em);
    normal.stretch();
    EXPECT_EQ(square.sign->cell.code, 43 + square.choice().variant);
    EXPECT_EQ(normal.sign->cell.code, 33 + normal.choice().variant);
    EXPECT_EQ(ceqn_symbol_at(ceqn_symbol_xint)->code, shared_code);
}

// ---------------------------------------------------------------------------------------------
// Through QVF text

class IntegralSignText : public qvf_test::QvfFixture {};

TEST_F(IntegralSignText, AStretchedSignWrittenAndReadBackKeepsItsCountAndItsSize) {
    for (int code : k_integral_codes) {
        for (int count = 1; count <= 3; ++count) {
            SCOPED_TRACE(testing::Message() << "code " << code << " count " << count);
            integral_setup first(code, count);
            first.set_integrand(3 * k_em);
            first.stretch();
            mystring out;
            ceqn_export_mgr::write_variable(first.eqn.get(), &out, first.sign);
            const std::string text = qvf_test::text_of(out);
            EXPECT_NE(text.find("(" + std::to_string(code) + "," + std::to_string(count) + ")"), std::string::npos)
                << text;

            ceqn_import_mgr reader;
            ceq* root = read_text("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + text + "}}", reader);
            ASSERT_NE(root, nullptr) << reader.failure;
            ceq* read = root->first_child;
            ASSERT_NE(read, nullptr);
            ceq_unlink(read);
            ceq_free_tree(root);
            EXPECT_EQ(read->subkind, code);
            EXPECT_EQ(read->code, count);

            integral_setup second(code, count);
            second.set_integrand(3 * k_em);
            // The read node takes the place of the one made here.
            ceq_unlink(second.sign);
            ceq_free_tree(second.sign);
            second.sign = read;
            read->size_level = ceq_level_symbol;
            qv::test::append_child(second.templ, read);
            second.stretch();
            EXPECT_EQ(edges(read->box), edges(first.sign->box));
            EXPECT_EQ(read->baseline, first.sign->baseline);
        }
    }
}

TEST_F(IntegralSignText, AFilesIntSettingOutsideItsRangeKeepsTheDefaultShape) {
    for (const char* setting : {"\\INT(0)", "\\INT(4)", "\\INT(-3)", "\\INT(2147483647)"}) {
        SCOPED_TRACE(setting);
        ceqn_import_mgr reader;
        ceq* root = read_text(std::string("\\INFORMATION{}\\SETTING{") + setting + "}\\CONTENT{\\B{}}", reader);
        ASSERT_NE(root, nullptr) << reader.failure;
        ceq_free_tree(root);
        integral_setup s;
        reader.apply_settings(*s.eqn, true);
        EXPECT_EQ(s.eqn->int_choice(), ceqn_default_int_choice);
        s.set_integrand(2 * k_em);
        s.stretch();
        EXPECT_EQ(s.sign->cell.code, 33 + s.choice().variant);
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

constexpr int k_margin = 6;

// Rows: the three INT shapes at a size variant (an integrand four times the font size), then the
// pieces (ten times). Columns: each class with one, two and three signs. Each row is its own equation.
void paint_integrals(pictures::canvas*& out, std::vector<std::unique_ptr<integral_setup>>& setups,
                     std::uint32_t scale) {
    ceqn probe;
    probe.scale = scale;
    const int em = qv::platform::trunc_to_int(probe.to_layout(12.0f));
    const int gap = qv::platform::trunc_to_int(probe.to_layout(4.0f));
    struct row_kind {
        int shape;
        int height;
    };
    const row_kind rows[] = {{1, 4 * em}, {2, 4 * em}, {3, 4 * em}, {1, 10 * em}};
    int y = k_margin, width = 0;
    for (const row_kind& r : rows) {
        int x = k_margin, row_height = 0;
        for (int code : k_integral_codes) {
            for (int count = 1; count <= 3; ++count) {
                auto s = std::make_unique<integral_setup>(code, count, scale, r.shape);
                s->set_integrand(r.height);
                s->stretch();
                s->sign->box.offset(x, y);
                x = s->sign->box.right + gap;
                row_height = std::max(row_height, s->sign->box.height());
                setups.push_back(std::move(s));
            }
        }
        width = std::max(width, x - gap + k_margin);
        y += row_height + gap;
    }
    out = new pictures::canvas(width, y - gap + k_margin, nullptr);
    for (auto& s : setups) {
        out->painter.eqn = s->eqn.get();
        out->painter.draw_element(&out->dc, s->sign);
    }
}

TEST_F(IntegralSign, PicturesOfEveryClassCountAndShapeMatchTheirReferences) {
    for (std::uint32_t scale : {100u, 400u}) {
        SCOPED_TRACE(scale);
        std::vector<std::unique_ptr<integral_setup>> setups;
        pictures::canvas* picture = nullptr;
        paint_integrals(picture, setups, scale);
        std::unique_ptr<pictures::canvas> owned(picture);
        // The last row chose pieces, the others one glyph.
        for (std::size_t i = 0; i < setups.size(); ++i)
            EXPECT_EQ(setups[i]->choice().variant_used, i < setups.size() - 12 ? 1 : 0) << i;
        pictures::expect_matches_reference(picture->bm, "integral_signs_" + std::to_string(scale));
    }
}

// A contour stands about the signs, in the middle of the box, and within it: it once stood off
// the sign's stem, past the box into the integrand and the neighbours. The plain sign has no ink
// beside its signs; the ellipse reaches both edges of its box, the arrows one and close to the other.
TEST_F(IntegralSign, ContoursStandAboutTheSignsInsideTheirBox) {
    for (int code : k_integral_codes) {
        SCOPED_TRACE(code);
        integral_setup s(code, 1, 400);
        s.set_integrand(2 * 48);
        s.stretch();
        s.sign->box.offset(60, 20);
        const myrect& box = s.sign->box;
        pictures::canvas c(box.right + 60, box.bottom + 20, s.eqn.get());
        c.painter.draw_element(&c.dc, s.sign);
        const qv::platform::pixel_rect ink = qv::test::ink_box(c.bm);
        EXPECT_GE(ink.left, box.left);
        EXPECT_LE(ink.right, box.right);
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.bottom, box.bottom);
        // Ink on the middle row near each edge of the box.
        const int mid = (box.top + box.bottom) / 2;
        const int reach = box.width() / 5;
        int left = 0, right = 0;
        for (int x = box.left; x < box.left + reach; ++x) left += c.bm.pixel(x, mid) != qv::platform::rgb_white;
        for (int x = box.right - reach; x < box.right; ++x) right += c.bm.pixel(x, mid) != qv::platform::rgb_white;
        if (code == cvariable_code_integral) {
            EXPECT_EQ(box.width(), s.sign->cell.glyph_box().width());
        } else {
            EXPECT_GT(left + right, 0);
            EXPECT_TRUE(code != cvariable_code_ointegral || (left > 0 && right > 0));
            // The middle of the contour's ink is the middle of the box, where the signs stand.
            if (code == cvariable_code_ointegral) {
                EXPECT_NEAR((ink.left + ink.right) / 2, (box.left + box.right) / 2, 1);
            }
        }
    }
}

// The ellipse has the bar thickness (0.35 pt: 11 units at this scale) on screen, smooth, as in
// vector output: on the middle row it crosses twice.
TEST_F(IntegralSign, TheEllipseHasTheBarThicknessOnScreenAndInVectorOutput) {
    int inked[2] = {0, 0};
    int partly[2] = {0, 0};
    for (bool vector : {false, true}) {
        integral_setup s(cvariable_code_ointegral, 1);
        s.set_integrand(2 * k_em);
        s.stretch();
        s.sign->box.offset(200, 50);
        pictures::canvas c(s.sign->box.right + 200, s.sign->box.bottom + 50, s.eqn.get());
        set_vector_output(vector);
        c.painter.draw_element(&c.dc, s.sign);
        set_vector_output(false);
        // Left of the signs' ink, the ellipse alone.
        const int mid = (s.sign->box.top + s.sign->box.bottom) / 2;
        const int signs_left = (s.sign->box.left + s.sign->box.right - s.sign->cell.glyph_box().width()) / 2;
        for (int x = 0; x < signs_left; ++x) {
            const qv::platform::rgb_color p = c.bm.pixel(x, mid);
            inked[vector] += p != qv::platform::rgb_white;
            partly[vector] += p != qv::platform::rgb_white && p != qv::platform::rgb_black;
        }
    }
    EXPECT_NEAR(inked[0], 11, 2);
    EXPECT_NEAR(inked[1], 11, 2);
    EXPECT_GT(partly[0], 0);  // smoothed edges on screen
}

}  // namespace
