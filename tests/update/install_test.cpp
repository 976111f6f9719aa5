/*
 * Checks how an update is installed: the archive is unpacked into a staging folder, its program
 * has to start, the unpacked prefix is swapped with the installed one, and the next start clears
 * what the swap left behind. Each fixture test works in its own sandbox, so a file written outside
 * staging shows up when the sandbox is listed before and after. The failures of a swap are
 * produced by replacing the rename and exchange operations in AppUpdate::swapOps. Those
 * operations, the data folder and the running prefix are set for the whole process, and TearDown
 * resets them.
 */
#include "ScratchDir.h"
#include "data/Paths.h"
#include "platform/Subprocess.h"
#include "platform/TarExtract.h"
#include "update/AppUpdate.h"
#include "update/UpdateFixtures.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace updatetest;

namespace {

// Runs the program installed under the prefix through the shell and returns both its output
// streams, gathered in output.txt beside the prefix. The quotes allow spaces in the path but not a
// single quote.
std::string programOutput(const fs::path& prefix) {
    const fs::path out = prefix.parent_path() / "output.txt";
    const std::string command = "'" + (prefix / "bin" / "tarvelo").string() +
                                "' --verify-manifest /dev/null > '" + out.string() + "' 2>&1";
    // It exits 1 on an empty envelope; what matters is the version it prints.
    (void)std::system(command.c_str());
    return ScratchDir::read(out.string());
}

// A data folder (with the staging folder in it) and an outside folder beside it,
// in one sandbox whose every file the tests can list.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        previousData = Paths::overrideDataDir;
        // The staging folder lies inside the data folder, so this override also moves staging into
        // the sandbox.
        Paths::overrideDataDir = sandbox.file("data");
        fs::create_directories(sandbox.path() / "data");
        fs::create_directories(sandbox.path() / "outside");
    }
    void TearDown() override {
        Paths::overrideDataDir = previousData;
        // An empty set of operations means the real ones, so a failure forced by one test does not
        // reach the next.
        AppUpdate::swapOps = {};
        AppUpdate::overrideRunningPrefix.reset();
    }
    // Gives only the path; the test writes the archive there itself.
    std::string archive(const std::string& name = "update.tar.gz") const { return sandbox.file(name); }

    ScratchDir sandbox;
    std::optional<std::string> previousData;
};

int renameToBackupFails(const std::string& from, const std::string& to) {
    return std::string_view(to).ends_with(".replaced")
               ? EACCES
               : (::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno);
}

} // namespace

TEST(UpdateUnpackNames, KeepEveryEntryInsideTheFolder) {
    EXPECT_EQ(TarExtract::relativeName("./bin//tarvelo"), "bin/tarvelo");
    // The folder itself gives an empty name, which is a valid result and not the same as the
    // missing value that marks a refused name.
    EXPECT_EQ(TarExtract::relativeName("./"), "");
    // "a/.." is refused although it leads back to the folder itself, and so is an empty name,
    // unlike "./" above.
    for (const char* outside : {"/etc/passwd", "../evil", "a/../../evil", "a/..", ""})
        EXPECT_FALSE(TarExtract::relativeName(outside).has_value()) << outside;

    // A target is followed from the folder that holds the link. From share/tarvelo/x,
    // "../../bin/tarvelo" climbs two levels to the top and stays inside; from share/x, "../../y"
    // climbs one level too many. "b/../c" is refused though it looks harmless: b may itself be a
    // link, and ".." would then climb from wherever that leads.
    const struct {
        const char* link;
        const char* target;
        bool inside;
    } links[] = {
        {"share/current", "data", true},
        {"share/tarvelo/x", "../../bin/tarvelo", true},
        {"x", "../y", false},
        {"share/x", "../../y", false},
        {"x", "/etc/passwd", false},
        {"a/x", "b/../../y", false},
        {"a/x", "b/../c", false},
        {"a/b/x", "./../c", true},
        {"x", "", false},
    };
    for (const auto& l : links)
        EXPECT_EQ(TarExtract::linkStaysInside(l.link, l.target), l.inside) << l.link << " -> " << l.target;
}

