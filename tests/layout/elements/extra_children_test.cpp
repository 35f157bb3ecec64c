// The one walk over a node's children: a row's children, then the extra children the node's
// element names (a character's accents, a phantom's content), and the painted walk that leaves out
// those the painter does not draw as children. Flag setting reaches everything through it.
#include <gtest/gtest.h>

#include <vector>

#include "core/services/ceq_walk.h"
#include "layout/layout_fixture.h"

namespace {

using layout_test::fixture;

class extra_children : public fixture {
protected:
    std::vector<const ceq*> walk(const ceq* node, ceq_walk which) {
        std::vector<const ceq*> seen;
        ceq_for_each_child(node, which, [&](const ceq* c) { seen.push_back(c); });
        return seen;
    }
    ceq* accent(ceq* on, int position, int code) {
        ceq* a = ceq_new(ceq_kind_accent, position, 171);
        a->info = new cinfo_accent(code);
        ceq_attach_accent(on, position, a);
        return a;
    }
    // A phantom holding a box with the text.
    ceq* add_phantom(const char* text) {
        ceq* phantom = ceq_new(ceq_kind_vphantom, 0, 0);
        auto* record = new cinfo_phantom;
        phantom->info = record;
        record->content = ceq_new_box(0, 0);
        add_text(text, record->content);
        append(phantom);
        return phantom;
    }
};

TEST_F(extra_children, a_row_gives_its_children_in_order) {
    add_text("abc");
    const std::vector<const ceq*> expected{child(0), child(1), child(2)};
    EXPECT_EQ(walk(root, ceq_walk::all), expected);
    EXPECT_EQ(walk(root, ceq_walk::painted), expected);
    EXPECT_TRUE(walk(child(0), ceq_walk::all).empty());
    EXPECT_TRUE(walk(nullptr, ceq_walk::all).empty());
}

TEST_F(extra_children, a_character_gives_its_accents_in_attachment_order_but_paints_them_itself) {
    ceq* x = add_char(ceq_char_typed, 'x');
    ceq* prime = accent(x, 1, 5);
    ceq* dot = accent(x, 2, 8);
    ceq* second_prime = accent(x, 1, 5);  // stacked on the first one in its slot
    const std::vector<const ceq*> expected{prime, dot, second_prime};
    EXPECT_EQ(walk(x, ceq_walk::all), expected);
    EXPECT_TRUE(walk(x, ceq_walk::painted).empty());
}

TEST_F(extra_children, a_phantom_gives_its_content_which_is_never_painted) {
    ceq* phantom = add_phantom("ab");
    const ceq* content = dynamic_cast<const cinfo_phantom*>(phantom->info)->content;
    EXPECT_EQ(walk(phantom, ceq_walk::all), std::vector<const ceq*>{content});
    EXPECT_TRUE(walk(phantom, ceq_walk::painted).empty());
}

TEST_F(extra_children, flags_reach_accents_and_the_content_of_phantoms_with_its_children) {
    ceq* x = add_char(ceq_char_typed, 'x');
    ceq* dot = accent(x, 2, 8);
    ceq* phantom = add_phantom("ab");
    ceq* content = dynamic_cast<cinfo_phantom*>(phantom->info)->content;
    eqn->set_flag_recursive(root, CEQ_UNDERLINE, true);
    for (const ceq* n : {root, x, dot, phantom, content, content->first_child, content->first_child->next})
        EXPECT_TRUE(n->has_flag(CEQ_UNDERLINE)) << n->kind;
    eqn->set_flag_recursive(root, CEQ_UNDERLINE, false);
    for (const ceq* n : {root, x, dot, phantom, content, content->first_child, content->first_child->next})
        EXPECT_FALSE(n->has_flag(CEQ_UNDERLINE)) << n->kind;
    // So do the marks of change.
    std::vector<std::uint64_t> before;
    for (const ceq* n : {root, x, dot, phantom, content, content->first_child, content->first_child->next})
        before.push_back(n->changed_at);
    eqn->mark_changed_recursive(root);
    std::size_t i = 0;
    for (const ceq* n : {root, x, dot, phantom, content, content->first_child, content->first_child->next})
        EXPECT_GT(n->changed_at, before[i++]) << n->kind;
}

}  // namespace
