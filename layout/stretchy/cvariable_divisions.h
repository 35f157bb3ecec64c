#pragma once
// The long-division signs and the angle divisions (the latter sized by their templates).

#include "layout/stretchy/cvariable_element.h"

using cvariable_division = cvariable_class<cvariable_code_division>;
using cvariable_rdivision = cvariable_class<cvariable_code_rdivision>;
using cvariable_angle_division = cvariable_class<cvariable_code_angle_division>;
using cvariable_angle_division_variable = cvariable_class<cvariable_code_angle_division_variable>;
