// After random edits, the incremental layout (rows re-placed from their first dirty child) must
// give every node the box, extent and baseline that a layout from scratch gives it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/myinputstream.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/services/ceqn_layout.h"
#include "layout/geometry/row_layout.h"
#include "layout/geometry/row_spacing.h"
#include "layout/layout_fixture.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "layout/templates/matrix/ctempl_matrix.h"
#include "layout/templates/roots/ctempl_radical.h"
#include "layout/templates/scripts/ctempl_scripts.h"
#include "layout/templates/scripts/ctempl_underover.h"
#include "layout/templates/test_templates.h"
#include "support/environment.h"

namespace {

using layout_test::fixture;

constexpr int typed_codes[] = {'a', 'b', 'x', 's', 'i', 'n', 'h', 'f', '1', '2', ',', '+', '-', '=', '<', '('};
constexpr int symbol_codes[] = {ceqn_symbol_plus, ceqn_symbol_minus, ceqn_symbol_equal, 0, 57, 100, 169};

// Which templates the edits put in: none, the stand-in stack of the template tests, the fences
// and fractions, the radicals and matrices, scripts of every code (and mode, in range or not)
// mixed with fractions and radicals for them to attach to, or under and over scripts.
enum class template_source { none, stand_ins, fences_and_fractions, radicals_and_matrices, scripts, under_over };

// The same edits are made on two equations; one is laid out incrementally, the other from scratch.
class twin_edits {
public:
    // With templates, one edit in five puts a template into a box, and later edits reach into its
    // boxes.
    explicit twin_edits(unsigned seed, template_source templates = template_source::none, bool row_marks = false)
        : rng_(seed),
          templates_(templates),
          with_templates_(templates != template_source::none),
          row_marks_(row_marks) {}

