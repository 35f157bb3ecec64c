#include "core/model/ceq.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/ceq_nudge.h"
#include "core/model/ceq_tree.h"

namespace {

struct node_deleter {
    void operator()(ceq* n) const { ceq_free_tree(n); }
};
using node_ptr = std::unique_ptr<ceq, node_deleter>;

TEST(CeqNode, NewNodeStartsFreshWithConsecutiveIds) {
    const std::int32_t first_id = ceq_next_id();
    node_ptr a(ceq_new(ceq_kind_template, 47, 0));
    node_ptr b(ceq_new(ceq_kind_char, 2, 450));
    EXPECT_EQ(a->id, first_id);
    EXPECT_EQ(b->id, first_id + 1);
    EXPECT_EQ(ceq_next_id(), first_id + 2);
    EXPECT_EQ(a->hash(), a->id);

    EXPECT_EQ(b->kind, ceq_kind_char);
    EXPECT_EQ(b->subkind, 2);
    EXPECT_EQ(b->code, 450);
    EXPECT_EQ(b->flags, 0x5000u);
    EXPECT_EQ(b->flags, CEQ_FRESH | CEQ_NEEDS_LAYOUT);
    EXPECT_EQ(b->style, 0);
    EXPECT_EQ(b->size_level, 0);
    EXPECT_EQ(b->info, nullptr);
    EXPECT_EQ(b->param, 0.0f);
    EXPECT_EQ(b->visited, 0);
    EXPECT_TRUE(b->box.equals(myrect()));
    EXPECT_TRUE(b->nudge.is_zero());
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->first_child, nullptr);
    EXPECT_EQ(b->next_accent, nullptr);
}

TEST(CeqNode, KindsAndFlagBitsHaveTheirStoredValues) {
    EXPECT_EQ(ceq_kind_box, 1);
    EXPECT_EQ(ceq_kind_template, 4);
    EXPECT_EQ(ceq_kind_stretchy, 7);
    EXPECT_EQ(ceq_kind_integral, 10);
    EXPECT_EQ(ceq_kind_hphantom, 13);
    EXPECT_EQ(ceq_kind_linespace, 21);
    EXPECT_EQ(
        CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_CLASS | CEQ_HAS_FONT | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_EXTRA,
        CEQ_EXPLICIT_MASK);
    EXPECT_EQ(CEQ_BOX_RULE >> CEQ_BOX_RULE_SHIFT, 3u);
    EXPECT_EQ(CEQ_UNDERLINE, 0x100000u);
    EXPECT_EQ(CEQ_HAS_BACKCOLOR, 0x400000u);
}

TEST(CeqNode, ResetLayoutKeepsOnlyFixedFontStyles) {
    struct Case {
        std::int32_t style;
        std::int32_t expected_style;
        bool has_style_after;
    };
    const Case cases[] = {{35, 35, true}, {33, 33, true}, {3, 0, false}, {10, 0, false}};
    for (const auto& c : cases) {
        node_ptr n(ceq_new(ceq_kind_char, 0, 'x'));
        n->style = c.style;
        n->spacing_class = 4;
        n->param = 2.5f;
        n->flags = CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_COLOR | CEQ_LAID_OUT | CEQ_HAS_EXTRA | CEQ_UNDERLINE |
                   CEQ_TEX_SUBTREE;
        const std::uint64_t changed_before = n->changed_at;
        n->cell.name = "Arial";
        n->cell.face = 3;
        n->reset_layout(2);
        EXPECT_EQ(n->cell.name.length(), c.has_style_after ? 5u : 0u) << c.style;
        EXPECT_EQ(n->cell.face, c.has_style_after ? 3 : 0) << c.style;
        EXPECT_EQ(n->style, c.expected_style) << c.style;
        EXPECT_EQ(n->size_level, 2);
        EXPECT_EQ(n->spacing_class, 0);
        EXPECT_EQ(n->param, 0.0f);
        // The node has changed: whoever painted it paints it again.
        EXPECT_GT(n->changed_at, changed_before);
        // Explicit bits and laid-out go; colour, underline and the reader's marks stay.
        std::uint32_t expected = CEQ_HAS_COLOR | CEQ_UNDERLINE | CEQ_TEX_SUBTREE | CEQ_FRESH | CEQ_NEEDS_LAYOUT;
        if (c.has_style_after) expected |= CEQ_HAS_STYLE;
        EXPECT_EQ(n->flags, expected) << c.style;
    }
}

