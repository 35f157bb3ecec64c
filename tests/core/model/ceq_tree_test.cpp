/*
 * Tests the tree operations on ceq nodes: sibling counts and ends, splicing whole lists before or
 * after a node, unlinking, wrapping in a multibox, filling boxes, finding first and last boxes,
 * measuring baselines, finding enclosing templates, attaching accents and freeing. The helpers
 * build fixtures by hand. chain links nodes into a sibling list, children reads a parent's list
 * back in order, and expect_consistent checks the back-links. TreeTest frees each node given to
 * own at teardown, so a test owns only its roots and lets linked children go with them. The
 * TreeFree tests count deletions through counted_node to see which nodes a free reaches.
 */
#include "core/model/ceq_tree.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/model_test_support.h"

namespace {

using model_test::counted_node;

// Links nodes into a sibling list under parent (which may be null); returns the head.
ceq* chain(ceq* parent, std::initializer_list<ceq*> nodes) {
    // Sets parent, previous and next in list order; the last node's next is not touched, so the
    // nodes should come in unlinked. Only the head is stored as the parent's first_child.
    ceq* previous = nullptr;
    for (ceq* n : nodes) {
        n->parent = parent;
        n->previous = previous;
        if (previous != nullptr) previous->next = n;
        previous = n;
    }
    // An empty list gives a null head, and with a parent given that also sets its first_child to
    // null.
    ceq* head = nodes.size() > 0 ? *nodes.begin() : nullptr;
    if (parent != nullptr) parent->first_child = head;
    return head;
}

// Follows next from first_child, so the vector holds the list order the tests compare against.
std::vector<ceq*> children(const ceq* parent) {
    std::vector<ceq*> out;
    for (ceq* n = parent->first_child; n != nullptr; n = n->next) out.push_back(n);
    return out;
}

// Checks the sibling invariants under parent.
void expect_consistent(const ceq* parent) {
    // Walking forward through next while checking previous tests both directions of each link, and
    // parent for every member.
    const ceq* previous = nullptr;
    for (const ceq* n = parent->first_child; n != nullptr; n = n->next) {
        EXPECT_EQ(n->parent, parent);
        EXPECT_EQ(n->previous, previous);
        previous = n;
    }
}

class TreeTest : public ::testing::Test {
protected:
    // Only roots are passed to own; freeing a root takes the children linked under it, so children
    // are never owned separately.
    void TearDown() override {
        for (ceq* n : owned_) ceq_free_tree(n);
    }
    ceq* own(ceq* n) {
        owned_.push_back(n);
        return n;
    }
    ceq* box() { return ceq_new_box(0, 0); }
    ceq* ch(int c) { return ceq_new(ceq_kind_char, 0, c); }

private:
    std::vector<ceq*> owned_;
};

// Every member of the list, not only the head, must report the same count and the same two ends;
// null gives 0 and null.
TEST_F(TreeTest, CountsAndEndsOfSiblingLists) {
    ceq* parent = own(box());
    ceq* n[4] = {ch('a'), ch('b'), ch('c'), ch('d')};
    chain(parent, {n[0], n[1], n[2], n[3]});
    for (ceq* x : n) {
        EXPECT_EQ(ceq_sibling_count(x), 4);
        EXPECT_EQ(ceq_first_sibling(x), n[0]);
        EXPECT_EQ(ceq_last_sibling(x), n[3]);
    }
    EXPECT_EQ(ceq_sibling_count(nullptr), 0);
    EXPECT_EQ(ceq_first_sibling(nullptr), nullptr);
    EXPECT_EQ(ceq_first_child(parent), n[0]);
}

TEST_F(TreeTest, InsertBeforeTheFirstChildBecomesTheParentsFirstChild) {
    ceq* parent = own(box());
    ceq* a = ch('a');
    ceq* b = ch('b');
    chain(parent, {a, b});
    ceq* x = ch('x');
    ceq* y = ch('y');
    chain(nullptr, {x, y});
    // y is the second node of x-y, yet the whole list from its head x is moved and x is returned;
    // because a was the first child, x now becomes the parent's first_child.
    EXPECT_EQ(ceq_insert_before(a, y), x);  // the list pointer may be anywhere in its list
    EXPECT_EQ(children(parent), (std::vector<ceq*>{x, y, a, b}));
    expect_consistent(parent);

    ceq* z = ch('z');
    // Inserting before a child that is not first must leave the parent's first_child as it was.
    ceq_insert_before(b, z);
    EXPECT_EQ(children(parent), (std::vector<ceq*>{x, y, a, z, b}));
    expect_consistent(parent);
}

TEST_F(TreeTest, InsertBeforeALoneNodeOnlyLinksTheList) {
    ceq* lone = own(ch('l'));
    ceq* x = ch('x');
    // lone has no parent, so no first_child can change; x only gets linked in front and keeps a
    // null parent.
    ceq_insert_before(lone, x);
    EXPECT_EQ(x->next, lone);
    EXPECT_EQ(lone->previous, x);
    EXPECT_EQ(x->parent, nullptr);
    EXPECT_EQ(ceq_first_sibling(lone), x);
    // x is not owned, so it is unlinked before being freed; lone, which teardown frees, then no
    // longer points at it.
    ceq_unlink(x);
    ceq_free_tree(x);
}

TEST_F(TreeTest, InsertAfterSplicesTheWholeListWherePointedAtItsMiddle) {
    ceq* parent = own(box());
    ceq* a = ch('a');
    ceq* b = ch('b');
    chain(parent, {a, b});
    ceq* x = ch('x');
    ceq* y = ch('y');
    ceq* z = ch('z');
    chain(nullptr, {x, y, z});
    // Given y, the middle of x-y-z, the whole list from x goes in after a, and its head is
    // returned.
    EXPECT_EQ(ceq_insert_after(a, y), x);
    EXPECT_EQ(children(parent), (std::vector<ceq*>{a, x, y, z, b}));
    expect_consistent(parent);
    ceq* w = ch('w');
    // Splicing after the last child makes the new node the tail, with a null next.
    ceq_insert_after(b, w);
    EXPECT_EQ(children(parent), (std::vector<ceq*>{a, x, y, z, b, w}));
    EXPECT_EQ(w->next, nullptr);
    expect_consistent(parent);
}

TEST_F(TreeTest, AppendAndSetChildren) {
    ceq* parent = own(box());
    ceq* a = ch('a');
    chain(parent, {a});
    ceq* x = ch('x');
    ceq* y = ch('y');
    chain(nullptr, {x, y});
    // The list of y is added from its head x after a's last sibling, and x is returned.
    EXPECT_EQ(ceq_append_siblings(a, y), x);
    EXPECT_EQ(children(parent), (std::vector<ceq*>{a, x, y}));
    expect_consistent(parent);

    ceq* other = own(box());
    ceq* p = ch('p');
    ceq* q = ch('q');
    chain(nullptr, {p, q});
    // Given q, the second of p-q, the whole list from p becomes other's children.
    EXPECT_EQ(ceq_set_children(other, q), p);
    EXPECT_EQ(children(other), (std::vector<ceq*>{p, q}));
    expect_consistent(other);
}

TEST_F(TreeTest, UnlinkJoinsNeighboursAndMovesTheFirstChild) {
    ceq* parent = own(box());
    ceq* a = ch('a');
    ceq* b = ch('b');
    ceq* c = ch('c');
    chain(parent, {a, b, c});
    ceq* grandchild = ch('g');
    chain(b, {grandchild});

    // unlink returns the node it was given, with its sibling and parent links cleared but its own
    // children kept.
    EXPECT_EQ(ceq_unlink(b), b);
    EXPECT_EQ(children(parent), (std::vector<ceq*>{a, c}));
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->previous, nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->first_child, grandchild);  // children stay
    // b is out of parent's list now, so teardown would not reach it.
    ceq_free_tree(b);