    // A random edit, applied to both roots at the same place.
    void edit(ceqn& a, ceqn& b) {
        std::vector<ceq*> boxes_a;
        std::vector<ceq*> boxes_b;
        collect_boxes(a.root, boxes_a);
        collect_boxes(b.root, boxes_b);
        const std::size_t which = pick(boxes_a.size());
        ceq* box_a = boxes_a[which];
        ceq* box_b = boxes_b[which];
        const int count = ceq_sibling_count(box_a->first_child);
        if (with_templates_ && pick(5) == 0) {
            insert_template(a, box_a, count, b, box_b);
            return;
        }
        // With row marks, one edit in four puts a zero-width mark into a box: the spacing of the
        // node before it is then decided past it, by the node after.
        if (row_marks_ && pick(4) == 0) {
            constexpr std::int32_t marks[] = {ceq_kind_align, ceq_kind_vphantom, ceq_kind_mathstrut_ascent,
                                              ceq_kind_mathstrut_descent};
            insert(a, box_a, count, ceq_new(marks[pick(std::size(marks))], 0, 0), box_b, b);
            return;
        }
        const int op = static_cast<int>(pick(10));
        if (op < 4 || count == 0) {
            const int code = typed_codes[pick(std::size(typed_codes))];
            insert(a, box_a, count, qv::test::styled_char(ceq_char_typed, code), box_b, b);
        } else if (op < 6) {
            const int code = symbol_codes[pick(std::size(symbol_codes))];
            insert(a, box_a, count, qv::test::styled_char(ceq_char_symbol, code), box_b, b);
        } else if (op < 7 && box_a == a.root) {
            insert(a, box_a, count, ceq_new_box(0, 0), box_b, b);
        } else if (op < 8) {
            accent(a, box_a, b, box_b, count);
        } else {
            remove(a, box_a, b, box_b, count);
        }
    }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    static void collect_boxes(ceq* n, std::vector<ceq*>& out) {
        if (n == nullptr) return;
        if (n->kind == ceq_kind_box) out.push_back(n);
        for (ceq* c = n->first_child; c != nullptr; c = c->next) collect_boxes(c, out);
    }
    static ceq* copy_of(const ceq* n) {
        if (n->kind == ceq_kind_box) return ceq_new_box(0, 0);
        if (n->kind != ceq_kind_char) return ceq_new(n->kind, n->subkind, n->code);
        return qv::test::styled_char(n->subkind, n->code);
    }
    // A fence or a fraction of any code, with a random delimiter or bar.
    ceq* new_fence_or_fraction(std::size_t which, std::size_t symbol) {
        constexpr std::int32_t delimiters[] = {cvariable_code_lparen,        cvariable_code_rbracket,
                                               cvariable_code_lbrace,        cvariable_code_langle,
                                               cvariable_code_vertical_line, cvariable_code_vertical_triple_line};
        constexpr std::int32_t bars[] = {cvariable_code_vertical_line, cvariable_code_vertical_double_line,
                                         cvariable_code_vertical_triple_line};
        constexpr std::int32_t rules[] = {cvariable_code_horizontal_line, cvariable_code_horizontal_double_line,
                                          cvariable_code_horizontal_triple_line,
                                          cvariable_code_horizontal_transparent_line};
        const std::int32_t delimiter = delimiters[symbol % std::size(delimiters)];
        switch (which) {
            case 0:
                return ctempl_left_right::new_node(delimiter, delimiters[(symbol + 1) % std::size(delimiters)]);
            case 1:
                return ctempl_left::new_node(delimiter);
            case 2:
                return ctempl_right::new_node(delimiter);
            case 3:
                return ctempl_mid::new_node(bars[symbol % std::size(bars)]);
            case 4:
                return ctempl_vertical_fraction::new_node(rules[symbol % std::size(rules)]);
            case 5:
                return ctempl_script_vertical_fraction::new_node();
            case 6:
                return ctempl_diagonal_fraction::new_node();
            case 7:
                return ctempl_script_diagonal_fraction::new_node();
            default:
                return ctempl_slash_fraction::new_node();
        }
    }
    // A radical of any code, or a matrix of up to 3 x 3 with rules across all of it and down its
    // last row, same-width columns or not and any row alignment.
    ceq* new_radical_or_matrix(std::size_t which, std::size_t symbol) {
        switch (which % 5) {
            case 0:
                return ctempl_sqrt::new_node();
            case 1:
                return ctempl_root_of::new_node();
            case 2:
                return ctempl_rsqrt::new_node();
            case 3:
                return ctempl_rroot_of::new_node();
            default:
                break;
        }
        const auto columns = static_cast<std::int32_t>(1 + symbol % 3);
        const auto rows = static_cast<std::int32_t>(1 + which % 3);
        ceq* m = ctempl_matrix::new_node(columns, rows, 1, static_cast<std::int32_t>(symbol % 3));
        ctempl_matrix::record_of(m)->same_width = symbol % 2 == 0 ? 1 : 0;
        ctempl_matrix::add_rule(m, true, 0, 0, columns - 1);
        ctempl_matrix::add_rule(m, false, 0, rows - 1, rows - 1);
        return m;
    }
    // Two times in three a script template of any code, its mode 0-6 (6 lies outside the modes) and
    // its value -1 to 2 hundredths of a point size; else a fraction or a root to serve as a base.
    ceq* new_script_or_base(std::size_t which, std::size_t symbol, std::int32_t mode, std::int32_t value) {
        if (which % 3 == 2) {
            return symbol % 2 == 0 ? ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line)
                                   : ctempl_sqrt::new_node();
        }
        constexpr ceq* (*scripts[])() = {
            ctempl_subscript_superscript::new_node,   ctempl_subscript::new_node,  ctempl_superscript::new_node,
            ctempl_lsubscript_lsuperscript::new_node, ctempl_lsubscript::new_node, ctempl_lsuperscript::new_node,
        };
        ceq* node = scripts[symbol % std::size(scripts)]();
        ctempl_align_of(node)->mode = (mode + static_cast<std::int32_t>(which)) % 7;
        ctempl_align_of(node)->value = value * 20;
        return node;
    }
    // An under, over or under-and-over script template.
    static ceq* new_under_over(std::size_t which) {
        switch (which % 3) {
            case 0:
                return ctempl_under_over_script::new_node();
            case 1:
                return ctempl_under_script::new_node();
            default:
                return ctempl_over_script::new_node();
        }
    }
    // A stack of one of two codes, or a fence or fraction, at the box's level, with a random
    // alignment (and fence mode and height step).
    void insert_template(ceqn& a, ceq* box_a, int count, ceqn& b, ceq* box_b) {
        const ctempl_code code = pick(2) == 0 ? ctempl_code_box : ctempl_code_sqrt;
        const auto position = static_cast<std::int32_t>(pick(3));
        const auto mode = static_cast<std::int32_t>(pick(6));
        const auto value = static_cast<std::int32_t>(pick(4)) - 1;
        const std::size_t which = pick(9);
        const std::size_t symbol = pick(6);
        const int at = static_cast<int>(pick(static_cast<std::size_t>(count) + 1));
        for (auto [box, e] : {std::pair<ceq*, ceqn*>{box_a, &a}, {box_b, &b}}) {
            const bool real = templates_ == template_source::fences_and_fractions;
            ceq* node = templates_ == template_source::under_over              ? new_under_over(which)
                        : templates_ == template_source::radicals_and_matrices ? new_radical_or_matrix(which, symbol)
                        : templates_ == template_source::scripts ? new_script_or_base(which, symbol, mode, value)
                        : real                                   ? new_fence_or_fraction(which, symbol)
                                                                 : template_test::new_stack(code);
            if (cinfo_align* a = ctempl_align_of(node)) a->position = position;
            if (real && which <= 3) {
                ctempl_align_of(node)->mode = mode;
                ctempl_align_of(node)->value = value;
            }
            ceq_apply_size_level(node, box->size_index());
            link(box, at, node);
            e->mark_dirty_upwards(node);
        }
    }
    static void link(ceq* box, int position, ceq* node) {
        if (position == 0) {
            if (box->first_child == nullptr) {
                ceq_set_children(box, node);
            } else {
                ceq_insert_before(box->first_child, node);
            }
        } else {
            ceq_insert_after(qv::test::nth_child(box, position - 1), node);
        }
    }
    void insert(ceqn& a, ceq* box_a, int count, ceq* node_a, ceq* box_b, ceqn& b) {
        const int position = static_cast<int>(pick(static_cast<std::size_t>(count) + 1));
        ceq* node_b = copy_of(node_a);
        link(box_a, position, node_a);
        link(box_b, position, node_b);
        a.mark_dirty_upwards(node_a);
        b.mark_dirty_upwards(node_b);
    }
    void accent(ceqn& a, ceq* box_a, ceqn& b, ceq* box_b, int count) {
        if (count == 0) return;
        const int position = static_cast<int>(pick(static_cast<std::size_t>(count)));
        ceq* ca = qv::test::nth_child(box_a, position);
        ceq* cb = qv::test::nth_child(box_b, position);
        if (ca->kind != ceq_kind_char) return;
        const int place = static_cast<int>(pick(3));  // before, after, above
        const int code = place == 2 ? 8 : 5;          // a dot above, primes beside
        for (auto [c, e] : {std::pair<ceq*, ceqn*>{ca, &a}, {cb, &b}}) {
            ceq* mark = ceq_new(ceq_kind_accent, place, ceqn_symbol_at(388)->index);
            mark->info = new cinfo_accent(code);
            mark->code = place == 2 ? 171 : 388;
            ceq_attach_accent(c, place, mark);
            e->mark_dirty_upwards(c);
        }
    }
    void remove(ceqn& a, ceq* box_a, ceqn& b, ceq* box_b, int count) {
        if (count == 0) return;
        const int position = static_cast<int>(pick(static_cast<std::size_t>(count)));
        for (auto [box, e] : {std::pair<ceq*, ceqn*>{box_a, &a}, {box_b, &b}}) {
            ceq* victim = qv::test::nth_child(box, position);
            ceq* neighbour = victim->next != nullptr ? victim->next : victim->previous;
            if (auto* record = dynamic_cast<cinfo_box*>(box->info)) {
                if (record->first_dirty == victim) record->first_dirty = victim->next;
            }
            ceq_delete(victim);
            e->mark_dirty_upwards(neighbour != nullptr ? neighbour : box);
        }
    }

