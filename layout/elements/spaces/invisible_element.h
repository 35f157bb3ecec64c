#pragma once
// What the elements that put space into a row without printing share: the font size they measure
// with (their parent's), and the light grey mark each draws while the editor shows marks.

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/draw/draw_context.h"

class glyph_painter;

// The lengths of one measure, in layout units unless named otherwise.
struct invisible_measure {
    float font = 0;          // F: the parent's font size
    float displacement = 0;  // D: spacing 98 "Baseline displacement" as a number (15 for 15 %)
    float point = 0;         // one point
    int ascent = 0;          // trunc(F x (100 - D) / 100)
    int descent = 0;         // trunc(F x D / 100)
};
invisible_measure measure_invisible(const ceqn* eqn, const ceq* node);

// Where the mark of an invisible element goes: its extent at its absolute position. False when
// nothing is to be drawn (no context, node or equation, or marks are off).
bool invisible_mark_rect(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, myrect& out);

// Reads an optional attribute list (into `attrib`, with the attributes of `mask`) and the
// parenthesised arguments after an element's keyword; failure 2 when fewer than `at_least` are
// given. A malformed number inside is malformed text (2).
void read_invisible_arguments(ceqn_import_mgr* reader, ceq_attrib& attrib, std::uint32_t mask,
                              const ceqn_import_mgr::kept_list_use& list, std::uint32_t at_least);
// Argument i as a "%d" number (failure 2 when malformed).
std::int32_t invisible_int_argument(myclassarray<mystring>& list, std::uint32_t i);

// An I-beam over r (a line across its top, one down its middle, one across its bottom) with the
// pen selected in the context.
void draw_ibeam_mark(qv::platform::draw_context* dc, const myrect& r);