TEST_F(UpdateInstall, RefusesHostileArchivesAndWritesNothingOutsideStaging) {
    const std::string outside = (sandbox.path() / "outside" / "abs-evil").string();
    // Each case adds one forbidden entry. The link named out sits in data/update-staging/9.9.9, so
    // "../../../outside" climbs past update-staging and data to the sandbox's outside folder, and
    // a file written through it would appear in the listing.
    const struct {
        const char* what;
        std::function<void(Tarball&)> add;
    } cases[] = {
        {"a name with ..", [](Tarball& t) { t.file("../evil", "x"); }},
        {"a deeper ..", [](Tarball& t) { t.folder("bin").file("bin/../../../evil", "x"); }},
        {"an absolute name", [&](Tarball& t) { t.file(outside, "x"); }},
        {"a link out of the tree and a file through it",
         [](Tarball& t) { t.symlink("out", "../../../outside").file("out/evil", "x"); }},
        {"an absolute link", [](Tarball& t) { t.symlink("share/x", "/etc"); }},
        {"a hard link", [](Tarball& t) { t.hardlink("share/tarvelo/passwd", "/etc/passwd"); }},
        {"a device", [](Tarball& t) { t.special("share/null", AE_IFCHR); }},
        {"a FIFO", [](Tarball& t) { t.special("share/fifo", AE_IFIFO); }},
        {"a set-user-ID program", [](Tarball& t) { t.file("share/root-shell", "x", 04755); }},
        {"a set-group-ID program", [](Tarball& t) { t.file("share/group-shell", "x", 02755); }},
        {"file capabilities", [](Tarball& t) { t.withCapabilities("share/capable"); }},
    };
    for (const auto& c : cases) {
        {
            // The inner block destroys the Tarball before unpack() opens the file it wrote.
            Tarball t(archive());
            // A complete, working prefix goes in first, so the added entry is the only reason left
            // to refuse the archive.
            t.prefix("", "exit 0");
            c.add(t);
        }
        // Listed after the archive is written, so that the archive appears in both listings.
        auto before = listing(sandbox.path());
        before.erase("data/update-staging");
        try {
            AppUpdate::unpack(archive(), "9.9.9");
            ADD_FAILURE() << c.what << " was unpacked";
        } catch (const AppUpdate::InstallError& e) {
            EXPECT_EQ(e.kind, AppUpdate::InstallError::Kind::unpack) << c.what;
            EXPECT_STREQ(e.what(), "the download could not be unpacked");
        }
        auto after = listing(sandbox.path());
        after.erase("data/update-staging"); // the staging root; what was staged is gone
        // Only the entry of the staging root is left out of the comparison, so a remaining
        // data/update-staging/9.9.9 would still make the listings differ.
        EXPECT_EQ(after, before) << c.what;
        EXPECT_FALSE(fs::exists(outside)) << c.what;
    }
}

TEST_F(UpdateInstall, CapsEntriesAndBytes) {
    {
        Tarball t(archive());
        // One file of 5000 bytes beside the small files of the prefix: more than the 4000 byte cap
        // below, while the whole archive fits within 6000.
        t.prefix("", "exit 0").file("share/tarvelo/big", std::string(5000, 'x'));
    }
    const std::string into = sandbox.file("capped");
    fs::create_directories(into);
    // extract() returns a value when it fails and none when it succeeds, so has_value() means
    // refused here.
    EXPECT_TRUE(TarExtract::extract(archive(), into, {.maxEntries = 5, .maxBytes = 1 << 20}).has_value());
    // A refused extraction may leave some files behind, so each try gets an empty folder.
    fs::remove_all(into);
    fs::create_directories(into);
    EXPECT_TRUE(TarExtract::extract(archive(), into, {.maxEntries = 100, .maxBytes = 4000}).has_value());
    fs::remove_all(into);
    fs::create_directories(into);
    EXPECT_FALSE(TarExtract::extract(archive(), into, {.maxEntries = 100, .maxBytes = 6000}).has_value());

    ScratchDir::write(archive("garbage.tar.gz"), "this is not an archive");
    EXPECT_THROW(AppUpdate::unpack(archive("garbage.tar.gz"), "9.9.9"), AppUpdate::InstallError);
}

