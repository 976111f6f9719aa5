#include "writing/QuickNotePanel.h"

#include "app/App.h"
#include "app/KeyRouter.h"
#include "app/Shell.h"
#include "data/Unicode.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/JournalTextView.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/Theme.h"
#include "ui/WordsUI.h"
#include "writing/JournalScreens.h"
#include "writing/JournalStore.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QPointer<QuickNotePanel> openNote;

std::string panelHelp() {
    return "Quick Note. Type a title, then press Tab to move to the message. " +
           KeyMap::say(Command::save, false) + " saves, Escape cancels.";
}

Speaker& speaker() {
    return Speaker::shared();
}

std::string trimmed(const QString& text) {
    return Unicode::trimWhitespace(text.toStdString());
}

} // namespace

QuickNotePanel* QuickNotePanel::current() {
    return openNote;
}

void QuickNotePanel::show() {
    if (openNote) {
        openNote->raise();
        openNote->activateWindow();
        speaker().answer("You are already writing a quick note.", true);
        return;
    }
    auto* panel = new QuickNotePanel(App::shared().window);
    openNote = panel;
    panel->build();
}

QuickNotePanel::QuickNotePanel(QWidget* parent)
    : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal: the keys stay in the note until it is saved or put away.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // A panel, not a sheet: the command keys stay in it too, and help says its own.
    KeyRouter::keepKeysIn(this, panelHelp(), Command::quickNote);
    setWindowTitle(QStringLiteral("Quick Note"));
    setAccessibleName(QStringLiteral("Quick Note"));
    resize(520, 360);
    setSizeGripEnabled(true);
}

void QuickNotePanel::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* titleLabel = new QLabel(QStringLiteral("Title:"), this);
    titleField = new PromptField(this);
    titleField->setAccessibleName(QStringLiteral("Title"));
    titleLabel->setBuddy(titleField);
    auto* messageLabel = new QLabel(QStringLiteral("Message:"), this);
    message = new JournalTextView(this);
    message->setAccessibleName(QStringLiteral("Message"));
    message->setMinimumHeight(160);
    message->setFrameShape(QFrame::StyledPanel);
    messageLabel->setBuddy(message);
    QPointer<QuickNotePanel> self(this);
    titleField->onCancel = [self] {
        if (self)
            self->cancel();
    };
    message->onCancel = [self] {
        if (self)
            self->cancel();
    };
    WordsUI::echoTyping(titleField);
    connect(titleField, &QLineEdit::textEdited, this, [this] { keepDraft(); });
    connect(message, &QPlainTextEdit::textChanged, this, [this] { keepDraft(); });

    saveButton = new ClosureButton("Save", [self] {
        if (self)
            self->savePressed();
    });
    saveButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveButton->setAutoDefault(false);
    cancelButton = new ClosureButton("Cancel", [self] {
        if (self)
            self->cancel();
    });
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);

    column->addWidget(titleLabel);
    column->addWidget(titleField);
    column->addWidget(messageLabel);
    column->addWidget(message, 1);
    column->addLayout(buttons);
    restyle();

    // A note the program could not keep last time comes back as it was.
    std::string recovered;
    std::optional<std::string> problem;
    if (const auto draft = JournalStore::shared().loadQuickNoteDraft(&problem)) {
        titleField->setText(QString::fromStdString(draft->title));
        message->setPlainText(QString::fromStdString(draft->content));
        message->moveCursor(QTextCursor::End);
        // The note may already be an entry; a large journal is looked at once it is read.
        QPointer<QuickNotePanel> self(this);
        const auto takeEntry = [self, id = draft->entryID] {
            if (self && id && JournalStore::shared().entry(*id))
                self->entryID = id;
        };
        if (!JournalScreens::readInBackground(takeEntry)) {
            JournalStore::shared().ensureLoaded();
            takeEntry();
        }
        recovered = "Your unfinished quick note is back. ";
    }
    // The user hears which file could not be used, and why, before writing anything new.
    if (problem)
        recovered = *problem + " " + recovered;
    // A large journal is read while the note is written, so Save does not wait for it.
    if (!JournalStore::shared().loaded)
        JournalScreens::readInBackground();

    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    open();
    raise();
    activateWindow();
    titleField->setFocus(Qt::OtherFocusReason);
    speaker().help(recovered + panelHelp(), true);
}

void QuickNotePanel::restyle() {
    // The colours come from the application's style; the writing is set in the reading size.
    for (auto* label : findChildren<QLabel*>())
        label->setFont(Theme::boldBodyFont());
    titleField->setFont(Theme::bodyFont());
    message->setFont(Theme::bodyFont());
}

void QuickNotePanel::keepDraft() {
    if (closing_)
        return;
    JournalStore::shared().saveQuickNoteDraft(titleField->text().toStdString(),
                                              message->toPlainText().toStdString(), entryID);
}

void QuickNotePanel::savePressed() {
    const std::string title = trimmed(titleField->text());
    if (title.empty()) {
        speaker().answer("Please enter a title.", true);
        titleField->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (trimmed(message->toPlainText()).empty()) {
        speaker().answer("Please enter a message.", true);
        message->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (JournalScreens::reading()) {
        speaker().answer("Your journal is still opening. Press Save again in a moment.", true);
        return;
    }
    JournalStore& store = JournalStore::shared();
    store.ensureLoaded();
    const std::string content = message->toPlainText().toStdString();
    bool ok = false;
    if (entryID) {
        ok = store.update(*entryID, content, title);
    } else if (store.create(title, content)) {
        ok = true;
    } else if (!store.entries.empty()) {
        // The store kept the note in memory: pressing Save again updates it instead of adding another.
        entryID = store.entries.back().id();
    }
    if (!ok) {
        Audio::shared().play("wrong");
        std::string reason = store.saveErrorMessage();
        const std::string_view lead = "Your entry could not be saved. ";
        if (reason.starts_with(lead))
            reason.erase(0, lead.size());
        speaker().answer("The quick note could not be saved. " + reason, true);
        keepDraft();
        return;
    }
    Audio::shared().play("correct");
    speaker().answer("Quick note saved: " + title, true);
    store.clearQuickNoteDraft();
    closePanel();
}

void QuickNotePanel::cancel() {
    if (trimmed(titleField->text()).empty() && trimmed(message->toPlainText()).empty()) {
        speaker().answer("Cancelled.", true);
        JournalStore::shared().clearQuickNoteDraft();
        closePanel();
        return;
    }
    QPointer<QuickNotePanel> self(this);
    Shell::confirm("Discard this quick note?", "Discard", "Keep Writing", [self](bool discard) {
        if (!self)
            return;
        WordsUI::activate(self);
        if (!discard) {
            speaker().answer("Still writing.", true);
            return;
        }
        speaker().answer("Quick note discarded.", true);
        JournalStore::shared().clearQuickNoteDraft();
        self->closePanel();
    });
}

void QuickNotePanel::closePanel() {
    closing_ = true;
    if (openNote == this)
        openNote = nullptr;
    hide();
    deleteLater();
    WordsUI::activate(App::shared().window);
}

void QuickNotePanel::reject() {
    cancel();
}

void QuickNotePanel::closeEvent(QCloseEvent* event) {
    // The close button asks as Cancel does; the panel only closes through closePanel.
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    cancel();
}
