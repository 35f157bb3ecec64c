#include "layout/templates/matrix/ctempl_matrix.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/geometry/placement.h"
#include "layout/stretchy/cvariable_bars.h"
#include "layout/stretchy/cvariable_lines.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

constinit const ctempl_matrix ctempl_matrix::instance;

namespace {

using qv::platform::trunc_to_int;

// Row alignments of the cells of a row.
constexpr std::int32_t k_rows_on_baselines = 0;
constexpr std::int32_t k_rows_on_tops = 1;
constexpr std::int32_t k_rows_on_ink_bottoms = 2;

// Bits of the flags parameter.
constexpr std::uint32_t k_flag_second = 1;
constexpr std::uint32_t k_flag_same_width = 2;

// Parameters of the "\T" item: the code, rows, columns, row and column alignment, then the flags.
constexpr std::uint32_t k_least_parameters = 5;
constexpr std::uint32_t k_flags_parameter = 5;
// A rule item: stretchy code, index, from, to, then the colour.
constexpr std::uint32_t k_least_rule_items = 4;

void require(bool ok) {
    if (!ok) throw fail_malformed_qvf;
}

bool size_ok(std::int32_t n) { return n >= ctempl_matrix_min_size && n <= ctempl_matrix_max_size; }

// Rule i of a horizontal (vertical) rule lies between rows (columns) i and i + 1 and spans from the
// column (row) `from` to `to`; a `to` beyond the last stands for the last.
bool rule_fits(const cinfo_matrix& m, bool horizontal, std::int32_t i, std::int32_t from, std::int32_t to) {
    const std::int32_t between = horizontal ? m.rows : m.columns;
    const std::int32_t across = horizontal ? m.columns : m.rows;
    return i >= 0 && i < between - 1 && from >= 0 && from < across && to >= from;
}

ceq* new_rule_node(bool horizontal) {
    return horizontal ? cvariable_horizontal_line::new_node() : cvariable_vertical_line::new_node();
}

void set_rule(cinfo_matrix& m, bool horizontal, std::int32_t i, std::int32_t from, std::int32_t to, ceq* node) {
    // A second rule at the same place replaces the first, which the record owned.
    ceq_free_tree(horizontal ? m.hline_node(i) : m.vline_node(i));
    if (horizontal) {
        m.set_hline(i, from, to, node);
    } else {
        m.set_vline(i, from, to, node);
    }
}

void append_uint(mystring* out, std::int32_t v) {
    out->append(',');
    out->append_uint(static_cast<std::uint32_t>(v));
}

void append_int(mystring* out, std::int32_t v) {
    out->append(',');
    if (v < 0) {
        out->append('-');
        out->append_uint(0u - static_cast<std::uint32_t>(v));
    } else {
        out->append_uint(static_cast<std::uint32_t>(v));
    }
}

void write_rules(mystring* out, const cinfo_matrix_rule* rules, std::int32_t count, const char* keyword) {
    for (std::int32_t i = 0; i < count && i < k_matrix_rule_count; ++i) {
        const cinfo_matrix_rule& r = rules[i];
        if (r.node == nullptr) continue;
        out->append(keyword);
        out->append('(');
        out->append_uint(static_cast<std::uint32_t>(r.node->subkind));
        append_int(out, i);
        append_int(out, r.from);
        append_int(out, r.to);
        if (r.node->color != 0) append_int(out, r.node->color);
        out->append(')');
    }
}

// Reads "(code,i,from,to[,colour])" after "\HL" or "\VL" into the record.
void read_rule(ceqn_import_mgr* reader, ceq* matrix, cinfo_matrix& m, bool horizontal, int level) {
    const ceqn_import_mgr::kept_list_use kept(*reader);
    myclassarray<mystring>& items = kept.arguments();
    require(kept.read('(', ')') >= k_least_rule_items);
    const std::int32_t i = ceqn_import_mgr::int_arg(items, 1);
    const std::int32_t from = ceqn_import_mgr::int_arg(items, 2);
    const std::int32_t to = ceqn_import_mgr::int_arg(items, 3);
    const std::int32_t colour = items.count() > k_least_rule_items ? ceqn_import_mgr::int_arg(items, 4) : 0;
    require(rule_fits(m, horizontal, i, from, to));
    ceq* node = new_rule_node(horizontal);
    node->size_level = level;
    node->color = colour;
    node->parent = matrix;
    set_rule(m, horizontal, i, from, to, node);
}

// --- Layout -------------------------------------------------------------------------------------------

struct lengths {
    int column_gap = 0;  // colsp
    int row_gap = 0;     // rowsp: baseline to baseline beyond the rows' own baselines
    int h_overhang = 0;
    int v_overhang = 0;
    int thickness = 1;
    int least_gap = 0;
};

lengths lengths_of(const ceqn* eqn, const ceq* node) {
    lengths l;
    l.column_gap = ctempl_spacing_truncated(eqn, node, spacing_matrix_column_spacing);
    l.row_gap = ctempl_spacing_truncated(eqn, node, spacing_matrix_row_spacing);
    l.h_overhang = ctempl_spacing(eqn, node, spacing_matrix_horizontal_overhang);
    l.v_overhang = ctempl_spacing(eqn, node, spacing_matrix_vertical_overhang);
    l.thickness = std::max(1, ctempl_spacing(eqn, node, spacing_matrix_line_thickness));
    l.least_gap = ctempl_spacing(eqn, node, spacing_matrix_min_line_gap);
    return l;
}

// The grid as the layout sees it: cells[c][r], and per row its deepest baseline B, its height H
// and ink depth K below the row's top once the cells stand on that baseline.
struct grid {
    std::vector<ceq*> columns;
    std::vector<std::vector<ceq*>> cells;
    std::vector<int> baseline;
    std::vector<int> height;
    std::vector<int> ink_depth;
    int rows = 0;
};

// Every column holds the same number of cells; otherwise the grid is not one (false).
bool collect(ceq* node, grid& g) {
    for (ceq* column = node->first_child; column != nullptr; column = column->next) {
        std::vector<ceq*> cells;
        for (ceq* cell = column->first_child; cell != nullptr; cell = cell->next) cells.push_back(cell);
        if (cells.empty() || (!g.cells.empty() && cells.size() != g.cells.front().size())) return false;
        g.columns.push_back(column);
        g.cells.push_back(std::move(cells));
    }
    if (g.columns.empty()) return false;
    g.rows = static_cast<int>(g.cells.front().size());
    return true;
}

void measure_rows(grid& g) {
    g.baseline.assign(g.rows, INT_MIN);
    g.height.assign(g.rows, INT_MIN);
    g.ink_depth.assign(g.rows, INT_MIN);
    for (const auto& column : g.cells) {
        for (int r = 0; r < g.rows; ++r) g.baseline[r] = std::max(g.baseline[r], column[r]->baseline);
    }
    for (const auto& column : g.cells) {
        for (int r = 0; r < g.rows; ++r) {
            const ceq* x = column[r];
            const int drop = g.baseline[r] - x->baseline;
            g.height[r] = std::max(g.height[r], x->box.height() + drop);
            g.ink_depth[r] = std::max(g.ink_depth[r], x->extent.bottom + drop);
        }
    }
}

// Row tops: baselines the row spacing apart, and at least the least gap between one row's bottom
// (its ink bottom when the row is taller than the matrix's own font cell) and the next row's top.
std::vector<int> row_tops(const grid& g, const lengths& l, int cell_height) {
    std::vector<int> top(g.rows, 0);
    for (int r = 1; r < g.rows; ++r) {
        const int by_baselines = top[r - 1] + g.baseline[r - 1] + l.row_gap - g.baseline[r];
        const int bottom = g.height[r - 1] > cell_height ? g.ink_depth[r - 1] : g.height[r - 1];
        top[r] = std::max(by_baselines, top[r - 1] + bottom + l.least_gap);
    }
    return top;
}

void place_cells(const grid& g, const std::vector<int>& top, std::int32_t row_align) {
    for (const auto& column : g.cells) {
        for (int r = 0; r < g.rows; ++r) {
            ceq* x = column[r];
            int y = x->box.top;
            switch (row_align) {
                case k_rows_on_baselines:
                    y = top[r] + g.baseline[r] - x->baseline;
                    break;
                case k_rows_on_tops:
                    y = top[r];
                    break;
                case k_rows_on_ink_bottoms:
                    y = top[r] + g.ink_depth[r] - x->extent.bottom;
                    break;
                default:
                    break;
            }
            if (y == x->box.top) continue;
            x->box.offset(0, y - x->box.top);
            // The column may keep its box while a cell moves within it (another column's cell made
            // the row taller): its pixels are no longer the ones painted, which only a change tells
            // a painter.
            if (x->parent != nullptr) x->parent->mark_changed();
        }
    }
}

struct span {
    int start = 0;
    int end = 0;
};

// Where a rule between two neighbours ends: half way into the gap after (before) the span it
// covers, or by the overhang beyond the outermost one.
int start_before(const std::vector<span>& s, std::int32_t from, int overhang) {
    if (from > 0) return s[from].start - (s[from].start - s[from - 1].end) / 2;
    return s[0].start - overhang;
}

int end_after(const std::vector<span>& s, std::int32_t to, int overhang, int thickness) {
    const auto last = static_cast<std::int32_t>(s.size()) - 1;
    if (to < last) return s[to].end + (s[to + 1].start - s[to].end) / 2 - thickness;
    return s[last].end - thickness + overhang;
}

void finish_rule(ceq* rule, int thickness) {
    rule->extent.set(0, 0, rule->box.width(), rule->box.height());
    cvariable_element::set_stroke_thickness(rule, thickness);
    rule->set_flag(CEQ_LAID_OUT, true);
    rule->set_flag(CEQ_FRESH | CEQ_NEEDS_LAYOUT, false);
}

}  // namespace

