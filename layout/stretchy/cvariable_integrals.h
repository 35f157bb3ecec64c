#pragma once
// The stretchy integral signs: one to three signs side by side (their count is in ceq::code and in
// their text), sized to the integrand by the integral templates.

#include "layout/stretchy/cvariable_element.h"

using cvariable_integral = cvariable_valued_class<cvariable_code_integral>;
using cvariable_ointegral = cvariable_valued_class<cvariable_code_ointegral>;
using cvariable_oint_arrow_r = cvariable_valued_class<cvariable_code_oint_arrow_r>;
using cvariable_oint_arrow_l = cvariable_valued_class<cvariable_code_oint_arrow_l>;
