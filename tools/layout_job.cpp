#include "layout_job.h"

#include <cstdint>
#include <string>

#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "layout/geometry/layout_dump.h"
#include "tool_io.h"

namespace {

// Layout units per 100 points: 32 units per point, as the editor lays out.
constexpr std::uint32_t layout_scale = 3200;

constexpr tool_option k_options[] = {k_output_option};

int run(const tool_args& args) {
    const std::string* output = args.value("--output");
    const std::string out = output != nullptr ? *output : "-";
    if (!check_output_extension("layout", out, {}, true)) return k_status_usage;
    ceqn eqn;
    if (!load_equation(args.operands[0], eqn)) return k_status_failed;
    ceqn_set_scale(eqn, layout_scale);
    const std::string dump = ceqn_layout_dump(eqn.root);
    return write_output(out, dump) ? k_status_done : k_status_failed;
}

}  // namespace

const tool_command k_layout_command = {
    "layout", "FILE.qvf", 1, 1, k_options, "lay an equation out; list every node's box, extent and baseline",
    nullptr,  run,
};