ceq* ctempl_matrix::new_node(std::int32_t columns, std::int32_t rows, std::int32_t column_align,
                             std::int32_t row_align) {
    columns = std::clamp(columns, ctempl_matrix_min_size, ctempl_matrix_max_size);
    rows = std::clamp(rows, ctempl_matrix_min_size, ctempl_matrix_max_size);
    ceq* node = ctempl_new_node(code, false);
    auto* m = new cinfo_matrix;
    node->info = m;
    m->rows = rows;
    m->columns = columns;
    m->row_align = row_align;
    m->column_align = column_align;
    ceq* last = nullptr;
    for (std::int32_t c = 0; c < columns; ++c) {
        ceq* column = celem_rowbox::new_node(column_align, row_align);
        ceq* cell = ceq_new_box(0, 0);
        ceq_set_children(column, cell);
        for (std::int32_t r = 1; r < rows; ++r) ceq_append_siblings(cell, ceq_new_box(0, 0));
        if (last == nullptr) {
            ceq_set_children(node, column);
        } else {
            ceq_append_siblings(last, column);
        }
        last = column;
    }
    return node;
}

bool ctempl_matrix::add_rule(ceq* matrix, bool horizontal, std::int32_t i, std::int32_t from, std::int32_t to) {
    cinfo_matrix* m = record_of(matrix);
    if (m == nullptr || !rule_fits(*m, horizontal, i, from, to)) return false;
    ceq* node = new_rule_node(horizontal);
    node->size_level = matrix->size_level;
    node->parent = matrix;
    set_rule(*m, horizontal, i, from, to, node);
    return true;
}

