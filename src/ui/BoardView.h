#pragma once

#include <QWidget>
#include <optional>
#include <string>

class QProgressBar;
class QVBoxLayout;
class ThemedLabel;
class TypingSurface;

// The one layout of every game and typing exercise: heading, puzzle, info,
// extra and error lines, the input's label, the answer field and a progress
// bar. A line with nothing to say is hidden.
class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(const QString& surfaceLabel, QWidget* parent = nullptr);

    ThemedLabel* heading = nullptr;
    ThemedLabel* puzzle = nullptr;
    ThemedLabel* info = nullptr;
    ThemedLabel* extra = nullptr;
    ThemedLabel* error = nullptr;
    ThemedLabel* inputLabel = nullptr;
    TypingSurface* surface = nullptr;
    QProgressBar* progress = nullptr;

    // Shows the text on the label; none or empty hides it.
    void setLine(ThemedLabel* label, const std::optional<std::string>& text);
    void setProgress(double value, double total);
    // The progress as a screen reader says it, "3 of 10".
    QString progressText() const;
    void restyle();

    // The answer box's height at the current text size.
    static int surfaceHeight();

private:
    QString progressText_;
};