    std::mt19937 rng_;
    template_source templates_;
    bool with_templates_;
    bool row_marks_;
};

// Every node's geometry, in tree order, with its depth.
void describe(const ceq* n, int depth, std::ostringstream& out) {
    if (n == nullptr) return;
    out << depth << " k" << n->kind << " box(" << n->box.left << ',' << n->box.top << ',' << n->box.right << ','
        << n->box.bottom << ") ext(" << n->extent.left << ',' << n->extent.top << ',' << n->extent.right << ','
        << n->extent.bottom << ") b" << n->baseline << " s" << n->style << '\n';
    if (const auto* info = dynamic_cast<const cinfo_char*>(n->info)) {
        for (const ceq* acc = info->accents; acc != nullptr; acc = acc->next_accent) describe(acc, depth + 1, out);
    }
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) describe(c, depth + 1, out);
    // A template's extra children (a matrix's rules) are placed by its layout too.
    if (n->kind == ceq_kind_template) {
        if (const ceqn_element* element = ceqn_element_for_node(n)) {
            auto extra = [&](ceq* c, ceq_extra_role) { describe(c, depth + 1, out); };
            element->visit_extra_children(const_cast<ceq*>(n), ceq_extra_visitor(extra));
        }
    }
}

std::string geometry(const ceqn& e) {
    std::ostringstream out;
    describe(e.root, 0, out);
    return out.str();
}

// The first line where two descriptions differ, both ways, or nothing: a row of thousands of nodes
// is too long for a whole comparison to be shown.
std::string first_difference(const std::string& got, const std::string& want) {
    std::istringstream a(got);
    std::istringstream b(want);
    std::string line_a;
    std::string line_b;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_b = static_cast<bool>(std::getline(b, line_b));
        if (!more_a && !more_b) return "";
        if (more_a != more_b || line_a != line_b)
            return "line " + std::to_string(line) + ": got \"" + line_a + "\", want \"" + line_b + "\"";
    }
}

