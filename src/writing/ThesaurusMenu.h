#pragma once

#include "writing/SpellChecker.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class JournalEditorHost;
class QAction;
class QMenu;
class QPoint;

// The journal editor's thesaurus: the word at the caret (or one the user
// types) is looked up, and its synonyms come up in a pop-up menu at the
// caret; the one chosen replaces the word in the same case, or is inserted.
// Escape while it looks stops the wait; an answer that comes after that, or
// after a newer look-up, is dropped.
class ThesaurusMenu {
public:
    using PopUp = std::function<QAction*(QMenu& menu, const QPoint& at, QAction* first)>;

    explicit ThesaurusMenu(JournalEditorHost& editor)
        : editor_(editor) {}

    // The synonym menu is shown by this; tests answer it in its place.
    static PopUp popUpMenu;

    // The word at the selection, else one asked for.
    void start();
    std::optional<std::pair<std::string, SpellChecker::Range>> wordAtSelection() const;
    void lookUpSynonyms(const std::string& word, std::optional<SpellChecker::Range> replacing);
    // True when a look-up was awaited: Escape stopped the wait and nothing else.
    bool stopWaiting();

private:
    void askForWord();
    void offer(const std::vector<std::pair<std::string, std::vector<std::string>>>& synonyms,
               const std::string& word, std::optional<SpellChecker::Range> replacing);
    void insert(const std::string& word);

    JournalEditorHost& editor_;
    std::optional<std::string> waiting_; // the word being looked up
    std::int64_t ticket_ = 0;            // the newest look-up; older answers are dropped
};
