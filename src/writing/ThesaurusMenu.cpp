/*
 * Takes a word from the caret or a prompt, looks up its synonyms and puts the chosen one into the
 * entry. The look-up answers through a callback, which passes at most ten synonyms to a pop-up
 * menu; the choice then replaces the word's range or, when there is none, goes in at the caret.
 * ticket_ and waiting_ link a request to its answer: starting or stopping a look-up changes both,
 * and callbacks compare them before acting. Callbacks capture a bare this, so they lock the weak
 * editor pointer before touching any member.
 */
#include "writing/ThesaurusMenu.h"

#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/ContentFilter.h"
#include "speech/Speaker.h"
#include "ui/Graphemes.h"
#include "ui/JournalTextView.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"
#include "writing/ChoiceDialog.h"
#include "writing/DictionaryScreen.h"
#include "writing/JournalEditorHost.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

Speaker& speaker() {
    return Speaker::shared();
}

void play(const char* sound) {
    Audio::shared().play(sound);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Judges a whole grapheme by its first UTF-16 unit, so a base letter followed by combining accents
// still counts as a letter.
bool isLetter(const std::string& character) {
    const QString s = q(character);
    return !s.isEmpty() && s.at(0).isLetter();
}

} // namespace

ThesaurusMenu::PopUp ThesaurusMenu::popUpMenu = [](QMenu& menu, const QPoint& at, QAction* first) {
    return menu.exec(at, first);
};

void ThesaurusMenu::start() {
    if (const auto found = wordAtSelection())
        lookUpSynonyms(found->first, found->second);
    else
        askForWord();
}

// Gives the word with its place in the document, or nothing, which makes start ask for one. Of a
// selection only the start counts. In "Hello world." with the caret at the end, p goes from 12 to
// 11 (the full stop), then to 10 (the "d"), and the result is "world" at location 6, length 5.
std::optional<std::pair<std::string, SpellChecker::Range>> ThesaurusMenu::wordAtSelection() const {
    JournalTextView* text = editor_.editorText();
    if (!text)
        return std::nullopt;
    const QString all = text->toPlainText();
    if (all.isEmpty())
        return std::nullopt;
    QTextCursor selection = text->textCursor();
    int p = std::min(selection.selectionStart(), static_cast<int>(all.size()));
    // No character follows a caret at the very end, so it steps back one to keep all.at(p) within
    // the text.
    if (!selection.hasSelection() && p == all.size() && p > 0)
        --p;
    // A caret just after a word, or after the marks that close it, is still on that word.
    if (!selection.hasSelection() && (p == all.size() || !all.at(p).isLetterOrNumber())) {
        // Walks back over punctuation but halts at white space, so the caret isn't carried across
        // a gap to some earlier word.
        int back = p;
        while (back > 0 && !all.at(back - 1).isLetterOrNumber() && !all.at(back - 1).isSpace())
            --back;
        if (back > 0 && all.at(back - 1).isLetterOrNumber())
            p = back - 1;
    }
    QTextCursor word(text->document());
    word.setPosition(p);
    word.select(QTextCursor::WordUnderCursor);
    if (!word.hasSelection())
        return std::nullopt;
    const int wordStart = word.selectionStart();
    const QString piece = word.selectedText();
    // Qt's idea of a word may include digits or other marks; both ends are cut back to letters.
    // "2nd" becomes "nd" with first = 1, and a piece without letters leaves first equal to last
    // and yields nothing.
    int first = 0;
    int last = static_cast<int>(piece.size());
    while (first < last && !piece.at(first).isLetter())
        ++first;
    while (last > first && !piece.at(last - 1).isLetter())
        --last;
    if (first >= last)
        return std::nullopt;
    const QString trimmed = piece.mid(first, last - first);
    // The length is taken from the QString because ranges count UTF-16 units: "café" is 4 there
    // but 5 bytes as UTF-8.
    return std::pair{trimmed.toStdString(),
                     SpellChecker::Range{wordStart + first, static_cast<std::int64_t>(trimmed.size())}};
}