    // Deleting the first child moves the parent's first_child on to c and clears c's previous.
    ceq_delete(a);
    EXPECT_EQ(parent->first_child, c);
    EXPECT_EQ(c->previous, nullptr);
    expect_consistent(parent);
    EXPECT_EQ(ceq_unlink(nullptr), nullptr);
}

TEST_F(TreeTest, WrapInMultiboxTakesTheBoxsPlace) {
    // A template holds the boxes to be wrapped; only the box kind is wrapped, as the end of this
    // test shows.
    ceq* tmpl = own(ceq_new(ceq_kind_template, 6, 0));
    ceq* first = box();
    ceq* second = box();
    chain(tmpl, {first, second});

    // The wrapper takes first's place in tmpl's list and holds first as its only child; alignment
    // 3 and value 9 are read back from its cinfo_multibox record.
    ceq* wrapper = ceq_wrap_in_multibox(first, 3, 9);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->kind, ceq_kind_multibox);
    auto* info = dynamic_cast<cinfo_multibox*>(wrapper->info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->alignment, 3);
    EXPECT_EQ(info->value, 9);
    EXPECT_EQ(children(tmpl), (std::vector<ceq*>{wrapper, second}));
    expect_consistent(tmpl);
    EXPECT_EQ(children(wrapper), (std::vector<ceq*>{first}));
    expect_consistent(wrapper);

    // A box in the middle of a list, at a level whose size index it takes.
    second->size_level = 5;
    // third is added so that the box being wrapped sits between two siblings.
    ceq* third = box();
    ceq_insert_after(second, third);
    // With no extra arguments the alignment reads back as 0, and the wrapper copies the box's
    // size_level, 5.
    ceq* middle_wrapper = ceq_wrap_in_multibox(second);
    ASSERT_NE(middle_wrapper, nullptr);
    EXPECT_EQ(middle_wrapper->size_level, 5);
    EXPECT_EQ(dynamic_cast<cinfo_multibox*>(middle_wrapper->info)->alignment, 0);
    EXPECT_EQ(children(tmpl), (std::vector<ceq*>{wrapper, middle_wrapper, third}));
    expect_consistent(tmpl);

    // A character node and null both give null, and the character stays where it was, for
    // teardown.
    ceq* character = own(ch('x'));
    EXPECT_EQ(ceq_wrap_in_multibox(character), nullptr);
    EXPECT_EQ(ceq_wrap_in_multibox(nullptr), nullptr);
}

