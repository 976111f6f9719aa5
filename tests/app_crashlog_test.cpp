#include "ScratchDir.h"
#include "update/CrashLog.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

int notes(const std::string& log) {
    int n = 0;
    for (std::size_t at = log.find("did not close cleanly"); at != std::string::npos;
         at = log.find("did not close cleanly", at + 1))
        ++n;
    return n;
}

} // namespace

class CrashLogTest : public DataFolderTest {};

TEST_F(CrashLogTest, MarkerFollowsLaunchKillAndCleanQuit) {
    namespace fs = std::filesystem;
    fs::remove_all(dir.path());

    // First launch: the folder is made, only the marker is written.
    EXPECT_FALSE(CrashLog::startRun());
    EXPECT_TRUE(fs::exists(file(".running")));
    EXPECT_FALSE(fs::exists(file("crash.log")));
    EXPECT_FALSE(ScratchDir::read(file(".running")).empty());

    // The run was killed: the next launch notices it once and writes a new marker.
    EXPECT_TRUE(CrashLog::startRun());
    EXPECT_TRUE(fs::exists(file(".running")));
    EXPECT_EQ(notes(ScratchDir::read(file("crash.log"))), 1);

    CrashLog::cleanExit();
    EXPECT_FALSE(fs::exists(file(".running")));
    EXPECT_FALSE(CrashLog::startRun());
    EXPECT_EQ(notes(ScratchDir::read(file("crash.log"))), 1);

    // Removing a marker that is not there is quiet.
    CrashLog::cleanExit();
    CrashLog::cleanExit();
}

TEST(CrashLog, NoticeSpellsTheAddressForSpeech) {
    const std::string notice = CrashLog::notice();
    EXPECT_EQ(notice.rfind("Tarvelo closed unexpectedly last time.", 0), 0u);
    EXPECT_NE(notice.find("which Show Data Folder in the File menu opens"), std::string::npos);
    EXPECT_EQ(notice.find('@'), std::string::npos);
    EXPECT_NE(notice.find(" at "), std::string::npos);
    EXPECT_EQ(notice.back(), '.');
}
