// The placeholder equation: an EPS of an empty equation that stands where a new equation goes
// until the editor's result replaces it, kept as "EmptyEquation.eps" in the temporary equation
// folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/plugin_context.h"

namespace qv::plugin {

inline constexpr std::string_view k_placeholder_file_name = "EmptyEquation.eps";

const std::string& placeholder_eps();

// The placeholder file, written when it does not exist (an existing one is used as it is);
// nullopt when the folder or the file cannot be made.
std::optional<std::filesystem::path> save_empty_eps_file(const plugin_context& context);

}  // namespace qv::plugin
