// The multi-line box's layout: its lines stacked baseline to baseline with the line spacing (never
// closer than the least line gap), aligned horizontally by the box's mode, and the baseline by
// which the box sits in its row or, as an equation's root, on the page.

#include <algorithm>
#include <climits>
#include <vector>

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/geometry/placement.h"
#include "layout/geometry/row_layout.h"
#include "platform/system/system.h"

namespace {

constexpr float k_percent = 100.0f;

const cinfo_box* line_record(const ceq* line) {
    return line != nullptr && line->kind == ceq_kind_box ? dynamic_cast<const cinfo_box*>(line->info) : nullptr;
}

float space_before_pt(const ceq* line, float fs) {
    const cinfo_box* r = line_record(line);
    if (r == nullptr) return 0.0f;
    cunit c = r->space_before;
    c.set_unit(cunit::unit_point, fs);
    return c.value;
}

float space_after_pt(const ceq* line, float fs) {
    const cinfo_box* r = line_record(line);
    if (r == nullptr) return 0.0f;
    cunit c = r->space_after;
    c.set_unit(cunit::unit_point, fs);
    return c.value;
}

ceq* last_line(ceq* mb) {
    ceq* l = mb->first_child;
    while (l != nullptr && l->next != nullptr) l = l->next;
    return l;
}

int line_count(const ceq* mb) {
    int n = 0;
    for (const ceq* l = mb->first_child; l != nullptr; l = l->next) ++n;
    return n;
}

bool has_rule(const ceq* line) { return line->has_flag(CEQ_UNDERLINE | CEQ_UNDERLINE_FULL); }

// A line ends where its last child ends, in width and in ink.
void fit_line_right(ceq* line) {
    const ceq* last = line->first_child;
    if (last == nullptr) return;
    while (last->next != nullptr) last = last->next;
    line->box.right = line->box.left + last->box.right;
    line->extent.right = last->box.left + last->extent.right;
}

// The alignment marks of each line, in order.
struct line_marks {
    ceq* line;
    std::vector<ceq*> marks;
};

std::vector<line_marks> marks_of(ceq* mb, std::size_t& most) {
    std::vector<line_marks> out;
    most = 0;
    for (ceq* line = mb->first_child; line != nullptr; line = line->next) {
        line_marks lm{line, {}};
        for (ceq* c = line->first_child; c != nullptr; c = c->next) {
            if (c->kind == ceq_kind_align) lm.marks.push_back(c);
        }
        most = std::max(most, lm.marks.size());
        out.push_back(std::move(lm));
    }
    return out;
}

// Where the next node would start after n in its row.
int end_of(ceqn* eqn, const ceq* n) { return n->box.left + celem_box::advance_in_row(eqn, n); }

bool is_relation(const ceq* c) {
    if (c->subkind == ceq_char_typed) return ceqn_char_class(c->code) == spacing_class_relation;
    if (c->subkind == ceq_char_symbol) {
        if (c->code < 0 || c->code >= ceqn_symbol_count) return false;
        return ceqn_symbol_at(c->code)->spacing_class == spacing_class_relation;
    }
    return false;
}

// A code-0 space or a strut before a character keeps it from being the one a line aligns at.
bool hides_next_char(const ceq* n) {
    switch (n->kind) {
        case ceq_kind_space:
            return n->subkind == 0;
        case ceq_kind_mathstrut:
        case ceq_kind_mathstrut_ascent:
        case ceq_kind_mathstrut_descent:
        case ceq_kind_mathstrut_h:
            return true;
        default:
            return false;
    }
}

// The left of the character a line aligns at: the first ch (with "=", any relation) that does not
// follow a code-0 space or a strut; 0 when the line has none.
int aligning_char_left(const ceq* line, int ch) {
    for (const ceq* c = line->first_child; c != nullptr; c = c->next) {
        if (c->kind != ceq_kind_char) continue;
        if (c->cell.code != ch && !(ch == '=' && is_relation(c))) continue;
        if (c->previous != nullptr && hides_next_char(c->previous)) continue;
        return c->box.left;
    }
    return 0;
}

// Line spacing and least gap between lines, in layout units.
struct line_steps {
    int spacing;
    int min_gap;
};

line_steps steps_at(const ceqn* eqn, std::int32_t size_index, float fs) {
    if (ceq_is_reduced_size(size_index)) {
        return {qv::platform::round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_sub_line_spacing], fs)),
                qv::platform::trunc_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_min_sub_line_gap], fs))};
    }
    return {qv::platform::round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_line_spacing], fs)),
            qv::platform::round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_min_line_gap], fs))};
}

