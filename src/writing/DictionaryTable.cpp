/*
 * Shows the dictionary's results as a list whose rows are fetched through callbacks, so the model
 * stores no text itself. The owner fills rows()->source, calls reload() when its rows change and
 * then picks a row with selectQuietly(). Activation leaves through onActivate, and onUserMove
 * brackets the keys and clicks that the view handles itself.
 */
#include "writing/DictionaryTable.h"

#include "ui/Accessibility.h"
#include "ui/ListCell.h"

#include <QKeyEvent>

int DictionaryRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !source.count)
        return 0;
    return std::max(0, source.count());
}

QVariant DictionaryRowsModel::data(const QModelIndex& index, int role) const {
    // Checked against the live count, as an index may outlast the row it named. A source that sets
    // count must set text too, which is called without a check.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(source.text(index.row()));
    case ListCell::GapRole:
        return source.gap && source.gap(index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (source.carriesWord && source.carriesWord(index.row()))
            return QStringLiteral("Press Return to look up this word.");
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags DictionaryRowsModel::flags(const QModelIndex& index) const {
    return ListCell::rowFlags(index);
}

void DictionaryRowsModel::reload() {
    // An empty reset is enough to make the view read again; it also drops the current row.
    beginResetModel();
    endResetModel();
}

DictionaryTable::DictionaryTable(QWidget* parent)
    : QListView(parent)
    , rows_(new DictionaryRowsModel(this)) {
    setModel(rows_);
    ListCell::dress(this);
    setAccessibleName(QStringLiteral("Results"));
    Accessibility::pressableRows(this);
    // The accessibility press on a row activates it as Return does.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (onActivate)
            onActivate(index.row());
    });
}

int DictionaryTable::selectedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DictionaryTable::selectQuietly(int row) {
    if (row < 0 || row >= rows_->rowCount())
        return;
    const QModelIndex index = rows_->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void DictionaryTable::keyPressEvent(QKeyEvent* event) {
    const auto commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && !(event->modifiers() & commandKeys)) {
        // The base class is skipped, as it could emit activated for the same key and call
        // onActivate twice.
        event->accept();
        // The row is -1 when none is current.
        if (onActivate)
            onActivate(selectedRow());
        return;
    }
    // Raised around the base call, so a selection change made inside it is seen as the user's.
    if (onUserMove)
        onUserMove(true);
    QListView::keyPressEvent(event);
    if (onUserMove)
        onUserMove(false);
}

void DictionaryTable::mousePressEvent(QMouseEvent* event) {
    if (onUserMove)
        onUserMove(true);
    QListView::mousePressEvent(event);
    if (onUserMove)
        onUserMove(false);
}

void DictionaryTable::reset() {
    QListView::reset();
    Accessibility::rowsReset(this);
}
