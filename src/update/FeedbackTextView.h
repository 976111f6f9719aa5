#pragma once

#include <QPlainTextEdit>
#include <functional>

// The message field of the Send Feedback panel: plain text only, and Escape
// typed in it cancels the panel instead of going anywhere else.
class FeedbackTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FeedbackTextView(QWidget* parent = nullptr);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
