/*
 * Runs a one-line text prompt: the field's signals come in through weak callbacks, edits pass
 * through filterTyped(), and Return or OK hands the trimmed text to onSubmit. The field exists
 * from construction, while the widgets around it are made with the body. previous holds the
 * accepted text after the last edit and must stay in step with the field, because typing and
 * deleting are told apart by comparing the two.
 */
#include "ui/TextPromptScreen.h"

#include "data/Unicode.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/Graphemes.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TextPromptScreen::TextPromptScreen(std::string title, std::string prompt, std::string fieldLabel,
                                   std::function<void(const std::string&)> onSubmit, Options options)
    : Screen(std::move(title))
    , prompt(std::move(prompt))
    , fieldLabel(std::move(fieldLabel))
    , allowed(options.allowed ? std::move(options.allowed) : Filter([](const std::string&) { return true; }))
    , refusal(std::move(options.refusal))
    , onSubmit(std::move(onSubmit))
    , onCancel(std::move(options.onCancel))
    , emptyMessage(std::move(options.emptyMessage))
    , initialText(std::move(options.initial))
    , field(new PromptField) {
    // The parameter was moved from above, so the text has to come from the member.
    detail = this->prompt;
    music = MusicChoice::keep();
    footer = "Return: confirm   Escape: cancel";
}

TextPromptScreen::~TextPromptScreen() {
    // Until the view is made the field belongs to no widget.
    if (field && !field->parent())
        delete field.data();
}

QWidget* TextPromptScreen::makeView() {
    auto* view = new QWidget;
    label_ = new ThemedLabel(ThemedLabel::Role::bold, QString::fromStdString(fieldLabel));

    field->setText(QString::fromStdString(initialText));
    // Sets the starting point for the first comparison: with "Ann" filled in, typing one more
    // letter counts as 3 to 4, not 0 to 4.
    previous = initialText;
    // A label such as "Name:" is given to assistive technology as "Name".
    field->setAccessibleName(QString::fromStdString(fieldLabel).remove(QLatin1Char(':')));
    field->setMinimumWidth(360);
    label_->setBuddy(field);
    auto weak = weakly<TextPromptScreen>([](TextPromptScreen& s) { s.submit(); });
    QObject::connect(field, &QLineEdit::returnPressed, field, weak);
    QObject::connect(field, &QLineEdit::textEdited, field,
                     weakly<TextPromptScreen>([](TextPromptScreen& s) { s.textDidChange(); }));
    field->onCancel = weakly<TextPromptScreen>([](TextPromptScreen& s) { s.cancel(); });

    auto* ok = new ClosureButton("OK", weakly<TextPromptScreen>([](TextPromptScreen& s) { s.submit(); }));
    // Return belongs to the field.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    auto* cancelButton =
        new ClosureButton("Cancel", weakly<TextPromptScreen>([](TextPromptScreen& s) { s.cancelPressed(); }));
    cancelButton->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(ok);
    row->addWidget(cancelButton);
    row->addStretch(1);

    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(label_);
    column->addWidget(field);
    column->addLayout(row);
    column->addStretch(1);
    // Must follow the layout: adding the field gave it the parent through which restyle() finds
    // the buttons.
    restyle();
    return view;
}

void TextPromptScreen::restyle() {
    if (label_)
        label_->restyle();
    if (!field)
        return;
    const Palette p = Theme::current();
    field->setFont(Theme::bodyFont());
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, p.input);
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::Highlight, p.highlight);
    pal.setColor(QPalette::HighlightedText, p.bg);
    field->setPalette(pal);
    if (QWidget* view = field->parentWidget())
        for (auto* button : view->findChildren<ClosureButton*>())
            button->restyle();
}

void TextPromptScreen::applyTheme() {
    restyle();
}

QWidget* TextPromptScreen::firstResponder() {
    return field;
}

// Text of nothing but whitespace counts as empty and is answered with emptyMessage. Submitting
// does not close the screen; that is left to onSubmit.
void TextPromptScreen::submit() {
    if (!field)
        return;
    const std::string text = Unicode::trimWhitespace(field->text().toStdString());
    if (text.empty()) {
        Speaker::shared().answer(emptyMessage, true);
        return;
    }
    // Run from a copy, so the callback may replace onSubmit or release this screen while it is
    // running.
    auto submitted = onSubmit;
    if (submitted)
        submitted(text);
}

void TextPromptScreen::cancel() {
    Audio::shared().play("menu_back");
    // A given onCancel takes the place of the pop, so it must remove the screen itself if the
    // screen is to go.
    if (onCancel) {
        auto then = onCancel;
        then();
        return;
    }
    if (window)
        window->pop();
}

void TextPromptScreen::textDidChange() {
    if (field)
        previous = filterTyped(*field, previous, allowed, refusal);
}

// Rebuilds the text from the characters the filter accepts, writes it back only if something was
// refused, then compares character counts with the previous text to choose a sound. The caller
// must store the result as the next previous.
std::string TextPromptScreen::filterTyped(QLineEdit& field, const std::string& previous,
                                          const Filter& allowed, const std::optional<std::string>& refusal) {
    const std::string current = field.text().toStdString();
    std::string filtered;
    std::vector<std::string> kept;
    // Split into whole graphemes, so the filter judges an accented letter made of several code
    // points as one character.
    for (auto& character : Graphemes::split(current))
        if (allowed(character)) {
            filtered += character;
            kept.push_back(std::move(character));
        }
    if (filtered != current) {
        // Keep the caret where the refused characters were.
        const int caret = field.cursorPosition();
        const int removed = static_cast<int>(QString::fromStdString(current).size() -
                                             QString::fromStdString(filtered).size());
        // setText() does not emit textEdited, so this does not call back into textDidChange().
        field.setText(QString::fromStdString(filtered));
        field.setCursorPosition(std::max(0, caret - removed));
        if (refusal)
            Speaker::shared().answer(*refusal, true);
    }
    const auto before = Graphemes::split(previous);
    // Signed counts, so that beforeCount - 1 is -1 for an empty previous text instead of wrapping
    // round.
    const auto nowCount = static_cast<std::ptrdiff_t>(kept.size());
    const auto beforeCount = static_cast<std::ptrdiff_t>(before.size());
    Speaker& speaker = Speaker::shared();
    // Only a difference of exactly one makes a sound: "ab" to "abc" is typing, "ab" to "a" is
    // deleting. Pasting three characters is silent, and so is a refused key, which leaves the
    // counts equal apart from the spoken refusal.
    if (nowCount == beforeCount + 1) {
        Audio::shared().play("letter_type");
        if (!speaker.isVoiceOver())
            speaker.echo(kept.back());
    } else if (nowCount == beforeCount - 1) {
        Audio::shared().play("letter_delete");
        if (!speaker.isVoiceOver())
            speaker.echo(before.back());
    }
    return filtered;
}
