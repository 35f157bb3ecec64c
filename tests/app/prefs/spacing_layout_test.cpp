// Each spacing page's lengths move the layout of the equation their picture shows by as much as
// they change: a length is raised, the picture's equation laid out again, and the distance the
// length stands for grows by it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/prefs/spacing_page_table.h"
#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_scale.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/plaintex/plain_tex.h"

namespace {

using qv::app::spacing_length_pages;

// Layout units per point at this scale.
constexpr std::uint32_t k_scale = 3200;
constexpr int k_units_per_point = 32;
constexpr float k_raise_points = 3.0f;

std::unique_ptr<ceqn> equation_of(std::string_view source) {
    if (source.starts_with("$$")) {
        plain_tex_read_result read = read_plain_tex(source);
        if (read.root == nullptr) return nullptr;
        auto e = std::make_unique<ceqn>();
        if (e->root != nullptr) ceq_free_tree(e->root);
        e->set_root(read.root);
        return e;
    }
    ceqn_import_mgr reader;
    mybufferinputstream in(source.data(), static_cast<std::uint32_t>(source.size()));
    ceq* tree = reader.read(&in, 0);
    if (tree == nullptr) return nullptr;
    auto e = std::make_unique<ceqn>();
    if (e->root != nullptr) ceq_free_tree(e->root);
    e->set_root(tree);
    return e;
}

struct extents {
    int width, ascent, descent;
};

extents measure(ceqn& e) {
    ceqn_set_scale(e, k_scale);
    const ceq* root = e.root;
    return {root->box.right - root->box.left, root->baseline - root->box.top, root->box.bottom - root->baseline};
}

// The page row that edits a length, with the page.
std::pair<const qv::app::spacing_page*, const qv::app::spacing_row*> row_of(int spacing) {
    for (const auto& page : spacing_length_pages()) {
        for (const auto& row : page.rows) {
            if (row.spacing == spacing) return {&page, &row};
        }
    }
    return {nullptr, nullptr};
}

// A representative length of each page (the radical tail lengths of "Radical Shape 2" and the
// stretching limits of "Enlarging Fence and Integral" show on tall radicals and on sizes the fonts
// lack, which a picture this small does not reach), and how much the picture's equation grows, in
// lengths: gaps on both sides count twice.
struct growth {
    int spacing;
    float width, ascent, descent;
};
constexpr growth k_growths[] = {
    {1, 2, 0, 0},         // fences: horizontal gap, inside both fences
    {4, 0, 1, 0},         // fraction: numerator height
    {5, 0, 0, 1},         // fraction: denominator depth
    {6, 2, 0, 0},         // fraction: bar overhang, at both ends
    {12, 0, 1, 1},        // limits: minimum gap, above and below
    {13, 0, 1, 0},        // scripts: superscript height
    {15, 1, 0, 0},        // scripts: superscript before gap
    {103, 1, 0, 0},       // scripts: left superscript after gap
    {87, 0, 1, 0},        // scripts on templates: superscript adjustment
    {88, 0, 0, 1},        // scripts on templates: subscript adjustment
    {115, 1, 0, 0},       // scripts on templates: superscript before gap for curved fences
    {26, 1, 0, 0},        // radical: radical gap
    {27, 1, 0, 0},        // radical: radical overhang
    {119, 1, 0, 0},       // integral: box gap
    {18, 1, 0, 0},        // matrix: column spacing
    {48, 0, 1, 0},        // arrows: overarrow height
    {49, 0, 0, 1},        // arrows: underarrow depth
    {72, 1, 0, 0},        // arrows: head overhang
    {73, 1, 0, 0},        // over/under: left overhang
    {105, 1, 0, 0},       // over/under: right overhang
    {124, 0, 0, 1},       // over/under: minimum gap below
    {125, 0, 1, 0},       // over/under: nested bar gap
    {43, 2, 0, 0},        // boxes: frame side gap, on both sides
    {132, 2, 0, 0},       // negates: side overhang, on both sides
    {100, 1, 0, 0},       // accents: prime offset
    {102, 1, 0, 0},       // accents: prime after gap
    {55, 0, 0.5f, 0.5f},  // lines: line spacing, between two lines kept about the middle
};

TEST(SpacingLayout, RaisingALengthGrowsItsPicturesEquationByAsMuch) {
    for (const growth& g : k_growths) {
        const auto [page, row] = row_of(g.spacing);
        ASSERT_NE(row, nullptr) << g.spacing;
        SCOPED_TRACE(std::string(page->heading) + ": " + ceqn_spacing_label(g.spacing));
        auto e = equation_of(qv::app::picture_of(*page, *row));
        ASSERT_NE(e, nullptr);
        const extents before = measure(*e);
        const float points = e->spacings[g.spacing].to_points(e->sizes[0].to_points(12.0f));
        e->spacings[g.spacing] = cunit(cunit::unit_point, points + k_raise_points);
        e->mark_changed_recursive(e->root);
        const extents after = measure(*e);
        const float raised = k_raise_points * k_units_per_point;
        EXPECT_NEAR(after.width - before.width, g.width * raised, 1.0);
        EXPECT_NEAR(after.ascent - before.ascent, g.ascent * raised, 1.0);
        EXPECT_NEAR(after.descent - before.descent, g.descent * raised, 1.0);
    }
}

}  // namespace