// Each line's baseline one line spacing below the one before, plus the space after the line before
// and before this one; then pushed down where its box would come nearer the box above than the
// least gap. The pushes carry on to the lines below.
void stack_lines(const ceqn* eqn, ceq* mb, float fs, const line_steps& steps) {
    ceq* first = mb->first_child;
    int y = first->baseline;
    for (ceq* line = first; line != nullptr; line = line->next) {
        float before = space_before_pt(line, fs);
        if (line == first && before < 0.0f) before = 0.0f;
        const float after = line->previous != nullptr ? space_after_pt(line->previous, fs) : 0.0f;
        const int gap = qv::platform::round_to_int(eqn->to_layout(after + before));
        // However many lines there are, they end at the coordinate limit.
        put_baseline_at(line, ceqn_clamp_coordinate(std::int64_t{y} + gap));
        const bool last = line->next == nullptr;
        if (!last) y = ceqn_clamp_coordinate(std::int64_t{gap} + steps.spacing + y);
        const ceq* above = line->previous;
        if (steps.min_gap > 0 && above != nullptr && line_above(line->box, steps.min_gap) < above->box.bottom) {
            const int d = ceqn_clamp_coordinate(std::int64_t{above->box.bottom} - line->box.top + steps.min_gap);
            line->box.offset(0, d);
            if (!last) y = ceqn_clamp_coordinate(std::int64_t{y} + d);
        }
    }
}

// The box's own font cell: an even number of lines puts the baseline on its math axis.
void measure_cell(const ceqn* eqn, ceq* mb) {
    eqn->font_name_for_node(mb, mb->cell.name);
    mb->cell.face = eqn->face_for_node(mb);
    const float points = eqn->font_size_pt_for_node(mb);
    if (points > 0) mb->cell.size = points;
    mb->cell.myfont::measure(static_cast<float>(eqn->scale));
}

int baseline_of(const ceqn* eqn, ceq* mb) {
    const int code = qv::platform::trunc_to_int(eqn->spacings[spacing_baseline_location].value);
    if (mb->parent == nullptr) {
        switch (code) {
            case multibox_baseline_first_line:
                return baseline_y(mb->first_child);
            case multibox_baseline_last_line:
                return baseline_y(last_line(mb));
            case multibox_baseline_bottom:
                return mb->box.top + mb->extent.bottom;
            case multibox_baseline_top:
                return mb->box.top + mb->extent.top;
            case multibox_baseline_displacement: {
                const float v = eqn->spacings[spacing_baseline_displacement].value;
                return qv::platform::trunc_to_int(static_cast<float>(mb->extent.height()) * (k_percent - v) /
                                                      k_percent +
                                                  static_cast<float>(mb->box.top));
            }
            default:
                break;
        }
    }
    const int n = line_count(mb);
    if (n % 2 == 0) return axis_baseline(mb->box.top, mb->box.bottom, mb->cell.ascent, mb->cell.descent);
    ceq* middle = mb->first_child;
    for (int i = 0; i < n / 2; ++i) middle = middle->next;
    return baseline_y(middle);
}

}  // namespace

