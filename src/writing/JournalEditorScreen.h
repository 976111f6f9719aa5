#pragma once

#include "ui/Screen.h"
#include "writing/JournalEditorHost.h"
#include "writing/JournalFindPanel.h"
#include "writing/JournalSpellCheck.h"
#include "writing/JournalStore.h"
#include "writing/SpellChecker.h"
#include "writing/ThesaurusMenu.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FindBarView;
class JournalTextView;
class PromptField;
class QTimer;
class TextPromptScreen;
class ThemedLabel;

// The screen on which the user writes one journal entry: a title, the text,
// a status line with the caret's line and the word count, and the commands
// save, word count, spell check, thesaurus, repeat and close. Unsaved writing
// is kept in the draft file: written as soon as the text changes (so a killed
// program loses nothing), flushed to the disk at the end of a line and every
// twenty seconds, and offered back when the next entry is started.
class JournalEditorScreen final : public Screen, public JournalEditorHost {
public:
    // The least time between two flushed draft writes that nothing forces.
    static constexpr double autosaveSeconds = 20.0;
    static constexpr int timerSeconds = 5;
    static constexpr std::size_t maxTitleCharacters = 200;

    // A stored entry.
    explicit JournalEditorScreen(const JournalStore::Entry& entry);
    JournalEditorScreen(std::string title, std::string content, std::optional<std::int64_t> entryID,
                        bool dirty);
    ~JournalEditorScreen() override;

    std::optional<std::int64_t> entryID;
    std::string initialTitle;
    std::string initialContent;
    bool dirty = false;       // changed since opening or the last save
    bool draftDirty = false;  // changed since the draft was last flushed to the disk
    double lastDraft = -1e18; // uptime of the last flushed draft write
    std::shared_ptr<SpellChecker> checker = std::make_shared<SpellChecker>();
    JournalSpellCheck checking{*this, checker}; // true while a check runs
    std::optional<std::string> recovered;

    QPointer<PromptField> titleField;
    QPointer<JournalTextView> text;
    QPointer<ThemedLabel> statusLabel;
    QPointer<ThemedLabel> titleLabel;
    QPointer<ThemedLabel> contentLabel;
    QPointer<FindBarView> findBar;

    // "New Entry": offers an unfinished draft back, else asks for a title.
    static void startNewEntry();
    // "Edit Entry": the same offer first when a draft of other writing would be overwritten.
    static void editEntry(std::int64_t id);
    static std::shared_ptr<TextPromptScreen> titlePrompt();
    // A title as the prompt takes it: runs of white space as one space, at most 200 characters.
    static std::string cleanTitle(const std::string& typed);
    static std::string footerKey(Command command);

    bool save(bool announce);
    void autosaveDraft(bool force) override;
    std::string currentTitle() const;
    std::string content() const override;
    std::int64_t wordCount() const;
    std::int64_t lineCount() const;
    std::int64_t caretLine() const;
    void updateStatus();
    // Replaces a word of the text, unless the text there changed meanwhile.
    bool replace(const SpellChecker::Range& range, const std::string& expecting,
                 const std::string& with) override;
    void readCurrentLine() override;
    void leave();

    // Spell check and thesaurus.
    void startSpellCheck();
    void thesaurus();
    std::optional<std::pair<std::string, SpellChecker::Range>> wordAtSelection() const;
    void lookUpSynonyms(const std::string& word, std::optional<SpellChecker::Range> replacing);
    // The synonym menu is shown by this; tests answer it in its place.
    static ThesaurusMenu::PopUp& popUpMenu;

    // Finding text.
    void showFind();
    void findNext(bool forward);
    // Each edit of the find field selects the first match after where the search began.
    void findAsTyped();
    void useSelectionForFind();

    QWidget* firstResponder() override;
    void applyTheme() override;
    void didAppear() override;
    void didClose() override;
    void announceArrival(bool first) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void cancel() override;
    void appWillQuit() override;
    // The session is being saved or is ending: the draft is written now, and
    // the editor stays as it is.
    void keepUnsaved();

    JournalTextView* editorText() const override;
    FindBarView* editorFindBar() const override;
    MainWindow* editorWindow() const override;
    bool editorOnTop() const override;
    std::weak_ptr<JournalEditorHost> weakEditor() override;
    void reviewSpelling(const std::vector<SpellChecker::Problem>& problems) override;

protected:
    QWidget* makeView() override;

private:
    void setUp();
    void restyle();
    // Every change of the text or the title.
    void changed(bool endedLine);
    // Writes the draft at once, not flushed: enough to survive the program being killed.
    void keepDraft();
    void textChanged();
    void titleChanged();
    void askToLeave();

    QPointer<QTimer> timer_;
    bool keepScheduled_ = false;
    JournalFindPanel find_{*this};
    ThesaurusMenu thesaurus_{*this};
};
