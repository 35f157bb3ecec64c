#include "layout/templates/accents/ctempl_accents.h"

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_layout.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using slot = ctempl_child_slot;

constexpr slot k_slots[] = {slot::box(0), slot::element("\\A", ceq_kind_accent, false)};

constexpr float k_percent = 100.0f;

bool is_line_accent(const ceq* accent) {
    const auto* info = dynamic_cast<const cinfo_accent*>(accent->info);
    return info != nullptr && accent_is_line(info->accent);
}

// How far the content's top stands below the top of an accent beside it: "Left/Right accent
// height" percent of the accent's height (the setting's number, its unit not applied).
int side_drop(const ceqn* eqn, const ceq* accent) {
    const float share = eqn->spacings[spacing_side_accent_height].value / k_percent;
    return accent->box.top + round_to_int(static_cast<float>(accent->box.height()) * share);
}

// The narrower ink centred over (or under) the wider.
void centre_inks(ceq* content, ceq* accent) {
    const int content_width = content->extent.width();
    const int accent_width = accent->extent.width();
    if (content_width > accent_width) {
        accent->box.offset((content_width - accent_width) / 2, 0);
    } else {
        content->box.offset((accent_width - content_width) / 2, 0);
    }
}

}  // namespace

template <ctempl_code Code>
ceq* ctempl_accent<Code>::new_node(std::int32_t accent_code) {
    ceq* node = ctempl_new_node(Code, false);
    ceq* content = ceq_new_box(0, 0);
    ceq_set_children(node, content);
    ceq_append_siblings(content, celem_accent::new_node(accent_position, accent_code));
    return node;
}

template <ctempl_code Code>
std::span<const ctempl_child_slot> ctempl_accent<Code>::child_slots() const {
    return k_slots;
}

template <ctempl_code Code>
int ctempl_accent<Code>::layout(ceqn* eqn, ceq* node) const {
    ceq* content = nullptr;
    ceq* accent = nullptr;
    if (eqn == nullptr || !get_template_boxes(node, 2, &content, &accent)) return 0;
    ctempl_setup_cell(eqn, node);
    // A bar accent takes its shape from a character it is attached to; here there is none, and the
    // box its own layout copied from the template would grow the template at every layout.
    if (is_line_accent(accent)) {
        accent->box.set(0, 0, 0, 0);
        accent->extent = accent->box;
    }

    if constexpr (Code == ctempl_code_left_accent) {
        const int offset = ctempl_spacing_truncated(eqn, node, spacing_left_accent_offset);
        content->box.offset(offset + accent->extent.right, side_drop(eqn, accent));
    } else if constexpr (Code == ctempl_code_right_accent) {
        const int offset = ctempl_spacing_truncated(eqn, node, spacing_right_accent_offset);
        accent->box.offset(offset + content->extent.right, 0);
        content->box.offset(0, side_drop(eqn, accent));
    } else {
        // The content's box stands "Upper accent gap" below the accent's ink.
        const int gap = ctempl_spacing_truncated(eqn, node, spacing_upper_accent_gap);
        content->box.offset(0, gap + accent->extent.bottom + accent->box.top);
        centre_inks(content, accent);
    }
    ctempl_finish_layout(node, baseline_y(content));
    return 0;
}

template class ctempl_accent<ctempl_code_left_accent>;
template class ctempl_accent<ctempl_code_upper_accent>;
template class ctempl_accent<ctempl_code_right_accent>;
