/*
 * Exercises journal writing from end to end: the menu and entry lists, the viewer, the editor with
 * its drafts, spell check, thesaurus and find bar, and the quick note panel. Tests act on the real
 * window and its screens, then compare the spoken messages, the text and the entries in the shared
 * store. Slow work such as a large read, a spell check or a synonym lookup finishes only when the
 * main queue is run, so a test can act in between. Shared state, namely the store's write failure
 * switch, the menu hook and the speaker, has to be put back after use.
 */
#include "KeyInput.h"
#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/Areas.h"
#include "app/QuestionDialog.h"
#include "data/Paths.h"
#include "lookup/WordService.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "ui/JournalTextView.h"
#include "ui/ListScreen.h"
#include "ui/PromptField.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/ReadingScreen.h"
#include "ui/StatusLine.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "writing/ChoiceDialog.h"
#include "writing/EntryViewerScreen.h"
#include "writing/FindBarView.h"
#include "writing/JournalEditorScreen.h"
#include "writing/JournalScreens.h"
#include "writing/JournalStore.h"
#include "writing/QuickNotePanel.h"
#include "writing/SpellCheckSheet.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextCursor>

namespace {

// Fixture for the journal screens. Much of what it touches is shared by the whole program, so
// SetUp and TearDown both reset the write failure switch, and TearDown puts the menu hook back.
class JournalTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The spelling data is loaded here and now, so a spell check does not depend on a load
        // that is still running.
        WordData::shared().loadSpellingNow();
        store().failWrites = false;
        store().load();
        window->setRoot(Shell::mainMenu());
        said.clear();
    }
    void TearDown() override {
        // Tests replace this hook with lambdas that capture their own local variables by
        // reference. Left in place, such a lambda would be called after those variables are gone,
        // so the real menu is put back after each test.
        JournalEditorScreen::popUpMenu = [](QMenu& menu, const QPoint& at, QAction* first) {
            return menu.exec(at, first);
        };
        store().failWrites = false;
        ShellTest::TearDown();
    }

    static JournalStore& store() { return JournalStore::shared(); }

    // Null when the top screen is something else, which is how tests check that the editor has
    // closed.
    JournalEditorScreen* editor() const { return dynamic_cast<JournalEditorScreen*>(top()); }

    // A new entry's editor, through the menu and the title prompt.
    JournalEditorScreen* newEntry(const std::string& title) {
        JournalEditorScreen::startNewEntry();
        // An unfinished draft brings up a question instead of the title prompt. No prompt is found
        // then, and the result is whatever editor is on top, or null.
        auto* prompt = dynamic_cast<TextPromptScreen*>(top());
        if (!prompt)
            return editor();
        prompt->field->setText(QString::fromStdString(title));
        prompt->submit();
        return editor();
    }

    // Text arriving in the editor as typing does: a change at the caret, one turn of the event loop.
    void type(JournalEditorScreen* e, const QString& text) {
        e->text->setFocus();
        // Inserted at the caret, so a second call continues where the first one ended. Running the
        // queue afterwards lets work that was put off until after the change take place.
        e->text->insertPlainText(text);
        dispatch->runPending();
    }

    // Null when no sheet is open or the open one is of another kind.
    QuestionDialog* question() const { return qobject_cast<QuestionDialog*>(Shell::currentSheet()); }

    // Finds an open dialog by its type. Hidden ones are passed over, so a dialog that was closed
    // but is still a child of the window is not mistaken for the current one.
    template <class T>
    T* dialog() const {
        for (auto* d : window->findChildren<T*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
};

// The rows of a list as text, in order, including the closing Back row.
std::vector<std::string> labels(const ListScreen& list) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < list.rowCount(); ++i)
        out.push_back(list.rowText(i));
    return out;
}

TEST_F(JournalTest, TheMenuCountsEntriesEveryTimeItIsShown) {
    auto menu = JournalScreens::menu();
    window->push(menu);
    EXPECT_EQ(topTitle(), "Vantrel's Journal (0 entries)");
    EXPECT_EQ(labels(*menu),
              (std::vector<std::string>{"New Entry", "Recent Entries", "All Entries", "Back"}));
    store().create("Morning", "walk");
    // Pushing another screen and popping it shows the menu a second time. Its title goes from 0
    // entries to 1 entry, in the singular, and the window title follows.
    window->push(JournalScreens::entryList(true));
    window->pop();
    EXPECT_EQ(topTitle(), "Vantrel's Journal (1 entry)");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel's Journal (1 entry)"));
}

TEST_F(JournalTest, AMenuOverADamagedJournalSaysWhatHappened) {
    // The JSON breaks off inside its first object, so parsing it must fail. The damaged text is
    // kept in a copy, and the user is told the name of that copy.
    ScratchDir::write(store().path(), "[{\"id\": 1, ");
    window->push(JournalScreens::menu());
    EXPECT_TRUE(heard("journal_entries.json was damaged and could not be read. A copy was saved as "
                      "journal_entries.json.corrupt-1."))
        << allSaid();
}

