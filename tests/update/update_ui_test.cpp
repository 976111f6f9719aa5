/*
 * Drives the updater's interface from the first check to the swapped installation, comparing what
 * is shown, spoken and requested. A test publishes a signed manifest on a local server, starts a
 * check through UpdateUI, then answers the dialog with keys. Checks and downloads finish only when
 * the fixture pumps the dispatch queue and Qt's events, so a test can look at the state before
 * that as well as after. The server is shared by the suite and reset for each test, while the
 * feed, trusted key, running prefix and swap operations are overridden and must not leak into the
 * next one.
 */
#include "KeyInput.h"
#include "ShellFixture.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "platform/Subprocess.h"
#include "ui/ReadOnlyTextView.h"
#include "update/MockUpdateServer.h"
#include "update/UpdateDialog.h"
#include "update/UpdateFixtures.h"
#include "update/UpdateUI.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <cerrno>

using namespace updatetest;

namespace {

// The updater's face on a real main window, against a mock update host; the
// running copy is a scratch prefix when a test says so, and quitting is recorded.
class UpdateUITest : public ShellTest {
protected:
    // One server serves the whole suite from the shared root folder; SetUp clears its programmed
    // answers and request list for each test.
    static void SetUpTestSuite() { server = std::make_unique<MockUpdateServer>(root.path().string()); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(server->running());
        server->reset();
        // The updater is pointed at the mock feed and made to trust this test's own signer, so
        // what publish signs is accepted.
        feed.set(server->url("/updates/tarvelo-linux.json"));
        keys.set(signer.publicB64());
        previousQuit = UpdateUI::quitAfterInstall();
        // A real quit would end the test process, so the hook only counts. It captures this
        // fixture, which is why TearDown must put the previous one back.
        UpdateUI::quitAfterInstall() = [this] { ++quits; };
        // Taking the relaunch path also clears it, so a path left by an earlier test cannot be
        // mistaken for this one's.
        AppUpdate::takeRelaunch();
    }
    void TearDown() override {
        // Pending work is run first, because it may still open a dialog that the next line then
        // has to close.
        settle();
        closeDialogs();
        UpdateUI::quitAfterInstall() = previousQuit;
        AppUpdate::overrideRunningPrefix.reset();
        AppUpdate::swapOps = {};
        ShellTest::TearDown();
    }

    void settle() {
        // Work finished in one round can queue more in the other queue, such as a reply that opens
        // a dialog, so the two are drained in turn. Five rounds is a fixed bound, not a wait for
        // idle.
        for (int i = 0; i < 5; ++i) {
            dispatch->runPending();
            QApplication::processEvents();
        }
    }
    void publish(nlohmann::json manifest) const {
        server->program("/updates/tarvelo-linux.json", 200, signer.envelope(manifest));
    }
    // The archive of a newer copy, served and named in a signed manifest.
    nlohmann::json serveArchive(const std::function<void(Tarball&)>& fill, const std::string& notes = "") {
        const std::string path = scratch.file("next.tar.gz");
        {
            // The archive lives in a scope of its own so that it is finished before its bytes are
            // read back for the checksum.
            Tarball t(path);
            fill(t);
        }
        const std::string bytes = ScratchDir::read(path);
        server->program("/tarvelo-9.9.9.tar.gz", 200, bytes);
        // Checksum and size come from the very bytes being served, so a download fails
        // verification only when a test changes something on purpose.
        nlohmann::json manifest{{"version", "9.9.9"},
                                {"url", server->url("/tarvelo-9.9.9.tar.gz")},
                                {"sha256", Crypto::sha256Hex(bytes)},
                                {"size", bytes.size()}};
        // Without notes the field is left out of the manifest altogether, not sent as an empty
        // string.
        if (!notes.empty())
            manifest["notes"] = notes;
        publish(manifest);
        return manifest;
    }
    fs::path installedCopy() {
        // Builds an installation marked "old" in the scratch folder and makes the updater believe
        // it runs from there, so a swap touches nothing else.
        const fs::path prefix = makePrefix(scratch.path() / "opt" / "tarvelo", "old");
        AppUpdate::overrideRunningPrefix = prefix.string();
        return prefix;
    }
    UpdateDialog* dialog() {
        // Settling first lets a check that has just been started reach its dialog. The result is
        // null when none is open.
        settle();
        return UpdateDialog::current();
    }
    std::string dialogText() {
        auto* d = dialog();
        // The placeholder makes a missing dialog show up as a readable text mismatch instead of a
        // null dereference.
        return d ? d->textView()->toPlainText().toStdString() : "(no dialog)";
    }
    void press(Qt::Key key) {
        auto* d = dialog();
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(d, nullptr);
        // Keys go to the text view, which holds the focus when the dialog opens, so Return there
        // must still trigger the first button.
        keys::click(d->textView(), key);
        settle();
    }
    // Check for Updates, then Update on the offer.
    void acceptOffer() {
        UpdateUI::checkNow();
        press(Qt::Key_Return);
        settle();
    }
    std::string which(const fs::path& prefix) const {
        // The marker may sit in either of two places, and both are read and joined. A clean copy
        // gives just "old" or "new"; a mixture of the two copies would give a longer string and
        // fail the comparison.
        return ScratchDir::read((prefix / "share" / "tarvelo" / "which.txt").string()) +
               ScratchDir::read((prefix / "share" / "tarvelo" / "data" / "which.txt").string());
    }