class IncrementalLayout : public fixture {
protected:
    // Lays out again what changed under `top`, then all of it afresh: both must place every node alike.
    void expect_incremental_as_full(ceq* top) {
        eqn->invalidate_node(top);
        const std::string incremental = geometry(*eqn);
        eqn->invalidate_node_forced(top);
        EXPECT_EQ(incremental, geometry(*eqn));
    }
    // The root row forgets where its change begins: the layout must find it itself.
    void lose_row_note() {
        auto* record = dynamic_cast<cinfo_box*>(root->info);
        ASSERT_NE(record, nullptr);
        record->first_dirty = nullptr;
    }
};

void random_edits_match_a_full_layout(ceqn& eqn, template_source with_templates, bool row_marks = false) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        ceqn full;
        full.scale = eqn.scale;
        full.set_root(ceq_new_box(0, 0));
        ceq_free_tree(eqn.root);
        eqn.set_root(ceq_new_box(0, 0));
        eqn.invalidate_node_forced(eqn.root);
        twin_edits edits(seed, with_templates, row_marks);
        std::mt19937 batch(seed * 7919u);
        for (int step = 0; step < 80; ++step) {
            const int n = 1 + static_cast<int>(batch() % 3);
            for (int i = 0; i < n; ++i) edits.edit(eqn, full);
            eqn.invalidate_node(eqn.root);
            full.invalidate_node_forced(full.root);
            const std::string got = geometry(eqn);
            const std::string want = geometry(full);
            ASSERT_EQ(got, want) << "after step " << step;
        }
        EXPECT_GT(ceq_sibling_count(eqn.root->first_child), 0);
    }
}

TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEdits) {
    random_edits_match_a_full_layout(*eqn, template_source::none);
}

// Counts the templates whose first box the edits filled.
int filled_templates(ceq* n) {
    int count = 0;
    for (ceq* c = n->first_child; c != nullptr; c = c->next) {
        if (c->kind == ceq_kind_template && c->first_child->first_child != nullptr) ++count;
        count += filled_templates(c);
    }
    return count;
}

TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsInAndAroundTemplates) {
    template_test::scoped_elements elements;
    random_edits_match_a_full_layout(*eqn, template_source::stand_ins);
    // The last equation holds templates whose boxes the edits reached into.
    int templates = 0;
    std::function<void(ceq*)> walk = [&](ceq* n) {
        for (ceq* c = n->first_child; c != nullptr; c = c->next) {
            if (c->kind == ceq_kind_template && c->first_child->first_child != nullptr) ++templates;
            walk(c);
        }
    };
    walk(eqn->root);
    EXPECT_GT(templates, 0);
}

TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsInAndAroundFencesAndFractions) {
    random_edits_match_a_full_layout(*eqn, template_source::fences_and_fractions);
    EXPECT_GT(filled_templates(eqn->root), 0);
}

// Rows walked again step past runs of zero-width marks to find a node's spacing neighbour.
TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsAmongZeroWidthMarks) {
    random_edits_match_a_full_layout(*eqn, template_source::fences_and_fractions, true);
    int marks = 0;
    for (const ceq* c = eqn->root->first_child; c != nullptr; c = c->next) marks += ceqn_is_row_mark(c) ? 1 : 0;
    EXPECT_GT(marks, 0);
}

TEST_F(IncrementalLayout, ACharacterIsSpacedAgainWhenItsNeighbourPastAlignmentMarksChanges) {
    // a, two alignment marks, b: a's advance is decided by b, two siblings away.
    add_text("a");
    append(ceq_new(ceq_kind_align, 0, 0));
    append(ceq_new(ceq_kind_align, 0, 0));
    ceq* b = add_text("b");
    eqn->invalidate_node_forced(root);
    // A character of another side bearing goes in before b; only it is marked.
    ceq* c = ceq_new(ceq_kind_char, ceq_char_typed, 'c');
    c->info = new cinfo_char;
    c->style = ceqn_typed_char_style('c');
    ceq_insert_before(b, c);
    eqn->mark_dirty_upwards(c);
    expect_incremental_as_full(root);
}