TEST_F(TreeTest, FillBoxTakesABoxsChildrenOrAWholeList) {
    // source is not owned because filling from a box moves its children over and frees the box.
    ceq* target = own(box());
    ceq* source = box();
    ceq* a = ch('a');
    ceq* b = ch('b');
    chain(source, {a, b});
    ceq_fill_box(target, source);  // source is freed
    EXPECT_EQ(children(target), (std::vector<ceq*>{a, b}));
    expect_consistent(target);

    ceq* target2 = own(box());
    ceq* x = ch('x');
    ceq* y = ch('y');
    chain(nullptr, {x, y});
    // Given y, a character and not a box, the whole list from its head x becomes target2's
    // children.
    ceq_fill_box(target2, y);
    EXPECT_EQ(children(target2), (std::vector<ceq*>{x, y}));
    expect_consistent(target2);
}

TEST_F(TreeTest, FirstBoxOfAFractionFollowsTheWesternSetting) {
    model_test::scoped_styleset_folder restore;  // restores the program values
    ceq* root = own(box());
    // A vertical fraction whose list holds a numerator, a denominator and a stretchy bar.
    ceq* fraction = ceq_new(ceq_kind_template, ctempl_code_vertical_fraction, 0);
    chain(root, {fraction});
    ceq* numerator = box();
    ceq* denominator = box();
    ceq* bar = ceq_new(ceq_kind_stretchy, 23, 0);
    chain(fraction, {numerator, denominator, bar});

    // With western set, the fraction's first box is the denominator and its last the numerator;
    // once it is cleared they follow list order.
    ceqn_program().western = 1;
    EXPECT_EQ(ceq_first_box(numerator), denominator);
    EXPECT_EQ(ceq_last_box(numerator), numerator);
    ceqn_program().western = 0;
    EXPECT_EQ(ceq_first_box(numerator), numerator);
    EXPECT_EQ(ceq_last_box(numerator), denominator);

    // Other templates are not affected.
    ceqn_program().western = 1;
    fraction->subkind = 1;
    EXPECT_EQ(ceq_first_box(numerator), numerator);
    // Still with western set, subkind 1 keeps list order, while each of these codes puts the
    // second box first, as the fraction did.
    for (std::int32_t code : {7, 40, 52, 55}) {
        fraction->subkind = code;
        EXPECT_EQ(ceq_first_box(numerator), denominator) << code;
    }
}

