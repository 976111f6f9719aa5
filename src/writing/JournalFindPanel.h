#pragma once

class JournalEditorHost;

// What the journal editor's find items do (the find bar and the Edit menu's
// Find, Find Next, Find Previous and Use Selection for Find): finding as the
// text is typed from where the search began, stepping to the next or previous
// match round the ends, and each match read with its line.
class JournalFindPanel {
public:
    explicit JournalFindPanel(JournalEditorHost& editor)
        : editor_(editor) {}

    void show();
    void next(bool forward);
    // Each edit of the find field selects the first match after where the search began.
    void asTyped();
    void useSelection();
    // True when the find bar was open: Escape closed it and nothing else.
    bool close();

private:
    JournalEditorHost& editor_;
    int start_ = 0; // where the caret was when the find bar opened
};