ceq* ctempl_matrix::first_cell(ceq* node) {
    return node != nullptr && node->first_child != nullptr ? node->first_child->first_child : nullptr;
}

cinfo_matrix* ctempl_matrix::record_of(const ceq* node) {
    return node != nullptr ? dynamic_cast<cinfo_matrix*>(node->info) : nullptr;
}

void ctempl_matrix::visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const {
    const cinfo_matrix* m = record_of(node);
    if (m == nullptr) return;
    // The rules the record owns (those it frees with the matrix).
    for (std::int32_t i = 0; i < m->rows - 1 && i < k_matrix_rule_count; ++i) {
        if (m->hlines[i].node != nullptr) visit(m->hlines[i].node, ceq_extra_role::painted);
    }
    for (std::int32_t i = 0; i < m->columns - 1 && i < k_matrix_rule_count; ++i) {
        if (m->vlines[i].node != nullptr) visit(m->vlines[i].node, ceq_extra_role::painted);
    }
}

int ctempl_matrix::layout(ceqn* eqn, ceq* node) const {
    cinfo_matrix* m = record_of(node);
    grid g;
    if (eqn == nullptr || m == nullptr || !collect(node, g)) return 0;
    ctempl_setup_cell(eqn, node);
    const lengths l = lengths_of(eqn, node);
    const int columns = static_cast<int>(g.columns.size());

    // 1-2. Cells aligned across in their columns; each row measured on its deepest baseline.
    for (ceq* column : g.columns) {
        if (auto* record = dynamic_cast<cinfo_multibox*>(column->info)) {
            record->alignment = m->column_align;
            record->value = m->row_align;
        }
        celem_multibox::align_lines(eqn, column, m->column_align);
    }
    measure_rows(g);
    // Same-width columns are as wide as the widest column.
    int widest = 0;
    for (ceq* column : g.columns) {
        for (const ceq* cell = column->first_child; cell != nullptr; cell = cell->next)
            widest = std::max(widest, cell->box.right);
    }

    // 3-4. Rows down the columns.
    const int cell_height = trunc_to_int(node->cell.ascent + node->cell.descent);
    const std::vector<int> top = row_tops(g, l, cell_height);
    place_cells(g, top, m->row_align);
    for (ceq* column : g.columns) {
        ceq_fit_box_to_children(column);
        ceq_extent_from_children(column);
    }

    // 5-6. Columns side by side, and the spans the rules run between.
    std::vector<span> across(columns);
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        ceq* column = g.columns[c];
        put_left_at(column, x);
        across[c] = {column->box.left, m->same_width ? column->box.left + widest : column->box.right};
        x = across[c].end + l.column_gap;
    }
    std::vector<span> down(g.rows, span{INT_MAX, INT_MIN});
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < g.rows; ++r) {
            const ceq* cell = g.cells[c][r];
            down[r].start = std::min(down[r].start, g.columns[c]->box.top + cell->box.top);
            down[r].end = std::max(down[r].end, g.columns[c]->box.top + cell->box.bottom);
        }
    }

    // 7-8. The rules, half way between the rows (columns) they part.
    std::vector<ceq*> rules;
    for (std::int32_t i = 0; i < g.rows - 1 && i < k_matrix_rule_count; ++i) {
        const cinfo_matrix_rule& r = m->hlines[i];
        if (r.node == nullptr || r.from < 0 || r.from >= columns) continue;
        const int left = start_before(across, r.from, l.h_overhang);
        const int right = end_after(across, std::min(r.to, columns - 1), l.h_overhang, l.thickness);
        r.node->box.set(left, 0, right, l.thickness);
        r.node->box.offset(0, (down[i].start + g.ink_depth[i] + down[i + 1].start - l.thickness) / 2);
        rules.push_back(r.node);
    }
    for (std::int32_t i = 0; i < columns - 1 && i < k_matrix_rule_count; ++i) {
        const cinfo_matrix_rule& r = m->vlines[i];
        if (r.node == nullptr || r.from < 0 || r.from >= g.rows) continue;
        const int upper = start_before(down, r.from, l.v_overhang);
        const int lower = end_after(down, std::min(r.to, g.rows - 1), l.v_overhang, l.thickness);
        r.node->box.set(0, upper, l.thickness, lower);
        r.node->box.offset((across[i + 1].start - l.thickness + across[i].end) / 2, 0);
        rules.push_back(r.node);
    }

    // 9. Rules that reach beyond the top or the left edge move everything by as much.
    int least_left = 0;
    int least_top = 0;
    for (const ceq* rule : rules) {
        least_left = std::min(least_left, rule->box.left);
        least_top = std::min(least_top, rule->box.top);
    }
    for (ceq* column : g.columns) column->box.offset(-least_left, -least_top);
    for (ceq* rule : rules) {
        rule->box.offset(-least_left, -least_top);
        finish_rule(rule, l.thickness);
    }

    // 11. The box takes in the rules; the ink is the box.
    ceq_fit_box_to_children(node);
    for (const ceq* rule : rules) {
        node->box.right = std::max(node->box.right, rule->box.right);
        node->box.bottom = std::max(node->box.bottom, rule->box.bottom);
    }
    node->extent = node->box;

    // 12. An odd number of rows stands on its middle row; an even one is centred on the axis.
    if (g.rows % 2 == 1) {
        const ceq* column = g.columns.front();
        const ceq* middle = g.cells.front()[g.rows / 2];
        node->baseline = column->box.top + middle->box.top + middle->baseline;
    } else {
        const float size = eqn->to_layout(eqn->font_size_pt_for_node(node));
        const float q = eqn->spacings[spacing_baseline_displacement].value;
        const int a = trunc_to_int(size * (100.0f - q) / 100.0f);
        const int e = trunc_to_int(size * q / 100.0f);
        node->baseline = (node->box.top + node->box.bottom) / 2 - (a + e) / 2 + a;
    }
    return 0;
}

