#pragma once

#include "ui/JournalTextView.h"

// The message field of the Send Feedback panel: the writing tools' plain-text
// view, so a message is typed as a journal entry is (plain text only, lines
// that wrap, each character echoed), and Escape typed in it goes to onCancel,
// which cancels the panel.
class FeedbackTextView : public JournalTextView {
    Q_OBJECT
public:
    using JournalTextView::JournalTextView;
};