TEST_F(UpdateInstall, FindsThePrefixAtTheTopOrOneFolderDown) {
    {
        Tarball t(archive());
        // A folder without a program, whose name sorts before tarvelo-9.9.9: the search has to go
        // on past it and not settle for the first folder.
        t.folder("aaa-notes").file("aaa-notes/readme", "x");
        // The link points from share/current to share/tarvelo/data, inside the tree, so it has to
        // survive unpacking as a link.
        t.prefix("tarvelo-9.9.9", "exit 0").symlink("tarvelo-9.9.9/share/current", "tarvelo/data");
    }
    const std::string prefix = AppUpdate::unpack(archive(), "9.9.9");
    EXPECT_EQ(prefix, AppUpdate::stagingRoot() + "/9.9.9/tarvelo-9.9.9");
    EXPECT_EQ(ScratchDir::read(prefix + "/share/tarvelo/which.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(prefix + "/share/current"));
    // Group and other write permission never comes with an update.
    EXPECT_EQ(fs::status(prefix + "/bin/tarvelo").permissions() & fs::perms::group_write, fs::perms::none);

    {
        Tarball t(archive("deep.tar.gz"));
        // Here bin/tarvelo lies under a/b. The search goes one folder down and no further, so the
        // archive counts as having no program.
        t.folder("a").prefix("a/b", "exit 0");
    }
    try {
        AppUpdate::unpack(archive("deep.tar.gz"), "9.9.9");
        ADD_FAILURE() << "a program two folders down was taken";
    } catch (const AppUpdate::InstallError& e) {
        EXPECT_EQ(e.kind, AppUpdate::InstallError::Kind::noBundle);
    }
}

TEST_F(UpdateInstall, StagesOnlyUnderASafeVersionName) {
    const std::string root = AppUpdate::stagingRoot();
    EXPECT_EQ(root, sandbox.file("data") + "/update-staging");
    for (const char* safe : {"9.9.9", "2.0-beta_1"})
        EXPECT_EQ(AppUpdate::stagingFolder(safe), root + "/" + safe);
    // The version becomes a folder name, so text that could name another place is replaced by
    // "new" as a whole and not cleaned up. As a path, \"..\" would mean the data folder itself.
    for (const char* unsafe : {"", ".", "..", "../9", "9/9", "9 9", "/etc", "\xC3\xA9"})
        EXPECT_EQ(AppUpdate::stagingFolder(unsafe), root + "/new") << unsafe;
}

TEST_F(UpdateInstall, TheNewProgramMustStartBeforeItReplacesAnything) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool starts;
    } cases[] = {
        {"a program that prints its keys", [](const fs::path& p) { writeProgram(p, "exit 0"); }, true},
        {"a program that fails", [](const fs::path& p) { writeProgram(p, "exit 3"); }, false},
        {"a program that cannot run", [](const fs::path& p) { writeProgram(p, "exec /nonexistent/loader"); },
         false},
        {"a file that is not executable",
         [](const fs::path& p) {
             writeProgram(p, "exit 0");
             // fs::permissions replaces the whole mode by default, so this takes away the execute
             // bit that the program had.
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
         },
         false},
        {"a link to a program",
         [](const fs::path& p) {
             writeProgram(p.parent_path() / "real", "exit 0");
             // The link resolves to a program that would run without fault, so this case fails
             // because bin/tarvelo is a link and not because of what it starts.
             fs::create_symlink("real", p);
         },
         false},
    };
    for (const auto& c : cases) {
        const fs::path prefix = sandbox.path() / "candidate";
        // Clears the previous case's files, since the same prefix is used for all of them.
        fs::remove_all(prefix);
        c.make(prefix / "bin" / "tarvelo");
        EXPECT_EQ(AppUpdate::startsCleanly(prefix.string()), c.starts) << c.what;
    }
    // The check runs the real program: the one this build makes passes it.
    const fs::path real = sandbox.path() / "real-prefix";
    fs::create_directories(real / "bin");
    fs::copy_file(testBuild("tarvelo-test-build-next"), real / "bin" / "tarvelo");
    EXPECT_TRUE(AppUpdate::startsCleanly(real.string()));

    {
        Tarball t(archive());
        t.prefix("", "exit 1");
    }
    try {
        AppUpdate::unpack(archive(), "9.9.9");
        ADD_FAILURE() << "a program that fails was staged";
    } catch (const AppUpdate::InstallError& e) {
        // A program that fails its start is reported as badSignature, the same kind for any such
        // failure to the caller, and not as an unpacking error.
        EXPECT_EQ(e.kind, AppUpdate::InstallError::Kind::badSignature);
    }
    // The unpacked files are removed again, so a program that did not start cannot be picked up
    // from staging later.
    EXPECT_FALSE(fs::exists(AppUpdate::stagingFolder("9.9.9")));
}

