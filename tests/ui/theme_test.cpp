/*
 * Checks how the look of the program is decided and drawn. The first tests put user settings and
 * desktop options into the fixture and read the resulting scheme, motion, fonts and contrast from
 * Theme; others cover a label that changes its role and the mapping of desktop portal values. The
 * rest exercise the drifting letters of the background view, calling step() with chosen times so
 * that positions and repainted areas can be predicted. Where a test moves the letters on a visible
 * view, it stops the view's own timer first.
 */
#include "UiTestSupport.h"
#include "platform/desktop/PortalAppearance.h"
#include "ui/BackgroundView.h"
#include "ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

using platform::AppearanceState;

class ThemeTest : public UiTest {
protected:
    // A scheme's name and whether the user picked it are separate settings. The same name can be a
    // firm choice or just a default that the desktop may override.
    void scheme(std::string key, bool chosen) {
        settings.colorScheme = std::move(key);
        settings.schemeChosen = chosen;
    }
};

TEST_F(ThemeTest, TheSchemeInForceFollowsTheUserThenTheDesktop) {
    struct Case {
        const char* what;
        const char* colorScheme;
        bool chosen;
        AppearanceState desktop;
        const char* expected;
    };
    const AppearanceState contrast{.increaseContrast = true};
    const AppearanceState dark{.dark = true};
    // A chosen scheme wins over the desktop, except "system", which hands the decision back to it.
    // The first two rows differ only in the chosen flag: the same "dark" gives way to a request
    // for more contrast in one and stays in the other. Under "system", contrast outranks dark.
    const std::vector<Case> cases = {
        {"nothing chosen, more contrast asked", "dark", false, contrast, "high-contrast"},
        {"a chosen scheme stays", "dark", true, contrast, "dark"},
        {"system follows dark", "system", true, dark, "dark"},
        {"system follows light", "system", true, {}, "light"},
        {"system follows contrast first",
         "system",
         true,
         {.dark = true, .increaseContrast = true},
         "high-contrast"},
        {"nothing chosen, nothing asked", "default", false, {}, "default"},
        {"an unknown scheme is kept as a name", "sepia", true, {}, "sepia"},
    };
    for (const auto& c : cases) {
        scheme(c.colorScheme, c.chosen);
        appearance->set(c.desktop);
        EXPECT_EQ(Theme::schemeKey(), c.expected) << c.what;
    }
    // The unknown name keeps the default colours.
    scheme("sepia", true);
    appearance->set({});
    // The palette carries the unknown name but uses the default background, so a settings file
    // with a scheme that does not exist still gives usable colours.
    const Palette p = Theme::current();
    EXPECT_EQ(p.name, "sepia");
    EXPECT_EQ(p.bg, Theme::palette("default").bg);
    EXPECT_FALSE(Theme::isHighContrast());
}

TEST_F(ThemeTest, MovingDecorationFollowsContrastTheUsersChoiceThenTheDesktop) {
    struct Case {
        const char* what;
        bool chosenScheme;
        bool animations;
        bool animationsChosen;
        AppearanceState desktop;
        bool expected;
    };
    // The order of precedence runs from top to bottom. High contrast stops motion even against the
    // user's explicit choice, an explicit choice beats reduced motion, and reduced motion or
    // transparency beats a setting that was not chosen. Only after these does the plain setting
    // decide.
    const std::vector<Case> cases = {
        {"high contrast never moves", false, true, true, {.increaseContrast = true}, false},
        {"a choice beats reduced motion", true, true, true, {.reduceMotion = true}, true},
        {"reduced motion stops it", true, true, false, {.reduceMotion = true}, false},
        {"reduced transparency stops it", true, true, false, {.reduceTransparency = true}, false},
        {"the setting otherwise", true, false, false, {}, false},
        {"on by default", true, true, false, {}, true},
    };
    for (const auto& c : cases) {
        scheme("default", c.chosenScheme);
        settings.animations = c.animations;
        settings.animationsChosen = c.animationsChosen;
        appearance->set(c.desktop);
        EXPECT_EQ(Theme::animationsOn(), c.expected) << c.what;
    }
}

TEST_F(ThemeTest, TextSizesAndFonts) {
    const std::vector<std::tuple<std::string, TextSizes, int>> cases = {
        {"small", {48, 28, 20, 16}, 15}, {"medium", {64, 36, 26, 20}, 18},
        {"large", {80, 44, 32, 26}, 22}, {"extra-large", {96, 52, 40, 32}, 28},
        {"huge", {64, 36, 26, 20}, 18},
    };
    for (const auto& [size, sizes, panel] : cases) {
        settings.fontSize = size;
        EXPECT_EQ(Theme::size(), sizes) << size;
        EXPECT_EQ(Theme::panelFont().pixelSize(), panel) << size;
        EXPECT_EQ(Theme::bodyFont().pixelSize(), sizes.body) << size;
        EXPECT_TRUE(Theme::titleFont().bold()) << size;
        EXPECT_EQ(Theme::titleFont().pixelSize(), sizes.header) << size;
    }
}

