// The body of an equation EPS: the picture walk's entries in order, each with its font and colour
// selected once, drawn by the EPS picture sink.
#pragma once

#include "export/body/picture_records.h"
#include "export/eps/eps_writer_state.h"

void eps_write_body(eps_writer_state& w, const picture_records& records);