TEST_F(IncrementalLayout, ARowPlacedAgainInStretchesMatchesAFullLayout) {
    // A row laid out again is walked in stretches: children far enough before the first change keep
    // their advances without asking their neighbours, those around the changes are spaced anew, and
    // past the last change only a child before a mark or at the row's end asks them. Wherever the
    // changes and marks fall, whatever the row's own note of where its change begins says, and
    // whether or not the new nodes raise the row's baseline, the row ends as a layout from scratch
    // places it.
    struct stretch_case {
        const char* row;          // '|' an alignment mark, '+' the plus symbol, any other character typed
        std::vector<int> before;  // where new nodes go, as indices into the row before any went in
        bool tall;                // fractions, which raise the row's baseline, rather than signs
        const char* what;
        // Every node at script size, where a sign that ends the row is spaced as an ordinary
        // symbol: a node before it is spaced anew when a change makes it stop or start ending it.
        bool script = false;
    };
    const stretch_case cases[] = {
        {"abcdefghijklmnop", {}, false, "nothing changed"},
        {"abcdefghijklmnop", {8}, false, "one change in the middle"},
        {"abcdefghijklmnop", {8}, true, "a taller node in the middle"},
        {"abcdefghijklmnop", {0}, true, "a change at the start"},
        {"abcdefghijklmnop", {16}, false, "a change at the end"},
        {"abcdefghijklmnop", {15}, true, "a change before the last child"},
        {"abcdefghijklmnop", {13, 2}, false, "two changes far apart"},
        {"abc|defgh|ijklm||", {4}, false, "marks after the change and at the row's end"},
        {"abcdef||ghijklmnop", {8}, false, "marks just before the change"},
        {"abcdefg|-hijk||lmnop", {7}, false, "a change right before marks and a sign"},
        {"abcdefg|-hijk||lmnop", {7}, true, "a taller node right before marks and a sign"},
        {"abcdefg|-hijk||-lmnop", {14}, false, "a change between marks before a sign"},
        {"|abcdefghijklmnop|", {16, 1}, false, "marks at both ends"},
        {"abcdefg+", {8}, false, "a sign that ends a script row no longer does", true},
        {"abcdefg+", {8}, true, "a taller node after a sign that ended a script row", true},
        {"abcdefg+hijk", {8}, false, "a change after a sign, unchanged children after it", true},
        {"abcdefg+hijk", {8, 12}, false, "a change after a sign and one at the row's end", true},
        {"abcdefg+|", {9}, false, "a change past a mark after the last sign", true},
    };
    for (const stretch_case& c : cases) {
        for (const bool note_lost : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (note_lost ? ", the row's note lost" : ""));
            ceq_free_tree(eqn->root);
            const std::int32_t level = c.script ? ceq_level_script : 0;
            root = ceq_new_box(0, level);
            eqn->set_root(root);
            const auto at_level = [level](ceq* n) {
                n->size_level = level;
                return n;
            };
            for (const char* p = c.row; *p != '\0'; ++p) {
                if (*p == '|') {
                    append(at_level(ceq_new(ceq_kind_align, 0, 0)));
                } else if (*p == '+') {
                    append(at_level(qv::test::styled_char(ceq_char_symbol, ceqn_symbol_plus)));
                } else {
                    append(at_level(qv::test::styled_char(ceq_char_typed, static_cast<unsigned char>(*p))));
                }
            }
            eqn->invalidate_node_forced(root);
            // From the last place to the first, so that each index still names the node it did.
            for (const int at : c.before) {
                ceq* node = c.tall ? ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line)
                                   : at_level(qv::test::styled_char(ceq_char_typed, '+'));
                if (ceq* next = child(at); next != nullptr) {
                    ceq_insert_before(next, node);
                } else {
                    append(node);
                }
                eqn->mark_dirty_upwards(node);
            }
            if (note_lost) {
                ASSERT_NO_FATAL_FAILURE(lose_row_note());
            }
            expect_incremental_as_full(root);
        }
    }
}