int celem_multibox::layout(ceqn* eqn, ceq* mb) const {
    if (eqn == nullptr || mb == nullptr || mb->first_child == nullptr) return 0;
    const float fs = eqn->font_size_pt_for_node(mb);
    const float overhang = eqn->cunit_to_layout(eqn->spacings[spacing_box_line_overhang], fs);
    const line_steps steps = steps_at(eqn, mb->size_index(), fs);

    // The alignment is worked out from each line's own row, never from where an earlier alignment
    // moved its content: a line left alone by an edit ends where a layout from scratch puts it.
    for (ceq* line = mb->first_child; line != nullptr; line = line->next) {
        if (line->kind == ceq_kind_box && line->first_child != nullptr) ceqn_layout_row_afresh(eqn, line);
        put_top_left_at(line->box, 0, 0);
    }
    const auto* record = dynamic_cast<const cinfo_multibox*>(mb->info);
    align_lines(eqn, mb, record != nullptr ? record->alignment : multibox_align_at_marks);
    stack_lines(eqn, mb, fs, steps);
    ceq_fit_box_to_children(mb);
    measure_cell(eqn, mb);

    ceq_extent_from_children(mb);
    bool ruled = false;
    for (const ceq* line = mb->first_child; line != nullptr; line = line->next) ruled = ruled || has_rule(line);
    if (ruled && overhang > 0.0f) {
        mb->extent.left = qv::platform::trunc_to_int(static_cast<float>(mb->extent.left) - overhang);
        mb->extent.right = qv::platform::trunc_to_int(static_cast<float>(mb->extent.right) + overhang);
    }
    const float before = space_before_pt(mb->first_child, fs);
    if (before > 0.0f) mb->extent.top = qv::platform::trunc_to_int(mb->extent.top - eqn->to_layout(before));
    const float after = space_after_pt(last_line(mb), fs);
    if (after > 0.0f) mb->extent.bottom = qv::platform::trunc_to_int(mb->extent.bottom + eqn->to_layout(after));
    // The baseline codes that read the extent read this layout's.
    mb->baseline = baseline_of(eqn, mb);
    ceq_clamp_geometry(mb);

    for (ceq* line = mb->first_child; line != nullptr; line = line->next) {
        line->set_flag(CEQ_FRESH | CEQ_NEEDS_LAYOUT, false);
        line->set_flag(CEQ_LAID_OUT, true);
    }
    // The multi-line box's own marks stay until its parent has placed it, as a box's do: a row
    // places only its marked children again, and a new layout can move the box's baseline.
    return 0;
}

void celem_multibox::align_lines(ceqn* eqn, ceq* mb, std::int32_t mode) {
    if (mb == nullptr || mb->first_child == nullptr) return;
    switch (mode) {
        case multibox_align_center:
            align_center(eqn, mb);
            break;
        case multibox_align_right:
            align_right(eqn, mb);
            break;
        case multibox_align_at_equals:
            align_at_char(eqn, mb, '=', false);
            break;
        case multibox_align_at_equals_all:
            align_at_char(eqn, mb, '=', true);
            break;
        case multibox_align_at_period:
            align_at_char(eqn, mb, '.', false);
            break;
        case multibox_align_at_comma:
            align_at_char(eqn, mb, ',', false);
            break;
        default:
            align_at_marks(eqn, mb);
            break;
    }
    for (ceq* line = mb->first_child; line != nullptr; line = line->next) line->set_flag(CEQ_NEEDS_LAYOUT, false);
}

void celem_multibox::align_at_marks(ceqn* eqn, ceq* mb) {
    if (mb == nullptr || mb->first_child == nullptr) return;
    std::size_t m = 0;
    const std::vector<line_marks> lines = marks_of(mb, m);
    if (m == 0) {
        for (const line_marks& l : lines) put_left_at(l.line, 0);
        return;
    }
    // Column i ends where the widest content before mark i (counted from mark i - 1) ends.
    std::vector<int> w(m, 0);
    for (const line_marks& l : lines) {
        for (std::size_t i = 0; i < l.marks.size(); ++i) {
            const ceq* before = l.marks[i]->previous;
            if (i == 0) {
                w[0] = std::max(w[0], before != nullptr ? end_of(eqn, before) : l.marks[0]->box.left);
            } else {
                w[i] = std::max(w[i], end_of(eqn, before) - l.marks[i - 1]->box.left);
            }
        }
    }
    for (std::size_t i = 1; i < m; ++i) w[i] += w[i - 1];
    for (const line_marks& l : lines) {
        if (l.marks.empty()) continue;
        for (std::size_t i = 0; i < l.marks.size(); ++i) {
            ceq* mark = l.marks[i];
            if (w[i] == mark->box.left) continue;
            const ceq* stop = i + 1 < l.marks.size() ? l.marks[i + 1] : nullptr;
            move_run_across(mark, stop, w[i] - mark->box.left);
            if (mark->previous != nullptr) mark->previous->mark_changed();
        }
        fit_line_right(l.line);
    }
}