TEST(CeqNode, SizeIndexGivesIntegralSignsTheirOwnLevels) {
    struct Case {
        std::int32_t kind;
        std::int32_t level;
        std::int32_t index;
    };
    const Case cases[] = {
        {ceq_kind_integral, 3, 8}, {ceq_kind_integral, 4, 9}, {ceq_kind_integral, 0, 0},
        {ceq_kind_integral, 5, 5}, {ceq_kind_template, 3, 3}, {ceq_kind_largeop, 4, 4},
    };
    for (const auto& c : cases) {
        node_ptr n(ceq_new(c.kind, 0, 0));
        n->size_level = c.level;
        EXPECT_EQ(n->size_index(), c.index) << "kind " << c.kind << " level " << c.level;
    }
}

TEST(CeqNode, SetFlagSetsAndClears) {
    node_ptr n(ceq_new(ceq_kind_box, 0, 0));
    n->set_flag(CEQ_UNDERLINE | CEQ_LAID_OUT, true);
    EXPECT_TRUE(n->has_flag(CEQ_UNDERLINE));
    n->set_flag(CEQ_UNDERLINE | CEQ_FRESH, false);
    EXPECT_EQ(n->flags, CEQ_NEEDS_LAYOUT | CEQ_LAID_OUT);
}

TEST(CeqNode, AnyTwoNodesAreEqualButHashByTheirIds) {
    node_ptr a(ceq_new(ceq_kind_box, 0, 0));
    node_ptr b(ceq_new(ceq_kind_char, 0, 0));
    EXPECT_TRUE(a->equals(b.get()));
    EXPECT_FALSE(a->equals(nullptr));
    cinfo_align record;
    EXPECT_FALSE(a->equals(&record));
    EXPECT_NE(a->hash(), b->hash());
    EXPECT_TRUE(a->is_kind_of("ceq"));
    EXPECT_TRUE(a->is_kind_of("myobj"));
    EXPECT_FALSE(a->is_kind_of("cinfo_box"));
    EXPECT_EQ(ceq_info_of(nullptr), nullptr);
}

TEST(CeqRecords, AnswerTheirOwnClassNamesAndNeverCompareEqual) {
    const std::vector<std::pair<std::unique_ptr<ceq_info>, const char*>> records = [] {
        std::vector<std::pair<std::unique_ptr<ceq_info>, const char*>> v;
        v.emplace_back(new cinfo_box, "cinfo_box");
        v.emplace_back(new cinfo_multibox, "cinfo_multibox");
        v.emplace_back(new cinfo_align, "cinfo_align");
        v.emplace_back(new cinfo_char, "cinfo_char");
        v.emplace_back(new cinfo_accent, "cinfo_accent");
        v.emplace_back(new cinfo_stretch, "cinfo_stretch");
        v.emplace_back(new cinfo_boxstyle, "cinfo_boxstyle");
        v.emplace_back(new cinfo_largeop, "cinfo_largeop");
        v.emplace_back(new cinfo_phantom, "cinfo_phantom");
        v.emplace_back(new cinfo_matrix, "cinfo_matrix");
        return v;
    }();
    for (const auto& [record, name] : records) {
        EXPECT_TRUE(record->is_kind_of(name)) << name;
        EXPECT_TRUE(record->is_kind_of("ceq_info")) << name;
        EXPECT_TRUE(record->is_kind_of("myobj")) << name;
        EXPECT_FALSE(record->is_kind_of("ceq")) << name;
        EXPECT_FALSE(record->equals(record.get())) << name;
        for (const auto& [other, other_name] : records) {
            if (other_name != name) {
                EXPECT_FALSE(record->is_kind_of(other_name)) << name << " vs " << other_name;
            }
        }
    }
}

TEST(CeqRecords, StartAsDocumented) {
    cinfo_box box;
    EXPECT_EQ(box.first_dirty, nullptr);
    EXPECT_EQ(box.space_before.unit, cunit::unit_point);
    EXPECT_EQ(box.space_before.value, 0.0f);
    EXPECT_EQ(box.space_after.unit, cunit::unit_point);
    cinfo_char ch;
    EXPECT_EQ(ch.function, 0);
    EXPECT_EQ(ch.accents, nullptr);
    for (ceq* slot : ch.accent_slot) EXPECT_EQ(slot, nullptr);
    cinfo_multibox mb;
    for (std::int32_t s : mb.slots) EXPECT_EQ(s, 0);
    const ceq_attrib attrib;
    EXPECT_EQ(attrib.present, 0);
    EXPECT_EQ(attrib.point_size, 0.0f);
    EXPECT_EQ(attrib.font_number, 0);
}

