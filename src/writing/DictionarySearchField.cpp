/*
 * A line edit that passes a plain Escape to its owner and keeps its height in step with its font.
 * sizeHint() works out the height and minimumSizeHint() reuses it, so a layout that respects
 * minimum sizes cannot squeeze the text.
 */
#include "writing/DictionarySearchField.h"

#include "ui/Theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <cmath>

DictionarySearchField::DictionarySearchField(QWidget* parent)
    : QLineEdit(parent) {}

const QString& DictionarySearchField::searchFieldDescription() {
    static const QString text = QStringLiteral("Search field");
    return text;
}

void DictionarySearchField::markAsSearchField() {
    setAccessibleDescription(searchFieldDescription());
}

bool DictionarySearchField::isMarkedAsSearchField() const {
    return accessibleDescription() == searchFieldDescription();
}

QSize DictionarySearchField::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    const QFontMetricsF metrics(font());
    // The sample has a tall capital and deep descenders. If its box is 20.3 high, this gives 21 +
    // 8 = 29.
    const int needed = static_cast<int>(std::ceil(metrics.boundingRect(QStringLiteral("Mgjy")).height())) + 8;
    size.setHeight(
        std::max(size.height(), std::max(needed, static_cast<int>(std::ceil(metrics.height())) + 8)));
    return size;
}

QSize DictionarySearchField::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    size.setHeight(std::max(size.height(), sizeHint().height()));
    return size;
}

void DictionarySearchField::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier stays with the line edit.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (onCancel)
            onCancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
