#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

class FeedbackTextView;
class QComboBox;
class QDialog;
class QPushButton;

// Send Feedback: a small window-modal panel on the main window in which the
// user picks what the feedback is about, writes it, hears what would be sent
// and sends it or keeps writing. Every outcome is spoken; the keyboard alone
// reaches everything. At most one exists at a time.
class FeedbackPanel : public QObject {
    Q_OBJECT
public:
    // Opens the panel, or brings the open one forward and says so.
    static void show();
    // The panel that is open, if any.
    static FeedbackPanel* open();
    // Takes the open panel away without a word, what was typed included.
    static void discardOpen();

    ~FeedbackPanel() override;

    // The Cancel button's action, also run by Escape and the close button.
    void cancel();

    QPointer<QDialog> window;
    QComboBox* kind = nullptr;
    FeedbackTextView* text = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    FeedbackPanel() = default;
    void build();
    void sendPressed();
    // problem, when given, says first what was wrong with the queue file.
    void finished(int sent, int queued, bool stored,
                  const std::optional<std::string>& problem = std::nullopt);
    void close();
    void speakFocus(QWidget* now);
    // Back in the panel after a question, at the message, without a word.
    void backToWriting();
    // Keeps what is typed in the draft file, or removes the draft once nothing is.
    void keepDraft();

    bool sending_ = false;
    // Where the focus in the panel is, as said or as the panel put it (where it
    // opens, the opening line covers it; back at the message after a
    // question): only a move to another control is read.
    QPointer<QWidget> focusHeard_;
    bool closing_ = false;
    // False when a draft file was there but could not be read: it is never replaced.
    bool draftWritable_ = true;
};
