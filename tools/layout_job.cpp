#include "layout_job.h"

#include <cstdint>
#include <string>

#include "core/model/ceqn.h"
#include "layout/geometry/layout_dump.h"
#include "tool_io.h"

namespace {

// Layout units per 100 points: 32 units per point, as the editor lays out.
constexpr std::uint32_t layout_scale = 3200;

}  // namespace

int job_layout(const char* path, std::FILE* out) {
    ceqn eqn;
    if (!load_equation_file(path, eqn)) return 1;
    ceq* root = eqn.root;
    eqn.scale = layout_scale;
    eqn.invalidate_node_forced(root);
    const std::string dump = ceqn_layout_dump(root);
    std::fputs(dump.c_str(), out);
    return std::fflush(out) == 0 ? 0 : 1;
}
