#pragma once
// Arrows and harpoons stretched along the boxes of the arrow templates; the three vertical arrows
// have neither sizing nor drawing, only their node and text.

#include "layout/stretchy/cvariable_element.h"

using cvariable_uparrow = cvariable_class<cvariable_code_uparrow>;
using cvariable_downarrow = cvariable_class<cvariable_code_downarrow>;
using cvariable_updownarrow = cvariable_class<cvariable_code_updownarrow>;
using cvariable_leftarrow = cvariable_class<cvariable_code_leftarrow>;
using cvariable_rightarrow = cvariable_class<cvariable_code_rightarrow>;
using cvariable_leftrightarrow = cvariable_class<cvariable_code_leftrightarrow>;
using cvariable_sright_lleft_arrows = cvariable_class<cvariable_code_sright_lleft_arrows>;
using cvariable_lright_sleft_arrows = cvariable_class<cvariable_code_lright_sleft_arrows>;
using cvariable_lright_lleft_arrows = cvariable_class<cvariable_code_lright_lleft_arrows>;
using cvariable_sright_lleft_harpoons = cvariable_class<cvariable_code_sright_lleft_harpoons>;
using cvariable_lright_sleft_harpoons = cvariable_class<cvariable_code_lright_sleft_harpoons>;
using cvariable_lright_lleft_harpoons = cvariable_class<cvariable_code_lright_lleft_harpoons>;
using cvariable_left_harpoon_up = cvariable_class<cvariable_code_left_harpoon_up>;
using cvariable_left_harpoon_down = cvariable_class<cvariable_code_left_harpoon_down>;
using cvariable_right_harpoon_up = cvariable_class<cvariable_code_right_harpoon_up>;
using cvariable_right_harpoon_down = cvariable_class<cvariable_code_right_harpoon_down>;
