#include "export/eps/eps_stretchy.h"

// Integral nodes are not written yet: their signs and rings are missing from the picture.
void eps_write_integral_element(eps_writer_state&, const epsf_t*) {}
