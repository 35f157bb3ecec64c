#include "app/prefs/style_sheet_settings.h"

#include <algorithm>

namespace qv::app {

style_sheet_settings& style_sheet_settings::operator=(const style_sheet_settings& other) {
    if (this == &other) return *this;
    std::copy(std::begin(other.styles), std::end(other.styles), std::begin(styles));
    std::copy(std::begin(other.sizes), std::end(other.sizes), std::begin(sizes));
    std::copy(std::begin(other.spacings), std::end(other.spacings), std::begin(spacings));
    std::copy(std::begin(other.font_names), std::end(other.font_names), std::begin(font_names));
    std::copy(&other.gap[0][0], &other.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &gap[0][0]);
    sum_shape = other.sum_shape;
    integral_shape = other.integral_shape;
    space_bar_code = other.space_bar_code;
    shift_space_code = other.shift_space_code;
    left_arrowhead.assign(other.left_arrowhead);
    right_arrowhead.assign(other.right_arrowhead);
    return *this;
}

void capture_style_sheet_settings(const ceqn& equation, style_sheet_settings& out) {
    std::copy(std::begin(equation.styles), std::end(equation.styles), std::begin(out.styles));
    std::copy(std::begin(equation.sizes), std::end(equation.sizes), std::begin(out.sizes));
    std::copy(std::begin(equation.spacings), std::end(equation.spacings), std::begin(out.spacings));
    std::copy(std::begin(equation.font_names), std::end(equation.font_names), std::begin(out.font_names));
    std::copy(&equation.gap[0][0], &equation.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &out.gap[0][0]);
    out.sum_shape = equation.sum_choice();
    out.integral_shape = equation.int_choice();
    out.left_arrowhead.assign(equation.arrow_left);
    out.right_arrowhead.assign(equation.arrow_right);
}

void restore_style_sheet_settings(const style_sheet_settings& settings, ceqn& equation) {
    std::copy(std::begin(settings.styles), std::end(settings.styles), std::begin(equation.styles));
    std::copy(std::begin(settings.sizes), std::end(settings.sizes), std::begin(equation.sizes));
    std::copy(std::begin(settings.spacings), std::end(settings.spacings), std::begin(equation.spacings));
    std::copy(std::begin(settings.font_names), std::end(settings.font_names), std::begin(equation.font_names));
    std::copy(&settings.gap[0][0], &settings.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &equation.gap[0][0]);
    equation.set_sum_choice(settings.sum_shape);
    equation.set_int_choice(settings.integral_shape);
    equation.arrow_left.assign(settings.left_arrowhead);
    equation.arrow_right.assign(settings.right_arrowhead);
}

}  // namespace qv::app