TEST_F(UpdateInstall, SwapsWithAWorkingCopyAlwaysInPlace) {
    const fs::path target = sandbox.path() / "opt" / "tarvelo";
    // Rebuilds both sides before each swap. Removing the whole opt folder also removes the
    // .replaced copy from the swap before, so no case depends on an earlier one.
    const auto prepare = [&] {
        fs::remove_all(sandbox.path() / "opt");
        fs::remove_all(sandbox.path() / "new");
        makePrefix(target, "old");
        return makePrefix(sandbox.path() / "new" / "tarvelo", "new").string();
    };
    // Reads the marker that makePrefix left, which tells whether the old or the new tree is in
    // place.
    const auto which = [&](const fs::path& prefix) {
        return ScratchDir::read((prefix / "share" / "tarvelo" / "data" / "which.txt").string());
    };

    // Exchanged in one step; the old copy is kept beside it until the next start.
    auto [ok, message] = AppUpdate::replace(target.string(), prepare());
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, "Updated in place.");
    EXPECT_EQ(which(target), "new");
    EXPECT_EQ(which(target.string() + ".replaced"), "old");
    // Unpacked privately, installed as open as the copy it replaced.
    const std::string privateCopy = prepare();
    // The installed copy is open to all for reading and the incoming one to its owner only, so the
    // modes differ before the swap and the result shows which one was kept.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(privateCopy, fs::perms::owner_all);
    EXPECT_TRUE(AppUpdate::replace(target.string(), privateCopy).first);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);

    // A file system that cannot exchange: moved aside, then moved in.
    AppUpdate::swapOps.exchange = failingOps::unsupported;
    std::tie(ok, message) = AppUpdate::replace(target.string(), prepare());
    EXPECT_TRUE(ok) << message;
    EXPECT_EQ(which(target), "new");

    // Moving in fails but copying works: installed all the same.
    AppUpdate::swapOps.rename = failingOps::secondRename;
    failingOps::renames = 0;
    std::tie(ok, message) = AppUpdate::replace(target.string(), prepare());
    EXPECT_TRUE(ok) << message;
    EXPECT_EQ(message, "Updated in place.");
    EXPECT_EQ(which(target), "new");

    // Moved in, but the old copy cannot be moved to its backup name: still installed.
    AppUpdate::swapOps = {};
    // With exchange back to the real one, the new copy is already in place when the rename of the
    // old copy to .replaced is refused, so the result still counts as a success.
    AppUpdate::swapOps.rename = renameToBackupFails;
    std::tie(ok, message) = AppUpdate::replace(target.string(), prepare());
    EXPECT_TRUE(ok) << message;
    EXPECT_EQ(which(target), "new");

    // The old copy cannot be moved aside: nothing changes.
    AppUpdate::swapOps = {};
    AppUpdate::swapOps.exchange = failingOps::unsupported;
    AppUpdate::swapOps.rename = failingOps::always;
    std::tie(ok, message) = AppUpdate::replace(target.string(), prepare());
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "The copy you have could not be moved aside, so nothing has been changed. "
                       "Input/output error.");
    EXPECT_EQ(which(target), "old");

    // Half-way: moved aside, then neither moved nor copied in: the old copy is put back.
    failingOps::failHalfWay();
    std::tie(ok, message) = AppUpdate::replace(target.string(), prepare());
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "The update could not be written, so the copy you had has been put back. "
                       "Input/output error.");
    EXPECT_EQ(which(target), "old");
    // The marker file shows that the old tree is back; running the program shows that it still
    // works.
    EXPECT_EQ(Subprocess::run((target / "bin" / "tarvelo").string(), {}), 0);
}

TEST_F(UpdateInstall, AForcedFailureHalfWayLeavesTheRealProgramRunning) {
    const fs::path target = sandbox.path() / "opt" / "tarvelo";
    makePrefix(target, "old");
    // makePrefix has already written a program at this path, and copy_file would fail on it
    // without overwrite_existing.
    fs::copy_file(testBuild("tarvelo-test-build"), target / "bin" / "tarvelo",
                  fs::copy_options::overwrite_existing);
    const fs::path incoming = makePrefix(sandbox.path() / "new" / "tarvelo", "new");
    fs::copy_file(testBuild("tarvelo-test-build-next"), incoming / "bin" / "tarvelo",
                  fs::copy_options::overwrite_existing);

    failingOps::failHalfWay();
    EXPECT_FALSE(AppUpdate::replace(target.string(), incoming.string()).first);
    // Only the old build prints 1.2.0 here, so the text proves that the old program is in place
    // and still runs.
    EXPECT_NE(programOutput(target).find("  1.2.0 is not      :"), std::string::npos)
        << programOutput(target);

    AppUpdate::swapOps = {};
    // Uses the same incoming folder as the failed try, so this also needs the failure to have left
    // that folder whole.
    EXPECT_TRUE(AppUpdate::replace(target.string(), incoming.string()).first);
    EXPECT_NE(programOutput(target).find("  9.9.9 is not      :"), std::string::npos)
        << programOutput(target);
}