TEST_F(IncrementalLayout, ARowComesDownAsAFullLayoutPlacesItWhenItsTallestNodeGoes) {
    // The children before a change are placed before the row's baseline is known from all of them:
    // on the baseline they stood on, and moved again when it is another (the node that set it went,
    // or the first child stood off it).
    struct lowering_case {
        std::vector<int> tall;  // where fractions stand in a row of 16 letters, digits and spaces
        int removed;            // the child taken out
        bool replaced;          // a sign goes where it was
        int first_moved;        // how far the first child is moved up or down before the change
        const char* what;
    };
    const lowering_case cases[] = {
        {{8}, 8, false, 0, "the only tall node, in the middle"},
        {{14}, 14, false, 0, "the only tall node, near the end"},
        {{0}, 0, false, 0, "the only tall node, first"},
        {{8}, 8, true, 0, "the only tall node, replaced by a sign"},
        {{3, 11}, 11, false, 0, "the later of two tall nodes"},
        {{3, 11}, 3, false, 0, "the earlier of two tall nodes"},
        {{}, 10, false, -4, "a letter, the first child standing above the baseline"},
        {{}, 10, false, 6, "a letter, the first child standing below the baseline"},
        {{8}, 12, false, 5, "a letter after the tall node, the first child standing below"},
    };
    for (const lowering_case& c : cases) {
        for (const bool note_lost : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (note_lost ? ", the row's note lost" : ""));
            ceq_free_tree(eqn->root);
            root = ceq_new_box(0, 0);
            eqn->set_root(root);
            qv::test::append_sample_row(root, 16, 0);
            // A fraction over a fraction, with letters in every slot: well above the row's letters.
            const auto tall = [] {
                ceq* inner = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
                ceq* outer = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
                for (ceq* fraction : {inner, outer}) {
                    for (ceq* slot = fraction->first_child; slot != nullptr; slot = slot->next) {
                        if (slot->kind == ceq_kind_box)
                            qv::test::append_child(slot, qv::test::styled_char(ceq_char_typed, 'x'));
                    }
                }
                qv::test::append_child(outer->first_child, inner);
                return outer;
            };
            for (const int at : c.tall) ceq_insert_before(child(at), tall());
            eqn->invalidate_node_forced(root);
            child(0)->box.offset(0, c.first_moved);
            ceq* victim = child(c.removed);
            ceq* neighbour = victim->next;
            if (c.replaced) {
                neighbour = qv::test::styled_char(ceq_char_typed, '+');
                ceq_insert_before(victim, neighbour);
            }
            ceq_delete(victim);
            eqn->mark_dirty_upwards(neighbour);
            if (note_lost) {
                ASSERT_NO_FATAL_FAILURE(lose_row_note());
            }
            expect_incremental_as_full(root);
        }
    }
}

TEST_F(IncrementalLayout, WhatThePassSawOfARowServesOnlyThatRowsPlacement) {
    // The pass hands a row what it saw of the children from the row's first change on (the largest
    // baseline, the first and last changed, the last), so that the row's placement need not look
    // along them again. The note is one a thread and gone once the row is placed: a row placed again
    // later, after a child past the change went, looks at its children itself.
    add_text("abcdefgh");
    append(ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line));
    append(qv::test::styled_char(ceq_char_typed, 'z'));
    eqn->invalidate_node_forced(root);
    const int tall_baseline = root->baseline;
    eqn->mark_dirty_upwards(child(2));
    expect_incremental_as_full(root);
    ceqn_row_look look;
    for (ceq* from = root->first_child; from != nullptr; from = from->next) {
        EXPECT_FALSE(ceqn_take_row_look(root, from, look));
    }
    EXPECT_FALSE(ceqn_take_row_look(root, nullptr, look));
    // The fraction, which set the row's baseline, goes; the row is placed with no pass before it.
    ceq* last = child(9);
    ceq_delete(child(8));
    eqn->mark_dirty_upwards(last);
    ceqn_layout_row(eqn.get(), root);
    EXPECT_LT(root->baseline, tall_baseline);
    const std::string placed = geometry(*eqn);
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(placed, geometry(*eqn));
}

TEST_F(IncrementalLayout, KeptChildrenOffTheBaselineOrPastTheCoordinateLimitArePlacedAsAfresh) {
    // Children that keep their advances move in runs: those that stood alike (on one baseline, the
    // walk reaching each as it reached the first) all move by the same distance. A child that stood
    // elsewhere, or one the walk reaches at the coordinate limit, starts a run of its own.
    {
        SCOPED_TRACE("children off the row's baseline");
        qv::test::append_sample_row(root, 24, 0);
        eqn->invalidate_node_forced(root);
        for (const auto& [at, dy] :
             {std::pair{2, 7}, std::pair{3, -5}, std::pair{12, 9}, std::pair{18, 4}, std::pair{19, -3}})
            child(at)->box.offset(0, dy);
        for (const int at : {13, 6}) {
            ceq* fraction = ctempl_vertical_fraction::new_node(cvariable_code_horizontal_line);
            ceq_insert_before(child(at), fraction);
            eqn->mark_dirty_upwards(fraction);
        }
        expect_incremental_as_full(root);
    }
    // A row of 8000 capitals at 1000 pt passes the limit after some 7000: the children past it all
    // stand at the limit, and a character typed early in the row pushes further ones there.
    const ceqn_font_check saved_check = ceqn_set_font_check(qv::test::every_font_installed);
    for (const int typed_at : {10, 7500}) {
        SCOPED_TRACE(typed_at);
        const std::string text =
            "\\INFORMATION{}\\SETTING{\\sz(0,2,1000)}\\CONTENT{\\B{\\C(" + std::string(8000, 'M') + ")}}";
        ASSERT_NO_FATAL_FAILURE(read_equation(text, true));
        ceq* read = root;
        eqn->invalidate_node_forced(read);
        ASSERT_FALSE(ceqn_layout_fits(read));
        ceq* typed = qv::test::styled_char(ceq_char_typed, 'W');
        ceq_insert_before(child(typed_at, read), typed);
        eqn->mark_dirty_upwards(typed);
        eqn->invalidate_node(read);
        const std::string incremental = geometry(*eqn);
        eqn->invalidate_node_forced(read);
        EXPECT_EQ(first_difference(incremental, geometry(*eqn)), "");
    }
    ceqn_set_font_check(saved_check);
    ceqn_missing_fonts().clear();
}