    // Declared before the server, which uses this folder, so it is created first and destroyed
    // last.
    inline static ScratchDir root;
    inline static std::unique_ptr<MockUpdateServer> server;
    Signer signer;
    EnvironmentValue feed{"TARVELO_TEST_UPDATE_FEED"};
    EnvironmentValue keys{"TARVELO_TEST_UPDATE_KEYS"};
    ScratchDir scratch;
    std::function<void()> previousQuit;
    int quits = 0;
};

} // namespace

TEST_F(UpdateUITest, ASecondRequestWhileCheckingOpensNoSecondDialog) {
    publish({{"version", "1.2.0"}, {"url", "https://example.org/t.tar.gz"}});
    UpdateUI::checkNow();
    // Nothing has been pumped since the first request, so that check is still under way and the
    // second is answered only with words.
    UpdateUI::checkNow();
    EXPECT_EQ(said,
              (std::vector<std::string>{"Checking for a new version.", "Already checking for updates."}));
    EXPECT_TRUE(UpdateUI::busy());
    settle();
    EXPECT_FALSE(UpdateUI::busy());
    int dialogs = 0;
    // A cast that fails gives null, so each widget adds 1 only if it is an update dialog and
    // visible, and 0 otherwise.
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogs += qobject_cast<UpdateDialog*>(w) && w->isVisible();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialog()->windowTitle().toStdString(), "Hey, Tarvelo is up to date.");
    // The title is the dialog's name and its heading: the message goes on from there, so it is read once.
    EXPECT_EQ(dialogText(), "You have version 1.2.0, which is the newest one.");
    EXPECT_GT(AppUpdate::lastChecked(Paths::dataDir()), 0) << "a requested check is stamped too";
}