// The lines sit in a rowbox behind a mathstrut, so finding a box from the multibox or from the
// strut must pass the strut and descend into the rowbox.
TEST_F(TreeTest, FirstBoxDescendsThroughMultiLineBoxes) {
    ceq* multi = own(ceq_new_multibox(0, 0));
    ceq* strut = ceq_new(ceq_kind_mathstrut, 0, 0);
    ceq* row = ceq_new(ceq_kind_rowbox, 0, 0);
    ceq* line1 = box();
    ceq* line2 = box();
    chain(multi, {strut, row});
    chain(row, {line1, line2});
    EXPECT_EQ(ceq_first_box(multi), line1);
    EXPECT_EQ(ceq_first_box(strut), line1);
    EXPECT_EQ(ceq_last_box(strut), line2);
    // A lone character has no box to find, and gives null like a null node.
    EXPECT_EQ(ceq_first_box(own(ch('c'))), nullptr);
    EXPECT_EQ(ceq_first_box(nullptr), nullptr);
}

TEST_F(TreeTest, MaxBaselineForLevelMeasuresFromTheListsParent) {
    // The second value given to box.set is added to the baseline, and so are those of ancestors
    // below the list's parent; the comments give each sum.
    ceq* root = own(box());
    ceq* a = box();
    a->box.set(0, 10, 50, 40);
    a->baseline = 20;  // 30
    ceq* tmpl = ceq_new(ceq_kind_template, 6, 0);
    tmpl->box.set(0, 5, 50, 90);
    ceq* inner = box();
    inner->box.set(0, 40, 50, 80);
    inner->baseline = 10;  // 5 + 40 + 10 = 55
    chain(tmpl, {inner});
    ceq* script = box();
    script->size_level = 1;
    script->box.set(0, 100, 10, 120);
    script->baseline = 15;  // another level: skipped with its subtree
    ceq* deep = box();
    deep->box.set(0, 0, 1, 1);
    deep->baseline = 500;
    chain(script, {deep});
    chain(root, {a, tmpl, script});
    // Level 0 sees a at 10 + 20 = 30 and inner at 5 + 40 + 10 = 55, so 55; script, at level 1, is
    // skipped with its subtree, so deep's 500 never counts. Level 1 sees only script: 100 + 15 =
    // 115. A null list gives 0.
    EXPECT_EQ(ceq_max_baseline_for_level(root->first_child, 0), 55);
    EXPECT_EQ(ceq_max_baseline_for_level(root->first_child, 1), 115);
    EXPECT_EQ(ceq_max_baseline_for_level(nullptr, 0), 0);
}

TEST_F(TreeTest, EnclosingTemplatesAndKinds) {
    // Nesting: outer template, box b1, inner template, box b2, then character c.
    ceq* outer = own(ceq_new(ceq_kind_template, 16, 0));
    ceq* b1 = box();
    chain(outer, {b1});
    ceq* inner = ceq_new(ceq_kind_template, 2, 0);
    chain(b1, {inner});
    ceq* b2 = box();
    chain(inner, {b2});
    ceq* c = ch('x');
    chain(b2, {c});

    // The nearest template above c is inner, and a template asked for its own enclosing template
    // gives itself.
    EXPECT_EQ(ceq_enclosing_template(c), inner);
    EXPECT_EQ(ceq_enclosing_template(inner), inner);
    const std::int32_t scripts[] = {15, 16, 17, 18, 19, 20};
    // Restricted to the subkinds 15-20, inner (2) is passed over and outer (16) is found.
    EXPECT_EQ(ceq_enclosing_template_in(c, scripts, 6), outer);
    EXPECT_EQ(ceq_find_template_ancestor(c, 2), inner);
    EXPECT_EQ(ceq_find_template_ancestor(c, 47), nullptr);
    const std::int32_t kinds[] = {ceq_kind_box};
    // The nearest ancestor of an allowed kind is taken, so b2 is found, not b1.
    EXPECT_EQ(ceq_enclosing_kind_in(c, kinds, 1), b2);
    EXPECT_EQ(ceq_enclosing_template(nullptr), nullptr);
}

