#pragma once

#include "ui/Screen.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

class PromptField;
class QLineEdit;
class ThemedLabel;

// The optional parts of a prompt, written with designated initialisers:
//   {.refusal = "Letters only.", .allowed = isLetter}
struct TextPromptOptions {
    std::string initial = {};
    std::string emptyMessage = "Please type something.";
    std::optional<std::string> refusal = {};
    std::function<bool(const std::string& character)> allowed = {}; // none accepts every character
    std::function<void()> onCancel = {};
};

// Asks for one line of text (a name, a word, a title) from a user who may not
// see the field: every typed or deleted character is echoed, characters the
// prompt does not take are removed at once with a spoken reason, and an empty
// answer is refused with a spoken sentence.
class TextPromptScreen : public Screen {
public:
    using Filter = std::function<bool(const std::string& character)>;

    using Options = TextPromptOptions;

    TextPromptScreen(std::string title, std::string prompt, std::string fieldLabel,
                     std::function<void(const std::string&)> onSubmit, Options options = {});
    ~TextPromptScreen() override;

    const std::string prompt;
    const std::string fieldLabel;
    const Filter allowed;
    const std::optional<std::string> refusal;
    std::function<void(const std::string&)> onSubmit;
    std::function<void()> onCancel;
    std::string emptyMessage;
    std::string initialText;
    QPointer<PromptField> field;
    std::string previous; // the text after the last edit

    void submit();
    void cancelPressed() { cancel(); }
    // Every edit the user makes in the field.
    void textDidChange();
    // Takes out what the filter refuses (saying the refusal), then echoes the
    // character typed or rubbed out; the field's text after the edit.
    static std::string filterTyped(QLineEdit& field, const std::string& previous, const Filter& allowed,
                                   const std::optional<std::string>& refusal);

    QWidget* firstResponder() override;
    void cancel() override;
    void applyTheme() override;

protected:
    QWidget* makeView() override;

private:
    void restyle();

    QPointer<ThemedLabel> label_;
};