// A large journal was read whole at every visit to its menu, the user waiting
// in silence; it is read once, on a worker, and again only when it changed.
TEST_F(JournalTest, ALargeJournalIsReadOnAWorkerOnceUntilItChanges) {
    // 600 entries of 2000 characters each come to over 1.2 million characters. The check below
    // confirms that this is above the size that is read at once.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= 600; ++i)
        list.push_back(
            {{"id", i}, {"title", "Day " + std::to_string(i)}, {"content", std::string(2000, 'w')}});
    ScratchDir::write(store().path(), list.dump());
    ASSERT_GT(std::filesystem::file_size(store().path()), JournalStore::quickReadSize);

    const std::string home = topTitle();
    // The read has been started but its result waits for the main queue, so the title is still
    // that of the earlier screen. The menu appears only when the queue is run.
    Areas::journal();
    EXPECT_EQ(said,
              (std::vector<std::string>{"Opening your journal. It is a large one, so this takes a moment."}));
    EXPECT_EQ(topTitle(), home) << "nothing waits on the main thread";
    Areas::journal();
    EXPECT_TRUE(heard("Your journal is still opening.")) << "a second press starts no second read";
    dispatch->runPending();
    EXPECT_EQ(topTitle(), "Vantrel's Journal (600 entries)");

    window->pop();
    said.clear();
    // Nothing has changed on disk since the last read, so the menu is there without running the
    // queue and without the notice about a large journal.
    Areas::journal();
    EXPECT_EQ(topTitle(), "Vantrel's Journal (600 entries)") << "read once: shown at once";
    EXPECT_FALSE(heard("Opening your journal. It is a large one, so this takes a moment."));

    // Written by something else meanwhile: read again.
    window->pop();
    // The file is rewritten behind the store's back with one entry fewer. The store has to notice
    // that and read again, giving 599 instead of the remembered 600.
    list.erase(list.begin());
    ScratchDir::write(store().path(), list.dump());
    Areas::journal();
    dispatch->runPending();
    EXPECT_EQ(topTitle(), "Vantrel's Journal (599 entries)");

    // Gone elsewhere before it was read: the menu does not jump in.
    window->pop();
    list.erase(list.begin());
    ScratchDir::write(store().path(), list.dump());
    Areas::journal();
    // Another screen is opened between the start of the read and its delivery. The finished read
    // may update the entries, now 598, but must not push the menu over what the user is doing.
    window->push(JournalScreens::entryList(true));
    const std::string elsewhere = topTitle();
    dispatch->runPending();
    EXPECT_EQ(topTitle(), elsewhere);
    EXPECT_EQ(store().entries.size(), 598u) << "but what was read is kept";
}

TEST_F(JournalTest, EntryListsAreNewestFirstAndCountTheWholeJournal) {
    auto empty = JournalScreens::entryList(true);
    ASSERT_NE(dynamic_cast<ReadingScreen*>(empty.get()), nullptr);
    EXPECT_EQ(empty->title, "Journal");
    for (int i = 1; i <= 25; ++i) {
        store().create("Day " + std::to_string(i), "one two");
        // The day is padded to two digits, so the timestamps run from 2026-01-01 to 2026-01-25 and
        // sort the same as text and as dates.
        store().entries.back().raw["timestamp"] =
            "2026-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    }
    // The last entry made is Day 25, the newest by timestamp. Its row shows this created text
    // rather than the timestamp.
    store().entries.back().raw["created"] = "Yesterday";
    auto recent = std::dynamic_pointer_cast<ListScreen>(JournalScreens::entryList(true));
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->title, "Recent Entries (25 entries)");
    // Ten entries and Back make 11 rows, while the title still counts all 25. The full list has 25
    // entries and Back, so 26 rows.
    EXPECT_EQ(recent->rowCount(), 11);
    EXPECT_EQ(recent->rowText(0), "Day 25 - Yesterday (2 words)");
    EXPECT_EQ(recent->rowText(10), "Back");
    auto all = std::dynamic_pointer_cast<ListScreen>(JournalScreens::entryList(false));
    EXPECT_EQ(all->rowCount(), 26);
}

TEST_F(JournalTest, TheViewerReadsTheEntryAndDeletesOnlyWhenAsked) {
    store().create("Morning walk", "Birds sang.\nIt rained.");
    auto list = std::dynamic_pointer_cast<ListScreen>(JournalScreens::entryList(false));
    window->push(list);
    said.clear();
    list->activate(0);
    auto* viewer = dynamic_cast<EntryViewerScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->title, "Morning walk");
    EXPECT_TRUE(viewer->text->toPlainText().startsWith("Title: Morning walk\nCreated: "));
    // An entry that was never edited has no line about a change.
    EXPECT_FALSE(viewer->text->toPlainText().contains("Changed:"));
    EXPECT_TRUE(viewer->text->toPlainText().endsWith("Word count: 4\n\nContent:\nBirds sang.\nIt rained."));

    // Three attempts in turn: the question is answered no, then yes while writing fails, then yes
    // with writing restored. Only the last may remove the entry; the failed one must leave it in
    // the store, not just on the screen.
    viewer->remove();
    ASSERT_NE(question(), nullptr);
    question()->answer(false);
    EXPECT_EQ(last(), "Not deleted.");
    store().failWrites = true;
    viewer->remove();
    question()->answer(true);
    EXPECT_EQ(last(), "The entry could not be deleted. The journal file may be read-only, in use by another "
                      "program, or the disk may be full. It is still in your journal.");
    EXPECT_EQ(store().entries.size(), 1u);
    store().failWrites = false;
    viewer->remove();
    question()->answer(true);
    EXPECT_TRUE(heard("Entry deleted.")) << allSaid();
    // The viewer closes onto the very list it was opened from. That list has to rebuild its rows,
    // otherwise it would still offer the deleted entry.
    EXPECT_EQ(top(), list.get());
    EXPECT_EQ(labels(*list), std::vector<std::string>{"Back"});
}