TEST_F(UpdateUITest, SaysWhyItCouldNotCheck) {
    const std::string host = UpdateUI::websiteHost();
    // A second signer has a key of its own, so its envelope is well formed but does not match the
    // trusted key.
    const Signer stranger;
    const struct {
        const char* what;
        std::function<void()> serve;
        std::string advice;
    } cases[] = {
        {"404", [] { server->program("/updates/tarvelo-linux.json", 404, "<html>no</html>"); },
         "Updates for Linux are not published yet. Check " + host + " for new versions."},
        {"no server", [this] { feed.set("http://127.0.0.1:9/updates/tarvelo-linux.json"); },
         "Could not reach the update server. Check your internet connection and try again."},
        {"an unknown key",
         [&] {
             server->program("/updates/tarvelo-linux.json", 200,
                             stranger.envelope({{"version", "9.9.9"}, {"url", "https://example.org/t"}}));
         },
         "The update was signed by the wrong key and was rejected. Nothing was changed."},
        {"garbage", [] { server->program("/updates/tarvelo-linux.json", 200, "<html>"); },
         "The update server sent something unreadable."},
    };
    for (const auto& c : cases) {
        // Restored on each pass because the "no server" case points the feed elsewhere; each case
        // then makes its own change on top.
        feed.set(server->url("/updates/tarvelo-linux.json"));
        c.serve();
        said.clear();
        UpdateUI::checkNow();
        EXPECT_EQ(dialog()->windowTitle().toStdString(), "Tarvelo could not check for updates.") << c.what;
        EXPECT_EQ(dialogText(), c.advice) << c.what;
        // The system voice reads the dialog; the status line shows it.
        EXPECT_EQ(last(), "Tarvelo could not check for updates. " + c.advice) << c.what;
        // The dialog is closed before the next case, so that case's title and text cannot come
        // from this one.
        press(Qt::Key_Escape);
        EXPECT_EQ(UpdateDialog::current(), nullptr);
    }
}

TEST_F(UpdateUITest, ABuildThatTrustsNoKeySaysSoWithoutAsking) {
    publish({{"version", "9.9.9"}, {"url", "https://example.org/t.tar.gz"}});
    // Replaces the key set in SetUp, so the manifest published above cannot be verified, however
    // well it is signed.
    keys.set("none");
    // An installed copy is needed for the second half: one that is not installed skips the
    // background check anyway, which would hide the effect of the missing key.
    installedCopy();
    UpdateUI::checkNow();
    const std::string advice = "This copy of Tarvelo was built without an update key, so it cannot trust any "
                               "update and does not look for one. Check " +
                               UpdateUI::websiteHost() + " for new versions.";
    ASSERT_NE(dialog(), nullptr);
    // The dialog's title says it could not check; its text and the status line say why.
    EXPECT_EQ(dialogText(), advice);
    EXPECT_EQ(last(), "Tarvelo could not check for updates. " + advice);
    EXPECT_FALSE(heard("Checking for a new version.")) << allSaid();
    EXPECT_FALSE(UpdateUI::busy());
    press(Qt::Key_Escape);

    // Clears the memory of a check in this launch, so that only the missing key can be holding the
    // background check back.
    UpdateUI::forgetBackgroundCheck();
    UpdateUI::backgroundCheck();
    settle();
    EXPECT_TRUE(App::shared().mainMenuNotices.empty());
    // Neither the requested check nor the background one may reach the server, and neither may
    // leave a time stamp.
    EXPECT_TRUE(server->requested().empty());
    EXPECT_EQ(AppUpdate::lastChecked(Paths::dataDir()), 0);
}

TEST_F(UpdateUITest, OffersTheUpdateWithItsNotes) {
    publish({{"version", "9.9.9"}, {"url", "https://example.org/t.tar.gz"}, {"notes", "Faster lookups"}});
    UpdateUI::checkNow();
    EXPECT_EQ(dialog()->windowTitle().toStdString(), "Tarvelo has an update.");
    EXPECT_EQ(dialogText(), "Version 9.9.9 is available. You have version 1.2.0. Choose the "
                            "Update button to download and install it.\n\nWhat is new:\nFaster lookups");
    ASSERT_EQ(dialog()->buttons().size(), 2u);
    EXPECT_EQ(dialog()->buttons()[0]->text(), "Update");
    EXPECT_EQ(dialog()->buttons()[1]->text(), "Not now");
    EXPECT_EQ(dialog()->focusWidget(), dialog()->textView());
    // Escape is "Not now": nothing is downloaded.
    press(Qt::Key_Escape);
    EXPECT_EQ(UpdateDialog::current(), nullptr);
    // The manifest is the only path requested, so refusing the offer fetched no archive.
    EXPECT_EQ(server->requested(), (std::vector<std::string>{"/updates/tarvelo-linux.json"}));

    // Version and address are enough for a valid manifest. With no notes the text must end at the
    // instruction, without an empty "What is new" heading.
    AppUpdate::Info info = *AppUpdate::Info::from({{"version", "9.9.9"}, {"url", "u"}});
    EXPECT_TRUE(UpdateUI::offerText(info).ends_with("Choose the Update button to download and install it."));
}