TEST_F(UpdateInstall, ReplacesOnlyAPrefixOfItsOwn) {
    const fs::path own = makePrefix(sandbox.path() / "own", "x");
    EXPECT_TRUE(AppUpdate::isSelfContainedPrefix(own.string()));
    // Each case breaks one rule of a prefix that may be replaced as a whole: a foreign program in
    // bin, a folder beside bin and share, foreign data in share, or a missing part of its own.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    } shared[] = {
        {"another program in bin",
         [](const fs::path& p) { ScratchDir::write((p / "bin" / "ls").string(), ""); }},
        {"a lib folder", [](const fs::path& p) { fs::create_directories(p / "lib"); }},
        {"other data in share", [](const fs::path& p) { fs::create_directories(p / "share" / "fonts"); }},
        {"no resources", [](const fs::path& p) { fs::remove_all(p / "share" / "tarvelo"); }},
        {"no program", [](const fs::path& p) { fs::remove(p / "bin" / "tarvelo"); }},
    };
    for (const auto& s : shared) {
        // Built afresh for each case, so that only one rule is broken at a time.
        const fs::path prefix = makePrefix(sandbox.path() / "shared", "x");
        s.spoil(prefix);
        EXPECT_FALSE(AppUpdate::isSelfContainedPrefix(prefix.string())) << s.what;
        fs::remove_all(prefix);
    }
    for (const char* system : {"/", "/usr", "/usr/local", "/opt"})
        EXPECT_FALSE(AppUpdate::isSelfContainedPrefix(system)) << system;
    EXPECT_FALSE(AppUpdate::isPackageManaged((own / "bin" / "tarvelo").string()));

    AppUpdate::overrideRunningPrefix = own.string();
    EXPECT_TRUE(AppUpdate::isInstalledCopy());
    // The outside folder exists but holds no program, so a copy running from there does not count
    // as installed.
    AppUpdate::overrideRunningPrefix = (sandbox.path() / "outside").string();
    EXPECT_FALSE(AppUpdate::isInstalledCopy());
}

TEST_F(UpdateInstall, ProbesTheFolderThatHoldsThePrefix) {
    const fs::path prefix = makePrefix(sandbox.path() / "opt" / "tarvelo", "x");
    EXPECT_TRUE(AppUpdate::canReplace(prefix.string()));
    // The probe writes a file into the folder that holds the prefix, because renaming the prefix
    // changes that folder and not the prefix. Nothing of the probe may remain.
    EXPECT_FALSE(fs::exists(sandbox.path() / "opt" / ".tarvelo-write-test"));
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // Without write permission on opt no entry in it can be renamed, even though the prefix inside
    // is still writable.
    fs::permissions(sandbox.path() / "opt", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(AppUpdate::canReplace(prefix.string()));
    // Deleting the sandbox has to remove entries from opt, which needs the write permission back.
    fs::permissions(sandbox.path() / "opt", fs::perms::owner_all);
}

TEST_F(UpdateInstall, TheNextStartClearsWhatTheSwapLeft) {
    const fs::path prefix = makePrefix(sandbox.path() / "opt" / "tarvelo", "x");
    // The three leftovers an update can leave: the old copy beside the prefix, a half-written
    // incoming copy, and the staging folder.
    makePrefix(sandbox.path() / "opt" / "tarvelo.replaced", "old");
    makePrefix(sandbox.path() / "opt" / "tarvelo.incoming", "half");
    fs::create_directories(AppUpdate::stagingFolder("9.9.9"));
    // cleanLeftovers() looks beside the running prefix, so it is pointed at the one in the
    // sandbox.
    AppUpdate::overrideRunningPrefix = prefix.string();
    AppUpdate::cleanLeftovers();
    EXPECT_FALSE(fs::exists(AppUpdate::stagingRoot()));
    EXPECT_FALSE(fs::exists(sandbox.path() / "opt" / "tarvelo.replaced"));
    EXPECT_FALSE(fs::exists(sandbox.path() / "opt" / "tarvelo.incoming"));
    EXPECT_TRUE(fs::exists(prefix / "bin" / "tarvelo"));

    AppUpdate::relaunch(prefix.string());
    EXPECT_EQ(AppUpdate::takeRelaunch(), (prefix / "bin" / "tarvelo").string());
    // The request is handed out once: taking it clears it, so the program is not started a second
    // time.
    EXPECT_FALSE(AppUpdate::takeRelaunch().has_value());
}