TEST_F(JournalTest, SavingANewEntryTwiceMakesOneEntry) {
    // Runs of spaces and tabs inside the title become one space, and those at the ends are
    // dropped.
    auto* e = newEntry("  My   first\tday  ");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->currentTitle(), "My first day");
    EXPECT_EQ(e->statusLabel->text(), QStringLiteral("Line 1 of 1, 0 words"));
    type(e, "Hello there");
    EXPECT_EQ(e->statusLabel->text(), QStringLiteral("Line 1 of 1, 2 words"));
    EXPECT_TRUE(e->dirty);
    EXPECT_TRUE(e->save(true));
    EXPECT_EQ(last(), "Entry saved. 2 words.");
    // The first save created the entry, so the editor has to remember which one it was. Without
    // that, this second save would add another entry instead of changing the first.
    type(e, " again");
    EXPECT_TRUE(e->save(true));
    ASSERT_EQ(store().entries.size(), 1u);
    EXPECT_EQ(store().entries[0].content(), "Hello there again");
    EXPECT_FALSE(store().loadDraft()) << "a saved entry leaves no draft";
}

TEST_F(JournalTest, AFailedSaveKeepsTheTextAndTheNextSaveUpdatesTheSameEntry) {
    auto* e = newEntry("Kept");
    type(e, "every word");
    store().failWrites = true;
    // The editor stays open after a failed save, and the draft still holds the text, so the words
    // exist outside the editor too.
    EXPECT_FALSE(e->save(true));
    EXPECT_EQ(last(), std::string(JournalStore::writeFailed));
    const auto draft = store().loadDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->content, "every word");
    store().failWrites = false;
    EXPECT_TRUE(e->save(true));
    // A second store loads the file afresh, so this checks what reached the disk and not just what
    // the shared store holds in memory. One entry also shows that the failed attempt left nothing
    // behind.
    JournalStore again;
    again.load();
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_EQ(again.entries[0].content(), "every word");
}

TEST_F(JournalTest, EveryChangeIsInTheDraftAtOnce) {
    auto* e = newEntry("Draft");
    type(e, "not yet saved");
    const auto draft = store().loadDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Draft");
    EXPECT_EQ(draft->content, "not yet saved");
    EXPECT_TRUE(e->draftDirty) << "written, but not yet flushed to the disk";
    keys::click(e->text, Qt::Key_Return);
    EXPECT_FALSE(e->draftDirty) << "the end of a line flushes it";
}

TEST_F(JournalTest, EscapeLeavesAtOnceOrAsksAboutUnsavedChanges) {
    store().create("Old", "text");
    // Opened on a stored entry and left untouched, so Escape closes the editor without a question.
    window->push(std::make_shared<JournalEditorScreen>(store().entries[0]));
    editor()->cancel();
    EXPECT_EQ(editor(), nullptr) << "nothing changed: no question";

    auto* e = newEntry("Changed");
    type(e, "words");
    e->cancel();
    auto* ask = dialog<ChoiceDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(
        heard("You have unsaved changes. Save and Exit, Keep Editing, or Discard My Changes and Exit."));
    // Escape in the question means Keep Editing, and the same editor must still be on top.
    keys::click(ask, Qt::Key_Escape);
    EXPECT_EQ(last(), "Still editing.");
    ASSERT_EQ(editor(), e);

    e->cancel();
    // Choices are numbered from 0 in the order they are read out, so 2 is Discard My Changes and
    // Exit. Discarding is confirmed by a second question that names how many words would be lost.
    dialog<ChoiceDialog>()->answer(2);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->windowTitle(), QStringLiteral("Really discard 1 word?"));
    question()->answer(true);
    EXPECT_TRUE(heard("Entry discarded.")) << allSaid();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(store().loadDraft());
}

TEST_F(JournalTest, SaveAndExitFromTheQuestion) {
    auto* e = newEntry("Leaving");
    type(e, "one two three");
    e->cancel();
    // Choice 0 is Save and Exit. The save has to come before the editor closes, as the stored
    // entry with its three words shows.
    dialog<ChoiceDialog>()->answer(0);
    EXPECT_TRUE(heard("Entry saved.")) << allSaid();
    EXPECT_EQ(editor(), nullptr);
    ASSERT_EQ(store().entries.size(), 1u);
    EXPECT_EQ(store().entries[0].wordCount(), 3);
}

