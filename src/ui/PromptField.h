#pragma once

#include <QLineEdit>
#include <functional>

// A one-line text field that hands Escape to its owner instead of passing it on.
class PromptField : public QLineEdit {
    Q_OBJECT
public:
    explicit PromptField(QWidget* parent = nullptr);

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
