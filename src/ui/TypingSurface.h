#pragma once

#include "ui/KeyPress.h"

#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

// The answer field of games and typing lessons: plain text in the bold body
// font, where the owning screen decides about every key before the field sees
// it. It never takes Return, Enter or Tab, refuses pasted and dropped text
// unless allowed, and keeps at most maxLength user-perceived characters.
class TypingSurface : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr const char* pasteRefusal = "Pasting is not used here. Type the letters instead.";

    explicit TypingSurface(const QString& label, QWidget* parent = nullptr);

    std::function<KeyVerdict(const KeyPress&)> onKey;
    std::function<void(const std::string&)> onTextChanged;
    std::function<void(const platform::KeyEvent&)> onFlags;
    std::function<void()> onCancel;
    std::int64_t maxLength = std::numeric_limits<std::int64_t>::max();
    bool allowsPaste = false;

    std::string text() const;
    // Replaces the whole text with the caret at the end, and tells assistive
    // technology about a change it did not see typed.
    void setText(const std::string& text);
    // Puts text in place of the selection, as typing would.
    void insertText(const std::string& text);
    // Backspace as the answer fields take it: with the delete sound, and the
    // character it removes said (a selection of several is not). Ignore when
    // nothing would go, else insert, so the field itself deletes.
    KeyVerdict backspace();

    void restyle();
    // The border follows the focus; none asks the window.
    void updateBorder(std::optional<bool> focused = std::nullopt);
    int borderWidth() const { return borderWidth_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void textDidChange();
    void keepInView();
    void refusePaste();

    bool settingText_ = false;
    int borderWidth_ = 2;
};