TEST_F(JournalTest, AnUnfinishedEntryIsOfferedBackWordForWord) {
    store().saveDraft("Lost evening", "It was late and I kept writing", std::nullopt);
    JournalEditorScreen::startNewEntry();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->windowTitle(),
              QStringLiteral("Recover your unfinished entry 'Lost evening', 7 words?"));
    question()->answer(true);
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->content(), "It was late and I kept writing");
    // Recovered text is not yet an entry in the journal, so it counts as unsaved, and leaving the
    // editor must ask about it.
    EXPECT_TRUE(e->dirty);
    EXPECT_EQ(e->recovered, "Recovered 7 words. Lost evening.");
    EXPECT_TRUE(heard("Journal Editor")) << allSaid();

    // Declined, the draft goes and a new entry starts.
    window->popToRoot();
    store().saveDraft("Other", "some words", std::nullopt);
    JournalEditorScreen::startNewEntry();
    // Saying no is final: the draft is removed, and the title prompt for a new entry follows.
    question()->answer(false);
    EXPECT_TRUE(heard("Starting a new entry."));
    EXPECT_NE(dynamic_cast<TextPromptScreen*>(top()), nullptr);
    EXPECT_FALSE(store().loadDraft());
}

TEST_F(JournalTest, EditingAnotherEntryOffersTheDraftBeforeWritingOverIt) {
    store().create("Stored", "old text");
    store().saveDraft("Unfinished", "words not saved anywhere else", std::nullopt);
    JournalEditorScreen::editEntry(store().entries[0].id());
    ASSERT_NE(question(), nullptr) << "the draft would be overwritten unasked";
    // Accepting opens the draft and not the entry that was asked for, so the content is the
    // draft's and the stored text is left alone.
    question()->answer(true);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->content(), "words not saved anywhere else");
}

TEST_F(JournalTest, ReplaceRefusesAWordThatMovedAndReadsTheLine) {
    auto* e = newEntry("Words");
    type(e, "teh cat");
    // A range is a start and a length, and the text found there must match the expected word. At 0
    // for 3 characters stands teh, not cat, so nothing changes. The next range, 9 characters from
    // 5, runs past the end of a text of 7 and is refused as well.
    EXPECT_FALSE(e->replace({0, 3}, "cat", "the"));
    EXPECT_FALSE(e->replace({5, 9}, "cat", "dog"));
    EXPECT_TRUE(e->replace({0, 3}, "teh", "the"));
    EXPECT_EQ(e->content(), "the cat");
    e->text->undo();
    EXPECT_EQ(e->content(), "teh cat") << "a replacement undoes like typing";
    said.clear();
    e->readCurrentLine();
    EXPECT_EQ(last(), "teh cat");
}

TEST_F(JournalTest, TheWordAtTheCaret) {
    auto* e = newEntry("Words");
    // Counting from 0, happy fills positions 2 to 6, Friends fills 14 to 20, and the text ends at
    // 23.
    type(e, "A happy day, \"Friends\".");
    const auto at = [&](int position) {
        QTextCursor c = e->text->textCursor();
        c.setPosition(position);
        e->text->setTextCursor(c);
        // The search looks at the word around the caret, or else back to one just before it. At 23
        // it steps over the full stop and the quotation mark to reach Friends.
        const auto found = e->wordAtSelection();
        return found ? found->first : std::string("-");
    };
    EXPECT_EQ(at(23), "Friends") << "after the last word and its marks";
    EXPECT_EQ(at(4), "happy");
    EXPECT_EQ(at(7), "happy") << "just after the word";
    EXPECT_EQ(at(15), "Friends");
    const auto found = e->wordAtSelection();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->second, (SpellChecker::Range{14, 7}));
}

TEST_F(JournalTest, SpellCheckOfACleanEntryPraises) {
    auto* e = newEntry("Clean");
    type(e, "The cat sat on the mat.");
    e->handle(Command::checkSpelling);
    // The check has two steps: the notice comes at once, the result only when the queue is run.
    EXPECT_EQ(last(), "Checking spelling, please wait.");
    dispatch->runPending();
    EXPECT_EQ(last(), "Spell check complete. No spelling errors found. Great job!");
    EXPECT_FALSE(e->checking);
}

// A draft or personal word file that exists but cannot be read (a folder in
// its place stands in for a file left owned by root) is named, said why, and
// never written over or removed; the user can still write and check.
TEST_F(JournalTest, AnUnreadableDraftOrWordFileIsNamedAndLeftAlone) {
    const std::string draft = store().draftPath();
    const std::string words = Paths::file(Paths::personalWordsFile);
    // The subfolder makes each folder non-empty, so an ordinary file removal fails on it, and it
    // serves as the sign at the end that nothing was removed or replaced.
    std::filesystem::create_directories(draft + "/inside");
    std::filesystem::create_directories(words + "/inside");

    auto* e = newEntry("Tuesday");
    ASSERT_NE(e, nullptr);
    // The warning has to be the first thing said, ahead of the title prompt, so the user knows
    // about it before writing.
    EXPECT_EQ(said.at(0),
              "journal_draft.json could not be opened, so nothing new will be saved to it this time.")
        << allSaid();
    type(e, "We sawe zorbleflax");
    // An autosave is forced while the folder stands in the draft's place; it must leave the folder
    // as it is and not stop the editor.
    e->autosaveDraft(true);

    said.clear();
    e->startSpellCheck();
    // The warning and the progress notice arrive as one message, so the second cannot cut off the
    // first.
    EXPECT_EQ(said.at(0), "personal_words.json could not be opened, so nothing new will be saved to it this "
                          "time. Checking spelling, please wait.");
    dispatch->runPending();
    auto sheet = SpellCheckSheet::current();
    ASSERT_TRUE(sheet);
    // Problems ahead of the wanted word, such as sawe, are ignored one at a time. The empty check
    // comes first, because index points at nothing once no problems are left.
    while (!sheet->problems.empty() && sheet->problems[sheet->index].word != "zorbleflax")
        sheet->ignore();
    sheet->accept();
    EXPECT_TRUE(
        heard("zorbleflax will be accepted for now, but it could not be saved for next time. "
              "personal_words.json could not be opened, so nothing new will be saved to it this time."))
        << allSaid();
    EXPECT_TRUE(e->checker->isKnown("zorbleflax")) << "accepted for this entry all the same";

    // Saving an entry normally removes its draft, so this is one more point at which the folder
    // could be lost.
    EXPECT_TRUE(e->save(false));
    for (const std::string& folder : {draft, words})
        EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside")) << folder;
}

