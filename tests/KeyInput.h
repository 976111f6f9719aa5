#pragma once

#include "platform/SpeechRecorder.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// Keys pressed the way the tests' desktop delivers them: with Qt's
// accessibility bridge on (tests/scripts/gui-desktop), a key press goes to the
// listening screen reader first and comes back a moment later, so each of
// these waits until the widget has had the whole click, its modifiers
// included. Without the bridge the click arrives at once and nothing waits.
// Use these instead of QTest::keyClick and QTest::keyClicks in GUI tests.
namespace keys {

namespace detail {

// Counts the keys let go at one widget, after the bridge has handed them back.
class Releases : public QObject {
public:
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease)
            ++seen;
        return false;
    }
};

inline int modifierCount(Qt::KeyboardModifiers mods) {
    int n = 0;
    for (auto m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        if (mods & m)
            ++n;
    return n;
}

template <typename Send>
void deliver(QWidget* widget, int releases, Send send) {
    Releases watch;
    QPointer<QWidget> target(widget);
    widget->installEventFilter(&watch);
    send();
    // A widget that goes away on the key (a closed dialog) gets no more.
    if (!QTest::qWaitFor([&] { return !target || watch.seen >= releases; }, 5000))
        ADD_FAILURE() << "a key never came back from the accessibility bridge";
    if (target)
        target->removeEventFilter(&watch);
}

} // namespace detail

inline void click(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    detail::deliver(widget, 1 + detail::modifierCount(mods), [&] { QTest::keyClick(widget, key, mods); });
}

inline void click(QWidget* widget, char key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    detail::deliver(widget, 1 + detail::modifierCount(mods), [&] { QTest::keyClick(widget, key, mods); });
}

// A key with the text it types (Return with "\r", a letter with its character).
inline void click(QWidget* widget, Qt::Key key, const QString& text,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    detail::deliver(widget, 1 + detail::modifierCount(mods),
                    [&] { QTest::sendKeyEvent(QTest::Click, widget, key, text, mods); });
}

// Types the text one key at a time, as QTest::keyClicks does.
inline void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const char latin = c.toLatin1();
        detail::deliver(widget, 1, [&] { QTest::keyClick(widget, latin); });
    }
}

// Tabs on from the focused place (Shift+Tab where `backwards`) through `places`,
// and checks that the own voice says each place it comes to.
inline void expectTabSays(platform::SpeechRecorder& recorder,
                          const std::vector<std::pair<bool, std::string>>& places) {
    recorder.clear();
    for (const auto& [backwards, place] : places) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        click(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_FALSE(recorder.entries().empty()) << "nothing said for " << place;
        EXPECT_EQ(recorder.entries().back().text, place);
    }
}

} // namespace keys
