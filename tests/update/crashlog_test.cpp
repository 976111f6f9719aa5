#include "ScratchDir.h"
#include "data/CrashLog.h"
#include "data/Dates.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>
#include <unistd.h>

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

namespace {

// Sets a file's modification time to this many seconds from now.
void age(const std::string& path, int seconds) {
    namespace fs = std::filesystem;
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

} // namespace

class CrashReportTest : public CrashLogTest {
protected:
    void SetUp() override {
        CrashLogTest::SetUp();
        std::filesystem::create_directories(dumps.path());
        CrashLog::useReportFolder(dumps.path().string());
    }
    void TearDown() override {
        CrashLog::useReportFolder("/var/lib/systemd/coredump");
        CrashLogTest::TearDown();
    }
    std::string dump(const std::string& program, unsigned uid, int ageSeconds) const {
        const std::string path =
            dumps.file("core." + program + "." + std::to_string(uid) + ".5f3e.4242.1700000000000000.zst");
        ScratchDir::write(path, "core");
        age(path, ageSeconds);
        return path;
    }

    ScratchDir dumps;
};

TEST_F(CrashReportTest, NamesTheNewestDumpOfThisProgramSinceTheRunBegan) {
    const unsigned uid = ::getuid();
    EXPECT_EQ(CrashLog::newestReport(), std::nullopt);

    // The run that did not end began a minute ago.
    EXPECT_FALSE(CrashLog::startRun());
    age(file(".running"), -60);
    dump("tarvelo", uid, -3600);  // from an earlier crash
    dump("tarvelo", uid + 1, -5); // another user's
    dump("gedit", uid, -4);       // another program's
    const std::string newest = dump("tarvelo", uid, -10);
    EXPECT_EQ(CrashLog::newestReport(), newest);

    // The note names it.
    EXPECT_TRUE(CrashLog::startRun());
    const std::string log = ScratchDir::read(file("crash.log"));
    EXPECT_NE(log.find("Tarvelo did not close cleanly last time. systemd-coredump report: " + newest + "\n"),
              std::string::npos)
        << log;
}

TEST_F(CrashReportTest, NoDumpLeavesTheNoteShort) {
    EXPECT_FALSE(CrashLog::startRun());
    EXPECT_TRUE(CrashLog::startRun());
    EXPECT_TRUE(
        ScratchDir::read(file("crash.log")).ends_with("=====\nTarvelo did not close cleanly last time.\n"));
}

TEST_F(CrashLogTest, ExceptionRecordHoldsTypeMessageAndStack) {
    std::filesystem::create_directories(dir.path());
    try {
        throw std::out_of_range("row 12 of 7");
    } catch (...) {
        EXPECT_TRUE(CrashLog::recordCurrentException("while testing"));
    }
    const std::string log = ScratchDir::read(file("crash.log"));
    static const std::regex header(R"(^\n===== \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6} =====\n)");
    EXPECT_TRUE(std::regex_search(log, header)) << log;
    EXPECT_NE(log.find(" =====\nstd::out_of_range: row 12 of 7\nwhile testing\n"), std::string::npos) << log;
    // The stack is symbolised: the test's own frames are named.
    EXPECT_NE(log.find("CrashLogTest_ExceptionRecordHoldsTypeMessageAndStack_Test::TestBody()"),
              std::string::npos)
        << log;

    // Something that is not a std::exception still gets its type.
    try {
        throw 42;
    } catch (...) {
        CrashLog::recordCurrentException();
    }
    EXPECT_NE(ScratchDir::read(file("crash.log")).find(" =====\nint: \n"), std::string::npos);
}

TEST(CrashLogSignal, NoteIsFormattedWithoutTheLibrary) {
    char buffer[256];
    const std::size_t n = CrashLog::signalNote(SIGSEGV, buffer, sizeof buffer);
    const std::string note(buffer, n);
    static const std::regex shape(R"(\n===== (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.\d{6} =====\n)"
                                  R"(Tarvelo stopped on a segmentation fault \(SIGSEGV\)\.\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(note, m, shape)) << note;
    // Local time, as the other records write it (to the minute: the two clocks are read apart).
    EXPECT_EQ(m[1].str().substr(0, 16), Dates::localStamp().substr(0, 16));

    const std::vector<std::pair<int, std::string>> names{{SIGABRT, "an abort (SIGABRT)"},
                                                         {SIGBUS, "a bus error (SIGBUS)"},
                                                         {SIGFPE, "an arithmetic error (SIGFPE)"},
                                                         {SIGILL, "an illegal instruction (SIGILL)"}};
    for (const auto& [signal, words] : names) {
        const std::size_t length = CrashLog::signalNote(signal, buffer, sizeof buffer);
        EXPECT_NE(std::string(buffer, length).find("Tarvelo stopped on " + words + ".\n"), std::string::npos);
    }
    // A small buffer is filled, never overrun.
    char tiny[12];
    EXPECT_EQ(CrashLog::signalNote(SIGSEGV, tiny, sizeof tiny), sizeof tiny - 1);
}
