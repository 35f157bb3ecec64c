#pragma once
// The horizontal symbols over and under a box: braces, brackets and parentheses, the wide tilde and
// hat, drawn from glyphs or pieces.

#include "layout/stretchy/cvariable_element.h"

using cvariable_overbrace = cvariable_class<cvariable_code_overbrace>;
using cvariable_underbrace = cvariable_class<cvariable_code_underbrace>;
using cvariable_overbracket = cvariable_class<cvariable_code_overbracket>;
using cvariable_underbracket = cvariable_class<cvariable_code_underbracket>;
using cvariable_overparen = cvariable_class<cvariable_code_overparen>;
using cvariable_underparen = cvariable_class<cvariable_code_underparen>;
using cvariable_overtilde = cvariable_class<cvariable_code_overtilde>;
using cvariable_overhat = cvariable_class<cvariable_code_overhat>;
