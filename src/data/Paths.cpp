#include "data/Paths.h"

#include "BuildConfig.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Paths {

namespace {

fs::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // No HOME (a service or a stripped environment): ask the password database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return fs::temp_directory_path();
}

// Joins with exactly one separator, whatever the name starts with.
std::string join(const std::string& folder, std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    if (name.empty())
        return out;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

} // namespace

std::string dataDir() {
    if (overrideDataDir && !overrideDataDir->empty())
        return *overrideDataDir;
    if (const char* env = std::getenv("TARVELO_DATA_DIR"); env && *env)
        return env;
    fs::path base;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else
        base = homeDir() / ".local" / "share";
    return (base / "Tarvelo").string();
}

std::string file(std::string_view name) {
    return join(dataDir(), name);
}

std::string soundsDir() {
    return file("sounds");
}

void ensureDataDir() {
    fs::create_directories(dataDir());
}

// Resources sit beside the executable: resources/ in a build tree, or
// ../share/tarvelo/ in an installed copy. Never the working directory, which
// could be any folder the program happens to be started in.
std::string resourceDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return (fs::path(build_config::installPrefix) / "share" / "tarvelo").string();
    const fs::path dir = exe.parent_path();
    if (fs::is_directory(dir / "resources", ec))
        return (dir / "resources").string();
    return (dir.parent_path() / "share" / "tarvelo").string();
}

std::string resource(std::string_view name) {
    return join(resourceDir(), name);
}

} // namespace Paths
