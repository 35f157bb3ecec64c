/*
 * Reads and sets the baseline shift of the selection and of the selected inline equation.
 * selected_header joins the selected equation with the header read from its EPS (box height and
 * width, baseline). Each entry point reads it again together with the selection's baseline
 * attribute, and refuses an equation without a box or a selection with mixed shifts. Changes go
 * through apply_selection_baseline_shift inside a named command sequence, and the dialog's OK may
 * first rewrite the EPS baseline mark through rewrite_equation_baseline.
 */
#include "plugin/baseline/shift_baseline.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/replace_file.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"

namespace qv::plugin {

using namespace host;

namespace {

// The selected equation with its header and the box's sizes; baseline is 0 when the header gives
// none.
struct selected_equation_header {
    item_ref item;
    equation_header header;
    double height = 0, width = 0, baseline = 0;
};

std::optional<selected_equation_header> selected_header(plugin_context& context) {
    const auto item = qv_suite(context).selected_equation();
    if (!item) return std::nullopt;
    const auto header = read_item_header(context.host, *item);
    // An equation whose header has no box is refused, since every shift is derived from the box
    // height.
    if (!header || !header->box) return std::nullopt;
    return selected_equation_header{*item, *header, header->box->height(), header->box->width(),
                                    header->baseline.value_or(0)};
}

}  // namespace

std::string format_points(double value, bool with_unit) {
    char text[64];
    // Example: 12.5 with the unit gives "12.5 pt"; %.7g keeps seven significant digits, so
    // 1234567.8 gives "1234568".
    std::snprintf(text, sizeof text, with_unit ? "%.7g pt" : "%.7g", value);
    return text;
}

baseline_attribute selection_baseline_attribute(const layout_host& host) {
    const selection s = host.current_selection();
    std::vector<double> values;
    if (s.text) {
        values = host.text_baseline_shifts(s.document, *s.text);
    } else {
        for (const item_id item : s.items) {
            const auto value = host.baseline_shift({s.document, item});
            // A single item without a shift makes the whole attribute unusable (can_apply stays
            // false).
            if (!value) return {};
            values.push_back(*value);
        }
    }
    if (values.empty()) return {};
    baseline_attribute out;
    out.can_apply = true;
    out.value = values.front();
    // Example: shifts 2, 2 and 3 give value 2 with mixed true.
    out.mixed = std::any_of(values.begin(), values.end(), [&](double v) { return v != values.front(); });
    return out;
}

bool apply_selection_baseline_shift(layout_host& host, double points) {
    const selection s = host.current_selection();
    // Text is set in one call; items are set one by one, stopping at the first that fails, so
    // items before it keep the new shift.
    if (s.text) return host.set_text_baseline_shift(s.document, *s.text, points);
    if (s.items.empty()) return false;
    for (const item_id item : s.items)
        if (!host.set_baseline_shift({s.document, item}, points)) return false;
    return true;
}

bool align_inline_equation(plugin_context& context) {
    const auto selected = selected_header(context);
    if (!selected) return false;
    const baseline_attribute attribute = selection_baseline_attribute(context.host);
    if (!attribute.can_apply || attribute.mixed) return false;
    command_sequence sequence(context.host, selected->item.document, k_shift_baseline_sequence);
    // Example: baseline b = 3 pt and height h = 10 pt give a shift of 3 - 10 = -7 pt.
    return sequence.end(apply_selection_baseline_shift(context.host, selected->baseline - selected->height));
}

bool rewrite_equation_baseline(plugin_context& context, item_ref item, bool show) {
    layout_host& host = context.host;
    const auto graphic = equation_graphic(host, item);
    if (!graphic) return false;
    const auto link = host.link(*graphic);
    if (!link || link->file.empty()) return false;
    std::string data;
    // A failed read leaves the file as it is and goes straight on to unembedding.
    if (link->embedded && host.read_link(*graphic, data, k_equation_eps_max_bytes)) {
        // The document's copy goes out to the file whole, so that the file is the equation placed.
        if (!qv::platform::replace_file(link->file, data).ok) return false;
    }
    if (link->embedded && !host.unembed_link(*graphic)) return false;
    // The mark goes into the now unembedded file; embedding is redone according to the preferences
    // before the result counts.
    const bool rewritten = set_show_baseline_flag(context, item, link->file, show);
    if (!embed_link_if_enabled(context, item)) return false;
    // The host's link is refreshed only when the mark was written and is now to be shown.
    if (rewritten && show && !host.update_link(*graphic)) return false;
    return rewritten;
}

bool shift_baseline_dialog::initialize(plugin_context& context) {
    *this = {};
    const auto selected = selected_header(context);
    if (!selected) return false;
    const baseline_attribute attribute = selection_baseline_attribute(context.host);
    if (!attribute.can_apply || attribute.mixed) return false;
    // The field shows h + s: with h = 10 and a current shift of -7 it reads "3", the equation's
    // own baseline when aligned.
    shift = format_points(selected->height + attribute.value, false);
    default_baseline = format_points(selected->baseline, true);
    height = format_points(selected->height, true);
    width = format_points(selected->width, true);
    show_baseline = selected->header.show_baseline.value_or(false);
    // Remembered so that OK rewrites the EPS only when the check box was changed.
    show_when_opened_ = show_baseline;
    filled = true;
    return true;
}

void shift_baseline_dialog::restore_default(plugin_context& context) {
    const auto selected = selected_header(context);
    if (!selected) return;
    // Default puts b into the field, and applying it gives the aligned shift b - h.
    shift = format_points(selected->baseline, false);
    show_baseline = selected->header.show_baseline.value_or(false);
}

bool shift_baseline_dialog::apply(plugin_context& context) {
    const double value = leading_number(shift);
    const auto selected = selected_header(context);
    if (!selected) return false;
    const baseline_attribute attribute = selection_baseline_attribute(context.host);
    if (!attribute.can_apply || attribute.mixed) return false;
    // A failed rewrite stops here, before any shift is applied.
    if (show_baseline != show_when_opened_ && !rewrite_equation_baseline(context, selected->item, show_baseline))
        return false;
    command_sequence sequence(context.host, selected->item.document, k_shift_baseline_sequence);
    // The field's h + s turns back into the shift: a field of 3 with h = 10 applies -7.
    return sequence.end(apply_selection_baseline_shift(context.host, value - selected->height));
}

}  // namespace qv::plugin
