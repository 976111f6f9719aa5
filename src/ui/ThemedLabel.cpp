/*
 * Draws a plain-text label whose role alone decides its font and colour. Changing the role or
 * calling restyle() writes both into the widget's own font and palette. Each paint reads them back
 * with the text, size, pixel ratio, alignment and enabled state, and compares that set with the
 * one behind the stored image. A match only copies the image to the region asked for; a difference
 * draws it anew through paintLabel(). Painting works from the widget's font and palette, so a
 * theme change shows only after restyle().
 */
#include "ui/ThemedLabel.h"

#include "ui/RegionPaint.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <utility>

ThemedLabel::ThemedLabel(Role role, const QString& text, QWidget* parent)
    : QLabel(parent)
    , role_(role) {
    // Texts come from word lists, user names and journal titles: never markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Squeezed by a small window at a large text size, a label loses its last
    // lines, never its first.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(text);
    restyle();
}

void ThemedLabel::setRole(Role role) {
    role_ = role;
    restyle();
}

QFont ThemedLabel::fontFor(Role role) {
    const TextSizes s = Theme::size();
    switch (role) {
    case Role::title:
        return Theme::titleFont();
    case Role::body:
        return Theme::bodyFont();
    case Role::bold:
        return Theme::boldBodyFont();
    case Role::dim:
        return Theme::bodyFont();
    case Role::footer:
        return Theme::systemFont(s.footer);
    case Role::puzzle:
        return Theme::systemFont(s.header, true);
    case Role::error:
    case Role::accent:
        return Theme::boldBodyFont();
    }
    return Theme::bodyFont();
}

QColor ThemedLabel::colorFor(Role role) {
    const Palette p = Theme::current();
    switch (role) {
    case Role::title:
        return p.title;
    case Role::body:
    case Role::bold:
        return p.text;
    case Role::dim:
    case Role::footer:
        return p.dim;
    case Role::puzzle:
    case Role::accent:
        return p.accent;
    case Role::error:
        return p.error;
    }
    return p.text;
}

void ThemedLabel::restyle() {
    setFont(fontFor(role_));
    QPalette pal = palette();
    // Qt derives the foreground role from the background role: WindowText by default, but Text
    // over a Base background. Both carry the colour, so the text comes out the same either way.
    pal.setColor(QPalette::WindowText, colorFor(role_));
    pal.setColor(QPalette::Text, colorFor(role_));
    setPalette(pal);
    setAutoFillBackground(false);
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
    Drawn now;
    now.text = text();
    now.font = font();
    now.color = palette().color(foregroundRole()).rgba();
    now.size = size();
    now.ratio = devicePixelRatioF();
    now.alignment = static_cast<int>(alignment());
    now.enabled = isEnabled();
    if (now.size.isEmpty())
        return;
    // The comparison leaves the image out, so a null image is tested on its own: it forces the
    // first drawing.
    if (drawn_.image.isNull() || !(drawn_ == now)) {
        now.image = drawnImage(now.size, now.ratio, [this, &now](QPainter& onImage) {
            onImage.setFont(now.font);
            paintLabel(onImage);
        });
        drawn_ = std::move(now);
        ++redraws_;
    }
    QPainter painter(this);
    copyDrawn(painter, drawn_.image, event->region());
}

void ThemedLabel::paintLabel(QPainter& painter) {
    // As the label itself draws plain text: inside its margin, aligned, wrapped.
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    // An indent of zero or less adds nothing. With top-left alignment, a margin of 2 and an indent
    // of 4 move the left and top edges in by 6 and the other two by 2.
    if (indent() > 0)
        area.adjust(alignment() & Qt::AlignLeft ? indent() : 0, alignment() & Qt::AlignTop ? indent() : 0,
                    alignment() & Qt::AlignRight ? -indent() : 0,
                    alignment() & Qt::AlignBottom ? -indent() : 0);
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                      (wordWrap() ? static_cast<int>(Qt::TextWordWrap) : 0);
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(), foregroundRole());
}