TEST_F(UpdateUITest, ACopyThatIsNotInstalledSaysSoAndDownloadsNothing) {
    publish({{"version", "9.9.9"}, {"url", server->url("/t.tar.gz")}, {"sha256", "00"}});
    // A path that was never created as an installation, so the updater finds no folder it could
    // replace.
    AppUpdate::overrideRunningPrefix = scratch.file("a-build-folder");
    acceptOffer();
    EXPECT_EQ(dialogText(), "This copy is not installed in a folder of its own, "
                            "so it cannot replace itself. Download the new version from " +
                                UpdateUI::websiteHost() + ".");
    // The refusal comes after the offer is accepted but before any download, so the archive
    // address is not requested.
    EXPECT_EQ(server->requested(), (std::vector<std::string>{"/updates/tarvelo-linux.json"}));
}

TEST_F(UpdateUITest, TheScreenReaderFindsTheTextAndTheButtons) {
    publish({{"version", "9.9.9"}, {"url", "https://example.org/t.tar.gz"}, {"notes", "Faster lookups"}});
    UpdateUI::checkNow();
    UpdateDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(d->textView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::EditableText);
    EXPECT_EQ(text->text(QAccessible::Name).toStdString(), "Message");
    EXPECT_TRUE(text->state().readOnly);
    EXPECT_TRUE(text->state().focusable);
    ASSERT_NE(text->textInterface(), nullptr);
    const int length = text->textInterface()->characterCount();
    // The whole text is compared through the accessibility interface, so what a screen reader can
    // fetch equals what the view shows.
    EXPECT_EQ(text->textInterface()->text(0, length), QString::fromStdString(dialogText()));
    // The line the screen reader reads as the text takes focus is the first
    // paragraph whole, not its first line as drawn, so the versions are heard.
    int start = -1, end = -1;
    // Asks for the line around offset 0. A start of 0 shows the line begins at the top, and
    // finding the current version in it shows that wrapping did not cut the paragraph short.
    const QString firstLine = text->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_TRUE(firstLine.contains("You have version 1.2.0")) << firstLine.toStdString();
    EXPECT_EQ(start, 0);
    // Line by line: the caret moves down to the notes.
    keys::click(d->textView(), Qt::Key_Down);
    // The text is read-only, yet the caret must move, since that is how a screen reader user steps
    // through it.
    EXPECT_GT(text->textInterface()->cursorPosition(), 0);
    EXPECT_EQ(UpdateDialog::current(), d) << "moving through the text keeps the dialog open";
    for (const auto& [button, name] : {std::pair{d->buttons()[0], "Update"}, {d->buttons()[1], "Not now"}}) {
        QAccessibleInterface* b = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(b->role(), QAccessible::Button);
        EXPECT_EQ(b->text(QAccessible::Name).toStdString(), name);
    }
}