TEST_F(IncrementalLayout, ALineAccentIsSizedAlikeHoweverOftenItsCharacterIsLaidOut) {
    // A line accent starts from its character's box. Each layout after the first must not start
    // from the box the last one grew for that same accent, or a character typed beside it makes
    // the row's incremental layout differ from a full one.
    struct line_accent_case {
        const char* accent;  // position, accent code
        const char* what;
    };
    const line_accent_case cases[] = {
        {"\\A(2,1)", "bar above"},
        {"\\A(1,22)", "double bar after"},
        {"\\A(0,23)", "vertical bar before"},
        {"\\A(3,24)", "double vertical bar below"},
        {"\\A(4,1)", "bar through"},
    };
    const ceqn_font_check saved_check = ceqn_set_font_check(qv::test::every_font_installed);
    for (const line_accent_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{") + c.accent + "{\\C(x)}}}";
        ASSERT_NO_FATAL_FAILURE(read_equation(text, false));
        ceq* read = root;
        eqn->invalidate_node_forced(read);
        const std::string first = geometry(*eqn);
        eqn->invalidate_node_forced(read);
        EXPECT_EQ(geometry(*eqn), first);

        ceq* typed = ceq_new(ceq_kind_char, ceq_char_typed, 'v');
        typed->info = new cinfo_char;
        ceq_insert_after(read->first_child, typed);
        eqn->mark_dirty_upwards(typed);
        eqn->mark_dirty_upwards(read->first_child);
        expect_incremental_as_full(read);
    }
    ceqn_set_font_check(saved_check);
    ceqn_missing_fonts().clear();
}

TEST_F(IncrementalLayout, OnlyRowsFromTheirFirstDirtyChildArePlacedAgain) {
    add_text("abcdef");
    eqn->invalidate_node(root);
    ASSERT_EQ(eqn->layout_scale, static_cast<int>(eqn->scale));
    // Changing one character's code without marking it leaves the row as it was: nothing asks
    // for it to be measured again.
    const int width = root->box.width();
    child(2)->code = 'W';
    eqn->invalidate_node(root);
    EXPECT_EQ(root->box.width(), width);
    // Marked, it is measured and the row is placed again.
    eqn->mark_dirty_upwards(child(2));
    EXPECT_TRUE(child(2)->has_flag(CEQ_NEEDS_LAYOUT));
    eqn->invalidate_node(root);
    EXPECT_FALSE(child(2)->has_flag(CEQ_NEEDS_LAYOUT));
    EXPECT_TRUE(child(2)->has_flag(CEQ_LAID_OUT));
    EXPECT_NE(root->box.width(), width);
    // A new scale lays everything out again.
    const int scaled_width = root->box.width();
    eqn->scale = layout_test::test_scale * 2;
    eqn->invalidate_node(root);
    EXPECT_NEAR(root->box.width(), 2 * scaled_width, 4);
}

TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsInAndAroundRadicalsAndMatrices) {
    random_edits_match_a_full_layout(*eqn, template_source::radicals_and_matrices);
    EXPECT_GT(filled_templates(eqn->root), 0);
}

// Script templates are placed against a sibling (before them, or after them for the left scripts),
// so an edit of the base, of what lies between, or a base coming or going places them again.
TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsInAndAroundScripts) {
    random_edits_match_a_full_layout(*eqn, template_source::scripts);
    EXPECT_GT(filled_templates(eqn->root), 0);
}

TEST_F(IncrementalLayout, MatchesAFullLayoutAfterRandomEditsInAndAroundUnderAndOverScripts) {
    random_edits_match_a_full_layout(*eqn, template_source::under_over);
    EXPECT_GT(filled_templates(eqn->root), 0);
}

