#pragma once
// The long-division signs and the angle divisions. The division sign is a bar over the dividend
// joined at its left end by a tall closing-parenthesis curve; the right division sign has the same
// curve with the bar under the dividend. Their templates size them around the dividend through
// stretch, which keeps the bar's thickness in ceq::code. The angle divisions (a slanted stroke and a
// bar along the bottom) are sized by their template, which writes the thickness itself.

#include "core/base/myrect.h"
#include "layout/stretchy/cvariable_element.h"
#include "platform/draw/draw_path.h"

// What the four division signs share: the bar thickness and the painting frame.
class cvariable_division_sign : public cvariable_element {
public:
    using cvariable_element::cvariable_element;
    using cvariable_element::stretch;

    // The bar thickness of a division sign at the point size of its template's size level: "Bar
    // thickness", raised by the "Bold line thickness adjustment" percentage for a bold node, rounded,
    // at least 1 unit.
    static int bar_thickness(ceqn* eqn, const ceq* node);
    // The figure the screen fills for an angle division in `box` with strokes `t` thick: the slant
    // reaches across "Angle division width" of the built-in size of the node's size index.
    static qv::platform::draw_path angle_figure(ceqn& eqn, const ceq* node, const myrect& box, int t);

    // Paints the sign into its box as the template left it, in the node's colour; the pen, brush and
    // text colour are restored. A thickness below 1 is drawn one unit thick.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class cvariable_division_bar_over : public cvariable_division_sign {
public:
    using cvariable_division_sign::cvariable_division_sign;
    using cvariable_division_sign::stretch;
    // Sizes the sign around `dividend` (its position box D): from D.left less the overhang, the
    // curve's width `sign_width` and a point, to D.right plus the overhang; from `top` down over the
    // bar, the dividend (its first line when it has several) and two points. The box may start left
    // of 0: the template moves the dividend and the sign right by that much. Nothing unless the
    // equation, node, parent and dividend are present.
    void stretch(ceqn* eqn, ceq* node, ceq* dividend, int top, int sign_width) const;
};

class cvariable_division_bar_under : public cvariable_division_sign {
public:
    using cvariable_division_sign::cvariable_division_sign;
    using cvariable_division_sign::stretch;
    // Sizes the sign around `dividend`: across as the division sign (the overhang rounded, not
    // truncated), from `top` down to the dividend's height (or `bottom`, the bottom of its last
    // line, when it has several lines) plus a point and the bar. Nothing unless the equation, node,
    // parent and dividend are present.
    void stretch(ceqn* eqn, ceq* node, ceq* dividend, int top, int bottom, int sign_width) const;
};

using cvariable_division = cvariable_class<cvariable_code_division, cvariable_division_bar_over>;
using cvariable_rdivision = cvariable_class<cvariable_code_rdivision, cvariable_division_bar_under>;
using cvariable_angle_division = cvariable_class<cvariable_code_angle_division, cvariable_division_sign>;
using cvariable_angle_division_variable =
    cvariable_class<cvariable_code_angle_division_variable, cvariable_division_sign>;