TEST_F(JournalTest, SpellCheckStoppedOrOvertaken) {
    auto* e = newEntry("Busy");
    type(e, "teh cat");
    e->startSpellCheck();
    e->startSpellCheck(); // a second request while one runs does nothing
    // Both requests amount to one check, so a single Escape stops it. Running the queue afterwards
    // delivers the late result, which must not be spoken over the cancellation.
    e->cancel();
    dispatch->runPending();
    EXPECT_EQ(last(), "Spell check cancelled.");
    e->startSpellCheck();
    // The text changes between the start of the check and its result. The positions found would no
    // longer fit the text, so the result is thrown away and the user is asked to check again.
    keys::type(e->text, "s");
    dispatch->runPending();
    EXPECT_EQ(last(), "The entry changed while it was being checked. Check spelling again.");
}

TEST_F(JournalTest, TheSheetReplacesAcceptsAndFinishes) {
    auto* e = newEntry("Slips");
    type(e, "Teh zorbleflax sat on teh mat and zorbleflax ran");
    e->startSpellCheck();
    dispatch->runPending();
    auto sheet = SpellCheckSheet::current();
    ASSERT_TRUE(sheet);
    // The four are Teh, zorbleflax, teh and zorbleflax again: repeats count separately, and so
    // does the capitalised form.
    EXPECT_TRUE(heard("Found 4 words to check.")) << allSaid();
    EXPECT_TRUE(last().starts_with("Word 1 of 4. Teh. Suggestions: 1. the")) << allSaid();
    ASSERT_NE(sheet->prompt, nullptr);
    // P steps back to the word before. There is none before the first, so the sheet says so and
    // stays where it is.
    keys::click(sheet->prompt, Qt::Key_P);
    EXPECT_EQ(last(), "First word.");
    // A number key takes the suggestion with that number. The first one is "the", and the capital
    // of Teh is carried over to give The.
    keys::click(sheet->prompt, Qt::Key_1);
    EXPECT_EQ(last(), "Replaced Teh with The.");
    EXPECT_EQ(e->content(), "The zorbleflax sat on teh mat and zorbleflax ran");
    // The next word is announced after a short delay, so the message about the replacement is
    // heard first. Time has to be moved on before the new word can be checked.
    dispatch->advance(0.1);
    EXPECT_TRUE(last().starts_with("Word 1 of 3. zorbleflax.")) << allSaid();
    // Adding the word settles both places where it occurs. Of the three words left after the first
    // replacement, only teh remains.
    keys::click(sheet->prompt, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(last(), "zorbleflax added to your words.");
    ASSERT_EQ(sheet->problems.size(), 1u) << "every occurrence goes";
    dispatch->advance(0.1);
    keys::click(sheet->prompt, Qt::Key_9);
    EXPECT_TRUE(last().starts_with("Word 1 of 1. teh.")) << "a key without a meaning does nothing";
    // With the last word replaced the sheet finishes by itself and releases its hold on itself.
    keys::click(sheet->prompt, Qt::Key_1);
    EXPECT_EQ(e->content(), "The zorbleflax sat on the mat and zorbleflax ran");
    EXPECT_TRUE(heard("Spell check finished.")) << allSaid();
    EXPECT_FALSE(sheet->retain) << "the sheet let go of itself";
    // The word was added in small letters, and its capitalised form is accepted too.
    EXPECT_TRUE(e->checker->isKnown("Zorbleflax"));
}

TEST_F(JournalTest, ALongerReplacementMovesTheLaterWords) {
    auto* e = newEntry("Shift");
    type(e, "thier dog and thier cat");
    e->startSpellCheck();
    dispatch->runPending();
    auto sheet = SpellCheckSheet::current();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->problems.size(), 2u);
    // The suggestion is set by hand, so the test knows its length and does not depend on the
    // dictionary's own ideas.
    sheet->problems[0].suggestions = {"theirselves"};
    sheet->replace(0);
    ASSERT_EQ(sheet->problems.size(), 1u);
    // The second thier starts at 14. Replacing thier, 5 letters, with theirselves, 11 letters,
    // pushes it 6 places on to 20. Without that shift the next replacement would look at the wrong
    // place and be refused.
    EXPECT_EQ(sheet->problems[0].range.location, 14 + 6);
    sheet->problems[0].suggestions = {"their"};
    sheet->replace(0);
    EXPECT_EQ(e->content(), "theirselves dog and their cat");
    // The prompt may already be gone once the last word is replaced; Escape then goes to the
    // window.
    keys::click(sheet->prompt ? static_cast<QWidget*>(sheet->prompt) : window, Qt::Key_Escape);
}