TEST_F(TreeTest, AccentsAttachInSlotsAndDetachLastFirst) {
    ceq* c = own(ch('x'));
    // The cinfo_char record holds the accent slots and list; without one, as with bare below,
    // attaching does nothing.
    c->info = new cinfo_char;
    auto* info = dynamic_cast<cinfo_char*>(c->info);
    ceq* hat = ceq_new(ceq_kind_accent, 2, 0);
    ceq* dot = ceq_new(ceq_kind_accent, 2, 0);
    ceq* prime = ceq_new(ceq_kind_accent, 1, 0);
    // Each attach call fills its numbered slot; when the slot is taken, the new accent is chained
    // after the one there through next and previous. Every accent also joins one list in attach
    // order, through accents and next_accent, and gets the character as parent.
    ceq_attach_accent_2(c, hat);
    ceq_attach_accent_2(c, dot);  // stacked on hat
    ceq_attach_accent_1(c, prime);
    EXPECT_EQ(info->accent_slot[2], hat);
    EXPECT_EQ(hat->next, dot);
    EXPECT_EQ(dot->previous, hat);
    EXPECT_EQ(info->accent_slot[1], prime);
    EXPECT_EQ(prime->parent, c);
    EXPECT_EQ(info->accents, hat);
    EXPECT_EQ(hat->next_accent, dot);
    EXPECT_EQ(dot->next_accent, prime);

    // Two accents at different positions: only the later one's slot is cleared.
    EXPECT_EQ(ceq_remove_last_accent(c), prime);
    EXPECT_EQ(info->accent_slot[1], nullptr);
    EXPECT_EQ(info->accent_slot[2], hat);
    EXPECT_EQ(dot->next_accent, nullptr);
    // Removed accents are detached from c and no longer freed with it, so the test deletes each
    // one.
    delete prime;
    // Stacked: the earlier accent lets go of it.
    EXPECT_EQ(ceq_remove_last_accent(c), dot);
    EXPECT_EQ(hat->next, nullptr);
    EXPECT_EQ(hat->next_accent, nullptr);
    EXPECT_EQ(info->accent_slot[2], hat);
    delete dot;
    // The only one: every slot and the list are cleared.
    EXPECT_EQ(ceq_remove_last_accent(c), hat);
    for (ceq* slot : info->accent_slot) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(info->accents, nullptr);
    delete hat;
    // With no accents left, removing one gives null.
    EXPECT_EQ(ceq_remove_last_accent(c), nullptr);

    // Without a record nothing is attached.
    ceq* bare = own(ch('y'));
    ceq* lost = ceq_new(ceq_kind_accent, 0, 0);
    ceq_attach_accent_0(bare, lost);
    EXPECT_EQ(lost->parent, nullptr);
    // lost was never attached, so it is deleted here.
    delete lost;
    EXPECT_EQ(ceq_remove_last_accent(bare), nullptr);
}

