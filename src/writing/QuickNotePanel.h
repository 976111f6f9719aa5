#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <optional>

class JournalTextView;
class PromptField;
class QPushButton;

// A quick journal entry from anywhere: a title and a message in a small
// window above the main window, saved as a new journal entry. Only one is
// open at a time. What is typed is kept in a draft of its own until it is
// saved or discarded, so the next quick note after a crash starts with it.
class QuickNotePanel : public QDialog {
    Q_OBJECT
public:
    // Opens the quick note, or brings the open one forward.
    static void show();
    static QuickNotePanel* current();

    QPointer<PromptField> titleField;
    QPointer<JournalTextView> message;
    QPointer<QPushButton> saveButton;
    QPointer<QPushButton> cancelButton;
    // The entry a failed save left in the journal's memory: the next save updates it.
    std::optional<std::int64_t> entryID;

    void savePressed();
    void cancel();
    void closePanel();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit QuickNotePanel(QWidget* parent);
    void build();
    void keepDraft();
    void restyle();

    bool closing_ = false;
};