TEST_F(UpdateUITest, TheSystemVoiceSaysWhereTabMovesInTheDialog) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    UpdateUI::show("Tarvelo has an update.", "Version 9.9.9 is ready.", {"Update", "Not now"}, [](int) {});
    UpdateDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    d->activateWindow();
    // Tab moves the focus only in an active window, so the test waits for activation before
    // relying on who has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    ASSERT_TRUE(d->textView()->hasFocus());
    // The flag is true for a step backwards. Three steps forward go from the text through both
    // buttons and wrap round to the text; one step back from there wraps to the last button.
    keys::expectTabSays(*recorder, {
                                       {false, "Update, button"},
                                       {false, "Not now, button"},
                                       {false, "Message, text"},
                                       {true, "Not now, button"},
                                   });
    // Detaches the local recorder from the shared speaker, so later tests do not speak into it.
    Speaker::shared().use(nullptr, nullptr, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

TEST_F(UpdateUITest, UnderTheScreenReaderTheDialogIsLeftToIt) {
    // With the flag and the mode both set to the screen reader, the program must stay silent;
    // speaking the dialog as well would make it heard twice.
    Speaker::shared().voiceOverRunning = true;
    App::shared().settings.speechMode = "voiceover";
    said.clear();
    UpdateUI::upToDate();
    settle();
    EXPECT_NE(UpdateDialog::current(), nullptr);
    EXPECT_TRUE(said.empty()) << allSaid();
    EXPECT_EQ(dialog()->textView()->accessibleName().toStdString(), "Message");
    // The speaker is shared, so the flag is cleared for the tests that follow.
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(UpdateUITest, TheBackgroundCheckLeavesOneNoticeForTheMainMenu) {
    publish({{"version", "2.0"}, {"url", "https://example.org/t.tar.gz"}});
    AppUpdate::overrideRunningPrefix = scratch.file("a-build-folder");
    UpdateUI::forgetBackgroundCheck();
    UpdateUI::backgroundCheck();
    settle();
    EXPECT_TRUE(server->requested().empty()) << "a copy that is not installed never checks by itself";
    EXPECT_EQ(AppUpdate::lastChecked(Paths::dataDir()), 0);

    installedCopy();
    // The earlier attempt may count as this launch's check, so it is forgotten before trying again
    // from an installed copy.
    UpdateUI::forgetBackgroundCheck();
    UpdateUI::backgroundCheck();
    // The second call in the same launch must add neither a request nor a notice.
    UpdateUI::backgroundCheck();
    settle();
    EXPECT_EQ(
        App::shared().mainMenuNotices,
        (std::vector<std::string>{"Tarvelo has an update. Version 2.0 is available. To install it, open Info "
                                  "and choose Check for Updates."}));
    EXPECT_EQ(UpdateDialog::current(), nullptr);
    EXPECT_EQ(server->requested().size(), 1u) << "once per launch";
    // Forgetting clears only the once-per-launch memory. The stored time of the last check
    // remains, and that is what holds this attempt back.
    UpdateUI::forgetBackgroundCheck();
    UpdateUI::backgroundCheck();
    settle();
    EXPECT_EQ(App::shared().mainMenuNotices.size(), 1u) << "not due again for a day";
}

TEST_F(UpdateUITest, InstallsSwapsAndQuitsIntoTheNewCopy) {
    const fs::path prefix = installedCopy();
    serveArchive([](Tarball& t) {
        // The archive wraps everything in one top folder, while the failure cases use none. Its
        // program exits with 0, which is what the start-up check wants to see.
        t.prefix("tarvelo", "exit 0").file("tarvelo/share/tarvelo/big", std::string(200000, 'b'));
    });
    acceptOffer();
    EXPECT_TRUE(heard("Downloading. This may take a moment.")) << allSaid();
    EXPECT_EQ(last(), "Installing. Tarvelo will close and open again.") << allSaid();
    EXPECT_EQ(which(prefix), "new");
    // The replaced copy is kept beside the new one under a suffix, not deleted.
    EXPECT_EQ(which(prefix.string() + ".replaced"), "old");
    EXPECT_EQ(quits, 0);
    // Quitting is put off on the dispatch clock so the message can be heard: no quit has happened
    // before the advance, and one has after 1.5 seconds.
    dispatch->advance(1.5);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(AppUpdate::takeRelaunch(), (prefix / "bin" / "tarvelo").string());
}

TEST_F(UpdateUITest, AFailedInstallSaysWhyAndKeepsTheCopyYouHave) {
    // The cases fail at successive stages: unpacking, finding a program, starting it, and
    // swapping. A wrong entry is added to an otherwise working archive, so the spoken reason
    // points at that entry alone.
    const struct {
        const char* what;
        std::function<void(Tarball&)> fill;
        std::function<void()> before;
        std::string spoken;
    } cases[] = {
        {"an archive holding ../evil", [](Tarball& t) { t.prefix("", "exit 0").file("../evil", "x"); }, [] {},
         "The update could not be installed. the download could not be unpacked"},
        {"an absolute path",
         [](Tarball& t) { t.prefix("", "exit 0").file("/tmp/tarvelo-evil-absolute", "x"); }, [] {},
         "The update could not be installed. the download could not be unpacked"},
        {"a link out of the tree",
         [](Tarball& t) {
             // The link leads four levels up and the next entry is written through it, so
             // unpacking has to fail before that file lands outside the folder.
             t.prefix("", "exit 0").symlink("share/out", "../../../..").file("share/out/evil", "x");
         },
         [] {}, "The update could not be installed. the download could not be unpacked"},
        {"a program that does not start", [](Tarball& t) { t.prefix("", "exit 127"); }, [] {},
         "The update could not be installed. the unpacked program did not pass its start-up check"},
        {"no program", [](Tarball& t) { t.folder("share").file("share/readme", "x"); }, [] {},
         "The update could not be installed. there was no application inside the download"},
        {"a failure half-way through the swap", [](Tarball& t) { t.prefix("", "exit 0"); },
         failingOps::failHalfWay,
         "The update could not be installed. The update could not be written, so the copy you had has been "
         "put "
         "back. Input/output error."},
    };
    for (const auto& c : cases) {
        const fs::path prefix = installedCopy();
        const std::string data = Paths::dataDir();
        serveArchive(c.fill);
        // Runs after the installation and archive are ready, so an injected failure can only hit
        // the update itself.
        c.before();
        said.clear();
        acceptOffer();
        EXPECT_EQ(last(), c.spoken) << c.what << ": " << allSaid();
        EXPECT_EQ(which(prefix), "old") << c.what;
        // Besides carrying the old marker, the copy must still run, which shows it was put back
        // whole.
        EXPECT_EQ(Subprocess::run((prefix / "bin" / "tarvelo").string(), {}), 0) << c.what;
        EXPECT_FALSE(fs::exists(scratch.path() / "evil")) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(data).parent_path() / "evil")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/tarvelo-evil-absolute")) << c.what;
        EXPECT_FALSE(AppUpdate::takeRelaunch().has_value()) << c.what;
        // Goes past the 1.5 seconds after which a successful install quits, so a quit that was
        // merely delayed would be counted.
        dispatch->advance(2);
        EXPECT_EQ(quits, 0) << c.what;
        // Removes the injected failure and the scratch installation, so the next case starts from
        // a fresh copy with no leftovers of this swap.
        AppUpdate::swapOps = {};
        fs::remove_all(scratch.path() / "opt");
    }
}

TEST_F(UpdateUITest, ADownloadThatFailsIsSaidAndNothingIsInstalled) {
    const fs::path prefix = installedCopy();
    // The archive itself is good, so any failure below comes from the changed address.
    const auto manifest = serveArchive([](Tarball& t) { t.prefix("", "exit 0"); });
    for (const auto& [url, spoken] : std::vector<std::pair<std::string, std::string>>{
             {"not an address",
              "The download did not finish. The update names a download address that is not an "
              "address."},
             {server->url("/missing.tar.gz"),
              "The download did not finish. The download did not match its signed "
              "checksum, so it was thrown away. Nothing was installed."},
         }) {
        auto changed = manifest;
        changed["url"] = url;
        // The changed manifest is signed again, so it passes the signature check and is offered;
        // only the download then fails.
        publish(changed);
        said.clear();
        acceptOffer();
        // The complete list of spoken lines is compared, so an "Installing" message after the
        // failure would be caught.
        EXPECT_EQ(said, (std::vector<std::string>{"Checking for a new version.",
                                                  UpdateUI::offerText(*AppUpdate::Info::from(changed)),
                                                  "Downloading. This may take a moment.", spoken}));
        EXPECT_EQ(which(prefix), "old");
    }
}
