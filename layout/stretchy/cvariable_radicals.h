#pragma once
// The radical signs: the square root's and the right-to-left root's.

#include "layout/stretchy/cvariable_element.h"

using cvariable_sqrt = cvariable_class<cvariable_code_sqrt>;
using cvariable_rsqrt = cvariable_class<cvariable_code_rsqrt>;
