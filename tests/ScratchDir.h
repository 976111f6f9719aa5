/*
 * Gives tests a folder that lives as long as its object, with helpers to write and read files byte
 * for byte. The fixture holds such a folder as a member, so it exists before SetUp() names it in
 * the environment and is deleted only after TearDown() has cleared the variable.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvelo-test-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real folder name only after it
        // succeeds.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which in a destructor would
        // end the test program.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const std::string& path) {
        // A file that cannot be opened reads as empty text, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

#include <gtest/gtest.h>

// Points the data folder at a scratch folder, the way a user sets TARVELO_DATA_DIR.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TARVELO_DATA_DIR", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("TARVELO_DATA_DIR"); }

    std::string file(const std::string& name) const { return dir.file(name); }

    ScratchDir dir;
};
