#pragma once

#include "writing/SpellChecker.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class JournalEditorScreen;
class QDialog;
class QHBoxLayout;

// The read-only view the spell-check sheet's keys are typed into: single
// keys go to the owner (Return as a carriage return), Escape to its cancel.
class SpellPromptView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SpellPromptView(QWidget* parent = nullptr);

    std::function<bool(const std::string& key)> onKey;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Walks the user through the misspellings of a journal entry one word at a
// time, in a sheet above the editor: each word is spoken with its numbered
// suggestions and selected in the text; a digit replaces it, N and P move,
// I skips it, A accepts it for good, Return or Escape finishes. Every
// replacement goes through the editor, which marks itself changed and keeps
// its draft.
class SpellCheckSheet : public std::enable_shared_from_this<SpellCheckSheet> {
public:
    SpellCheckSheet(const std::shared_ptr<JournalEditorScreen>& editor,
                    std::vector<SpellChecker::Problem> problems);
    ~SpellCheckSheet();

    std::weak_ptr<JournalEditorScreen> editor;
    std::vector<SpellChecker::Problem> problems;
    std::size_t index = 0;
    QPointer<QDialog> sheet;
    QPointer<SpellPromptView> prompt;
    QPointer<QHBoxLayout> suggestionButtons;
    std::shared_ptr<SpellCheckSheet> retain; // itself while open

    void begin();
    void show();
    void move(int delta);
    void ignore();
    void accept();
    void replace(std::size_t n);
    void finish();
    bool key(const std::string& key);

    static std::string promptText(std::size_t index, std::size_t total, const std::string& word,
                                  const std::vector<std::string>& suggestions);
    // The sheet now open, if any.
    static std::shared_ptr<SpellCheckSheet> current();

private:
    // Shows the word now current a moment later, after the answer just given.
    void showSoon();
    // After a problem was dealt with: the one now at the same place, or the end when none is left.
    void goOn();
    void rebuildSuggestionButtons(const std::vector<std::string>& suggestions);

    bool shownOnce_ = false;
};
