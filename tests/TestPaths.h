#pragma once

// Where the tests find their fixtures and helper scripts: the source tree's
// tests/ folder. The build hands its path over (environment first, then a file
// the configure step writes beside the test binary), because __FILE__ changes
// under -ffile-prefix-map and compiler caches.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testpaths {

inline std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The source tree's tests/ folder.
inline std::filesystem::path testsDir() {
    static const std::filesystem::path dir = [] {
        if (const char* env = std::getenv("TARVELO_TESTS_DIR"); env && *env)
            return std::filesystem::path(env);
        std::ifstream in(executableDir() / "tarvelo_tests_dir.txt");
        std::string line;
        if (std::getline(in, line) && !line.empty())
            return std::filesystem::path(line);
        return std::filesystem::path("tests");
    }();
    return dir;
}

inline std::filesystem::path fixturesDir() { return testsDir() / "fixtures"; }

} // namespace testpaths
