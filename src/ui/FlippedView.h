#pragma once

#include <QWidget>

// The document of the body's scroll view. Its content sits at the top; a body
// that does not ask to grow keeps its own height and the rest stays empty.
class FlippedView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedView(QWidget* parent = nullptr);

    // Replaces whatever the document held by the body (none: an empty view).
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

private:
    QWidget* body_ = nullptr;
};