// Edits the random walks found: marks on some nodes (numbered in the order a walk from the root
// meets them) and a character typed after one, laid out incrementally, then afresh, three times.
TEST_F(IncrementalLayout, MarkedNodesLayOutAsAfreshInTheCasesFoundByFuzzing) {
    struct marked_case {
        const char* what;
        const char* items;
        std::vector<std::size_t> marked;
        std::size_t typed_after;
    };
    const marked_case cases[] = {
        // The multi-line box is laid out again, so its row must place it again: its baseline moved.
        {"multi-line box after a long division",
         "\\T(14){\\B{\\C(x)}\\B{\\C(3)}\\V(32)}\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}",
         {8, 1, 6, 10},
         7},
        // Symbols the templates do not stretch keep no size from one layout to the next.
        {"under bar with a symbol it does not make", "\\T(45){\\B{\\C(x)\\C(y)}\\V(59)}\\C(z)", {1, 3}, 5},
        {"over arrow with a symbol it does not make", "\\T(44){\\B{\\C(x)\\C(y)}\\V(21)}\\C(z)", {1, 3}, 5},
        {"horizontal fence with a symbol it does not make", "\\T(3){\\B{\\C(x)\\C(y)}\\B{\\C(n)}\\V(59)}", {1, 3}, 1},
        // An integral sign as a fence's delimiter: the fence's stroke thickness took the place of its
        // count, so each layout drew another number of signs.
        {"integral sign beside a fence's box", "\\C(})\\C(0)\\B{\\T(1,0){\\B{}\\V(1,1)}}", {4, 6}, 1},
        // A letter typed after a relation, before an alignment mark: the minus after the mark is no
        // longer unary, though neither it nor the mark changed.
        {"sign after an alignment mark", "\\C(x)\\S(187)&\\S(291)\\C(b)", {}, 2},
    };
    const ceqn_font_check saved_check = ceqn_set_font_check(qv::test::every_font_installed);
    for (const marked_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{") + c.items + "}}";
        ASSERT_NO_FATAL_FAILURE(read_equation(text, false));
        ceq* read = root;
        eqn->invalidate_node_forced(read);
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<ceq*> nodes;
            std::function<void(ceq*)> walk = [&](ceq* n) {
                nodes.push_back(n);
                for (ceq* child = n->first_child; child != nullptr; child = child->next) walk(child);
            };
            walk(read);
            for (std::size_t i : c.marked) eqn->mark_dirty_upwards(nodes.at(i));
            ceq* at = nodes.at(c.typed_after);
            if (pass == 0 && at->parent != nullptr && at->parent->kind == ceq_kind_box) {
                ceq* typed = ceq_new(ceq_kind_char, ceq_char_typed, 'q');
                typed->info = new cinfo_char;
                ceq_insert_after(at, typed);
                eqn->mark_dirty_upwards(typed);
            }
            eqn->invalidate_node(read);
            const std::string incremental = geometry(*eqn);
            eqn->invalidate_node_forced(read);
            EXPECT_EQ(incremental, geometry(*eqn)) << "pass " << pass;
        }
    }
    ceqn_set_font_check(saved_check);
    ceqn_missing_fonts().clear();
}

// The templates that give the symbol in their stretchy slot a stroke thickness keep it where the
// symbol's drawing reads it; an integral sign, which the reader lets into any such slot, keeps its
// count there instead, however often it is laid out, and is written back with that count.
TEST_F(IncrementalLayout, AnIntegralSignInAnyStretchySlotKeepsItsCount) {
    const char* holders[] = {
        "\\T(0,0){\\B{\\C(a)}\\V(1,2)\\V(4)}",
        "\\T(1,0){\\B{\\C(a)}\\V(1,2)}",
        "\\T(5,0){\\B{\\C(a)}\\B{\\C(b)}\\V(1,2)}",
        "\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(1,2)}",
        "\\T(8){\\B{\\C(1)}\\B{\\C(2)}\\V(1,2)}",
        "\\T(14){\\B{\\C(x)}\\B{\\C(3)}\\V(1,2)}",
        "\\T(55){\\B{\\C(4)}\\B{\\C(12)}\\V(1,2)}",
        "\\T(60){\\B{\\C(12)}\\V(1,2)}",
        "\\T(56){\\B{\\C(x)}\\V(1,2)}",
    };
    const ceqn_font_check saved_check = ceqn_set_font_check(qv::test::every_font_installed);
    for (const char* items : holders) {
        SCOPED_TRACE(items);
        const std::string text = std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{") + items + "}}";
        ASSERT_NO_FATAL_FAILURE(read_equation(text, false));
        ceq* read = root;
        ceq* sign = nullptr;
        for (ceq* c = read->first_child->first_child; c != nullptr; c = c->next)
            if (c->kind == ceq_kind_stretchy && c->subkind == cvariable_code_integral) sign = c;
        ASSERT_NE(sign, nullptr);
        eqn->invalidate_node_forced(read);
        const std::string first = geometry(*eqn);
        eqn->invalidate_node_forced(read);
        EXPECT_EQ(geometry(*eqn), first);
        EXPECT_EQ(sign->code, 2);
        mystring out;
        ceqn_export_mgr::write_variable(eqn.get(), &out, sign);
        EXPECT_EQ(std::string(out.data(), out.length()), "\\V(1,2)");
    }
    ceqn_set_font_check(saved_check);
    ceqn_missing_fonts().clear();
}

}  // namespace