void ThesaurusMenu::askForWord() {
    MainWindow* window = editor_.editorWindow();
    if (!window)
        return;
    auto* sheet =
        new ChoiceDialog(window,
                         {.message = "Thesaurus",
                          .informative = "Type a word to find synonyms, then press Return.",
                          .buttons = {"Find Synonyms", "Cancel"},
                          .defaultButton = 0,
                          .escapeButton = 1,
                          .fieldName = "Word"},
                         [this, weak = editor_.weakEditor()](std::size_t button, const std::string& typed) {
                             // The dialog may be answered after the editor has gone; nothing of
                             // this object is used until the lock succeeds.
                             const auto editor = weak.lock();
                             if (!editor)
                                 return;
                             if (button != 0) {
                                 speaker().answer("Cancelled.", true);
                                 return;
                             }
                             std::string word;
                             std::size_t kept = 0;
                             // Keeps letters, apostrophes and hyphens and drops the rest, so "ice
                             // cream 2" becomes "icecream". The limit of 60 counts kept
                             // characters, not typed ones.
                             for (const auto& c : Graphemes::split(typed)) {
                                 if (kept >= 60)
                                     break;
                                 if (c == "'" || c == "-" || isLetter(c)) {
                                     word += c;
                                     ++kept;
                                 }
                             }
                             if (word.empty()) {
                                 speaker().answer("Please type a word.", true);
                                 return;
                             }
                             // A typed word has no place in the entry, so the synonym will be
                             // inserted rather than replace anything.
                             lookUpSynonyms(word, std::nullopt);
                         });
    speaker().focus("Thesaurus. Type a word to find synonyms, then press Return.", true);
    sheet->open();
    if (sheet->field())
        sheet->field()->setFocus(Qt::OtherFocusReason);
}

void ThesaurusMenu::lookUpSynonyms(const std::string& word, std::optional<SpellChecker::Range> replacing) {
    // Refused before ticket_ moves, so an earlier look-up still awaited carries on.
    if (ContentFilter::isInappropriate(word)) {
        play("wrong");
        speaker().answer(ContentFilter::inappropriateResponse(), true);
        return;
    }
    play("lookup_start");
    speaker().answer("Looking up synonyms for " + word + "...", true);
    // Outdates whatever was asked before: if "big" holds ticket 1 and "small" then takes 2, the
    // late answer for "big" finds 1 != 2 and is dropped.
    const std::int64_t ticket = ++ticket_;
    waiting_ = word;
    const std::weak_ptr<JournalEditorHost> weak = editor_.weakEditor();
    // Speaks only if this same look-up is still awaited; an answer or a stop empties waiting_,
    // which silences it.
    Dispatch::after(DictionaryScreen::stillLookingAfter, [this, weak, ticket, word] {
        const auto editor = weak.lock();
        if (editor && ticket_ == ticket && waiting_ == word)
            speaker().answer(DictionaryScreen::stillLooking(word), false);
    });
    WordService::shared().synonymsWithLabels(
        word, [this, weak, ticket, word, replacing](const WordService::LabelledWords& synonyms,
                                                    const LookupResult& result) {
            const auto editor = weak.lock();
            if (!editor || ticket_ != ticket || !waiting_ || !editor->editorOnTop())
                return;
            // Cleared before the menu opens, since offer runs a nested event loop: meanwhile the
            // delayed message stays quiet and stopWaiting returns false.
            waiting_.reset();
            if (result.error == "inappropriate") {
                play("wrong");
                speaker().answer(ContentFilter::inappropriateResponse(), true);
                return;
            }
            if (synonyms.empty()) {
                play("lookup_not_found");
                // An empty list with a valid result means the word has no synonyms; otherwise the
                // look-up itself failed and the reason is spoken.
                speaker().answer(result.valid ? "No synonyms found for " + word + "."
                                              : WordService::friendlyError(result),
                                 true);
                return;
            }
            play("lookup_found");
            auto offered = synonyms;
            if (offered.size() > 10)
                offered.resize(10);
            offer(offered, word, replacing);
        });
}