TEST(CeqRecords, CopiesCarryOverWhatEachKindKeeps) {
    node_ptr line(ceq_new(ceq_kind_stretchy, 23, 0));
    node_ptr accent(ceq_new(ceq_kind_accent, 2, 0));

    cinfo_box box;
    box.first_dirty = line.get();
    box.space_before = cunit(cunit::unit_percent, 50.0f);
    box.space_after = cunit(cunit::unit_mm, 2.0f);
    std::unique_ptr<cinfo_box> box_copy(static_cast<cinfo_box*>(box.copy()));
    EXPECT_EQ(box_copy->first_dirty, nullptr);
    EXPECT_EQ(box_copy->space_before.unit, cunit::unit_percent);
    EXPECT_EQ(box_copy->space_after.value, 2.0f);

    cinfo_multibox mb(3, 7);
    mb.slots[31] = 99;
    std::unique_ptr<cinfo_multibox> mb_copy(static_cast<cinfo_multibox*>(mb.copy()));
    EXPECT_EQ(mb_copy->alignment, 3);
    EXPECT_EQ(mb_copy->value, 7);
    EXPECT_EQ(mb_copy->slots[31], 99);

    cinfo_char ch;
    ch.function = 27;
    ch.accents = accent.get();
    ch.accent_slot[2] = accent.get();
    std::unique_ptr<cinfo_char> ch_copy(static_cast<cinfo_char*>(ch.copy()));
    EXPECT_EQ(ch_copy->function, 0);
    EXPECT_EQ(ch_copy->accents, nullptr);
    EXPECT_EQ(ch_copy->accent_slot[2], nullptr);

    cinfo_phantom ph;
    ph.content = line.get();
    std::unique_ptr<cinfo_phantom> ph_copy(static_cast<cinfo_phantom*>(ph.copy()));
    EXPECT_EQ(ph_copy->content, nullptr);

    cinfo_stretch st;
    st.variant_used = 1;
    st.variant = 4;
    std::unique_ptr<cinfo_stretch> st_copy(static_cast<cinfo_stretch*>(st.copy()));
    EXPECT_EQ(st_copy->variant_used, 1);
    EXPECT_EQ(st_copy->variant, 4);

    cinfo_align al;
    al.mode = 1;
    al.position = 2;
    al.value = 3;
    std::unique_ptr<cinfo_align> al_copy(static_cast<cinfo_align*>(al.copy()));
    EXPECT_EQ(al_copy->mode, 1);
    EXPECT_EQ(al_copy->position, 2);
    EXPECT_EQ(al_copy->value, 3);

    std::unique_ptr<cinfo_largeop> lo_copy(static_cast<cinfo_largeop*>(cinfo_largeop(450, 2).copy()));
    EXPECT_EQ(lo_copy->symbol, 450);
    EXPECT_EQ(lo_copy->value, 2);
    std::unique_ptr<cinfo_accent> ac_copy(static_cast<cinfo_accent*>(cinfo_accent(17).copy()));
    EXPECT_EQ(ac_copy->accent, 17);
    std::unique_ptr<cinfo_boxstyle> bs_copy(static_cast<cinfo_boxstyle*>(cinfo_boxstyle(36).copy()));
    EXPECT_EQ(bs_copy->frame_type, 36);
}

TEST(CeqRecords, MatrixCopyKeepsRuleExtentsInUseWithoutTheirLines) {
    node_ptr line(ceq_new(ceq_kind_stretchy, 23, 0));
    cinfo_matrix m;
    m.rows = 3;
    m.columns = 2;
    m.row_align = 1;
    m.column_align = 4;
    m.same_width = 1;
    m.set_hline(0, 1, 2, line.get());
    m.set_hline(1, 0, 1, nullptr);
    m.set_hline(2, 5, 6, nullptr);  // beyond rows - 2: not carried over
    m.set_vline(0, 0, 2, nullptr);
    m.set_vline(1, 7, 8, nullptr);  // beyond columns - 2
    std::unique_ptr<cinfo_matrix> copy(static_cast<cinfo_matrix*>(m.copy()));
    EXPECT_EQ(copy->rows, 3);
    EXPECT_EQ(copy->columns, 2);
    EXPECT_EQ(copy->row_align, 0);
    EXPECT_EQ(copy->column_align, 0);
    EXPECT_EQ(copy->same_width, 0);
    std::int32_t from = -1, to = -1;
    ceq* node = line.get();
    copy->hline(0, &from, &to, &node);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(node, nullptr);
    copy->hline(2, &from, &to, &node);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    copy->vline(0, &from, &to, nullptr);
    EXPECT_EQ(to, 2);
    copy->vline(1, &from, &to, nullptr);
    EXPECT_EQ(to, 0);
}

