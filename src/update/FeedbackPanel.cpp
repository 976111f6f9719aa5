#include "update/FeedbackPanel.h"

#include "app/App.h"
#include "app/KeyRouter.h"
#include "app/Shell.h"
#include "data/Unicode.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/Accessibility.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"
#include "update/Feedback.h"
#include "update/FeedbackDraft.h"
#include "update/FeedbackTextView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<FeedbackPanel>& openPanel() {
    static std::unique_ptr<FeedbackPanel> panel;
    return panel;
}

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string sendKeys() {
    return std::string(PlatformWords::commandKey) + " Return";
}

std::string panelHelp() {
    return "Send Feedback. Choose what this is about, then type your message. " + sendKeys() + " sends.";
}

// The panel's window never closes by itself: Escape and the close button ask
// the panel, which closes it once nothing typed would be lost.
class PanelWindow : public QDialog {
public:
    using QDialog::QDialog;
    std::function<void()> onCancel;

protected:
    void reject() override {
        if (onCancel)
            onCancel();
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onCancel)
            onCancel();
    }
};

// Return on the pop-up opens its list, as on the buttons it presses them; it
// never sends the message by surprise.
class PopupOnReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() != Qt::NoModifier)
            return false;
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            combo->showPopup();
        return true;
    }
};

std::string trimmedText(const FeedbackTextView* view) {
    return Unicode::trimWhitespace(view->toPlainText().toStdString());
}

void say(const std::string& text) {
    Speaker::shared().answer(text, true);
}

} // namespace

FeedbackPanel* FeedbackPanel::open() {
    return openPanel().get();
}

void FeedbackPanel::discardOpen() {
    if (FeedbackPanel* panel = open())
        panel->close();
}

void FeedbackPanel::show() {
    // The diagnostics report the look the window really has.
    Feedback::useLook([] {
        return Feedback::Look{Theme::schemeKey(), Theme::isHighContrast(), Theme::animationsOn()};
    });
    if (FeedbackPanel* panel = open()) {
        if (panel->window) {
            panel->window->raise();
            panel->window->activateWindow();
        }
        say("You are already writing feedback.");
        return;
    }
    static const bool cleanup = [] {
        // Widgets must go while the application object still exists.
        qAddPostRoutine([] { openPanel().reset(); });
        return true;
    }();
    (void)cleanup;
    openPanel().reset(new FeedbackPanel);
    open()->build();
}

FeedbackPanel::~FeedbackPanel() {
    delete window.data();
}