TEST_F(JournalTest, ThesaurusReplacesTheWordWithItsCapital) {
    WordService::shared().resetForTest();
    WordService::shared().networkAllowed = false;
    auto* e = newEntry("Words");
    type(e, "Big day");
    QTextCursor c = e->text->textCursor();
    // Position 1 lies inside Big, so that is the word looked up.
    c.setPosition(1);
    e->text->setTextCursor(c);
    std::string offered;
    // The real menu would block until someone chooses. The hook notes the title instead and
    // returns the first action, as if the user had picked it.
    JournalEditorScreen::popUpMenu = [&](QMenu& menu, const QPoint&, QAction* first) {
        offered = menu.title().toStdString();
        return first;
    };
    e->handle(Command::thesaurus);
    EXPECT_EQ(last(), "Looking up synonyms for Big...");
    WordService::shared().waitIdleForTest();
    // The answer is delivered here, and the menu hook runs inside this call, so offered is filled
    // in only afterwards.
    dispatch->runPending();
    WordService::shared().networkAllowed = true;
    EXPECT_EQ(offered, "Synonyms for Big");
    EXPECT_TRUE(heard("Replaced Big with ")) << allSaid();
    EXPECT_TRUE(e->content().ends_with(" day"));
    // Which synonym comes first depends on the dictionary data. The checks therefore ask only that
    // the word changed, that its capital stayed and that the rest of the text is untouched.
    EXPECT_TRUE(QChar(e->text->toPlainText().at(0)).isUpper());
    EXPECT_NE(e->content(), "Big day");
}