TEST(CeqRecords, MatrixRuleAccessorsIgnoreIndexesOutsideTheTable) {
    node_ptr line(ceq_new(ceq_kind_stretchy, 23, 0));
    cinfo_matrix m;
    m.set_hline(31, 4, 5, line.get());
    EXPECT_EQ(m.hline_node(31), line.get());
    m.set_hline(32, 9, 9, line.get());
    m.set_vline(-1, 9, 9, line.get());
    std::int32_t from = 7, to = 7;
    ceq* node = line.get();
    m.hline(32, &from, &to, &node);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(m.vline_node(32), nullptr);
    EXPECT_EQ(m.vline_node(-1), nullptr);
    for (const auto& r : m.vlines) EXPECT_EQ(r.node, nullptr);
}

std::vector<ceq*> listed(const ceqn_nudge_list& list) {
    std::vector<ceq*> out;
    for (const ceq_nudge* r = list.first(); r != list.end(); r = r->next) out.push_back(r->node);
    return out;
}

TEST(CeqNudgeList, KeepsFirstNudgedOrder) {
    node_ptr a(ceq_new(ceq_kind_char, 0, 'a'));
    node_ptr b(ceq_new(ceq_kind_char, 0, 'b'));
    node_ptr c(ceq_new(ceq_kind_char, 0, 'c'));
    ceqn_nudge_list list;
    EXPECT_TRUE(list.is_empty());
    list.add(a.get());
    list.add(b.get());
    list.add(c.get());
    list.add(a.get());  // already listed: stays first
    list.add(nullptr);
    EXPECT_EQ(listed(list), (std::vector<ceq*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(list.count(), 3u);

    list.remove(b.get());
    EXPECT_EQ(listed(list), (std::vector<ceq*>{a.get(), c.get()}));
    list.remove(b.get());
    list.remove(nullptr);
    EXPECT_EQ(list.count(), 2u);

    list.add(b.get());
    EXPECT_EQ(listed(list), (std::vector<ceq*>{a.get(), c.get(), b.get()}));
    list.remove(a.get());
    list.remove(c.get());
    list.remove(b.get());
    EXPECT_TRUE(list.is_empty());
    EXPECT_EQ(list.count(), 0u);
}

TEST(CeqNudgeList, FindsOnlyTheNodeItselfAlthoughAllNodesCompareEqual) {
    node_ptr a(ceq_new(ceq_kind_char, 0, 'a'));
    node_ptr b(ceq_new(ceq_kind_char, 0, 'b'));
    ASSERT_TRUE(a->equals(b.get()));
    ceqn_nudge_list list;
    list.add(a.get());
    EXPECT_TRUE(list.contains(a.get()));
    EXPECT_FALSE(list.contains(b.get()));
    list.remove(b.get());
    EXPECT_TRUE(list.contains(a.get()));
}

TEST(CeqNudgeList, ManyNodesSurviveRehashingInOrder) {
    std::vector<node_ptr> nodes;
    ceqn_nudge_list list;
    for (int i = 0; i < 40; ++i) {
        nodes.emplace_back(ceq_new(ceq_kind_char, 0, i));
        list.add(nodes.back().get());
    }
    for (int i = 0; i < 40; i += 2) list.remove(nodes[i].get());
    const auto order = listed(list);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], nodes[2 * i + 1].get());
}

TEST(CeqNudgeRecord, HashesAndComparesThroughItsNode) {
    node_ptr a(ceq_new(ceq_kind_char, 0, 'a'));
    ceq_nudge empty;
    EXPECT_EQ(empty.hash(), 0);
    EXPECT_FALSE(empty.equals(a.get()));
    ceq_nudge record(a.get());
    EXPECT_EQ(record.hash(), a->id);
    EXPECT_TRUE(record.equals(a.get()));
    EXPECT_FALSE(record.equals(nullptr));
    EXPECT_TRUE(record.is_kind_of("myhash"));
    EXPECT_TRUE(record.is_kind_of("myobj"));
}

}  // namespace
