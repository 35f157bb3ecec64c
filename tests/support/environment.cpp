/*
 * Supplies a font check that finds every face, one constant date, and a guard that points the QVF
 * writer's date hook at that date and restores the saved hook when it is destroyed.
 */
#include "support/environment.h"

#include "core/qvf/ceqn_export_mgr.h"

namespace qv::test {

bool every_font_installed(const char*) { return true; }

std::string fixed_date() { return "12, 12, 2026, 17:30:05"; }

scoped_fixed_date::scoped_fixed_date() : saved_(ceqn_writer_env().current_date) {
    ceqn_writer_env().current_date = fixed_date;
}

scoped_fixed_date::~scoped_fixed_date() { ceqn_writer_env().current_date = saved_; }

}  // namespace qv::test
