#include "data/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Paths {

std::string dataDir() {
    if (overrideDataDir && !overrideDataDir->empty())
        return *overrideDataDir;
    if (const char* env = std::getenv("TARVELO_DATA_DIR"); env && *env)
        return env;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = "/tmp";
    return (base / "Tarvelo").string();
}

std::string file(std::string_view name) {
    return (fs::path(dataDir()) / fs::path(name)).string();
}

// Resources sit beside the executable: resources/ in a build tree, or
// ../share/tarvelo/ in an installed copy. Never the working directory.
std::string resourceDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "resources";
    const fs::path dir = exe.parent_path();
    if (fs::is_directory(dir / "resources", ec))
        return (dir / "resources").string();
    return (dir.parent_path() / "share" / "tarvelo").string();
}

std::string resource(std::string_view name) {
    return (fs::path(resourceDir()) / fs::path(name)).string();
}

} // namespace Paths
