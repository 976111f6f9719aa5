#pragma once

#include "writing/SpellChecker.h"

#include <memory>
#include <string>
#include <vector>

class FindBarView;
class JournalTextView;
class MainWindow;

// What the journal editor's find panel, thesaurus and spell check reach of
// the editor: its views, its window, its text and the edits that keep the
// draft. The editor is the one host; each helper is a member of it, so work
// that comes back later holds the editor weakly (weakEditor()) and finds its
// helper alive exactly when the editor is. Main thread only.
class JournalEditorHost {
public:
    virtual ~JournalEditorHost() = default;

    // None until the editor's body is made (the find bar), or once it is gone.
    virtual JournalTextView* editorText() const = 0;
    virtual FindBarView* editorFindBar() const = 0;
    virtual MainWindow* editorWindow() const = 0;
    // The editor is the screen its window shows.
    virtual bool editorOnTop() const = 0;
    // Empty when the editor is not owned by a window's stack.
    virtual std::weak_ptr<JournalEditorHost> weakEditor() = 0;

    virtual std::string content() const = 0;
    // Replaces a word of the text, unless the text there changed meanwhile.
    virtual bool replace(const SpellChecker::Range& range, const std::string& expecting,
                         const std::string& with) = 0;
    virtual void autosaveDraft(bool force) = 0;
    virtual void readCurrentLine() = 0;
    // The spell check found these: the user goes through them one by one.
    virtual void reviewSpelling(const std::vector<SpellChecker::Problem>& problems) = 0;
};