void celem_multibox::align_center(ceqn*, ceq* mb) {
    if (mb == nullptr) return;
    int widest = 0;
    for (const ceq* line = mb->first_child; line != nullptr; line = line->next)
        widest = std::max(widest, line->box.width());
    for (ceq* line = mb->first_child; line != nullptr; line = line->next) {
        put_left_at(line, centred_start(0, widest, line->box.width()));
        line->mark_changed();
    }
}

void celem_multibox::align_right(ceqn*, ceq* mb) {
    if (mb == nullptr || mb->first_child == nullptr) return;
    int widest = 0;
    for (const ceq* line = mb->first_child; line != nullptr; line = line->next)
        widest = std::max(widest, line->box.width());
    for (ceq* line = mb->first_child; line != nullptr; line = line->next) put_left_at(line, widest - line->box.width());

    // Marks counted from the right: the content before each one ends on a common line, the
    // content after it stays right-aligned.
    std::size_t m = 0;
    const std::vector<line_marks> lines = marks_of(mb, m);
    for (std::size_t j = 1; j <= m; ++j) {
        int p_min = INT_MAX;
        for (const line_marks& l : lines) {
            if (l.marks.size() < j) continue;
            const ceq* mark = l.marks[l.marks.size() - j];
            const ceq* before = mark->previous;
            p_min = std::min(p_min, l.line->box.left + (before != nullptr ? before->box.right : mark->box.left));
        }
        for (const line_marks& l : lines) {
            if (l.marks.size() < j) continue;
            ceq* mark = l.marks[l.marks.size() - j];
            const ceq* before = mark->previous;
            int e = 0;
            if (before != nullptr) {
                put_left_at(mark, before->box.right);
                mark->mark_changed();
                e = l.line->box.left + before->box.right - p_min;
            } else {
                e = mark->box.left + l.line->box.left - p_min;
            }
            if (e == 0) continue;
            for (ceq* n = mark->next; n != nullptr; n = n->next) {
                n->box.offset(e, 0);
                n->mark_changed();
            }
            fit_line_right(l.line);
            l.line->box.offset(-e, 0);
            l.line->mark_changed();
        }
    }
    int leftmost = 0;
    for (const ceq* line = mb->first_child; line != nullptr; line = line->next)
        leftmost = std::min(leftmost, line->box.left);
    if (leftmost < 0) {
        for (ceq* line = mb->first_child; line != nullptr; line = line->next) {
            line->box.offset(-leftmost, 0);
            line->mark_changed();
        }
    }
    if (m > 0) mb->mark_changed();
}

void celem_multibox::align_at_char(ceqn* eqn, ceq* mb, int ch, bool all_lines) {
    if (mb == nullptr || mb->first_child == nullptr) return;
    std::vector<int> x;
    int widest = INT_MIN;
    for (const ceq* line = mb->first_child; line != nullptr; line = line->next) {
        x.push_back(aligning_char_left(line, ch));
        widest = std::max(widest, x.back());
    }
    std::size_t i = 0;
    for (ceq* line = mb->first_child; line != nullptr; line = line->next, ++i) {
        if ((!all_lines && x[i] == 0) || x[i] == widest) continue;
        move_run_across(line->first_child, nullptr, widest - x[i]);
        line->mark_changed();
        fit_line_right(line);
    }
    mb->mark_changed();
    align_at_marks(eqn, mb);
}