TEST_F(ThemeTest, ContrastFollowsWcag) {
    // The WCAG ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. White on black
    // gives 1.05 / 0.05 = 21, swapping the two changes nothing, and equal colours give 1.
    EXPECT_DOUBLE_EQ(Theme::contrast({255, 255, 255}, {0, 0, 0}), 21.0);
    EXPECT_DOUBLE_EQ(Theme::contrast({0, 0, 0}, {255, 255, 255}), 21.0);
    EXPECT_DOUBLE_EQ(Theme::contrast({30, 30, 50}, {30, 30, 50}), 1.0);
    // The table's weakest pairs, as the self-test reports them.
    const std::vector<std::tuple<std::string, std::string, double>> worst = {
        {"default", "highlight", 5.49},
        {"dark", "dim", 4.76},
        {"light", "dim", 5.19},
        {"high-contrast", "error", 8.65}};
    for (const auto& [scheme, role, ratio] : worst) {
        const auto& colours = Theme::table().at(scheme);
        // The expected ratios are rounded to two decimals, so half of the last decimal is the
        // tolerance.
        EXPECT_NEAR(Theme::contrast(colours.at(role), colours.at("bg")), ratio, 0.005) << scheme;
    }
}

TEST_F(ThemeTest, ALabelRestylesWhenItsRoleChanges) {
    ThemedLabel label(ThemedLabel::Role::body, "Careful");
    EXPECT_FALSE(label.font().bold());
    label.setRole(ThemedLabel::Role::error);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::current().error);
    // With plain text, characters such as < in a message are shown as they are and not taken for
    // markup.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST_F(ThemeTest, PortalValuesMapOntoTheDesktopOptions) {
    PortalAppearance::Values v;
    EXPECT_EQ(v.state(), AppearanceState{});
    // apply() returns true for a setting it uses and false for one it ignores, as cursor-size
    // shows at the end. For color-scheme the portal defines 1 as a preference for dark and 2 as
    // one for light.
    EXPECT_TRUE(v.apply("org.freedesktop.appearance", "color-scheme", 1u));
    EXPECT_TRUE(v.state().dark);
    v.apply("org.freedesktop.appearance", "color-scheme", 2u);
    EXPECT_FALSE(v.state().dark);
    v.apply("org.freedesktop.appearance", "contrast", 1u);
    EXPECT_TRUE(v.state().increaseContrast);
    // The portal's contrast value is reset first, so the GNOME key alone has to switch the
    // contrast on.
    v.apply("org.freedesktop.appearance", "contrast", 0u);
    v.apply("org.gnome.desktop.a11y.interface", "high-contrast", true);
    EXPECT_TRUE(v.state().increaseContrast);
    // The meaning is reversed here: animations being disabled on the desktop becomes a request for
    // reduced motion.
    v.apply("org.gnome.desktop.interface", "enable-animations", false);
    EXPECT_TRUE(v.state().reduceMotion);
    EXPECT_FALSE(v.apply("org.gnome.desktop.interface", "cursor-size", 48));
}

// --- The drifting letters ------------------------------------------------------

TEST_F(ThemeTest, LettersStartOnceAndStopClean) {
    BackgroundView view;
    view.resize(400, 300);
    view.setAnimating(true);
    // The second call must not add letters or start over: there are 28 afterwards, not 56.
    view.setAnimating(true);
    EXPECT_EQ(view.letters.size(), 28u);
    EXPECT_TRUE(view.timerRunning());
    for (const auto& l : view.letters) {
        EXPECT_GE(l.size, 18);
        EXPECT_LE(l.size, 42);
        // Screen coordinates grow downwards, so a negative speed makes every letter rise.
        EXPECT_LT(l.vy, 0);
        EXPECT_EQ(l.ch.size(), 1u);
        EXPECT_TRUE(l.ch[0] >= 'A' && l.ch[0] <= 'Z');
    }
    view.setAnimating(false);
    EXPECT_TRUE(view.letters.empty());
    EXPECT_FALSE(view.timerRunning());
}

TEST_F(ThemeTest, ALetterReentersBelowOnlyOnceFullyAboveTheTop) {
    BackgroundView view;
    view.resize(400, 300);
    view.setAnimating(true);
    // Keeps a single letter. The reference below stays valid because the vector is not resized
    // again.
    view.letters.resize(1);
    auto& l = view.letters[0];
    l.y = -40;
    l.vy = -10;
    l.vx = 0;
    view.step(1.0); // reaches exactly -50: stays
    EXPECT_DOUBLE_EQ(l.y, -50);
    // Moves on by -10 * 0.5 to -55, which is past the limit of -50. The letter comes back 20 below
    // the lower edge, at 300 + 20 = 320, so it drifts in instead of popping up.
    view.step(0.5);
    EXPECT_DOUBLE_EQ(l.y, 320);
}

