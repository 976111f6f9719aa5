#pragma once

#include <QLabel>

// The text label every screen uses: wrapping, plain text, styled by its role
// from the current theme.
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

private:
    Role role_;
};