ceq* ctempl_matrix::read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const {
    require(reader != nullptr && params != nullptr);
    // An incomplete list makes no matrix; the enclosing reader goes on.
    if (params->count() < k_least_parameters) return nullptr;
    std::uint32_t flags = 0;
    auto m = std::make_unique<cinfo_matrix>();
    try {
        m->rows = ceqn_import_mgr::int_arg(*params, 1);
        m->columns = ceqn_import_mgr::int_arg(*params, 2);
        m->row_align = ceqn_import_mgr::int_arg(*params, 3);
        m->column_align = ceqn_import_mgr::int_arg(*params, 4);
        if (params->count() > k_flags_parameter)
            flags = static_cast<std::uint32_t>(ceqn_import_mgr::int_arg(*params, k_flags_parameter));
    } catch (std::uint32_t failure) {
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    }
    // The layout and the record's rule tables hold 32 entries; a grid is at most 31 x 31.
    require(size_ok(m->rows) && size_ok(m->columns));
    m->same_width = (flags == 3 || flags == k_flag_same_width) ? 1 : 0;
    m->second_flag = (flags == 3 || flags == k_flag_second) ? 1 : 0;

    reader->skip_blanks();
    require(reader->next_byte() == '{');
    ceq* node = ceq_new(ceq_kind_template, code, 0);
    node->size_level = level;
    cinfo_matrix& record = *m;
    node->info = m.release();
    try {
        ceq* last = nullptr;
        std::int32_t columns_read = 0;
        for (;;) {
            reader->skip_blanks();
            // The keyword is looked at before anything more is read.
            const std::string_view key = reader->read_keyword_view();
            if (key == "\\HL" || key == "\\VL") {
                read_rule(reader, node, record, key == "\\HL", level);
            } else {
                require(key == "\\R");
                ceq* column = celem_rowbox::instance.read_element(reader, level);
                require(column != nullptr);
                if (last == nullptr) {
                    ceq_set_children(node, column);
                } else {
                    ceq_append_siblings(last, column);
                }
                last = column;
                ++columns_read;
                // Every column holds one cell per row: the layout looks each of them up.
                require(ceq_sibling_count(column->first_child) == record.rows);
            }
            reader->skip_blanks();
            if (reader->peek() == '}') {
                reader->next_byte();
                break;
            }
        }
        require(columns_read == record.columns);
    } catch (std::uint32_t failure) {
        ceq_free_tree(node);
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    } catch (...) {
        ceq_free_tree(node);
        throw;
    }
    return node;
}

ceq* ctempl_matrix::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr || out == nullptr) return nullptr;
    const cinfo_matrix* m = record_of(node);
    if (m == nullptr) return node->next;
    const std::uint32_t flags =
        (m->second_flag != 0 ? k_flag_second : 0) + (m->same_width != 0 ? k_flag_same_width : 0);
    out->append('(');
    out->append_uint(static_cast<std::uint32_t>(code));
    append_uint(out, m->rows);
    append_uint(out, m->columns);
    append_int(out, m->row_align);
    append_int(out, m->column_align);
    if (flags > 0) append_uint(out, static_cast<std::int32_t>(flags));
    out->append(')');
    out->append('{');
    write_rules(out, m->hlines, m->rows, "\\HL");
    write_rules(out, m->vlines, m->columns, "\\VL");
    for (ceq* column = node->first_child; column != nullptr; column = column->next)
        celem_rowbox::instance.write(eqn, out, column);
    out->append('}');
    return node->next;
}
