#include "platform/Uptime.h"
#include "platform/desktop/QtKeyEvents.h"

#include <QKeyEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace {

double stampOf(double stampSeconds) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    event.setTimestamp(static_cast<quint64>(std::llround(stampSeconds * 1000)));
    return QtKeyEvents::from(event).timestamp;
}

} // namespace

// Games drop keys stamped before their prompt, so a key's stamp must be on the
// game clock: the X server's own stamp when it is, the arrival time otherwise.
TEST(QtKeyStamps, AStampFarFromTheGameClockBecomesTheArrivalTime) {
    const double now = platform::uptime();
    EXPECT_NEAR(stampOf(now - 1.0), now - 1.0, 0.01);
    for (double off : {-5.0, -60.0, 1.0}) {
        const double before = platform::uptime();
        const double stamp = stampOf(now + off);
        EXPECT_GE(stamp, before) << off;
        EXPECT_LE(stamp, platform::uptime()) << off;
    }
    EXPECT_GE(stampOf(0), now);
}