TEST(TreeFree, FreesSubtreesAccentsPhantomContentsAndMatrixRules) {
    // The counter is static and shared by these tests, so each test starts it again at 0.
    counted_node::deleted = 0;
    auto* root = new counted_node(ceq_kind_box);
    root->info = new cinfo_box;

    // A character with two accents.
    auto* character = new counted_node(ceq_kind_char, 0, 'x');
    character->info = new cinfo_char;
    ceq_attach_accent_2(character, new counted_node(ceq_kind_accent, 2));
    ceq_attach_accent_3(character, new counted_node(ceq_kind_accent, 3));

    // A phantom owning a content box with one child.
    auto* phantom = new counted_node(ceq_kind_hphantom);
    auto* ph = new cinfo_phantom;
    phantom->info = ph;
    ph->content = new counted_node(ceq_kind_box);
    chain(ph->content, {new counted_node(ceq_kind_char, 0, 'p')});

    // A 3 x 2 matrix: rules 0-1 between rows and 0 between columns are owned; a node left in
    // rule 2 (beyond rows - 2) is not the matrix's to free.
    auto* matrix = new counted_node(ceq_kind_template, ctempl_code_matrix);
    auto* m = new cinfo_matrix;
    matrix->info = m;
    m->rows = 3;
    m->columns = 2;
    m->set_hline(0, 0, 1, new counted_node(ceq_kind_stretchy, 23));
    m->set_hline(1, 0, 1, new counted_node(ceq_kind_stretchy, 23));
    m->set_vline(0, 0, 2, new counted_node(ceq_kind_stretchy, 23));
    auto* stray = new counted_node(ceq_kind_stretchy, 23);
    // With 3 rows only horizontal rules 0 and 1 are owned, so what is in rule 2 stays the test's.
    m->set_hline(2, 0, 1, stray);
    auto* column1 = new counted_node(ceq_kind_rowbox);
    auto* column2 = new counted_node(ceq_kind_rowbox);
    chain(matrix, {column1, column2});
    chain(column1, {new counted_node(ceq_kind_box), new counted_node(ceq_kind_box), new counted_node(ceq_kind_box)});

    chain(root, {character, phantom, matrix});
    // root, character + 2 accents, phantom + content + its child, matrix + 3 rules, 2 columns + 3 cells
    ceq_free_tree(root);
    // 1 + 3 + 3 + 4 + 5 = 16 deletions, none of them stray, which is deleted by hand afterwards.
    EXPECT_EQ(counted_node::deleted, 1 + 3 + 3 + 4 + 5);
    delete stray;
}

TEST(TreeFree, SingleRowAndColumnMatrixOwnsNoRules) {
    counted_node::deleted = 0;
    auto* matrix = new counted_node(ceq_kind_template, ctempl_code_matrix);
    auto* m = new cinfo_matrix;
    matrix->info = m;
    m->rows = 1;
    m->columns = 1;
    auto* stray = new counted_node(ceq_kind_stretchy, 23);
    // With one row and one column no rule lies between rows, so what is in rule 0 is not freed
    // either.
    m->set_hline(0, 0, 0, stray);
    ceq_free_tree(matrix);
    EXPECT_EQ(counted_node::deleted, 1);
    delete stray;
}

TEST(TreeFree, FreeingANodeKeepsItsChildrenDetached) {
    counted_node::deleted = 0;
    auto* parent = new counted_node(ceq_kind_box);
    auto* middle = new counted_node(ceq_kind_template, 6);
    auto* after = new counted_node(ceq_kind_char);
    chain(parent, {middle, after});
    auto* k1 = new counted_node(ceq_kind_box);
    auto* k2 = new counted_node(ceq_kind_box);
    chain(middle, {k1, k2});
    // Only middle is deleted; its children come back as a list headed by k1 with null parents, and
    // middle leaves parent's list, so after becomes the first child.
    ceq* head = ceq_free_node_keep_children(middle);
    EXPECT_EQ(counted_node::deleted, 1);
    EXPECT_EQ(head, k1);
    EXPECT_EQ(k1->parent, nullptr);
    EXPECT_EQ(k2->parent, nullptr);
    EXPECT_EQ(parent->first_child, after);
    // Freeing k2, then k1, then parent with after brings the count to 5, one per node.
    ceq_free_tree(head->next);
    ceq_free_tree(head);
    ceq_free_tree(parent);
    EXPECT_EQ(counted_node::deleted, 5);
}

}  // namespace
