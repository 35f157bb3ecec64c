#include "export/eps/eps_frames.h"

// Framed boxes are not filled yet: the background of a framed box is missing from the picture.
void eps_write_box_background(eps_writer_state&, const epsf_t*) {}
