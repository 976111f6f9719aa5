#pragma once

#include <QStyledItemDelegate>

class QListView;
struct Palette;

// How a list row is drawn: its label wrapped in the body font, inset 12 at the
// sides and 4 above and below (18 above a row with a gap), rows 4 apart; a
// selected row is drawn by ThemedRowView in the scheme's highlight with its
// label in the background colour. Tables read the row's gap from GapRole.
class ListCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Roles { GapRole = Qt::UserRole + 1 };

    static constexpr int sideInset = 12;
    static constexpr int topInset = 4;
    static constexpr int gapInset = 18;
    static constexpr int bottomInset = 4;
    static constexpr int rowSpacing = 4;

    explicit ListCell(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height a row needs at a width, spacing included.
    static int rowHeight(const QString& text, bool gap, int width);

    // Gives a list view the program's rows: drawn by this delegate, one row
    // selected at a time, wrapped and never elided, scrolled by the pixel, no
    // frame and no background of its own (the window's shows through).
    static void dress(QListView* view);
    // What a row of such a list allows: selecting, nothing nested.
    static Qt::ItemFlags rowFlags(const QModelIndex& index);
};

// The selection of a list row: the highlight colour with rounded corners,
// outlined solid while the list has focus and dashed when it has not.
namespace ThemedRowView {
void drawSelection(QPainter& painter, const QRect& row, const Palette& palette, bool focused);
}