void FeedbackPanel::build() {
    auto* w = new PanelWindow(App::shared().window);
    window = w;
    w->setWindowTitle(QStringLiteral("Send Feedback"));
    w->setWindowModality(App::shared().window ? Qt::WindowModal : Qt::NonModal);
    // A panel, not a sheet: the command keys stay in it too, and help says its own.
    KeyRouter::keepKeysIn(w, panelHelp(), Command::feedback);
    w->setSizeGripEnabled(true);
    w->resize(560, 420);
    w->onCancel = [this] { cancel(); };

    auto* intro =
        new QLabel(QStringLiteral("Thank you for helping make Tarvelo better. Choose what this is about, "
                                  "write your message, then choose Send. What is sent is read back to "
                                  "you first."));
    intro->setWordWrap(true);
    auto* kindLabel = new QLabel(QStringLiteral("What is this about?"));
    kind = new QComboBox;
    for (const auto& [key, label] : Feedback::types)
        kind->addItem(q(label));
    kindLabel->setBuddy(kind);
    QString kindName = kindLabel->text();
    if (kindName.endsWith(QLatin1Char(':')))
        kindName.chop(1);
    // The pop-up carries the words, so a screen reader says them once.
    kind->setAccessibleName(kindName);
    kind->installEventFilter(new PopupOnReturn(kind));
    Accessibility::saysChoices(kind);

    auto* messageLabel = new QLabel(QStringLiteral("Your message:"));
    text = new FeedbackTextView;
    messageLabel->setBuddy(text);
    text->setAccessibleName(QStringLiteral("Your message"));
    text->setMinimumHeight(200);
    text->onCancel = [self = QPointer<FeedbackPanel>(this)] {
        if (self)
            self->cancel();
    };

    sendButton = new QPushButton(QStringLiteral("Send"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, w);
        connect(shortcut, &QShortcut::activated, this, &FeedbackPanel::sendPressed);
    }
    connect(sendButton, &QPushButton::clicked, this, &FeedbackPanel::sendPressed);
    connect(cancelButton, &QPushButton::clicked, this, &FeedbackPanel::cancel);
    // Return presses the focused button and nothing else.
    for (QPushButton* button : {sendButton, cancelButton}) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sendButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(intro);
    column->addWidget(kindLabel);
    column->addWidget(kind);
    column->addWidget(messageLabel);
    column->addWidget(text, 1);
    column->addLayout(buttons);

    // Feedback the program could not keep last time (a logout, a crash) comes back as it was.
    std::string recovered;
    std::optional<std::string> problem;
    if (const auto draft = FeedbackDraft::load(&draftWritable_, &problem)) {
        for (std::size_t i = 0; i < Feedback::types.size(); ++i)
            if (Feedback::types[i].first == draft->type)
                kind->setCurrentIndex(static_cast<int>(i));
        text->setPlainText(QString::fromStdString(draft->message));
        text->moveCursor(QTextCursor::End);
        recovered = "Your unfinished feedback is back. ";
    }
    // Which file could not be used, and why, before anything new is typed.
    if (problem)
        recovered = *problem + " " + recovered;

    connect(kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && window && window->isActiveWindow())
            Speaker::shared().focus(kind->itemText(index).toStdString() + ", " + std::to_string(index + 1) +
                                        " of " + std::to_string(kind->count()),
                                    true);
        keepDraft();
    });
    connect(text, &QPlainTextEdit::textChanged, this, [this] { keepDraft(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { speakFocus(now); });

    focusHeard_ = kind;
    kind->setFocus(Qt::OtherFocusReason);
    w->show();
    w->raise();
    w->activateWindow();
    Speaker::shared().help(recovered + panelHelp(), true);
}

void FeedbackPanel::keepDraft() {
    if (closing_ || !draftWritable_ || !text || !kind)
        return;
    const int index = kind->currentIndex();
    const bool listed = index >= 0 && index < static_cast<int>(Feedback::types.size());
    const std::size_t at = listed ? static_cast<std::size_t>(index) : 0;
    FeedbackDraft::save(Feedback::types[at].first, text->toPlainText().toStdString());
}

void FeedbackPanel::speakFocus(QWidget* now) {
    if (!now || !window || !window->isVisible() || now->window() != window.data())
        return;
    // Focus coming back to where it was (from a question, or with the window
    // when the desktop hands the keyboard back, which without a window
    // manager can happen twice) is no news, and would cut off what is said.
    if (now == focusHeard_)
        return;
    focusHeard_ = now;
    // Orca reads the focus itself; the status line and the system voice need the words.
    std::string words;
    if (now == kind)
        words = kind->accessibleName().toStdString() + " " + kind->currentText().toStdString() + ", pop-up";
    else if (now == text)
        words = text->accessibleName().toStdString() + ", text";
    else if (auto* button = qobject_cast<QPushButton*>(now))
        words = button->text().toStdString() + ", button";
    if (!words.empty())
        Speaker::shared().focus(words, true);
}

void FeedbackPanel::cancel() {
    if (sending_) {
        say("Still sending your feedback.");
        return;
    }
    if (trimmedText(text).empty()) {
        say("Feedback cancelled. Nothing was sent.");
        close();
        return;
    }
    QPointer<FeedbackPanel> self(this);
    Shell::confirm(window, "Discard this feedback?", {}, "Discard", "Keep Writing", [self](bool discard) {
        if (!self)
            return;
        if (discard) {
            say("Feedback cancelled. Nothing was sent.");
            self->close();
        } else {
            self->backToWriting();
            say("Still writing. " + sendKeys() + " sends.");
        }
    });
}

void FeedbackPanel::sendPressed() {
    if (sending_) {
        say("Still sending your feedback.");
        return;
    }
    const std::string message = trimmedText(text);
    if (message.empty()) {
        say("Nothing to send yet. Type your message first.");
        return;
    }
    const int index = kind->currentIndex();
    const std::string type(Feedback::types[index >= 0 && index < static_cast<int>(Feedback::types.size())
                                               ? static_cast<std::size_t>(index)
                                               : 0]
                               .first);
    const std::string readBack = Feedback::readBack(Feedback::build(type, message));
    QPointer<FeedbackPanel> self(this);
    Shell::confirm(window, "Send this feedback?", readBack, "Send", "Don't Send",
                   [self, type, message](bool send) {
                       if (!self)
                           return;
                       if (!send) {
                           self->backToWriting();
                           say("Not sent. You can keep writing.");
                           return;
                       }
                       self->sending_ = true;
                       say("Sending your feedback.");
                       // From here the record waits in the queue: a draft as well would be sent twice.
                       if (self->draftWritable_)
                           FeedbackDraft::clear();
                       Feedback::submit(type, message, [self](Feedback::Submitted outcome) {
                           if (self)
                               self->finished(outcome.sent, outcome.queued, outcome.stored, outcome.problem);
                       });
                   });
}

void FeedbackPanel::backToWriting() {
    if (!window)
        return;
    focusHeard_ = text;
    window->activateWindow();
    text->setFocus(Qt::OtherFocusReason);
}

void FeedbackPanel::finished(int sent, int queued, bool stored, const std::optional<std::string>& problem) {
    sending_ = false;
    Audio::shared().play("menu_select");
    const std::string first = problem ? *problem + " " : std::string();
    if (!stored && sent < 1) {
        // Nothing is lost: the message stays in the panel for another try, and in its draft.
        keepDraft();
        backToWriting();
        say(first +
            "Your feedback could not be sent, and it could not be saved on this computer either. Your "
            "message is still here, so you can try again.");
        return;
    }
    if (queued > 0 || sent < 1)
        say(first +
            "Your feedback is saved on this computer and will be sent automatically the next time you are "
            "online. " +
            std::to_string(queued) + " waiting.");
    else
        say(first + "Thank you. Your feedback has been sent.");
    close();
}

void FeedbackPanel::close() {
    // Sent, queued or put away on purpose: nothing to bring back.
    closing_ = true;
    if (draftWritable_)
        FeedbackDraft::clear();
    if (window)
        window->hide();
    // The keys go back to the main window, also where no window manager hands them over.
    if (MainWindow* main = App::shared().window; main && main->isVisible()) {
        main->raise();
        main->activateWindow();
    }
    // Released on the next turn: this may be running inside one of the panel's own calls.
    if (openPanel().get() == this)
        openPanel().release()->deleteLater();
}