// Orca reads the thesaurus menu as it moves; the system voice says each choice.
TEST_F(JournalTest, TheSystemVoiceSaysEachChoiceOfTheThesaurusMenu) {
    WordService::shared().resetForTest();
    WordService::shared().networkAllowed = false;
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    // A recorder takes the place of the voice, and the screen reader is reported as absent, so the
    // program speaks for itself and each message can be read back with its interrupt flag.
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    auto* e = newEntry("Words");
    type(e, "Big day");
    QTextCursor c = e->text->textCursor();
    c.setPosition(1);
    e->text->setTextCursor(c);
    std::vector<std::string> choices;
    std::string firstChoice, total;
    JournalEditorScreen::popUpMenu = [&](QMenu& menu, const QPoint&, QAction* first) {
        // Cleared when the menu opens, so only what is said about the choices is collected.
        recorder->clear();
        // The menu opens on the first choice; the arrows move down to Cancel and back up.
        std::vector<QAction*> moves;
        for (QAction* a : menu.actions())
            if (a->isEnabled() && !a->isSeparator())
                moves.push_back(a);
        // The wording and the number of choices come from the menu itself, because they depend on
        // the dictionary data. Separators and disabled items cannot be reached by the arrows and
        // are not counted.
        firstChoice = first->text().toStdString();
        total = std::to_string(moves.size());
        menu.setActiveAction(first);
        menu.setActiveAction(moves.back());
        menu.setActiveAction(moves.front());
        for (const auto& entry : recorder->entries())
            choices.push_back(entry.text + (entry.interrupt ? " (cuts in)" : ""));
        // The last choice is Cancel, so returning it ends the menu without a replacement.
        return moves.back();
    };
    e->handle(Command::thesaurus);
    WordService::shared().waitIdleForTest();
    dispatch->runPending();
    WordService::shared().networkAllowed = true;
    // The first choice follows the menu's heading without cutting it off; each move after it does.
    EXPECT_EQ(choices, (std::vector<std::string>{firstChoice + ", 1 of " + total,
                                                 "Cancel, " + total + " of " + total + " (cuts in)",
                                                 firstChoice + ", 1 of " + total + " (cuts in)"}))
        << allSaid();
    EXPECT_EQ(last(), "Cancelled.");
    // The recorder belongs to this test alone, so the shared speaker is taken off it before the
    // test ends.
    Speaker::shared().use(nullptr, nullptr, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

// Tab moves among the entry and its buttons; the system voice says where it went.
TEST_F(JournalTest, TheSystemVoiceSaysWhereTabMovesInTheEntryViewer) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    store().create("Morning walk", "Birds sang.");
    auto list = std::dynamic_pointer_cast<ListScreen>(JournalScreens::entryList(false));
    window->push(list);
    // Keyboard focus counts only in an active window, so the window is shown and waited for before
    // the viewer opens.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    list->activate(0);
    auto* viewer = dynamic_cast<EntryViewerScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->text->hasFocus());
    // The flag marks a step backwards. Four steps forward go through the three buttons and wrap
    // round to the entry; one step back from there lands on Back again.
    keys::expectTabSays(*recorder, {
                                       {false, "Edit Entry, button"},
                                       {false, "Delete Entry, button"},
                                       {false, "Back, button"},
                                       {false, "Journal entry, text"},
                                       {true, "Back, button"},
                                   });
    Speaker::shared().use(nullptr, nullptr, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

// A synonym list or a spell check that comes back after Escape stopped the
// wait, or after the editor closed, is dropped: no menu, no change, nothing said.
TEST_F(JournalTest, AnAnswerAfterEscapeOrAfterTheEditorClosedIsDropped) {
    // One way of abandoning a wait. The last field is null when the editor is closed, since no
    // message is checked then.
    struct Case {
        const char* name;
        Command command;
        bool closeEditor; // else Escape
        const char* heardOnEscape;
    };
    const Case cases[] = {
        {"thesaurus, Escape", Command::thesaurus, false, "Stopped looking up Big."},
        {"thesaurus, editor closed", Command::thesaurus, true, nullptr},
        {"spell check, editor closed", Command::checkSpelling, true, nullptr},
    };
    WordService::shared().networkAllowed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordService::shared().resetForTest();
        // The case before leaves a draft behind. With one present, a new entry would begin with
        // the recovery question, and newEntry would find no title prompt.
        store().clearDraft();
        bool menuShown = false;
        JournalEditorScreen::popUpMenu = [&](QMenu&, const QPoint&, QAction* first) {
            menuShown = true;
            return first;
        };
        auto* e = newEntry("Late");
        ASSERT_NE(e, nullptr);
        // The misspelled dya gives the spell check something to find, so the absence of a sheet
        // means the result was dropped and not that the text was in order.
        type(e, "Big dya");
        QTextCursor caret = e->text->textCursor();
        caret.setPosition(1);
        e->text->setTextCursor(caret);
        e->handle(c.command);
        // A weak pointer shows whether the editor is gone without keeping it alive. After the pop,
        // e must not be used, which is why the checks on it further down apply only to the Escape
        // case.
        const std::weak_ptr<Screen> alive = e->weak_from_this();
        if (c.closeEditor) {
            window->pop();
            ASSERT_TRUE(alive.expired()) << "nothing else keeps the editor";
        } else {
            e->cancel();
            EXPECT_EQ(last(), c.heardOnEscape);
        }
        // The Escape message has been checked, so speech is cleared before the answer is let
        // through. Time is then moved on as well, so a delayed announcement would also be caught.
        said.clear();
        WordService::shared().waitIdleForTest();
        dispatch->runPending();
        dispatch->advance(10);
        EXPECT_FALSE(menuShown);
        EXPECT_TRUE(said.empty()) << allSaid();
        EXPECT_FALSE(SpellCheckSheet::current());
        if (!c.closeEditor) {
            EXPECT_EQ(editor(), e) << "Escape stopped only the wait";
            EXPECT_EQ(e->content(), "Big dya");
        }
        // Closes an editor that is still open, so the next case starts from the main menu.
        window->setRoot(Shell::mainMenu());
    }
    WordService::shared().networkAllowed = true;
}

TEST_F(JournalTest, FindingTextAndEscapeClosingTheBar) {
    auto* e = newEntry("Find");
    type(e, "red fish\nblue fish");
    e->showFind();
    ASSERT_FALSE(e->findBar->isHidden());
    e->findBar->field()->setText("fish");
    QTextCursor start = e->text->textCursor();
    // Typing left the caret at the end, where the first search would wrap at once. From the start
    // the two matches come in order, and the third search has to go round and say so.
    start.setPosition(0);
    e->text->setTextCursor(start);
    e->findNext(true);
    EXPECT_EQ(last(), "Line 1: red fish");
    e->findNext(true);
    EXPECT_EQ(last(), "Line 2: blue fish");
    e->findNext(true);
    EXPECT_EQ(last(), "From the top. Line 1: red fish");
    e->findBar->field()->setText("cat");
    e->findNext(true);
    EXPECT_EQ(last(), "cat not found.");
    e->cancel();
    EXPECT_EQ(last(), "Find closed.");
    EXPECT_TRUE(e->findBar->isHidden());
    EXPECT_NE(editor(), nullptr) << "Escape closed only the bar";
}

TEST_F(JournalTest, TitlesAreCleanedAndCut) {
    EXPECT_EQ(JournalEditorScreen::cleanTitle("a \t b\n\nc"), "a b c");
    EXPECT_EQ(JournalEditorScreen::cleanTitle(std::string(250, 'x')).size(), 200u);
    EXPECT_EQ(JournalEditorScreen::footerKey(Command::checkSpelling), "Control+Colon");
    // Built directly and never shown, which is enough to see that an empty title falls back to a
    // readable one.
    JournalEditorScreen blank("", "", std::nullopt, false);
    EXPECT_EQ(blank.currentTitle(), "Untitled entry");
}

// A low-vision reader keeps the line and word count in sight at every text size, in
// the window's first size with its menu bar and a status line of two lines.
TEST_F(JournalTest, TheStatusLineStaysInSightAtEveryTextSize) {
    // The theme reads its settings through this function, so the sizes set in the loop take
    // effect. It is removed at the end because the theme is shared.
    Theme::useSettings([]() -> const Settings& { return App::shared().settings; });
    AppDelegate delegate;
    window->setMenuBar(delegate.buildMenus());
    window->statusLabel->setStatus(QString(60, 'x') + QStringLiteral(" two lines of status ") +
                                   QString(60, 'y'));
    auto* e = newEntry("Sizes");
    ASSERT_NE(e, nullptr);
    type(e, "one two three\nfour five");
    window->resize(900, 680);
    window->show();
    QWidget* viewport = window->bodyScroll->viewport();
    for (const char* size : {"small", "medium", "large", "extra-large"}) {
        App::shared().settings.fontSize = size;
        App::shared().applyTheme();
        QApplication::processEvents();
        // The label's corner is converted to the coordinates of the visible part of the scrolled
        // body. If the whole rectangle fits inside that view, the line can be seen without
        // scrolling.
        const QRect status(e->statusLabel->mapTo(viewport, QPoint(0, 0)), e->statusLabel->size());
        EXPECT_TRUE(viewport->rect().contains(status))
            << size << ": the status line at " << status.y() << "+" << status.height() << ", the view "
            << viewport->height() << " high";
        EXPECT_EQ(e->statusLabel->text().toStdString(), "Line 2 of 2, 5 words") << size;
        // The text gives way, but keeps room for a line of writing.
        EXPECT_GE(e->text->viewport()->height(), e->text->fontMetrics().lineSpacing()) << size;
    }
    Theme::useSettings(nullptr);
}

// --- The quick note ----------------------------------------------------------------

class QuickNoteTest : public JournalTest {};

TEST_F(QuickNoteTest, SavesAsAJournalEntryAndAsksBeforeDiscarding) {
    QuickNotePanel::show();
    auto* note = QuickNotePanel::current();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(
        heard("Quick Note. Type a title, then press Tab to move to the message. Control S saves, Escape "
              "cancels."))
        << allSaid();
    // Only one note can be open. A second request says so, and the first panel stays in use.
    QuickNotePanel::show();
    EXPECT_EQ(last(), "You are already writing a quick note.");
    // The title is checked before the message, so with both empty only the title is asked for.
    note->savePressed();
    EXPECT_EQ(last(), "Please enter a title.");
    note->titleField->setText("  Groceries ");
    note->savePressed();
    EXPECT_EQ(last(), "Please enter a message.");
    note->message->setPlainText("  milk and eggs\n");
    note->saveButton->click();
    EXPECT_EQ(last(), "Quick note saved: Groceries");
    ASSERT_EQ(store().entries.size(), 1u);
    EXPECT_EQ(store().entries[0].title(), "Groceries");
    // The title loses its outer spaces, while the message is stored exactly as typed, with its
    // leading spaces and closing line break.
    EXPECT_EQ(store().entries[0].content(), "  milk and eggs\n");
    EXPECT_EQ(store().entries[0].wordCount(), 3);
    // The panel goes away only once the event loop has run, so it is checked after that.
    QApplication::processEvents();
    EXPECT_EQ(QuickNotePanel::current(), nullptr);
    EXPECT_FALSE(store().loadQuickNoteDraft());
}

TEST_F(QuickNoteTest, EscapeWithTextAsksAndKeepWritingKeepsIt) {
    QuickNotePanel::show();
    auto* note = QuickNotePanel::current();
    // Nothing has been written yet, so Escape closes the panel without asking.
    note->cancel();
    EXPECT_EQ(last(), "Cancelled.");
    QApplication::processEvents();
    QuickNotePanel::show();
    // The first panel has closed, so its pointer is replaced with that of the new one before use.
    note = QuickNotePanel::current();
    note->message->setPlainText("half a thought");
    note->cancel();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(last(), "Discard this quick note? Discard or Keep Writing.");
    question()->answer(false);
    EXPECT_EQ(last(), "Still writing.");
    EXPECT_EQ(note->message->toPlainText(), QStringLiteral("half a thought"));
    note->cancel();
    // After the second question is answered yes, no entry may be left in the journal.
    question()->answer(true);
    EXPECT_EQ(last(), "Quick note discarded.");
    EXPECT_TRUE(store().entries.empty());
}

TEST_F(QuickNoteTest, AFailedSavePressedAgainUpdatesTheSameEntry) {
    QuickNotePanel::show();
    auto* note = QuickNotePanel::current();
    note->titleField->setText("Twice");
    note->message->setPlainText("only once");
    store().failWrites = true;
    note->savePressed();
    EXPECT_EQ(last(),
              "The quick note could not be saved. The journal file may be read-only, in use by another "
              "program, or the disk may be full. Your writing is still here, so you can try saving again.");
    // Two saves fail before the third succeeds. Each attempt has to carry on with the same entry,
    // or the journal would end up with the note more than once.
    note->savePressed();
    store().failWrites = false;
    note->savePressed();
    EXPECT_EQ(last(), "Quick note saved: Twice");
    JournalStore again;
    again.load();
    EXPECT_EQ(again.entries.size(), 1u);
}

TEST_F(QuickNoteTest, AnUnsavedNoteComesBackNextTime) {
    QuickNotePanel::show();
    auto* note = QuickNotePanel::current();
    note->titleField->setText("Idea");
    note->message->setPlainText("write about the sea");
    // The program stops here without saving or discarding (as after a crash).
    delete note;
    // Nothing was saved or cancelled before the delete, so the title and message that return below
    // can only come from the draft kept while writing.
    ASSERT_EQ(QuickNotePanel::current(), nullptr);
    QuickNotePanel::show();
    note = QuickNotePanel::current();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->titleField->text(), QStringLiteral("Idea"));
    EXPECT_EQ(note->message->toPlainText(), QStringLiteral("write about the sea"));
    EXPECT_TRUE(heard("Your unfinished quick note is back.")) << allSaid();
}

} // namespace
