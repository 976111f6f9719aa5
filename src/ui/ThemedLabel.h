#pragma once

#include <QLabel>
#include <QPixmap>

// The text label every screen uses: wrapping, plain text, styled by its role
// from the current theme. Its text is drawn once into an image and copied from
// there: the drifting letters behind it repaint small parts of it many times a
// second, and laying the text out again for each would cost more than the letters.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    enum class Role { title, body, bold, dim, footer, puzzle, error, accent };

    explicit ThemedLabel(Role role = Role::body, const QString& text = {}, QWidget* parent = nullptr);

    Role role() const { return role_; }
    // Restyles at once.
    void setRole(Role role);
    void restyle();

    // The font and colour a role takes from the current theme.
    static QFont fontFor(Role role);
    static QColor colorFor(Role role);

    // How often the text was drawn anew (not copied from its image).
    int redraws() const { return redraws_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the text as it is now onto a clear image of the label's size.
    virtual void paintLabel(QPainter& painter);

private:
    Role role_;
    // The image and what it was drawn from.
    struct Drawn {
        QPixmap image;
        QString text;
        QFont font;
        QRgb color = 0;
        QSize size;
        qreal ratio = 0;
        int alignment = 0;
        bool enabled = true;
        bool operator==(const Drawn& other) const {
            return text == other.text && font == other.font && color == other.color && size == other.size &&
                   ratio == other.ratio && alignment == other.alignment && enabled == other.enabled;
        }
    };
    Drawn drawn_;
    int redraws_ = 0;
};
