#include "app/document/run_mode.h"

#include "core/model/ceqn_program_values.h"
#include "layout/paint/ceqn_draw.h"

namespace qv::app {

namespace {

constexpr int k_glyph_resolution = 72;

struct run_mode_state {
    bool single_frame = false;
    bool host = false;
    int host_port = 0;
    bool embedded = false;
};

run_mode_state& mode() {
    static run_mode_state m;
    return m;
}

}  // namespace

void set_single_frame_mode() { mode().single_frame = true; }
bool is_single_frame_mode() { return mode().single_frame; }
void set_host_mode() { mode().host = true; }
bool is_host_mode() { return mode().host; }
void set_host_port(int port) { mode().host_port = port; }
int get_host_port() { return mode().host_port; }

void set_embedded_mode() {
    mode().embedded = true;
    // The core reads it too: an embedded editor gives no start-up font warnings.
    ceqn_program().embedded_mode = 1;
    set_single_frame_mode();
}
bool is_embedded_mode() { return mode().embedded; }

// The drawing code below the application keeps the flag itself.
void set_vector_output(bool on) { ::set_vector_output(on); }
bool is_vector_output() { return ::is_vector_output(); }

int get_glyph_resolution_x() { return k_glyph_resolution; }
int get_glyph_resolution_y() { return k_glyph_resolution; }

void reset_run_mode_for_testing() {
    mode() = run_mode_state{};
    ceqn_program().embedded_mode = 0;
    ::set_vector_output(false);
}

}  // namespace qv::app
