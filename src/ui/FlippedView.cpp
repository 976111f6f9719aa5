/*
 * Holds one body widget at a time in a column without margins, swapping it on request and leaving
 * the old one, now without a parent, to its owner.
 */
#include "ui/FlippedView.h"

#include <QVBoxLayout>

FlippedView::FlippedView(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void FlippedView::setBody(QWidget* body) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Bodies belong to their screens: take the old one out without deleting it.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
        }
        // takeAt passes ownership of the layout item to the caller; deleting it leaves the widget
        // intact.
        delete item;
    }
    body_ = body;
    if (!body)
        return;
    const bool grows = body->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    column->addWidget(body, grows ? 1 : 0);
    if (!grows)
        column->addStretch(1);
    body->show();
}
