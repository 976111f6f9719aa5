// The live layout read from a real X server (a private Xvfb) on an XCB connection.
#include "PrivateXvfb.h"
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "platform/desktop/XkbKeyboard.h"
#include "typing/KeyGuidance.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

using platform::desktop::XkbLiveKeyboard;
namespace K = platform::KeyCode;

TEST(XkbServerTest, ReadsTheServersKeymapGroupAndCapsLock) {
    PrivateXvfb x;
    if (!x.running())
        GTEST_SKIP() << "Xvfb did not start";
    WordData::shared().loadSmall();
    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    {
        XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, connection, {});
        const auto layout = keyboard.read();
        ASSERT_NE(layout, nullptr);
        // Xvfb starts with the evdev rules, a pc105 model and the US layout: a US keyboard all the same,
        // with less than beside the comma and backslash above Return.
        EXPECT_EQ(layout->sourceID(), "xkb:us");
        EXPECT_FALSE(layout->isISO());
        const KeyGuidance guidance = KeyGuidance::from(*layout);
        EXPECT_EQ(guidance.places.at("@"), (KeyGuidance::Place{K::two, true, false}));
        EXPECT_EQ(guidance.how("@"), "Shift plus 2");
        EXPECT_EQ(guidance.how("<"), "Shift plus comma");
        EXPECT_EQ(guidance.how("\\"), "backslash");
        EXPECT_EQ(keyboard.capsLockOn(), false);

        // Caps Lock locked on the server, as pressing it would.
        xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_LOCK, 0,
                                 0, 0, 0, 0);
        xcb_flush(connection);
        EXPECT_EQ(keyboard.capsLockOn(), true);
        xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0, 0);
        xcb_flush(connection);
        EXPECT_EQ(keyboard.capsLockOn(), false);
    }
    xcb_disconnect(connection);
}

} // namespace
