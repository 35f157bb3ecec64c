// How the program runs, set once at start-up and read everywhere: in one window (embedded in a
// container), as the page-layout plug-in's editor on a port, and whether pictures are being drawn
// for a vector output. None can be cleared once set, except the vector output around one drawing.
#pragma once

namespace qv::app {

void set_single_frame_mode();
bool is_single_frame_mode();
void set_host_mode();
bool is_host_mode();
void set_host_port(int port);
int get_host_port();
// Embedded mode also means one window.
void set_embedded_mode();
bool is_embedded_mode();
void set_vector_output(bool on);
bool is_vector_output();
// The resolution glyph fonts are scaled by: a size times the resolution divided by 72.
int get_glyph_resolution_x();
int get_glyph_resolution_y();

// Tests start each case from the start-up state.
void reset_run_mode_for_testing();

}  // namespace qv::app
