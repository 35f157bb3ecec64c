// What the screen painter costs on a 50-node equation at 100 %: a full paint (every node drawn)
// against an incremental one after one character changed (the rest kept or copied).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/ceq.h"
#include "core/ceq_info.h"
#include "core/ceq_tree.h"
#include "core/ceqn.h"
#include "core/ceqn_element.h"
#include "layout/ceqn_draw.h"
#include "layout/char_painting.h"
#include "layout/elem_space.h"
#include "layout/element_registry.h"

namespace {

constexpr int k_nodes = 50;
constexpr int k_picture_w = 1200;
constexpr int k_picture_h = 120;
constexpr int k_space_every = 5;

// The character element's painting, for characters laid out here in a plain row.
class bench_char_element : public ceqn_element {
public:
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
    void draw(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor* editor, ceq* node) const override {
        paint_char(dc, painter, editor, node);
    }
};
const bench_char_element bench_char;

void measure_char(ceqn& eqn, ceq* c) {
    c->cell.name = "Times New Roman";
    c->cell.size = 24;
    c->cell.code = static_cast<std::uint16_t>(c->code);
    c->cell.measure(static_cast<float>(eqn.scale));
    const myrect g = c->cell.glyph_box();
    const int ascent = std::max(c->cell.ascent, g.bottom);
    c->box.set(0, 0, c->cell.advance, ascent + c->cell.descent);
    c->extent.set(0, ascent - g.bottom, g.width(), ascent - g.top);
    c->baseline = ascent;
}

// A row of letters, digits and spaces side by side on one baseline.
struct equation {
    ceqn eqn;
    ceqn_paint_state state;
    ceqn_draw painter;
    ceq* changed = nullptr;

    equation() {
        qv_layout_register_elements();
        ceqn_register_kind_element(ceq_kind_char, &bench_char);
        eqn.scale = 100;
        eqn.bounds.set(0, 0, k_picture_w, k_picture_h);
        ceq* root = ceq_new_box(0, 0);
        eqn.set_root(root);
        ceq* last = nullptr;
        for (int i = 0; i < k_nodes; ++i) {
            ceq* n = i % k_space_every == k_space_every - 1 ? celem_space::new_node(5)
                                                            : ceq_new(ceq_kind_char, 0, i % 2 ? 'a' + i % 26 : '0' + i % 10);
            if (n->kind == ceq_kind_char) n->info = new cinfo_char();
            if (last == nullptr) ceq_set_children(root, n); else ceq_append_siblings(last, n);
            last = n;
            if (i == k_nodes / 2) changed = n;
        }
        int x = 10, baseline = 0;
        for (ceq* n = root->first_child; n != nullptr; n = n->next) {
            if (n->kind == ceq_kind_char) measure_char(eqn, n); else ceqn_element_for_node(n)->layout(&eqn, n);
            baseline = std::max(baseline, n->baseline);
        }
        for (ceq* n = root->first_child; n != nullptr; n = n->next) {
            n->box.offset(x, 30 + baseline - n->baseline);
            x = n->box.right;
        }
        root->box.set(0, 0, x + 10, k_picture_h - 10);
        root->extent = root->box;
        painter.eqn = &eqn;
        painter.state = &state;
        painter.resize_buffers(nullptr);
        painter.paint();
    }
};

void BM_FullPaint(benchmark::State& st) {
    equation e;
    for (auto _ : st) {
        e.eqn.set_flag_recursive(e.eqn.root, CEQ_PAINTED, false);
        benchmark::DoNotOptimize(e.painter.paint());
    }
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_FullPaint);

void BM_IncrementalPaintAfterOneChange(benchmark::State& st) {
    equation e;
    int flip = 0;
    for (auto _ : st) {
        e.changed->code = (flip ^= 1) ? 'x' : 'y';
        e.changed->cell.code = static_cast<std::uint16_t>(e.changed->code);
        e.changed->set_flag(CEQ_PAINTED, false);
        e.eqn.root->set_flag(CEQ_PAINTED, false);
        benchmark::DoNotOptimize(e.painter.paint());
    }
    st.SetItemsProcessed(st.iterations() * k_nodes);
}
BENCHMARK(BM_IncrementalPaintAfterOneChange);

}  // namespace
