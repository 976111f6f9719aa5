#pragma once

#include "writing/SpellChecker.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JournalEditorHost;
class SpellCheckRun;

// The journal editor's spell check: a copy of the text is checked away from
// the main thread, with its progress said as it goes; the words found are
// gone through one by one, unless Escape stopped the check or the text changed
// meanwhile. At most one check runs; one still running when the editor goes
// stops at its next step.
class JournalSpellCheck {
public:
    JournalSpellCheck(JournalEditorHost& editor, std::shared_ptr<SpellChecker> checker);
    ~JournalSpellCheck();
    JournalSpellCheck(const JournalSpellCheck&) = delete;
    JournalSpellCheck& operator=(const JournalSpellCheck&) = delete;

    // A check is running.
    explicit operator bool() const { return run_ != nullptr; }

    void start();
    // Escape: the running check stops at its next step and says so.
    void stop();

private:
    void ended(const std::shared_ptr<SpellCheckRun>& run, const std::string& copy,
               const std::optional<std::vector<SpellChecker::Problem>>& problems);

    JournalEditorHost& editor_;
    std::shared_ptr<SpellChecker> checker_; // the editor's, with the words accepted in it
    std::shared_ptr<SpellCheckRun> run_;
};
