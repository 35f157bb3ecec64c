// The drawing of an SVG picture: the picture walk's entries in order, drawn by the SVG picture sink.
#pragma once

#include "export/body/picture_records.h"
#include "export/svg/svg_writer_state.h"

void svg_write_body(svg_writer_state& w, const picture_records& records);
