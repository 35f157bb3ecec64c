// Setting an equation on the text's baseline: the one-step alignment of the selected inline
// equation, the Shift Baseline dialog (as a model: its fields, Default and OK), and the rewriting of
// the equation's baseline mark. An inline equation is aligned when its anchor's baseline shift s,
// its EPS baseline b and its box height h satisfy s = b - h.
#pragma once

#include <optional>
#include <string>

#include "plugin/host/layout_host.h"
#include "plugin/plugin_context.h"

namespace qv::plugin {

// The baseline shift of the selection as the host's text attributes see it: of the selected
// items' anchors, or of the selected text's characters (mixed when they differ).
struct baseline_attribute {
    bool can_apply = false;
    bool mixed = false;
    double value = 0;
};
baseline_attribute selection_baseline_attribute(const host::layout_host& host);
bool apply_selection_baseline_shift(host::layout_host& host, double points);

// Aligns the selected inline equation: shift b - h. False when nothing was changed.
bool align_inline_equation(plugin_context& context);

// Rewrites the baseline mark of the item's EPS (an embedded link's data is written out to its file
// first, and embedded again afterwards when the preferences say so) and brings the item up to date.
// True when the caller may go on.
bool rewrite_equation_baseline(plugin_context& context, host::item_ref item, bool show);

// The Shift Baseline dialog's fields.
struct shift_baseline_dialog {
    std::string shift;             // the value set: h + s
    bool show_baseline = false;    // "Show the baseline of this equation"
    std::string default_baseline;  // "Default Baseline :" b
    std::string height, width;     // "Height :", "Width :"
    bool filled = false;

    // Fills the fields from the selected equation; false (fields empty) without one, or when the
    // selection's shifts are mixed.
    bool initialize(plugin_context& context);
    // "Default": the shift field gets the equation's own baseline again, the check box the file's mark.
    void restore_default(plugin_context& context);
    // OK: rewrites the baseline mark when the check box changed, then applies shift - h. False
    // when nothing was applied.
    bool apply(plugin_context& context);

private:
    bool show_when_opened_ = false;
};

// "%.7g", and with " pt" after it.
std::string format_points(double value, bool with_unit);

}  // namespace qv::plugin