bool ThesaurusMenu::stopWaiting() {
    if (!waiting_)
        return false;
    // Copied first, because the reset destroys the string that the spoken answer needs.
    const std::string word = *waiting_;
    waiting_.reset();
    ++ticket_;
    speaker().answer(DictionaryScreen::stopped(word), true);
    return true;
}

void ThesaurusMenu::offer(const std::vector<std::pair<std::string, std::vector<std::string>>>& synonyms,
                          const std::string& word, std::optional<SpellChecker::Range> replacing) {
    QMenu menu(editor_.editorWindow());
    menu.setFont(Theme::bodyFont());
    const QString heading = q("Synonyms for " + word);
    menu.setTitle(heading);
    menu.setAccessibleName(heading);
    // The heading is a disabled action and is kept out of items, so it can't be taken for a
    // synonym.
    menu.addAction(heading)->setEnabled(false);
    std::vector<QAction*> items;
    for (const auto& [synonym, labels] : synonyms)
        items.push_back(menu.addAction(q(WordService::labelled(synonym, labels))));
    menu.addSeparator();
    QAction* cancelItem = menu.addAction(QStringLiteral("Cancel"));
    speaker().focus("Synonyms for " + word + ". " + std::to_string(synonyms.size()) + " choices.", false);
    // Orca reads the menu as it moves; the system voice says each choice it comes to,
    // the first after the heading.
    std::vector<QAction*> choices = items;
    choices.push_back(cancelItem);
    bool first = true;
    // Capturing first by reference works because the menu is shown and closed within this
    // function. Cancel is counted here, so ten synonyms read as "1 of 11" onwards; the heading
    // isn't in choices and is passed over.
    QObject::connect(&menu, &QMenu::hovered, &menu, [choices, &first](QAction* action) {
        const auto at = std::find(choices.begin(), choices.end(), action);
        if (at == choices.end())
            return;
        speaker().focus(action->text().toStdString() + ", " + std::to_string(at - choices.begin() + 1) +
                            " of " + std::to_string(choices.size()),
                        !first);
        first = false;
    });

    QPoint at;
    if (JournalTextView* text = editor_.editorText()) {
        // cursorRect is in viewport coordinates, hence the mapping through the viewport and not
        // the text view.
        const QRect caret = text->cursorRect();
        at = text->viewport()->mapToGlobal(caret.bottomLeft());
    }
    // Taken before the menu runs, because the editor can be closed during its event loop; editor_
    // must not be used again until the lock below succeeds.
    const std::weak_ptr<JournalEditorHost> weak = editor_.weakEditor();
    QAction* chosen = popUpMenu(menu, at, items.empty() ? nullptr : items.front());
    const auto editor = weak.lock();
    if (!editor)
        return;
    const auto it = std::find(items.begin(), items.end(), chosen);
    if (!chosen || chosen == cancelItem || it == items.end()) {
        speaker().answer("Cancelled.", true);
        return;
    }
    // items and synonyms share the same order, so the index leads back to the bare synonym; the
    // menu text may carry labels.
    const std::string synonym = synonyms[static_cast<std::size_t>(it - items.begin())].first;
    if (!replacing) {
        insert(synonym);
    } else {
        // Follows the capital of the word replaced: "glad" for "Happy" goes in as "Glad". If the
        // editor declines the replacement, the synonym is inserted in its own case instead.
        const std::string replacement = SpellChecker::matchCase(synonym, word);
        if (editor_.replace(*replacing, word, replacement))
            speaker().answer("Selected " + synonym + ". Replaced " + word + " with " + replacement + ".",
                             true);
        else
            insert(synonym);
    }
    editor_.readCurrentLine();
}

void ThesaurusMenu::insert(const std::string& word) {
    JournalTextView* text = editor_.editorText();
    if (!text)
        return;
    // Goes in at the caret, and Qt overwrites any text selected at that moment.
    text->insertPlainText(q(word));
    editor_.autosaveDraft(true);
    speaker().answer("Selected " + word + ". Inserted " + word + ".", true);
}
