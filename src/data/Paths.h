#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the user's data folder and the built-in resources are.
namespace Paths {
// Set only by the self-test, to keep every store inside a scratch folder.
inline std::optional<std::string> overrideDataDir;

std::string dataDir();
std::string file(std::string_view name);
std::string resourceDir();
std::string resource(std::string_view name);
} // namespace Paths
