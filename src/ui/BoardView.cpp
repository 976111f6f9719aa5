/*
 * Builds the column of labels, answer field and progress bar that a game fills in, and keeps it
 * current. The constructor creates each widget once and hides the error line, the extra line and
 * the bar; afterwards setLine shows or hides a label by whether it has text, while setProgress
 * turns a value and a total into both a bar position and the matching words. restyle puts the
 * current theme on the same widgets.
 */
#include "ui/BoardView.h"

#include "ui/Accessibility.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Progress is drawn in this many steps, so that fractional totals still show.
constexpr int progressSteps = 10000;

QString wholeNumber(double v) {
    // NaN and infinity have no integer to convert to, so they read as 0; 2.7 is cut to "2", not
    // rounded up.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(v)));
}
} // namespace

BoardView::BoardView(const QString& surfaceLabel, QWidget* parent)
    : QWidget(parent) {
    using Role = ThemedLabel::Role;
    heading = new ThemedLabel(Role::bold);
    puzzle = new ThemedLabel(Role::puzzle);
    info = new ThemedLabel(Role::body);
    extra = new ThemedLabel(Role::dim);
    error = new ThemedLabel(Role::error);
    inputLabel = new ThemedLabel(Role::dim, surfaceLabel + QLatin1Char(':'));
    surface = new TypingSurface(surfaceLabel);
    progress = new QProgressBar;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop);

    progress->setRange(0, progressSteps);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setAccessibleName(QStringLiteral("Progress"));

    surface->setFixedHeight(surfaceHeight());

    for (QWidget* w :
         std::initializer_list<QWidget*>{heading, puzzle, info, extra, error, inputLabel, surface, progress})
        column->addWidget(w);

    error->hide();
    extra->hide();
    progress->hide();
    setProgress(0, 0);
    // setProgress shows the bar as a side effect, so the bar has to be hidden again after it has
    // received its starting text.
    progress->hide();
}

int BoardView::surfaceHeight() {
    // A body size of 16 gives 35.2 and so 36 pixels; the tiny subtraction stops a rounding error
    // just above a whole number from adding a pixel.
    return static_cast<int>(std::ceil(Theme::size().body * 2.2 - 1e-9));
}

void BoardView::setLine(ThemedLabel* label, const std::optional<std::string>& text) {
    if (!label)
        return;
    const QString value = text ? QString::fromStdString(*text) : QString();
    label->setText(value);
    label->setVisible(!value.isEmpty());
}

void BoardView::setProgress(double value, double total) {
    progress->show();
    // The lower limit keeps the division defined for a zero or negative total. With 3 of 10 the
    // fraction is 0.3 and the bar stands at 3000.
    const double maximum = total <= 0.0001 || !std::isfinite(total) ? 0.0001 : total;
    double fraction = std::isfinite(value) ? value / maximum : 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    progress->setValue(static_cast<int>(std::lround(fraction * progressSteps)));
    progressText_ = wholeNumber(value) + QStringLiteral(" of ") + wholeNumber(total);
    progress->setFormat(progressText_);
    progress->setAccessibleDescription(progressText_);
    Accessibility::setProgressText(progress, progressText_);
}

QString BoardView::progressText() const {
    return progressText_;
}

void BoardView::restyle() {
    for (ThemedLabel* label : {heading, puzzle, info, extra, error, inputLabel})
        label->restyle();
    surface->restyle();
    const Palette p = Theme::current();
    QPalette pal = progress->palette();
    pal.setColor(QPalette::Highlight, p.highlight);
    pal.setColor(QPalette::Base, p.input);
    pal.setColor(QPalette::Window, p.input);
    pal.setColor(QPalette::Text, p.text);
    progress->setPalette(pal);
}