TEST_F(ThemeTest, ADriftRepaintsOnlyTheLettersThatMovedAndDrawsEachLetterOnce) {
    BackgroundView view;
    view.resize(800, 600);
    view.show();
    // Under a window manager the window is activated a moment after it shows,
    // and activation repaints it whole: that is not what is measured here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setAnimating(true);
    // The test moves the letters itself: the view's own timer would move them by
    // however long a busy machine took since the start, onto other pixels.
    ASSERT_NE(view.findChild<QTimer*>(), nullptr);
    // Stopped before the first events are processed, so the positions set below change through
    // step() alone.
    view.findChild<QTimer*>()->stop();
    QCoreApplication::processEvents();
    view.repaint();
    ASSERT_EQ(view.letters.size(), 28u);
    // Whole starting positions make the rounding predictable. At a speed of -1, a step of 0.2
    // moves a letter by 0.2 pixels, which still rounds to the pixel it was on.
    for (auto& l : view.letters) {
        l.x = std::round(l.x);
        l.y = std::round(l.y);
        l.vx = 0;
        l.vy = -1;
    }
    // QImage gives altered contents a new cache key, so equal keys later mean that the letters'
    // images were not redrawn.
    std::vector<qint64> images;
    for (const auto& l : view.letters)
        images.push_back(l.image.cacheKey());

    // A step that moves nothing onto another pixel repaints nothing.
    EXPECT_TRUE(view.step(0.2).isEmpty());

    // One letter that moves repaints its own small area, not the window.
    view.letters[0].vy = -20;
    // The first letter is now 0.2 + 20 * 0.25 = 5.2 pixels above its start. The others are at 0.2
    // + 0.25 = 0.45, still on their old pixel, so the region covers one letter.
    const QRegion moved = view.step(0.25);
    ASSERT_FALSE(moved.isEmpty());
    // The largest letter is 42 high, so the old and the new place together stay within two heights
    // and a small margin.
    EXPECT_LE(moved.boundingRect().height(), 42 * 2 + 10) << "the letter's old and new place";
    EXPECT_LT(moved.boundingRect().width(), 100);

    // Drawn letters are reused, not drawn again, at every frame.
    for (int i = 0; i < 5; ++i) {
        // Five steps of 0.05 bring the slow letters from 0.45 to 0.7 pixels, so they cross onto a
        // new pixel here and are painted in a new place from the same image.
        view.step(0.05);
        view.repaint();
    }
    for (std::size_t i = 0; i < view.letters.size(); ++i)
        EXPECT_EQ(view.letters[i].image.cacheKey(), images[i]) << i;
}

TEST_F(ThemeTest, ADriftRepaintedPieceByPieceLooksLikeOneDrawnWhole) {
    BackgroundView view;
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setAnimating(true);
    ASSERT_NE(view.findChild<QTimer*>(), nullptr);
    view.findChild<QTimer*>()->stop();
    // Letters crowded into a small window overlap, so each frame's repaint is
    // a region of many rectangles; some go sideways, some wrap to the bottom.
    for (std::size_t i = 0; i < view.letters.size(); ++i) {
        // Spreads the sideways speeds over -12, -6, 0, 6 and 12, so neighbouring letters slide
        // across each other.
        view.letters[i].vx = static_cast<double>(i % 5) * 6 - 12;
        view.letters[i].vy = -24;
        // At -24 each frame of 0.05 moves a letter up by 1.2. From -45 it reaches -49.8 after four
        // frames and -51 after five, so it wraps to the bottom in the middle of the eight frames.
        if (i % 7 == 0)
            view.letters[i].y = -45;
    }
    view.repaint();
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_FALSE(view.step(0.05).isEmpty());
        // Delivers the pending paint at once. Otherwise Qt could merge the updates of several
        // frames into one repaint, and the single steps would not be tested.
        QCoreApplication::sendPostedEvents(&view, QEvent::UpdateRequest);
    }
    // What the window shows after partial repaints, against a fresh paint of
    // the same letters: a trail or a hole shows as a difference.
    const QImage shown =
        view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // Both images are brought to the same format without alpha, so the comparison is about visible
    // colours and not about how the pixels are stored.
    const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);
}

TEST_F(ThemeTest, LettersOfAViewWithoutSizeStartNearTheCorner) {
    BackgroundView view;
    view.resize(0, 0);
    // Starts the letters directly on a view that has no width or height yet. Picking a random
    // place must cope with an empty range, and the positions stay within 1 of the corner.
    view.start();
    for (const auto& l : view.letters) {
        EXPECT_LE(l.x, 1.0);
        EXPECT_LE(l.y, 1.0);
    }
}

} // namespace
