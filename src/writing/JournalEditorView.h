#pragma once

#include <QWidget>
#include <functional>

// The journal editor's body. It answers the Edit menu's find items (Find,
// Find Next, Find Previous, Use Selection for Find), which the menu bar sends
// to the focused text's nearest owner that has them.
class JournalEditorView : public QWidget {
    Q_OBJECT
public:
    enum FindAction { showFind = 1, next = 2, previous = 3, useSelection = 7 };

    explicit JournalEditorView(QWidget* parent = nullptr)
        : QWidget(parent) {}

    std::function<void(int tag)> onFind;

    Q_INVOKABLE void performFindPanelAction(int tag) {
        if (onFind)
            onFind(tag);
    }

    // Its wrapped labels would have the window's scroll area size the editor
    // by the text view's preferred height, pushing the status line out of
    // sight at large text; sized by its minimum, the text view gives way instead.
    bool hasHeightForWidth() const override { return false; }
};
