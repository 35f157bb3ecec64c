// The accent of an accent template is the template's child, not a character's attachment: the
// painter's walk has made its box absolute, and it paints there, not moved again by its template.
#include <gtest/gtest.h>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

namespace {

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::rgb_black;
using qv::platform::rgb_white;

TEST(AccentTemplatePaint, TheAccentPaintsAtItsOwnBox) {
    ceqn eqn;
    eqn.scale = 100;  // a layout unit is a pixel
    // A bar accent fills its box, which makes its place easy to see.
    ceq* node = ctempl_upper_accent::new_node(caccent_midbar);
    ceq* accent = node->first_child->next;
    node->box.set(30, 20, 70, 50);
    accent->box.set(35, 22, 55, 26);
    bitmap bm(100, 80);
    bm.fill(rgb_white);
    memory_dc dc;
    dc.select_bitmap(&bm);
    ceqn_draw painter;
    painter.eqn = &eqn;
    celem_accent::instance.draw(&dc, &painter, accent);
    EXPECT_EQ(bm.pixel(45, 24), rgb_black);
    // Not where the template's position would move it to once more.
    EXPECT_EQ(bm.pixel(75, 44), rgb_white);
    ceq_free_tree(node);
}

}  // namespace
