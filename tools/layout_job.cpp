#include "layout_job.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceq_walk.h"
#include "layout/paint/equation_render.h"
#include "tool_io.h"

namespace {

// Layout units per 100 points: 32 units per point, as the editor lays out.
constexpr std::uint32_t layout_scale = 3200;

const char* kind_name(int kind) {
  static const char* const names[] = {"?",         "box",      "multibox", "rowbox",   "template", "char",
                                      "accent",    "stretchy", "largeop",  "wide",     "integral", "mathstrut",
                                      "vphantom",  "hphantom", "align",    "tab",      "space",    "hfill",
                                      "strut-asc", "strut-desc", "strut-h", "linespace"};
  return kind >= 1 && kind <= 21 ? names[kind] : names[0];
}

void print_node(std::FILE* out, const ceq* n, int depth) {
  std::fprintf(out, "%*s%s %d/%d box (%d, %d, %d, %d) extent (%d, %d, %d, %d) baseline %d\n", depth * 2, "",
               kind_name(n->kind), n->subkind, n->code, n->box.left, n->box.top, n->box.right, n->box.bottom,
               n->extent.left, n->extent.top, n->extent.right, n->extent.bottom, n->baseline);
  ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { print_node(out, c, depth + 1); });
}

}  // namespace

int job_layout(const char* path, std::FILE* out) {
  ceqn eqn;
  if (!load_equation_file(path, eqn)) return 1;
  ceq* root = eqn.root;
  eqn.scale = layout_scale;
  eqn.invalidate_node_forced(root);
  print_node(out, root, 0);
  return std::fflush(out) == 0 ? 0 : 1;
}
